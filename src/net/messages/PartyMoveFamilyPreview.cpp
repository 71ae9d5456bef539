// The party-move family while the viewer previews the area being edited (viewer mode 2): the
// viewer alone walks the edited field and dungeons, so its exits and arrivals end each step at once
// and the floor it stands on is described from the editor's data.
#include "net/messages/PartyMoveFamilyPreview.h"

#include "app/Angle.h"
#include "app/GameCalls.h"
#include "app/Random.h"
#include "app/UiCalls.h"
#include "app/services/UiServices.h"
#include "data/TextTable.h"
#include "game/flow/ClientManager.h"
#include "game/players/ViewPlayer.h"
#include "net/messages/EventFamily.h"
#include "net/messages/MessageFamilies.h"
#include "net/messages/MessageHub.h"
#include "net/messages/PartyMoveFamily.h"
#include "net/messages/PartyStepsShared.h"

namespace {

// This is the info code broadcast to everyone when the viewer's vote is turned down.
constexpr int16_t kInfoVoteWithdrawn = 538;
constexpr int32_t kTextMoving = 296;
constexpr int32_t kTextNoExit = 536;
// This stands in m_block[6], where the live block writes the floor's table value or 0.
constexpr int16_t kPreviewTableValue = 2000;
// WaitingForViewer in the step code keeps the party waiting while this countdown is nonzero.
constexpr int16_t kArrivalCountdown = 10;
// This is the height given to placed objects of kinds 38 to 44.
constexpr float kChestHeight = 20.0f;

// Each argument is cut to 16 bits: PackPair(2, 5) is 0x00050002, and a low value of 0x12345 keeps
// only 0x2345.
int32_t PackPair(int32_t low, int32_t high)
{
    return static_cast<int32_t>(static_cast<uint16_t>(low) | (static_cast<uint32_t>(static_cast<uint16_t>(high)) << 16));
}

// Directions 0 to 3 map to the facings listed on EditedPlacedObject; any other value faces 0.
float FacingOf(uint8_t direction)
{
    switch (direction) {
    case 1:
        return kAnglePi;
    case 2:
        return kAnglePi / 2.0f;
    case 3:
        return -kAnglePi / 2.0f;
    default:
        return 0.0f;
    }
}

} // namespace

// Gives the viewer only in viewer mode 2 with a connected slot; callers take null to mean no
// preview is running.
CViewPlayer* PreviewViewer()
{
    CViewerSlot& slot = GetClientManager().ViewerSlot();
    return slot.mode == 2 && slot.ConnectedState() ? slot.ViewPlayer() : nullptr;
}

// Turns one editor object into a spawn record located at {2, dungeon, floor, room}, standing at
// its x and z on the ground and facing by its direction. After that, kind-specific fields
// overwrite the defaults from InitSpawnRecord.
ViewerRecord PreviewRecordOf(const EditedPlacedObject& object, int32_t dungeon, int32_t floor)
{
    ViewerRecord record;
    ActorSpawnRecord& block = record.block;
    InitSpawnRecord(block);
    block.location[0] = 2;
    block.location[1] = static_cast<uint16_t>(dungeon);
    block.location[2] = static_cast<uint16_t>(floor);
    block.location[3] = static_cast<uint16_t>(object.room);
    block.position[0] = object.x;
    block.position[1] = object.z;
    block.position[2] = 0.0f;
    block.orientation[2] = FacingOf(object.direction);
    block.kind = kSpawnKindPlacedObject;
    block.type = object.kind;
    const int32_t kind = object.kind;
    if (kind >= 0 && kind <= 5) {
        // For kinds 0 to 5, a zero parameter leaves extra[1] at its initial value.
        if (object.parameter != 0)
            block.extra[1] = object.parameter;
    } else if (kind == 6) {
        block.extra[1] = object.parameter | 0xE0000;
    } else if (kind >= 7 && kind <= 14) {
        block.extra[1] = -1;
    } else if (kind == 17 || kind == 18) {
        // Kinds 17 and 18 draw one of the 16 table values at random, so two builds of the same
        // floor can differ.
        block.cellZ = kPreviewSecondParameters[MtRandom() & 0x0F];
    } else if (kind >= 38 && kind <= 44) {
        // Kinds 38 to 44 face opposite their stored angle, wrapped by AddWrappedAngle, stand at
        // kChestHeight and are not snapped to the ground.
        float facing = object.angle;
        AddWrappedAngle(&facing, kAnglePi);
        block.orientation[2] = facing;
        block.position[2] = kChestHeight;
        block.groundSnap = 0;
        block.extra[1] = object.parameter;
    }
    return record;
}

// Reads the edited floor and rebuilds the viewer's preview records, keyed texts, floor rows and
// m_block from it. It fails, touching none of them, when there is no preview viewer, no editor
// source, or the floor cannot be read.
bool CSessionHandler::BuildPreviewFloorInfo()
{
    CViewPlayer* viewer = PreviewViewer();
    if (!viewer || !g_pEditedFloorSource)
        return false;
    const int32_t dungeon = viewer->locSub;
    const int32_t floor = viewer->locFloor;
    EditedFloorView view;
    CInterfaceLock& lock = GetInterfaceLock();
    // Only the editor read is done under the interface lock, as IEditedFloorSource requires.
    lock.Lock();
    const bool read = g_pEditedFloorSource->ReadEditedFloor(dungeon, floor, view);
    lock.Unlock();
    if (!read)
        return false;
    std::vector<ViewerRecord>& records = GetClientManager().ViewerSlot().previewRecords;
    // The floor's objects replace what the viewer was shown before.
    records.clear();
    for (const EditedPlacedObject& object : view.objects) {
        if (!object.text.empty()) {
            const int32_t word1 = PackPair(2, dungeon);
            const int32_t word2 = PackPair(floor, object.room);
            // A text already stored for the same packed location is not added again, so rebuilding
            // the same floor does not duplicate it.
            bool known = false;
            for (const KeyedText& keyed : viewer->keyedTexts)
                known |= keyed.locationWord1 == word1 && keyed.locationWord2 == word2 && keyed.text == object.text;
            if (!known)
                viewer->AddKeyedText(word1, word2, object.text.c_str());
        }
        ViewerRecord record = PreviewRecordOf(object, dungeon, floor);
        // Record ids are their positions in the rebuilt list, counting from 0.
        record.id = static_cast<int16_t>(records.size());
        records.push_back(record);
    }
    SetFloorRows(RowsOf(view.rooms));
    m_block[0] = view.floorValue;
    m_block[1] = static_cast<int16_t>(view.rooms.size());
    // The actor count is 0 here, where the live block counts enemies, portals and placed objects.
    m_block[2] = 0;
    m_block[3] = view.floorCount;
    m_block[4] = view.subValue;
    m_block[5] = view.worldValue;
    m_block[6] = kPreviewTableValue;
    return true;
}

// Returns false only when no preview viewer exists, so the caller takes its usual path. Otherwise
// the vote is either accepted with a moving status, or turned down as below, and true is returned
// either way.
bool CSessionHandler::PreviewVote(CPlayer& sender, int8_t& choice)
{
    CViewPlayer* viewer = PreviewViewer();
    if (!viewer)
        return false;
    // The party follows the viewer only where an exit lies under it.
    ViewerLocation out;
    // The ground point is the unit's x and z, position components 0 and 2.
    const float ground[2] = { viewer->combatUnit.position[0], viewer->combatUnit.position[2] };
    // A town has no exit cells: there the viewer's answer stands. In a field or dungeon an
    // unchanged location means nothing lies under the viewer.
    const bool located = viewer->LocateInDungeon(ground, out);
    if (located && (out.kind != -1 || viewer->locKind == 0)) {
        PostShowGameStatus(GetText(kTextMoving));
        return true;
    }
    // The vote is withdrawn. The caller's choice and the sender's sync code go to -1, everyone
    // hears the withdrawal, the viewer gets kSessionVoteFailed and a notice explains that no exit
    // lies here.
    choice = -1;
    sender.member.syncCode = -1;
    if (g_pMessageHub) {
        g_pMessageHub->BroadcastCodeByte(MSG_AD_INFO, kInfoVoteWithdrawn, -1);
        g_pMessageHub->SendCodeTo(MSG_AD_SESSION, kSessionVoteFailed, viewer->member.clientId);
    }
    if (g_pEventHandler)
        g_pEventHandler->SendNoticeText(GetText(kTextNoExit));
    return true;
}

// Unlike PreviewViewer, this accepts any connected viewer, whatever its mode. The viewer's
// location is refreshed at the exit point before the party is told to go there.
void CSessionHandler::PreviewExit(float x, float z)
{
    CViewerSlot& slot = GetClientManager().ViewerSlot();
    CViewPlayer* viewer = slot.ConnectedState() ? slot.ViewPlayer() : nullptr;
    if (!viewer)
        return;
    const float at[2] = { x, z };
    viewer->RefreshLocation(at);
    SendExitGo(x, z);
}

// The viewer is sent kSessionEnd and the party is freed. The countdown then keeps WaitingForViewer
// holding the next step until it runs out.
void CSessionHandler::PreviewArrived(CPlayer& viewer)
{
    if (g_pMessageHub)
        g_pMessageHub->SendCodeTo(MSG_AD_SESSION, kSessionEnd, viewer.member.clientId);
    partysteps::ResumeAfterViewerStep();
    viewer.combatUnit.arrivalCountdown = kArrivalCountdown;
}
