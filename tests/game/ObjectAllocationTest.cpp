// Factories that cannot get their memory: they answer null and nothing is made. The test binary's
// allocator can be told to refuse its next request.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "ObjectsFixture.h"

namespace {

std::atomic<bool> g_refuseNext { false };

} // namespace

// The replacement pair hands out malloc's memory, so free is the matching release.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

void* operator new(std::size_t size)
{
    if (g_refuseNext.exchange(false)) {
        throw std::bad_alloc();
    }
    if (void* p = std::malloc(size == 0 ? 1 : size)) {
        return p;
    }
    throw std::bad_alloc();
}

void operator delete(void* p) noexcept
{
    std::free(p);
}

void operator delete(void* p, std::size_t) noexcept
{
    std::free(p);
}

// The library's nothrow requests (a stable sort's buffer) must come from the same heap as the
// delete above releases to.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    if (g_refuseNext.exchange(false)) {
        return nullptr;
    }
    return std::malloc(size == 0 ? 1 : size);
}

void operator delete(void* p, const std::nothrow_t&) noexcept
{
    std::free(p);
}

#pragma GCC diagnostic pop

namespace {

using objects_test::ObjectGame;
using objects_test::ObjectRecord;

TEST(ObjectFactories, AFactoryWithoutMemoryMakesNothing)
{
    ObjectGame game;
    for (int32_t type : { 0, 15, 17, 20, 22, 38 }) {
        SCOPED_TRACE(type);
        const ActorSpawnRecord record = ObjectRecord(type);
        PlacedObjectRequest request;
        request.record = &record;
        g_refuseNext = true;
        EXPECT_EQ(CreatePlacedObject(request), nullptr);
        EXPECT_FALSE(g_refuseNext);
    }
    // The chaos gate's factory also leaves the area without a current gate.
    CActor standIn;
    game.currentGate = &standIn;
    const ActorSpawnRecord gate = ObjectRecord(16);
    PlacedObjectRequest request;
    request.record = &gate;
    g_refuseNext = true;
    EXPECT_EQ(CreatePlacedObject(request), nullptr);
    EXPECT_EQ(game.currentGate, nullptr);
}

} // namespace
