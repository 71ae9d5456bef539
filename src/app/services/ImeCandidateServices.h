#pragma once
// The operator interface's input-method candidate window as the text input manager drives it. The
// interface installs its window once the window manager made it; null before that.
class IImeCandidateWindow {
public:
    virtual ~IImeCandidateWindow() = default;
    // Rebuilds the list from the input method's current candidates (one text per candidate).
    virtual void OpenCandidate() = 0;
    // Shows the candidate list's current selection.
    virtual void ChangeCandidate() = 0;
    virtual void SetVisible(bool visible) = 0;
    virtual bool IsVisible() const = 0;
};

inline IImeCandidateWindow* g_pImeCandidateWindow = nullptr;
