// The dialogs that make and name areas and worlds, the properties panel and the settings dialog,
// driven through the editor's menu on the interface bench.
#include "EditorBench.h"

#include "area/AreaTownNames.h"
#include "data/NGWordList.h"
#include "editor/AreaNameDialogs.h"
#include "editor/AreaPropertiesPanel.h"
#include "ui/controls/ComboBox.h"
#include "ui/controls/EditBox.h"
#include "ui/controls/Label.h"
#include "ui/controls/MenuBar.h"

#include <algorithm>
#include <cstdio>

namespace {

using Kind = CAreaEditorWindow::Kind;

// Fixture for the area dialog tests: each test starts with an editor window open, and the helpers
// below drive its dialogs and read back the message boxes they raise.
class DialogBench : public EditorBench {
protected:
    void SetUp() override
    {
        EditorBench::SetUp();
        // A failed ASSERT inside the base SetUp only returns from that call, so this check stops
        // the fixture from opening an editor on a broken bench.
        if (HasFatalFailure())
            return;
        editor = OpenEditor();
        ASSERT_NE(editor, nullptr);
    }

    // The editor's dialog child of that class once it runs.
    template <typename T>
    T* Dialog()
    {
        // Thirty frames give the menu command time to open its dialog; dynamic_cast yields nullptr
        // when no dialog is open or it is another class, so callers assert on the result.
        RunFrames(30);
        return dynamic_cast<T*>(editor->dialogChild);
    }
    void Enter(CEditBox* box, const std::string& text)
    {
        // Focus goes to the box first so the typed keys land there, and the box is cleared so the
        // text replaces what it held rather than appending to it.
        box->owner->SetFocusControl(box);
        box->ClearText();
        Type(text);
    }
    // The refusal box a dialog shows as "text|value", or "none".
    std::string Refusal(CWindowBase* dialog)
    {
        RunFrames(3);
        // A dialog with no message box child gives "none", so a test can also check that nothing
        // was refused.
        auto* box = dynamic_cast<CMessageBox*>(dialog->messageBoxChild);
        if (box == nullptr)
            return "none";
        const std::string out = box->Text() + "|" + std::to_string(box->resultValue);
        // Presses slot 0, or slot 2 when slot 0 is empty, to dismiss the box while the dialog
        // itself stays open for the next attempt; the twenty frames let the box go away.
        box->OnControl(box->slots[0] != nullptr ? box->slots[0] : box->slots[2]);
        RunFrames(20);
        return out;
    }
    // Builds the expected form of Refusal, e.g. Refused(397) gives the text of 397 followed by
    // "|0".
    static std::string Refused(int32_t text, int32_t value = 0) { return std::string(GetText(text)) + "|" + std::to_string(value); }
    std::vector<std::string> Dump(const std::string& path)
    {
        return DumpLines(path);
    }
    static bool Has(const std::vector<std::string>& lines, const std::string& part)
    {
        // True when any line contains part; an empty dump gives false.
        return std::any_of(lines.begin(), lines.end(), [&](const std::string& l) { return l.find(part) != std::string::npos; });
    }

    CAreaEditorWindow* editor = nullptr;
};

TEST_F(DialogBench, NewAreaDialogMakesTheAreaThePanelShowsAndSettingsStartAtThree)
{
    CAreaPropertiesPanel* panel = g_pAreaPropertiesPanel;
    ASSERT_NE(panel, nullptr);
    // Before any area exists, the panel's town list is disabled and shows index 0 with an empty
    // name.
    EXPECT_EQ(panel->townList->enabled, 0) << "no area";
    EXPECT_EQ(panel->townList->selectedIndex, 0);
    EXPECT_STREQ(panel->nameText, "");

    editor->OnControl(editor->newAreaItem);
    auto* dialog = Dialog<CNewAreaDialog>();
    ASSERT_NE(dialog, nullptr);
    ASSERT_EQ(dialog->townList->ItemCount(), kAreaTownCount);
    // A refusal leaves the dialog open with the operator's text and makes nothing.
    Enter(dialog->nameEdit, "Harbor");
    dialog->OnControl(dialog->okButton);
    // The accepted attempt below differs from this one only by the comment and the town, and the
    // refusal must create no area.
    EXPECT_EQ(Refusal(dialog), Refused(397));
    EXPECT_EQ(editor->area, nullptr);
    EXPECT_EQ(dialog->nameEdit->text, "Harbor");

    Enter(dialog->commentEdit, "calm");
    dialog->townList->selectedIndex = 2;
    dialog->OnControl(dialog->okButton);
    RunFrames(30);
    ASSERT_NE(editor->area, nullptr);
    EXPECT_EQ(editor->dialogChild, nullptr);
    EXPECT_EQ(editor->area->GetName(), "Harbor");
    EXPECT_EQ(editor->area->GetComment(), "calm");
    EXPECT_EQ(editor->area->homeTown, 2u);
    // A new area has not been saved yet, so it has no slot (-1).
    EXPECT_EQ(editor->saveSlot, -1);
    EXPECT_STREQ(panel->nameText, "Harbor");
    char level[16];
    // The expected level text is text 272 formatted with level 1.
    std::snprintf(level, sizeof level, GetText(272), 1);
    EXPECT_STREQ(panel->levelText, level);
    EXPECT_EQ(panel->townList->enabled, 1);
    EXPECT_EQ(panel->townList->selectedIndex, 2);
    EXPECT_EQ(editor->saveItem->enabled, 1);

    // Settings: the reset value shows; Cancel writes nothing, OK writes the editor byte.
    editor->OnControl(editor->settingsItem);
    auto* settings = Dialog<CAreaSettingsDialog>();
    ASSERT_NE(settings, nullptr);
    // The settings list opens at index 3, the value the editor byte holds for a new area.
    EXPECT_EQ(settings->levelList->selectedIndex, 3);
    settings->levelList->selectedIndex = 0;
    settings->OnControl(settings->cancelButton);
    RunFrames(30);
    // Cancel discards the selection of 0, so the byte is still 3.
    EXPECT_EQ(editor->area->editorByte, 3);
    editor->OnControl(editor->settingsItem);
    settings = Dialog<CAreaSettingsDialog>();
    ASSERT_NE(settings, nullptr);
    settings->levelList->selectedIndex = 4;
    settings->OnControl(settings->okButton);
    RunFrames(30);
    EXPECT_EQ(editor->area->editorByte, 4);

    // The town list writes the home town at once.
    panel->townList->selectedIndex = 4;
    // The panel's own control handler writes the home town directly, with no dialog.
    panel->OnControl(panel->townList);
    EXPECT_EQ(editor->area->homeTown, 4u);

    // Closing the area empties the panel.
    editor->CloseArea();
    EXPECT_STREQ(panel->nameText, "");
    EXPECT_EQ(panel->townList->enabled, 0);
    EXPECT_EQ(panel->renameButton->enabled, 0);
}

TEST_F(DialogBench, NewWorldDialogAddsAndSelectsTheWorldAndRefusesATripleTwice)
{
    ASSERT_EQ(editor->NewAreaRecord(), 1);
    // The area record was made without the menu, so the command states must be recomputed before
    // the new world item is enabled.
    editor->UpdateCommandStates();
    ASSERT_EQ(editor->newWorldItem->enabled, 1);
    editor->OnControl(editor->newWorldItem);
    auto* dialog = Dialog<CNewWorldDialog>();
    ASSERT_NE(dialog, nullptr);
    int32_t ids[3];
    // Each word list must hold exactly the area's word list i; index 1 is picked in all three
    // lists, and the ids are kept so the world can be found afterwards.
    for (int32_t i = 0; i < 3; ++i) {
        const auto& words = editor->area->Words().List(i);
        ASSERT_EQ(dialog->wordLists[i]->ItemCount(), static_cast<int32_t>(words.size()));
        dialog->wordLists[i]->selectedIndex = 1;
        ids[i] = words[1]->id;
    }
    dialog->OnControl(dialog->okButton);
    RunFrames(30);
    ASSERT_EQ(editor->area->Worlds().size(), 1u);
    ASSERT_NE(g_pAreaSelectPanel->selectedWorld, nullptr);
    EXPECT_EQ(g_pAreaSelectPanel->selectedWorld, editor->area->FindWorld(ids[0], ids[1], ids[2]));
    EXPECT_EQ(editor->dialogChild, nullptr);

    editor->OnControl(editor->newWorldItem);
    dialog = Dialog<CNewWorldDialog>();
    ASSERT_NE(dialog, nullptr);
    for (auto* list : dialog->wordLists)
        list->selectedIndex = 1;
    // The same triple is chosen again, so the dialog answers with refusal 391 and the world count
    // stays at 1.
    dialog->OnControl(dialog->okButton);
    EXPECT_EQ(Refusal(dialog), Refused(391));
    EXPECT_EQ(editor->area->Worlds().size(), 1u);

    // With the viewer in the game nothing is added.
    dialog->wordLists[0]->selectedIndex = 0;
    viewerInGame = true;
    dialog->OnControl(dialog->okButton);
    RunFrames(3);
    auto* box = dynamic_cast<CMessageBox*>(dialog->messageBoxChild);
    ASSERT_NE(box, nullptr);
    EXPECT_STREQ(box->caption, GetText(60));
    EXPECT_EQ(box->Text(), GetText(537));
    EXPECT_EQ(box->resultValue, Kind::KIND_VIEWER_IN_GAME);
    EXPECT_EQ(editor->area->Worlds().size(), 1u);
    viewerInGame = false;
}

TEST_F(DialogBench, RenameDialogChecksTheNameAndCancelOnlyRefreshes)
{
    LoadSlot(editor);
    CAreaPropertiesPanel* panel = g_pAreaPropertiesPanel;
    panel->Refresh();
    const std::string old = editor->area->GetName();
    // The tag icon follows bit 0 of the flags, and the next steps set and clear that bit to check
    // both directions after Refresh.
    EXPECT_EQ(panel->tagIcon->hidden, (editor->area->flags & 1) != 0 ? 0 : 1);
    editor->area->flags |= 1;
    panel->Refresh();
    EXPECT_EQ(panel->tagIcon->hidden, 0);
    editor->area->flags &= static_cast<uint8_t>(~1);
    panel->Refresh();
    EXPECT_EQ(panel->tagIcon->hidden, 1);

    ASSERT_EQ(panel->renameButton->enabled, 1);
    panel->OnControl(panel->renameButton);
    // The rename button stays disabled while its dialog is open; the panel refresh that follows
    // Cancel enables it again.
    EXPECT_EQ(panel->renameButton->enabled, 0);
    auto* dialog = Dialog<CRenameAreaDialog>();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->nameEdit->text, old);
    Enter(dialog->nameEdit, "New#Rname");
    dialog->OnControl(dialog->okButton);
    // The refusal leaves the dialog open, so Cancel can still close it without renaming.
    EXPECT_EQ(Refusal(dialog), Refused(395));
    dialog->OnControl(dialog->cancelButton);
    RunFrames(30);
    EXPECT_EQ(editor->area->GetName(), old);
    EXPECT_EQ(panel->renameButton->enabled, 1) << "the cancel refreshed the panel";

    panel->OnControl(panel->renameButton);
    dialog = Dialog<CRenameAreaDialog>();
    ASSERT_NE(dialog, nullptr);
    Enter(dialog->nameEdit, "Renamed");
    dialog->OnControl(dialog->okButton);
    RunFrames(30);
    EXPECT_EQ(editor->area->GetName(), "Renamed");
    EXPECT_STREQ(panel->nameText, "Renamed");

    // The viewer in slot state 2 takes the rename away.
    game.viewerSlotState = 2;
    panel->Refresh();
    panel->ApplyViewerState();
    EXPECT_EQ(panel->renameButton->enabled, 0);
    game.viewerSlotState = 0;
}

TEST_F(DialogBench, FreeTextIsCheckedMarksTheAreaAndIsSavedIntoAreakif)
{
    // The length passed is the byte count of the text: 1 + 2 + 7 + 2 = 12, so the list holds the
    // single word "badword"; the later "0\r\n" call, 3 bytes, empties it again.
    GetNGWordList().LoadText("1\r\nbadword\r\n", 12);
    LoadSlot(editor);
    editor->OnControl(editor->freeTextItem);
    auto* dialog = Dialog<CAreaFreeTextDialog>();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->textEdit->text, editor->area->GetGreeting());
    const struct {
        const char* text;
        int32_t refusal;
    } refusals[] = { { "a\xED\x40#R badword", 162 }, { "#R badword", 583 }, { "a badword", 163 } };
    // Each text is refused with its own number, and the dialog stays open for the next one.
    for (const auto& r : refusals) {
        Enter(dialog->textEdit, r.text);
        dialog->OnControl(dialog->okButton);
        EXPECT_EQ(Refusal(dialog), Refused(r.refusal)) << r.text;
    }
    // The accepted text refreshes the properties panel (here a stale name shown goes).
    CAreaPropertiesPanel* panel = g_pAreaPropertiesPanel;
    // A stale name is written into the panel so that seeing the area's name afterwards proves the
    // panel was refreshed.
    std::snprintf(panel->nameText, sizeof panel->nameText, "%s", "stale");
    Enter(dialog->textEdit, "Welcome aboard");
    dialog->OnControl(dialog->okButton);
    RunFrames(30);
    EXPECT_EQ(editor->area->GetGreeting(), "Welcome aboard");
    EXPECT_EQ(std::string(panel->nameText), editor->area->GetName());
    GetNGWordList().LoadText("0\r\n", 3);

    // Only this edit: closing asks kind 6, and its save rewrites the Areakif file.
    editor->OnCloseBox();
    // The greeting is the only change, so closing asks the changed-area question; answer 2 saves,
    // and the Areakif file for slot 0 must then contain the greeting.
    EXPECT_EQ(Describe(), Expect(254, 256, Kind::KIND_CLOSE_CHANGED));
    Answer(2);
    EXPECT_EQ(Describe(), Expect(235, 262, Kind::KIND_SAVED_ON_CLOSE));
    EXPECT_TRUE(Has(Dump(GetAreakifPath(0)), "Welcome aboard"));
    Answer(0);
    EXPECT_TRUE(EditorClosing());
}

TEST_F(DialogBench, EmptyFreeTextClearsTheGreeting)
{
    LoadSlot(editor);
    editor->area->SetGreeting("hello");
    editor->OnControl(editor->freeTextItem);
    auto* dialog = Dialog<CAreaFreeTextDialog>();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->textEdit->text, "hello");
    // An emptied box is accepted rather than refused, and it clears the stored greeting.
    dialog->textEdit->ClearText();
    dialog->OnControl(dialog->okButton);
    RunFrames(30);
    EXPECT_EQ(editor->area->GetGreeting(), "");
}

} // namespace
