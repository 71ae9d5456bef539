/*
 * Opens and places console dialogs. CentreOnOwnerClient centres the window on its owner's client
 * area, or on the display without an owner, then pulls it back onto the screen. OpenCentredDialog
 * sets the phases before the base Open, then sizes the dialog and centres it last, because
 * centring reads the width and height that SetSize has just set.
 */
#include "ui/console/DialogPlacement.h"

#include "ui/window/UiFrame.h"
#include "ui/window/WindowBase.h"

void CentreOnOwnerClient(CWindowBase* window)
{
    float px = 0.0f, py = 0.0f;
    if (window->owner != nullptr) {
        int32_t cx = 0, cy = 0;
        window->owner->GetClientCentre(&cx, &cy);
        // Example: owner centre (400, 300) and width 385 give half-width trunc(192.5) = 192, so x
        // = 208.
        px = static_cast<float>(cx - ui::Trunc(window->width / 2.0f));
        py = static_cast<float>(cy - ui::Trunc(window->height / 2.0f));
    } else {
        px = static_cast<float>(ui::DisplayWidth() / 2 - ui::Trunc(window->width / 2.0f));
        py = static_cast<float>(ui::DisplayHeight() / 2 - ui::Trunc(window->height / 2.0f));
    }
    const auto right = static_cast<float>(ui::DisplayWidth()) - window->width;
    const auto bottom = static_cast<float>(ui::DisplayHeight()) - window->height;
    // For a window wider than the display, right is negative: px is first clamped to it and then
    // raised to 0, so the left edge stays on screen.
    if (px > right)
        px = right;
    if (py > bottom)
        py = bottom;
    window->MoveTo(px < 0.0f ? 0.0f : px, py < 0.0f ? 0.0f : py);
}

void OpenCentredDialog(CDialogWindow* dialog, WindowPhase running, float width, float height, const char* caption)
{
    // The phases must be set before CDialogWindow::Open, which starts from them.
    dialog->openingPhase = WindowFadeIn;
    dialog->runningPhase = running;
    dialog->closingPhase = WindowFadeOut;
    dialog->CDialogWindow::Open();
    dialog->interactive = 1;
    dialog->state = WINDOW_SHOWN;
    dialog->SetSize(width, height);
    dialog->caption = caption;
    CentreOnOwnerClient(dialog);
}
