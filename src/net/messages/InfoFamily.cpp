#include "net/messages/InfoFamily.h"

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

void CInfoHandler::OnAcknowledge(CClientPacket& packet, uint16_t clientId)
{
    int16_t value = 0;
    packet.BeginRead().ReadI16(value);
    packet.EndRead();
    if (value == kAcknowledgeTrade && g_pTradeHandler)
        g_pTradeHandler->OnTradeAcknowledged(static_cast<int16_t>(clientId));
}
