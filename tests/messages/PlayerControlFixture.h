#pragma once
// Three active players (keys 1, 2, 3) of the game's client manager under a message hub whose
// network records every message, with numbered texts and the log captured.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "app/TaskList.h"
#include "area/AreaStore.h"
#include "data/TextTable.h"
#include "game/flow/AreaModeCtrl.h"
#include "game/flow/ClientManager.h"
#include "game/players/Player.h"
#include "link/Wire.h"
#include "messages/HubDoubles.h"
#include "net/messages/MessageFamilies.h"
#include "net/messages/MessageHub.h"
#include "net/messages/PlayerControlFamily.h"
#include "net/messages/ProgramHubGame.h"
#include "platform/Log.h"
#include "support/TempDir.h"
#include "support/seams/AreaGameServicesBase.h"

class PlayerControlTest : public ::testing::Test {
protected:
    PlayerControlTest()
    {
        std::vector<std::string> texts(600);
        for (size_t i = 0; i < texts.size(); ++i)
            texts[i] = "text" + std::to_string(i);
        texts[579] = "%s missed";
        WriteTextTable(dir.File("text.bin"), texts);
        textTable.Load(dir.File("text.bin"));
        GetAreaStore()->ReleaseAreas();
        GetAreaStore()->Reset();
        tasks.Init();
        tasks.SetSleepFunction([](uint32_t) {});
        g_pClientManager = &clients;
        g_pAreaModeCtrl = &modes;
        plat::SetLogSink([this](std::string_view line) { logs.emplace_back(line); });
        hub.Init(5);
        g_pGameMessageSender = &hub;
        for (uint16_t key = 1; key <= 3; ++key) {
            int32_t slot = clients.AddPlayer(-1, key);
            CPlayer* player = clients.GetConnectedPlayerBySlot(slot);
            clients.ActivatePlayer(player);
            player->combatUnit.idByte = static_cast<uint8_t>(key);
            std::snprintf(player->playerName, sizeof player->playerName, "P%u", key);
            players.push_back(player);
        }
        // The party's skill list that the joins send is not these tests' concern.
        net.sent.clear();
    }
    ~PlayerControlTest() override
    {
        plat::SetLogSink({});
        g_pGameMessageSender = nullptr;
        tasks.DeleteAll();
        g_pClientManager = nullptr;
        g_pAreaModeCtrl = nullptr;
        GetAreaStore()->ReleaseAreas();
        GetAreaStore()->Reset();
    }

    // A message of the family from the client: the code, then the body.
    void Receive(uint16_t clientId, int16_t code, const peers::Bytes& body = {})
    {
        std::vector<uint8_t> frame = { 0x70, 0x15, static_cast<uint8_t>(static_cast<uint16_t>(code) >> 8),
                                       static_cast<uint8_t>(code) };
        frame.insert(frame.end(), body.begin(), body.end());
        CNetInStream in;
        in.Open(frame.data(), static_cast<uint32_t>(frame.size()));
        CClientPacket packet;
        packet.Attach(in);
        packet.m_clientId = clientId;
        hub.FamilyHandler(MSG_AD_PLAYER_CONTROL)->Dispatch(packet, clientId);
    }
    static int16_t CodeOf(const SentPacket& p)
    {
        return p.body.size() < 2 ? -1 : static_cast<int16_t>(p.body[0] << 8 | p.body[1]);
    }
    // The messages of the code sent so far, in order.
    std::vector<SentPacket> Sent(int16_t code) const
    {
        std::vector<SentPacket> out;
        for (const SentPacket& p : net.sent)
            if (p.family == MSG_AD_PLAYER_CONTROL && CodeOf(p) == code)
                out.push_back(p);
        return out;
    }
    static std::vector<uint8_t> Body(const SentPacket& p) { return { p.body.begin() + 2, p.body.end() }; }
    CPlayerControlHandler& Handler() { return *g_pPlayerControlHandler; }

    // The area code's game seam, for handlers that reach placed objects.
    ScopedAreaGameBase areaGame;
    TempDir dir;
    CTextTable textTable;
    CGameTaskList tasks;
    CClientManager clients;
    CAreaModeCtrl modes;
    CProgramHubGame game;
    RecordingNetwork net;
    CMessageHub hub { game, net };
    std::vector<CPlayer*> players;
    std::vector<std::string> logs;
};

using Ids = std::vector<uint16_t>;
