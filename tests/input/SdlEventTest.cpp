// SDL's text events as the window system's pump hands them over: editing events (also the
// extended one that carries long compositions whole) become the composition, committed
// input-method text a result, and plain typing is left to the window system.
#include "platform/input/ImeContext.h"
#include "platform/sdl/SdlInput.h"

#include <gtest/gtest.h>

#include <SDL.h>

#include <cstring>
#include <deque>
#include <string>

namespace {

using namespace plat::input;

class SdlEvents : public ::testing::Test {
protected:
    void SetUp() override
    {
        GetImeContext().Reset();
        GetImeContext().SetMessageSink([this](const ImeMessage& m) { messages.push_back(m); });
    }
    void TearDown() override
    {
        GetImeContext().SetMessageSink(nullptr);
        GetImeContext().Reset();
    }
    std::deque<ImeMessage> messages;
};

TEST_F(SdlEvents, TextEventsFeedTheInputMethod)
{
    SDL_Event event {};
    event.type = SDL_TEXTEDITING;
    std::strcpy(event.edit.text, "にほ");
    event.edit.start = 1;
    EXPECT_TRUE(plat::sdl::HandleInputEvent(event));
    EXPECT_EQ(GetImeContext().GetComposition(), "\x82\xc9\x82\xd9");
    EXPECT_EQ(GetImeContext().GetCursor(), 2);
    int32_t begin = -1, end = -1;
    GetImeContext().GetTargetRange(&begin, &end);
    EXPECT_EQ(begin, end) << "no selected range, no target clause";

    // The selected range (characters) becomes the target clause in code page 932 bytes.
    event.edit.start = 0;
    event.edit.length = 1;
    EXPECT_TRUE(plat::sdl::HandleInputEvent(event));
    GetImeContext().GetTargetRange(&begin, &end);
    EXPECT_EQ(begin, 0);
    EXPECT_EQ(end, 2);

    // A long composition arrives whole in the extended event, whose text the receiver frees.
    std::string longText;
    for (int i = 0; i < 40; ++i)
        longText += "ん";
    event = {};
    event.type = SDL_TEXTEDITING_EXT;
    event.editExt.text = SDL_strdup(longText.c_str());
    event.editExt.start = 40;
    EXPECT_TRUE(plat::sdl::HandleInputEvent(event));
    EXPECT_TRUE(GetImeContext().GetComposition().empty()) << "80 bytes pass the cap: completed at once";
    EXPECT_EQ(GetImeContext().GetResult(0).size(), 50u);

    event = {};
    event.type = SDL_TEXTEDITING;
    EXPECT_TRUE(plat::sdl::HandleInputEvent(event)) << "the system's end of that composition";

    event = {};
    event.type = SDL_TEXTINPUT;
    std::strcpy(event.text.text, "a");
    EXPECT_FALSE(plat::sdl::HandleInputEvent(event)) << "plain typing is the window system's";
    std::strcpy(event.text.text, "日本");
    messages.clear();
    EXPECT_TRUE(plat::sdl::HandleInputEvent(event));
    ASSERT_EQ(messages.size(), 3u);
    EXPECT_EQ(messages[1].message, kMsgImeComposition);
    EXPECT_EQ(GetImeContext().GetResult(messages[1].wParam), "\x93\xfa\x96\x7b");

    event = {};
    event.type = SDL_KEYDOWN;
    EXPECT_FALSE(plat::sdl::HandleInputEvent(event));
}

} // namespace
