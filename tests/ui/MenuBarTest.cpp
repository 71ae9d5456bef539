// The sizes and layout of the menus: titles side by side by their caption length, popups as wide as
// their longest shown item, hidden items taking no row, and the popup's place under its title.
#include "ui/controls/MenuBar.h"
#include "ui/window/WindowBase.h"

#include <gtest/gtest.h>

namespace {

class PlainWindow : public CWindowBase { };

TEST(MenuBar, TitlesAndPopupsTakeTheirSizesFromTheCaptions)
{
    PlainWindow window;
    CMenuBar* bar = CreateMenuBar(&window);
    EXPECT_EQ(window.menuBar, bar);
    EXPECT_TRUE(window.controls.empty());
    CMenuTitle* file = CreateMenuTitle(&window, "File");
    CMenuTitle* view = CreateMenuTitle(&window, "Viewing");
    bar->AddTitle(file);
    bar->AddTitle(view);
    EXPECT_EQ(file->width, 4 * 8 + 10);
    EXPECT_EQ(file->height, 20);
    EXPECT_EQ(view->x, 42.0f);
    EXPECT_EQ(view->width, 7 * 8 + 10);

    CPopupMenu* popup = CreatePopupMenu(view);
    EXPECT_EQ(popup->x, 43.0f);
    EXPECT_EQ(popup->y, 20.0f);
    EXPECT_EQ(popup->bar, bar);
    const char* captions[] = { "Short", "0123456789", "Mid" };
    CMenuItem* items[3];
    for (int i = 0; i < 3; ++i) {
        items[i] = CreateMenuItem(popup, captions[i]);
        popup->AddItem(items[i]);
    }
    EXPECT_EQ(popup->width, 88);
    EXPECT_EQ(popup->height, 60);
    EXPECT_EQ(items[2]->y, 60.0f);
    EXPECT_EQ(items[2]->width, 88);

    // Hiding the widest item: it takes no row and the popup narrows.
    items[1]->SetHidden(1);
    EXPECT_EQ(items[1]->width, 0);
    EXPECT_EQ(items[1]->height, 0);
    EXPECT_EQ(items[2]->y, 40.0f);
    EXPECT_EQ(popup->width, 5 * 8 + 8);
    EXPECT_EQ(popup->height, 40);
    items[0]->SetHidden(1);
    items[2]->SetHidden(1);
    EXPECT_EQ(popup->height, 0);
    window.menuBar = nullptr;
    delete bar;
}

} // namespace
