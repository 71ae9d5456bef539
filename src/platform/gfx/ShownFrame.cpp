/*
 * Finds what changed between the frame just drawn and the kept copy of the last shown one, row by
 * row, and brings the copy up to date as it goes. The copy is stored packed, rowBytes per row with
 * no pitch padding, so only its size fields decide whether it still matches. Each changed row
 * gives the span of bytes that differ, widened to whole pixels, and AddRow folds consecutive such
 * rows into rectangles in top-to-bottom order.
 */
#include "platform/gfx/ShownFrame.h"

#include <algorithm>
#include <cstring>

namespace plat::gfx {

namespace {

// Reads eight bytes at any alignment; memcpy avoids the unaligned access a pointer cast would
// make.
uint64_t Load64(const uint8_t* p)
{
    uint64_t v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

// The first byte at which the two rows differ, `size` when none does.
size_t FirstDifference(const uint8_t* a, const uint8_t* b, size_t size)
{
    size_t i = 0;
    // Eight bytes at a time while a whole word is left, then byte by byte for the tail or inside
    // the word that differs.
    while (i + 8 <= size && Load64(a + i) == Load64(b + i))
        i += 8;
    while (i < size && a[i] == b[i])
        ++i;
    return i;
}

// One past the last byte at which the rows differ; only called when some byte does.
size_t LastDifference(const uint8_t* a, const uint8_t* b, size_t size)
{
    size_t i = size;
    while (i >= 8 && Load64(a + i - 8) == Load64(b + i - 8))
        i -= 8;
    while (i > 0 && a[i - 1] == b[i - 1])
        --i;
    return i;
}

} // namespace

const std::vector<Rect>& ShownFrame::Update(const uint8_t* bits, size_t pitch, int32_t width, int32_t height,
                                            int32_t bytesPerPixel)
{
    m_changed.clear();
    // Unusable input yields no rectangles and leaves the kept copy and its validity as they were.
    if (bits == nullptr || width <= 0 || height <= 0 || bytesPerPixel <= 0)
        return m_changed;
    const size_t rowBytes = static_cast<size_t>(width) * static_cast<size_t>(bytesPerPixel);
    if (!m_valid || width != m_width || height != m_height || bytesPerPixel != m_bytesPerPixel) {
        m_last.resize(rowBytes * static_cast<size_t>(height));
        for (int32_t y = 0; y < height; ++y)
            std::memcpy(m_last.data() + rowBytes * static_cast<size_t>(y), bits + pitch * static_cast<size_t>(y), rowBytes);
        m_width = width;
        m_height = height;
        m_bytesPerPixel = bytesPerPixel;
        m_valid = true;
        m_changed.push_back({ 0, 0, width, height });
        return m_changed;
    }
    for (int32_t y = 0; y < height; ++y) {
        const uint8_t* row = bits + pitch * static_cast<size_t>(y);
        uint8_t* last = m_last.data() + rowBytes * static_cast<size_t>(y);
        const size_t first = FirstDifference(row, last, rowBytes);
        if (first == rowBytes)
            continue;
        const size_t end = LastDifference(row, last, rowBytes);
        std::memcpy(last + first, row + first, end - first);
        // Bytes become pixel columns, with the end rounded up: with 4 bytes a pixel, bytes 10 to
        // 13 give columns 2 to 4.
        AddRow(y, static_cast<int32_t>(first / static_cast<size_t>(bytesPerPixel)),
               static_cast<int32_t>((end + static_cast<size_t>(bytesPerPixel) - 1) / static_cast<size_t>(bytesPerPixel)));
    }
    return m_changed;
}

void ShownFrame::AddRow(int32_t y, int32_t left, int32_t right)
{
    if (!m_changed.empty()) {
        Rect& run = m_changed.back();
        // run.bottom is one past its last row: a run ending at row 4 (bottom 5) takes row 12, with
        // 7 unchanged rows between, but not row 13.
        if (y - run.bottom < kJoinRows) {
            run.left = std::min(run.left, left);
            run.right = std::max(run.right, right);
            run.bottom = y + 1;
            return;
        }
    }
    m_changed.push_back({ left, y, right, y + 1 });
}

} // namespace plat::gfx
