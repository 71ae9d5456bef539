// The info family's messages from the server: the probes, the notices that ask a player's client
// for its status or profile, and the status and profile of any unit.
#include <cstring>

#include "game/enemies/Enemy.h"
#include "game/units/Unit.h"
#include "game/units/UnitLookup.h"
#include "net/link/Packet.h"
#include "net/messages/EnemyControlFamily.h"
#include "net/messages/InfoFamily.h"
#include "net/messages/InfoWire.h"
#include "net/messages/MessageFamilies.h"
#include "net/messages/MessageHub.h"
#include "platform/Time.h"

namespace {

// kToParty gives the whole party; with `others`, the party without the client; otherwise only the
// client. Without a hub the list is empty and nothing is sent.
std::vector<uint16_t> Recipients(uint16_t clientId, bool others)
{
    if (!g_pMessageHub)
        return {};
    if (clientId == CInfoHandler::kToParty)
        return g_pMessageHub->PartyIds();
    if (others)
        return g_pMessageHub->PartyIds(clientId);
    return { clientId };
}

void WriteAddress(CNetOutStream& out, const CUnit& unit)
{
    // The id byte is widened to i16 and followed by the kind bits, the layout ReadAddress reads.
    out.WriteI16(unit.idByte).WriteI32(static_cast<int32_t>(unit.Kind()));
}

} // namespace

CUnit* FindInfoUnit(uint32_t kind, int32_t id)
{
    // The enemy bit wins: when it is set, the enemy lookup is used even if other kind bits are
    // also set.
    if ((kind & kUnitKindEnemies) != 0)
        return FindControlledEnemy(id);
    return FindUnitByKind(kind, id);
}

void ReadInfoBlock(CNetInStream& in, uint8_t* out, size_t count)
{
    // The blocks are copied byte by byte, so a struct goes out and comes in exactly as it lies in
    // memory.
    for (size_t i = 0; i < count; ++i)
        in.ReadU8(out[i]);
}

void WriteInfoBlock(CNetOutStream& out, const void* bytes, size_t count)
{
    const auto* b = static_cast<const uint8_t*>(bytes);
    for (size_t i = 0; i < count; ++i)
        out.WriteU8(b[i]);
}

void SendInfoTo(const std::vector<uint16_t>& ids, int16_t code, const std::function<void(CNetOutStream&)>& write)
{
    if (CMessageHub* hub = g_pMessageHub)
        hub->SendBody(MSG_AD_INFO, ids, [&](CNetOutStream& out) {
            out.WriteI16(code);
            // An empty writer, as SendCode528To passes, sends the code alone.
            if (write)
                write(out);
        });
}

void CInfoHandler::BroadcastProbe(int16_t value)
{
    // The send time is stamped here; OnAcknowledge measures the ping answer against it.
    m_lastProbe = plat::timeGetTime();
    SendInfoTo(Recipients(kToParty, false), kInfoAcknowledge, [&](CNetOutStream& out) { out.WriteI16(value); });
}

void CInfoHandler::SendProbeTo(int16_t value, uint16_t clientId)
{
    m_lastProbe = plat::timeGetTime();
    SendInfoTo({ clientId }, kInfoAcknowledge, [&](CNetOutStream& out) { out.WriteI16(value); });
}

void CInfoHandler::SendCode528To(uint16_t clientId)
{
    SendInfoTo({ clientId }, kInfoAdmitted, {});
}

void CInfoHandler::NotifyActorStatus(CUnit& unit)
{
    if (!unit.IsPlayer())
        return;
    // The bit is set before the request goes out. While it is set, OnStatusRequest parks other
    // clients' requests until OnStatusAnswer clears it. Non-players are ignored.
    unit.noticeBits |= kNoticeStatusSent;
    SendInfoTo({ unit.idByte }, kInfoStatusRequest, [&](CNetOutStream& out) { WriteAddress(out, unit); });
}

void CInfoHandler::NotifyActorProfile(CUnit& unit)
{
    if (!unit.IsPlayer())
        return;
    unit.noticeBits |= kNoticeProfileSent;
    SendInfoTo({ unit.idByte }, kInfoProfileRequest, [&](CNetOutStream& out) { WriteAddress(out, unit); });
}

void CInfoHandler::SendActorStatus(CUnit& unit, uint16_t clientId, bool others)
{
    SendInfoTo(Recipients(clientId, others), kInfoStatusAnswer, [&](CNetOutStream& out) {
        WriteAddress(out, unit);
        // The raw kStatusBytes of unit.status are sent, the same bytes that OnStatusAnswer
        // overwrites.
        WriteInfoBlock(out, &unit.status, kStatusBytes);
    });
}

void CInfoHandler::SendActorProfile(CUnit& unit, uint16_t clientId, bool others)
{
    // Placed objects have no modifiers: their blocks go out as zeros.
    static const uint8_t kZeros[kModifierBytes] = {};
    const int16_t* modifiers = unit.GetStatModifiers();
    const int16_t* timers = unit.GetStatModifierTimers();
    SendInfoTo(Recipients(clientId, others), kInfoProfileAnswer, [&](CNetOutStream& out) {
        WriteAddress(out, unit);
        WriteInfoBlock(out, modifiers ? static_cast<const void*>(modifiers) : kZeros, kModifierBytes);
        WriteInfoBlock(out, timers ? static_cast<const void*>(timers) : kZeros, kModifierBytes);
    });
}
