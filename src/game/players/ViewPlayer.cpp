/*
 * Runs the server-side task of the viewer client. CreateViewPlayerTask builds it frozen on a
 * client slot, with its network address and port, and adds it to the game task list. Each frame,
 * ViewerStep copies the viewer's position into the viewer client slot under that table's lock and
 * then handles the text for the place the viewer arrives at. The location is held as four 16-bit
 * words, each with a previous copy; the words move through MoveWord and are packed in pairs to
 * match keyed texts. The destructor and OnDelete release the client slot, the editor and interface
 * state, the manager entry and the network connection.
 */
#include "game/players/ViewPlayer.h"

#include <algorithm>
#include <cstring>

#include "app/GameCalls.h"
#include "app/TaskList.h"
#include "app/UiCalls.h"
#include "app/services/EditorServices.h"
#include "app/services/NetServices.h"
#include "app/services/UiServices.h"
#include "area/AreaStore.h"
#include "data/SystemSettings.h"
#include "game/flow/ClientManager.h"
#include "game/flow/NoticeTextSender.h"
#include "game/flow/TaskIds.h"
#include "game/ViewerSender.h"

namespace {

void ViewPlayerStep(CTask* task)
{
    // ViewPlayerStep is installed as the stateFunction only by CreateViewPlayerTask, on the
    // CViewPlayer it has just made.
    static_cast<CViewPlayer*>(task)->ViewerStep();
}

int32_t PackPair(int16_t low, int16_t high)
{
    // Each half goes through uint16_t, so a negative low word does not sign-extend into the high
    // half: low -1 and high 2 give 0x0002FFFF.
    return static_cast<int32_t>(static_cast<uint16_t>(low) | (static_cast<uint32_t>(static_cast<uint16_t>(high)) << 16));
}

// A word takes the argument when it is -1 or more; -2 and below keep it.
void MoveWord(int16_t& word, int16_t& previous, int16_t value)
{
    // previous always takes the old word, even when the word is kept: word 3 with value -2 gives
    // previous 3 and word 3.
    previous = word;
    if (value >= -1)
        word = value;
}

} // namespace

CViewPlayer::CViewPlayer(uint16_t slot, uint32_t addressValue)
    : CPlayer(slot, addressValue, ViewerPart {})
{
    // OnDelete and UpdateViewerText test for state 2; the slot starts at 0 here.
    GetClientManager().ViewerSlot().state = 0;
    Reset(slot);
    address = addressValue;
    if (CAreaStore* store = GetAreaStore())
        store->clientSlots.TakeViewerSlot(addressValue);
    // Bit 0 records that there was no server name at creation; the destructor closes the browser
    // status window only if the bit is set and a name exists by then.
    if (GetSystemSettings().HasServerName() == 0)
        viewerFlags |= 1u;
    viewerMarks &= static_cast<uint8_t>(~1u);
    playState = 0;
}

CViewPlayer::~CViewPlayer()
{
    if (CAreaStore* store = GetAreaStore()) {
        // The slot is cleared under the same table lock that ViewerStep holds while filling it.
        CClientSlotTable& table = store->clientSlots;
        table.Lock();
        CClientSlot& slot = table.Viewer();
        slot.valid = 0;
        slot.inUse = 0;
        slot.playerKey = -1;
        slot.dataWord = 0;
        table.Unlock();
    }
    // The interface lock first, the client-slot table's never inside it here.
    CInterfaceLock& lock = GetInterfaceLock();
    lock.Lock();
    // Editor cleanup runs only while the editor is open.
    if (g_pEditorServices && g_pEditorServices->IsEditorOpen()) {
        g_pEditorServices->ClearViewerRequestMark();
        PostRefreshViewerCommandState(0);
        PostCloseEditorWaitBox();
        g_pEditorServices->MarkMapViewsForRedraw();
    }
    lock.Unlock();
    notices.clear();
    if ((viewerFlags & 1u) != 0 && GetSystemSettings().HasServerName() != 0)
        PostCloseBrowserStatusWindow();
    if (g_pUiServices && g_pUiServices->IsViewerInfoPending())
        PostCloseViewerInfo();
    // The viewer's key is no party slot's: the character store holds nothing for it.
    unitId = 255;
}

void CViewPlayer::OnCreate()
{
    CTask::name = "VIEW_PLAYER";
    createWord = 0;
}

void CViewPlayer::OnDelete()
{
    CClientManager& manager = GetClientManager();
    CViewerSlot& slot = manager.ViewerSlot();
    // Read before the removal, which empties the slot: a viewer killed while it watches (the area
    // stops) ends the watching session.
    bool watching = slot.viewer == this && slot.state == 2;
    manager.RemovePlayer(static_cast<uint16_t>(playerKey));
    if (watching && g_pViewerSession)
        g_pViewerSession->EndViewerSession();
    // The slot state is reset whether or not the viewer was watching.
    slot.state = 0;
    // Viewer requests are removed only while a server socket task exists, and the client is closed
    // only if a message hub exists as well.
    if (g_pNetServices && g_pNetServices->HasServerSocketTask()) {
        if (g_pViewerSession)
            g_pViewerSession->RemoveViewerRequests(static_cast<uint16_t>(playerKey));
        if (g_pNetServices->HasMessageHub())
            g_pNetServices->CloseClient(static_cast<uint16_t>(playerKey));
    }
}

void CViewPlayer::ViewerStep()
{
    if (CAreaStore* store = GetAreaStore()) {
        CClientSlotTable& table = store->clientSlots;
        table.Lock();
        CClientSlot& slot = table.Viewer();
        // RefreshLocation clears readyBit, so nothing is mirrored while the viewer is between
        // areas.
        if (slot.inUse != 0 && readyBit) {
            uint32_t headingBits = 0;
            static_assert(sizeof headingBits == sizeof combatUnit.heading);
            // The heading's raw float bits are copied into stateWord with no conversion.
            std::memcpy(&headingBits, &combatUnit.heading, sizeof headingBits);
            slot.playerKey = playerKey;
            // The slot takes x, then position[2], then position[1], so index 1 and 2 are swapped
            // relative to the unit.
            slot.position[0] = combatUnit.position[0];
            slot.position[1] = combatUnit.position[2];
            slot.position[2] = combatUnit.position[1];
            slot.stateWord = headingBits;
            slot.valid = 1;
        }
        table.Unlock();
    }
    UpdateViewerText();
}

void CViewPlayer::UpdateViewerText()
{
    if (GetClientManager().ViewerSlot().state != 2)
        return;
    int16_t countdown = combatUnit.arrivalCountdown;
    // At countdown 1 the loop does not break, so the last keyed text that matches the location
    // wins; at 0 the text is sent once and cleared, so it is not sent again.
    if (countdown == 1) {
        int32_t word1 = LocationWord1();
        int32_t word2 = LocationWord2();
        for (const KeyedText& keyed : keyedTexts)
            if (keyed.locationWord1 == word1 && keyed.locationWord2 == word2)
                viewerText = keyed.text;
    } else if (countdown == 0 && !viewerText.empty()) {
        if (g_pNoticeTextSender)
            g_pNoticeTextSender->SendNoticeText(viewerText.c_str());
        viewerText.clear();
    }
}

void CViewPlayer::AddKeyedText(int32_t locationWord1, int32_t locationWord2, const char* text)
{
    // A null text is stored as empty; value and mark take the same defaults as KeyedText.
    keyedTexts.push_back({ locationWord1, locationWord2, text ? text : "", -1, 255 });
}

void CViewPlayer::QueueNotice(std::unique_ptr<CBrowserNotice> notice)
{
    if (!notice)
        return;
    int32_t code = notice->code;
    int32_t key = notice->key;
    // With queued 388/7, 389/7 and 388/8, a new 389/7 removes both key-7 entries; a new 388/7
    // removes only 388/7. Either one is then appended.
    if (code == kNoticeStatus || code == kNoticePause) {
        notices.remove_if([&](const std::unique_ptr<CBrowserNotice>& queued) {
            return queued->key == key && (queued->code == kNoticeStatus || (code == kNoticePause && queued->code == kNoticePause));
        });
    }
    notices.push_back(std::move(notice));
}

void CViewPlayer::SetLocation(int16_t kind, int16_t sub, int16_t floor, int16_t room)
{
    MoveWord(locKind, prevKind, kind);
    MoveWord(locSub, prevSub, sub);
    MoveWord(locFloor, prevFloor, floor);
    MoveWord(locRoom, prevRoom, room);
}

void CViewPlayer::SetLocationByKind(int16_t kind, int16_t town, int16_t field, int16_t dungeon, int16_t floor, int16_t room)
{
    // before keeps the old kind, so a sub below -1 is still taken when the kind did not change.
    int16_t before = locKind;
    prevKind = locKind;
    if (kind >= -1)
        locKind = kind;
    prevSub = locSub;
    bool known = locKind >= 0 && locKind <= 2;
    // The sub is picked by the new kind; a kind outside 0 to 2 keeps locSub, though prevSub still
    // moves.
    int16_t sub = locKind == 0 ? town : locKind == 1 ? field : dungeon;
    if (known && (locKind == before || sub >= -1))
        locSub = sub;
    MoveWord(locFloor, prevFloor, floor);
    MoveWord(locRoom, prevRoom, room);
}

bool CViewPlayer::IsAtLocation(int32_t kind, int32_t town, int32_t field, int32_t dungeon) const
{
    if (locKind != kind)
        return false;
    switch (kind) {
    case 0:
        return locSub == town;
    case 1:
        return locSub == field;
    case 2:
        return locSub == dungeon;
    default:
        // Kinds other than 0 to 2 match on the kind alone.
        return true;
    }
}

bool CViewPlayer::SameDungeonAsBefore()
{
    // Both kind words are forced to 2 before the comparison of the previous sub with the current
    // one.
    prevKind = locKind = 2;
    return prevSub == locSub;
}

bool CViewPlayer::SameFloorAsBefore()
{
    prevKind = locKind = 2;
    return prevFloor == locFloor;
}

int32_t CViewPlayer::LocationWord1() const
{
    return PackPair(locKind, locSub);
}

int32_t CViewPlayer::LocationWord2() const
{
    return PackPair(locFloor, locRoom);
}

CViewPlayer* CreateViewPlayerTask(uint16_t slot, uint16_t key)
{
    // This returns before any allocation when no game task list exists.
    if (!g_pGameTaskList)
        return nullptr;
    uint32_t addressValue = 0;
    uint16_t portValue = 0;
    // If the address lookup fails, the address and port are both zero.
    if (!g_pNetServices || !g_pNetServices->GetClientAddress(key, &addressValue, &portValue))
        addressValue = 0, portValue = 0;
    auto* viewer = new CViewPlayer(slot, addressValue);
    viewer->port = portValue;
    viewer->playerKey = static_cast<int16_t>(key);
    // The key is truncated to its low byte for the unit id.
    viewer->unitId = static_cast<uint8_t>(key);
    viewer->combatUnit.idByte = viewer->unitId;
    viewer->member.clientId = key;
    viewer->member.partyIndex = static_cast<uint8_t>(slot);
    viewer->id = kTaskIdViewer;
    viewer->order = kTaskIdViewer;
    viewer->stateFunction = ViewPlayerStep;
    viewer->state = TASK_FROZEN;
    g_pGameTaskList->AddTask(viewer);
    // The viewer info is posted only when no browser status window exists.
    if (!(g_pUiServices && g_pUiServices->BrowserStatusWindowExists()))
        PostShowViewerInfo();
    return viewer;
}
