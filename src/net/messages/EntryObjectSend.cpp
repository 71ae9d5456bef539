// The entry-object family's messages from the server. Every list is cut to what one message holds,
// and every count says how many entries actually follow it.
#include <algorithm>
#include <functional>

#include "game/actors/ActorManager.h"
#include "game/enemies/EnemyWorld.h"
#include "game/flow/ClientManager.h"
#include "game/flow/EntryTask.h"
#include "game/objects/Actor.h"
#include "net/link/ByteStream.h"
#include "net/link/Packet.h"
#include "net/messages/EntryObjectFamily.h"
#include "net/messages/MessageFamilies.h"
#include "net/messages/MessageHub.h"
#include "net/messages/PartyBody.h"

namespace {

// One entry is a 2-byte id followed by the state block. Range, state and placed-object records all
// use this size, so it must match what WriteStateBlock and the id write actually emit.
constexpr size_t kEntryBytes = 2 + CEntryObjectHandler::kStateBlockBytes;
// One id byte plus three 4-byte floats for the position: 1 + 12 = 13 bytes, the layout
// SendMagicCircles writes.
constexpr size_t kCircleBytes = 1 + 3 * 4;
// Matches the enemy entry in EncodeRecord: i8 id + u16 reference id + four f32 + i8 last byte = 1
// + 2 + 16 + 1 = 20.
constexpr size_t kEnemyRecordBytes = 20;
// An i16 id plus the i32 kindBits, as SendKeyValues writes them.
constexpr size_t kKeyValueBytes = 2 + 4;
// Mode values are taken from the high byte of a record's head. Only these two modes make
// EncodeRecord list per-reference entries.
constexpr uint8_t kRecordModeEnemy = 2;
constexpr uint8_t kRecordModeObject = 6;

CActorManager& Actors()
{
    // Uses the global manager when it is set and falls back to TheActorManager() otherwise.
    return g_pActorManager ? *g_pActorManager : TheActorManager();
}

// How many entries of `entryBytes` fit one message after `headBytes`, at most `cap`.
size_t Fit(size_t headBytes, size_t entryBytes, size_t cap)
{
    const size_t body = MaxClientBody();
    // The guard keeps `body - headBytes` from wrapping when the head alone fills the body; then
    // nothing fits. Example: body 1000, head 4, entry 10, cap 0x7FFF gives 996 / 10 = 99.
    return body > headBytes ? std::min((body - headBytes) / entryBytes, cap) : 0;
}

// A message as large as the link allows (the lists are cut to that size), handed to `send`.
void SendSized(const std::function<void(CNetOutStream&)>& write,
               const std::function<void(CMessageHub&, CClientPacket&)>& send)
{
    CMessageHub* hub = g_pMessageHub;
    CClientPacket packet;
    // Without a hub, or when the body capacity cannot be set, the message is silently not sent.
    if (!hub || !packet.SetBodyCapacity(MaxClientBody()))
        return;
    packet.m_clientId = 0xFFFF;
    packet.m_family = MSG_AD_ENTRY_OBJECT;
    try {
        write(packet.BeginWrite());
        packet.EndWrite();
    } catch (const mtStreamOutputException&) {
        packet.EndWrite();
        return;
    }
    // Sending happens only after EndWrite, so the hub never sees a packet that is still open.
    send(*hub, packet);
}

void SendTo(uint16_t clientId, const std::function<void(CNetOutStream&)>& write)
{
    SendSized(write, [clientId](CMessageHub& hub, CClientPacket& packet) { hub.SendToClient(clientId, packet); });
}

void SendToParty(const std::function<void(CNetOutStream&)>& write)
{
    SendSized(write, [](CMessageHub& hub, CClientPacket& packet) { hub.SendToParty(packet); });
}

// The area's enemy records as u16 ids after their u8 count, as many as the rest of the message
// holds.
void WriteEnemyTypes(CNetOutStream& out, size_t headBytes, size_t tailBytes)
{
    const std::vector<int32_t> none;
    const std::vector<int32_t>& pool = g_pTaskEntry ? g_pTaskEntry->enemyPool : none;
    // The room left is what remains after the head, the count byte and the bytes the caller writes
    // afterwards. Each id costs 2 bytes, and the cap of 255 keeps n within the u8 count. With no
    // entry task the pool is empty and the count is 0.
    const size_t n = std::min(pool.size(), Fit(headBytes + 1 + tailBytes, 2, 255));
    out.WriteU8(static_cast<uint8_t>(n));
    for (size_t i = 0; i < n; ++i)
        out.WriteU16(static_cast<uint16_t>(pool[i]));
}

// Sends the entries in as many messages as they need, each with its own count after the code.
template <typename Entry, typename Write>
void SendInParts(int16_t code, const std::vector<Entry>& entries, size_t entryBytes, size_t cap, bool wideCount,
                 Write write)
{
    // The head is the 2-byte code plus a count of 2 bytes (i16) or 1 byte (i8).
    const size_t head = 2 + (wideCount ? 2 : 1);
    const size_t perMessage = Fit(head, entryBytes, cap);
    // When not even one entry fits, nothing is sent. An empty list also sends nothing, because the
    // loop below never runs.
    if (perMessage == 0)
        return;
    for (size_t first = 0; first < entries.size(); first += perMessage) {
        // Example: 250 entries with 100 per message go out as three messages of 100, 100 and 50,
        // each counting only its own entries.
        const size_t n = std::min(perMessage, entries.size() - first);
        // The lambda captures `first` and `n` by reference. That works because SendSized calls
        // `write` before returning, ahead of the loop advancing `first`.
        SendToParty([&](CNetOutStream& out) {
            out.WriteI16(code);
            if (wideCount)
                out.WriteI16(static_cast<int16_t>(n));
            else
                out.WriteI8(static_cast<int8_t>(n));
            for (size_t i = first; i < first + n; ++i)
                write(out, entries[i]);
        });
    }
}

} // namespace

CActor* FindActorByRef(const ActorReference& reference)
{
    return Actors().FindActor(reference.actorId, reference.kind, reference.id);
}

void WriteStateBlock(CNetOutStream& out, const ActorSpawnRecord& state)
{
    // The viewer's object record carries the same block after its three words.
    const std::vector<uint8_t> record = BuildViewerObjectRecord(0, 0, state);
    // Only the trailing kStateBlockBytes of the record are copied. The kind and id passed as 0
    // belong to the leading words, which are dropped.
    for (size_t i = record.size() - CEntryObjectHandler::kStateBlockBytes; i < record.size(); ++i)
        out.WriteU8(record[i]);
}

void CEntryObjectHandler::SendMagicCircles(uint16_t clientId)
{
    std::vector<const CActor*> circles;
    // Walks the portal list through listNext until it reaches null.
    for (const CActor* a = Actors().Portals().head; a; a = a->listNext)
        circles.push_back(a);
    // The list is cut to what fits after the 3-byte head (code and i8 count), and to at most 127
    // so the count stays a positive signed byte.
    circles.resize(std::min(circles.size(), Fit(3, kCircleBytes, 127)));
    SendTo(clientId, [&](CNetOutStream& out) {
        out.WriteI16(kEoMagicCircles).WriteI8(static_cast<int8_t>(circles.size()));
        for (const CActor* a : circles)
            out.WriteI8(static_cast<int8_t>(a->idByte)).WriteF32(a->position[0]).WriteF32(a->position[1]).WriteF32(a->position[2]);
    });
}

void CEntryObjectHandler::SendEntryCounts(uint16_t clientId)
{
    const size_t count = g_pTaskEntry ? g_pTaskEntry->spawnedActors.size() : 0;
    SendTo(clientId, [&](CNetOutStream& out) {
        // The spawned-actor count is 0 without an entry task and is clamped to 255 for the u8
        // field. The enemy list then gets the room after this 3-byte head.
        out.WriteI16(kEoEntryCounts).WriteU8(static_cast<uint8_t>(std::min<size_t>(count, 255)));
        WriteEnemyTypes(out, 3, 0);
    });
}

void CEntryObjectHandler::SendReentryCounts(uint16_t clientId)
{
    const size_t count = m_reentryRecords.size();
    SendTo(clientId, [&](CNetOutStream& out) {
        // The same layout as SendEntryCounts, but counting this handler's re-entry records instead
        // of the entry task's spawned actors.
        out.WriteI16(kEoReentryCounts).WriteU8(static_cast<uint8_t>(std::min<size_t>(count, 255)));
        WriteEnemyTypes(out, 3, 0);
    });
}

void CEntryObjectHandler::SendEnemyTypes(uint16_t clientId)
{
    SendTo(clientId, [&](CNetOutStream& out) {
        out.WriteI16(kEoEnemyTypes);
        // A tail of 2 reserves room for the two bytes written after the list, so the list never
        // pushes them out of the message.
        WriteEnemyTypes(out, 2, 2);
        out.WriteU8(255).WriteU8(0);
    });
}

// The range is clamped to the list; listed actors that are gone are skipped, and the entries stop
// where the message is full.
void CEntryObjectHandler::SendRecordRange(int16_t code, const std::vector<EntryObjectEntry>& list, int16_t first,
                                          int16_t last, uint16_t clientId)
{
    std::vector<const EntryObjectEntry*> chosen;
    // Room is counted after a 4-byte head: the code plus the i16 count. The 0x7FFF cap keeps the
    // count positive as an i16.
    const size_t room = Fit(4, kEntryBytes, 0x7FFF);
    const int32_t from = std::max<int32_t>(first, 0);
    // Example: first -3 and last 10 on a five-entry list scan indices 0 to 4. When last is below
    // first, or the list is empty, nothing is chosen and a message with count 0 is still sent.
    const int32_t to = std::min<int32_t>(last, static_cast<int32_t>(list.size()) - 1);
    // Entries that are not present are skipped without using room, so the scan can go past `room`
    // indices to fill the message.
    for (int32_t i = from; i <= to && chosen.size() < room; ++i)
        if (list[static_cast<size_t>(i)].present)
            chosen.push_back(&list[static_cast<size_t>(i)]);
    SendTo(clientId, [&](CNetOutStream& out) {
        out.WriteI16(code).WriteI16(static_cast<int16_t>(chosen.size()));
        for (const EntryObjectEntry* entry : chosen) {
            out.WriteI16(entry->id);
            WriteStateBlock(out, entry->state);
        }
    });
}

void CEntryObjectHandler::SendObjectGone(int16_t id, uint16_t clientId)
{
    // Only the low byte of the id is sent. Example: id 0x1234 goes out as the i16 0x0034.
    SendTo(clientId, [&](CNetOutStream& out) { out.WriteI16(kEoObjectGone).WriteI16(static_cast<int16_t>(id & 0xFF)); });
}

void CEntryObjectHandler::SendConvertResult(const uint32_t* items, int32_t count, uint16_t clientId)
{
    SendTo(clientId, [&](CNetOutStream& out) {
        // The first byte is 3 when exactly three items are sent and 1 otherwise. `items` must hold
        // `count` values.
        out.WriteI16(kEoConvertItem).WriteU8(count == 3 ? 3 : 1).WriteU8(static_cast<uint8_t>(count));
        for (int32_t i = 0; i < count; ++i)
            out.WriteU32(items[i]);
    });
}

void CEntryObjectHandler::SendIdValues(uint8_t key, int16_t objectId, const uint32_t* items, int32_t count,
                                       const std::vector<uint16_t>& ids)
{
    if (!g_pMessageHub)
        return;
    // Goes only to the listed client ids, and the body is written in full with no cut to the
    // message size.
    g_pMessageHub->SendBody(MSG_AD_ENTRY_OBJECT, ids, [&](CNetOutStream& out) {
        out.WriteI16(kEoObjectTouch).WriteU8(key).WriteI16(objectId).WriteU8(static_cast<uint8_t>(count));
        for (int32_t i = 0; i < count; ++i)
            out.WriteU32(items[i]);
    });
}

void CEntryObjectHandler::BroadcastHolder(uint8_t key)
{
    // Tells the whole party which key is now the holder.
    SendToParty([&](CNetOutStream& out) { out.WriteI16(kEoHolder).WriteU8(key); });
}

void CEntryObjectHandler::BroadcastReleased()
{
    SendToParty([&](CNetOutStream& out) { out.WriteI16(kEoHoldRelease); });
}

void CEntryObjectHandler::SendHoldGone(uint16_t excluded)
{
    if (g_pMessageHub)
        g_pMessageHub->SendBody(MSG_AD_ENTRY_OBJECT, g_pMessageHub->PartyIds(excluded), [&](CNetOutStream& out) {
            out.WriteI16(kEoHoldGone).WriteU16(static_cast<uint16_t>(m_lastRemovedId));
        });
}

void CEntryObjectHandler::SendObjectStates(const std::vector<ActorReference>& references)
{
    std::vector<const CActor*> actors;
    for (const ActorReference& reference : references)
        if (const CActor* actor = FindActorByRef(reference))
            actors.push_back(actor);
    const CViewerSlot& slot = GetClientManager().ViewerSlot();
    // Only while the viewer slot is in state 2 with a viewer attached does each actor also get a
    // viewer object record, built with its kind and idByte.
    if (slot.state == 2 && slot.viewer)
        for (const CActor* actor : actors)
            AppendObjectRecord(BuildViewerObjectRecord(actor->Kind(), actor->idByte, actor->spawn));
    // Uses the wide i16 count, so a long list is split into several party messages, each holding
    // as many entries as fit.
    SendInParts(kEoObjectStates, actors, kEntryBytes, 0x7FFF, true, [](CNetOutStream& out, const CActor* actor) {
        out.WriteI16(actor->idByte);
        WriteStateBlock(out, actor->spawn);
    });
}

void CEntryObjectHandler::SendKeyValues(const std::vector<EntryRemovalNotice>& notices)
{
    // Each notice becomes 6 bytes, so many notices may span several messages.
    SendInParts(kEoKeyValues, notices, kKeyValueBytes, 0x7FFF, true, [](CNetOutStream& out, const EntryRemovalNotice& n) {
        out.WriteI16(static_cast<int16_t>(n.id)).WriteI32(n.kindBits);
    });
}

namespace {

// One 313 record as bytes: its id, the count of the references that still resolve, its mode and,
// for enemies and placed objects, an entry per such reference; cut where one message is full.
std::vector<uint8_t> EncodeRecord(const EntryObjectRecord& record, size_t room)
{
    const uint8_t mode = static_cast<uint8_t>(record.head >> 8);
    const size_t entryBytes = mode == kRecordModeEnemy ? kEnemyRecordBytes : kEntryBytes;
    CNetOutStream out;
    std::vector<uint8_t> bytes(room);
    // The stream writes into a buffer of exactly `room` bytes. That buffer is later cut down to
    // the bytes actually written.
    out.Open(bytes.data(), static_cast<uint32_t>(bytes.size()));
    std::vector<std::pair<const ActorReference*, const CActor*>> resolved;
    if (mode == kRecordModeEnemy || mode == kRecordModeObject)
        for (const ActorReference& reference : record.items)
            if (const CActor* actor = FindActorByRef(reference); actor && 3 + (resolved.size() + 1) * entryBytes <= room
                && resolved.size() < 127)
                resolved.emplace_back(&reference, actor);
    out.WriteI8(static_cast<int8_t>(record.head & 0xFF)).WriteI8(static_cast<int8_t>(resolved.size())).WriteI8(static_cast<int8_t>(mode));
    for (const auto& [reference, actor] : resolved) {
        if (mode == kRecordModeEnemy) {
            // The enemy entry ends with the last byte of a viewer record built from the actor's
            // spawn state.
            uint8_t lastByte = BuildViewerObjectRecord(0, 0, actor->spawn).back();
            out.WriteI8(static_cast<int8_t>(actor->idByte))
                .WriteU16(static_cast<uint16_t>(reference->id))
                .WriteF32(actor->position[0])
                .WriteF32(actor->position[1])
                .WriteF32(actor->position[2])
                .WriteF32(actor->orientation[2])
                .WriteI8(static_cast<int8_t>(lastByte));
        } else {
            // Placed-object entries use the same id plus state-block layout as SendObjectStates.
            out.WriteI16(actor->idByte);
            WriteStateBlock(out, actor->spawn);
        }
    }
    bytes.resize(out.Position());
    return bytes;
}

} // namespace

void CEntryObjectHandler::SendObjectRecords(const std::vector<EntryObjectRecord>& records)
{
    const size_t body = MaxClientBody();
    // The 3-byte head is the code plus the i8 record count. With no room after it, nothing is
    // sent.
    if (body <= 3)
        return;
    std::vector<std::vector<uint8_t>> encoded;
    for (const EntryObjectRecord& record : records)
        encoded.push_back(EncodeRecord(record, body - 3));
    size_t at = 0;
    while (at < encoded.size()) {
        size_t used = 3;
        size_t end = at;
        // Records are packed greedily, at most 127 per message. Example: body 200 and three
        // 80-byte records give 3 + 80 + 80 = 163 in the first message; a third would make 243, so
        // it goes in a second message.
        while (end < encoded.size() && end - at < 127 && used + encoded[end].size() <= body)
            used += encoded[end++].size();
        SendToParty([&](CNetOutStream& out) {
            out.WriteI16(kEoObjectRecords).WriteI8(static_cast<int8_t>(end - at));
            for (size_t i = at; i < end; ++i)
                for (uint8_t b : encoded[i])
                    out.WriteU8(b);
        });
        at = end;
    }
}
