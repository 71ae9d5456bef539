// The client link of the network hub: accepting, the per-client states, sends to clients, client
// ids and the acknowledgement of departed clients.
#include <cstring>

#include "net/link/NetHub.h"
#include "platform/Time.h"

namespace {

uint16_t GetU16(const uint8_t* p)
{
    return static_cast<uint16_t>(p[0] << 8 | p[1]);
}

void PutU16(uint8_t* p, uint16_t v)
{
    p[0] = static_cast<uint8_t>(v >> 8);
    p[1] = static_cast<uint8_t>(v);
}

} // namespace

bool CNetHub::Listen(uint16_t port, const char* address)
{
    if (!m_listener.Listen(address, port))
        return false;
    m_listenPort = m_listener.BoundPort();
    return true;
}

void CNetHub::CloseListener()
{
    m_listener.Close();
    m_listenPort = 0;
}

void CNetHub::CloseClient(uint16_t clientId)
{
    if (clientId >= m_capacity || !m_connections[clientId])
        return;
    m_closeRequested[clientId] = 1;
    // A frame of its own is half committed: the send resets it when the commit returns.
    if (m_inCommit[clientId])
        return;
    m_connections[clientId]->Reset();
}

void CNetHub::CloseAllClients()
{
    for (uint16_t id = 0; id < m_capacity; ++id)
        CloseClient(id);
}

bool CNetHub::GetClientAddress(uint16_t clientId, uint32_t& address, uint16_t& port) const
{
    if (clientId >= m_capacity || !m_connections[clientId])
        return false;
    address = m_connections[clientId]->m_peerAddress;
    port = m_connections[clientId]->m_peerPort;
    return true;
}

void CNetHub::RunClientIo(uint16_t clientId)
{
    if (clientId >= m_capacity || !m_connections[clientId])
        return;
    m_connections[clientId]->Step();
}

void CNetHub::GetEncipheredClients(uint16_t* ids, uint16_t& count)
{
    uint16_t room = count;
    count = 0;
    for (uint16_t id = 0; id < m_capacity && count < room; ++id)
        if (m_connections[id] && m_states[id] == ClientEnciphered)
            ids[count++] = id;
}

// ---- ids ----

void CNetHub::FreeId(uint16_t id)
{
    // An id is on the ring at most once, whatever path frees it.
    if (id >= m_capacity || m_idFree[id])
        return;
    m_idFree[id] = 1;
    m_idRing[m_idPut] = id;
    m_idPut = (m_idPut + 1) % static_cast<uint32_t>(m_idRing.size());
}

bool CNetHub::TakeId(uint16_t& id)
{
    if (m_idTake == m_idPut)
        return false;
    id = m_idRing[m_idTake];
    m_idTake = (m_idTake + 1) % static_cast<uint32_t>(m_idRing.size());
    m_idFree[id] = 0;
    return true;
}

bool CNetHub::RowEmpty(uint16_t departed) const
{
    const uint8_t* row = &m_ackMatrix[size_t(departed) * m_capacity];
    for (uint16_t c = 0; c < m_capacity; ++c)
        if (row[c])
            return false;
    return true;
}

void CNetHub::ClientLeftNotice(uint16_t departed)
{
    auto* packet = static_cast<CClientPacket*>(m_clientPool.Get());
    if (!packet) {
        FreeId(departed);
        return;
    }
    packet->m_family = kFamilyClientLeft;
    packet->m_clientId = departed;
    bool told = false;
    for (uint16_t c = 0; c < m_capacity; ++c) {
        if (c == departed || !m_connections[c] || m_connections[c]->State() != mtConnection::kConnected
            || (m_states[c] != ClientPlain && m_states[c] != ClientEnciphered))
            continue;
        SendToClients(&c, 1, *packet);
        Mark(departed, c) = 1;
        told = true;
    }
    m_clientPool.Release(packet);
    if (!told) {
        FreeId(departed);
        return;
    }
    m_ackPending[departed] = 1;
    m_departedAt[departed] = m_now;
}

void CNetHub::Acknowledge(uint16_t from, int16_t departed)
{
    if (departed < 0 || departed >= m_capacity) {
        CloseClient(from);
        return;
    }
    auto d = static_cast<uint16_t>(departed);
    if (!Mark(d, from))
        return;
    Mark(d, from) = 0;
    if (RowEmpty(d)) {
        m_ackPending[d] = 0;
        FreeId(d);
    }
}

void CNetHub::ClearOwedAcks(uint16_t closed)
{
    for (uint16_t d = 0; d < m_capacity; ++d) {
        if (!Mark(d, closed))
            continue;
        Mark(d, closed) = 0;
        if (RowEmpty(d)) {
            m_ackPending[d] = 0;
            FreeId(d);
        }
    }
}

void CNetHub::AckTimeoutStep()
{
    if (m_ackTimeoutMs == 0)
        return;
    for (uint16_t d = 0; d < m_capacity; ++d) {
        if (!m_ackPending[d] || plat::Elapsed(m_now, m_departedAt[d]) < m_ackTimeoutMs)
            continue;
        // A member that never answers must not keep the id out of use for ever.
        std::memset(&m_ackMatrix[size_t(d) * m_capacity], 0, m_capacity);
        m_ackPending[d] = 0;
        FreeId(d);
    }
}

// ---- accepting and stepping ----

void CNetHub::AcceptStep()
{
    if (!m_listener.IsListening())
        return;
    mtConnection* connection = m_listener.Accept();
    if (!connection)
        return;
    uint16_t id = 0;
    if (!TakeId(id)) {
        connection->Reset();
        m_listener.GiveBack(connection);
        return;
    }
    m_connections[id] = connection;
    connection->SetSendBlockedCallback(&CNetHub::ClientSendBlocked, id);
    connection->m_flushOnCommit = 0;
    if (m_idleSlots)
        m_intervals.Arm(id, m_idleTimeoutMs, 0);
    m_states[id] = ClientAccepted;
    m_closeRequested[id] = 0;
    m_framesTaken[id] = 0;
    m_deadlineKind[id] = m_cipherTable && m_handshakeDeadlineMs ? kHandshakeDeadline : kNoDeadline;
    m_deadlineStart[id] = m_now;
}

void CNetHub::StepClient(uint16_t id)
{
    mtConnection* connection = m_connections[id];
    RunClientState(id);
    if (connection->State() != mtConnection::kClosed)
        DeadlineTest(id);
    if (connection->State() != mtConnection::kClosed)
        return;
    CleanUpClient(id);
}

void CNetHub::RunClientState(uint16_t id)
{
    switch (m_states[id]) {
    case ClientIdle:
        break;
    case ClientAccepted:
        StepAccepted(id);
        break;
    case ClientHandshakeWait:
        StepHandshakeWait(id);
        break;
    case ClientDeferred:
        StepDeferred(id);
        break;
    case ClientConfirmWait:
        StepConfirmWait(id);
        break;
    case ClientPlain:
    case ClientEnciphered:
        StepEstablished(id);
        break;
    }
}

void CNetHub::CleanUpClient(uint16_t id)
{
    mtConnection* connection = m_connections[id];
    ClientState was = m_states[id];
    connection->Reset();
    if (m_idleSlots)
        m_intervals.Disarm(id);
    if (m_cipherTable && m_inHandshake[id]) {
        --m_handshakesInProgress;
        m_inHandshake[id] = 0;
    }
    m_connections[id] = nullptr;
    m_listener.GiveBack(connection);
    m_states[id] = ClientIdle;
    m_deadlineKind[id] = kNoDeadline;
    m_closeRequested[id] = 0;
    if (was == ClientPlain || was == ClientEnciphered) {
        m_sink->OnClientClosed(id);
        ClientLeftNotice(id);
    } else {
        FreeId(id);
    }
    ClearOwedAcks(id);
}

CNetHub::FrameResult CNetHub::TakeFrame(mtConnection& connection, mtRecvFrame*& frame)
{
    frame = nullptr;
    mtRecvBuffer& in = connection.RecvBuffer();
    if (in.IsEmpty())
        return kNoFrame;
    in.m_broken = 0;
    frame = in.NextFrame();
    if (in.m_broken)
        return kBroken;
    return frame ? kFrame : kNoFrame;
}

void CNetHub::StepAccepted(uint16_t id)
{
    mtConnection& connection = *m_connections[id];
    connection.Step();
    if (connection.State() != mtConnection::kConnected)
        return;
    if (m_cipherTable) {
        m_states[id] = ClientHandshakeWait;
        return;
    }
    if (m_sink->OnClientAccept(id))
        Established(id, ClientPlain);
    else
        connection.Reset();
}

void CNetHub::Established(uint16_t id, ClientState state)
{
    m_states[id] = state;
    m_deadlineKind[id] = m_joinDeadlineMs && !m_joinFamilies.empty() ? kJoinDeadline : kNoDeadline;
    m_deadlineStart[id] = m_now;
}

CNetHub::HandshakeStep CNetHub::TakeHandshakeFrame(uint16_t id, uint16_t expected, mtRecvFrame*& frame)
{
    mtConnection& connection = *m_connections[id];
    connection.Step();
    FrameResult got = TakeFrame(connection, frame);
    if (got == kBroken) {
        CloseClient(id);
        return kHandshakeClosed;
    }
    if (got == kNoFrame)
        return kHandshakeNothing;
    ++m_framesTaken[id];
    mtRecvBuffer& in = connection.RecvBuffer();
    // A frame too short for a family has none (0), which no handshake step expects.
    const uint16_t family = frame->length < 2 ? 0 : GetU16(frame->payload);
    if (family == expected)
        return kHandshakeExpected;
    in.ReleaseFrame();
    // Keep-alives may come at any time; anything else during the handshake ends the client.
    if (family == kFamilyKeepAlive)
        return kHandshakeKeepAlive;
    CloseClient(id);
    return kHandshakeClosed;
}

void CNetHub::StepHandshakeWait(uint16_t id)
{
    mtRecvFrame* frame = nullptr;
    HandshakeStep got = TakeHandshakeFrame(id, kFamilyRequest, frame);
    if (got == kHandshakeClosed)
        return;
    if (got == kHandshakeExpected) {
        mtRecvBuffer& in = m_connections[id]->RecvBuffer();
        if (m_handshakesAllowed) {
            bool answered = AnswerRequest(id, frame->payload + 2, frame->length - 2u);
            in.ReleaseFrame();
            if (!answered)
                return;
            m_states[id] = ClientConfirmWait;
        } else {
            uint32_t length = frame->length - 2u;
            if (length > m_deferredCapacity) {
                // Longer than any genuine request: it would not fit the buffer kept for it.
                in.ReleaseFrame();
                CloseClient(id);
                return;
            }
            std::memcpy(&m_deferred[size_t(id) * m_deferredCapacity], frame->payload + 2, length);
            m_deferredLength[id] = static_cast<uint16_t>(length);
            in.ReleaseFrame();
            m_states[id] = ClientDeferred;
            return;
        }
    }
    IdleTest(id, got != kHandshakeNothing);
}

void CNetHub::StepDeferred(uint16_t id)
{
    if (!m_handshakesAllowed)
        return;
    if (AnswerRequest(id, &m_deferred[size_t(id) * m_deferredCapacity], m_deferredLength[id]))
        m_states[id] = ClientConfirmWait;
}

bool CNetHub::AnswerRequest(uint16_t id, const uint8_t* request, uint32_t length)
{
    ++m_handshakesInProgress;
    m_inHandshake[id] = 1;
    mtCipherManager* manager = m_cipherTable->GetManager(id);
    if (!manager) {
        CloseClient(id);
        return false;
    }
    // The answer tells the client where the server's one shared sequence stands.
    manager->m_sendSequence = m_cipherTable->m_sharedSendSequence;
    uint32_t answerLength = m_clientFrame - 2;
    if (!manager->AnswerRequest(request, length, m_envelope.get(), answerLength)) {
        CloseClient(id);
        return false;
    }
    mtConnection& connection = *m_connections[id];
    mtFrameView* view = connection.SendRing().Reserve(connection.MaxFrame());
    if (!view)
        return true;
    mtFramePutU16(view, kFamilyAnswer);
    mtFramePutBytes(view, m_envelope.get(), static_cast<uint16_t>(answerLength));
    CommitClientFrame(id);
    return !m_closeRequested[id];
}

void CNetHub::StepConfirmWait(uint16_t id)
{
    mtRecvFrame* frame = nullptr;
    HandshakeStep got = TakeHandshakeFrame(id, kFamilyConfirm, frame);
    if (got == kHandshakeClosed)
        return;
    if (got == kHandshakeExpected) {
        mtCipherManager* manager = m_cipherTable->GetManager(id);
        bool confirmed = manager && manager->CheckConfirmation(frame->payload + 2, frame->length - 2u);
        m_connections[id]->RecvBuffer().ReleaseFrame();
        if (!confirmed) {
            CloseClient(id);
            return;
        }
        --m_handshakesInProgress;
        m_inHandshake[id] = 0;
        if (!m_sink->OnClientAccept(id)) {
            CloseClient(id);
            return;
        }
        Established(id, ClientEnciphered);
    }
    IdleTest(id, got != kHandshakeNothing);
}

void CNetHub::StepEstablished(uint16_t id)
{
    mtConnection& connection = *m_connections[id];
    connection.Step();
    bool took = false;
    for (;;) {
        if (m_closeRequested[id])
            return;
        mtRecvFrame* frame = nullptr;
        FrameResult got = TakeFrame(connection, frame);
        if (got == kBroken) {
            CloseClient(id);
            return;
        }
        if (got == kNoFrame)
            break;
        took = true;
        ++m_framesTaken[id];
        bool open = HandleEstablishedFrame(id, frame->payload, frame->length);
        // After a close the receive buffer was reset with the connection: nothing is left to release.
        if (!open)
            return;
        connection.RecvBuffer().ReleaseFrame();
    }
    IdleTest(id, took);
}

bool CNetHub::HandleEstablishedFrame(uint16_t id, const uint8_t* payload, uint16_t length)
{
    mtRecvBuffer& in = m_connections[id]->RecvBuffer();
    auto close = [&] {
        in.ReleaseFrame();
        CloseClient(id);
        return false;
    };
    if (length < 2)
        return close();
    uint16_t family = GetU16(payload);
    const uint8_t* message = payload;
    uint32_t messageLength = length;
    if (m_states[id] == ClientEnciphered) {
        if (family == kFamilyEnvelope) {
            mtCipherManager* manager = m_cipherTable->GetManager(id);
            uint32_t opened = m_openedCapacity;
            if (!manager || !manager->Decipher(payload + 2, length - 2u, m_openedMessage.get(), opened))
                return close();
            message = m_openedMessage.get();
            messageLength = opened;
        } else if (family == kFamilyKeepAlive) {
            return true;
        } else if (!m_cipherTable->IsPlainFamily(family)) {
            return close();
        }
    } else if (family == kFamilyKeepAlive) {
        return true;
    }

    m_recvStream.Open(const_cast<uint8_t*>(message), messageLength);
    try {
        m_recvPacket->Attach(m_recvStream);
        m_recvPacket->m_clientId = id;
        uint16_t inner = m_recvPacket->m_family;
        if (m_deadlineKind[id] == kJoinDeadline && IsJoinFamily(inner))
            m_deadlineKind[id] = kNoDeadline;
        if (inner == kFamilyClientLeftAck) {
            int16_t departed = 0;
            m_recvPacket->ReadI16(departed);
            Acknowledge(id, departed);
        } else if (inner == kFamilyNewKey && m_cipherTable) {
            mtCipherManager* manager = m_cipherTable->GetManager(id);
            // An empty or oversized key would leave us unable to read this client: close it.
            if (!manager || !manager->InstallPeerKey(m_recvPacket->Body(), m_recvPacket->BodyLength()))
                CloseClient(id);
        } else {
            m_sink->OnClientPacket(*m_recvPacket);
        }
    } catch (const mtStreamInputException&) {
        m_recvPacket->Reset();
        m_recvStream.Detach();
        return close();
    }
    m_recvPacket->Reset();
    m_recvStream.Detach();
    if (m_closeRequested[id]) {
        in.ReleaseFrame();
        return false;
    }
    return true;
}

bool CNetHub::IsJoinFamily(uint16_t family) const
{
    for (uint16_t f : m_joinFamilies)
        if (f == family)
            return true;
    return false;
}

void CNetHub::IdleTest(uint16_t id, bool tookFrame)
{
    if (!m_idleSlots || m_closeRequested[id])
        return;
    if (tookFrame)
        m_intervals.Restart(id);
    else if (m_intervals.IsDue(id))
        CloseClient(id);
}

void CNetHub::DeadlineTest(uint16_t id)
{
    if (m_closeRequested[id] || m_deadlineKind[id] == kNoDeadline)
        return;
    uint32_t limit = m_deadlineKind[id] == kHandshakeDeadline ? m_handshakeDeadlineMs : m_joinDeadlineMs;
    if (plat::Elapsed(m_now, m_deadlineStart[id]) >= limit)
        CloseClient(id);
}

// ---- sending ----

bool CNetHub::CommitClientFrame(uint16_t id)
{
    mtConnection& connection = *m_connections[id];
    m_inCommit[id] = 1;
    bool committed = connection.SendRing().Commit();
    m_inCommit[id] = 0;
    if (m_closeRequested[id]) {
        connection.Reset();
        return false;
    }
    if (committed && connection.State() == mtConnection::kConnected && connection.IsIoStep()
        && connection.m_flushOnCommit)
        connection.SendStep();
    return committed;
}

bool CNetHub::SendClientFrame(uint16_t id, const uint8_t* payload, uint32_t length)
{
    mtConnection& connection = *m_connections[id];
    mtFrameView* view = connection.SendRing().Reserve(connection.MaxFrame());
    if (!view)
        return false;
    if (!mtFramePutBytes(view, payload, static_cast<uint16_t>(length))) {
        connection.SendRing().Cancel();
        return false;
    }
    return CommitClientFrame(id);
}

void CNetHub::SendToClients(const uint16_t* ids, uint16_t count, CClientPacket& packet)
{
    if (count == 0 || !ids || m_inClientSend)
        return;
    m_inClientSend = 1;
    m_serialStream.Open(m_serialBuffer.get(), m_clientMaxMessage);
    try {
        packet.Serialise(m_serialStream);
    } catch (const mtStreamOutputException&) {
        // A message longer than the link allows is dropped whole rather than cut.
        m_serialStream.Detach();
        m_inClientSend = 0;
        return;
    }
    uint32_t n = m_serialStream.Position();
    m_serialStream.Detach();

    const uint8_t* payload = m_serialBuffer.get();
    uint32_t length = n;
    if (m_cipherTable && !m_cipherTable->IsPlainFamily(packet.m_family)) {
        uint8_t* envelope = m_envelope.get();
        PutU16(envelope, packet.m_clientId);
        PutU16(envelope + 2, kFamilyEnvelope);
        mtCipherManager* manager = m_cipherTable->GetManager(0);
        manager->m_sendSequence = m_cipherTable->m_sharedSendSequence;
        uint32_t sealed = m_clientFrame - 4;
        bool ok = manager->Encipher(m_serialBuffer.get(), n, envelope + 4, sealed);
        m_cipherTable->m_sharedSendSequence = manager->m_sendSequence;
        m_cipherTable->m_refreshRequested = manager->m_refreshNeeded;
        if (!ok) {
            m_inClientSend = 0;
            return;
        }
        payload = envelope;
        length = sealed + 4;
    }
    for (uint16_t i = 0; i < count; ++i) {
        uint16_t id = ids[i];
        if (id >= m_capacity || !m_connections[id] || m_connections[id]->State() == mtConnection::kClosed)
            continue;
        SendClientFrame(id, payload, length);
    }
    m_inClientSend = 0;
}

bool CNetHub::ClientSendBlocked(mtFrameView* view, uint32_t user, uint32_t attempt)
{
    CNetHub* hub = g_netHub;
    if (!hub || user >= hub->m_capacity)
        return false;
    mtConnection* connection = hub->m_connections[user];
    // Waiting is pointless once the client is gone or is being closed.
    if (!connection || connection->State() != mtConnection::kConnected || hub->m_closeRequested[user])
        return false;
    return hub->m_sink->OnClientSendBlocked(static_cast<uint16_t>(user), view, attempt);
}
