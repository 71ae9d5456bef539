#pragma once
// A network with a message hub and nothing behind it. Tests choose whether the server socket task
// runs and whether a join or leave waits, and read which clients were closed.
#include <cstdint>
#include <vector>

#include "app/services/NetServices.h"
#include "support/seams/NetServicesBase.h"

namespace game_test {

class StubNet : public NetServicesBase {
public:
    bool HasServerSocketTask() override { return socketTask; }
    bool HasMessageHub() override { return true; }
    void CreateServerSocketTask() override { }
    bool ListenForClients(uint16_t) override { return true; }
    void CloseClient(uint16_t id) override { closed.push_back(id); }
    void SendChat(uint8_t, const char*) override { }
    void PingClients() override { }
    void RetryLobbyLogin() override { }
    void CancelLobbyLogin() override { }
    bool HasQueuedJoinOrLeave() override { return joinQueued; }

    bool socketTask = true;
    bool joinQueued = false;
    std::vector<uint16_t> closed;
};

} // namespace game_test
