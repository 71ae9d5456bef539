#pragma once
// The area editor on the interface bench: the real operator start-up with the editor's services
// and hooks installed, the main menu's editor icon clicked open, an area loaded from the fixture
// slot, and the editor's message boxes read and answered.
#include "../ui/UiBench.h"

#include "area/AreaData.h"
#include "area/FieldLayout.h"
#include "area/SaveFiles.h"
#include "area/WorldData.h"
#include "area/WorldEvents.h"
#include "data/TextTable.h"
#include "editor/AreaEditorWindow.h"
#include "editor/AreaSelectPanel.h"
#include "editor/EditorLinks.h"
#include "editor/EditorServices.h"
#include "platform/gfx/Resources.h"
#include "ui/boxes/MessageBox.h"
#include "ui/controls/Button.h"
#include "ui/menus/ContextMenu.h"
#include "ui/console/MainMenuHooks.h"
#include "ui/console/MainMenuScreen.h"

#include "SaveData.h"

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

// Pure red as a probe of the presented frame reads it: the views' frames and marks.
constexpr uint32_t kRed = 0xFF0000;

class EditorBench : public UiBench {
protected:
    void SetUp() override
    {
        UiBench::SetUp();
        if (HasFatalFailure())
            return;
        InstallAreaEditor(services);
        ASSERT_TRUE(services.AllocEditorScratch());
        viewerInGame = false;
        SetViewerInGameQuery([] { return viewerInGame; });
        // A save rolls a world event at random, at most once in two minutes: the roll is held for
        // that long from now, so that a save reports its plain result. The save tests roll on their
        // own terms.
        TheWorldEventState() = {};
        TheWorldEventState().lastRoll = plat::timeGetTime();
    }
    void TearDown() override
    {
        // The windows go with the application, while the editor's hooks still stand.
        app.reset();
        SetViewerInGameQuery(nullptr);
        services.FreeEditorScratch();
        RemoveAreaEditor();
        TheWorldEventState() = {};
        UiBench::TearDown();
    }

public:
    // The field object of that type first in row order of the anchor cells.
    static const CFieldObject* FirstOfType(const CFieldLayout& field, int32_t type)
    {
        for (int32_t z = 0; z < 40; ++z)
            for (int32_t x = 0; x < 40; ++x)
                if (const CFieldObject* o = field.AnchorAt(x, z); o != nullptr && o->type == type)
                    return o;
        return nullptr;
    }

    // The top-left size x size pixels of an R5G6B5 texture (the map pictures), empty when it
    // cannot be read.
    static std::vector<uint16_t> TexturePixels(plat::gfx::Texture* texture, int32_t size)
    {
        std::vector<uint16_t> pixels;
        plat::gfx::LockedRect locked {};
        if (texture == nullptr || texture->LockRect(0, &locked, nullptr, plat::gfx::kLockReadOnly) != plat::gfx::Result::Ok)
            return pixels;
        for (int32_t y = 0; y < size; ++y)
            for (int32_t x = 0; x < size; ++x)
                pixels.push_back(static_cast<const uint16_t*>(locked.bits)[y * locked.pitch / 2 + x]);
        texture->UnlockRect(0);
        return pixels;
    }

    // The main menu once its buttons take presses.
    CMainMenuScreen* RunningMenu()
    {
        FramesUntil([] { return g_pMainMenuScreen != nullptr; }, 250);
        CMainMenuScreen* s = g_pMainMenuScreen;
        for (int n = 0; s != nullptr && n < 400 && s->currentPhase != MainMenuRunningPhase; ++n)
            RunFrames(1);
        return s;
    }

    // Clicks the main menu's editor icon and lets the window fade in.
    CAreaEditorWindow* OpenEditor()
    {
        CMainMenuScreen* menu = RunningMenu();
        if (menu == nullptr)
            return nullptr;
        const MainMenuSprite& sprite = menu->sprites[CMainMenuScreen::kFirstIcon + MENU_ICON_EDITOR];
        const float sx = (sprite.v[0].x + sprite.v[5].x) / 2, sy = (sprite.v[0].y + sprite.v[5].y) / 2;
        Click(static_cast<int32_t>((sx - 256.0f) * 800.0f / 512.0f + 400.0f),
              static_cast<int32_t>(300.0f - (sy - 192.0f) * 600.0f / 384.0f));
        RunFrames(40);
        return g_pAreaEditorWindow;
    }

    // Slot 0's area in the editor, as the load dialog leaves it.
    void LoadSlot(CAreaEditorWindow* editor, int32_t slot = 0)
    {
        ASSERT_EQ(editor->NewAreaRecord(), 1);
        ASSERT_EQ(editor->area->LoadAreaData(slot), 1) << editor->area->GetLoadFailure();
        editor->SetSlot(slot);
        g_pAreaSelectPanel->SelectWorld(nullptr);
        editor->UpdateCommandStates();
        g_pAreaSelectPanel->UpdateButtonStates();
    }

    // The editor opened with slot 0's area loaded, or null when the menu did not open it.
    CAreaEditorWindow* OpenLoadedEditor()
    {
        CAreaEditorWindow* editor = OpenEditor();
        if (editor != nullptr)
            LoadSlot(editor);
        return editor;
    }
    // The first world of the editor's area that passes the test, or null.
    template <typename Test>
    static CWorldData* FindWorld(Test test)
    {
        CAreaEditorWindow* editor = g_pAreaEditorWindow;
        if (editor == nullptr || editor->area == nullptr)
            return nullptr;
        for (CWorldData* w : editor->area->Worlds())
            if (test(*w))
                return w;
        return nullptr;
    }
    // Selects the world in the area panel in a map mode and lets the views follow.
    void ShowWorld(CWorldData* world, int32_t mode)
    {
        g_pAreaSelectPanel->SelectWorld(world);
        g_pAreaSelectPanel->SetMapMode(mode);
        RunFrames(2);
    }

    // The ids of a context menu's items with their enabled flags, as "6+ 7-"; "none" without one.
    static std::string MenuItemsOf(const CContextMenu* menu)
    {
        if (menu == nullptr)
            return "none";
        std::string out;
        for (const ContextMenuItem& item : menu->items)
            out += std::to_string(item.id) + (item.enabled ? "+ " : "- ");
        return out;
    }
    // Closes the menu when one is open and lets it go.
    void CloseContextMenu(CContextMenu* menu)
    {
        if (menu != nullptr)
            menu->Close();
        RunFrames(20);
    }

    // The editor's open message box once it takes answers, or null.
    CMessageBox* Box()
    {
        CAreaEditorWindow* editor = g_pAreaEditorWindow;
        if (editor == nullptr)
            return nullptr;
        auto* box = dynamic_cast<CMessageBox*>(editor->messageBoxChild);
        for (int n = 0; box != nullptr && n < 60 && box->currentPhase != box->runningPhase; ++n)
            RunFrames(1);
        return box;
    }
    // Title, text and user value of the open box, as "title|text|value".
    std::string Describe()
    {
        CMessageBox* box = Box();
        if (box == nullptr)
            return "none";
        return std::string(box->caption != nullptr ? box->caption : "") + "|" + box->Text() + "|"
            + std::to_string(box->resultValue);
    }
    static std::string Expect(int32_t title, int32_t text, int32_t value)
    {
        return std::string(GetText(title)) + "|" + GetText(text) + "|" + std::to_string(value);
    }
    // Presses button slot n of the open box.
    void Answer(int32_t n)
    {
        CMessageBox* box = Box();
        ASSERT_NE(box, nullptr);
        ASSERT_NE(box->slots[n], nullptr) << "the box has no button " << n;
        box->OnControl(box->slots[n]);
        RunFrames(2);
    }
    bool EditorClosing()
    {
        CAreaEditorWindow* editor = g_pAreaEditorWindow;
        return editor == nullptr || editor->currentPhase == editor->closingPhase;
    }

    static std::vector<char> ReadFile(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        return { std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>() };
    }

    // The save describer's lines for a save file.
    std::vector<std::string> DumpLines(const std::string& path)
    {
        const std::string out = dir.File("dump.txt");
        EXPECT_EQ(DumpSaveFile(path, out), 0);
        std::vector<std::string> lines;
        std::ifstream in(out);
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        return lines;
    }

    static inline bool viewerInGame = false;
    CEditorServices services;
};
