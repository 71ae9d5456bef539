#pragma once
// The area editor on the in-process road: the operator program on the null window system with the
// real editor installed as main.cpp installs it (its services, its halves of the interface queue
// and the hub's answer to "is the viewer in the game"), the editor opened from the main menu (which
// starts the server socket), slot 0's area loaded and a world selected, and the scripted viewer
// connected over loopback, admitted to the viewer slot and ready for the editor's commands:
//
//   OpenEditorWithReadyViewer([](CWorldData& w) { return w.Dungeon1() != nullptr; });
//   AwaitViewer(peers::kBrowserControlFamily, peers::kBcEnter, mark);   // frames until it came
//   ViewerSlot();                                                      // state, mode, location
//
// Map views, their cells and clicks are the test's own: the fixture only gives screen clicks.
#include "FieldRoad.h"

#include "area/AreaData.h"
#include "area/WorldData.h"
#include "client/ScriptedViewer.h"
#include "editor/AreaEditorWindow.h"
#include "editor/AreaSelectPanel.h"
#include "editor/EditorLinks.h"
#include "editor/EditorServices.h"
#include "game/players/ViewPlayer.h"
#include "net/messages/MessageHub.h"
#include "ui/boxes/MessageBox.h"
#include "ui/common/InfoWindow.h"
#include "ui/common/WaitBox.h"

#include <functional>
#include <memory>
#include <string>

namespace operator_e2e {

class EditorViewerRoad : public FieldRoad {
protected:
    void TearDown() override
    {
        if (link.IsOpen())
            link.Close();
        viewer.reset();
        FieldRoad::TearDown();
    }

    // The editor opened from the main menu, running.
    void OpenEditor()
    {
        CMainMenuScreen* menu = RunningMenu();
        ASSERT_TRUE(menu != nullptr && menu->currentPhase == MainMenuRunningPhase);
        ClickIcon(menu, MENU_ICON_EDITOR);
        ASSERT_TRUE(Until([] { return Running(g_pAreaEditorWindow) && g_pAreaSelectPanel != nullptr; }));
        editor = g_pAreaEditorWindow;
    }

    // Slot 0's area in the editor, as the load dialog leaves it, and the first world `wanted`
    // accepts selected in map mode `mapMode`.
    void LoadAndSelect(const std::function<bool(CWorldData&)>& wanted, int32_t mapMode)
    {
        ASSERT_EQ(editor->NewAreaRecord(), 1);
        ASSERT_EQ(editor->area->LoadAreaData(0), 1) << editor->area->GetLoadFailure();
        editor->SetSlot(0);
        g_pAreaSelectPanel->SelectWorld(nullptr);
        editor->UpdateCommandStates();
        g_pAreaSelectPanel->UpdateButtonStates();
        for (CWorldData* w : editor->area->Worlds())
            if (world == nullptr && wanted(*w))
                world = w;
        ASSERT_NE(world, nullptr) << "slot 0 holds no such world";
        g_pAreaSelectPanel->SelectWorld(world);
        g_pAreaSelectPanel->SetMapMode(mapMode);
        Frames(2);
    }

    // The scripted viewer connected, in the viewer slot and ready: the operator's OK on the
    // "connected" notice makes the host judge the commands again, which, with the editor open
    // and no area running, turns the editor's viewer-ready flag on.
    void ConnectReadyViewer()
    {
        ASSERT_TRUE(Until([&] { return link.Connect(clientPort, 200); }));
        ASSERT_TRUE(link.Handshake());
        peers::ScriptedViewer admission(link);
        ASSERT_EQ(admission.RequestViewerSlot(), peers::kViewerAccepted);
        viewer = std::make_unique<peers::ScriptedWatcher>(link);
        ASSERT_TRUE(Until([&] {
            viewer->Pump(0);
            return Running(g_pInfoWindow);
        })) << "no notice of the viewer's connection";
        ClickControl(g_pInfoWindow, g_pInfoWindow->okButton);
        ASSERT_TRUE(Until([&] {
            viewer->Pump(0);
            return editor->viewerReady == 1;
        })) << "the editor never saw the viewer ready";
    }

    // All three: editor, area and world, ready viewer.
    void OpenEditorWithReadyViewer(const std::function<bool(CWorldData&)>& wanted, int32_t mapMode = 1)
    {
        OpenEditor();
        if (!HasFatalFailure())
            LoadAndSelect(wanted, mapMode);
        if (!HasFatalFailure())
            ConnectReadyViewer();
    }

    // Frames, the viewer taking what comes, until it took `code` of `family` from `since` on.
    bool AwaitViewer(uint16_t family, int16_t code, size_t since)
    {
        return Until([&] {
            viewer->Pump(0);
            return viewer->Received(family, code, since);
        });
    }
    // Frames, the viewer taking what comes, until `done` holds.
    bool AwaitWithViewer(const std::function<bool()>& done)
    {
        return Until([&] {
            viewer->Pump(0);
            return done();
        });
    }

    struct SlotView {
        uint8_t state = 255;
        int32_t mode = -1;
        ViewerLocation at;
    };
    // The viewer slot as the game thread holds it.
    SlotView ViewerSlot()
    {
        SlotView v;
        EXPECT_TRUE(OnGame([&] {
            const CViewerSlot& slot = GetClientManager().ViewerSlot();
            v.state = slot.state;
            v.mode = slot.mode;
            if (const CViewPlayer* p = slot.ViewPlayer())
                v.at = p->Location();
        }));
        return v;
    }

    // The editor's open message box as "title|text|value", or "none".
    std::string EditorBox()
    {
        auto* box = editor != nullptr ? dynamic_cast<CMessageBox*>(editor->messageBoxChild) : nullptr;
        if (box == nullptr)
            return "none";
        Until([box] { return box->currentPhase == box->runningPhase; });
        return std::string(box->caption != nullptr ? box->caption : "") + "|" + box->Text() + "|"
            + std::to_string(box->resultValue);
    }
    static std::string BoxOf(int32_t title, int32_t text, int32_t value)
    {
        return std::string(GetText(title)) + "|" + GetText(text) + "|" + std::to_string(value);
    }
    // Presses button slot n of the editor's open box.
    void AnswerEditorBox(int32_t n)
    {
        auto* box = dynamic_cast<CMessageBox*>(editor->messageBoxChild);
        ASSERT_NE(box, nullptr);
        ASSERT_NE(box->slots[n], nullptr) << "the box has no button " << n;
        box->OnControl(box->slots[n]);
        Frames(2);
    }

    CAreaEditorWindow* editor = nullptr;
    CWorldData* world = nullptr;
    peers::ScriptedClient link;
    std::unique_ptr<peers::ScriptedWatcher> viewer;
};

} // namespace operator_e2e
