/*
 * Sets up a temporary run folder for one shell test and tears it down again. SetUp copies the
 * built text.bin and pack.bin into data/, writes profile.ini, switches the working directory into
 * the folder, installs the recording services, and installs a factory so the application's texture
 * cache is a TestTextureCache. TearDown destroys the application before it clears those globals
 * and restores the old directory. Tests call MakeApp or Started after SetUp, and only then
 * RunPasses or Text, which use the application. TestTextureCache reads textures from the pack and
 * counts default-pool releases and restores, so lost-device handling can be checked.
 */
#pragma once
// A run folder with the built data set, the null window system, recording stand-ins for the
// interface and the editor, and a texture cache that loads from the pack the way the interface's
// cache does. Each test makes its own application.
#include "../app/FakeServices.h"
#include "support/AppInFolder.h"
#include "support/TempDir.h"

#include "app/DisplayDevice.h"
#include "app/ServerCore.h"
#include "app/TarnServerApp.h"
#include "app/services/TextureCacheServices.h"
#include "data/PackArchive.h"
#include "data/SystemSettings.h"
#include "data/TextTable.h"
#include "platform/window/NullWindowSystem.h"

#include "platform/gfx/NullBackend.h"
#include "platform/gfx/TextureLoader.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>
#include "support/BuildPaths.h"

// The records of the test cache.
class CTexture {
public:
    // Pack entry name; pack is kept with it so Make can read the entry again when the default pool
    // is restored.
    std::string name;
    plat::gfx::Texture* texture = nullptr;
    plat::gfx::Format format = plat::gfx::Format::Unknown;
    plat::gfx::Pool pool = plat::gfx::Pool::Managed;
    CPackArchive* pack = nullptr;
    // Set to 1 by Load; Release frees the record when it reaches 0.
    int32_t refs = 0;
};

class TestTextureCache : public ITextureCache {
public:
    // Every call makes a new record, even for a name already loaded, so records are never shared.
    // On failure the record is discarded, out points at m_null and 0 is returned.
    int32_t Load(CPackArchive* pack, const char* name, CTexture** out, plat::gfx::Format format,
                 plat::gfx::Pool pool) override
    {
        auto record = std::make_unique<CTexture>();
        record->name = name;
        record->format = format;
        record->pool = pool;
        record->pack = pack;
        record->refs = 1;
        if (!Make(*record)) {
            *out = &m_null;
            return 0;
        }
        *out = record.get();
        m_records.push_back(std::move(record));
        return 1;
    }
    void Release(CTexture* texture) override
    {
        // Null and the m_null placeholder are never in m_records, so there is nothing to free.
        if (texture == nullptr || texture == &m_null)
            return;
        // A pointer not found in the records is ignored; with refs at 1 after Load, the first
        // Release frees the record.
        for (size_t i = 0; i < m_records.size(); ++i)
            if (m_records[i].get() == texture && --texture->refs == 0) {
                // The texture may already be null after ReleaseDefaultPool.
                if (texture->texture != nullptr)
                    texture->texture->Release();
                m_records.erase(m_records.begin() + static_cast<std::ptrdiff_t>(i));
                return;
            }
    }
    // Frees only default-pool textures but keeps their records, so RestoreDefaultPool can rebuild
    // them; the counter lets tests see the reset happened.
    void ReleaseDefaultPool() override
    {
        for (auto& r : m_records)
            if (r->pool == plat::gfx::Pool::Default && r->texture != nullptr) {
                r->texture->Release();
                r->texture = nullptr;
            }
        ++releases;
    }
    // Rebuilds each default-pool record from its pack entry; Make's result is not checked and 1 is
    // always returned.
    int32_t RestoreDefaultPool() override
    {
        for (auto& r : m_records)
            if (r->pool == plat::gfx::Pool::Default)
                Make(*r);
        ++restores;
        return 1;
    }
    void DropAll() override { m_records.clear(); }
    plat::gfx::Texture* GetTexture(CTexture* texture) override { return texture != nullptr ? texture->texture : nullptr; }

    int releases = 0, restores = 0;

private:
    // Fails without a pack, without a device, or when the entry is missing; otherwise creates the
    // texture at the file's own size with one level, in the record's format and pool, into
    // r.texture.
    static bool Make(CTexture& r)
    {
        std::vector<uint8_t> bytes;
        if (r.pack == nullptr || g_pD3DDevice == nullptr || !r.pack->ReadEntry(r.name.c_str(), bytes))
            return false;
        return plat::gfx::Succeeded(plat::gfx::CreateTextureFromFileInMemoryEx(
            g_pD3DDevice, bytes.data(), bytes.size(), plat::gfx::kSizeFromFile, plat::gfx::kSizeFromFile, 1, 0,
            r.format, r.pool, 0, 0, 0, nullptr, &r.texture));
    }
    // Placeholder handed out for failed loads, so callers get a non-null record.
    CTexture m_null;
    // unique_ptr keeps each record's address stable as the vector grows, since callers hold raw
    // pointers.
    std::vector<std::unique_ptr<CTexture>> m_records;
};

// The interface and editor stand-ins with what the frame window asks of them.
class ShellUi : public FakeUi {
public:
    using FakeUi::FakeUi;
    // Set by tests to choose the close-handling branch.
    bool mainMenu = false;
    int suspendQueries = 0;
    bool IsMainMenuOpen() override { return mainMenu; }
    void ControlWindowQuerySuspend() override { ++suspendQueries; }
};

class ShellEditor : public FakeEditor {
public:
    using FakeEditor::FakeEditor;
    int suspendQueries = 0;
    void EditorQuerySuspend() override { ++suspendQueries; }
};

class ShellTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Only the two built data files the core opens are copied into data/.
        std::filesystem::create_directories(dir.File("data"));
        for (const char* name : { "text.bin", "pack.bin" })
            std::filesystem::copy_file(std::string(BinaryDir()) + "/data/" + name, dir.File("data/") + name);
        WriteProfile("");
        // The program works in its run folder: the core opens data/ relative to it.
        m_previous = std::filesystem::current_path();
        std::filesystem::current_path(dir.Path());
        GetSystemSettings().Reset();
        g_pUiServices = &ui;
        g_pGameServices = &game;
        g_pNetServices = &net;
        g_pEditorServices = &editor;
        // The application creates its cache through this, which is why tests may cast
        // g_pTextureCache to TestTextureCache.
        g_makeTextureCache = [] { return static_cast<ITextureCache*>(new TestTextureCache()); };
        window = std::make_unique<CNullWindowSystem>();
    }

    void TearDown() override
    {
        // The application goes first, while the services and run folder it was made with are still
        // in place.
        app.reset();
        g_makeTextureCache = nullptr;
        g_pUiServices = nullptr;
        g_pGameServices = nullptr;
        g_pNetServices = nullptr;
        g_pEditorServices = nullptr;
        GetSystemSettings().Reset();
        // Undoes the directory StoreMode set.
        GetSystemSettings().SetDirectory("");
        std::filesystem::current_path(m_previous);
    }

    void WriteProfile(const std::string& general)
    {
        // Overwrites the profile; the given text goes under [GENERAL].
        std::ofstream(dir.File("profile.ini")) << "[VELDRAN]\nPORT=20042\n[GENERAL]\n" << general;
    }

    // Stores a display mode in system.dat as the screen-mode dialog would.
    void StoreMode(int32_t width, int32_t height, int32_t format, int32_t fullScreen, int32_t vsync = 1)
    {
        // Saves into the run folder's system.dat and must succeed; Reset afterwards clears the
        // in-memory values, so the next start has to read the stored mode.
        CSystemSettings& s = GetSystemSettings();
        s.SetDirectory(dir.Path());
        s.width = width;
        s.height = height;
        s.refresh = 0;
        s.format = format;
        s.fullScreen = fullScreen;
        s.vsync = vsync;
        ASSERT_EQ(s.Save(), 1);
        s.Reset();
    }

    CTarnServerApp& MakeApp()
    {
        // Replaces any earlier application; the window is borrowed and outlives it.
        app = std::make_unique<CTarnServerApp>(window.get());
        KeepAppInFolder(*app, dir.Path());
        return *app;
    }

    // Makes the application and runs its start; the start must succeed.
    CTarnServerApp& Started()
    {
        CTarnServerApp& a = MakeApp();
        // EXPECT rather than ASSERT so the application is still returned when the start fails.
        EXPECT_TRUE(a.InitInstance());
        return a;
    }

    // Runs loop passes until the loop ends or `passes` ran; the exit code, or -1 while it runs.
    int RunPasses(int passes)
    {
        // RunOnce returns false once the loop has ended and fills code; if the loop ends on the
        // second of three passes, that exit code is returned, and if all three run, -1.
        int code = -1;
        for (int i = 0; i < passes; ++i)
            if (!app->RunOnce(&code))
                return code;
        return -1;
    }

    plat::gfx::NullBackend& Gfx() { return window->Gfx(); }
    // A text of the running core's table.
    std::string Text(int32_t n) const { return app->GetCore()->GetTextOrNumber(n); }

    TempDir dir;
    CallJournal journal;
    ShellUi ui { &journal };
    FakeGame game { &journal };
    FakeNet net { &journal };
    ShellEditor editor { &journal };
    std::unique_ptr<CNullWindowSystem> window;
    // Declared after window, so it is destroyed before the window it borrows.
    std::unique_ptr<CTarnServerApp> app;

private:
    // Working directory before SetUp, restored last in TearDown.
    std::filesystem::path m_previous;
};
