#pragma once
// The frame a window showed last, kept so that the next frame goes out only where it differs: a few
// rectangles of changed rows, or nothing at all when the frame repeats. The interface redraws
// every frame, but between two of them mostly a pulsing line or a blinking caret changes.
#include "platform/gfx/GfxTypes.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace plat::gfx {

class ShownFrame {
public:
    // Compares the frame (`height` rows of `width` pixels of `bytesPerPixel` bytes, `pitch` bytes
    // apart) with the one shown last, keeps it as the shown one and returns what changed: runs of
    // changed rows, each as wide as the changes in it, in pixels. The whole frame is one rectangle
    // after Forget and whenever its size or pixel size differs from the last one's.
    const std::vector<Rect>& Update(const uint8_t* bits, size_t pitch, int32_t width, int32_t height,
                                    int32_t bytesPerPixel);
    // The next frame goes out whole: the window lost its contents or shows something else now.
    void Forget() { m_valid = false; }

    // Changed rows with fewer unchanged rows than this between them join one rectangle: fewer,
    // slightly larger copies.
    static constexpr int32_t kJoinRows = 8;

private:
    void AddRow(int32_t y, int32_t left, int32_t right);

    std::vector<uint8_t> m_last;
    int32_t m_width = 0, m_height = 0, m_bytesPerPixel = 0;
    bool m_valid = false;
    std::vector<Rect> m_changed;
};

} // namespace plat::gfx
