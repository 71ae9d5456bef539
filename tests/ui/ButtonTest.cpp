// Buttons, check boxes, toggle groups and the image pass on a bare device: what they queue and
// draw, and what they report, frame by frame with the input written directly.
#include "UiTestEnv.h"

#include "ui/controls/Button.h"
#include "ui/window/TextureCache.h"

namespace {

class ReportWindow : public TestWindow {
public:
    void OnControl(CControl* c) override { reports.push_back(c); }
    std::vector<CControl*> reports;
};

class Buttons : public ::testing::Test {
protected:
    void SetUp() override
    {
        window.Open();
        window.focused = 1;
        env.device->SetRecorder(&env.recorder);
    }
    void TearDown() override { window.ReleaseControls(); }

    // One frame of the control: its Draw inside a batch; the batch's draw calls are recorded.
    std::vector<const plat::gfx::RecordedCall*> DrawBatched(CControl* c)
    {
        env.font.ResetQueues();
        env.recorder.Clear();
        env.batcher.Begin(100);
        c->Draw();
        env.batcher.End();
        return env.recorder.Draws();
    }
    // The diffuse colours of the textured quads (the picture) of the last batch.
    std::vector<uint32_t> PictureColours()
    {
        std::vector<uint32_t> out;
        for (const plat::gfx::RecordedCall* d : env.recorder.Draws())
            for (size_t v = 0; v < d->vertices.size(); v += 6)
                if (d->vertices[v].u != kSolidU)
                    out.push_back(d->vertices[v].diffuse);
        return out;
    }

    UiTestEnv env;
    ReportWindow window;
};

TEST_F(Buttons, DisabledTextAndPicturesFadeByTheirOwnShare)
{
    CButton* button = CreateButton(&window, 10, 10, 80, 20);
    button->caption = "OK";
    button->textColour = 0xFF102030;
    CCheckBox* box = CreateCheckBox(&window, 10, 40);
    box->label = "Tick";
    box->labelColour = 0xFFA0B0C0;
    CImageButton* image = CreateImageButton(&window, 10, 60, 20, 20);
    image->SetImageRect(0.0f, 0.5f, 0.25f, 0.75f);
    CImageToggleButton* toggle = CreateImageToggleButton(&window, 40, 60, 20, 20);
    toggle->SetImage(nullptr, 0.25f, 0.5f, 0.5f, 0.75f);
    window.alphaByte = 200;
    for (uint8_t enabled : { 1, 0 }) {
        SCOPED_TRACE(enabled);
        for (CControl* c : window.controls)
            c->enabled = enabled;
        DrawBatched(button);
        EXPECT_EQ(env.QueuedColours(), std::vector<uint32_t>(2, enabled ? 0xC8102030 : 0x32102030));
        DrawBatched(box);
        // The label's shadow stays at the window alpha.
        EXPECT_EQ(env.QueuedColours(),
                  (std::vector<uint32_t> { 0xC8000000, 0xC8000000, 0xC8000000, 0xC8000000,
                                           enabled ? 0xC8A0B0C0 : 0x64A0B0C0, enabled ? 0xC8A0B0C0 : 0x64A0B0C0,
                                           enabled ? 0xC8A0B0C0 : 0x64A0B0C0, enabled ? 0xC8A0B0C0 : 0x64A0B0C0 }));
        for (CControl* c : { static_cast<CControl*>(image), static_cast<CControl*>(toggle) }) {
            DrawBatched(c);
            EXPECT_EQ(PictureColours(), std::vector<uint32_t> { enabled ? 0xC8FFFFFFu : 0x64FFFFFFu });
        }
    }
}

TEST_F(Buttons, CheckBoxConfirmTogglesSilentlyAndAClickReports)
{
    CCheckBox* box = CreateCheckBox(&window, 10, 40);
    EXPECT_EQ(box->width, 16);
    window.SetFocusControl(box);
    env.input.pressedMask = INPUT_KEY_CONFIRM;
    DrawBatched(box);
    EXPECT_EQ(box->ticked, 1);
    EXPECT_TRUE(window.reports.empty());
    env.input.pressedMask = 0;
    box->OnMouseDown(0, 0);
    EXPECT_EQ(box->ticked, 0);
    EXPECT_EQ(window.reports, std::vector<CControl*> { box });
    // While the window fades a click changes nothing.
    window.currentPhase = WindowFadeOut;
    box->OnMouseDown(0, 0);
    EXPECT_EQ(box->ticked, 0);
    EXPECT_EQ(window.reports.size(), 1u);
}

TEST_F(Buttons, AGroupEndsWithTheClickedMemberSelected)
{
    CImageButtonGroup* group = CreateImageButtonGroup(&window);
    CImageToggleButton* members[3];
    for (int i = 0; i < 3; ++i) {
        members[i] = CreateImageToggleButton(&window, 10.0f + 30 * i, 10, 24, 24);
        group->AddButton(members[i]);
    }
    auto states = [&] { return std::vector<int32_t> { members[0]->state, members[1]->state, members[2]->state }; };
    members[1]->OnMouseDown(0, 0);
    EXPECT_EQ(states(), (std::vector<int32_t> { 0, 1, 0 }));
    members[2]->OnMouseDown(0, 0);
    EXPECT_EQ(states(), (std::vector<int32_t> { 0, 0, 1 }));
    // Clicked again, the selected member stays selected and reports again.
    members[2]->OnMouseDown(0, 0);
    EXPECT_EQ(states(), (std::vector<int32_t> { 0, 0, 1 }));
    EXPECT_EQ(window.reports, (std::vector<CControl*> { members[1], members[2], members[2] }));
    // The confirm key selects the focused member but never clears a selected one.
    window.SetFocusControl(members[0]);
    env.input.pressedMask = INPUT_KEY_CONFIRM;
    DrawBatched(members[0]);
    EXPECT_EQ(states(), (std::vector<int32_t> { 1, 0, 0 }));
    DrawBatched(members[0]);
    EXPECT_EQ(states(), (std::vector<int32_t> { 1, 0, 0 }));
    EXPECT_EQ(window.reports.size(), 4u);
    // A member without a group just toggles.
    CImageToggleButton* loose = CreateImageToggleButton(&window, 10, 50, 24, 24);
    loose->OnMouseDown(0, 0);
    loose->OnMouseDown(0, 0);
    EXPECT_EQ(loose->state, 0);
}

TEST_F(Buttons, AnImageToggleWithItsOwnTextureDrawsOnlyInTheImagePass)
{
    CImageToggleButton* toggle = CreateImageToggleButton(&window, 10, 20, 24, 24);
    EXPECT_EQ(window.imagePassControls, std::vector<CControl*> { toggle });
    // Without a texture: the face, the atlas cell and the bevel inside the batch; no image pass.
    EXPECT_FALSE(DrawBatched(toggle).empty());
    env.recorder.Clear();
    toggle->DrawImage();
    EXPECT_TRUE(env.recorder.Draws().empty());

    CTexture texture;
    toggle->SetImage(&texture, 0.0f, 0.0f, 1.0f, 1.0f);
    EXPECT_TRUE(DrawBatched(toggle).empty());
    toggle->state = 1;
    env.recorder.Clear();
    toggle->DrawImage();
    const auto draws = env.recorder.Draws();
    ASSERT_EQ(draws.size(), 3u);
    const float L = window.clientX + 10 - 1, T = window.clientY + 20 - 1;
    EXPECT_EQ(draws[0]->vertices[0].y, T);
    // The face strip, moved up-left by one while selected.
    EXPECT_EQ(draws[0]->primitive, plat::gfx::PrimitiveType::TriangleStrip);
    EXPECT_EQ(draws[0]->vertices[0].x, L);
    EXPECT_EQ(draws[0]->vertices[0].diffuse, 0xFFBDB6ADu);
    // The picture inset by one pixel with the whole texture.
    EXPECT_EQ(draws[1]->vertices[0].x, L + 1);
    EXPECT_EQ(draws[1]->vertices[0].diffuse, 0xFFFFFFFFu);
    // The bevel as four lines: dark over light while selected.
    EXPECT_EQ(draws[2]->primitive, plat::gfx::PrimitiveType::LineList);
    ASSERT_EQ(draws[2]->vertices.size(), 8u);
    EXPECT_EQ(draws[2]->vertices[0].diffuse, 0xFF333333u);
    EXPECT_EQ(draws[2]->vertices[7].diffuse, 0xFFFFFFFFu);
    toggle->hidden = 1;
    env.recorder.Clear();
    toggle->DrawImage();
    EXPECT_TRUE(env.recorder.Draws().empty());
}

TEST_F(Buttons, FactoriesSizeAndListTheirControls)
{
    CGroupCaption* frame = CreateGroupCaption(&window, 5, 6, 120.7f, 80.2f);
    EXPECT_EQ(frame->width, 0);
    EXPECT_EQ(frame->frameWidth, 120);
    EXPECT_EQ(frame->frameHeight, 80);
    CButton* button = CreateButton(&window, 5, 6, 99.9f, 20.5f);
    EXPECT_EQ(button->width, 99);
    EXPECT_EQ(button->height, 20);
    EXPECT_EQ(button->repeatInterval, 100);
    EXPECT_EQ(window.controls, (std::vector<CControl*> { frame, button }));
    EXPECT_TRUE(window.imagePassControls.empty());
    // The frame is never hit and never takes the focus.
    EXPECT_FALSE(frame->HitTest(window.clientX + 10, window.clientY + 10));
    EXPECT_EQ(window.FirstFocusableControl(), button);
}

} // namespace
