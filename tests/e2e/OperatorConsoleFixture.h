#pragma once
// The operator program in process, made by the program's own composition (program/Program.h), on a
// window system the test chooses, with the stepped test clock,
// the test lobby on a loopback port and scripted players joining over loopback. The interface is
// driven through the scripted input devices; every frame moves the clock one frame step and lets
// each player do its duties.
#include "support/ClientPort.h"
#include "support/AppInFolder.h"
#include "support/TempDir.h"

#include "app/Input.h"
#include "app/TarnServerApp.h"
#include "app/ServerCore.h"
#include "area/AreaCtrl.h"
#include "area/AreaData.h"
#include "area/AreaStore.h"
#include "area/SaveFiles.h"
#include "data/SystemSettings.h"
#include "data/TextTable.h"
#include "game/flow/GameServices.h"
#include "platform/Time.h"
#include "platform/input/InputBackend.h"
#include "platform/window/NullWindowSystem.h"
#include "platform/window/WindowMessages.h"
#include "platform/window/WindowSystem.h"
#include "program/Program.h"
#include "ui/console/MainMenuHooks.h"
#include "ui/console/MainMenuScreen.h"
#include "ui/boxes/MessageBox.h"
#include "ui/console/PlayerInfoDialog.h"
#include "ui/console/ServerControlWindow.h"
#include "ui/common/WaitBox.h"
#include "ui/window/UiFrame.h"
#include "ui/window/WindowBase.h"

#include "client/ScriptedGamePlayer.h"
#include "client/ScriptedPlayer.h"
#include "lobby/LoginLobby.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>
#include "support/BuildPaths.h"

namespace operator_e2e {

using Clock = std::chrono::steady_clock;

// The real-time bounds stretch under the race detector, which slows the program many times over.
#if defined(__SANITIZE_THREAD__)
constexpr int kRealTimeScale = 10;
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
constexpr int kRealTimeScale = 10;
#else
constexpr int kRealTimeScale = 1;
#endif
#else
constexpr int kRealTimeScale = 1;
#endif

using e2e_ports::FreeClientPort;

// Shown and in its running phase.
inline bool Running(const CWindowBase* w)
{
    return w != nullptr && w->currentPhase == w->runningPhase;
}

// Gone, or on its way out (closed, or fading out).
inline bool Closing(const CWindowBase* w)
{
    return w == nullptr || w->state == WINDOW_CLOSED || w->currentPhase == w->closingPhase;
}

// The message box the window shows with this text, once it runs.
inline CMessageBox* BoxWith(const CWindowBase* owner, int32_t text)
{
    auto* box = dynamic_cast<CMessageBox*>(owner->messageBoxChild);
    return box != nullptr && Running(box) && box->Text() == GetText(text) ? box : nullptr;
}

// A clock that goes on from a reading of the test's clock at the pace of real time.
class RealPaceClock : public plat::IClock {
public:
    explicit RealPaceClock(uint32_t from)
        : m_from(from)
    {
    }
    uint32_t Now() override
    {
        const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - m_start).count();
        return m_from + static_cast<uint32_t>(ms);
    }

private:
    const uint32_t m_from;
    const Clock::time_point m_start = Clock::now();
};

// One scripted player: its link and the game-side script over it.
struct Member {
    std::string name;
    peers::ScriptedClient client;
    peers::ScriptedPlayer admission { client };
    std::unique_ptr<peers::ScriptedGamePlayer> game;

    bool Heard(uint8_t speaker, const std::string& text) const
    {
        const auto& chats = game->Chats();
        return std::find(chats.begin(), chats.end(), std::make_pair(speaker, text)) != chats.end();
    }
};

class OperatorConsole : public ::testing::Test {
protected:
    static constexpr uint32_t kFrameMs = 17;
    static constexpr uint32_t kRealFrameMs = 33;

    // The window system the program runs on; null when it cannot be made (the test skips).
    virtual std::unique_ptr<IWindowSystem> MakeWindowSystem() = 0;

    void SetUp() override
    {
        PrepareRunFolder();
        StartProgram();
    }

    // The run folder from the build's template and data set, with the lobby and the client port in
    // its profile; the test's clock installed.
    void PrepareRunFolder()
    {
        namespace fs = std::filesystem;
        const std::string build = BinaryDir();
        fs::copy(build + "/run-template", dir.Path(), fs::copy_options::recursive);
        fs::copy(build + "/data", dir.File("data"), fs::copy_options::recursive);
        ASSERT_TRUE(lobby.Listen());
        clientPort = FreeClientPort();
        std::ofstream(dir.File("profile.ini")) << "[VELDRAN]\nPORT=" << clientPort << "\nLOBBY_HOST=127.0.0.1\nLOBBY_PORT="
                                               << lobby.Port() << "\n";
        previousDirectory = fs::current_path();
        fs::current_path(dir.Path());
        SetSaveDirectory(dir.File("save"));
        ReadIdentifier();
        plat::SetClock(&clock);
    }

    // The program's composition and application made and started in the run directory, as the
    // operator road of main.cpp does it (the test drives the frames itself).
    void StartProgram()
    {
        plat::input::GetScriptedInput().ReleaseAllKeys();
        for (int b = 0; b < 3; ++b)
            plat::input::GetScriptedInput().SetButton(b, false);

        services = std::make_unique<CProgramServices>();
        operatorServices = std::make_unique<COperatorServices>();
        window = MakeWindowSystem();
        if (!window)
            GTEST_SKIP() << skipReason;
        app = std::make_unique<CTarnServerApp>(window.get());
        KeepAppInFolder(*app, dir.Path());
        ASSERT_TRUE(app->InitInstance());
        UseScriptedInput();
    }

    void TearDown() override
    {
        StopProgram();
        plat::SetClock(nullptr);
        SetSaveDirectory("");
        GetSystemSettings().Reset();
        GetSystemSettings().SetDirectory("");
        std::filesystem::current_path(previousDirectory);
    }

    // The application and the composition gone in main.cpp's order; the run directory stays.
    void StopProgram()
    {
        if (lobbyThread.joinable())
            lobbyThread.join();
        members.clear();
        app.reset();
        window.reset();
        operatorServices.reset();
        services.reset();
    }

    // Frames until the program's loop ends; false when it did not end in time.
    bool RunUntilEnded(int realMs = 60000)
    {
        const auto end = Clock::now() + std::chrono::milliseconds(static_cast<int64_t>(realMs) * kRealTimeScale);
        int code = -1;
        bool ended = false;
        while (!ended && Clock::now() < end) {
            clock.Advance(kFrameMs);
            ended = !app->RunOnce(&code);
            for (auto& m : members)
                if (m->game)
                    m->game->Pump(0);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return ended;
    }

    // A new program on the same files with the system settings read afresh, once the old one is
    // gone. The scripted players are gone with the old program.
    void Restart()
    {
        StopProgram();
        GetSystemSettings().Reset();
        ReadIdentifier();
        StartProgram();
    }

    // The session ends (a logout: nobody is asked, an open area stops first), then a new program
    // starts on the same files. False when the loop did not end in time.
    bool RestartAfterSessionEnd(int realMs = 60000)
    {
        CNullWindowSystem::RequestSessionEnd();
        if (!RunUntilEnded(realMs))
            return false;
        Restart();
        return app != nullptr;
    }

    // The program reads the scripted devices whatever window system shows its frames.
    void UseScriptedInput()
    {
        if (g_pInput != nullptr)
            g_pInput->Init(std::shared_ptr<plat::input::InputBackend>(&plat::input::GetScriptedInput(),
                                                                    [](plat::input::InputBackend*) { }));
    }

    void ReadIdentifier()
    {
        CSystemSettings& settings = GetSystemSettings();
        {
            plat::LockGuard lock(settings.lock);
            settings.SetDirectory(dir.Path());
            settings.Load();
        }
        CAreaData area;
        ASSERT_EQ(area.LoadAreaData(0), 1) << area.GetLoadFailure();
        identifier[0] = area.identifier[0];
        identifier[1] = area.identifier[1];
    }

    // From here on the program runs as it does for real: its clock follows real time from where the
    // test's clock stands, so the game's frames take 33 real milliseconds, and each frame of the
    // test is a pass of the loop (the interface drawn) 33 real milliseconds after the one before.
    void RunAtRealPace()
    {
        realClock = std::make_unique<RealPaceClock>(clock.Now());
        plat::SetClock(realClock.get());
        loopEvery = 1;
        lastPass = Clock::now();
    }

    // One loop pass with the clock `stepMs` further, then each player takes what came. With
    // `loopEvery` above 1 only every so many frames run the loop (and draw the interface); the
    // others move the clock alone, which the game's own thread follows.
    void Frame(uint32_t stepMs = kFrameMs)
    {
        if (realClock) {
            std::this_thread::sleep_until(lastPass + std::chrono::milliseconds(kRealFrameMs));
            lastPass = Clock::now();
        } else {
            clock.Advance(stepMs);
        }
        int code = -1;
        if (++framesStepped % loopEvery == 0) {
            ASSERT_TRUE(app->RunOnce(&code)) << "the loop ended with " << code;
        }
        for (auto& m : members)
            if (m->game)
                m->game->Pump(0);
    }
    void Frames(int n)
    {
        for (int i = 0; i < n; ++i)
            Frame();
    }
    // Frames until `done` holds; false after `realMs` of real time times kRealTimeScale (a generous
    // bound for a loaded machine: the condition, not the time, is what the tests check).
    bool Until(const std::function<bool()>& done, int realMs = 60000, uint32_t stepMs = kFrameMs)
    {
        const auto end = Clock::now() + std::chrono::milliseconds(static_cast<int64_t>(realMs) * kRealTimeScale);
        while (!done()) {
            if (Clock::now() > end || HasFatalFailure())
                return false;
            Frame(stepMs);
            // The network and game threads get their turn between the frames.
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }

    // The running main menu after the logos and the boot screen.
    CMainMenuScreen* RunningMenu()
    {
        Until([] { return g_pMainMenuScreen != nullptr; }, 120000, 250);
        CMainMenuScreen* s = g_pMainMenuScreen;
        Until([s] { return s == nullptr || s->currentPhase == MainMenuRunningPhase; }, 60000);
        return s;
    }

    // Slot 0's area hosted from the console opened by its main menu icon; the test lobby must serve.
    void HostSlotZero()
    {
        CMainMenuScreen* menu = RunningMenu();
        ASSERT_TRUE(menu != nullptr && menu->currentPhase == MainMenuRunningPhase);
        ClickIcon(menu, MENU_ICON_CONTROL);
        ASSERT_TRUE(Until([] { return g_pServerControlWindow != nullptr; }));
        g_pServerControlWindow->StartArea(0, "");
        ASSERT_TRUE(Until([] { return g_pServerWaitBox != nullptr; }));
        ASSERT_TRUE(Until([] { return Closing(g_pServerWaitBox); }));
    }

    void MouseTo(int32_t x, int32_t y) { plat::input::GetScriptedInput().SetCursor(x, y); }
    // The left button goes down for a frame and up for the next.
    void Click(int32_t x, int32_t y)
    {
        MouseTo(x, y);
        plat::input::GetScriptedInput().SetButton(0, true);
        Frame();
        plat::input::GetScriptedInput().SetButton(0, false);
        Frame();
    }
    void ClickControl(const CWindowBase* w, const CControl* c)
    {
        Click(::ui::Trunc(w->clientX + c->x) + c->width / 2, ::ui::Trunc(w->clientY + c->y) + c->height / 2);
    }
    // Controls of a window's menu bar sit at (window x + 2, window y + 21).
    void ClickMenuControl(const CWindowBase* w, const CControl* c)
    {
        Click(::ui::Trunc(w->x + 2 + c->x) + c->width / 2, ::ui::Trunc(w->y + 21 + c->y) + c->height / 2);
    }
    // The middle of main menu icon k on screen (the scene's 512 x 384 space, y up).
    void ClickIcon(const CMainMenuScreen* s, int32_t k)
    {
        const MainMenuSprite& sprite = s->sprites[CMainMenuScreen::kFirstIcon + k];
        const float sx = (sprite.v[0].x + sprite.v[5].x) / 2, sy = (sprite.v[0].y + sprite.v[5].y) / 2;
        Click(static_cast<int32_t>((sx - 256.0f) * 800.0f / 512.0f + 400.0f),
              static_cast<int32_t>(300.0f - (sy - 192.0f) * 600.0f / 384.0f));
    }
    // Characters as the frame window receives them.
    void Type(const std::string& text)
    {
        for (unsigned char c : text)
            window->PostMessage({ WM_CHAR, c, 0 });
        Frame();
    }

    void ServeLobby()
    {
        lobbyThread = std::thread([this] { served = lobby.ServeLogin({}, 60000); });
    }

    // A player admitted that reported its character (`block`, when given, is the block it
    // reports); its join goes on as frames run.
    Member& AdmitAndReport(const std::string& name, const peers::PeerCharacterBlock* block = nullptr)
    {
        members.push_back(std::make_unique<Member>());
        Member& m = *members.back();
        m.name = name;
        m.client.SetPump(admissionPump);
        EXPECT_TRUE(m.client.Connect(clientPort)) << name;
        EXPECT_TRUE(m.client.Handshake()) << name;
        const std::vector<uint16_t> admitted = m.admission.Admit(identifier[0], identifier[1]);
        // From here on the member's own duties pump its link, within the frames.
        m.client.SetPump({});
        EXPECT_FALSE(admitted.empty());
        if (!admitted.empty()) {
            EXPECT_EQ(admitted.back(), 0x7007) << name;
        }
        m.game = std::make_unique<peers::ScriptedGamePlayer>(m.client);
        m.game->Character().name = name;
        if (block != nullptr)
            m.game->Character().block = *block;
        EXPECT_TRUE(m.game->SendCharacterReport());
        return m;
    }
    // A player admitted and joined through the game-packet family, the others doing their duties
    // meanwhile.
    Member& Join(const std::string& name, const peers::PeerCharacterBlock* block = nullptr)
    {
        Member& m = AdmitAndReport(name, block);
        EXPECT_TRUE(Until([&] { return m.game->Received(peers::kGameAnswerFamily, peers::kCodeRoster); })) << name;
        EXPECT_TRUE(m.game->SendJoinReady());
        EXPECT_TRUE(Until([&] { return m.game->Received(peers::kGameAnswerFamily, peers::kCodeJoinAccepted); })) << name;
        return m;
    }

    // The names in the area's player slots, in slot order, empty for a free slot.
    std::vector<std::string> SlotNames()
    {
        std::vector<std::string> names;
        CClientSlotTable& table = GetAreaStore()->clientSlots;
        table.Lock();
        for (int i = 0; i < CClientSlotTable::kPlayerSlots; ++i) {
            const CClientSlot& slot = table.Player(i);
            names.push_back(slot.inUse != 0 ? std::string(slot.name) : std::string());
        }
        table.Unlock();
        return names;
    }

    TempDir dir;
    std::string skipReason = "no window system";
    plat::TestClock clock { 0xFFFF0000u };
    peers::LoginLobby lobby;
    std::thread lobbyThread;
    bool served = false;
    uint16_t clientPort = 0;
    uint32_t identifier[2] = {};
    std::vector<std::unique_ptr<Member>> members;
    // A test whose checks are all the game's and the links' may run the loop (whose drawing is
    // most of a frame's cost) less often.
    uint32_t loopEvery = 1;
    uint32_t framesStepped = 0;
    // Set by RunAtRealPace: the program's clock, and when the test's last frame began.
    std::unique_ptr<RealPaceClock> realClock;
    Clock::time_point lastPass;
    // What a new member's link runs while it waits for its handshake and admission (none: the
    // game's frames go at their own pace meanwhile, and the other members wait).
    peers::Pump admissionPump;

    std::unique_ptr<CProgramServices> services;
    std::unique_ptr<COperatorServices> operatorServices;
    std::unique_ptr<IWindowSystem> window;
    std::unique_ptr<CTarnServerApp> app;

private:
    std::filesystem::path previousDirectory;
};

} // namespace operator_e2e
