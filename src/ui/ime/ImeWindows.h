#pragma once
// The interface draws the input method's state itself: the composition at the caret of the focused
// text input, the numbered candidate list under it, and a small box with the input mode at the
// bottom-right corner. The first two are overlay windows of the window manager (shown while their
// state is WINDOW_SHOWN, never in the window list); the mode window is an ordinary window.
#include "app/services/ImeCandidateServices.h"
#include "ui/ime/ImeProvider.h"
#include "ui/window/WindowBase.h"

#include <cstddef>
#include <memory>
#include <string>

class CLabel;
class CListBox;

class CImeCompositionWindow : public CWindowBase {
public:
    static constexpr size_t kCompositionBytes = 256;
    static constexpr size_t kClauseCount = 100;
    static constexpr size_t kAttributeBytes = 500;

    CImeCompositionWindow();
    ~CImeCompositionWindow() override;

    void Open() override;
    void Draw() override;
    // Reads the composition, its cursor and the target-clause marks from the input method.
    void ReadComposition();

    char composition[kCompositionBytes] = {};
    int32_t cursor = 0;
    uint32_t clauses[kClauseCount] = {};
    int32_t clauseCount = 0;
    uint8_t attributes[kAttributeBytes] = {};
    int32_t attributeCount = 0;

private:
    void DrawBackground(float w, float h) const;
};

class CImeCandidateWindow : public CWindowBase, public IImeCandidateWindow {
public:
    static constexpr size_t kPageTextBytes = 16;
    // A row is at most this long, so an outsized candidate cannot widen the list without bound.
    static constexpr size_t kRowBytes = 255;

    CImeCandidateWindow();
    ~CImeCandidateWindow() override;

    void OnControl(CControl* control) override;
    void Open() override;
    void Draw() override;

    void OpenCandidate() override;
    void ChangeCandidate() override;
    void SetVisible(bool visible) override { state = visible ? WINDOW_SHOWN : WINDOW_HIDDEN; }
    bool IsVisible() const override { return state == WINDOW_SHOWN; }

    std::unique_ptr<ImeCandidateList> candidateList;
    CListBox* listBox = nullptr;
    CLabel* pageLabel = nullptr;
    std::vector<std::string> rows;
    char pageText[kPageTextBytes] = {};

private:
    void SetPageText(int32_t selection, size_t count);
};

class CImeModeWindow : public CWindowBase {
public:
    CImeModeWindow();
    ~CImeModeWindow() override;

    uint8_t OnActivate(uint8_t active) override;
    void Open() override;
    void Draw() override;
};

extern CImeCompositionWindow* g_pImeCompositionWindow;
extern CImeCandidateWindow* g_pImeCandidateWindowObject;
extern CImeModeWindow* g_pImeModeWindow;

// Made by the window manager's creation (not opened into its list).
CWindowBase* CreateImeCompositionWindow();
CWindowBase* CreateImeCandidateWindow();
// Opens the mode window with the focus; null without a window manager.
CImeModeWindow* CreateImeModeWindow();
// The mode text of a conversion state into a 256-byte buffer (closed: the direct-input text).
void FormatImeModeText(bool open, uint32_t mode, char (&out)[256]);

// Puts both overlay makers into the manager's registration, keeping the other slots.
void RegisterImeWindows();
