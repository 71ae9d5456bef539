// The pop-up command menus and the shared edit menu on a bare device with the window manager: the
// layout and its place on the screen, the editor views' item lists from the text table, the ways
// a menu closes, and the edit menu's clamping, clicks and the clipboard length.
#include "UiTestEnv.h"

#include "app/services/EditMenuClient.h"
#include "data/TextTable.h"
#include "platform/window/NullWindowSystem.h"
#include "ui/common/PanelPosts.h"
#include "ui/menus/ContextMenu.h"
#include "ui/menus/EditContextMenu.h"
#include "ui/window/WindowManager.h"

#include <string>
#include <utility>
#include <vector>
#include "support/BuildPaths.h"

namespace {

// An editor view that opens its menus the way the floor-map, field-map and object tools do and
// records the commands that come back.
class EditorView : public TestWindow {
public:
    void OnContextMenuCommand(uint8_t item, int32_t value) override { commands.emplace_back(item, value); }
    std::vector<std::pair<uint8_t, int32_t>> commands;
};

struct MenuItemSpec {
    uint8_t id;
    int32_t text;
};

class Menus : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_pWindowSystem = &windows;
        RegisterEditContextMenu();
        manager = CreateWindowManagerTask();
        ASSERT_NE(manager, nullptr);
        manager->SetRootWindow(new RootWindow());
        view = OpenView(50, 40);
    }
    void TearDown() override
    {
        RegisterOverlayWindowMakers({});
        g_pWindowSystem = nullptr;
    }

    EditorView* OpenView(float x, float y)
    {
        auto* w = new EditorView();
        manager->OpenWindow(w, 1);
        w->MoveTo(x, y);
        EndOpening(w);
        return w;
    }
    template <typename Menu> Menu* Build(Menu* menu, const std::vector<MenuItemSpec>& items, int32_t value)
    {
        for (const MenuItemSpec& item : items)
            menu->AddItem(item.id, item.text != 0 ? texts.Get(item.text) : "item", value, 1);
        manager->OpenWindow(menu, 1);
        return menu;
    }
    void Frame(int32_t x, int32_t y, bool left, bool right = false)
    {
        env.Mouse(x, y, left, right);
        manager->Step();
    }
    void Click(int32_t x, int32_t y)
    {
        Frame(x, y, true);
        Frame(x, y, false);
    }
    bool Open(CWindowBase* w) const { return manager->IndexOfWindow(w, nullptr) && w->state == WINDOW_SHOWN; }

    UiTestEnv env;
    CNullWindowSystem windows;
    CWindowManager* manager = nullptr;
    EditorView* view = nullptr;
    CTextTable texts;
};

TEST_F(Menus, SizeComesFromTheLongestTextAndTheMenuStaysOnScreen)
{
    struct Case {
        float x, y;
        int32_t wantX, wantY;
    };
    // Texts of 2 and 8 bytes: 72 x 32.
    const Case cases[] = { { 100, 200, 100, 200 }, { 799, 599, 728, 568 }, { 790, 10, 728, 10 } };
    for (const Case& c : cases) {
        CContextMenu* menu = CreateObjectContextMenu(view, view, c.x, c.y);
        menu->AddItem(1, "ab", 0, 1);
        menu->AddItem(2, "abcdefgh", 0, 1);
        EXPECT_EQ(menu->width, 72.0f);
        EXPECT_EQ(menu->height, 32.0f);
        EXPECT_EQ(menu->x, static_cast<float>(c.wantX));
        EXPECT_EQ(menu->y, static_cast<float>(c.wantY));
        EXPECT_EQ(menu->items[1].x, c.wantX + 1);
        EXPECT_EQ(menu->items[1].y, c.wantY + 16);
        EXPECT_EQ(view->contextMenu, menu);
        delete menu;
        view->contextMenu = nullptr;
    }
}

TEST_F(Menus, EditorViewsSendTheChosenItemsIdAndValue)
{
    ASSERT_EQ(texts.Load(std::string(BinaryDir()) + "/data/text.bin"), 1);
    struct Case {
        const char* what;
        int kind; // 0 floor map, 1 field map, 2 object tool
        std::vector<MenuItemSpec> items;
    };
    const Case cases[] = {
        { "floor map, empty spot", 0, { { 6, 286 }, { 7, 287 } } },
        { "floor map of kind 8", 0, { { 7, 288 } } },
        { "floor map, object", 0, { { 0, 289 }, { 1, 290 }, { 2, 291 }, { 5, 292 }, { 3, 293 } } },
        { "field map, empty spot", 1, { { 4, 303 }, { 5, 304 }, { 2, 293 } } },
        { "field map, spawn point", 1, { { 1, 305 }, { 0, 306 } } },
        { "object tool", 2, { { 1, 305 }, { 0, 306 }, { 2, 315 }, { 5, 313 }, { 4, 314 }, { 3, 312 } } },
    };
    int32_t value = 1000;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ++value;
        CContextMenu* menu = nullptr;
        if (c.kind == 0)
            menu = Build(CreateFloorMapContextMenu(view, view, 300, 300), c.items, value);
        else if (c.kind == 1)
            menu = Build(CreateFieldMapContextMenu(view, view, 300, 300), c.items, value);
        else
            menu = Build(CreateObjectContextMenu(view, view, 300, 300), c.items, value);
        EXPECT_EQ(c.kind == 0, g_pFloorMapContextMenu == menu);
        EXPECT_EQ(c.kind == 1, g_pFieldMapContextMenu == menu);
        view->commands.clear();
        const ContextMenuItem& last = menu->items.back();
        Frame(last.x + 2, last.y + 8, false); // opens at once
        Click(last.x + 2, last.y + 8);
        ASSERT_EQ(view->commands.size(), 1u);
        EXPECT_EQ(view->commands[0], std::make_pair(c.items.back().id, value));
        EXPECT_EQ(view->contextMenu, nullptr);
        EXPECT_EQ(manager->focusedWindow, view) << "the focus goes back to the view";
        Frame(0, 0, false);
        EXPECT_FALSE(manager->IndexOfWindow(menu, nullptr)) << "deleted at the next step";
    }
    EXPECT_EQ(g_pFloorMapContextMenu, nullptr);
    EXPECT_EQ(g_pFieldMapContextMenu, nullptr);
}

TEST_F(Menus, ClosingWithoutACommand)
{
    EditorView* other = OpenView(500, 300);
    manager->SetFocusWindow(view);
    struct Case {
        const char* what;
        int32_t x, y;
        bool left, right;
        bool staysOpen;
    };
    // The menu lies at (300, 400), 72 x 32, over the root; item 2 (the second row) is disabled.
    const Case cases[] = {
        { "right press anywhere", 600, 50, false, true, false },
        { "right press on a row", 310, 405, false, true, false },
        { "left press on another window", 510, 350, true, false, false },
        { "left press on a disabled row", 310, 420, true, false, true },
        { "left press below the last row, within the columns", 310, 440, true, false, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CContextMenu* menu = CreateFloorMapContextMenu(view, view, 300, 400);
        menu->AddItem(1, "ab", 7, 1);
        menu->AddItem(2, "abcdefgh", 8, 0);
        manager->OpenWindow(menu, 1);
        Frame(0, 0, false);
        view->commands.clear();
        Frame(c.x, c.y, c.left, c.right);
        Frame(c.x, c.y, false);
        EXPECT_TRUE(view->commands.empty());
        EXPECT_EQ(Open(menu), c.staysOpen);
        if (c.staysOpen) {
            menu->Close();
            Frame(0, 0, false);
        }
        EXPECT_EQ(view->contextMenu, nullptr);
        // Whoever took the focus keeps it alone.
        EXPECT_EQ(view->focused != 0, manager->focusedWindow == view);
        EXPECT_EQ(other->focused != 0, manager->focusedWindow == other);
        manager->SetFocusWindow(view);
    }
}

// A text field stand-in that records the edit menu's commands.
class Client : public CEditMenuClient {
public:
    void OnEditMenuCommand(int32_t command) override { commands.push_back(command); }
    std::vector<int32_t> commands;
};

TEST_F(Menus, EditMenuIsClampedAndReportsOnlyEnabledItems)
{
    ASSERT_NE(g_pEditContextMenu, nullptr);
    ASSERT_EQ(manager->editMenu, g_pEditContextMenu);
    CEditContextMenu& menu = *g_pEditContextMenu;
    EXPECT_EQ(menu.state, WINDOW_HIDDEN);
    Client client;
    client.ShowEditMenu(790, 590);
    EXPECT_EQ(menu.state, WINDOW_SHOWN);
    EXPECT_EQ(client.m_editMenuShown, 1);
    EXPECT_EQ(menu.x, 700.0f);
    EXPECT_EQ(menu.y, 528.0f);

    // Paste disabled: a press on it leaves the menu shown; the separator does nothing either.
    menu.SetItemEnabled(CEditContextMenu::PASTE, 0);
    Click(700 + 20, 528 + 40);
    Click(700 + 20, 528 + 51);
    EXPECT_EQ(menu.state, WINDOW_SHOWN);
    EXPECT_TRUE(client.commands.empty());
    // Copy is enabled: the menu hides and the client gets the command.
    Click(700 + 20, 528 + 20);
    EXPECT_EQ(menu.state, WINDOW_HIDDEN);
    EXPECT_EQ(client.commands, std::vector<int32_t> { CEditContextMenu::COPY });
    EXPECT_EQ(client.m_editMenuShown, 0);
    EXPECT_EQ(view->leftDowns, 0) << "clicks on the menu stay with it";

    // A press outside hides it without a command, and the window under it still gets the press.
    client.ShowEditMenu(300, 50);
    Click(60, 80);
    EXPECT_EQ(menu.state, WINDOW_HIDDEN);
    EXPECT_EQ(client.m_editMenuShown, 0);
    EXPECT_EQ(client.commands.size(), 1u);
    EXPECT_EQ(view->leftDowns, 1);
}

TEST_F(Menus, EditMenuForgetsAClientThatGoesAway)
{
    CEditContextMenu& menu = *g_pEditContextMenu;
    {
        Client first, second;
        first.ShowEditMenu(10, 10);
        second.ShowEditMenu(20, 20);
        EXPECT_EQ(first.m_editMenuShown, 0) << "the menu belongs to one field at a time";
        EXPECT_EQ(menu.client, &second);
    }
    EXPECT_EQ(menu.client, nullptr);
    EXPECT_EQ(menu.state, WINDOW_HIDDEN);
}

TEST_F(Menus, ClipboardTextLength)
{
    windows.EmptyClipboard();
    EXPECT_EQ(GetClipboardTextLength(), 0);
    windows.SetClipboardText("");
    EXPECT_EQ(GetClipboardTextLength(), 0);
    windows.SetClipboardText("ab\r\n\x93");
    EXPECT_EQ(GetClipboardTextLength(), 5);
    windows.SetClipboardText(std::string("ab\0cd", 5));
    EXPECT_EQ(GetClipboardTextLength(), 2);
    g_pWindowSystem = nullptr;
    EXPECT_EQ(GetClipboardTextLength(), 0);
}

} // namespace

namespace {

const ContextMenuItem* FindItem(const CContextMenu& menu, uint8_t id)
{
    for (const ContextMenuItem& item : menu.items)
        if (item.id == id)
            return &item;
    return nullptr;
}

} // namespace

// While the game-status notice is up the area is changing: the map views' area-changing commands are
// greyed out and their menus closed; the notice's end gives the commands back.
TEST_F(Menus, TheGameStatusPostsHoldTheMapMenusAreaCommands)
{
    CFieldMapContextMenu* field
        = Build(CreateFieldMapContextMenu(view, view, 300, 300), { { 2, 0 }, { 4, 0 } }, 0);
    ShowGameStatusPost("changing");
    ASSERT_NE(FindItem(*field, 2), nullptr);
    EXPECT_EQ(FindItem(*field, 2)->enabled, 0);
    EXPECT_EQ(FindItem(*field, 4)->enabled, 1);
    Frame(0, 0, false);
    EXPECT_EQ(g_pFieldMapContextMenu, nullptr) << "closed by the post";

    // A menu the view opens while the notice is up keeps its area command greyed out until it ends.
    CFloorMapContextMenu* floor = Build(CreateFloorMapContextMenu(view, view, 300, 300), { { 3, 0 } }, 0);
    floor->SetItemEnabled(3, 0);
    CloseGameStatusPost();
    EXPECT_EQ(FindItem(*floor, 3)->enabled, 1);
    EXPECT_EQ(g_pFloorMapContextMenu, floor) << "the end of the notice closes nothing";
}
