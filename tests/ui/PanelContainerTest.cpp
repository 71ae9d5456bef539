// The panel container on a bare device: adding and activating panels, the click that brings a
// panel to the front before it receives the mouse, deletion of closed panels (the active one
// included), the drag kept inside the client area and the clipped drawing.
#include "PanelTestWindow.h"
#include "UiTestEnv.h"

#include "ui/window/WindowManager.h"

#include <string>
#include <vector>

namespace {

// A panel that logs what reaches it.
class LogPanel : public CPanelWindow {
public:
    LogPanel(std::string name, std::vector<std::string>* log, float px, float py)
        : m_name(std::move(name)), m_log(log), m_x(px), m_y(py)
    {
    }
    ~LogPanel() override
    {
        m_log->push_back("delete " + m_name);
        if (onDelete)
            onDelete();
    }
    void Open() override
    {
        runningPhase = Running;
        CWindowBase::Open();
        interactive = 1;
        state = WINDOW_SHOWN;
        SetSize(100, 80);
        if (owner != nullptr)
            PlaceInParent(owner, m_x, m_y);
    }
    uint8_t OnActivate(uint8_t active) override
    {
        m_log->push_back((active != 0 ? "activate " : "deactivate ") + m_name);
        return CWindowBase::OnActivate(active);
    }
    void OnLButtonDown(float px, float py) override
    {
        m_log->push_back("ldown " + m_name);
        CWindowBase::OnLButtonDown(px, py);
    }
    void OnLButtonUp(float, float) override { m_log->push_back("lup " + m_name); }
    void OnRButtonDown(float, float) override { m_log->push_back("rdown " + m_name); }
    void OnRButtonUp(float, float) override { m_log->push_back("rup " + m_name); }
    void Draw() override
    {
        plat::gfx::Viewport vp {};
        g_pD3DDevice->GetViewport(&vp);
        drawnViewport = vp;
        m_log->push_back("draw " + m_name);
    }

    std::function<void()> onDelete;
    plat::gfx::Viewport drawnViewport {};
    int phases = 0;

private:
    static void Running(CWindowBase* w) { ++static_cast<LogPanel*>(w)->phases; }
    std::string m_name;
    std::vector<std::string>* m_log;
    float m_x, m_y;
};

class PanelContainer : public ::testing::Test {
protected:
    void SetUp() override
    {
        manager = CreateWindowManagerTask();
        ASSERT_NE(manager, nullptr);
        window = new PanelTestWindow();
        manager->OpenWindow(window, 1);
    }
    LogPanel* Add(const std::string& name, float px, float py)
    {
        auto* p = new LogPanel(name, &log, px, py);
        p->owner = window;
        window->AddChild(p);
        return p;
    }
    // One frame of the manager with the mouse as given.
    void Frame(int32_t mx, int32_t my, bool left = false, bool right = false)
    {
        env.Mouse(mx, my, left, right);
        log.clear();
        manager->Step();
    }

    // Before the environment: its end deletes the panels, which still write here.
    std::vector<std::string> log;
    UiTestEnv env;
    CWindowManager* manager = nullptr;
    PanelTestWindow* window = nullptr;
};

TEST_F(PanelContainer, AddingActivatesTheNewPanelAndDeactivatesThePrevious)
{
    LogPanel* a = Add("a", 0, 0);
    LogPanel* b = Add("b", 50, 50);
    EXPECT_EQ(log, (std::vector<std::string> { "activate a", "deactivate a", "activate b" }));
    EXPECT_EQ(window->activeChild, b);
    EXPECT_EQ(window->children, (std::vector<CWindowBase*> { a, b }));
    EXPECT_EQ(a->x, window->clientX);
    EXPECT_EQ(b->y, window->clientY + 50);
}

TEST_F(PanelContainer, AClickBringsAPanelToTheFrontAndThenReachesIt)
{
    LogPanel* a = Add("a", 0, 0);
    LogPanel* b = Add("b", 200, 0);
    const int32_t ax = a->frameRect.left + 30, ay = a->frameRect.top + 40;
    Frame(ax, ay, true);
    EXPECT_EQ(window->children.back(), a);
    EXPECT_EQ(window->activeChild, a);
    EXPECT_EQ(std::vector<std::string>(log.begin(), log.begin() + 3),
              (std::vector<std::string> { "deactivate b", "activate a", "ldown a" }));
    // The release, a right click and clicks beside every panel go to the active panel.
    Frame(ax, ay, false);
    EXPECT_EQ(log.front(), "lup a");
    Frame(500, 400, false, true);
    EXPECT_EQ(log.front(), "rdown a");
    Frame(500, 400, false, false);
    EXPECT_EQ(log.front(), "rup a");
    // A hidden panel is passed over; a press outside the client rectangle reaches nobody.
    b->state = WINDOW_HIDDEN;
    Frame(b->frameRect.left + 5, b->frameRect.top + 30, true);
    EXPECT_EQ(window->activeChild, a);
    EXPECT_EQ(log.front(), "ldown a");
    Frame(5, 5, false);
    Frame(5, 5, true);
    EXPECT_TRUE(std::find(log.begin(), log.end(), "ldown a") == log.end());
}

TEST_F(PanelContainer, ClosedPanelsAreDeletedAndNeverStayActive)
{
    LogPanel* a = Add("a", 0, 0);
    LogPanel* b = Add("b", 200, 0);
    // The active panel closes while the window is not focused: it is still cleared.
    manager->SetFocusWindow(nullptr);
    b->state = WINDOW_CLOSED;
    // A panel's destructor may add a panel of its own.
    b->onDelete = [&] { Add("c", 10, 10); };
    Frame(0, 0);
    ASSERT_EQ(window->children.size(), 2u);
    EXPECT_EQ(window->children[0], a);
    EXPECT_NE(window->activeChild, nullptr);
    EXPECT_NE(window->activeChild, a);
    window->activeChild->state = WINDOW_CLOSED;
    Frame(0, 0);
    EXPECT_EQ(window->activeChild, nullptr);
    EXPECT_EQ(window->children, (std::vector<CWindowBase*> { a }));
    // Closing the container closes its panels, which run their phases until it is gone.
    bool gone = false;
    a->onDelete = [&] { gone = true; };
    window->Close();
    EXPECT_EQ(a->state, WINDOW_CLOSED);
    for (int i = 0; i < 25; ++i)
        Frame(0, 0);
    EXPECT_TRUE(gone);
    window = nullptr;
}

TEST_F(PanelContainer, APanelIsDraggedOnlyInsideTheClientArea)
{
    manager->SetFocusWindow(window);
    LogPanel* a = Add("a", 100, 100);
    const int32_t gx = a->frameRect.left + 10, gy = a->frameRect.top + 5;
    Frame(gx, gy, true);
    ASSERT_EQ(a->dragging, 1);
    Frame(gx + 40, gy + 30, true);
    EXPECT_EQ(a->x, window->clientX + 140);
    // Past the client area's right edge the panel waits where it was.
    Frame(window->clientRect.right + 5, gy + 30, true);
    EXPECT_EQ(a->x, window->clientX + 140);
    Frame(gx, gy, false);
    EXPECT_EQ(a->dragging, 0);
}

TEST_F(PanelContainer, PanelsDrawInOrderInsideTheClientRectangle)
{
    LogPanel* a = Add("a", 0, 0);
    Add("b", 10, 10);
    window->MoveTo(-20, 20);
    Frame(700, 700);
    std::vector<std::string> draws;
    for (const std::string& s : log)
        if (s.rfind("draw ", 0) == 0)
            draws.push_back(s);
    EXPECT_EQ(draws, (std::vector<std::string> { "draw a", "draw b" }));
    // The client rectangle's part on screen: its left edge is off the display.
    EXPECT_EQ(a->drawnViewport.x, 0u);
    EXPECT_EQ(a->drawnViewport.y, static_cast<uint32_t>(window->clientRect.top));
    EXPECT_EQ(a->drawnViewport.width, static_cast<uint32_t>(window->clientRect.right));
    EXPECT_EQ(a->drawnViewport.height, static_cast<uint32_t>(window->clientRect.bottom - window->clientRect.top));
}

} // namespace
