// The client key refresh runs on the game thread among polls and sends, which allocate nothing:
// it must draw its keys into buffers made at start-up. This binary's allocation functions count
// the allocations made by the thread that asks them to.

// Both the allocation and the release functions below are replaced (malloc and free), which the
// compiler cannot see once it inlines one of them into library code.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <cstring>
#include <new>

#include "net/link/CipherTable.h"
#include "net/link/ClientKeySender.h"
#include "net/link/Packet.h"
#include "net/link/PacketPool.h"

namespace {
thread_local bool t_counting = false;
thread_local size_t t_allocations = 0;

void* Allocate(size_t size)
{
    if (t_counting)
        ++t_allocations;
    return std::malloc(size ? size : 1);
}
} // namespace

void* operator new(size_t size)
{
    if (void* p = Allocate(size))
        return p;
    throw std::bad_alloc();
}
void* operator new[](size_t size)
{
    if (void* p = Allocate(size))
        return p;
    throw std::bad_alloc();
}
void* operator new(size_t size, const std::nothrow_t&) noexcept { return Allocate(size); }
void* operator new[](size_t size, const std::nothrow_t&) noexcept { return Allocate(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, size_t) noexcept { std::free(p); }
void operator delete[](void* p, size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }

namespace {

// Two enciphered clients; the keys sent to them are kept in place, without allocating.
class KeySenderStandIn : public IClientKeySender {
public:
    KeySenderStandIn()
    {
        EXPECT_TRUE(m_pool.Init(1));
        EXPECT_TRUE(m_pool.Fill(1, 64, true));
    }
    CPacketPool& ClientPacketPool() override { return m_pool; }
    void GetEncipheredClients(uint16_t* ids, uint16_t& count) override
    {
        ASSERT_GE(count, 2);
        ids[0] = 0;
        ids[1] = 1;
        count = 2;
    }
    void SendToClients(const uint16_t* ids, uint16_t count, CClientPacket& packet) override
    {
        EXPECT_EQ(count, 2);
        EXPECT_EQ(ids[1], 1);
        EXPECT_EQ(packet.m_family, CClientCipherTable::kFamilyNewKey);
        ASSERT_EQ(packet.BodyLength(), kKeyLength);
        ASSERT_LT(sends, keys.size());
        std::memcpy(keys[sends++].data(), packet.Body(), kKeyLength);
    }

    static constexpr uint16_t kKeyLength = 16;
    std::array<std::array<uint8_t, kKeyLength>, 3> keys{};
    size_t sends = 0;

private:
    CPacketPool m_pool;
};

} // namespace

TEST(NetClientKeyRefresh, RefreshesSendFreshKeysWithoutAllocating)
{
    const uint8_t fixedKey[] = "fixed link key";
    CClientCipherTable table;
    ASSERT_TRUE(table.Init(4, fixedKey, sizeof(fixedKey) - 1, KeySenderStandIn::kKeyLength, 56, 512, nullptr, 0));
    KeySenderStandIn sender;

    t_allocations = 0;
    t_counting = true;
    for (int i = 0; i < 3; ++i) {
        table.m_sharedSendSequence = 40;
        table.RefreshSendKey(sender);
        EXPECT_EQ(table.m_sharedSendSequence, 1u) << "refresh " << i << " installed its key";
    }
    t_counting = false;

    EXPECT_EQ(t_allocations, 0u);
    ASSERT_EQ(sender.sends, 3u);
    EXPECT_NE(sender.keys[0], sender.keys[1]);
    EXPECT_NE(sender.keys[1], sender.keys[2]);
}
