/*
 * Shows the hosted area's state, name, average level and player count as labels, and draws three
 * player rows with each name and two number pairs. The constructor builds the labels and points
 * the name and level labels at buffers that stay alive. Each frame, RunningPhase first runs
 * UpdateHover, which reads the client slot table under its lock to mark hovered names and open
 * player info on a click, and then UpdateLines, which refreshes the label texts from the area
 * store. Draw paints the background and frame, queues the row frames, header and player texts on
 * the font, flushes it, and then draws the controls on top.
 */
#include "ui/console/AreaStatusPanel.h"

#include "app/DisplayDevice.h"
#include "app/services/GameServices.h"
#include "area/AreaStore.h"
#include "data/TextTable.h"
#include "draw/FontRenderer.h"
#include "draw/PrimitiveBatcher.h"
#include "ui/console/ControlWindowCalls.h"
#include "ui/controls/Label.h"
#include "ui/window/UiFrame.h"

#include <cstdio>

using namespace plat::gfx;
using ui::WithAlpha;

CAreaStatusPanel* g_pAreaStatusPanel = nullptr;

namespace {

// Text table indices for captions, states and formats; the three column headers use consecutive
// indices from kTextFirstHeader.
constexpr int32_t kTextStateCaption = 164;
constexpr int32_t kTextInitialState = 165;
constexpr int32_t kTextNameCaption = 166;
constexpr int32_t kTextLevelCaption = 167;
constexpr int32_t kTextPlayersCaption = 168;
constexpr int32_t kTextInitialPlayers = 169;
constexpr int32_t kTextCaption = 170;
constexpr int32_t kTextStopped = 171;
constexpr int32_t kTextOpenToClients = 172;
constexpr int32_t kTextStarting = 173;
constexpr int32_t kTextPlayerCount = 174;
constexpr int32_t kTextLevel = 175;
constexpr int32_t kTextFirstHeader = 176; // 176-178
constexpr int32_t kTextDisconnecting = 179;

// 24-bit colours without alpha; the alpha is added where they are used.
constexpr uint32_t kWhite = 0xFFFFFF;
constexpr uint32_t kBlack = 0x000000;
// Each row box is 285 by 20 pixels, and RowY spaces the rows 25 pixels apart, leaving a 5-pixel
// gap between them.
constexpr float kRowWidth = 285.0f;
constexpr float kRowHeight = 20.0f;

const char* Text(int32_t n)
{
    const char* text = GetText(n);
    return text != nullptr ? text : "";
}

CLabel* Line(CWindowBase* panel, float x, float y, const char* text)
{
    return CreateLabel(panel, x, y, text, 0xFFFFFFFF, 1);
}

// A text over its black shadow one pixel right and down.
void Shadowed(CFontRenderer* font, float x, float y, const char* text, uint32_t colour, uint32_t alpha, bool emoji)
{
    // The shadow is queued first, so the coloured text is drawn over it.
    if (emoji) {
        font->QueueTextWithEmoji(x + 1, y + 1, text, WithAlpha(kBlack, alpha));
        font->QueueTextWithEmoji(x, y, text, WithAlpha(colour, alpha));
    } else {
        font->QueueText(x + 1, y + 1, text, WithAlpha(kBlack, alpha));
        font->QueueText(x, y, text, WithAlpha(colour, alpha));
    }
}

void SetDither(uint32_t on)
{
    // Skipped when there is no device; dithering is switched on only around the gradient fills.
    if (g_pD3DDevice != nullptr)
        g_pD3DDevice->SetRenderState(RenderState::DitherEnable, on);
}

} // namespace

CAreaStatusPanel::CAreaStatusPanel(CWindowBase* ownerWindow, int32_t delay)
{
    g_pAreaStatusPanel = this;
    owner = ownerWindow;
    openDelay = delay;
    CAreaStatus& status = GetAreaStore()->status;
    Line(this, 10, 10, Text(kTextStateCaption));
    stateLabel = Line(this, 120, 10, Text(kTextInitialState));
    lockIcon = CreateImageRect(this, 105, 30, 10, 12);
    // The lock (352, 320)-(365, 335) of the interface atlas.
    lockIcon->SetUV(0.6875f, 0.625f, 0.712890625f, 0.654296875f);
    lockIcon->hidden = 1;
    Line(this, 10, 30, Text(kTextNameCaption));
    // The status block's own name, so the label always shows the current one.
    nameLabel = Line(this, 120, 30, status.areaName);
    Line(this, 10, 50, Text(kTextLevelCaption));
    // Points at levelText, which UpdateLines rewrites in place, so the label follows it without
    // being reassigned.
    levelLabel = Line(this, 120, 50, levelText);
    Line(this, 10, 70, Text(kTextPlayersCaption));
    playerLabel = Line(this, 120, 70, Text(kTextInitialPlayers));
}

CAreaStatusPanel::~CAreaStatusPanel()
{
    if (g_pAreaStatusPanel == this)
        g_pAreaStatusPanel = nullptr;
}

float CAreaStatusPanel::RowX() const
{
    return clientX + 5.0f;
}

float CAreaStatusPanel::RowY(int32_t row) const
{
    // Row 0 starts 120 pixels below the client top; row 2, for example, is at clientY + 170.
    return clientY + 120.0f + 25.0f * static_cast<float>(row);
}

void CAreaStatusPanel::UpdateHover()
{
    // Hover is tested against the owner's client rectangle when there is an owner, and against the
    // panel's own otherwise.
    const IntRect& area = owner != nullptr ? owner->clientRect : clientRect;
    const int32_t mx = ui::MouseX(), my = ui::MouseY();
    CFontRenderer* font = g_pFontRenderer;
    // When the panel is unfocused, the pointer is outside, or there is no font, every hover flag
    // is cleared and no click is taken.
    if (focused == 0 || !area.Contains(mx, my) || font == nullptr) {
        for (int32_t& hover : rowHover)
            hover = 0;
        return;
    }
    CClientSlot* clicked = nullptr;
    CClientSlotTable& table = GetAreaStore()->clientSlots;
    table.Lock();
    for (int32_t i = 0; i < kRows; ++i) {
        CClientSlot& slot = table.Player(i);
        rowHover[i] = 0;
        // Only rows that DrawPlayers shows by name can be hovered; rows not in use, without data,
        // or disconnecting are skipped.
        if (slot.inUse == 0 || slot.dataWord == 0 || slot.flagWord != 0)
            continue;
        const float left = RowX(), top = RowY(i);
        const auto fx = static_cast<float>(mx), fy = static_cast<float>(my);
        // The hit box starts at the row's top-left, is as wide as the measured name and one line
        // high.
        if (fx >= left && fx < left + font->MeasureWidth(slot.name) && fy >= top && fy < top + font->GetLineHeight())
            rowHover[i] = 1;
        // If several rows qualify, the last one pressed is the one opened.
        if (rowHover[i] != 0 && ui::LeftPressed())
            clicked = &slot;
    }
    table.Unlock();
    // The dialog takes the slot table's lock itself.
    if (clicked != nullptr)
        if (auto* calls = dynamic_cast<IControlWindowCalls*>(owner))
            calls->OpenPlayerInfo(clicked);
}

void CAreaStatusPanel::UpdateLines()
{
    CAreaStore* store = GetAreaStore();
    const uint8_t mode = store->mode.load();
    // Modes other than 0 to 2 leave the state text as it was.
    if (mode == 0)
        stateLabel->text = Text(kTextOpenToClients);
    else if (mode == 1)
        stateLabel->text = Text(kTextStarting);
    else if (mode == 2)
        stateLabel->text = Text(kTextStopped);
    lockIcon->hidden = store->status.passwordSet != 0 ? 0 : 1;
    // The player count is zero when game services are missing.
    const int32_t players = g_pGameServices != nullptr ? g_pGameServices->ConnectedClientCount() : 0;
    std::snprintf(playerText, sizeof playerText, Text(kTextPlayerCount), players);
    playerLabel->text = playerText;
    // An average level of 0 leaves the level line empty.
    if (store->status.averageLevel != 0)
        std::snprintf(levelText, sizeof levelText, Text(kTextLevel), store->status.averageLevel);
    else
        levelText[0] = '\0';
}

void CAreaStatusPanel::RunningPhase(CWindowBase* window)
{
    auto* self = static_cast<CAreaStatusPanel*>(window);
    self->UpdateHover();
    self->UpdateLines();
}

void CAreaStatusPanel::Open()
{
    openingPhase = PanelFadeIn;
    runningPhase = RunningPhase;
    closingPhase = PanelFadeOut;
    CPanelWindow::Open();
    interactive = 1;
    state = WINDOW_SHOWN;
    SetSize(300, 220);
    alpha = 0.0f;
    alphaByte = 0;
    backgroundAlpha = 0.85f;
    // 216 is 0.85 of 255 (216.75) truncated, matching backgroundAlpha.
    backgroundAlphaByte = 216;
    caption = Text(kTextCaption);
    if (owner != nullptr)
        PlaceInParent(owner, 0, 0);
    FocusFirstControl();
}

void CAreaStatusPanel::DrawRowFrames() const
{
    CPrimitiveBatcher* b = g_pPrimitiveBatcher;
    const uint32_t white = Faded(kWhite), black = Faded(kBlack);
    const uint32_t light = Faded(0xAAAAAA), dark = Faded(0x444444);
    // Drawn in two batches: the gradient fills with dithering, then the bevel lines with dithering
    // switched off again, so later drawing is not dithered.
    b->Begin(100);
    SetDither(1);
    for (int32_t i = 0; i < kRows; ++i) {
        const float x = RowX(), y = RowY(i);
        b->AddGradientQuad(x, y, x + kRowWidth, y + kRowHeight, light, light, dark, dark);
    }
    b->End();
    SetDither(0);
    b->Begin(100);
    for (int32_t i = 0; i < kRows; ++i) {
        const float x = RowX(), y = RowY(i);
        // Black top and left edges and white bottom and right edges give each row a sunken look.
        b->AddHLine(x, y, kRowWidth, black);
        b->AddVLine(x, y, kRowHeight, black);
        b->AddHLine(x, y + kRowHeight, kRowWidth, white);
        b->AddVLine(x + kRowWidth, y, kRowHeight, white);
    }
    b->End();
}

void CAreaStatusPanel::DrawHeaderLine() const
{
    // Header x offsets from the client left, drawn 100 pixels down, just above row 0 at 120.
    const float columns[3] = { 20.0f, 160.0f, 240.0f };
    for (int32_t c = 0; c < 3; ++c)
        Shadowed(g_pFontRenderer, clientX + columns[c], clientY + 100.0f, Text(kTextFirstHeader + c), kWhite, alphaByte,
                 false);
}

void CAreaStatusPanel::DrawPlayers() const
{
    CFontRenderer* font = g_pFontRenderer;
    CClientSlotTable& table = GetAreaStore()->clientSlots;
    table.Lock();
    for (int32_t i = 0; i < kRows; ++i) {
        const CClientSlot& slot = table.Player(i);
        // Empty slots are skipped; a disconnecting slot shows only the red disconnecting text.
        if (slot.inUse == 0 || slot.dataWord == 0)
            continue;
        const float x = RowX() + 3.0f, y = RowY(i) + 3.0f;
        if (slot.flagWord != 0) {
            Shadowed(font, x, y, Text(kTextDisconnecting), 0xFF0000, alphaByte, false);
            continue;
        }
        // A hovered name is drawn blue and others white; names go through the emoji-aware queue.
        Shadowed(font, x, y, slot.name, rowHover[i] != 0 ? 0x0000FF : kWhite, alphaByte, true);
        // Each pair as current / maximum: N2/N1 ending at +164, N4/N3 ending at +244.
        const int32_t pairs[2][3] = { { slot.status[1], slot.status[0], 164 }, { slot.status[3], slot.status[2], 244 } };
        for (const auto& pair : pairs) {
            char current[16], maximum[16];
            std::snprintf(current, sizeof current, "%d", pair[0]);
            std::snprintf(maximum, sizeof maximum, "%d", pair[1]);
            // Each current value is right-aligned to the slash: a current of 25 ends exactly where
            // the slash starts at RowX + 164, and the maximum starts 8 pixels after it.
            const float slash = RowX() + static_cast<float>(pair[2]);
            font->QueueText(slash - font->MeasureWidth(current), y, current, Faded(kWhite));
            font->QueueText(slash, y, "/", Faded(kWhite));
            font->QueueText(slash + 8.0f, y, maximum, Faded(kWhite));
        }
    }
    table.Unlock();
}

void CAreaStatusPanel::DrawRows() const
{
    DrawRowFrames();
    DrawHeaderLine();
    DrawPlayers();
}

void CAreaStatusPanel::Draw()
{
    CFontRenderer* font = g_pFontRenderer;
    // Nothing is drawn unless both the batcher and the font exist.
    if (g_pPrimitiveBatcher == nullptr || font == nullptr)
        return;
    DrawClientGradient(0xBDB6AD, 0x9C928C, 0xA5A29C, 0x7B7573);
    DrawFrameWithMenu();
    // The queues are reset before the rows and flushed once after them, so all row text is drawn
    // in one pass before the controls.
    font->ResetQueues();
    DrawRows();
    font->Flush();
    DrawAllControls();
    ui::BindAtlas();
}

CAreaStatusPanel* CreateAreaStatusPanel(CWindowBase* owner, int32_t openDelay)
{
    return new CAreaStatusPanel(owner, openDelay);
}
