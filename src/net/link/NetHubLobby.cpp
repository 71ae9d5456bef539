// The lobby link of the network hub: connecting out, the handshake as the requesting side,
// envelopes, the keep-alive and the refresh of the program's lobby send key.
#include <cstring>
#include <new>

#include "net/link/NetHub.h"
#include "platform/ByteOrder.h"
#include "platform/CRand.h"

// Sets up the connection with the frame limit `maxFrame`, the packet pool and a `maxFrame`-byte
// work buffer that holds handshake messages and sealed envelopes. The pool's capacity is at least
// one even when the configured count is zero, but Fill gets the count unchanged. Without
// `lobbyCipherOn` no manager is made, and LobbyConnectingStep then brings the link up plain with
// no handshake.
bool CNetHub::InitLobbySide(const NetConfig& config)
{
    LobbyLink& lobby = m_lobby;
    if (!lobby.connection.Init(config.lobbySendSize, config.lobbyRecvSize, static_cast<uint16_t>(lobby.maxFrame)))
        return false;
    lobby.connection.SetSendBlockedCallback(&CNetHub::LobbySendBlocked, this);
    lobby.state = LobbyIdle;
    if (!lobby.pool.Init(config.lobbyPacketCount ? config.lobbyPacketCount : 1)
        || !lobby.pool.Fill(config.lobbyPacketCount, config.lobbyMaxMessage, false))
        return false;
    lobby.work.reset(new (std::nothrow) uint8_t[lobby.maxFrame]);
    if (!lobby.work)
        return false;
    return !config.lobbyCipherOn || InitLobbyCipher(config);
}

// The fixed cipher is keyed from the config and the send cipher from a random key. The peer cipher
// is only sized here; its key comes later through InstallPeerKey.
bool CNetHub::InitLobbyCipher(const NetConfig& config)
{
    LobbyLink& lobby = m_lobby;
    if (!lobby.fixedCipher.Init(config.lobbyFixedKeyLength)
        || !lobby.fixedCipher.SetKey(config.lobbyFixedKey, config.lobbyFixedKeyLength)
        || !lobby.sendCipher.Init(config.lobbySendKeyLength) || !lobby.peerCipher.Init(config.lobbyPeerKeyCapacity))
        return false;
    lobby.manager = std::make_unique<mtCipherManager>();
    if (!lobby.manager->Init(&lobby.fixedCipher, &lobby.sendCipher, &lobby.peerCipher, config.lobbySendKeyLength,
            config.lobbyPeerKeyCapacity, config.lobbyMaxMessage))
        return false;
    lobby.sendKeyLength = config.lobbySendKeyLength;
    lobby.sendKey.reset(new (std::nothrow) uint8_t[lobby.sendKeyLength]);
    lobby.freshKey.reset(new (std::nothrow) uint8_t[lobby.sendKeyLength]);
    if (!lobby.sendKey || !lobby.freshKey || !plat::SecureRandom(lobby.sendKey.get(), lobby.sendKeyLength)
        || !lobby.sendCipher.SetKey(lobby.sendKey.get(), lobby.sendKeyLength))
        return false;
    // The sequence starts at 1 with each send key; RefreshLobbyKey restarts it the same way.
    lobby.manager->m_sendSequence = 1;
    // Opened lobby messages live apart from the work buffer that every lobby send uses.
    lobby.openedCapacity = lobby.manager->WorkBufferSize();
    lobby.opened.reset(new (std::nothrow) uint8_t[lobby.openedCapacity]);
    if (!lobby.opened)
        return false;
    // These families are sent unsealed by SendToLobby and accepted unsealed by HandleLobbyFrame on
    // an enciphered link.
    lobby.plainFamilies.Assign(config.lobbyPlainFamilies, config.lobbyPlainCount);
    return true;
}

// Only a closed connection may connect. Raising the generation marks anything still in hand from
// the last link as stale. If Connect fails, the connection is reset and the lobby state is left as
// it was.
bool CNetHub::ConnectLobby(const char* hostName, uint16_t port)
{
    if (m_lobby.connection.State() != mtConnection::kClosed)
        return false;
    m_lobby.closing = 0;
    m_lobby.reached = 0;
    ++m_lobby.generation;
    if (!m_lobby.connection.Connect(hostName, port)) {
        m_lobby.connection.Reset();
        return false;
    }
    m_lobby.state = LobbyConnecting;
    return true;
}

void CNetHub::CloseLobby()
{
    // `closing` stays set until the next ConnectLobby, so any later commit also ends in CloseLobby
    // and returns false.
    m_lobby.closing = 1;
    // The frame being committed is dropped with the link once the commit returns.
    if (m_lobby.inCommit)
        return;
    // HandleLobbyFrame compares this counter to tell that the link went away during a report.
    ++m_lobby.generation;
    m_lobby.connection.Reset();
}

bool CNetHub::CommitLobbyFrame()
{
    mtConnection& connection = m_lobby.connection;
    // Commit may run the send-blocked callback, whose sink may call CloseLobby; `inCommit` defers
    // that reset until the commit is over.
    m_lobby.inCommit = 1;
    bool committed = connection.SendRing().Commit();
    m_lobby.inCommit = 0;
    if (m_lobby.closing) {
        CloseLobby();
        return false;
    }
    // Flushes at once only when connected, inside an IO step, and only if the connection asks for
    // it.
    if (committed && connection.State() == mtConnection::kConnected && connection.IsIoStep()
        && connection.m_flushOnCommit)
        connection.SendStep();
    return committed;
}

bool CNetHub::GetLobbyLocalAddress(uint32_t& address, uint16_t& port) const
{
    if (m_lobby.connection.State() != mtConnection::kConnected)
        return false;
    address = m_lobby.connection.m_localAddress;
    port = m_lobby.connection.m_localPort;
    return true;
}

void CNetHub::RunLobbyIo()
{
    m_lobby.connection.Step();
}

// Writes a raw frame: a 16-bit family, then the bytes, with no state check or sealing, so the
// handshake can use it before the link is up. A failed write cancels the reservation so no partial
// frame is queued.
bool CNetHub::SendLobbyFrame(uint16_t family, const uint8_t* bytes, uint32_t length)
{
    mtSendRing& ring = m_lobby.connection.SendRing();
    mtFrameView* view = ring.Reserve(static_cast<uint16_t>(m_lobby.maxFrame));
    if (!view)
        return false;
    if (!mtFramePutU16(view, family) || !mtFramePutBytes(view, bytes, static_cast<uint16_t>(length))) {
        ring.Cancel();
        return false;
    }
    return CommitLobbyFrame();
}

// The packet is serialised straight into the reserved frame. When a manager exists and the family
// is not plain, the frame is replaced by an envelope: the envelope family in big-endian, then the
// sealed bytes. For example, with `maxFrame` 1024, Encipher gets 1022 bytes of room; if it seals
// to 300, the frame becomes 302 bytes.
bool CNetHub::SendToLobby(CPacket& packet)
{
    LobbyLink& lobby = m_lobby;
    // Nothing may go out before the link is up: a frame queued while connecting would reach the
    // lobby ahead of the handshake request.
    if (lobby.connection.State() != mtConnection::kConnected
        || (lobby.state != LobbyPlain && lobby.state != LobbyEnciphered))
        return false;
    mtSendRing& ring = lobby.connection.SendRing();
    mtFrameView* view = ring.Reserve(static_cast<uint16_t>(lobby.maxFrame));
    if (!view)
        return false;
    lobby.serialStream.Open(view->start, view->maximum);
    try {
        packet.Serialise(lobby.serialStream);
    } catch (const mtStreamOutputException&) {
        lobby.serialStream.Detach();
        ring.Cancel();
        return false;
    }
    uint32_t n = lobby.serialStream.Position();
    lobby.serialStream.Detach();
    if (lobby.manager && !IsLobbyPlainFamily(packet.m_family)) {
        // Sealing goes through the work buffer because its input is the frame itself.
        uint8_t* work = lobby.work.get();
        plat::StoreBe16(work, kFamilyEnvelope);
        uint32_t sealed = lobby.maxFrame - 2;
        if (!lobby.manager->Encipher(view->start, n, work + 2, sealed)) {
            ring.Cancel();
            return false;
        }
        std::memcpy(view->start, work, sealed + 2);
        n = sealed + 2;
    }
    // The cursor marks the frame's length for Commit.
    view->cursor = view->start + n;
    return CommitLobbyFrame();
}

void CNetHub::SendKeepAlive()
{
    CPacket* packet = m_lobby.pool.Get();
    if (!packet)
        return;
    packet->m_family = kFamilyKeepAlive;
    bool sent = SendToLobby(*packet);
    // Given back first, so that the refresh below finds a packet even in a pool of one.
    m_lobby.pool.Release(packet);
    // A key refresh rides on a keep-alive that got through, and only when the manager asks for
    // one.
    if (sent && m_lobby.manager && m_lobby.manager->m_refreshNeeded)
        RefreshLobbyKey();
}

// The NewKey packet goes through SendToLobby, so it is sealed under the current key unless its
// family is plain. The new key is installed only after that send succeeds. The drawn key is zeroed
// on every path.
bool CNetHub::RefreshLobbyKey()
{
    LobbyLink& lobby = m_lobby;
    if (!lobby.manager || !lobby.sendKey)
        return false;
    // The new key is drawn aside so that a send that fails leaves the old one in place.
    uint8_t* fresh = lobby.freshKey.get();
    if (!plat::SecureRandom(fresh, lobby.sendKeyLength))
        return false;
    CPacket* packet = lobby.pool.Get();
    if (!packet) {
        std::memset(fresh, 0, lobby.sendKeyLength);
        return false;
    }
    packet->m_family = kFamilyNewKey;
    CNetOutStream& out = packet->BeginWrite();
    int32_t written = out.WriteBlock(fresh, lobby.sendKeyLength, 0, CByteStream::kFromCurrent);
    packet->EndWrite();
    // A short write into the packet body counts as a failed send.
    bool sent = written == lobby.sendKeyLength && SendToLobby(*packet);
    lobby.pool.Release(packet);
    if (!sent) {
        std::memset(fresh, 0, lobby.sendKeyLength);
        return false;
    }
    std::memcpy(lobby.sendKey.get(), fresh, lobby.sendKeyLength);
    std::memset(fresh, 0, lobby.sendKeyLength);
    if (lobby.sendCipher.SetKey(lobby.sendKey.get(), lobby.sendKeyLength))
        lobby.manager->m_sendSequence = 1;
    lobby.manager->m_refreshNeeded = 0;
    return true;
}

// The connection's send-blocked hook, with the hub passed as `user`. It declines while closing or
// not connected, and otherwise leaves the decision to the sink.
bool CNetHub::LobbySendBlocked(mtFrameView* view, void* user, uint32_t attempt)
{
    auto* hub = static_cast<CNetHub*>(user);
    if (!hub || hub->m_lobby.closing || hub->m_lobby.connection.State() != mtConnection::kConnected)
        return false;
    return hub->m_sink->OnLobbySendBlocked(0, view, attempt);
}

// ---- the lobby step ----

void CNetHub::LobbyStep()
{
    // After the state step, a link that is not idle but whose connection has closed is wound down.
    // The keep-alive is disarmed and the connection reset. The report depends on how far the link
    // got: up means closed, mid-handshake means the connect failed. A closed connect attempt is
    // reported by LobbyConnectingStep itself.
    RunLobbyState();
    if (m_lobby.state == LobbyIdle || m_lobby.connection.State() != mtConnection::kClosed)
        return;
    if (m_keepAliveSlot >= 0)
        m_intervals.Disarm(static_cast<uint16_t>(m_keepAliveSlot));
    LobbyState was = m_lobby.state;
    // Idle before the report, so that the sink may connect again from inside it.
    m_lobby.state = LobbyIdle;
    m_lobby.connection.Reset();
    if (was == LobbyPlain || was == LobbyEnciphered)
        m_sink->OnLobbyClosed();
    else if (was == LobbyRequest || was == LobbyAnswerWait)
        m_sink->OnLobbyConnectFailed();
}

void CNetHub::RunLobbyState()
{
    switch (m_lobby.state) {
    case LobbyIdle:
        break;
    case LobbyConnecting:
        LobbyConnectingStep();
        break;
    case LobbyRequest:
        LobbyRequestStep();
        break;
    case LobbyAnswerWait:
        LobbyAnswerWaitStep();
        break;
    case LobbyPlain:
    case LobbyEnciphered:
        LobbyEstablishedStep();
        break;
    }
}

// The state is set before the report so the sink can already send from inside OnLobbyConnected.
void CNetHub::LobbyUp(LobbyState state)
{
    m_lobby.state = state;
    if (m_keepAliveSlot >= 0)
        m_intervals.Arm(static_cast<uint16_t>(m_keepAliveSlot), m_lobby.keepAliveMs, 1);
    m_sink->OnLobbyConnected();
}

// While the connection is still connecting, nothing changes. A closed connection reports a failed
// connect. A connected one starts the handshake on the next step when ciphers exist, and otherwise
// comes up plain.
void CNetHub::LobbyConnectingStep()
{
    m_lobby.connection.Step();
    int32_t state = m_lobby.connection.State();
    if (state == mtConnection::kConnecting)
        return;
    if (state == mtConnection::kClosed) {
        m_lobby.state = LobbyIdle;
        m_lobby.connection.Reset();
        m_sink->OnLobbyConnectFailed();
        return;
    }
    m_lobby.reached = 1;
    if (m_lobby.manager)
        m_lobby.state = LobbyRequest;
    else
        LobbyUp(LobbyPlain);
}

void CNetHub::LobbyRequestStep()
{
    // The room is two bytes short of `maxFrame`, leaving space for the family that SendLobbyFrame
    // puts in front.
    uint32_t length = m_lobby.maxFrame - 2;
    if (!m_lobby.manager->MakeRequest(m_lobby.work.get(), length)) {
        CloseLobby();
        return;
    }
    // Whichever step fails, the state is then Request or AnswerWait, so LobbyStep reports a failed
    // connect.
    m_lobby.state = LobbyAnswerWait;
    if (!SendLobbyFrame(kFamilyRequest, m_lobby.work.get(), length))
        CloseLobby();
}

// Takes at most one frame per step. Keep-alives are skipped while waiting, and any other frame but
// the answer closes the link. ConfirmAnswer writes the confirm into the work buffer, which is sent
// before the link comes up enciphered.
void CNetHub::LobbyAnswerWaitStep()
{
    m_lobby.connection.Step();
    uint32_t length = m_lobby.maxFrame - 2;
    bool confirmed = false;
    {
        // The block ends the taken frame's lifetime before the confirm goes out.
        mtTakenFrame frame(m_lobby.connection.RecvBuffer());
        if (frame.Result() == mtFrameTake::kBroken) {
            CloseLobby();
            return;
        }
        if (frame.Result() == mtFrameTake::kNone)
            return;
        uint16_t family = frame.Length() >= 2 ? plat::LoadBe16(frame.Payload()) : 0;
        if (frame.Length() >= 2 && family == kFamilyKeepAlive)
            return;
        if (frame.Length() < 2 || family != kFamilyAnswer) {
            CloseLobby();
            return;
        }
        confirmed = m_lobby.manager->ConfirmAnswer(
            frame.Payload() + 2, frame.Length() - 2u, m_lobby.work.get(), length);
    }
    if (!confirmed || !SendLobbyFrame(kFamilyConfirm, m_lobby.work.get(), length)) {
        CloseLobby();
        return;
    }
    LobbyUp(LobbyEnciphered);
}

// Drains every whole received frame. Frames left in the buffer are still handled after the
// connection closes. A false return from HandleLobbyFrame means the link was closed or replaced,
// so the loop stops at once.
void CNetHub::LobbyEstablishedStep()
{
    mtConnection& connection = m_lobby.connection;
    connection.Step();
    for (;;) {
        if (connection.State() == mtConnection::kClosed && connection.RecvBuffer().IsEmpty())
            break;
        mtTakenFrame frame(connection.RecvBuffer());
        if (frame.Result() == mtFrameTake::kBroken) {
            CloseLobby();
            return;
        }
        if (frame.Result() == mtFrameTake::kNone)
            break;
        if (!HandleLobbyFrame(frame.Payload(), frame.Length()))
            return;
    }
    if (m_lobby.state != LobbyPlain && m_lobby.state != LobbyEnciphered)
        return;
    if (m_keepAliveSlot >= 0 && m_intervals.IsDue(static_cast<uint16_t>(m_keepAliveSlot)))
        SendKeepAlive();
}

// On an enciphered link, OpenEnvelope gets the manager, the plain families and a separate output
// buffer; on a plain link it gets none of them. A NewKey packet on an enciphered link installs the
// peer key and never reaches the sink. A read past the message, whether in Attach or in the sink,
// closes the link. The packet and stream are cleared on every path, so nothing keeps pointing into
// the message.
bool CNetHub::HandleLobbyFrame(const uint8_t* payload, uint16_t length)
{
    LobbyLink& lobby = m_lobby;
    EnvelopeRules rules;
    rules.enciphered = lobby.state == LobbyEnciphered;
    if (rules.enciphered) {
        rules.manager = lobby.manager.get();
        rules.plain = &lobby.plainFamilies;
        rules.opened = lobby.opened.get();
        rules.openedCapacity = lobby.openedCapacity;
    }
    const uint8_t* message = nullptr;
    uint32_t messageLength = 0;
    if (OpenEnvelope(payload, length, rules, message, messageLength) != EnvelopeOpen::kMessage) {
        CloseLobby();
        return false;
    }
    uint32_t generation = lobby.generation;
    bool readable = true;
    lobby.recvStream.Open(const_cast<uint8_t*>(message), messageLength);
    try {
        lobby.recvPacket.Attach(lobby.recvStream);
        if (lobby.state == LobbyEnciphered && lobby.recvPacket.m_family == kFamilyNewKey) {
            // An empty or oversized key would leave the link unreadable: the link is closed instead.
            if (!lobby.manager->InstallPeerKey(lobby.recvPacket.Body(), lobby.recvPacket.BodyLength()))
                CloseLobby();
        } else {
            m_sink->OnLobbyPacket(lobby.recvPacket);
        }
    } catch (const mtStreamInputException&) {
        readable = false;
    }
    lobby.recvPacket.Reset();
    lobby.recvStream.Detach();
    if (!readable) {
        CloseLobby();
        return false;
    }
    // Closed (and perhaps connected again) from inside the report: the frame went with the old link.
    return generation == lobby.generation;
}
