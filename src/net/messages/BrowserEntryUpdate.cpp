// The browser entry family's messages with a body: the area descriptions, the players list and the
// viewer's catch-up update.
#include <cstring>
#include <string>

#include "area/AreaBuilders.h"
#include "area/AreaCtrl.h"
#include "area/AreaData.h"
#include "area/AreaStore.h"
#include "game/actors/ActorManager.h"
#include "game/flow/AreaModeCtrl.h"
#include "game/flow/ClientManager.h"
#include "game/flow/EntryTask.h"
#include "game/objects/Actor.h"
#include "game/players/CharacterRecord.h"
#include "game/players/ViewPlayer.h"
#include "game/text/ColourCodes.h"
#include "net/link/ByteStream.h"
#include "net/messages/BrowserEntryFamily.h"
#include "net/messages/EventFamily.h"
#include "net/messages/MessageFamilies.h"
#include "net/messages/MessageHub.h"
#include "net/messages/PartyMoveFamily.h"
#include "platform/ByteReader.h"

namespace {

// The world code that tells the viewer which player waits at kWorldOpenSync.
constexpr int16_t kViewerWorldOpen = 305;
constexpr int32_t kWorldOpenSync = 304;
constexpr int16_t kViewerVoteNotice = 537;
constexpr int16_t kViewerBattleBegin = 501;
// The fixed size of each player's character block on the wire.
constexpr size_t kCharacterBytes = 88;
constexpr int32_t kEventNoticeCode = 496;

// A text of the wire: an i8 length and the bytes, with or without the NUL.
void WriteText(CNetOutStream& out, const std::string& text, bool withNul)
{
    // Leaves room for the NUL when one is sent. Example: a 200-byte name without NUL sends 127
    // bytes and a length of 127.
    const size_t room = withNul ? 126 : 127;
    const size_t length = std::min(text.size(), room);
    out.WriteI8(static_cast<int8_t>(length + (withNul ? 1 : 0)));
    for (size_t i = 0; i < length; ++i)
        out.WriteU8(static_cast<uint8_t>(text[i]));
    if (withNul)
        out.WriteU8(0);
}

// The area's name and its second text, colour pairs removed, each with its NUL.
void WriteAreaTexts(CNetOutStream& out)
{
    const CAreaData* area = GetAreaStore()->GetArea();
    // The name goes out as the store holds it; only the second text has its colour pairs stripped.
    WriteText(out, area ? area->GetName() : std::string(), true);
    WriteText(out, area ? StripMessageCodes(area->GetComment(), true) : std::string(), true);
}

void WriteEventGroup(CNetOutStream& out, const EventGroupBytes& group) { out.WriteU8(group.kind).WriteU8(group.value); }

// Dereferences the slot's viewer; every caller has checked it first.
uint16_t ViewerId() { return GetClientManager().ViewerSlot().viewer->member.clientId; }

void WriteCharacter(CNetOutStream& out, const CPlayer& player)
{
    uint8_t block[kCharacterBytes];
    // Starts from the player's stored block. When the unit has a record, the bytes written from it
    // replace the front of the block, up to 88. Example: 60 written bytes leave bytes 60 to 87
    // from the stored block.
    std::copy(std::begin(player.characterBlock), std::end(player.characterBlock), block);
    const CharacterRecord* record = player.unit ? player.unit->PlayerRecord() : nullptr;
    if (record) {
        plat::ByteWriter writer;
        WriteCharacterBlock(writer, *record);
        std::copy_n(writer.Bytes().begin(), std::min(writer.Bytes().size(), kCharacterBytes), block);
    }
    // These four bytes always go out as zero.
    block[10] = block[11] = block[86] = block[87] = 0;
    for (uint8_t b : block)
        out.WriteU8(b);
}

void WriteStats(CNetOutStream& out, const CUnit& unit)
{
    plat::ByteWriter writer;
    unit.CopyStatusSnapshot(writer);
    // The snapshot is cut or zero-padded to exactly kStatusSnapshotBytes, so each entry keeps its
    // size.
    for (size_t i = 0; i < kStatusSnapshotBytes; ++i)
        out.WriteU8(i < writer.Bytes().size() ? writer.Bytes()[i] : 0);
}

} // namespace

void CBrowserEntryHandler::SendAreaDescription()
{
    CViewerSlot& slot = GetClientManager().ViewerSlot();
    // Answers only in state 2, to a viewer that is still at sync code 441.
    if (slot.state != 2 || !slot.viewer || slot.viewer->member.syncCode != kBeDescriptionRequest)
        return;
    // In boss state 1 nothing is sent; the viewer stays at 441, so a later call can still answer.
    if (g_pAreaCtrl && g_pAreaCtrl->bossState == 1)
        return;
    // A kind other than 0, 1 or 2 gets no description.
    switch (GetAreaModeCtrl().kind) {
    case 0:
        SendTownDescription();
        break;
    case 1:
        SendFieldDescription();
        break;
    case 2:
        SendDungeonDescription();
        break;
    default:
        break;
    }
}

void CBrowserEntryHandler::SendTownDescription()
{
    if (!g_pMessageHub || !GetClientManager().ViewerSlot().viewer)
        return;
    // The sync code moves to 442 before the send, as each description does with its own code.
    GetClientManager().ViewerSlot().viewer->member.syncCode = kBeTownDescription;
    const CAreaModeCtrl& m = GetAreaModeCtrl();
    g_pMessageHub->SendBody(MSG_AD_BROWSER_ENTRY, { ViewerId() }, [&](CNetOutStream& out) {
        out.WriteI16(kBeTownDescription);
        WriteAreaTexts(out);
        out.WriteU8(static_cast<uint8_t>(m.lastTown));
        // In a town only a dated group still in its date phase is told.
        WriteEventGroup(out, CurrentDateGroupReply());
    });
}

void CBrowserEntryHandler::SendFieldDescription()
{
    if (!g_pMessageHub || !GetClientManager().ViewerSlot().viewer)
        return;
    GetClientManager().ViewerSlot().viewer->member.syncCode = kBeFieldDescription;
    const CAreaModeCtrl& m = GetAreaModeCtrl();
    g_pMessageHub->SendBody(MSG_AD_BROWSER_ENTRY, { ViewerId() }, [&](CNetOutStream& out) {
        out.WriteI16(kBeFieldDescription);
        WriteAreaTexts(out);
        out.WriteU8(static_cast<uint8_t>(m.lastTown));
        out.WriteU16(static_cast<uint16_t>(m.field)).WriteU16(static_cast<uint16_t>(m.room));
        WriteEventGroup(out, CurrentEventGroupReply());
    });
}

void CBrowserEntryHandler::SendDungeonDescription()
{
    if (!g_pMessageHub || !GetClientManager().ViewerSlot().viewer)
        return;
    GetClientManager().ViewerSlot().viewer->member.syncCode = kBeDungeonDescription;
    const CAreaModeCtrl& m = GetAreaModeCtrl();
    // A negative dungeon index or a missing area control leaves no dungeon.
    IAreaPlayDungeon* dungeon = m.dungeon >= 0 && g_pAreaCtrl ? g_pAreaCtrl->GetDungeon(m.dungeon) : nullptr;
    // Without the dungeon's data the viewer waits at 444.
    if (!dungeon)
        return;
    const AreaPos at = dungeon->GetEntryPosition();
    // The dungeon value is narrowed to float.
    const float value = static_cast<float>(dungeon->ComputeDungeonValue());
    g_pMessageHub->SendBody(MSG_AD_BROWSER_ENTRY, { ViewerId() }, [&](CNetOutStream& out) {
        out.WriteI16(kBeDungeonDescription);
        WriteAreaTexts(out);
        out.WriteU8(static_cast<uint8_t>(m.lastTown));
        out.WriteU16(static_cast<uint16_t>(m.dungeon))
            .WriteU16(static_cast<uint16_t>(m.floor))
            .WriteU16(static_cast<uint16_t>(m.room));
        WriteEventGroup(out, CurrentEventGroupReply());
        // Only the entry position's first two values are sent, followed by the dungeon value.
        out.WriteF32(at.v[0]).WriteF32(at.v[1]).WriteF32(value);
    });
}

void CBrowserEntryHandler::SendPlayers()
{
    CClientManager& clients = GetClientManager();
    if (!g_pMessageHub || !clients.ViewerSlot().viewer)
        return;
    // The players are collected first, so the count byte matches the entries that follow.
    std::vector<CPlayer*> players;
    for (int32_t i = 0; i < CClientManager::kSlots; ++i)
        if (CPlayer* p = clients.GetActivePlayerBySlot(i))
            players.push_back(p);
    // Three players' records exceed a pool packet.
    SendLargeBodyTo(MSG_AD_BROWSER_ENTRY, ViewerId(), [&](CNetOutStream& out) {
        out.WriteI16(kBePlayers).WriteU8(static_cast<uint8_t>(players.size()));
        for (const CPlayer* p : players) {
            // A player without a unit is described from its combat unit.
            const CUnit& unit = p->unit ? static_cast<const CUnit&>(*p->unit) : p->combatUnit;
            out.WriteU8(static_cast<uint8_t>(p->member.clientId)).WriteU8(p->partyPosition);
            out.WriteF32(unit.position[0]).WriteF32(unit.position[1]).WriteF32(unit.position[2]);
            out.WriteF32(unit.moveVectors[1][2]);
            // strnlen stops at the array's size, so a name that fills its array without a NUL
            // still yields a bounded string.
            WriteText(out, std::string(p->playerName, strnlen(p->playerName, sizeof p->playerName)), false);
            WriteText(out, std::string(p->title, strnlen(p->title, sizeof p->title)), false);
            WriteCharacter(out, *p);
            WriteStats(out, unit);
            out.WriteU8(p->pauseByte);
        }
    });
    // The sync code moves to 446 only after the list has been handed to the send.
    clients.ViewerSlot().viewer->member.syncCode = kBePlayers;
}

void CBrowserEntryHandler::UpdateViewer()
{
    CClientManager& clients = GetClientManager();
    CViewerSlot& slot = clients.ViewerSlot();
    CViewPlayer* viewer = BrowserViewer();
    if (!viewer || !g_pMessageHub)
        return;
    const uint16_t id = viewer->member.clientId;
    // A preview or a party step under way makes the queued notices stale.
    if (slot.mode == 2 || IsPartySessionFamily(clients.partyFamily)) {
        viewer->ClearNotices();
        return;
    }
    for (const auto& notice : viewer->notices) {
        // Notices with code 496 go on the event family; every other code goes on player control.
        const uint16_t family = notice->code == kEventNoticeCode ? MSG_AD_EVENT : MSG_AD_PLAYER_CONTROL;
        g_pMessageHub->SendBody(family, { id }, [&](CNetOutStream& out) {
            out.WriteI16(static_cast<int16_t>(notice->code));
            for (uint8_t b : notice->body)
                out.WriteU8(b);
        });
    }
    viewer->ClearNotices();
    for (int32_t i = 0; i < CClientManager::kSlots; ++i) {
        CPlayer* p = clients.GetActivePlayerBySlot(i);
        // Only the first player found at kWorldOpenSync is reported, because the loop breaks after
        // one 305.
        if (p && p->member.syncCode == kWorldOpenSync) {
            g_pMessageHub->SendBody(MSG_AD_WORLD, { id }, [&](CNetOutStream& out) {
                out.WriteI16(kViewerWorldOpen).WriteU8(static_cast<uint8_t>(p->member.clientId)).WriteU8(0);
            });
            break;
        }
    }
    // Sends one 537 per active player whose choice is set, carrying that player's id.
    for (int32_t i = 0; i < CClientManager::kSlots; ++i)
        if (CPlayer* p = clients.GetActivePlayerBySlot(i); p && p->member.choice != -1)
            g_pMessageHub->SendCodeByteTo(MSG_AD_INFO, kViewerVoteNotice, static_cast<int8_t>(p->member.clientId), id);
    // This one goes out through BroadcastCode rather than to the viewer's id alone.
    if (GetAreaModeCtrl().battleState != 0)
        g_pMessageHub->BroadcastCode(MSG_AD_INFO, kViewerBattleBegin);
    // Every enemy goes into the next position report, so the viewer sees them all at once.
    if (g_pActorManager && g_pTaskEntry)
        for (const CActor* a = g_pActorManager->Enemies().head; a != nullptr; a = a->listNext)
            g_pTaskEntry->AddUnitValue(a->idByte, 0);
}
