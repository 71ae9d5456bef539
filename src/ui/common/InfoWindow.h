#pragma once
// The small "Info" windows that tell the operator about events of other threads: the viewer
// client's connection (a top-level window), the lobby connection's end with a result text, and the
// lobby failure's countdown that retries the login by itself (both panels of the control window).
// Each exists at most once; a second request while one exists does nothing.
#include "ui/window/WindowBase.h"

#include <atomic>
#include <cstdint>
#include <string>

class CButton;
class CLabel;

class CInfoWindow : public CWindowBase {
public:
    explicit CInfoWindow(const char* text);
    ~CInfoWindow() override;
    void Open() override;
    void Draw() override;
    void OnControl(CControl* control) override;
    uint8_t OnActivate(uint8_t active) override;

    std::string text;
    CLabel* textLabel = nullptr;
    CButton* okButton = nullptr;
    uint8_t acknowledged = 0;
};

class CResultInfoWindow : public CPanelWindow {
public:
    explicit CResultInfoWindow(const char* text);
    ~CResultInfoWindow() override;
    void Open() override;
    void Draw() override { DrawStandard(); }
    void OnControl(CControl* control) override;

    std::string text;
    CLabel* textLabel = nullptr;
    CButton* okButton = nullptr;
    uint8_t acknowledged = 0;
};

class CCountdownInfoWindow : public CPanelWindow {
public:
    static constexpr size_t kLineBytes = 127;

    CCountdownInfoWindow();
    ~CCountdownInfoWindow() override;
    void Open() override;
    void Draw() override { DrawStandard(); }
    void OnControl(CControl* control) override;
    // One frame of the countdown: the second line shows what is left; at zero the login is retried.
    void Step();
    // Closes the window as answered, so that it posts nothing (the end of an area session).
    void Dismiss();

    char firstLine[kLineBytes + 1] = {};
    char secondLine[kLineBytes + 1] = {};
    CLabel* firstLabel = nullptr;
    CLabel* secondLabel = nullptr;
    CButton* retryButton = nullptr;
    CButton* giveUpButton = nullptr;
    uint32_t startTime = 0;
    int32_t wait = 0;
    uint8_t finished = 0;

private:
    void Finish(bool retry);
    void FormatRemaining(int64_t remainingMs);
};

extern CInfoWindow* g_pInfoWindow;
extern CResultInfoWindow* g_pResultInfoWindow;
extern CCountdownInfoWindow* g_pCountdownInfoWindow;

// The command refresh the viewer's Info window asks for when acknowledged: 1 for the console
// (its area announced at the lobby), else 2 for the editor when it is open, else 0 (none).
int32_t ViewerInfoRefreshCode();

// The viewer's Info window is open and not yet acknowledged; read by the posts of any thread.
bool IsViewerInfoPending();

// Opens it with the focus as a window of its own (the owner is not used).
CInfoWindow* CreateInfoWindow(CWindowBase* owner, const char* text);
// Both are added to the owner, a panel container, as its active panel; null without one.
CResultInfoWindow* CreateResultInfoWindow(CWindowBase* owner, const char* text);
CCountdownInfoWindow* CreateCountdownInfoWindow(CWindowBase* owner);
