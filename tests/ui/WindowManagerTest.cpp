// The window manager's step on a bare device: raising and focusing by clicks with owners and modal
// children, what blocks a raise, deletion of closed windows, keeping windows on screen after a mode
// change, and the interface lock while the editor's select panel exists.
#include "UiTestEnv.h"

#include "app/services/EditorServices.h"
#include "app/services/UiServices.h"
#include "ui/window/WindowManager.h"

#include <atomic>
#include <functional>
#include <future>
#include <map>
#include <string>
#include <thread>
#include "support/WaitUntil.h"
#include "support/seams/EditorServicesBase.h"

namespace {

// The root: not interactive, so clicks never raise it.
class InertRootWindow : public CWindowBase {
public:
    void Open() override
    {
        runningPhase = EmptyHook;
        CWindowBase::Open();
        interactive = 0;
        state = WINDOW_SHOWN;
        SetSize(800, 600);
        MoveTo(0, 0);
    }
};

class WindowManager : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterOverlays();
        manager = CreateWindowManagerTask();
        ASSERT_NE(manager, nullptr);
        root = new InertRootWindow();
        manager->SetRootWindow(root);
    }
    void TearDown() override { RegisterOverlayWindowMakers({}); }
    virtual void RegisterOverlays() { }

    // A window opened at (x, y), fully open unless `fading`.
    TestWindow* Open(const std::string& name, float x, float y, CWindowBase* owner = nullptr, bool fading = false)
    {
        auto* w = new TestWindow(fading);
        w->caption = nullptr;
        w->owner = owner;
        manager->OpenWindow(w, 0);
        w->MoveTo(x, y);
        if (!fading)
            EndOpening(w);
        names[w] = name;
        return w;
    }
    std::string Order() const
    {
        std::string out;
        for (CWindowBase* w : manager->windows)
            out += (w == root ? std::string("root") : names.at(w)) + " ";
        return out;
    }
    void Frame(int32_t x, int32_t y, bool left)
    {
        env.Mouse(x, y, left);
        manager->Step();
    }
    void Click(int32_t x, int32_t y)
    {
        Frame(x, y, true);
        Frame(x, y, false);
    }

    UiTestEnv env;
    CWindowManager* manager = nullptr;
    InertRootWindow* root = nullptr;
    std::map<const CWindowBase*, std::string> names;
};

TEST_F(WindowManager, AClickRaisesOwnersTheWindowAndItsModalChain)
{
    struct Case {
        const char* what;
        std::function<void(TestWindow* hit)> links;
        const char* order;
        const char* focus;
    };
    // The hit window H lies at the bottom; every other window sits over it but away from the click.
    TestWindow* h = nullptr;
    auto make = [&](const char* name, CWindowBase* owner = nullptr) { return Open(name, 500, 300, owner); };
    const Case cases[] = {
        { "owners", [&](TestWindow* hit) {
              TestWindow* oo = make("OO");
              TestWindow* o = make("O", oo);
              hit->owner = o;
              make("X");
          }, "root X OO O H ", "H" },
        { "message box", [&](TestWindow* hit) { hit->messageBoxChild = make("M", hit); make("X"); },
          "root X H M ", "M" },
        { "dialog chain", [&](TestWindow* hit) {
              TestWindow* e = make("E");
              TestWindow* d = make("D", hit);
              e->owner = d;
              d->dialogChild = e;
              hit->dialogChild = d;
              e->messageBoxChild = make("EM", e);
              make("X");
          }, "root X H D E EM ", "EM" },
        { "dialog with its box", [&](TestWindow* hit) {
              TestWindow* d = make("D", hit);
              hit->dialogChild = d;
              d->messageBoxChild = make("DM", d);
              make("X");
          }, "root X H D DM ", "DM" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (CWindowBase* w : manager->windows)
            if (w != root)
                w->state = WINDOW_CLOSED;
        Frame(0, 0, false);
        ASSERT_EQ(manager->windows.size(), 1u);
        h = Open("H", 10, 10);
        c.links(h);
        Click(20, 50);
        EXPECT_EQ(Order(), c.order);
        ASSERT_NE(manager->focusedWindow, nullptr);
        EXPECT_EQ(names[manager->focusedWindow], c.focus);
        EXPECT_EQ(manager->focusedWindow->focused, 1);
        // The click reached the focused window.
        EXPECT_EQ(static_cast<TestWindow*>(manager->focusedWindow)->leftDowns, 1);
    }
}

TEST_F(WindowManager, WhatAClickDoesNotRaise)
{
    TestWindow* focused = Open("F", 400, 300);
    TestWindow* fading = Open("fading", 10, 10, nullptr, true);
    TestWindow* top = Open("top", 400, 300);
    manager->SetFocusWindow(focused);
    const std::string before = Order();

    // A window still fading in is not raised, yet the focused window receives the press.
    Click(20, 50);
    EXPECT_EQ(Order(), before);
    EXPECT_EQ(manager->focusedWindow, focused);
    EXPECT_EQ(focused->leftDowns, 1);
    EXPECT_EQ(manager->backgroundFlag, 0);

    // The root only sets the background flag.
    Frame(700, 20, true);
    EXPECT_EQ(manager->backgroundFlag, 1);
    Frame(700, 20, false);
    EXPECT_EQ(Order(), before);
    EXPECT_EQ(manager->focusedWindow, focused);
    EXPECT_EQ(focused->leftDowns, 2);
    EXPECT_EQ(fading->leftDowns, 0);
    EXPECT_EQ(top->leftDowns, 0);
}

class WindowManagerWithOverlay : public WindowManager {
protected:
    void RegisterOverlays() override
    {
        OverlayWindowMakers makers;
        makers.candidate = [] { return static_cast<CWindowBase*>(new TestWindow()); };
        RegisterOverlayWindowMakers(makers);
    }
};

TEST_F(WindowManagerWithOverlay, AShownOverlayUnderTheMouseBlocksRaiseAndDispatch)
{
    // Overlays the creation finds no maker for stay empty.
    EXPECT_EQ(manager->imeComposition, nullptr);
    EXPECT_EQ(manager->editMenu, nullptr);
    ASSERT_NE(manager->imeCandidate, nullptr);
    manager->imeCandidate->MoveTo(0, 0);
    TestWindow* low = Open("low", 10, 10);
    TestWindow* high = Open("high", 300, 300);
    manager->SetFocusWindow(high);
    Click(20, 50);
    EXPECT_EQ(manager->focusedWindow, high);
    EXPECT_EQ(high->leftDowns, 0);
    EXPECT_EQ(manager->backgroundFlag, 0);
    // Hidden, it blocks nothing.
    manager->imeCandidate->state = WINDOW_HIDDEN;
    Click(20, 50);
    EXPECT_EQ(manager->focusedWindow, low);
    EXPECT_EQ(low->leftDowns, 1);
}

TEST_F(WindowManager, ClosedWindowsGoAtTheNextStepTopFirstAndTakeTheFocusAlong)
{
    TestWindow* a = Open("A", 10, 10);
    TestWindow* b = Open("B", 100, 100);
    manager->SetFocusWindow(b);
    std::vector<std::string> log;
    a->deletionLog = b->deletionLog = &log;
    a->tag = "A";
    b->tag = "B";
    a->Close();
    b->Close();
    // Still listed, in state 2, until the next step.
    EXPECT_EQ(manager->windows.size(), 3u);
    EXPECT_TRUE(log.empty());
    Frame(0, 0, false);
    EXPECT_EQ(log, (std::vector<std::string> { "B", "A" }));
    EXPECT_EQ(manager->windows.size(), 1u);
    EXPECT_EQ(manager->focusedWindow, nullptr);
}

TEST_F(WindowManager, DeletingAWindowClearsEveryLinkToIt)
{
    TestWindow* owner = Open("owner", 10, 10);
    TestWindow* dialog = Open("dialog", 100, 100, owner);
    owner->dialogChild = dialog;
    TestWindow* panelOwner = Open("container", 300, 300);
    CPanelWindow* panel = new CPanelWindow();
    panelOwner->AppendChild(panel);
    TestWindow* box = Open("box", 200, 200, panel);
    panel->messageBoxChild = box;
    manager->SetFocusWindow(dialog);
    dialog->state = WINDOW_CLOSED;
    box->state = WINDOW_CLOSED;
    Frame(0, 0, false);
    EXPECT_EQ(owner->dialogChild, nullptr);
    EXPECT_EQ(panel->messageBoxChild, nullptr);
    EXPECT_EQ(manager->focusedWindow, nullptr);
    panelOwner->RemoveChild(panel);
    delete panel;
}

TEST_F(WindowManager, KeepWindowsOnScreenMovesOnlyWindowsBeyondTheNewSize)
{
    TestWindow* inside = Open("inside", 100.5f, 80);
    TestWindow* right = Open("right", 700, 100);
    TestWindow* below = Open("below", 100, 520);
    plat::gfx::Device* device = g_pD3DDevice;
    auto* display = new CDisplayDevice();
    display->clientWidth = 640;
    display->clientHeight = 480;
    manager->KeepWindowsOnScreen();
    // The display's own release would take the test's device along.
    g_pD3DDevice = nullptr;
    delete display;
    g_pD3DDevice = device;
    EXPECT_EQ(inside->x, 100);
    EXPECT_EQ(inside->y, 80);
    EXPECT_EQ(right->x, 440);
    EXPECT_EQ(right->y, 100);
    EXPECT_EQ(below->x, 100);
    EXPECT_EQ(below->y, 360);
}

class PanelPredicate : public EditorServicesBase {
public:
    bool IsEditorOpen() override { return panel; }
    bool IsAreaSelectPanelOpen() override { return panel; }
    bool panel = false;
};

TEST_F(WindowManager, TheStepWaitsForTheInterfaceLockOnlyWhileTheSelectPanelExists)
{
    PanelPredicate editor;
    g_pEditorServices = &editor;
    CInterfaceLock& lock = GetInterfaceLock();
    for (bool panel : { false, true }) {
        SCOPED_TRACE(panel ? "select panel open" : "no select panel");
        editor.panel = panel;
        std::promise<void> held;
        std::atomic<bool> released { false }, stepEnded { false };
        std::thread game([&] {
            lock.Lock();
            held.set_value();
            // Held until the step stands in front of the lock, or has ended without it: a step that
            // waits where it should not is let through to be caught, not left hanging.
            WaitUntil([&] { return lock.Waiting() > 0 || stepEnded.load(); });
            released = true;
            lock.Unlock();
        });
        held.get_future().wait();
        manager->Step();
        // Read before the thread hears that the step ended: only a step that waited for the lock
        // finds it let go.
        EXPECT_EQ(released.load(), panel);
        stepEnded = true;
        game.join();
        EXPECT_EQ(lock.IsHeld(), 0);
    }
    g_pEditorServices = nullptr;
}

TEST_F(WindowManager, TheInterfaceLockIgnoresUnlocksOfOthersAndRepeats)
{
    CInterfaceLock& lock = GetInterfaceLock();
    lock.Lock();
    std::thread other([&] { lock.Unlock(); });
    other.join();
    EXPECT_EQ(lock.IsHeld(), 1);
    lock.Unlock();
    lock.Unlock();
    EXPECT_EQ(lock.IsHeld(), 0);
    // Free again: another thread takes it at once.
    std::thread taker([&] {
        lock.Lock();
        lock.Unlock();
    });
    taker.join();
}

} // namespace
