/*
 * Lets the operator pick one of the display modes listed by g_pDisplayModeList and ask for it
 * windowed or full screen, with the vertical-sync tick box passed along. The constructor fills a
 * three-column list from the mode list, keeping each row's texts and a DisplayModeBlock copy in
 * parallel vectors where a row's value is its index. It then preselects the row matching the
 * device's back buffer. The buttons resolve the selected row back to its block and post the
 * change; a full-screen mode larger than the desktop first goes through a yes/no message box whose
 * answer returns in OnMessageBoxResult. At most one dialog exists at a time, tracked through
 * g_pScreenModeDialog, which the two free report functions use to react to the outcome.
 */
#include "ui/console/ScreenModeDialog.h"

#include "app/DisplayDevice.h"
#include "app/DisplayModeList.h"
#include "data/TextTable.h"
#include "ui/boxes/MessageBox.h"
#include "ui/console/MainMenuScreen.h"
#include "ui/controls/Button.h"
#include "ui/controls/Label.h"
#include "ui/controls/ListView.h"
#include "ui/window/BoundedFormat.h"
#include "ui/window/UiFrame.h"
#include "ui/window/WindowManager.h"

// Set by the constructor and cleared by the destructor; CreateScreenModeDialog refuses to make a
// second dialog while it is non-null.
CScreenModeDialog* g_pScreenModeDialog = nullptr;

namespace {

// Text-table numbers read through Text; one header per list column, in the order FillModes fills
// the columns: width, height, depth.
constexpr int32_t kHeaderTexts[3] = { 180, 181, 182 };
constexpr int32_t kListLabel = 183;
constexpr int32_t kVsyncText = 184;
constexpr int32_t kFullScreenText = 185;
constexpr int32_t kWindowedText = 186;
constexpr int32_t kCloseText = 149;
constexpr int32_t kCaptionText = 187;
constexpr int32_t kLargerTitle = 188;
constexpr int32_t kLargerQuestion = 189;
constexpr int32_t kFailedTitle = 113;
constexpr int32_t kFailedText = 190;
// The message box's value for the question about a mode larger than the desktop.
constexpr int32_t kAskLarger = 1;
// The first button of a yes/no box.
constexpr uint8_t kFirstButton = 2;
constexpr float kWidth = 340.0f;
constexpr float kHeight = 385.0f;

// Falls back to an empty string when the table has no entry, so captions and labels never receive
// null.
const char* Text(int32_t n)
{
    const char* text = GetText(n);
    return text != nullptr ? text : "";
}

// Every button is 20 high; only position, width and caption differ.
CButton* MakeButton(CWindowBase* window, float x, float y, float w, int32_t text)
{
    CButton* button = CreateButton(window, x, y, w, 20);
    button->caption = Text(text);
    return button;
}

// Installed by Open as the window's running phase: close box, focus and drawing, in that order.
void ScreenModeRunningPhase(CWindowBase* window)
{
    window->UpdateCloseBox();
    window->FocusNextControl();
    window->Draw();
}

// Reduces a format to the depth the list compares: R5G6B5 gives 16 and every other format 32, so
// any two non-R5G6B5 formats count as the same depth.
int32_t DepthOf(plat::gfx::Format format)
{
    return format == plat::gfx::Format::R5G6B5 ? 16 : 32;
}

} // namespace

CScreenModeDialog::CScreenModeDialog()
{
    g_pScreenModeDialog = this;
    closeBoxShown = 1;
    closeBoxArmed = 0;
    closeBoxActive = 1;
    // The list must exist before FillModes and SelectCurrentMode, which both use it; it gets three
    // columns of 100 each.
    modeList = CreateListView(this, 10, 40, 13);
    for (int32_t header : kHeaderTexts)
        modeList->AddColumn(100, Text(header));
    CreateLabel(this, 12, 15, Text(kListLabel), 0xFFFFFFFF, 1);
    vsyncCheck = CreateCheckBox(this, 10, 280);
    vsyncCheck->label = Text(kVsyncText);
    fullScreenButton = MakeButton(this, 30, 305, 120, kFullScreenText);
    windowedButton = MakeButton(this, 200, 305, 120, kWindowedText);
    closeButton = MakeButton(this, 120, 335, 100, kCloseText);
    // FillModes must run first: SelectCurrentMode searches the modes vector it fills, and with
    // that vector empty nothing is selected.
    FillModes();
    SelectCurrentMode();
}

CScreenModeDialog::~CScreenModeDialog()
{
    // Clears the global only when it still names this dialog.
    if (g_pScreenModeDialog == this)
        g_pScreenModeDialog = nullptr;
}

void CScreenModeDialog::FillModes()
{
    // Without a mode list the dialog opens with an empty list, and every button that needs a
    // selection does nothing.
    if (g_pDisplayModeList == nullptr)
        return;
    const auto& entries = g_pDisplayModeList->Entries();
    // The rows point at these texts: they are complete before the first row is added.
    for (const auto& entry : entries) {
        // Right-aligned in four places, so 800 becomes " 800" and 1024 stays "1024"; depth uses
        // two places. A later push_back may move earlier strings, which is why no row is added
        // inside this loop.
        widthTexts.push_back(ui::FormatText("%4d", static_cast<int32_t>(entry->mode->width)));
        heightTexts.push_back(ui::FormatText("%4d", static_cast<int32_t>(entry->mode->height)));
        depthTexts.push_back(ui::FormatText("%2d", entry->bits));
        const plat::gfx::DisplayMode& m = *entry->mode;
        // The format is stored as its integer value; SelectCurrentMode casts it back to compare
        // depths.
        modes.push_back({ m.width, m.height, m.refreshRate, static_cast<uint32_t>(m.format) });
    }
    for (size_t i = 0; i < modes.size(); ++i) {
        const auto row = static_cast<int32_t>(i);
        // Each row carries its index as its value, which SelectedMode reads back to index modes.
        modeList->AddRow(widthTexts[i].c_str(), static_cast<uint32_t>(i));
        modeList->SetCellText(row, 1, heightTexts[i].c_str());
        modeList->SetCellText(row, 2, depthTexts[i].c_str());
    }
}

void CScreenModeDialog::SelectCurrentMode()
{
    const CDisplayDevice* device = g_pDisplayDevice;
    if (device == nullptr)
        return;
    const plat::gfx::PresentParams& pp = device->presentParams;
    const int32_t depth = DepthOf(pp.backBufferFormat);
    // Matches width, height and depth only; refresh rate is not compared, so the first listed row
    // of that size and depth wins. Example: a 1280x720 back buffer in R5G6B5 selects the first
    // 1280x720 row whose format is also R5G6B5.
    for (size_t i = 0; i < modes.size(); ++i) {
        const DisplayModeBlock& m = modes[i];
        if (m.width == pp.backBufferWidth && m.height == pp.backBufferHeight
            && DepthOf(static_cast<plat::gfx::Format>(m.format)) == depth) {
            modeList->selectedRow = static_cast<int32_t>(i);
            // The tick box takes the device's vsync only when a row matches; otherwise it is left
            // untouched.
            vsyncCheck->ticked = device->vsync != 0 ? 1 : 0;
            return;
        }
    }
}

const DisplayModeBlock* CScreenModeDialog::SelectedMode() const
{
    const int32_t row = modeList->selectedRow;
    // No selection (a negative row) or a row beyond the list gives null, which every caller treats
    // as nothing to do.
    if (row < 0 || row >= modeList->RowCount())
        return nullptr;
    const uint32_t index = modeList->rows[static_cast<size_t>(row)]->value;
    // Also guards against a row value outside modes.
    return index < modes.size() ? &modes[index] : nullptr;
}

void CScreenModeDialog::RequestChange(int32_t fullScreen)
{
    // Posts nothing without a selection; the vsync word is normalised to 0 or 1.
    if (const DisplayModeBlock* mode = SelectedMode())
        PostChangeDisplayMode(mode, fullScreen, vsyncCheck->ticked != 0 ? 1 : 0);
}

void CScreenModeDialog::OnControl(CControl* control)
{
    // Handled before the selection lookup, so Close works with no row selected.
    if (control == closeButton) {
        Close();
        return;
    }
    const DisplayModeBlock* mode = SelectedMode();
    if (mode == nullptr)
        return;
    if (control == windowedButton) {
        RequestChange(0);
    } else if (control == fullScreenButton) {
        const CDisplayDevice* device = g_pDisplayDevice;
        // A missing device counts as not fitting, so the question is asked. Example: on a
        // 1920x1080 desktop a 2560x1440 mode fails the test, while 1600x900 passes and is posted
        // at once.
        const bool fits = device != nullptr && static_cast<uint32_t>(device->screenWidth) >= mode->width
            && static_cast<uint32_t>(device->screenHeight) >= mode->height;
        if (fits)
            RequestChange(1);
        else
            ShowMessageBox(this, Text(kLargerTitle), Text(kLargerQuestion), kAskLarger, MESSAGE_BOX_YES_NO);
    }
}

void CScreenModeDialog::OnMessageBoxResult(uint8_t button, int32_t value)
{
    // Only the larger-mode question's first button leads to full screen; the failure box uses
    // value 0, so its OK lands here and is ignored.
    if (value == kAskLarger && button == kFirstButton)
        RequestChange(1);
}

uint8_t CScreenModeDialog::OnActivate(uint8_t active)
{
    // The base's result is returned unchanged; the main menu's highlight follows only when the
    // dialog becomes active.
    const uint8_t result = CWindowBase::OnActivate(active);
    if (active != 0 && g_pMainMenuScreen != nullptr)
        g_pMainMenuScreen->SyncHighlight(CMainMenuScreen::kHighlightFromFocus);
    return result;
}

void CScreenModeDialog::Close()
{
    CWindowBase::Close();
    if (g_pMainMenuScreen != nullptr)
        g_pMainMenuScreen->SyncHighlight(CMainMenuScreen::HIGHLIGHT_NONE);
}

void CScreenModeDialog::Open()
{
    // Texture coordinates as fractions of 512: from (1, 464) to (15, 478).
    SetTitleIcon(1.0f / 512.0f, 464.0f / 512.0f, 15.0f / 512.0f, 478.0f / 512.0f);
    openingPhase = WindowFadeIn;
    runningPhase = ScreenModeRunningPhase;
    closingPhase = WindowFadeOut;
    CWindowBase::Open();
    interactive = 1;
    state = WINDOW_SHOWN;
    MoveTo(0, 0);
    SetSize(kWidth, kHeight);
    caption = Text(kCaptionText);
    // Alpha and its byte are zeroed after CWindowBase::Open, so these are the values the window
    // carries into its opening phase.
    alpha = 0.0f;
    alphaByte = 0;
    // Centred after SetSize, on the final size. Example: on a 1024x768 display x = 512 - 170 = 342
    // and y = 384 - 192.5 = 191.5, truncated to 191.
    MoveTo(static_cast<float>(ui::Trunc(static_cast<float>(ui::DisplayWidth()) * 0.5f - kWidth * 0.5f)),
        static_cast<float>(ui::Trunc(static_cast<float>(ui::DisplayHeight()) * 0.5f - kHeight * 0.5f)));
    FocusFirstControl();
}

CScreenModeDialog* CreateScreenModeDialog()
{
    // One dialog at a time: null while one exists, or when there is no window manager to open it.
    if (g_pWindowManager == nullptr || g_pScreenModeDialog != nullptr)
        return nullptr;
    auto* dialog = new CScreenModeDialog();
    // Set before OpenWindow, so the dialog is handed over with no opening delay.
    dialog->openDelay = 0;
    g_pWindowManager->OpenWindow(dialog, 1);
    return dialog;
}

void ScreenModeDialogApplied()
{
    // After an applied mode change the window manager is asked to keep windows on screen, but only
    // while the dialog is open.
    if (g_pScreenModeDialog != nullptr && g_pWindowManager != nullptr)
        g_pWindowManager->KeepWindowsOnScreen();
}

void ScreenModeDialogFailed()
{
    // Value 0 marks this box, so OnMessageBoxResult ignores its answer; nothing is shown without
    // an open dialog.
    if (g_pScreenModeDialog != nullptr)
        ShowMessageBox(g_pScreenModeDialog, Text(kFailedTitle), Text(kFailedText), 0, MESSAGE_BOX_OK);
}
