/*
 * Finds the screen rectangles that the field-map view's and mini-map's composites will paint fully
 * opaque, and subtracts them from a background area so that only the uncovered pieces are drawn.
 * OpaqueEditorCovers first requires the global switch, a selected world with an area, and a ready
 * off-screen device. It then adds one cover for each of those panels that is shown and has an
 * alpha that truncates to 255. SubtractCovers takes that list and splits the area into disjoint
 * rectangles, one cover at a time.
 */
#include "editor/EditorCovers.h"

#include "app/DisplayDevice.h"
#include "editor/AreaEditorWindow.h"
#include "editor/AreaSelectPanel.h"
#include "editor/FieldMapView.h"
#include "editor/FloorMapView.h"
#include "editor/MiniMap.h"
#include "ui/window/UiFrame.h"

#include <algorithm>

// On by default, and read on every call to OpaqueEditorCovers.
bool g_opaqueEditorCovers = true;

namespace {

bool WithWorld()
{
    const CAreaEditorWindow* editor = g_pAreaEditorWindow;
    // A world must be selected and an area loaded, because the composites only draw then.
    return editor != nullptr && editor->worldSelected != 0 && editor->area != nullptr;
}

// The off-screen passes and their composites can draw.
bool OffscreenReady()
{
    const CDisplayDevice* display = g_pDisplayDevice;
    return g_pD3DDevice != nullptr && display != nullptr && display->offscreenSurface != nullptr
        && display->offscreenTexture != nullptr;
}

bool FullAlpha(float factor)
{
    // The factor is scaled to 0-255 and truncated: 1.0 gives 255 and counts as full, while 0.999
    // gives 254 and does not.
    return (static_cast<uint32_t>(ui::Trunc(factor * 255.0f)) & 0xFFu) == 0xFFu;
}

CoverRect ClientCover(const CWindowBase& w)
{
    // As the composites draw them: one row more than the client.
    return { w.clientX, w.clientY, w.clientX + w.clientWidth, w.clientY + w.clientHeight + 1.0f };
}

} // namespace

int32_t OpaqueEditorCovers(CoverRect* out)
{
    if (!g_opaqueEditorCovers || !WithWorld() || !OffscreenReady())
        return 0;
    int32_t n = 0;
    const int32_t mode = g_pAreaSelectPanel != nullptr ? g_pAreaSelectPanel->mapMode : 0;
    const CFieldMapView* field = g_pFieldMapView;
    // The field view covers only in map mode 0, and only while it is shown, holds a layout, and
    // its own alpha times its background alpha is full.
    if (mode == 0 && field != nullptr && field->state == WINDOW_SHOWN && field->fieldLayout != nullptr
        && FullAlpha(field->alpha * field->backgroundAlpha))
        out[n++] = ClientCover(*field);
    const CMiniMapPanel* mini = g_pMiniMapPanel;
    // The mini-map counts only when its mode has a view behind it: the field view in mode 0, or
    // the floor-map view of the mode otherwise.
    const bool thumbnail = mode == 0 ? field != nullptr : FloorMapViewOf(mode) != nullptr;
    if (mini != nullptr && mini->state == WINDOW_SHOWN && thumbnail && FullAlpha(mini->alpha))
        out[n++] = ClientCover(*mini);
    return n;
}

int32_t SubtractCovers(const CoverRect& area, const CoverRect* covers, int32_t count, CoverRect* out,
                       int32_t capacity)
{
    // Too little capacity fails even when the area is empty.
    if (capacity < 1)
        return -1;
    int32_t n = 0;
    // An empty or inverted area starts with no pieces, so the result is 0.
    if (area.x0 < area.x1 && area.y0 < area.y1)
        out[n++] = area;
    for (int32_t c = 0; c < count; ++c) {
        const CoverRect& h = covers[c];
        // Each piece is replaced by its parts outside the cover: the bands above and below it, and
        // left and right of it between them.
        const int32_t pieces = n;
        int32_t kept = 0;
        CoverRect added[4];
        for (int32_t i = 0; i < pieces; ++i) {
            const CoverRect r = out[i];
            // This is the overlap of the piece and the cover.
            const float top = std::max(r.y0, h.y0), bottom = std::min(r.y1, h.y1);
            const float left = std::max(r.x0, h.x0), right = std::min(r.x1, h.x1);
            // A piece that does not overlap is compacted forward; because kept never exceeds i, no
            // unread piece is overwritten.
            if (top >= bottom || left >= right) {
                out[kept++] = r;
                continue;
            }
            int32_t parts = 0;
            // For area (0,0,10,10) and cover (2,2,5,5), this yields the top band (0,0,10,2), the
            // bottom band (0,5,10,10), the left part (0,2,2,5) and the right part (5,2,10,5).
            if (r.y0 < top)
                added[parts++] = { r.x0, r.y0, r.x1, top };
            if (bottom < r.y1)
                added[parts++] = { r.x0, bottom, r.x1, r.y1 };
            if (r.x0 < left)
                added[parts++] = { r.x0, top, left, bottom };
            if (right < r.x1)
                added[parts++] = { right, top, r.x1, bottom };
            // The check comes before any part is appended; on -1, `out` holds partial work.
            if (n + parts > capacity)
                return -1;
            for (int32_t p = 0; p < parts; ++p)
                out[n++] = added[p];
        }
        // Unsplit pieces were compacted to the front; the new ones sit after the old list.
        const int32_t fresh = n - pieces;
        // The copy runs forward from a lower index, which is sound because kept never exceeds
        // pieces.
        for (int32_t p = 0; p < fresh; ++p)
            out[kept + p] = out[pieces + p];
        n = kept + fresh;
    }
    return n;
}
