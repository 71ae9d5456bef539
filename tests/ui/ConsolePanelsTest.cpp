// The area status panel in a test control window made of the panel container, and the player info
// and broadcast dialogs over it, with fake client slots, the built text table and the game queue
// drained into a journal.
#include "../app/FakeServices.h"
#include "PanelTestWindow.h"
#include "UiTestEnv.h"

#include "app/CallQueue.h"
#include "area/AreaStore.h"
#include "data/NGWordList.h"
#include "data/TextTable.h"
#include "platform/Time.h"
#include "ui/boxes/MessageBox.h"
#include "ui/console/AreaStatusPanel.h"
#include "ui/console/ControlWindowCalls.h"
#include "ui/console/PlayerInfoDialog.h"
#include "ui/controls/Button.h"
#include "ui/controls/EditBox.h"
#include "ui/controls/Label.h"
#include "ui/window/WindowManager.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>
#include "support/BuildPaths.h"

namespace {

// A fixed "now" for the player info clock, so connect times relative to it give exact durations.
constexpr std::time_t kNow = 1000000;

// Stands in for the control window. StartArea always reports 1, and OpenPlayerInfo records the
// slot it was asked for before opening a real player info dialog, so tests can check which slot a
// click chose.
class Host : public PanelTestWindow, public IControlWindowCalls {
public:
    int32_t StartArea(int32_t, const char*) override { return 1; }
    void OpenPlayerInfo(CClientSlot* slot) override
    {
        opened.push_back(slot);
        g_pWindowManager->OpenWindow(CreatePlayerInfoDialog(this, slot), 1);
    }

    std::vector<CClientSlot*> opened;
};

// Each pending-timeout request as "id,ms", compared as strings. SetUp clears it.
std::vector<std::string> g_timeouts;

void RecordTimeout(uint16_t id, uint32_t ms)
{
    g_timeouts.push_back(std::to_string(id) + "," + std::to_string(ms));
}

class Console : public ::testing::Test {
protected:
    // The text table loads first because the panels read their texts. The services and hooks are
    // set before the window manager and panel are created, and the 30 frames let the host open and
    // the panel lay out.
    void SetUp() override
    {
        ASSERT_EQ(texts.Load(std::string(BinaryDir()) + "/data/text.bin"), 1);
        gameQueue.Clear();
        g_pGameServices = &game;
        g_pNetServices = &net;
        SetPlayerInfoClock([] { return kNow; });
        SetPendingTimeoutAdd(RecordTimeout);
        g_timeouts.clear();
        manager = CreateWindowManagerTask();
        ASSERT_NE(manager, nullptr);
        host = new Host();
        manager->OpenWindow(host, 1);
        panel = CreateAreaStatusPanel(host, 0);
        host->AddChild(panel);
        Frames(30);
    }
    // The store is global, so the fields the tests change are reset here: mode back to 2, level
    // and password to 0, slots cleared. The hooks and services are removed so the next SetUp
    // starts clean.
    void TearDown() override
    {
        env.tasks.DeleteAll();
        CAreaStore* store = GetAreaStore();
        store->clientSlots.ClearAll();
        store->status.averageLevel = 0;
        store->status.passwordSet = 0;
        store->mode.store(2);
        SetPlayerInfoClock(nullptr);
        SetPendingTimeoutAdd(nullptr);
        g_pGameServices = nullptr;
        g_pNetServices = nullptr;
    }
    // Each frame advances the test clock by 17 ms and then steps the manager once; 30 frames are
    // 510 ms.
    void Frames(int n)
    {
        for (int i = 0; i < n; ++i) {
            clock.Advance(17);
            manager->Step();
        }
    }
    // Sets the pointer and left-button state, then runs one frame, so a press and a release each
    // need their own call.
    void MouseFrame(float x, float y, bool left)
    {
        env.Mouse(static_cast<int32_t>(x), static_cast<int32_t>(y), left);
        Frames(1);
    }
    // Clears player slot i under the table's lock and fills it. The panel shows
    // status[1]/status[0] and status[3]/status[2] (80/120 and 7/40). A non-zero disconnecting
    // value goes into flagWord and marks the player as being disconnected.
    static CClientSlot& Seat(int i, const char* name, int16_t key, uint32_t connected, uint32_t disconnecting = 0)
    {
        CClientSlotTable& table = GetAreaStore()->clientSlots;
        table.Lock();
        CClientSlot& s = table.Player(i);
        s.Clear();
        s.inUse = 1;
        s.dataWord = 1;
        s.SetName(name);
        s.playerKey = key;
        s.connectTime = connected;
        // PlayerInfoTimeAndClassTexts expects levelText "12" from this value and class text 153
        // from statByte 2.
        s.characterType = 12;
        s.statByte = 2;
        s.status[0] = 120;
        s.status[1] = 80;
        s.status[2] = 40;
        s.status[3] = 7;
        s.flagWord = disconnecting;
        table.Unlock();
        return s;
    }
    // Every glyph queued on the font's pages, left to right as queued.
    std::vector<FontGlyph> GlyphsAt(float y) const
    {
        // Glyph y is compared after conversion to int16_t, so a fractional y truncates before
        // matching.
        std::vector<FontGlyph> out;
        for (int page = 0; page < 12; ++page)
            for (uint32_t i = 0; i < env.font.GetPageCount(page); ++i)
                if (env.font.GetPageQueue(page)[i].y == static_cast<int16_t>(y))
                    out.push_back(env.font.GetPageQueue(page)[i]);
        return out;
    }
    std::vector<std::string> GameCalls()
    {
        // The first Take throws away anything already journalled. Draining the queue then runs the
        // queued game calls into the fakes, so the second Take returns only those calls.
        journal.Take();
        gameQueue.Drain();
        return journal.Take();
    }

    UiTestEnv env;
    plat::TestClock clock { 0xFFFFF000u };
    plat::ScopedClock clockGuard { &clock };
    CTextTable texts;
    CallJournal journal;
    FakeGame game { &journal };
    FakeNet net { &journal };
    CGameCallQueue gameQueue;
    CWindowManager* manager = nullptr;
    Host* host = nullptr;
    CAreaStatusPanel* panel = nullptr;
};

TEST_F(Console, StatusRowsShowNamesNumbersAndTheDisconnectingText)
{
    Seat(0, "alice", 1, 1000);
    Seat(1, "bob", 2, 1000, 1);
    // The queues are emptied so only the glyphs DrawRows queues are counted.
    env.font.ResetQueues();
    panel->DrawRows();
    const float x = panel->RowX();
    // Alice: the name in white over its shadow, then 80/120 and 7/40 around the slashes.
    std::vector<int16_t> whiteXs;
    // Row text sits 3 pixels below the row's top, and its shadow one pixel lower. Numbers end at
    // their slash, and the larger value starts 8 pixels after it. If "80" measures 12, its first
    // glyph is at x + 152.
    for (const FontGlyph& g : GlyphsAt(panel->RowY(0) + 3))
        if ((g.colour & 0xFFFFFF) == 0xFFFFFF)
            whiteXs.push_back(g.x);
    const auto at = [&](float px) {
        return std::find(whiteXs.begin(), whiteXs.end(), static_cast<int16_t>(px)) != whiteXs.end();
    };
    EXPECT_TRUE(at(x + 3)) << "name";
    EXPECT_TRUE(at(x + 164 - env.font.MeasureWidth("80")));
    EXPECT_TRUE(at(x + 164)) << "first slash";
    EXPECT_TRUE(at(x + 172)) << "120";
    EXPECT_TRUE(at(x + 244 - env.font.MeasureWidth("7")));
    EXPECT_TRUE(at(x + 244)) << "second slash";
    EXPECT_TRUE(at(x + 252)) << "40";
    // The shadow row holds only the five letters of the name, so the numbers and slashes draw no
    // shadow.
    EXPECT_EQ(GlyphsAt(panel->RowY(0) + 4).size(), 5u) << "the name's shadow";
    // Bob is being disconnected: text 179 in red, no numbers.
    const std::vector<FontGlyph> bob = GlyphsAt(panel->RowY(1) + 3);
    ASSERT_FALSE(bob.empty());
    for (const FontGlyph& g : bob)
        EXPECT_EQ(g.colour & 0xFFFFFF, 0xFF0000u);
    // The empty slot draws its frame only; the header line stands above the rows.
    EXPECT_TRUE(GlyphsAt(panel->RowY(2) + 3).empty());
    EXPECT_FALSE(GlyphsAt(panel->clientY + 100).empty());
}

// Modes 0, 1 and 2 select texts 172, 173 and 171. An average level of 0 leaves the level label
// empty and hides the lock icon. The player count comes from the fake game's client count through
// text 174.
TEST_F(Console, StatusLinesFollowTheStore)
{
    CAreaStore* store = GetAreaStore();
    const struct {
        uint8_t mode;
        int32_t text;
    } modes[] = { { 0, 172 }, { 1, 173 }, { 2, 171 } };
    for (const auto& m : modes) {
        store->mode.store(m.mode);
        Frames(1);
        EXPECT_STREQ(panel->stateLabel->text, GetText(m.text));
    }
    game.clients = 3;
    store->status.averageLevel = 0;
    Frames(1);
    EXPECT_STREQ(panel->levelLabel->text, "");
    EXPECT_EQ(panel->lockIcon->hidden, 1);
    char expected[64];
    std::snprintf(expected, sizeof expected, GetText(174), 3);
    EXPECT_STREQ(panel->playerLabel->text, expected);
    store->status.averageLevel = 25;
    store->status.passwordSet = 1;
    Frames(1);
    std::snprintf(expected, sizeof expected, GetText(175), 25);
    EXPECT_STREQ(panel->levelLabel->text, expected);
    EXPECT_EQ(panel->lockIcon->hidden, 0);
}

TEST_F(Console, OnlyTheNameOfAPlayerNotBeingDisconnectedHoversAndOpensTheInfo)
{
    CClientSlot& alice = Seat(0, "alice", 1, 1000);
    Seat(1, "bob", 2, 1000, 1);
    ASSERT_EQ(panel->focused, 1);
    const float nameY = panel->RowY(0) + 5;
    // At 150 pixels in, the pointer is right of the name, so the row does not hover.
    MouseFrame(panel->RowX() + 150, nameY, false);
    EXPECT_EQ(panel->rowHover[0], 0) << "right of the name";
    // A press and release on a disconnecting player's name neither hovers nor opens anything.
    MouseFrame(panel->RowX() + 2, panel->RowY(1) + 5, true);
    MouseFrame(panel->RowX() + 2, panel->RowY(1) + 5, false);
    EXPECT_EQ(panel->rowHover[1], 0);
    EXPECT_TRUE(host->opened.empty());
    MouseFrame(panel->RowX() + 2, nameY, false);
    EXPECT_EQ(panel->rowHover[0], 1);
    // The info opens on the press frame itself, with the hovered row's slot.
    MouseFrame(panel->RowX() + 2, nameY, true);
    ASSERT_EQ(host->opened, std::vector<CClientSlot*> { &alice });
    ASSERT_NE(g_pPlayerInfoDialog, nullptr);
    EXPECT_EQ(g_pPlayerInfoDialog->slot, &alice);
}

TEST_F(Console, PlayerInfoTimeAndClassTexts)
{
    CClientSlot& slot = Seat(0, "alice", 1, 0);
    CPlayerInfoDialog dialog(host, &slot);
    const struct {
        uint32_t connected;
        const char* shown; // null: text 542
    } times[] = {
        { static_cast<uint32_t>(kNow), "00:00:00" },
        { static_cast<uint32_t>(kNow - 3599), "00:59:59" },
        { static_cast<uint32_t>(kNow - 359999), "99:59:59" },
        { static_cast<uint32_t>(kNow - 360000), "99:59:59" },
        { static_cast<uint32_t>(kNow - 900000), "99:59:59" },
        { static_cast<uint32_t>(kNow + 1), nullptr },
        { 0xFFFFFFFFu, nullptr },
    };
    for (const auto& t : times) {
        // The dialog keeps its own copy of the connect time; both are set so they agree.
        slot.connectTime = dialog.connectTime = t.connected;
        ASSERT_TRUE(dialog.RefreshTexts());
        EXPECT_STREQ(dialog.timeText, t.shown != nullptr ? t.shown : GetText(542)) << t.connected;
    }
    // Class bytes 0 to 5 give texts 151 to 156. Byte 6 keeps the text left by byte 5, which is why
    // the expected index stops at 151 + 5.
    for (uint8_t cls = 0; cls <= 6; ++cls) {
        slot.statByte = cls;
        dialog.RefreshTexts();
        // Any other class byte leaves the text as it was.
        EXPECT_STREQ(dialog.classText, GetText(151 + (cls <= 5 ? cls : 5))) << int(cls);
    }
    EXPECT_STREQ(dialog.nameText, "alice");
    EXPECT_STREQ(dialog.levelText, "12");
    EXPECT_STREQ(dialog.numberTexts[3], "7");
    // The dialog lives on the stack and was never opened in the manager, so its controls are
    // released here.
    dialog.ReleaseControls();
}

TEST_F(Console, DisconnectMarksOnlyThePlayerTheDialogWasOpenedFor)
{
    // The dialog is opened for the player with key 7.
    CClientSlot& slot = Seat(0, "alice", 7, 1000);
    host->OpenPlayerInfo(&slot);
    Frames(30);
    CPlayerInfoDialog* first = g_pPlayerInfoDialog;
    ASSERT_NE(first, nullptr);
    // Alice left and someone else took the slot before the operator answered.
    Seat(0, "carol", 8, 2000);
    // Answer 2 to a slot now held by key 8 flags nothing, adds no timeout and sends no chat, yet
    // the dialog still leaves its running phase.
    first->OnMessageBoxResult(2, 0);
    EXPECT_EQ(slot.flagWord, 0u);
    EXPECT_TRUE(g_timeouts.empty());
    EXPECT_TRUE(GameCalls().empty());
    EXPECT_NE(first->currentPhase, first->runningPhase);
    Frames(30);

    host->OpenPlayerInfo(&slot);
    Frames(30);
    CPlayerInfoDialog* second = g_pPlayerInfoDialog;
    ASSERT_NE(second, nullptr);
    second->OnControl(second->disconnectButton);
    ASSERT_NE(second->messageBoxChild, nullptr);
    // Only answer 2 disconnects. It sets flagWord to 1, adds a 5000 ms pending timeout for key 8
    // and sends text 159 to that player.
    second->OnMessageBoxResult(3, 0);
    EXPECT_EQ(slot.flagWord, 0u) << "the second button does nothing";
    second->OnMessageBoxResult(2, 0);
    EXPECT_EQ(slot.flagWord, 1u);
    EXPECT_EQ(g_timeouts, std::vector<std::string> { "8,5000" });
    EXPECT_EQ(GameCalls(), std::vector<std::string> { "SendChat(8,'" + std::string(GetText(159)) + "')" });
    EXPECT_NE(second->currentPhase, second->runningPhase);
}

TEST_F(Console, PlayerInfoClosesWhenItsPlayerLeaves)
{
    CClientSlot& slot = Seat(0, "alice", 7, 1000);
    host->OpenPlayerInfo(&slot);
    Frames(30);
    ASSERT_NE(g_pPlayerInfoDialog, nullptr);
    // Releasing the slot closes the dialog within 60 frames and clears the global.
    GetAreaStore()->clientSlots.ReleaseSlot(&slot);
    Frames(60);
    EXPECT_EQ(g_pPlayerInfoDialog, nullptr);
}

TEST_F(Console, BroadcastTextsAreCheckedByTheirCodes)
{
    // A count line of 1 and one word: 1 + 2 + 7 + 2 = 12 bytes. The list is reloaded empty at the
    // end so later tests are unaffected.
    GetNGWordList().LoadText("1\r\nbadword\r\n", 12);
    const struct {
        const char* text;
        int32_t refusal;
    } cases[] = {
        { "\xFA\x5B", 0 },
        { "\xFA\x5C", 162 },
        { "\xED\x40", 162 },
        { "\xEE\xEC", 162 },
        { "\xFC\x4B", 162 },
        { "hi #R", 583 },
        { "#X", 0 },
        // A "#" that is the trail byte of a double-byte character is no colour code.
        { "\x82#R", 0 },
        // 0xF0 is no lead byte for the colour check, though the code scan skips it as one.
        { "\xF0#R", 583 },
        // A final lead byte or "#" ends the scan at the terminator.
        { "abc\x81", 0 },
        { "abc#", 0 },
        { "a badword here", 163 },
    };
    for (const auto& c : cases)
        EXPECT_EQ(CheckBroadcastText(c.text), c.refusal) << c.text;
    GetNGWordList().LoadText("0\r\n", 3);
}

TEST_F(Console, BroadcastSendsToEveryClientAndReturnSends)
{
    CBroadcastDialog* dialog = CreateBroadcastDialog(host);
    manager->OpenWindow(dialog, 1);
    Frames(30);
    // Send stays disabled while the edit box is empty.
    EXPECT_EQ(dialog->sendButton->enabled, 0);
    // The text is set directly, so the character table is rebuilt for the edit box to see it.
    dialog->messageEdit->text = "hello";
    dialog->messageEdit->RebuildCharTable();
    Frames(1);
    EXPECT_EQ(dialog->sendButton->enabled, 1);
    dialog->OnControl(dialog->sendButton);
    // Key 255 reaches every client. A send clears the edit box and disables the button again.
    EXPECT_EQ(GameCalls(), std::vector<std::string> { "SendChat(255,'hello')" });
    EXPECT_TRUE(dialog->messageEdit->text.empty());
    EXPECT_EQ(dialog->sendButton->enabled, 0);

    dialog->messageEdit->text = "#R";
    dialog->messageEdit->RebuildCharTable();
    // Enter takes the same check as the button. A refused text stays in the edit box, nothing is
    // queued, and a message box shows text 583.
    dialog->messageEdit->m_enterAction->OnEnterKey(0);
    auto* box = dynamic_cast<CMessageBox*>(dialog->messageBoxChild);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->Text(), GetText(583));
    EXPECT_EQ(dialog->messageEdit->text, "#R");
    EXPECT_TRUE(GameCalls().empty());
    // The box is closed and 30 frames run before the next send, so it is no longer the dialog's
    // child.
    box->Close();
    Frames(30);

    dialog->messageEdit->text = "again";
    dialog->messageEdit->RebuildCharTable();
    dialog->messageEdit->m_enterAction->OnEnterKey(0);
    EXPECT_EQ(GameCalls(), std::vector<std::string> { "SendChat(255,'again')" });
}

// The send button is a bare arrow; resting the mouse on it brings its word, text 161, in a balloon
// over it.
TEST_F(Console, TheSendButtonShowsItsTooltip)
{
    CBroadcastDialog* dialog = CreateBroadcastDialog(host);
    manager->OpenWindow(dialog, 1);
    Frames(30);
    CControl* send = dialog->sendButton;
    EXPECT_STREQ(send->tooltip, GetText(161));
    const float left = dialog->clientX + send->x, top = dialog->clientY + send->y;
    env.device->SetRecorder(&env.recorder);
    // Five pixels inside the button. After 12 frames the tooltip has faded fully in.
    env.Mouse(static_cast<int32_t>(left) + 5, static_cast<int32_t>(top) + 5, false);
    Frames(12);
    EXPECT_EQ(send->tooltipFade, 1.0f);
    // The balloon's left cap starts 12 pixels into the 32-pixel button, 32 above it.
    bool balloon = false;
    // The balloon is recognised by an indexed draw whose first vertex has u 0.8125 and sits at
    // left + 12, top - 32.
    for (const plat::gfx::RecordedCall* draw : env.recorder.Draws())
        balloon = balloon
            || (draw->indexed && draw->vertices[0].u == 0.8125f && draw->vertices[0].x == left + 12
                && draw->vertices[0].y == top - 32);
    EXPECT_TRUE(balloon);
    env.device->SetRecorder(nullptr);
}

} // namespace
