#pragma once
// The bevelled faces the buttons share: the raised gradient (the window background's), the pressed
// one, and the image face of the image buttons drawn inside the window's batch.
#include <cstdint>

class CControl;

namespace ui {

struct FaceGradient {
    uint32_t topLeft, bottomLeft, topRight, bottomRight;
};
constexpr FaceGradient kRaisedFace { 0xBDB6AD, 0x9C928C, 0xA5A29C, 0x7B7573 };
constexpr FaceGradient kPressedFace { 0xFFFAEF, 0xDFD6CF, 0xE9E6DF, 0xBFB9B7 };

struct CellUv {
    float u0, v0, u1, v1;
};

// The raised gradient, the atlas cell over it and the bevel; sunken moves it all up-left by one
// pixel and swaps the bevel to dark-over-light.
void DrawImageFace(const CControl* control, bool sunken, const CellUv& uv);

} // namespace ui
