#pragma once
// A message hub over the recording doubles, with the game task list, a stepped clock, the area
// store open, the operator's windows and the log lines captured.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/TaskList.h"
#include "data/TextTable.h"
#include "support/TempDir.h"
#include "area/AreaData.h"
#include "area/AreaStore.h"
#include "data/SystemSettings.h"
#include "messages/HubDoubles.h"
#include "net/messages/MessageFamilies.h"
#include "net/messages/MessageHub.h"
#include "platform/Cp932.h"
#include "platform/Log.h"
#include "platform/Time.h"

class MessageHubFixture : public ::testing::Test {
protected:
    MessageHubFixture()
        : scoped(&clock)
    {
        // Texts named after their numbers, so that a log line tells which entry it was.
        std::vector<std::string> texts(600);
        for (size_t i = 0; i < texts.size(); ++i)
            texts[i] = "text" + std::to_string(i);
        WriteTextTable(dir.File("text.bin"), texts);
        textTable.Load(dir.File("text.bin"));
        list.SetSleepFunction([](uint32_t) {});
        list.Init();
        g_pUiServices = &ui;
        g_pEditorServices = &editor;
        plat::SetLogSink([this](std::string_view line) { logs.emplace_back(line); });
        CAreaStore* store = GetAreaStore();
        store->ReleaseAreas();
        store->Reset();
        store->mode = 0;
        store->SetPassword(nullptr);
        store->GetArea()->identifier[0] = 0x11223344u;
        store->GetArea()->identifier[1] = 0x80000001u;
        GetSystemSettings().SetServerName("");
        hub.Init(5);
    }
    ~MessageHubFixture() override
    {
        plat::SetLogSink({});
        g_pUiServices = nullptr;
        g_pEditorServices = nullptr;
        GetAreaStore()->SetPassword(nullptr);
        GetAreaStore()->mode = 2;
        GetSystemSettings().SetServerName("");
        list.DeleteAll();
    }

    // A received message: the family, then the body, as the network hub hands it over.
    void Receive(uint16_t clientId, uint16_t family, std::vector<uint8_t> body = {})
    {
        std::vector<uint8_t> frame = { static_cast<uint8_t>(family >> 8), static_cast<uint8_t>(family) };
        frame.insert(frame.end(), body.begin(), body.end());
        CNetInStream in;
        in.Open(frame.data(), static_cast<uint32_t>(frame.size()));
        CClientPacket packet;
        packet.Attach(in);
        packet.m_clientId = clientId;
        hub.Dispatch(packet, clientId);
    }
    static std::vector<uint8_t> Code(int16_t code)
    {
        return { static_cast<uint8_t>(static_cast<uint16_t>(code) >> 8), static_cast<uint8_t>(code) };
    }
    // An accepted client (the control window stands open over an open area).
    void Accept(uint16_t clientId) { ASSERT_TRUE(hub.OnClientAccept(clientId)); }

    void AddTask(uint16_t id)
    {
        auto* task = new CTask;
        task->id = id;
        task->stateFunction = TaskNoop;
        list.AddTask(task);
    }
    void RemoveTask(uint16_t id)
    {
        if (CTask* task = list.FindTask(id))
            list.DeleteTaskNow(task);
    }
    // The game's tasks that let every family through the gate.
    void OpenGameGate()
    {
        ui.controlWindow = true;
        game.mainTask = game.published = true;
        for (uint16_t id : { 10008, 10009, 10014 })
            AddTask(id);
    }
    void Frames(int n)
    {
        for (int i = 0; i < n; ++i)
            hub.Update();
    }
    static std::string Sjis(const char* utf8) { return plat::FromUtf8(utf8); }
    static std::string Text(int32_t n) { return "text" + std::to_string(n); }

    TempDir dir;
    CTextTable textTable;
    plat::TestClock clock;
    plat::ScopedClock scoped;
    CGameTaskList list;
    CallJournal journal;
    HubUi ui { &journal };
    FakeEditor editor { &journal };
    FakeHubGame game;
    RecordingNetwork net;
    CMessageHub hub { game, net };
    std::vector<std::string> logs;
};
