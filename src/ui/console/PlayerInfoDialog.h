#pragma once
// The two small dialogs of the server control window about its players: the player info dialog shows
// one connected player and lets the operator disconnect that player, and the broadcast dialog sends
// a one-line message to every client after checking it for forbidden codes, colour codes and NG
// words.
#include "app/TextField.h"
#include "ui/window/WindowBase.h"

#include <cstdint>
#include <ctime>

class CButton;
class CClientSlot;
class CEditBox;
class CImageButton;

class CPlayerInfoDialog : public CDialogWindow {
public:
    CPlayerInfoDialog(CWindowBase* ownerWindow, CClientSlot* shown);
    ~CPlayerInfoDialog() override;

    void OnControl(CControl* control) override;
    void OnMessageBoxResult(uint8_t button, int32_t value) override;
    void Close() override;
    void Open() override;
    void Draw() override;

    // Copies the slot's fields into the texts under the slot table's lock; false when the slot no
    // longer holds the player the dialog was opened for.
    bool RefreshTexts();

    CClientSlot* slot = nullptr;
    CButton* disconnectButton = nullptr;
    CButton* closeButton = nullptr;
    char timeText[64] = {};
    char nameText[128] = {};
    char levelText[8] = {};
    char numberTexts[4][32] = {};
    char classText[64] = {};
    // Who the dialog is about: the slot's occupant when it opened. A slot taken again by another
    // client is never disconnected in its place.
    int16_t clientId = -1;
    uint32_t connectTime = 0;

private:
    static void RunningPhase(CWindowBase* window);
    // The slot still holds the player of the opening (the caller holds the slot table's lock).
    bool SameOccupant() const;
};

class CBroadcastDialog : public CDialogWindow, public ITextEnterAction {
public:
    explicit CBroadcastDialog(CWindowBase* ownerWindow);
    ~CBroadcastDialog() override;

    // Return in the edit box (code 0) sends.
    void OnEnterKey(int32_t code) override;
    void OnControl(CControl* control) override;
    void Close() override;
    void Open() override;
    void Draw() override;

    void Send();

    CImageButton* sendButton = nullptr;
    CEditBox* messageEdit = nullptr;
    CButton* closeButton = nullptr;

private:
    static void RunningPhase(CWindowBase* window);
};

// Set by the constructors and cleared by the destructors.
extern CPlayerInfoDialog* g_pPlayerInfoDialog;
extern CBroadcastDialog* g_pBroadcastDialog;

// Each makes its dialog as the owner's dialog child; the owner opens it with the focus.
CPlayerInfoDialog* CreatePlayerInfoDialog(CWindowBase* owner, CClientSlot* slot);
CBroadcastDialog* CreateBroadcastDialog(CWindowBase* owner);

// 0x81-0x9F, 0xE0-0xEF and 0xFA-0xFC.
bool IsSjisLeadByte(uint8_t byte);
// A "#" followed by 0, 1, B, G, R, W or Y outside a double-byte character.
bool HasColourCode(const char* text);
// 0 when the text may be broadcast; otherwise the text number of the refusal: 162 for an extension
// character (0xED40-0xEEEC, 0xFA5C-0xFC4B), 583 for a colour code, 163 for an NG word.
int32_t CheckBroadcastText(const char* text);

// The calendar clock the connected time is measured with (time() unless a test replaces it; null
// restores it).
using PlayerInfoClock = std::time_t (*)();
void SetPlayerInfoClock(PlayerInfoClock clock);

// The pending time-out's Add: the client is disconnected unless it has left within `ms`. Installed
// by the code that hosts the pending time-out task; without it the disconnect only tells the player.
using PendingTimeoutAdd = void (*)(uint16_t clientId, uint32_t ms);
void SetPendingTimeoutAdd(PendingTimeoutAdd add);
