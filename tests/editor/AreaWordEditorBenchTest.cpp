// The area-word editor and its add-word and word order dialogs, opened from the editor's menu on
// the interface bench over a new area (the built-in words).
#include "EditorBench.h"

#include "area/AreaWord.h"
#include "area/WordDigestTables.h"
#include "data/NGWordList.h"
#include "editor/AreaNameDialogs.h"
#include "editor/AreaWordDialogs.h"
#include "editor/AreaWordEditor.h"
#include "game/records/GameRecords.h"
#include "ui/controls/ComboBox.h"
#include "ui/controls/EditBox.h"
#include "ui/controls/ListBox.h"
#include "ui/controls/MenuBar.h"
#include "ui/controls/MultiSelectListBox.h"
#include "ui/controls/TabControl.h"
#include "ui/window/BoundedFormat.h"

#include <nettle/md5.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <set>

namespace {

class WordEditorBench : public EditorBench {
protected:
    // The order matters: the editor needs a new area record before its words can be opened, its
    // command states are refreshed first, and editMark is reset to 0 so that later checks of 1
    // show that the action under test marked the area as edited.
    void SetUp() override
    {
        EditorBench::SetUp();
        // If the bench's own setup failed, the editor may not exist, so stop here rather than go
        // on with it.
        if (HasFatalFailure())
            return;
        editor = OpenEditor();
        ASSERT_NE(editor, nullptr);
        ASSERT_EQ(editor->NewAreaRecord(), 1);
        editor->UpdateCommandStates();
        editor->editMark = 0;
        we = OpenWords();
        ASSERT_NE(we, nullptr);
    }

    // Runs 30 frames so the opened dialog is in place, then reads the owner's dialog child; the
    // cast gives null when there is no child or it is of another type, and callers assert on that.
    template <typename T>
    T* Dialog(CWindowBase* owner)
    {
        RunFrames(30);
        return dynamic_cast<T*>(owner->dialogChild);
    }
    CAreaWordEditor* OpenWords()
    {
        // Opens the word editor the way the menu does, by reporting the editor's words title
        // control.
        editor->OnControl(editor->wordsTitle);
        return Dialog<CAreaWordEditor>(editor);
    }
    // These are the area's live word lists: words edited through them are the same objects the
    // word editor shows.
    CAreaWordData& Lists() { return editor->area->Words(); }
    // Sets the row and then reports the list's control, so the word editor reacts as it would to a
    // click.
    void Select(int32_t list, int32_t row)
    {
        we->lists[list]->selectedRow = row;
        we->OnControl(we->lists[list]);
    }
    // The operator's typing: the focus leaves the list, which reports its row every frame it holds it.
    void SetPriority(const std::string& text)
    {
        we->SetFocusControl(we->priorityBox);
        SetEditText(we->priorityBox, text);
    }
    // Switches the visible tab and reports the tab's control, which is what sets the editor's kind
    // and its buttons.
    void Tab(int32_t k)
    {
        we->tabControl->SelectTab(k);
        we->OnControl(we->tabs[k]);
    }
    // The open box of a window as "title|text|value", answered with button slot `answer`.
    std::string BoxOf(CWindowBase* window, int32_t answer)
    {
        // Returns "none" when no box opened within 3 frames; otherwise waits at most 60 frames for
        // the box to reach its running phase, so a box that never settles cannot hang the test.
        RunFrames(3);
        auto* box = dynamic_cast<CMessageBox*>(window->messageBoxChild);
        if (box == nullptr)
            return "none";
        for (int n = 0; n < 60 && box->currentPhase != box->runningPhase; ++n)
            RunFrames(1);
        // Uses the same "title|text|value" layout as Said, so one EXPECT_EQ compares the caption,
        // the text and the result value together.
        const std::string out = std::string(box->caption) + "|" + box->Text() + "|" + std::to_string(box->resultValue);
        // Pressing the slot and running 20 frames lets the box close and lets the action it
        // answered take effect before the caller checks.
        box->OnControl(box->slots[answer]);
        RunFrames(20);
        return out;
    }
    static std::string Said(int32_t title, const std::string& text, int32_t value)
    {
        return std::string(GetText(title)) + "|" + text + "|" + std::to_string(value);
    }
    static std::string Formatted(int32_t text, const std::string& arg) { return ui::FormatText(GetText(text), arg.c_str()); }

    CAreaEditorWindow* editor = nullptr;
    CAreaWordEditor* we = nullptr;
};


TEST_F(WordEditorBench, PreviewIsTheWorldTheGeneratorMakes)
{
    // The preview tab waits for a word of every list.
    EXPECT_EQ(we->tabs[3]->enabled, 0);
    // The preview tab stays disabled after two selections and is enabled only once the third list
    // has a selected word.
    Select(0, 0);
    Select(1, 0);
    EXPECT_EQ(we->tabs[3]->enabled, 0);
    Select(2, 0);
    EXPECT_EQ(we->tabs[3]->enabled, 1);

    // Each case picks a row in each of the three lists, may edit those words before they are
    // selected, and may add checks of its own after the common ones.
    const struct {
        const char* name;
        int32_t rows[3];
        std::function<void(AreaWord*, AreaWord*, AreaWord*)> edit;
        std::function<void(const CAreaWordEditor&)> check;
    } cases[] = {
        { "built-in words", { 0, 0, 0 }, nullptr, nullptr },
        { "other built-in words", { 3, 4, 6 }, nullptr, nullptr },
        { "equal priorities: the later list wins", { 1, 1, 1 },
          [](AreaWord* a, AreaWord* b, AreaWord* c) {
              // All three priorities are equal, so the later lists win: spawnClass comes from the
              // third word (2), but its fieldType is kKeepValue, so the second word's 7 shows.
              a->sortValue = b->sortValue = c->sortValue = 5000;
              a->spawnClass = 0, b->spawnClass = 1, c->spawnClass = 2;
              a->fieldType = 2, b->fieldType = 7, c->fieldType = kKeepValue;
          },
          [](const CAreaWordEditor& e) {
              EXPECT_EQ(e.preview.spawnClass, 2);
              EXPECT_EQ(e.preview.fieldType, 7);
          } },
        { "field type 5 with sub-kind 9", { 2, 2, 2 },
          [](AreaWord* a, AreaWord* b, AreaWord* c) {
              // The first word gets the highest priority; the other two keep fieldType and
              // subKind, so only the first word sets them.
              a->sortValue = 99999;
              a->fieldType = 5, a->subKind = 9;
              b->fieldType = c->fieldType = b->subKind = c->subKind = kKeepValue;
          },
          [](const CAreaWordEditor& e) {
              EXPECT_EQ(e.preview.fieldType, 5);
              EXPECT_EQ(e.preview.subKind, 5);
          } },
        { "size 0 keeps the drawn size", { 5, 5, 5 },
          [](AreaWord* a, AreaWord* b, AreaWord* c) { a->size = b->size = c->size = kKeepSize; },
          [](const CAreaWordEditor& e) {
              EXPECT_GE(e.preview.size, 1);
              EXPECT_LE(e.preview.size, 10);
          } },
        { "size 17", { 6, 6, 6 },
          [](AreaWord* a, AreaWord* b, AreaWord* c) {
              // Only the second word sets a size, so 17 reaches the preview, and the expected
              // counts are 9 floors and 7 rooms.
              a->size = c->size = kKeepSize;
              b->size = 17;
          },
          [](const CAreaWordEditor& e) {
              EXPECT_EQ(e.preview.size, 17);
              EXPECT_EQ(e.previewFloors, 9);
              EXPECT_EQ(std::string(e.floorsText), ui::FormatText(GetText(472), 9));
              EXPECT_EQ(std::string(e.roomsText), ui::FormatText(GetText(473), 7));
          } },
        { "size 20", { 7, 7, 7 },
          [](AreaWord* a, AreaWord* b, AreaWord* c) {
              // The third word sets size 20 with priority 99998, and the test expects 10 floors.
              a->size = b->size = kKeepSize;
              c->size = 20;
              c->sortValue = 99998;
          },
          [](const CAreaWordEditor& e) { EXPECT_EQ(e.previewFloors, 10); } },
    };
    // The words are taken from the live lists and edited in place before they are selected, so the
    // editor reads the edited values.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        AreaWord* w[3];
        for (int32_t k = 0; k < 3; ++k)
            w[k] = Lists().List(k)[static_cast<size_t>(c.rows[k])];
        if (c.edit)
            c.edit(w[0], w[1], w[2]);
        // The lists are hidden on the preview tab, so the test returns to tab 0 before selecting
        // rows.
        Tab(0);
        for (int32_t k = 0; k < 3; ++k)
            Select(k, c.rows[k]);
        Tab(3);
        ASSERT_EQ(we->kind, 3);
        EXPECT_EQ(we->lists[0]->hidden, 1);
        EXPECT_EQ(we->addButton->hidden, 1);
        EXPECT_EQ(we->fieldEnemies->hidden, 0);

        // A separate world is generated from the same area and the same three ids, and the preview
        // must match it in settings, floor count, name and texts.
        CWorldData world(editor->area);
        world.Generate(w[0]->id, w[1]->id, w[2]->id);
        EXPECT_EQ(we->preview, world.Settings());
        EXPECT_EQ(we->previewFloors, world.FloorCount());
        EXPECT_EQ(std::string(we->worldName), w[0]->text + w[1]->text + w[2]->text);
        EXPECT_STREQ(we->fieldTypeName, GetText(339 + world.Settings().fieldType));
        EXPECT_STREQ(we->tableKindName, GetText(520 + world.GetTableKind()));
        // Enemy ids are reduced to the first appearance of each id, and ids without a record are
        // skipped; the result must not be empty, so the comparison cannot pass vacuously.
        int32_t ids[3];
        world.GetEnemyIds(ids, 0, 0);
        std::vector<std::string> expected;
        std::set<int32_t> seen;
        for (int32_t id : ids)
            if (seen.insert(id).second && GetEnemyRecord(id) != nullptr)
                expected.push_back(GetEnemyRecord(id)->displayName);
        ASSERT_FALSE(expected.empty());
        std::vector<std::string> shown(we->fieldEnemies->rowTexts.begin(), we->fieldEnemies->rowTexts.end());
        EXPECT_EQ(shown, expected);
        EXPECT_FALSE(we->dungeonEnemies->rowTexts.empty());
        if (c.check)
            c.check(*we);
    }
}

TEST_F(WordEditorBench, ChangeAndDeleteOnlyWordsNoWorldUses)
{
    const auto& first = Lists().List(0);
    // Row 1 of every list goes into a world, which makes first[1] a used word.
    ASSERT_NE(editor->area->AddWorld(first[1]->id, Lists().List(1)[1]->id, Lists().List(2)[1]->id), nullptr);

    // A used word: both refused, nothing changes.
    Select(0, 1);
    SetPriority("5");
    RunFrames(1);
    EXPECT_EQ(we->changeButton->enabled, 1);
    const std::string used = first[1]->text;
    const uint32_t usedPriority = first[1]->sortValue;
    we->OnControl(we->changeButton);
    // Changing a used word is refused with title 466 and text 465, deleting it with title 468 and
    // text 471, both with value 255.
    EXPECT_EQ(BoxOf(we, 0), Said(466, Formatted(465, used), 255));
    we->OnControl(we->deleteButton);
    EXPECT_EQ(BoxOf(we, 0), Said(468, Formatted(471, used), 255));
    EXPECT_EQ(first[1]->sortValue, usedPriority);
    EXPECT_EQ(first.size(), 8u);

    // Priority 90000 shows 900; 901 with another field type is stored after the question.
    Select(0, 0);
    // The priority box shows sortValue / 100: 90000 shows as 900, and typing 901 later stores
    // 90100.
    ASSERT_EQ(first[0]->sortValue, 90000u);
    EXPECT_EQ(we->priorityBox->text, "900");
    RunFrames(1);
    EXPECT_EQ(we->changeButton->enabled, 0) << "nothing differs yet";
    SetPriority("901");
    // The two combos set field type 7 and size 14, which are checked once the change is stored.
    we->combos[0]->SelectValue(7);
    we->combos[1]->SelectValue(14);
    we->OnControl(we->changeButton);
    // Answer slot 3 leaves the word and editMark as they were; the same question answered with
    // slot 2 stores the change.
    EXPECT_EQ(BoxOf(we, 3), Said(466, GetText(467), 0)) << "the right button keeps the word";
    EXPECT_EQ(first[0]->sortValue, 90000u);
    EXPECT_EQ(editor->editMark, 0);
    we->OnControl(we->changeButton);
    EXPECT_EQ(BoxOf(we, 2), Said(466, GetText(467), 0));
    EXPECT_EQ(first[0]->sortValue, 90100u);
    EXPECT_EQ(first[0]->fieldType, 7);
    EXPECT_EQ(first[0]->size, 14);
    EXPECT_EQ(editor->editMark, 1);
    RunFrames(1);
    // After the change is stored nothing differs from the word any more, so the change button is
    // disabled again.
    EXPECT_EQ(we->changeButton->enabled, 0);

    // Word 131 is blue, cannot be deleted, but can be changed; the tie part stays.
    AreaWord* protectedWord = Lists().FindFirstWord(131);
    ASSERT_NE(protectedWord, nullptr);
    const int32_t row = static_cast<int32_t>(std::find(first.begin(), first.end(), protectedWord) - first.begin());
    for (int32_t r = 0; r < we->lists[0]->RowCount(); ++r)
        EXPECT_EQ(we->lists[0]->rowColours[static_cast<size_t>(r)] & 0xFFFFFF, r == row ? 0x0000FFu : 0u) << r;
    Select(0, row);
    we->OnControl(we->deleteButton);
    // Deleting this word is refused with text 469 even though no world uses it.
    EXPECT_EQ(BoxOf(we, 0), Said(468, GetText(469), 255));
    SetPriority("12");
    we->OnControl(we->changeButton);
    EXPECT_EQ(BoxOf(we, 2), Said(466, GetText(467), 0));
    // The last two digits of the old priority stay: typing 12 stores 1299, not 1200.
    EXPECT_EQ(protectedWord->sortValue, 1299u);

    // An unused word goes after the question; the list and the count follow.
    Tab(1);
    Select(1, 0);
    const std::string gone = Lists().List(1)[0]->text;
    const int32_t goneId = Lists().List(1)[0]->id;
    // editMark is reset, so a value of 1 afterwards comes from this delete alone.
    editor->editMark = 0;
    we->OnControl(we->deleteButton);
    // Answer slot 3 keeps the word and the list stays at 8; answering slot 2 removes it, leaving 7
    // words, no selected row, an empty priority box and a count text of 7 out of 200.
    EXPECT_EQ(BoxOf(we, 3), Said(468, Formatted(470, gone), 1));
    EXPECT_EQ(Lists().List(1).size(), 8u);
    we->OnControl(we->deleteButton);
    EXPECT_EQ(BoxOf(we, 2), Said(468, Formatted(470, gone), 1));
    EXPECT_EQ(Lists().List(1).size(), 7u);
    EXPECT_EQ(Lists().FindSecondWord(goneId), nullptr);
    EXPECT_EQ(we->lists[1]->RowCount(), 7);
    EXPECT_EQ(we->lists[1]->selectedRow, -1);
    EXPECT_EQ(we->deleteButton->enabled, 0);
    EXPECT_EQ(we->priorityBox->text, "");
    EXPECT_EQ(std::string(we->wordCountText), ui::FormatText(GetText(132), 7, 200));
    EXPECT_EQ(editor->editMark, 1);
}

TEST_F(WordEditorBench, TheSelectPanelsButtonOpensItAgainAfterClosing)
{
    we->OnControl(we->closeButton);
    RunFrames(30);
    EXPECT_EQ(editor->dialogChild, nullptr);
    // The panel's button states are refreshed before the click, so the button reflects the editor
    // with no dialog open.
    g_pAreaSelectPanel->UpdateButtonStates();
    g_pAreaSelectPanel->OnControl(g_pAreaSelectPanel->buttons[CAreaSelectPanel::BUTTON_AREA_WORDS]);
    auto* again = Dialog<CAreaWordEditor>(editor);
    ASSERT_NE(again, nullptr);
    // The word editor opens again on the first list, with 8 rows and the second list hidden.
    EXPECT_EQ(again->kind, 0);
    EXPECT_EQ(again->lists[0]->RowCount(), 8);
    EXPECT_EQ(again->lists[1]->hidden, 1);
    EXPECT_STREQ(again->wordCountText, ui::FormatText(GetText(132), 8, 200).c_str());
}

TEST_F(WordEditorBench, AddAndOrderButtonsFollowTheListAndTheFreeIds)
{
    // List 0 at 200 words: no add; list 2 with one word: no reordering.
    int32_t nextId = 300;
    // Fills list 0 up to 200 words, with ids counting up from 300.
    while (Lists().List(0).size() < 200) {
        auto* w = new AreaWord();
        w->id = nextId++;
        w->text = "w" + std::to_string(w->id);
        Lists().AddWord(0, w);
    }
    // Cuts list 2 down to a single word; the test frees each word itself after removing it from
    // the list.
    while (Lists().List(2).size() > 1) {
        AreaWord* w = Lists().List(2).back();
        Lists().RemoveWord(2, w);
        delete w;
    }
    // The dialog is refilled from the changed lists before its buttons are checked.
    we->RefillLists();
    const struct {
        int32_t kind;
        uint8_t add, order;
    } states[] = { { 0, 0, 1 }, { 1, 1, 1 }, { 2, 1, 0 } };
    for (const auto& s : states) {
        Tab(s.kind);
        EXPECT_EQ(we->addButton->enabled, s.add) << s.kind;
        EXPECT_EQ(we->orderButton->enabled, s.order) << s.kind;
    }
    // Every id taken: no add even on the short list.
    for (int32_t id = 0; id < kWordIdCount; ++id)
        if (!Lists().IsIdUsed(id)) {
            auto* w = new AreaWord();
            w->id = id;
            w->text = "x" + std::to_string(id);
            Lists().AddWord(1, w);
        }
    ASSERT_EQ(Lists().FindFreeWordId(), -1);
    Tab(2);
    EXPECT_EQ(we->addButton->enabled, 0);
}

TEST_F(WordEditorBench, AddWordChecksInOrderAndDrawsFromTheDigest)
{
    const char kNg[] = "1\r\nbad\r\n";
    // The length leaves out the string's terminating zero.
    GetNGWordList().LoadText(kNg, sizeof kNg - 1);
    we->OnControl(we->addButton);
    auto* dialog = Dialog<CAddWordDialog>(we);
    ASSERT_NE(dialog, nullptr);
    const std::string otherList = Lists().List(2)[3]->text;
    const struct {
        std::string text;
        int32_t refusal;
    } refusals[] = {
        { " \x81\x40 ", 446 },  { "\xED\x40#Rbad", 447 }, { "a\xFA\x5C", 447 }, { "#Rbad", 449 },
        { "x#R", 449 },          { "bad", 450 },             { otherList, 451 },
    };
    for (const auto& r : refusals) {
        SetEditText(dialog->textBox, r.text);
        dialog->OnControl(dialog->addButton);
        EXPECT_EQ(BoxOf(dialog, 0), Said(113, GetText(r.refusal), 0)) << r.text;
        // After a refusal the add dialog stays open over the word editor, and the editor's dialog
        // child is still the word editor.
        EXPECT_EQ(editor->dialogChild, we);
    }
    EXPECT_EQ(Lists().List(0).size(), 8u);
    EXPECT_EQ(editor->editMark, 0);

    // A number sign that starts no code is stepped over.
    SetEditText(dialog->textBox, "##R");
    dialog->OnControl(dialog->addButton);
    RunFrames(30);
    ASSERT_EQ(Lists().List(0).size(), 9u);
    EXPECT_EQ(Lists().List(0).back()->text, "##R");
    EXPECT_EQ(we->lists[0]->RowCount(), 9);
    EXPECT_EQ(editor->editMark, 1);
    // The NG list is emptied, so none of the words added below is refused.
    GetNGWordList().LoadText("0\r\n", 3);

    const struct {
        const char* typed;
        const char* stored;
    } adds[] = { { "a b", "ab" }, { "e\x81\x40" "f", "ef" }, { "ij", "ij" }, { "cd", "cd" } };
    int32_t set[3] = {}, kept[3] = {};
    for (const auto& a : adds) {
        SCOPED_TRACE(a.typed);
        // The lowest id that no list uses is the id the new word is expected to take.
        std::set<int32_t> used;
        for (int32_t k = 0; k < 3; ++k)
            for (const AreaWord* w : Lists().List(k))
                used.insert(w->id);
        int32_t lowest = 0;
        while (used.count(lowest) != 0)
            ++lowest;

        we->OnControl(we->addButton);
        dialog = Dialog<CAddWordDialog>(we);
        ASSERT_NE(dialog, nullptr);
        SetEditText(dialog->textBox, a.typed);
        SetEditText(dialog->numberBox, "7");
        // The field type choice is reported to the dialog, as a pick would be, before size and
        // density are set.
        dialog->combos[0]->SelectValue(3);
        dialog->OnControl(dialog->combos[0]);
        dialog->combos[1]->SelectValue(15);
        dialog->combos[4]->SelectValue(2);
        dialog->OnControl(dialog->addButton);
        RunFrames(30);
        EXPECT_EQ(we->dialogChild, nullptr);
        const AreaWord* w = Lists().List(0).back();
        EXPECT_EQ(w->text, a.stored);
        EXPECT_EQ(w->id, lowest);
        EXPECT_EQ(w->fieldType, 3);
        EXPECT_EQ(w->size, 15);
        EXPECT_EQ(w->density, 2);
        EXPECT_EQ(w->subKind, kKeepValue);

        // The MD5 of the stored text decides the drawn values: when digest byte 1, 2 or 3 is above
        // 192, that value is taken from its table at index d[0], otherwise it is 255; the priority
        // is 700 (number 7 × 100) + d[4] % 100, so d[4] = 250 gives 750.
        uint8_t d[MD5_DIGEST_SIZE];
        md5_ctx ctx;
        md5_init(&ctx);
        md5_update(&ctx, std::strlen(a.stored), reinterpret_cast<const uint8_t*>(a.stored));
        md5_digest(&ctx, sizeof d, d);
        EXPECT_EQ(w->level, d[1] > 192 ? kWordLevels[d[0]] : 255);
        EXPECT_EQ(w->offset1, d[2] > 192 ? kWordOffsetsA[d[0]] : 255);
        EXPECT_EQ(w->offset2, d[3] > 192 ? kWordOffsetsB[d[0]] : 255);
        EXPECT_EQ(w->sortValue, 700u + d[4] % 100u);
        // Counts, for each of the digest bytes 1 to 3, whether it was above 192, so that the final
        // check can require both outcomes among the four words.
        for (int32_t i = 0; i < 3; ++i)
            ++(d[1 + i] > 192 ? set : kept)[i];
    }
    for (int32_t i = 0; i < 3; ++i)
        EXPECT_TRUE(set[i] > 0 && kept[i] > 0) << "both outcomes of digest byte " << i + 1;
}

TEST_F(WordEditorBench, WordOrderMovesEveryWordAndRewritesTheList)
{
    // This is a copy of the pointers in their opening order, used to tell where each word ends up.
    const std::vector<AreaWord*> opening = Lists().List(1);
    Tab(1);
    we->OnControl(we->orderButton);
    auto* dialog = Dialog<CWordOrderDialog>(we);
    ASSERT_NE(dialog, nullptr);
    ASSERT_EQ(dialog->leftList->RowCount(), 8);
    // OK stays disabled until every word is on the right, and move right is disabled while nothing
    // is selected.
    EXPECT_EQ(dialog->okButton->enabled, 0);
    EXPECT_EQ(dialog->moveRightButton->enabled, 0);

    // Selection flags are set directly, and the caller then reports the list or presses a button.
    auto pick = [](CMultiSelectListBox* list, std::initializer_list<int32_t> rows) {
        list->ClearSelection();
        for (int32_t r : rows)
            list->selection[static_cast<size_t>(r)] = 1;
    };
    // Rows 5 and 2 go right in list order; moving 2 back puts it at its place of opening.
    pick(dialog->leftList, { 5, 2 });
    dialog->OnControl(dialog->leftList);
    EXPECT_EQ(dialog->moveRightButton->enabled, 1);
    dialog->OnControl(dialog->moveRightButton);
    EXPECT_EQ(dialog->right, (std::vector<AreaWord*>{ opening[2], opening[5] }));
    EXPECT_STREQ(dialog->leftCounter, ui::FormatText(GetText(532), 6, 8).c_str());
    pick(dialog->rightList, { 0 });
    dialog->OnControl(dialog->rightList);
    dialog->OnControl(dialog->moveLeftButton);
    EXPECT_EQ(dialog->left, (std::vector<AreaWord*>{ opening[0], opening[1], opening[2], opening[3], opening[4],
                                                     opening[6], opening[7] }));
    EXPECT_EQ(dialog->okButton->enabled, 0);

    // The rest in reverse, one at a time.
    for (int32_t r = 6; r >= 0; --r) {
        pick(dialog->leftList, { r });
        dialog->OnControl(dialog->moveRightButton);
        EXPECT_EQ(dialog->okButton->enabled, r == 0 ? 1 : 0);
    }
    const std::vector<AreaWord*> chosen = dialog->right;
    ASSERT_EQ(chosen.size(), 8u);
    // OK writes the right-hand order into list 1, refreshes the editor's rows and marks the area
    // as edited.
    dialog->OnControl(dialog->okButton);
    RunFrames(30);
    EXPECT_EQ(Lists().List(1), chosen);
    EXPECT_EQ(we->lists[1]->rowTexts[0], chosen[0]->text.c_str());
    EXPECT_EQ(editor->editMark, 1);

    // The order is what the area writes.
    ByteWriter out;
    Lists().Write(out);
    CAreaWordData back;
    ByteReader in(out.Bytes());
    ASSERT_EQ(back.Read(in), 1);
    for (size_t i = 0; i < chosen.size(); ++i)
        EXPECT_EQ(back.List(1)[i]->id, chosen[i]->id) << i;
    back.Clear();
}

} // namespace
