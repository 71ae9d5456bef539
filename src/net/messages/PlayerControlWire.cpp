#include "net/messages/PlayerControlWire.h"

#include <memory>
#include <set>

#include "game/flow/ClientManager.h"
#include "game/players/ViewPlayer.h"
#include "net/link/Packet.h"
#include "net/messages/MessageFamilies.h"
#include "net/messages/MessageHub.h"
#include "net/messages/PlayerControlFamily.h"

namespace pctl {

namespace {

void SendToIds(const std::vector<uint16_t>& ids, int16_t code, const BodyWriter& write)
{
    if (CMessageHub* hub = g_pMessageHub)
        hub->SendBody(MSG_AD_PLAYER_CONTROL, ids, [&](CNetOutStream& out) {
            out.WriteI16(code);
            if (write)
                write(out);
        });
}

} // namespace

void QueueViewerNotice(int16_t code, uint8_t key, std::vector<uint8_t> body)
{
    CViewerSlot& slot = GetClientManager().ViewerSlot();
    if (CViewPlayer* viewer = slot.state == 2 ? slot.ViewPlayer() : nullptr)
        viewer->QueueNotice(std::make_unique<CBrowserNotice>(code, key, std::move(body)));
}

void DropViewerNotices(uint8_t key)
{
    CViewPlayer* viewer = GetClientManager().ViewerSlot().ViewPlayer();
    if (!viewer)
        return;
    // Every notice this family queues is about the player of its key. A pause end stays: the
    // viewer may have been listed the player as paused, and a leave that ended the pause queued it
    // just before (replacing the key's older pause notices).
    static const std::set<int32_t> kOwnCodes = { kPcKnockedDown, kPcPlayerStats, kPcEquip, kPcPauseBegin };
    viewer->notices.remove_if([&](const std::unique_ptr<CBrowserNotice>& notice) {
        return notice->key == key && kOwnCodes.count(notice->code) != 0;
    });
}

void SendToParty(int16_t code, const BodyWriter& write)
{
    if (CMessageHub* hub = g_pMessageHub)
        SendToIds(hub->PartyIds(), code, write);
}

void SendToOthers(uint16_t excluded, int16_t code, const BodyWriter& write)
{
    if (CMessageHub* hub = g_pMessageHub)
        SendToIds(hub->PartyIds(excluded), code, write);
}

void SendToClient(uint16_t clientId, int16_t code, const BodyWriter& write)
{
    SendToIds({ clientId }, code, write);
}

void RelayToOthers(CClientPacket& packet, uint16_t sender)
{
    if (CMessageHub* hub = g_pMessageHub)
        hub->SendToOthers(sender, packet);
}

void ReadBlock(CNetInStream& in, uint8_t* out, size_t count)
{
    for (size_t i = 0; i < count; ++i)
        in.ReadU8(out[i]);
}

void WriteBlock(CNetOutStream& out, const uint8_t* bytes, size_t count)
{
    for (size_t i = 0; i < count; ++i)
        out.WriteU8(bytes[i]);
}

} // namespace pctl
