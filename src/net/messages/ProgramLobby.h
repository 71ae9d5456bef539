#pragma once
// The program's lobby client: the lobby link over the hosted area, the system and profile
// settings and the message hub's game, which also answers the lobby tasks' questions.
#include <functional>

#include "net/lobby/LobbyArea.h"
#include "net/lobby/LobbyClient.h"
#include "net/lobby/LobbyTasks.h"

class IHubGame;

class CProgramLobby : public ILobbyArea, public ILobbyTaskHost {
public:
    explicit CProgramLobby(IHubGame& game) : m_game(game) { }

    const char* ServerNameField() override;
    LobbyAreaInfo AreaInfo() override;
    const CAreaHallOfFame& HallOfFame() override;
    const CNGWordList& NGWords() override;
    int16_t ClientEntryCount() override;

    std::string LobbyHost() override;
    uint16_t LobbyPort() override;
    uint16_t ClientPort() override;
    bool SaveDigestFailed() override;
    void SetAreaPublished() override;
    int32_t QueuedClientCount() override;
    // The login was given up with no client waiting: a viewer in the slot goes back to state 1.
    void SettleViewer() override;

    // Set when the login listed the area, for the area main task.
    bool Published() const { return m_published; }

private:
    IHubGame& m_game;
    bool m_published = false;
};

// The lobby client with its program seams; installs them as the lobby tasks' host while it lives.
// While it lives, a failed integrity check of the hosted area tells the lobby the server name
// (0x7873) before the program ends.
class CProgramLobbyClient : public CLobbyClient {
public:
    explicit CProgramLobbyClient(IHubGame& game);
    ~CProgramLobbyClient() override;

    CProgramLobby& Program() { return m_program; }

private:
    CProgramLobby m_program;
    std::function<void()> m_integrityFailure;
};
