// The lobby link of the network hub: connecting out, the handshake as the requesting side,
// envelopes, the keep-alive and the refresh of the program's lobby send key.
#include <cstring>
#include <new>

#include "net/link/NetHub.h"
#include "platform/CRand.h"

namespace {

uint16_t GetU16(const uint8_t* p)
{
    return static_cast<uint16_t>(p[0] << 8 | p[1]);
}

} // namespace

bool CNetHub::InitLobbySide(const NetConfig& config)
{
    if (!m_lobby.Init(config.lobbySendSize, config.lobbyRecvSize, static_cast<uint16_t>(m_lobbyFrame)))
        return false;
    m_lobby.SetSendBlockedCallback(&CNetHub::LobbySendBlocked, 0);
    m_lobbyState = LobbyIdle;
    if (!m_lobbyPool.Init(config.lobbyPacketCount ? config.lobbyPacketCount : 1)
        || !m_lobbyPool.Fill(config.lobbyPacketCount, config.lobbyMaxMessage, false))
        return false;
    m_lobbyWork.reset(new (std::nothrow) uint8_t[m_lobbyFrame]);
    if (!m_lobbyWork)
        return false;
    if (!config.lobbyCipherOn)
        return true;

    if (!m_lobbyFixedCipher.Init(config.lobbyFixedKeyLength)
        || !m_lobbyFixedCipher.SetKey(config.lobbyFixedKey, config.lobbyFixedKeyLength)
        || !m_lobbySendCipher.Init(config.lobbySendKeyLength)
        || !m_lobbyPeerCipher.Init(config.lobbyPeerKeyCapacity))
        return false;
    m_lobbyManager = std::make_unique<mtCipherManager>();
    if (!m_lobbyManager->Init(&m_lobbyFixedCipher, &m_lobbySendCipher, &m_lobbyPeerCipher,
            config.lobbySendKeyLength, config.lobbyPeerKeyCapacity, config.lobbyMaxMessage))
        return false;
    m_lobbySendKeyLength = config.lobbySendKeyLength;
    m_lobbySendKey.reset(new (std::nothrow) uint8_t[m_lobbySendKeyLength]);
    m_lobbyFreshKey.reset(new (std::nothrow) uint8_t[m_lobbySendKeyLength]);
    if (!m_lobbySendKey || !m_lobbyFreshKey || !plat::SecureRandom(m_lobbySendKey.get(), m_lobbySendKeyLength)
        || !m_lobbySendCipher.SetKey(m_lobbySendKey.get(), m_lobbySendKeyLength))
        return false;
    m_lobbyManager->m_sendSequence = 1;
    // Opened lobby messages live apart from the work buffer that every lobby send uses.
    m_lobbyOpenedCapacity = m_lobbyManager->WorkBufferSize();
    m_lobbyOpened.reset(new (std::nothrow) uint8_t[m_lobbyOpenedCapacity]);
    if (!m_lobbyOpened)
        return false;
    if (config.lobbyPlainFamilies && config.lobbyPlainCount) {
        m_lobbyPlainLowest = m_lobbyPlainHighest = config.lobbyPlainFamilies[0];
        for (uint16_t i = 1; i < config.lobbyPlainCount; ++i) {
            if (config.lobbyPlainFamilies[i] < m_lobbyPlainLowest)
                m_lobbyPlainLowest = config.lobbyPlainFamilies[i];
            if (config.lobbyPlainFamilies[i] > m_lobbyPlainHighest)
                m_lobbyPlainHighest = config.lobbyPlainFamilies[i];
        }
        m_lobbyPlainMap.assign(size_t(m_lobbyPlainHighest - m_lobbyPlainLowest) + 1, 0);
        for (uint16_t i = 0; i < config.lobbyPlainCount; ++i)
            m_lobbyPlainMap[config.lobbyPlainFamilies[i] - m_lobbyPlainLowest] = 1;
    }
    return true;
}

bool CNetHub::IsLobbyPlainFamily(uint16_t family) const
{
    return !m_lobbyPlainMap.empty() && family >= m_lobbyPlainLowest && family <= m_lobbyPlainHighest
        && m_lobbyPlainMap[family - m_lobbyPlainLowest] == 1;
}

bool CNetHub::ConnectLobby(const char* hostName, uint16_t port)
{
    if (m_lobby.State() != mtConnection::kClosed)
        return false;
    m_lobbyClosing = 0;
    ++m_lobbyGeneration;
    if (!m_lobby.Connect(hostName, port)) {
        m_lobby.Reset();
        return false;
    }
    m_lobbyState = LobbyConnecting;
    return true;
}

void CNetHub::CloseLobby()
{
    m_lobbyClosing = 1;
    // The frame being committed is dropped with the link once the commit returns.
    if (m_lobbyInCommit)
        return;
    ++m_lobbyGeneration;
    m_lobby.Reset();
}

bool CNetHub::CommitLobbyFrame()
{
    m_lobbyInCommit = 1;
    bool committed = m_lobby.SendRing().Commit();
    m_lobbyInCommit = 0;
    if (m_lobbyClosing) {
        CloseLobby();
        return false;
    }
    if (committed && m_lobby.State() == mtConnection::kConnected && m_lobby.IsIoStep()
        && m_lobby.m_flushOnCommit)
        m_lobby.SendStep();
    return committed;
}

bool CNetHub::GetLobbyLocalAddress(uint32_t& address, uint16_t& port) const
{
    if (m_lobby.State() != mtConnection::kConnected)
        return false;
    address = m_lobby.m_localAddress;
    port = m_lobby.m_localPort;
    return true;
}

void CNetHub::RunLobbyIo()
{
    m_lobby.Step();
}

bool CNetHub::SendLobbyFrame(uint16_t family, const uint8_t* bytes, uint32_t length)
{
    mtFrameView* view = m_lobby.SendRing().Reserve(static_cast<uint16_t>(m_lobbyFrame));
    if (!view)
        return false;
    if (!mtFramePutU16(view, family) || !mtFramePutBytes(view, bytes, static_cast<uint16_t>(length))) {
        m_lobby.SendRing().Cancel();
        return false;
    }
    return CommitLobbyFrame();
}

bool CNetHub::SendToLobby(CPacket& packet)
{
    // Nothing may go out before the link is up: a frame queued while connecting would reach the
    // lobby ahead of the handshake request.
    if (m_lobby.State() != mtConnection::kConnected
        || (m_lobbyState != LobbyPlain && m_lobbyState != LobbyEnciphered))
        return false;
    mtSendRing& ring = m_lobby.SendRing();
    mtFrameView* view = ring.Reserve(static_cast<uint16_t>(m_lobbyFrame));
    if (!view)
        return false;
    m_lobbySerialStream.Open(view->start, view->maximum);
    try {
        packet.Serialise(m_lobbySerialStream);
    } catch (const mtStreamOutputException&) {
        m_lobbySerialStream.Detach();
        ring.Cancel();
        return false;
    }
    uint32_t n = m_lobbySerialStream.Position();
    m_lobbySerialStream.Detach();
    if (m_lobbyManager && !IsLobbyPlainFamily(packet.m_family)) {
        uint8_t* work = m_lobbyWork.get();
        work[0] = 0;
        work[1] = kFamilyEnvelope;
        uint32_t sealed = m_lobbyFrame - 2;
        if (!m_lobbyManager->Encipher(view->start, n, work + 2, sealed)) {
            ring.Cancel();
            return false;
        }
        std::memcpy(view->start, work, sealed + 2);
        n = sealed + 2;
    }
    view->cursor = view->start + n;
    return CommitLobbyFrame();
}

void CNetHub::SendKeepAlive()
{
    CPacket* packet = m_lobbyPool.Get();
    if (!packet)
        return;
    packet->m_family = kFamilyKeepAlive;
    bool sent = SendToLobby(*packet);
    // Given back first, so that the refresh below finds a packet even in a pool of one.
    m_lobbyPool.Release(packet);
    if (sent && m_lobbyManager && m_lobbyManager->m_refreshNeeded)
        RefreshLobbyKey();
}

bool CNetHub::RefreshLobbyKey()
{
    if (!m_lobbyManager || !m_lobbySendKey)
        return false;
    // The new key is drawn aside so that a send that fails leaves the old one in place.
    uint8_t* fresh = m_lobbyFreshKey.get();
    if (!plat::SecureRandom(fresh, m_lobbySendKeyLength))
        return false;
    CPacket* packet = m_lobbyPool.Get();
    if (!packet) {
        std::memset(fresh, 0, m_lobbySendKeyLength);
        return false;
    }
    packet->m_family = kFamilyNewKey;
    CNetOutStream& out = packet->BeginWrite();
    int32_t written = out.WriteBlock(fresh, m_lobbySendKeyLength, 0, CByteStream::kFromCurrent);
    packet->EndWrite();
    bool sent = written == m_lobbySendKeyLength && SendToLobby(*packet);
    m_lobbyPool.Release(packet);
    if (!sent) {
        std::memset(fresh, 0, m_lobbySendKeyLength);
        return false;
    }
    std::memcpy(m_lobbySendKey.get(), fresh, m_lobbySendKeyLength);
    std::memset(fresh, 0, m_lobbySendKeyLength);
    if (m_lobbySendCipher.SetKey(m_lobbySendKey.get(), m_lobbySendKeyLength))
        m_lobbyManager->m_sendSequence = 1;
    m_lobbyManager->m_refreshNeeded = 0;
    return true;
}

bool CNetHub::LobbySendBlocked(mtFrameView* view, uint32_t user, uint32_t attempt)
{
    CNetHub* hub = g_netHub;
    if (!hub || hub->m_lobbyClosing || hub->m_lobby.State() != mtConnection::kConnected)
        return false;
    return hub->m_sink->OnLobbySendBlocked(user, view, attempt);
}

// ---- the lobby step ----

void CNetHub::LobbyStep()
{
    RunLobbyState();
    if (m_lobbyState == LobbyIdle || m_lobby.State() != mtConnection::kClosed)
        return;
    if (m_keepAliveSlot >= 0)
        m_intervals.Disarm(static_cast<uint16_t>(m_keepAliveSlot));
    LobbyState was = m_lobbyState;
    // Idle before the report, so that the sink may connect again from inside it.
    m_lobbyState = LobbyIdle;
    m_lobby.Reset();
    if (was == LobbyPlain || was == LobbyEnciphered)
        m_sink->OnLobbyClosed();
    else if (was == LobbyRequest || was == LobbyAnswerWait)
        m_sink->OnLobbyConnectFailed();
}

void CNetHub::RunLobbyState()
{
    switch (m_lobbyState) {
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

void CNetHub::LobbyUp(LobbyState state)
{
    m_lobbyState = state;
    if (m_keepAliveSlot >= 0)
        m_intervals.Arm(static_cast<uint16_t>(m_keepAliveSlot), m_keepAliveMs, 1);
    m_sink->OnLobbyConnected();
}

void CNetHub::LobbyConnectingStep()
{
    m_lobby.Step();
    int32_t state = m_lobby.State();
    if (state == mtConnection::kConnecting)
        return;
    if (state == mtConnection::kClosed) {
        m_lobbyState = LobbyIdle;
        m_lobby.Reset();
        m_sink->OnLobbyConnectFailed();
        return;
    }
    if (m_lobbyManager)
        m_lobbyState = LobbyRequest;
    else
        LobbyUp(LobbyPlain);
}

void CNetHub::LobbyRequestStep()
{
    uint32_t length = m_lobbyFrame - 2;
    if (!m_lobbyManager->MakeRequest(m_lobbyWork.get(), length)) {
        CloseLobby();
        return;
    }
    m_lobbyState = LobbyAnswerWait;
    if (!SendLobbyFrame(kFamilyRequest, m_lobbyWork.get(), length))
        CloseLobby();
}

void CNetHub::LobbyAnswerWaitStep()
{
    m_lobby.Step();
    mtRecvFrame* frame = nullptr;
    FrameResult got = TakeFrame(m_lobby, frame);
    if (got == kBroken) {
        CloseLobby();
        return;
    }
    if (got == kNoFrame)
        return;
    mtRecvBuffer& in = m_lobby.RecvBuffer();
    uint16_t family = frame->length >= 2 ? GetU16(frame->payload) : 0;
    if (frame->length >= 2 && family == kFamilyKeepAlive) {
        in.ReleaseFrame();
        return;
    }
    if (frame->length < 2 || family != kFamilyAnswer) {
        in.ReleaseFrame();
        CloseLobby();
        return;
    }
    uint32_t length = m_lobbyFrame - 2;
    bool confirmed
        = m_lobbyManager->ConfirmAnswer(frame->payload + 2, frame->length - 2u, m_lobbyWork.get(), length);
    in.ReleaseFrame();
    if (!confirmed) {
        CloseLobby();
        return;
    }
    if (!SendLobbyFrame(kFamilyConfirm, m_lobbyWork.get(), length)) {
        CloseLobby();
        return;
    }
    LobbyUp(LobbyEnciphered);
}

void CNetHub::LobbyEstablishedStep()
{
    m_lobby.Step();
    for (;;) {
        if (m_lobby.State() == mtConnection::kClosed && m_lobby.RecvBuffer().IsEmpty())
            break;
        mtRecvFrame* frame = nullptr;
        FrameResult got = TakeFrame(m_lobby, frame);
        if (got == kBroken) {
            CloseLobby();
            return;
        }
        if (got == kNoFrame)
            break;
        if (!HandleLobbyFrame(frame->payload, frame->length))
            return;
        m_lobby.RecvBuffer().ReleaseFrame();
    }
    if (m_lobbyState != LobbyPlain && m_lobbyState != LobbyEnciphered)
        return;
    if (m_keepAliveSlot >= 0 && m_intervals.IsDue(static_cast<uint16_t>(m_keepAliveSlot)))
        SendKeepAlive();
}

bool CNetHub::HandleLobbyFrame(const uint8_t* payload, uint16_t length)
{
    mtRecvBuffer& in = m_lobby.RecvBuffer();
    auto close = [&] {
        in.ReleaseFrame();
        CloseLobby();
        return false;
    };
    if (length < 2)
        return close();
    uint16_t family = GetU16(payload);
    const uint8_t* message = payload;
    uint32_t messageLength = length;
    if (m_lobbyState == LobbyEnciphered) {
        if (family == kFamilyEnvelope) {
            uint32_t opened = m_lobbyOpenedCapacity;
            if (!m_lobbyManager->Decipher(payload + 2, length - 2u, m_lobbyOpened.get(), opened))
                return close();
            message = m_lobbyOpened.get();
            messageLength = opened;
        } else if (!IsLobbyPlainFamily(family)) {
            return close();
        }
    }
    uint32_t generation = m_lobbyGeneration;
    m_lobbyRecvStream.Open(const_cast<uint8_t*>(message), messageLength);
    try {
        m_lobbyRecvPacket.Attach(m_lobbyRecvStream);
        if (m_lobbyState == LobbyEnciphered && m_lobbyRecvPacket.m_family == kFamilyNewKey) {
            // An empty or oversized key would leave the link unreadable: the link is closed instead.
            if (!m_lobbyManager->InstallPeerKey(m_lobbyRecvPacket.Body(), m_lobbyRecvPacket.BodyLength()))
                CloseLobby();
        } else {
            m_sink->OnLobbyPacket(m_lobbyRecvPacket);
        }
    } catch (const mtStreamInputException&) {
        m_lobbyRecvPacket.Reset();
        m_lobbyRecvStream.Detach();
        return close();
    }
    m_lobbyRecvPacket.Reset();
    m_lobbyRecvStream.Detach();
    // Closed (and perhaps connected again) from inside the report: the frame went with the old link.
    return generation == m_lobbyGeneration;
}
