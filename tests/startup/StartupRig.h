/*
 * Builds a test world for the start-up screens around one device created on a null graphics
 * backend, and publishes it through the program's globals so that code under test reaches it the
 * same way it would in the program. The constructor creates the device, then sets the device,
 * pack, texture cache and render list globals, then creates the frame ticker. The destructor
 * clears those globals again before the device is released. CountingTextureCache stands in for the
 * texture cache and lets tests check loads, releases and references by name. Frame() drives the
 * screens one rendered frame at a time.
 */
#pragma once
// What the start-up screens need around them in a test: a recorded device on the null backend of
// a small display, the render list, a stepped clock, the data set's texts and pack, the font, a
// counting texture cache and the frame ticker.
#include "../app/FakeServices.h"

#include "app/DisplayDevice.h"
#include "app/Input.h"
#include "app/TaskList.h"
#include "app/services/TextureCacheServices.h"
#include "app/startup/VsyncTask.h"
#include "data/PackArchive.h"
#include "data/TextTable.h"
#include "draw/DrawingDevice.h"
#include "draw/FontRenderer.h"
#include "draw/FontTextureSource.h"
#include "draw/PrimitiveBatcher.h"
#include "draw/QuadIndexBuffer.h"
#include "platform/Time.h"
#include "platform/gfx/Adapter.h"
#include "platform/gfx/CallRecorder.h"
#include "platform/gfx/Device.h"
#include "platform/gfx/NullBackend.h"
#include "platform/gfx/TextureLoader.h"
#include "platform/input/InputBackend.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>
#include "support/BuildPaths.h"

// A cached texture of the double: one record per name, counted.
class CTexture {
public:
    std::string name;
    plat::gfx::Texture* texture = nullptr;
    // Rises with each successful Load of this name and falls with each Release; the record stays
    // in the map even when it reaches 0.
    int32_t refs = 0;
};

// Loads from the pack like the interface's cache, shares records by name and counts references.
class CountingTextureCache : public ITextureCache {
public:
    // Releases each created texture once, whatever its count, because records are never removed
    // after a successful load.
    ~CountingTextureCache() override
    {
        for (auto& [name, record] : records)
            if (record->texture != nullptr)
                record->texture->Release();
    }
    // Every call counts in loads, even a failing one. A record is created only on the first Load
    // of a name, and the Default pool is asked for as Managed. For example, two loads of "a" share
    // one record with refs 2. On failure the caller gets nullTexture and 0, and a later Load of
    // the same name tries again.
    int32_t Load(CPackArchive* pack, const char* name, CTexture** out, plat::gfx::Format format,
                 plat::gfx::Pool pool) override
    {
        ++loads;
        // operator[] inserts an empty pointer for a new name, which is why a failed load must
        // erase it.
        auto& record = records[name];
        if (!record) {
            std::vector<uint8_t> bytes;
            record = std::make_unique<CTexture>();
            record->name = name;
            if (pack == nullptr || !pack->ReadEntry(name, bytes)
                || plat::gfx::Failed(plat::gfx::CreateTextureFromFileInMemoryEx(g_pD3DDevice, bytes.data(),
                       bytes.size(), plat::gfx::kSizeFromFile, plat::gfx::kSizeFromFile, 1, 0, format,
                       pool == plat::gfx::Pool::Default ? plat::gfx::Pool::Managed : pool, 0, 0, 0, nullptr,
                       &record->texture))) {
                // Keeps only loaded textures in records, so Refs and TextureId report 0 for a name
                // that failed.
                records.erase(name);
                *out = &nullTexture;
                return 0;
            }
        }
        ++record->refs;
        *out = record.get();
        return 1;
    }
    void Release(CTexture* texture) override
    {
        // Skips null and nullTexture, so releases counts only releases of real records.
        if (texture == nullptr || texture == &nullTexture)
            return;
        ++releases;
        --texture->refs;
    }
    void ReleaseDefaultPool() override { }
    int32_t RestoreDefaultPool() override { return 1; }
    void DropAll() override { }
    plat::gfx::Texture* GetTexture(CTexture* texture) override { return texture ? texture->texture : nullptr; }

    int32_t Refs(const std::string& name) const
    {
        auto it = records.find(name);
        // Returns 0 for a name that was never loaded or whose load failed.
        return it == records.end() ? 0 : it->second->refs;
    }
    uint32_t TextureId(const std::string& name) const
    {
        auto it = records.find(name);
        return it == records.end() || it->second->texture == nullptr ? 0 : it->second->texture->Id();
    }

    std::map<std::string, std::unique_ptr<CTexture>> records;
    // Handed out for failed loads and never stored in records; its texture stays null, so
    // GetTexture gives null for it.
    CTexture nullTexture;
    int loads = 0, releases = 0;
};

// Counts requests for the main menu instead of building a screen.
class MenuUi : public FakeUi {
public:
    using FakeUi::FakeUi;
    void CreateMainMenuScreen() override { ++menus; }
    int menus = 0;
};

struct StartupRig {
    // The device must exist before SetDrawingDevice and the global are set. The recorder is
    // attached only after the data, font and task list are set up. withFont=false leaves the index
    // buffer, batcher and font unloaded.
    explicit StartupRig(int32_t width = 800, int32_t height = 600, bool withFont = true)
        : clock(0xFFFFF000u), scopedClock(&clock)
    {
        using namespace plat::gfx;
        adapter = std::make_unique<Adapter>(backend);
        PresentParams pp;
        pp.backBufferWidth = static_cast<uint32_t>(width);
        pp.backBufferHeight = static_cast<uint32_t>(height);
        pp.backBufferFormat = Format::X8R8G8B8;
        pp.windowed = true;
        EXPECT_EQ(adapter->CreateDevice(DeviceType::Hal, kCreateHardwareVertexProcessing, pp, &device), Result::Ok);
        SetDrawingDevice(device);
        g_pD3DDevice = device;
        display = std::make_unique<CDisplayDevice>();
        display->modeWidth = width;
        display->modeHeight = height;
        EXPECT_EQ(texts.Load(BinaryDir() + "/data/text.bin"), 1);
        EXPECT_EQ(pack.Open(BinaryDir() + "/data/pack.bin"), CPackArchive::kOpenOk);
        SetPackArchive(&pack);
        if (withFont) {
            EXPECT_EQ(indices.CreateBuffer(), 1);
            EXPECT_EQ(prims.CreateBuffer(), 1);
            fontSource = std::make_unique<CPackTextureSource>(&pack);
            font.Load(fontSource.get(), 0);
        }
        g_pTextureCache = &cache;
        list.Init();
        g_pRenderTaskList = &list;
        vsync = CreateVsyncTask();
        device->SetRecorder(&recorder);
    }
    ~StartupRig()
    {
        // Deletes the tasks while the globals they may use are still set, and releases the device
        // last, after every global that points at it is cleared.
        list.DeleteAll();
        g_pRenderTaskList = nullptr;
        g_pTextureCache = nullptr;
        font.Release();
        SetPackArchive(nullptr);
        device->SetRecorder(nullptr);
        SetDrawingDevice(nullptr);
        g_pD3DDevice = nullptr;
        display.reset();
        device->Release();
    }
    // One rendered frame `ms` after the last: the list's pass, as the render loop runs it.
    void Frame(uint32_t ms = 16)
    {
        // Advances the clock before the pass, so the tasks of this frame see a time ms later than
        // the last frame.
        clock.Advance(ms);
        list.Run();
    }

    plat::TestClock clock;
    plat::ScopedClock scopedClock;
    std::shared_ptr<plat::gfx::NullBackend> backend = std::make_shared<plat::gfx::NullBackend>();
    std::unique_ptr<plat::gfx::Adapter> adapter;
    plat::gfx::Device* device = nullptr;
    plat::gfx::CallRecorder recorder;
    std::unique_ptr<CDisplayDevice> display;
    CTextTable texts;
    CPackArchive pack;
    CQuadIndexBuffer indices;
    CPrimitiveBatcher prims;
    std::unique_ptr<CPackTextureSource> fontSource;
    CFontRenderer font;
    CountingTextureCache cache;
    CTaskList list;
    CTaskVsync* vsync = nullptr;
};
