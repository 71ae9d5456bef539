#pragma once
// The one centred line of text that the status notices and the wait boxes show, pulsing in
// brightness, and the way they draw themselves around it.
#include <cstddef>
#include <cstdint>

class CSharedPulse;
class CWindowBase;

struct SLineOrigin {
    int32_t x = 0, y = 0;
};

// Copies `text` (null reads as empty), cut to `capacity` bytes on a character boundary, into `out`,
// which holds capacity + 1 bytes, and returns where the line starts so that it stands centred in a
// client area of the given size.
SLineOrigin SetCentredLine(char* out, size_t capacity, const char* text, float clientWidth, float clientHeight);

template <size_t N>
SLineOrigin SetCentredLine(char (&out)[N], const char* text, float clientWidth, float clientHeight)
{
    return SetCentredLine(out, N - 1, text, clientWidth, clientHeight);
}

// The window's client background and frame, then the line at (x, y) in its client area: white over a
// one-pixel black shadow, at the alpha of this frame's pulse. Nothing is drawn (and the pulse does
// not move) without a primitive batcher.
void DrawPulsingLineWindow(CWindowBase& window, CSharedPulse& pulse, const char* line, SLineOrigin at);
