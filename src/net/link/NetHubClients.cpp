// The client link of the network hub: accepting, the per-client states, sends to clients, client
// ids and the acknowledgement of departed clients.
#include <cstdio>
#include <cstring>

#include "net/link/NetHub.h"
#include "platform/ByteOrder.h"
#include "platform/Log.h"
#include "platform/Time.h"

bool CNetHub::Listen(uint16_t port, const char* address)
{
    if (!m_listener.Listen(address, port))
        return false;
    // Records the port actually bound, which is the one the system chose when port 0 was passed.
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
    // Unknown ids and empty slots are ignored, so closing twice is harmless.
    if (clientId >= m_capacity || !m_slots[clientId].connection)
        return;
    ClientSlot& slot = m_slots[clientId];
    // Only marks the slot and resets the connection. Freeing the id, giving back the connection
    // and the close report all happen in CleanUpClient, which StepClient runs once the connection
    // reports closed.
    slot.closeRequested = 1;
    // A frame of its own is half committed: the send resets it when the commit returns.
    if (slot.inCommit)
        return;
    slot.connection->Reset();
}

void CNetHub::CloseAllClients()
{
    for (uint16_t id = 0; id < m_capacity; ++id)
        CloseClient(id);
}

bool CNetHub::GetClientAddress(uint16_t clientId, uint32_t& address, uint16_t& port) const
{
    if (clientId >= m_capacity || !m_slots[clientId].connection)
        return false;
    address = m_slots[clientId].connection->m_peerAddress;
    port = m_slots[clientId].connection->m_peerPort;
    return true;
}

void CNetHub::RunClientIo(uint16_t clientId)
{
    if (clientId >= m_capacity || !m_slots[clientId].connection)
        return;
    // One socket step outside the poll, used by the sink's default send-blocked report to drain
    // the ring.
    m_slots[clientId].connection->Step();
}

void CNetHub::GetEncipheredClients(uint16_t* ids, uint16_t& count)
{
    // count is in and out: the room in ids on entry, the number written on return. With room 2 and
    // three enciphered clients, the two lowest ids are returned.
    uint16_t room = count;
    count = 0;
    for (uint16_t id = 0; id < m_capacity && count < room; ++id)
        if (m_slots[id].connection && m_slots[id].state == ClientEnciphered)
            ids[count++] = id;
}

// ---- ids ----

void CNetHub::FreeId(uint16_t id)
{
    // An id is on the ring at most once, whatever path frees it.
    if (id >= m_capacity || m_slots[id].idFree)
        return;
    // The flag lets each id sit on the ring only once, so the ring of capacity + 1 entries never
    // overfills.
    m_slots[id].idFree = 1;
    m_idRing[m_idPut] = id;
    m_idPut = (m_idPut + 1) % static_cast<uint32_t>(m_idRing.size());
}

bool CNetHub::TakeId(uint16_t& id)
{
    if (m_idTake == m_idPut)
        return false;
    // First in, first out: a just-freed id goes behind every id freed before it, so it is handed
    // out last.
    id = m_idRing[m_idTake];
    m_idTake = (m_idTake + 1) % static_cast<uint32_t>(m_idRing.size());
    m_slots[id].idFree = 0;
    return true;
}

bool CNetHub::RowEmpty(uint16_t departed) const
{
    // True when no client still owes an acknowledgement for this departed id.
    const uint8_t* row = &m_ackMatrix[size_t(departed) * m_capacity];
    for (uint16_t c = 0; c < m_capacity; ++c)
        if (row[c])
            return false;
    return true;
}

bool CNetHub::IsEstablished(uint16_t id) const
{
    const ClientSlot& slot = m_slots[id];
    // Both checks are needed: a slot can still be established in state while its connection has
    // already dropped.
    return slot.connection && slot.connection->State() == mtConnection::kConnected
        && (slot.state == ClientPlain || slot.state == ClientEnciphered);
}

void CNetHub::ClientLeftNotice(uint16_t departed)
{
    // With no packet to spare, the notice is skipped and the id is freed at once.
    auto* packet = static_cast<CClientPacket*>(m_clientPool.Get());
    if (!packet) {
        FreeId(departed);
        return;
    }
    packet->m_family = kFamilyClientLeft;
    packet->m_clientId = departed;
    bool told = false;
    // Every other established client is told, and each one is marked as owing an acknowledgement
    // for the departed id.
    for (uint16_t c = 0; c < m_capacity; ++c) {
        if (c == departed || !IsEstablished(c))
            continue;
        SendToClients(&c, 1, *packet);
        Mark(departed, c) = 1;
        told = true;
    }
    // SendToClients has serialised the packet into its own buffer, so the packet can be returned
    // right after the loop.
    m_clientPool.Release(packet);
    // No one was told, so no one can acknowledge: the id is free at once.
    if (!told) {
        FreeId(departed);
        return;
    }
    m_slots[departed].ackPending = 1;
    // Start time for AckTimeoutStep's departAckTimeout.
    m_slots[departed].departedAt = m_now;
}

void CNetHub::Acknowledge(uint16_t from, int16_t departed)
{
    // A departed id outside the table closes the sender.
    if (departed < 0 || departed >= m_capacity) {
        CloseClient(from);
        return;
    }
    auto d = static_cast<uint16_t>(departed);
    // An acknowledgement that is not owed, such as a duplicate, is ignored.
    if (!Mark(d, from))
        return;
    Mark(d, from) = 0;
    // The last outstanding acknowledgement frees the id.
    if (RowEmpty(d)) {
        m_slots[d].ackPending = 0;
        FreeId(d);
    }
}

void CNetHub::ClearOwedAcks(uint16_t closed)
{
    // A closed client can no longer acknowledge, so its column is cleared, and any row that
    // becomes empty frees its id.
    for (uint16_t d = 0; d < m_capacity; ++d) {
        if (!Mark(d, closed))
            continue;
        Mark(d, closed) = 0;
        if (RowEmpty(d)) {
            m_slots[d].ackPending = 0;
            FreeId(d);
        }
    }
}

void CNetHub::AckTimeoutStep()
{
    if (m_ackTimeoutMs == 0)
        return;
    for (uint16_t d = 0; d < m_capacity; ++d) {
        ClientSlot& slot = m_slots[d];
        // With a 30 s timeout (30000 ms), an id that departed at 10000 ms is freed by the poll at
        // 40000 ms or later.
        if (!slot.ackPending || plat::Elapsed(m_now, slot.departedAt) < m_ackTimeoutMs)
            continue;
        // A member that never answers must not keep the id out of use for ever.
        std::memset(&m_ackMatrix[size_t(d) * m_capacity], 0, m_capacity);
        slot.ackPending = 0;
        FreeId(d);
    }
}

// ---- accepting and stepping ----

void CNetHub::AcceptStep()
{
    if (!m_listener.IsListening())
        return;
    // At most one connection is accepted per poll.
    mtConnection* connection = m_listener.Accept();
    if (!connection)
        return;
    uint16_t id = 0;
    // With no free id, the connection is reset and handed back to the listener.
    if (!TakeId(id)) {
        connection->Reset();
        m_listener.GiveBack(connection);
        return;
    }
    ClientSlot& slot = m_slots[id];
    slot.connection = connection;
    // The callback gets the slot's address, which is why the slot table must never move.
    connection->SetSendBlockedCallback(&CNetHub::ClientSendBlocked, &slot);
    // With this flag off, CommitClientFrame never sends at once; frames wait for the connection's
    // step.
    connection->m_flushOnCommit = 0;
    // The idle timer's slot index is the client id.
    if (m_idleSlots)
        m_intervals.Arm(id, m_idleTimeoutMs, 0);
    slot.state = ClientAccepted;
    slot.closeRequested = 0;
    slot.framesTaken = 0;
    // Only a cipher link has a handshake to time.
    slot.deadlineKind = m_cipherTable && m_handshakeDeadlineMs ? kHandshakeDeadline : kNoDeadline;
    slot.deadlineStart = m_now;
}

void CNetHub::StepClient(uint16_t id)
{
    // The state is checked twice because DeadlineTest may close the client after the state step
    // has run.
    mtConnection* connection = m_slots[id].connection;
    RunClientState(id);
    if (connection->State() != mtConnection::kClosed)
        DeadlineTest(id);
    if (connection->State() != mtConnection::kClosed)
        return;
    CleanUpClient(id);
}

void CNetHub::RunClientState(uint16_t id)
{
    switch (m_slots[id].state) {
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
    ClientSlot& slot = m_slots[id];
    mtConnection* connection = slot.connection;
    ClientState was = slot.state;
    // Order matters: reset, disarm the timer, undo the handshake count, give back the connection,
    // mark idle, report, and only then release the id.
    connection->Reset();
    if (m_idleSlots)
        m_intervals.Disarm(id);
    // Undoing the count keeps KeyRefreshStep from waiting for ever on a client that closed
    // mid-handshake.
    if (m_cipherTable && slot.inHandshake) {
        --m_handshakesInProgress;
        slot.inHandshake = 0;
    }
    slot.connection = nullptr;
    m_listener.GiveBack(connection);
    // Idle before the close report, so that the sink sees the id as free of its connection.
    slot.state = ClientIdle;
    slot.deadlineKind = kNoDeadline;
    slot.closeRequested = 0;
    // Only established clients were reported accepted, so only they get a close report and a
    // departure notice, and their id is held for acknowledgements. Others have their id freed at
    // once.
    if (was == ClientPlain || was == ClientEnciphered) {
        m_sink->OnClientClosed(id);
        ClientLeftNotice(id);
    } else {
        FreeId(id);
    }
    // The closed client's own debts are cleared after its own notice, so ids it kept from freeing
    // are released.
    ClearOwedAcks(id);
}

void CNetHub::StepAccepted(uint16_t id)
{
    mtConnection& connection = *m_slots[id].connection;
    connection.Step();
    // Waits, one step per poll, until the connection is up.
    if (connection.State() != mtConnection::kConnected)
        return;
    // With the cipher on, OnClientAccept waits until the confirmation arrives.
    if (m_cipherTable) {
        m_slots[id].state = ClientHandshakeWait;
        return;
    }
    if (m_sink->OnClientAccept(id))
        Established(id, ClientPlain);
    else
        connection.Reset();
}

void CNetHub::Established(uint16_t id, ClientState state)
{
    ClientSlot& slot = m_slots[id];
    slot.state = state;
    // The join deadline starts at establishment, and only when both a time and at least one join
    // family are configured.
    slot.deadlineKind = m_joinDeadlineMs && !m_joinFamilies.empty() ? kJoinDeadline : kNoDeadline;
    slot.deadlineStart = m_now;
}

CNetHub::HandshakeStep CNetHub::SortHandshakeFrame(uint16_t id, const mtTakenFrame& frame, uint16_t expected)
{
    if (frame.Result() == mtFrameTake::kBroken) {
        CloseClient(id);
        return kHandshakeClosed;
    }
    if (frame.Result() == mtFrameTake::kNone)
        return kHandshakeNothing;
    // Counts every taken frame, keep-alives included.
    ++m_slots[id].framesTaken;
    // A frame too short for a family has none (0), which no handshake step expects.
    const uint16_t family = frame.Length() < 2 ? 0 : plat::LoadBe16(frame.Payload());
    if (family == expected)
        return kHandshakeExpected;
    // Keep-alives may come at any time; anything else during the handshake ends the client.
    if (family == kFamilyKeepAlive)
        return kHandshakeKeepAlive;
    CloseClient(id);
    return kHandshakeClosed;
}

void CNetHub::StepHandshakeWait(uint16_t id)
{
    mtConnection& connection = *m_slots[id].connection;
    connection.Step();
    HandshakeStep got = kHandshakeNothing;
    {
        mtTakenFrame frame(connection.RecvBuffer());
        got = SortHandshakeFrame(id, frame, kFamilyRequest);
        if (got == kHandshakeClosed)
            return;
        if (got == kHandshakeExpected) {
            // The request is everything after the 2-byte family.
            const uint8_t* request = frame.Payload() + 2;
            const uint32_t length = frame.Length() - 2u;
            // While a refresh waits, the request is held rather than answered with a key about to
            // change.
            if (!m_handshakesAllowed) {
                DeferRequest(id, request, length);
                return;
            }
            if (!AnswerRequest(id, request, length))
                return;
            m_slots[id].state = ClientConfirmWait;
        }
    }
    // Any taken frame, even a keep-alive, restarts the idle timer.
    IdleTest(id, got != kHandshakeNothing);
}

bool CNetHub::DeferRequest(uint16_t id, const uint8_t* request, uint32_t length)
{
    ClientSlot& slot = m_slots[id];
    // The limit is m_deferredCapacity, which is 50 bytes with the defaults.
    if (length > m_deferredCapacity) {
        // Longer than any genuine request: it would not fit the buffer kept for it.
        CloseClient(id);
        return false;
    }
    std::memcpy(slot.deferred.get(), request, length);
    slot.deferredLength = static_cast<uint16_t>(length);
    slot.state = ClientDeferred;
    return true;
}

void CNetHub::StepDeferred(uint16_t id)
{
    // Stays deferred until KeyRefreshStep reopens the gate.
    if (!m_handshakesAllowed)
        return;
    ClientSlot& slot = m_slots[id];
    // When AnswerRequest fails, the client has already been closed, so the state is left as is.
    if (AnswerRequest(id, slot.deferred.get(), slot.deferredLength))
        slot.state = ClientConfirmWait;
}

bool CNetHub::AnswerRequest(uint16_t id, const uint8_t* request, uint32_t length)
{
    ClientSlot& slot = m_slots[id];
    // Counted before anything can fail, so CleanUpClient undoes it for a client closed here.
    ++m_handshakesInProgress;
    slot.inHandshake = 1;
    mtCipherManager* manager = m_cipherTable->GetManager(id);
    if (!manager) {
        CloseClient(id);
        return false;
    }
    // The answer tells the client where the server's one shared sequence stands.
    manager->m_sendSequence = m_cipherTable->m_sharedSendSequence;
    // In and out: the room left after the 2-byte family goes in, and the answer's length comes
    // back.
    uint32_t answerLength = m_clientFrame - 2;
    if (!manager->AnswerRequest(request, length, m_envelope.get(), answerLength)) {
        CloseClient(id);
        return false;
    }
    mtConnection& connection = *slot.connection;
    mtFrameView* view = connection.SendRing().Reserve(connection.MaxFrame());
    if (!view)
        return true;
    mtFramePutU16(view, kFamilyAnswer);
    mtFramePutBytes(view, m_envelope.get(), static_cast<uint16_t>(answerLength));
    CommitClientFrame(id);
    // The commit may have led to a close through the send-blocked report.
    return !slot.closeRequested;
}

void CNetHub::StepConfirmWait(uint16_t id)
{
    ClientSlot& slot = m_slots[id];
    slot.connection->Step();
    HandshakeStep got = kHandshakeNothing;
    bool confirmed = false;
    {
        mtTakenFrame frame(slot.connection->RecvBuffer());
        got = SortHandshakeFrame(id, frame, kFamilyConfirm);
        if (got == kHandshakeClosed)
            return;
        if (got == kHandshakeExpected) {
            mtCipherManager* manager = m_cipherTable->GetManager(id);
            // The confirmation is checked on the bytes after the family; a missing manager counts
            // as a failed check.
            confirmed = manager && manager->CheckConfirmation(frame.Payload() + 2, frame.Length() - 2u);
        }
    }
    if (got == kHandshakeExpected) {
        if (!confirmed) {
            CloseClient(id);
            return;
        }
        // The handshake ends here, before the accept report, so a refused client does not hold the
        // gate.
        --m_handshakesInProgress;
        slot.inHandshake = 0;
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
    ClientSlot& slot = m_slots[id];
    mtConnection& connection = *slot.connection;
    connection.Step();
    bool took = false;
    // Drains every waiting frame in one poll, stopping as soon as a close is requested, including
    // one made from a sink report.
    for (;;) {
        if (slot.closeRequested)
            return;
        mtTakenFrame frame(connection.RecvBuffer());
        if (frame.Result() == mtFrameTake::kBroken) {
            CloseClient(id);
            return;
        }
        if (frame.Result() == mtFrameTake::kNone)
            break;
        took = true;
        ++slot.framesTaken;
        if (!HandleEstablishedFrame(id, frame.Payload(), frame.Length()))
            return;
    }
    IdleTest(id, took);
}

bool CNetHub::HandleEstablishedFrame(uint16_t id, const uint8_t* payload, uint16_t length)
{
    EnvelopeRules rules;
    rules.enciphered = m_slots[id].state == ClientEnciphered;
    // A plain client's frames are opened without a manager or plain-family list.
    if (rules.enciphered) {
        rules.manager = m_cipherTable->GetManager(id);
        rules.plain = &m_cipherTable->PlainFamilies();
        rules.opened = m_openedMessage.get();
        rules.openedCapacity = m_openedCapacity;
    }
    rules.skipKeepAlive = true;
    const uint8_t* message = nullptr;
    uint32_t messageLength = 0;
    switch (OpenEnvelope(payload, length, rules, message, messageLength)) {
    case EnvelopeOpen::kRefused:
        CloseClient(id);
        return false;
    case EnvelopeOpen::kKeepAlive:
        return true;
    case EnvelopeOpen::kMessage:
        break;
    }
    return HandleClientMessage(id, message, messageLength);
}

bool CNetHub::HandleClientMessage(uint16_t id, const uint8_t* message, uint32_t length)
{
    ClientSlot& slot = m_slots[id];
    // The stream and packet are shared by all clients and are reset and detached on every path,
    // including a read error.
    m_recvStream.Open(const_cast<uint8_t*>(message), length);
    bool readable = true;
    try {
        m_recvPacket->Attach(m_recvStream);
        m_recvPacket->m_clientId = id;
        uint16_t inner = m_recvPacket->m_family;
        // The first join family clears the join deadline.
        if (slot.deadlineKind == kJoinDeadline && IsJoinFamily(inner))
            slot.deadlineKind = kNoDeadline;
        if (inner == kFamilyClientLeftAck) {
            int16_t departed = 0;
            // The acknowledgement's body is the departed client's id as a signed 16-bit value.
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
        readable = false;
    }
    m_recvPacket->Reset();
    m_recvStream.Detach();
    if (!readable) {
        CloseClient(id);
        return false;
    }
    // false tells StepEstablished to stop taking frames.
    return !slot.closeRequested;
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
    // A client already being closed is left alone.
    if (!m_idleSlots || m_slots[id].closeRequested)
        return;
    if (tookFrame)
        m_intervals.Restart(id);
    else if (m_intervals.IsDue(id))
        CloseClient(id);
}

void CNetHub::DeadlineTest(uint16_t id)
{
    ClientSlot& slot = m_slots[id];
    if (slot.closeRequested || slot.deadlineKind == kNoDeadline)
        return;
    uint32_t limit = slot.deadlineKind == kHandshakeDeadline ? m_handshakeDeadlineMs : m_joinDeadlineMs;
    // Deadlines do not restart on traffic. A 15 s handshake deadline closes a client still
    // handshaking 15000 ms after accept.
    if (plat::Elapsed(m_now, slot.deadlineStart) >= limit)
        CloseClient(id);
}

// ---- sending ----

bool CNetHub::CommitClientFrame(uint16_t id)
{
    ClientSlot& slot = m_slots[id];
    mtConnection& connection = *slot.connection;
    // Commit may run the send-blocked report, whose sink could call CloseClient; inCommit makes
    // that close wait until the commit has returned.
    slot.inCommit = 1;
    bool committed = connection.SendRing().Commit();
    slot.inCommit = 0;
    if (slot.closeRequested) {
        connection.Reset();
        return false;
    }
    // Sends at once only when the connection asked for it with m_flushOnCommit and is in a step
    // that allows it.
    if (committed && connection.State() == mtConnection::kConnected && connection.IsIoStep()
        && connection.m_flushOnCommit)
        connection.SendStep();
    return committed;
}

bool CNetHub::SendClientFrame(uint16_t id, const uint8_t* payload, uint32_t length)
{
    mtConnection& connection = *m_slots[id].connection;
    // Reserves room for a largest frame.
    mtFrameView* view = connection.SendRing().Reserve(connection.MaxFrame());
    if (!view)
        return false;
    if (!mtFramePutBytes(view, payload, static_cast<uint16_t>(length))) {
        // A frame that cannot be written is cancelled, so no reservation is left in the ring.
        connection.SendRing().Cancel();
        return false;
    }
    return CommitClientFrame(id);
}

bool CNetHub::SealClientMessage(
    uint16_t family, uint16_t clientId, uint32_t length, const uint8_t*& payload, uint32_t& payloadLength)
{
    payload = m_serialBuffer.get();
    payloadLength = length;
    // Without a cipher, or for a plain family, the serialised bytes go out as they are.
    if (!m_cipherTable || m_cipherTable->IsPlainFamily(family))
        return true;
    uint8_t* envelope = m_envelope.get();
    // The envelope header is the client id and then the envelope family, both big-endian, followed
    // by the sealed message.
    plat::StoreBe16(envelope, clientId);
    plat::StoreBe16(envelope + 2, kFamilyEnvelope);
    mtCipherManager* manager = m_cipherTable->GetManager(0);
    // Sealing always uses client 0's manager with the one shared sequence, so every client
    // receives identical envelope bytes.
    manager->m_sendSequence = m_cipherTable->m_sharedSendSequence;
    // In and out: the room after the 4-byte header goes in (1032 with the defaults), and the
    // sealed length comes back.
    uint32_t sealed = m_clientFrame - 4;
    bool ok = manager->Encipher(m_serialBuffer.get(), length, envelope + 4, sealed);
    m_cipherTable->m_sharedSendSequence = manager->m_sendSequence;
    // The manager's refresh-needed flag is handed to KeyRefreshStep through the table.
    m_cipherTable->m_refreshRequested = manager->m_refreshNeeded;
    if (!ok)
        return false;
    payload = envelope;
    payloadLength = sealed + 4;
    return true;
}

void CNetHub::SendToClients(const uint16_t* ids, uint16_t count, CClientPacket& packet)
{
    if (count == 0 || !ids)
        return;
    // Dropped because a nested send would overwrite the shared serialise and envelope buffers.
    if (m_inClientSend) {
        // It would overwrite the message being sent in the shared serialise and envelope buffers.
        char line[96];
        std::snprintf(line, sizeof(line), "[NetHub] a send of family %u made during another send was dropped",
            unsigned(packet.m_family));
        plat::WriteLogLine(line);
        return;
    }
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
    // The message is serialised and sealed once, and the same bytes go to every listed client.
    uint32_t n = m_serialStream.Position();
    m_serialStream.Detach();

    const uint8_t* payload = nullptr;
    uint32_t length = 0;
    if (!SealClientMessage(packet.m_family, packet.m_clientId, n, payload, length)) {
        m_inClientSend = 0;
        return;
    }
    for (uint16_t i = 0; i < count; ++i) {
        uint16_t id = ids[i];
        // A client still in its handshake waits for the answer (53) alone: anything else would
        // break it. An id listed for an earlier holder may already name such a client.
        if (id >= m_capacity || !IsEstablished(id))
            continue;
        SendClientFrame(id, payload, length);
    }
    m_inClientSend = 0;
}

bool CNetHub::ClientSendBlocked(mtFrameView* view, void* user, uint32_t attempt)
{
    // user is the slot given in AcceptStep.
    const auto* slot = static_cast<const ClientSlot*>(user);
    if (!slot || !slot->hub)
        return false;
    // Waiting is pointless once the client is gone or is being closed.
    if (!slot->connection || slot->connection->State() != mtConnection::kConnected || slot->closeRequested)
        return false;
    // Hands the decision to the sink, which by default runs one socket step and retries once.
    return slot->hub->m_sink->OnClientSendBlocked(slot->id, view, attempt);
}
