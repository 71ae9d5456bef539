#pragma once
// Where the control window's dialogs open: centred on the owner's client area, then moved back onto
// the screen (left and top edges not below 0, right and bottom edges not past the display).
class CWindowBase;

void CentreOnOwnerClient(CWindowBase* window);
