#pragma once
// The editing engine of a one-line field on its own, outside any control: the shared edit menu's
// commands reach no control.
#include "app/TextField.h"

class PlainTextField : public CTextField {
public:
    void OnEditMenuCommand(int32_t) override { }
};
