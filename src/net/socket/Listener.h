#pragma once
// The client link's listening socket with a fixed pool of pre-built connections.
#include <cstdint>
#include <memory>
#include <vector>

#include "net/socket/Connection.h"

class mtListener {
public:
    mtListener() = default;
    ~mtListener();
    mtListener(const mtListener&) = delete;
    mtListener& operator=(const mtListener&) = delete;

    bool InitPool(uint16_t count, uint32_t sendSize, uint32_t recvSize, uint16_t maxFrame);
    bool Listen(const char* address, uint16_t port);
    mtConnection* Accept();
    void GiveBack(mtConnection* connection);
    void Close();

    bool IsListening() const { return m_listening != 0; }
    int Socket() const { return m_socket; }
    // The port actually bound (for a listen on port 0); 0 when not listening.
    uint16_t BoundPort() const;
    int32_t PoolTop() const { return m_top; }

private:
    uint16_t m_count = 0;
    uint32_t m_sendSize = 0;
    uint32_t m_recvSize = 0;
    int32_t m_capacity = 0;
    std::vector<std::unique_ptr<mtConnection>> m_owned;
    std::vector<mtConnection*> m_pool;
    int32_t m_top = -1;
    int m_socket = -1;
    uint8_t m_listening = 0;
};

// Accept errors after which the listener stays usable: the connection was lost before it was
// taken, or the process ran short of descriptors or memory for a moment.
bool mtIsTransientAcceptError(int err);
