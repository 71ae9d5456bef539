#pragma once
// The translucent notices with a pulsing line that a container shows while something runs in the
// background: the game's state while an area opens or closes, and the lobby connection's progress.
// They are panels of the server control window or of the area editor window, which run and draw
// them; the interface-queue posts open, update and close them.
#include "ui/window/WindowBase.h"

#include <string>

class CStatusNotice : public CPanelWindow {
public:
    static constexpr size_t kMessageBytes = 255;

    CStatusNotice();
    ~CStatusNotice() override = default;
    void Open() override;
    void Draw() override;
    // Copies the text (cut to 255 bytes on a character boundary) and centres it in the client area.
    void SetCaption(const char* text);
    const char* Message() const { return message; }

    char message[kMessageBytes + 1] = {};
    int32_t messageX = 0, messageY = 0;
};

class CGameStatusNotice : public CStatusNotice {
public:
    CGameStatusNotice();
    ~CGameStatusNotice() override;
};

class CGameStateNotice : public CStatusNotice {
public:
    CGameStateNotice();
    ~CGameStateNotice() override;
};

class CPublishStatusNotice : public CStatusNotice {
public:
    CPublishStatusNotice();
    // Leaves a result Info window under the owner when a result was stored.
    ~CPublishStatusNotice() override;
    // A copy: the posted text lives only as long as its call record.
    void SetResult(const char* text);

    bool hasResult = false;
    std::string resultText;
};

// Each notice is a singleton while it exists.
extern CGameStatusNotice* g_pGameStatusNotice;
extern CGameStateNotice* g_pGameStateNotice;
extern CPublishStatusNotice* g_pPublishStatusNotice;

// The factories set the owner only; the caller adds the notice to its container (which opens it)
// and then sets its message.
CGameStatusNotice* CreateGameStatusNotice(CWindowBase* owner);
CGameStateNotice* CreateGameStateNotice(CWindowBase* owner);
CPublishStatusNotice* CreatePublishStatusNotice(CWindowBase* owner);

// The pulse angle of all notices (tests read it).
float StatusNoticePulseAngle();
