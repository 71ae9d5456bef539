#pragma once
// Everything the network hub learns, reported from inside its poll or a send: messages from both
// links, clients accepted and closed, full send rings, the lobby link coming and going.
#include <cstdint>

#include "net/socket/SendRing.h"

class CNetHub;
class CPacket;
class CClientPacket;

class CNetEventSink {
public:
    virtual ~CNetEventSink() = default;

    // A message of an established client that the hub does not handle itself.
    virtual void OnClientPacket(CClientPacket& packet) = 0;
    virtual void OnTick() { }
    // Kept for the sink's table of operations; the hub never calls it.
    virtual void OnClientConnected(uint16_t clientId) { (void)clientId; }
    virtual void OnLobbyPacket(CPacket& packet) = 0;
    // A new client is ready (after the handshake when the cipher is on); false closes it.
    virtual bool OnClientAccept(uint16_t clientId)
    {
        (void)clientId;
        return true;
    }
    // An established client's connection ended.
    virtual void OnClientClosed(uint16_t clientId) { (void)clientId; }
    // A frame does not fit in the client's send ring: true to wait 1 ms and look again. The base
    // runs the client's socket step once and then gives the frame up, so the wait stays bounded.
    virtual bool OnClientSendBlocked(uint16_t clientId, mtFrameView* view, uint32_t attempt);
    virtual void OnLobbyConnected() { }
    virtual void OnLobbyConnectFailed() { }
    virtual void OnLobbyClosed() { }
    virtual bool OnLobbySendBlocked(uint32_t user, mtFrameView* view, uint32_t attempt);

    // The hub that reports here, given by the hub's Init, so the default reports above run its
    // socket steps without a process-wide pointer. Only that hub makes these reports, so the
    // pointer is never used after the hub is gone.
    void BindHub(CNetHub* hub) { m_boundHub = hub; }

protected:
    CNetHub* BoundHub() const { return m_boundHub; }

private:
    CNetHub* m_boundHub = nullptr;
};
