#include "net/messages/InfoFamily.h"

#include "game/units/Unit.h"
#include "net/link/Packet.h"
#include "net/messages/MessageFamilies.h"
#include "net/messages/MessageHub.h"
#include "net/messages/TradeFamily.h"

CInfoHandler* g_pInfoHandler = nullptr;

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
}
