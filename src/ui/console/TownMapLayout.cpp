// Where the town pictures put the players and the facility boards.
#include "ui/console/TownMapPanel.h"

namespace {

// x, y is the board's anchor on the town picture; u, v is the icon's texel corner in the same
// picture, turned into 0..1 coordinates by dividing by 255 in TownLabelLayout.
struct LabelRecord {
    float x, y, u, v;
};

// Indexed [town][record]. An anchor x above 70 puts the board to the right of its anchor, any
// other puts it to the left: in town 0, record 0 (x 66) opens left and record 2 (x 107) opens
// right.
constexpr LabelRecord kLabels[kTownMapCount][kTownLabelCount] = {
    { { 66, 31, 230, 120 }, { 27, 91, 230, 48 }, { 107, 91, 230, 24 }, { 26, 164, 230, 72 }, { 107, 163, 230, 0 } },
    { { 65, 58, 230, 120 }, { 116, 167, 230, 48 }, { 84, 155, 230, 24 }, { 16, 120, 230, 72 }, { 46, 108, 230, 0 } },
    { { 86, 160, 230, 120 }, { 49, 74, 230, 48 }, { 49, 181, 230, 24 }, { 86, 49, 230, 72 }, { 11, 98, 230, 0 } },
    { { 70, 74, 230, 120 }, { 28, 50, 230, 48 }, { 17, 128, 230, 24 }, { 112, 50, 230, 72 }, { 121, 128, 230, 0 } },
    { { 92, 215, 230, 120 }, { 14, 66, 230, 48 }, { 76, 130, 230, 24 }, { 48, 23, 230, 72 }, { 111, 67, 230, 0 } },
};

// The last margin of the fade test per town; 0: the town's boards never fade.
constexpr float kFadeBottomMargin[kTownMapCount] = { 0, 15, 0, 15, 10 };
// The icon's width in texels. Town 4's icons are 25 wide, the others 24; every icon is 23 texels
// tall.
constexpr float kIconUvWidth[kTownMapCount] = { 24, 24, 24, 24, 25 };
// A board that fades, and its icon, draw in this colour instead of the default 0xFFFFFFFF.
constexpr uint32_t kFadedColour = 0x66FFFFFF;

// True when any marker lies inside the board inset by 3 on the left and right, 8 at the top and
// the town's margin at the bottom. For town 1, record 0 (anchor 27, 91), the board is (-27,
// 32)–(27, 91), so a marker fades it when -24 ≤ x < 24 and 40 ≤ y < 76.
bool Fades(int32_t town, const float board[4], const plat::Vec2* markers, int32_t count)
{
    const float m = kFadeBottomMargin[town];
    // A margin of 0 switches the test off, so boards in towns 0 and 2 always stay opaque.
    if (m <= 0.0f)
        return false;
    for (int32_t i = 0; i < count; ++i) {
        const float mx = markers[i].x, my = markers[i].y;
        if (board[0] + 3 <= mx && mx < board[2] - 3 && board[1] + 8 <= my && my < board[3] - m)
            return true;
    }
    return false;
}

} // namespace

// Each town is a linear map from world units to map units. z is negated, so a larger world z lands
// higher on the picture. For town 3, world (1000, 500) gives px = 10 × 0.8 + 68 = 76 and py = -5 ×
// 0.8 + 132 = 128.
bool TownMapPoint(int32_t town, float x, float z, float* px, float* py)
{
    switch (town) {
    case 0:
        *px = x * 0.01f * 1.55f + 68;
        *py = -z * 0.01f * 1.6f + 48 + 80;
        return true;
    case 1:
        *px = x * 0.01f * 1.28f + 68;
        *py = -z * 0.01f * 1.296f + 48 + 80 - 14;
        return true;
    case 2:
        *px = x * 0.01f * 1.02f + 16 + 70;
        *py = -z * 0.01f * 1.013f + 46 + 48 + 80 - 14;
        return true;
    case 3:
        *px = x * 0.01f * 0.8f + 68;
        *py = -z * 0.01f * 0.8f + 48 + 84;
        return true;
    case 4:
        *px = x * 0.01f * 2.0f - 8 + 94;
        *py = -z * 0.01f * 2.0f + 36 + 92;
        return true;
    // The outputs are left untouched here.
    default:
        return false;
    }
}

// A town or record out of range returns the default quads: all corners zero, opaque white.
TownLabelQuads TownLabelLayout(int32_t town, int32_t record, const plat::Vec2* markers, int32_t markerCount)
{
    TownLabelQuads q;
    if (town < 0 || town >= kTownMapCount || record < 0 || record >= kTownLabelCount)
        return q;
    const LabelRecord& r = kLabels[town][record];
    const float x = r.x, y = r.y;
    // Right-hand boards sample u from 0.643 to 0.851. Left-hand boards list the u corners in the
    // opposite order, so the board texture is drawn flipped horizontally.
    if (x > 70) {
        q = { { x, y - 59, x + 54, y }, { 0.6431373f, 0, 0.8509804f, 0.22745098f },
              { x + 15, y - 45, x + 40, y - 21 }, {}, 0xFFFFFFFF };
    } else if (town == 2 && record == 2) {
        // This board stands below its point on the picture.
        q = { { x - 54, y - 53, x, y + 6 }, { 0.84705883f, 0, 0.6431373f, 0.21745098f },
              { x - 39, y - 33, x - 14, y - 9 }, {}, 0xFFFFFFFF };
    } else {
        // The board is 54 × 59 and ends at the anchor. The icon is 25 × 24, placed 15 units in
        // from the board's outer edge.
        q = { { x - 54, y - 59, x, y }, { 0.84705883f, 0, 0.6431373f, 0.22745098f },
              { x - 39, y - 45, x - 14, y - 21 }, {}, 0xFFFFFFFF };
    }
    const float w = kIconUvWidth[town];
    // Town 4, record 0: u runs from 230/255 ≈ 0.902 to (230 + 25)/255 = 1.0.
    q.iconUv[0] = r.u / 255.0f;
    q.iconUv[1] = r.v / 255.0f;
    q.iconUv[2] = (r.u + w) / 255.0f;
    q.iconUv[3] = (r.v + 23) / 255.0f;
    // The markers are already in map units (from TownMapPoint), the same space as the board
    // corners.
    if (Fades(town, q.board, markers, markerCount))
        q.colour = kFadedColour;
    return q;
}
