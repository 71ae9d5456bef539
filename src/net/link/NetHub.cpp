/*
 * Creates the one process-wide hub from the accepted configuration and drives it once per call to
 * Poll. Init sizes the interval table (client idle timers first, then tick, keep-alive and
 * refresh), the slot table, the free-id ring and the acknowledgement matrix, then sets up both
 * links and binds the sink. Poll updates the clock, frees ids whose acknowledgements timed out,
 * accepts, steps every client, runs the key refresh, steps the lobby and reports the tick. The
 * refresh closes the handshake gate while handshakes are in progress, so no client is answered
 * with a key that is about to change.
 */
#include "net/link/NetHub.h"

#include <cstring>
#include <new>

#include "net/socket/CommLib.h"
#include "platform/CRand.h"
#include "platform/Log.h"
#include "platform/Time.h"

// Set only by CreateNetHub after a successful Init, and cleared by DestroyNetHub or by the hub's
// own destructor.
CNetHub* g_netHub = nullptr;

CNetHub::CNetHub() = default;

CNetHub::~CNetHub()
{
    // The listener is closed first so that no connection is accepted while the slots are being
    // reset.
    m_listener.Close();
    for (ClientSlot& slot : m_slots)
        if (slot.connection)
            slot.connection->Reset();
    // Resetting the lobby connection first waits for a connect thread that may still run.
    m_lobby.connection.Reset();
    // The lobby send key is zeroed before its buffer is freed.
    if (m_lobby.sendKey)
        std::memset(m_lobby.sendKey.get(), 0, m_lobby.sendKeyLength);
    // The packet Init took for received messages goes back to the pool it came from.
    if (m_recvPacket)
        m_clientPool.Release(m_recvPacket);
    m_recvPacket = nullptr;
    if (g_netHub == this)
        g_netHub = nullptr;
}

CNetHub* CreateNetHub()
{
    // Only one hub at a time: a second call returns none while the first exists.
    if (g_netHub)
        return nullptr;
    auto* hub = new (std::nothrow) CNetHub;
    if (!hub)
        return nullptr;
    // A failed Init releases the accepted configuration, so a corrected one can be checked again.
    if (!hub->Init()) {
        delete hub;
        ReleaseNetConfig();
        return nullptr;
    }
    g_netHub = hub;
    return hub;
}

void DestroyNetHub()
{
    // Deleting a null hub does nothing, so this is harmless when no hub exists; the configuration
    // is released either way.
    delete g_netHub;
    g_netHub = nullptr;
    ReleaseNetConfig();
}

bool CNetHub::Init()
{
    // Reads the configuration raised by CheckNetConfig; without one, Init fails before touching
    // anything.
    const NetConfig* accepted = AcceptedNetConfig();
    if (!accepted)
        return false;
    const NetConfig& config = *accepted;
    if (!mt_comm_lib_initialize() || !SeedSharedRand())
        return false;
    m_sink = config.eventSink;
    if (!m_sink)
        return false;

    m_capacity = config.clientCapacity;
    m_idleSlots = config.idleTimeout != 0;
    // One interval slot per client for idle timers (so a client's timer index equals its id), plus
    // tick, keep-alive and cipher refresh. The defaults give 5 + 1 + 1 + 1 = 8.
    uint32_t count = (m_idleSlots ? m_capacity : 0u) + (config.ticksPerSecond ? 1u : 0u)
        + (config.lobbyKeepAlive ? 1u : 0u) + (config.clientCipherOn && config.clientKeyRefresh ? 1u : 0u);
    // Slot indices are uint16_t, so the count must stay below 0xFFFF.
    if (count >= 0xFFFF)
        return false;
    if (count) {
        if (!m_intervals.Init(static_cast<uint16_t>(count)))
            return false;
        m_intervalsPresent = 1;
    }
    // Also runs when count is 0; every condition inside is then false, so nothing is armed.
    InitIntervals(config);

    m_clientFrame = ClientMaxFrame(config);
    m_lobby.maxFrame = LobbyMaxFrame(config);

    // Built once: the connections' callbacks keep the slots' addresses.
    m_slots = std::vector<ClientSlot>(m_capacity);
    for (uint16_t id = 0; id < m_capacity; ++id) {
        m_slots[id].hub = this;
        m_slots[id].id = id;
    }
    // One entry more than the ids, so that take == put means empty. With 5 ids, the ring has 6
    // entries and after freeing ids 0 to 4, put is 5 and take is 0.
    m_idRing.assign(size_t(m_capacity) + 1, 0);
    m_idTake = m_idPut = 0;
    for (uint16_t id = 0; id < m_capacity; ++id)
        FreeId(id);
    // Row = departed id, column = the client that still owes an acknowledgement for it.
    m_ackMatrix.assign(size_t(m_capacity) * m_capacity, 0);
    m_ackTimeoutMs = config.departAckTimeout * 1000u;

    if (!InitClientSide(config) || !InitLobbySide(config))
        return false;
    // The sink is bound only after both sides are set up, so its default reports never reach a
    // half-built hub.
    m_sink->BindHub(this);
    m_now = plat::GetTickCount();
    return true;
}

bool CNetHub::SeedSharedRand()
{
    // Every run draws a different shared sequence; keys never come from it, only from the system's
    // random source directly. Whoever needs a known sequence seeds it again after this.
    return plat::SeedRandFromSystem();
}

void CNetHub::InitIntervals(const NetConfig& config)
{
    // Shared slots follow the capacity idle slots. With the defaults, tick is 5, keep-alive 6 and
    // refresh 7.
    uint16_t next = m_idleSlots ? m_capacity : 0;
    if (config.ticksPerSecond) {
        m_tickSlot = static_cast<int16_t>(next++);
        // 1 tick per second gives 1000 ms. Above 1000 ticks the division gives 0, which is raised
        // to 1 ms.
        uint32_t period = 1000u / config.ticksPerSecond;
        m_intervals.Arm(static_cast<uint16_t>(m_tickSlot), period ? period : 1, 1);
    }
    if (config.lobbyKeepAlive) {
        m_keepAliveSlot = static_cast<int16_t>(next++);
        // Only the keep-alive period is stored here; this function arms no timer for it.
        m_lobby.keepAliveMs = config.lobbyKeepAlive * 1000u;
    }
    if (config.clientCipherOn && config.clientKeyRefresh) {
        m_refreshSlot = static_cast<int16_t>(next++);
        m_intervals.Arm(static_cast<uint16_t>(m_refreshSlot), config.clientKeyRefresh * 1000u, 1);
    }
}

bool CNetHub::InitClientSide(const NetConfig& config)
{
    if (!m_listener.InitPool(
            m_capacity, config.clientSendSize, config.clientRecvSize, static_cast<uint16_t>(m_clientFrame)))
        return false;
    m_handshakeDeadlineMs = config.handshakeDeadline * 1000u;
    m_joinDeadlineMs = config.joinDeadline * 1000u;
    m_joinFamilies.assign(
        config.joinFamilies, config.joinFamilies + (config.joinFamilies ? config.joinFamilyCount : 0));

    m_clientMaxMessage = config.clientMaxMessage;
    if (!m_clientPool.Init(config.clientPacketCount ? config.clientPacketCount : 1)
        || !m_clientPool.Fill(config.clientPacketCount, config.clientMaxMessage, true))
        return false;
    // This packet stays out of the pool for the hub's whole life and is reused for every received
    // client message.
    m_recvPacket = static_cast<CClientPacket*>(m_clientPool.Get());
    if (!m_recvPacket)
        return false;
    m_idleTimeoutMs = config.idleTimeout * 1000u;
    // Serialised outgoing messages are written here, so a message longer than clientMaxMessage
    // cannot be serialised.
    m_serialBuffer.reset(new (std::nothrow) uint8_t[config.clientMaxMessage]);
    if (!m_serialBuffer)
        return false;

    if (config.clientCipherOn) {
        m_cipherTable = std::make_unique<CClientCipherTable>();
        if (!m_cipherTable->Init(m_capacity, config.clientFixedKey, config.clientFixedKeyLength,
                config.clientSendKeyLength, config.clientPeerKeyCapacity, config.clientMaxMessage,
                config.clientPlainFamilies, config.clientPlainCount))
            return false;
        m_envelope.reset(new (std::nothrow) uint8_t[m_clientFrame]);
        mtCipherManager* manager = m_cipherTable->GetManager(0);
        // The opened-message buffer is sized from client 0's manager work buffer, with at least 1
        // byte allocated.
        m_openedCapacity = manager ? manager->WorkBufferSize() : 0;
        m_openedMessage.reset(new (std::nothrow) uint8_t[m_openedCapacity ? m_openedCapacity : 1]);
        // Same as the handshake term of ClientMaxFrame (50 with the defaults), so any deferred
        // request that fits a frame fits here.
        m_deferredCapacity
            = RoundUp8(uint32_t(config.clientPeerKeyCapacity) + config.clientSendKeyLength + 10) + 2;
        for (ClientSlot& slot : m_slots) {
            slot.deferred.reset(new (std::nothrow) uint8_t[m_deferredCapacity]());
            if (!slot.deferred)
                return false;
        }
        // Allocation failures of the envelope and opened buffers, and a missing manager, are
        // caught here after the slot loop.
        if (!m_envelope || !m_openedMessage || !manager)
            return false;
    }
    return true;
}

void CNetHub::Poll()
{
    // The hub is not re-entered from its own reports.
    if (m_inPoll) {
        plat::WriteLogLine("[NetHub] a poll started from inside a hub report was ignored");
        return;
    }
    m_inPoll = 1;
    // Intervals are sampled once per poll, so every IsDue check in this poll sees the same moment.
    if (m_intervalsPresent)
        m_intervals.Sample();
    m_now = plat::GetTickCount();
    // Ids whose acknowledgement time ran out are free again before anyone asks for one.
    AckTimeoutStep();
    AcceptStep();
    for (uint16_t id = 0; id < m_capacity; ++id)
        if (m_slots[id].connection)
            StepClient(id);
    if (m_cipherTable)
        KeyRefreshStep();
    // The lobby is stepped after all clients, and the tick report comes last, after all traffic of
    // this poll.
    LobbyStep();
    if (m_tickSlot >= 0 && m_intervals.IsDue(static_cast<uint16_t>(m_tickSlot)))
        m_sink->OnTick();
    m_inPoll = 0;
}

void CNetHub::KeyRefreshStep()
{
    // Two phases. While handshakes are allowed, a requested refresh or a due timer refreshes at
    // once if no handshake is in progress; otherwise it closes the gate.
    if (m_handshakesAllowed) {
        if (!m_cipherTable->m_refreshRequested
            && !(m_refreshSlot >= 0 && m_intervals.IsDue(static_cast<uint16_t>(m_refreshSlot))))
            return;
        if (m_handshakesInProgress == 0) {
            m_cipherTable->RefreshSendKey(*this);
        } else {
            // A refresh between a client's answer (old key) and its confirmation would leave that
            // client with a key we no longer use: new requests wait until the refresh is done.
            m_handshakesAllowed = 0;
        }
        return;
    }
    // Gate closed: waits until the last handshake in progress has ended, then refreshes and
    // reopens; deferred clients are answered by StepDeferred in a later poll.
    if (m_handshakesInProgress == 0) {
        m_cipherTable->RefreshSendKey(*this);
        m_handshakesAllowed = 1;
    }
}
