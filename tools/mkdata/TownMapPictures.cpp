#include "TownMapPictures.h"

namespace {

struct TownLook {
    uint32_t ground, street, block, roof;
    uint32_t streetStep; // distance between streets
    uint32_t blockInset;
};

// Grounds far apart in colour, so a probe tells the towns apart.
constexpr TownLook kLooks[kTownMapPictures] = {
    { 0xFF3C7A32, 0xFFC8B478, 0xFF8A5A3A, 0xFFB04030, 28, 4 },
    { 0xFFC8A860, 0xFFF0E0B0, 0xFF9A7048, 0xFF4060A0, 32, 5 },
    { 0xFF40607A, 0xFFA0A8B0, 0xFF606870, 0xFF30A0A0, 24, 3 },
    { 0xFFE0E8F0, 0xFF9098A8, 0xFF7080A0, 0xFF2040C0, 36, 6 },
    { 0xFF7A3428, 0xFFD09060, 0xFF50302A, 0xFFE0C040, 30, 4 },
};

constexpr uint32_t kMapWidth = 140;
constexpr uint32_t kBoardLeft = 164, kBoardTop = 0, kBoardRight = 218, kBoardBottom = 59;
constexpr uint32_t kIconColumn = 230;
constexpr uint32_t kIconRows[5] = { 120, 48, 24, 72, 0 };
constexpr uint32_t kIconColours[5] = { 0xFFE04040, 0xFF40C040, 0xFF4080F0, 0xFFF0C020, 0xFFC060E0 };

void Fill(Picture& p, uint32_t x0, uint32_t y0, uint32_t x1, uint32_t y1, uint32_t colour)
{
    for (uint32_t y = y0; y < y1 && y < p.height; ++y)
        for (uint32_t x = x0; x < x1 && x < p.width; ++x)
            p.pixels[static_cast<size_t>(y) * p.width + x] = colour;
}

void DrawPlan(Picture& p, const TownLook& look)
{
    Fill(p, 0, 0, kMapWidth, kTownMapSide, look.ground);
    const uint32_t step = look.streetStep;
    for (uint32_t y = 0; y < kTownMapSide; y += step)
        Fill(p, 0, y, kMapWidth, y + 4, look.street);
    for (uint32_t x = 0; x < kMapWidth; x += step)
        Fill(p, x, 0, x + 4, kTownMapSide, look.street);
    // A block in every other cell, its roof a smaller square inside.
    for (uint32_t y = 4, row = 0; y + step <= kTownMapSide; y += step, ++row)
        for (uint32_t x = 4, col = 0; x + step <= kMapWidth + 4; x += step, ++col) {
            if ((row + col) % 2 != 0)
                continue;
            const uint32_t in = look.blockInset;
            Fill(p, x + in, y + in, x + step - 4 - in, y + step - 4 - in, look.block);
            Fill(p, x + in + 3, y + in + 3, x + step - 7 - in, y + step - 7 - in, look.roof);
        }
}

void DrawBoard(Picture& p)
{
    Fill(p, kBoardLeft, kBoardTop, kBoardRight, kBoardBottom, 0xFF302010);
    Fill(p, kBoardLeft + 2, kBoardTop + 2, kBoardRight - 2, kBoardBottom - 14, 0xFFE8D8B0);
    // The post below the board points at the facility; it stands at the board's right edge, the
    // edge the mirrored board puts on the left.
    Fill(p, kBoardRight - 8, kBoardBottom - 14, kBoardRight - 2, kBoardBottom, 0xFF604020);
}

void DrawIcons(Picture& p, uint32_t iconWidth)
{
    for (uint32_t i = 0; i < 5; ++i) {
        const uint32_t y = kIconRows[i];
        Fill(p, kIconColumn, y, kIconColumn + iconWidth, y + 23, 0xFF202020);
        Fill(p, kIconColumn + 2, y + 2, kIconColumn + iconWidth - 2, y + 21, kIconColours[i]);
        // A mark that differs per facility: i + 1 white bars.
        for (uint32_t b = 0; b <= i; ++b)
            Fill(p, kIconColumn + 4 + b * 4, y + 8, kIconColumn + 6 + b * 4, y + 15, 0xFFFFFFFF);
    }
}

} // namespace

Picture MakeTownMapPicture(uint32_t town)
{
    if (town >= kTownMapPictures)
        town = 0;
    Picture p;
    p.width = p.height = kTownMapSide;
    p.pixels.assign(static_cast<size_t>(kTownMapSide) * kTownMapSide, 0x00000000u);
    DrawPlan(p, kLooks[town]);
    DrawBoard(p);
    DrawIcons(p, town == 4 ? 25 : 24);
    return p;
}
