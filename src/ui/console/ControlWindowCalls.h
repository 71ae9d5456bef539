#pragma once
// What the slot list, the status panel and the player dialogs ask of the server control window that
// owns them. The control window implements it beside its window base; the dialogs find it by a cast
// of their owner, so a test can stand in for the control window.
#include <cstdint>

class CClientSlot;

class IControlWindowCalls {
public:
    // Starts the area of the save slot with the entry password (null: none). Returns 1.
    virtual int32_t StartArea(int32_t slot, const char* password) = 0;
    // Opens the player info dialog over the control window for one of the client slots.
    virtual void OpenPlayerInfo(CClientSlot* slot) = 0;

protected:
    ~IControlWindowCalls() = default;
};
