#pragma once
// The console's map views on the null device with what they draw with: the built data set's
// atlas and noise, a display device with the 512 x 512 off-screen target, an owner whose client
// area (320 x 320 at (100, 100)) the views paint, and an empty area store.
#include "UiTestEnv.h"

#include "app/SystemTextures.h"
#include "app/services/TextureCacheServices.h"
#include "area/AreaStore.h"
#include "area/DungeonMapCopy.h"
#include "area/FieldMapCopy.h"
#include "data/PackArchive.h"
#include "platform/gfx/ImageIo.h"
#include "platform/gfx/Resources.h"
#include "ui/window/TextureCache.h"
#include "ui/window/UiRandom.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>
#include "support/BuildPaths.h"

class MapViewRig : public ::testing::Test {
protected:
    static constexpr int32_t kClientX = 100, kClientY = 100;

    void SetUp() override
    {
        using namespace plat::gfx;
        ASSERT_EQ(pack.Open(std::string(BinaryDir()) + "/data/pack.bin"), CPackArchive::kOpenOk);
        g_pTextureCache = &cache;
        GetSystemTextures().Load(&pack);
        display = std::make_unique<CDisplayDevice>();
        g_pDisplayDevice = display.get();
        ASSERT_EQ(env.device->GetBackBuffer(&display->backBuffer), Result::Ok);
        ASSERT_EQ(display->CreateOffscreenTarget(512, 512, Format::R5G6B5), 1);
        display->viewport = { 0, 0, 800, 600, 0.0f, 1.0f };
        display->modeWidth = 800;
        display->modeHeight = 600;
        auto* d = env.device;
        d->SetRenderState(RenderState::AlphaBlendEnable, 1);
        d->SetRenderState(RenderState::SrcBlend, kBlendSrcAlpha);
        d->SetRenderState(RenderState::DestBlend, kBlendInvSrcAlpha);
        d->SetRenderState(RenderState::ZEnable, kZFalse);
        d->SetRenderState(RenderState::Lighting, 0);
        d->SetRenderState(RenderState::CullMode, kCullNone);
        // The frame's fixed states, as the program sets them every frame.
        for (uint32_t sampler = 0; sampler < 2; ++sampler) {
            d->SetSamplerState(sampler, SamplerState::MagFilter, kFilterLinear);
            d->SetSamplerState(sampler, SamplerState::MinFilter, kFilterLinear);
        }
        d->SetTextureStageState(0, TextureStageState::ColorOp, kOpModulate);
        d->SetTextureStageState(0, TextureStageState::ColorArg1, kArgTexture);
        d->SetTextureStageState(0, TextureStageState::ColorArg2, kArgDiffuse);
        d->SetTextureStageState(0, TextureStageState::AlphaOp, kOpModulate);
        d->SetTextureStageState(0, TextureStageState::AlphaArg1, kArgTexture);
        d->SetTextureStageState(0, TextureStageState::AlphaArg2, kArgDiffuse);
        owner.MoveTo(static_cast<float>(kClientX), static_cast<float>(kClientY));
        owner.SetClientSize(320.0f, 320.0f);
        owner.MoveTo(static_cast<float>(kClientX) - (owner.clientX - owner.x),
                     static_cast<float>(kClientY) - (owner.clientY - owner.y));
        ui::SeedRand(7);
        ResetStore();
    }

    void TearDown() override
    {
        ResetStore();
        ClearFieldMapCopy();
        ClearDungeonMapCopy(this);
        GetSystemTextures().Release();
        g_pTextureCache = nullptr;
        display->offscreenSurface->Release();
        display->offscreenTexture->Release();
        display->backBuffer->Release();
        // The display device would release the graphics device with it: the test's environment owns
        // that one.
        display->ClearPointers();
        display.reset();
        g_pD3DDevice = env.device;
        g_pDisplayDevice = nullptr;
    }

    static void ResetStore()
    {
        CAreaStore* store = GetAreaStore();
        store->status = CAreaStatus {};
        store->clientSlots.ClearAll();
        store->snapshots.Lock();
        store->snapshots.Clear();
        store->snapshots.Unlock();
    }

    // A player slot in use at a world position (x along the ground, z across it) and heading.
    static void PlacePlayer(int32_t i, float x, float z, float heading, bool running = true)
    {
        CClientSlotTable& slots = GetAreaStore()->clientSlots;
        slots.Lock();
        CClientSlot& s = slots.Player(i);
        s.inUse = 1;
        s.dataWord = 1;
        s.valid = running ? 1 : 0;
        s.position[0] = x;
        s.position[2] = z;
        std::memcpy(&s.stateWord, &heading, sizeof heading);
        slots.Unlock();
    }

    // A snapshot in list 0, 1 or 2 at a ground position on a floor.
    static void AddSnapshot(int32_t list, float x, float y, int32_t type, int32_t floor = 0, int32_t flag = 0)
    {
        CActorSnapshotLists& lists = GetAreaStore()->snapshots;
        lists.Lock();
        CActorSnapshot* s = list == 0 ? lists.AddToList0() : list == 1 ? lists.AddToList1() : lists.AddToList2();
        s->x = x;
        s->y = y;
        s->type = type;
        s->subLocation = floor;
        s->parameters[0] = flag;
        lists.Unlock();
    }

    // The back buffer's pixel at a point of the owner's client area.
    uint32_t Probe(int32_t cx, int32_t cy) const
    {
        return display->backBuffer->ReadArgb(static_cast<uint32_t>(kClientX + cx), static_cast<uint32_t>(kClientY + cy)) &
            0xFFFFFFu;
    }

    std::vector<uint32_t> Client() const
    {
        std::vector<uint32_t> out;
        for (int32_t y = 0; y < 320; ++y)
            for (int32_t x = 0; x < 320; ++x)
                out.push_back(0xFF000000u | Probe(x, y));
        return out;
    }

    // The client area equals tests/ui/golden/<file>; VELDRAN_REGENERATE_GOLDEN=1 writes it instead.
    void ExpectGolden(const std::string& file)
    {
        const std::vector<uint32_t> pixels = Client();
        const std::string path = std::string(SourceDir()) + "/tests/ui/golden/" + file;
        const char* regenerate = std::getenv("VELDRAN_REGENERATE_GOLDEN");
        if (regenerate != nullptr && *regenerate == '1') {
            ASSERT_TRUE(plat::gfx::WritePng(path, pixels.data(), 320, 320, false));
            GTEST_SKIP() << "regenerated " << path;
        }
        std::vector<uint32_t> golden;
        uint32_t w = 0, h = 0;
        ASSERT_TRUE(plat::gfx::ReadPng(path, golden, w, h)) << path;
        ASSERT_EQ(w, 320u);
        ASSERT_EQ(h, 320u);
        size_t differing = 0;
        for (size_t i = 0; i < pixels.size(); ++i)
            differing += (pixels[i] & 0xFFFFFFu) != (golden[i] & 0xFFFFFFu) ? 1 : 0;
        EXPECT_EQ(differing, 0u) << file;
    }

    static int32_t Red(uint32_t p) { return static_cast<int32_t>((p >> 16) & 0xFF); }
    static int32_t Green(uint32_t p) { return static_cast<int32_t>((p >> 8) & 0xFF); }
    static int32_t Blue(uint32_t p) { return static_cast<int32_t>(p & 0xFF); }

    UiTestEnv env;
    CPackArchive pack;
    CTextureCache cache;
    std::unique_ptr<CDisplayDevice> display;
    CWindowBase owner;
};
