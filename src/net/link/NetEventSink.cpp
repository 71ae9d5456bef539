/*
 * Default send-blocked reports: only the first attempt, with a bound hub, runs that link's socket
 * step once and asks to retry; otherwise the frame is given up.
 */
#include "net/link/NetEventSink.h"

#include "net/link/NetHub.h"

bool CNetEventSink::OnClientSendBlocked(uint16_t clientId, mtFrameView* view, uint32_t attempt)
{
    (void)view;
    if (attempt != 1 || !m_boundHub)
        return false;
    m_boundHub->RunClientIo(clientId);
    return true;
}

bool CNetEventSink::OnLobbySendBlocked(uint32_t user, mtFrameView* view, uint32_t attempt)
{
    (void)user;
    (void)view;
    if (attempt != 1 || !m_boundHub)
        return false;
    m_boundHub->RunLobbyIo();
    return true;
}
