#include "net/messages/InfoFamily.h"

#include <algorithm>
#include <cstdint>

#include "game/flow/ClientManager.h"
#include "game/players/Player.h"
#include "game/units/Unit.h"
#include "net/link/Packet.h"
#include "net/messages/MessageFamilies.h"
#include "net/messages/MessageHub.h"
#include "net/messages/TradeFamily.h"
#include "platform/Time.h"

CInfoHandler* g_pInfoHandler = nullptr;

namespace {

// The sender's round trip, which times the skills' hits; a player the party does not know is
// passed over.
void RecordRoundTrip(uint16_t clientId, uint32_t elapsed)
{
    CPlayer* player = GetClientManager().FindConnectedPlayer(clientId);
    if (player == nullptr)
        player = GetClientManager().FindActivePlayer(clientId);
    if (player != nullptr)
        player->roundTrip = static_cast<int32_t>(std::min<uint32_t>(elapsed, INT32_MAX));
}

} // namespace

CInfoHandler::CInfoHandler()
    : CFamilyHandler(MSG_AD_INFO, "MSG_AD_INFO")
{
    g_pInfoHandler = this;
}

CInfoHandler::~CInfoHandler()
{
    if (g_pInfoHandler == this)
        g_pInfoHandler = nullptr;
}

void CInfoHandler::Dispatch(CClientPacket& packet, uint16_t clientId)
{
    int16_t code = 0;
    packet.BeginRead().ReadI16(code);
    packet.EndRead();
    if (code == kCodeAcknowledge)
        OnAcknowledge(packet, clientId);
    else
        LogUndefinedCode(clientId);
}

void CInfoHandler::SendProbeTo(int16_t value, uint16_t clientId)
{
    if (g_pMessageHub)
        g_pMessageHub->SendCodeShortTo(MSG_AD_INFO, kCodeAcknowledge, value, clientId);
}

void CInfoHandler::NotifyActorStatus(CUnit& unit, uint16_t clientId)
{
    unit.noticeBits |= kNoticeStatusSent;
    if (g_pMessageHub)
        g_pMessageHub->SendBody(MSG_AD_INFO, { clientId }, [&](CNetOutStream& out) {
            out.WriteI16(kCodeStatus).WriteI16(unit.idByte).WriteU32(unit.Kind());
        });
}

void CInfoHandler::OnAcknowledge(CClientPacket& packet, uint16_t clientId)
{
    int16_t value = 0;
    packet.BeginRead().ReadI16(value);
    packet.EndRead();
    if (value == kAcknowledgeTrade && g_pTradeHandler)
        g_pTradeHandler->OnTradeAcknowledged(static_cast<int16_t>(clientId));
    else if (value == kAcknowledgePing && g_pMessageHub)
        RecordRoundTrip(clientId, plat::timeGetTime() - g_pMessageHub->LastProbeTime());
}
