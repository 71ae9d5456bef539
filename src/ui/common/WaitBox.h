#pragma once
// The modal boxes with a pulsing line that cover their owner while another thread works: the
// server box while an area starts or stops, the editor box while the editor waits for the viewer.
// Only code closes them; a message given before closing is left behind as a message box over the
// owner once the box is gone.
#include "ui/window/WindowBase.h"

#include <string>

class CWaitBox : public CDialogWindow {
public:
    static constexpr size_t kCaptionBytes = 255;

    CWaitBox();
    ~CWaitBox() override;
    void Open() override;
    void Draw() override;
    // Copies the text (cut to 255 bytes on a character boundary) and centres it.
    void SetCaption(const char* text);
    // A copy: the posted text lives only as long as its call record.
    void SetMessage(const char* text);

    char captionText[kCaptionBytes + 1] = {};
    int32_t captionX = 0, captionY = 0;
    bool hasMessage = false;
    std::string message;
};

class CServerWaitBox : public CWaitBox {
public:
    CServerWaitBox();
    ~CServerWaitBox() override;
};

class CEditorWaitBox : public CWaitBox {
public:
    CEditorWaitBox();
    ~CEditorWaitBox() override;
};

extern CServerWaitBox* g_pServerWaitBox;
extern CEditorWaitBox* g_pEditorWaitBox;

// The box becomes the owner's dialog child; the caller opens it with the focus.
CServerWaitBox* CreateServerWaitBox(CWindowBase* owner);
CEditorWaitBox* CreateEditorWaitBox(CWindowBase* owner);

// The pulse angle of all wait boxes (tests read it).
float WaitBoxPulseAngle();
