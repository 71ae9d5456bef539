/*
 * Fills a panel of seven caption and value label pairs that describe the running area. Open builds
 * the labels once, with the value column placed after the widest caption, and files each pair into
 * one or two of four groups. ShowTown, ShowField and ShowDungeon write the value buffers and
 * choose which groups show, while ShowAreaName only writes its buffer. The running phase refreshes
 * the count line from the area store on each call, and SetTotal must come after Open, since Open
 * sets the total back to -1.
 */
#include "ui/console/InfoPanel.h"

#include "area/AreaKindNames.h"
#include "area/AreaStore.h"
#include "area/AreaTownNames.h"
#include "area/AreaWord.h"
#include "data/NGWordList.h"
#include "data/TextTable.h"
#include "draw/FontRenderer.h"
#include "platform/Cp932.h"
#include "ui/controls/Label.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

CInfoPanel* g_pInfoPanel = nullptr;

namespace {

constexpr int32_t kTextCaption = 126, kTextTown = 127, kTextSpecialField = 128, kTextField = 129,
                  kTextEventField = 130, kTextDungeon = 131, kTextCount = 132, kTextNoTotal = 133;
constexpr int32_t kDungeonKindWithoutFloors[] = { 8, 9 };
// Captions stand at x 5 and values in one column from x 64, which leaves some 11 pixels after the
// three-character captions; a wider caption (the count line's has four characters) moves the
// column right, so that it keeps that gap as well.
constexpr float kCaptionX = 5.0f, kValueX = 64.0f, kValueGap = 11.0f;

// Copies at most size - 1 bytes, cut so that no character is split, and always terminates; null
// gives an empty string. Size must be at least 1, and every caller passes the sizeof of a member
// buffer.
void CopyText(char* out, size_t size, const char* text)
{
    const std::string_view view(text != nullptr ? text : "");
    const size_t n = plat::FitOnCharBoundary(view, size - 1);
    std::memcpy(out, view.data(), n);
    out[n] = '\0';
}

// Example: a widest caption of 60 pixels gives ceil(5 + 60 + 11) = 76; one of 40 gives 56, so the
// column stays at 64. Without a font renderer the widest is 0 and the column is 64.
float ValueColumn(const char* const (&captions)[CInfoPanel::kLines])
{
    float widest = 0.0f;
    if (const CFontRenderer* font = g_pFontRenderer)
        for (const char* caption : captions)
            widest = std::max(widest, font->MeasureWidth(caption));
    return std::max(kValueX, std::ceil(kCaptionX + widest + kValueGap));
}

// Null gives an empty piece, so a missing word drops out of the joined name.
std::string MaskedWord(const char* word)
{
    if (word == nullptr)
        return {};
    if (IsBuiltInWordText(word))
        return word;
    return GetNGWordList().Mask(word);
}

} // namespace

CInfoPanel::CInfoPanel()
{
    g_pInfoPanel = this;
}

CInfoPanel::~CInfoPanel()
{
    // Cleared only while it still names this panel, so a later panel's registration survives this
    // one's deletion.
    if (g_pInfoPanel == this)
        g_pInfoPanel = nullptr;
}

void CInfoPanel::Open()
{
    openingPhase = PanelFadeIn;
    runningPhase = RunningPhase;
    closingPhase = PanelFadeOut;
    CWindowBase::Open();
    interactive = 1;
    state = WINDOW_SHOWN;
    SetClientSize(320, 105);
    // Placed at (300, 0) in the owner that CreateInfoPanel recorded.
    if (owner != nullptr)
        PlaceInParent(owner, 300, 0);
    alpha = 0.0f;
    alphaByte = 0;
    backgroundAlpha = 0.85f;
    backgroundAlphaByte = 216;
    caption = GetText(kTextCaption);

    struct Line {
        float y;
        int32_t caption;
        const char* value;
        int8_t groupA, groupB;
    };
    const Line lines[kLines] = {
        { 5, 120, placeText, 0, -1 },  { 25, 121, townText, 1, -1 },   { 25, 122, areaName, 2, 3 },
        { 45, 123, fieldText, 2, -1 }, { 65, 124, countText, 2, 3 },   { 45, 123, dungeonText, 3, -1 },
        { 85, 125, floorText, 3, -1 },
    };
    // Labels are made only on the first Open, so reopening adds no second set to the window or to
    // the groups.
    if (captions[0] == nullptr) {
        const char* captionTexts[kLines] = {};
        for (int32_t i = 0; i < kLines; ++i)
            captionTexts[i] = GetText(lines[i].caption);
        const float valueX = ValueColumn(captionTexts);
        for (int32_t i = 0; i < kLines; ++i) {
            const Line& line = lines[i];
            captions[i] = CreateLabel(this, kCaptionX, line.y, captionTexts[i], 0xFFFFFFFF, 1);
            values[i] = CreateLabel(this, valueX, line.y, line.value, 0xFFFFFFFF, 1);
            for (int8_t g : { line.groupA, line.groupB }) {
                if (g < 0)
                    continue;
                groups[g].push_back(captions[i]);
                groups[g].push_back(values[i]);
            }
        }
    }
    // Reset hides every group, and the total goes back to -1, so the count line reads the no-total
    // text until SetTotal is called again.
    Reset();
    total = -1;
}

void CInfoPanel::Reset()
{
    ShowGroups(false, false, false, false);
}

void CInfoPanel::ShowGroups(bool g0, bool g1, bool g2, bool g3)
{
    // A line in two groups keeps the state written last: the hidden groups go first, so a line
    // shows when either of its groups does.
    const bool shown[kGroups] = { g0, g1, g2, g3 };
    // Example: ShowDungeon's (true, false, false, true) first hides groups 1 and 2, which hides
    // the area name and count, and then shows 0 and 3, which shows those two again.
    for (bool pass : { false, true })
        for (int32_t g = 0; g < kGroups; ++g)
            if (shown[g] == pass)
                for (CLabel* label : groups[g])
                    label->hidden = pass ? 0 : 1;
}

void CInfoPanel::SetLineHidden(int32_t line, int32_t hidden)
{
    // Line must be 1..7. Before the first Open no labels exist, and the call does nothing.
    if (captions[line - 1] == nullptr)
        return;
    captions[line - 1]->hidden = hidden;
    values[line - 1]->hidden = hidden;
}

bool CInfoPanel::LineShown(int32_t line) const
{
    const CLabel* value = line >= 1 && line <= kLines ? values[line - 1] : nullptr;
    return value != nullptr && value->hidden == 0;
}

void CInfoPanel::ShowTown(int32_t town)
{
    CopyText(placeText, sizeof placeText, GetText(kTextTown));
    // A negative town shows an empty name.
    CopyText(townText, sizeof townText, town >= 0 ? AreaTownName(static_cast<uint32_t>(town)) : "");
    ShowGroups(true, true, false, false);
}

void CInfoPanel::ShowAreaName(const char* word1, const char* word2, const char* word3)
{
    const std::string joined = MaskedWord(word1) + MaskedWord(word2) + MaskedWord(word3);
    CopyText(areaName, sizeof areaName, joined.c_str());
}

void CInfoPanel::ShowField(int32_t type, int32_t eventWorld, int32_t flagB)
{
    // The special field shows only the place and the area name. The type and count lines are
    // hidden after ShowGroups, which would otherwise show them again, and fieldText keeps its old
    // contents.
    if (flagB != 0) {
        CopyText(placeText, sizeof placeText, GetText(kTextSpecialField));
        ShowGroups(true, false, true, false);
        SetLineHidden(4, 1);
        SetLineHidden(5, 1);
        return;
    }
    CopyText(placeText, sizeof placeText, GetText(kTextField));
    // In an event world the type name goes through the event-field format, cut to the 64 bytes of
    // fieldText.
    if (eventWorld != 0)
        std::snprintf(fieldText, sizeof fieldText, GetText(kTextEventField), GetFieldTypeName(type));
    else
        CopyText(fieldText, sizeof fieldText, GetFieldTypeName(type));
    ShowGroups(true, false, true, false);
}

void CInfoPanel::ShowDungeon(int32_t kind, int32_t floorCount, int32_t floorIndex)
{
    // Kind 8 is captioned as a field, not as a dungeon.
    CopyText(placeText, sizeof placeText, GetText(kind == 8 ? kTextField : kTextDungeon));
    CopyText(dungeonText, sizeof dungeonText, GetDungeonKindName(kind));
    // The floor shows 1-based: floorIndex 0 of 3 floors passes 1 and 3 to the count format.
    std::snprintf(floorText, sizeof floorText, GetText(kTextCount), floorIndex + 1, floorCount);
    ShowGroups(true, false, false, true);
    // Kinds 8 and 9 have no floor line. The hiding comes after ShowGroups for the same reason as
    // in ShowField.
    for (int32_t k : kDungeonKindWithoutFloors)
        if (kind == k)
            SetLineHidden(7, 1);
}

void CInfoPanel::UpdateCount()
{
    CAreaStore* store = GetAreaStore();
    if (store == nullptr)
        return;
    const int32_t kind = store->status.areaKind;
    // Only area kinds 1 and 2 update the count; for other kinds the text stays as it was.
    if (kind != 1 && kind != 2)
        return;
    if (total < 0) {
        CopyText(countText, sizeof countText, GetText(kTextNoTotal));
        return;
    }
    // The count is the size of snapshot list 0, read under the snapshot lock, and the format
    // receives it together with the total, for example 4 and 10.
    store->snapshots.Lock();
    const auto count = static_cast<int32_t>(store->snapshots.List(0).size());
    store->snapshots.Unlock();
    std::snprintf(countText, sizeof countText, GetText(kTextCount), count, total);
}

void CInfoPanel::RunningPhase(CWindowBase* window)
{
    // The cast holds because only Open installs this hook, and it does so on a CInfoPanel.
    static_cast<CInfoPanel*>(window)->UpdateCount();
}

CInfoPanel* CreateInfoPanel(CWindowBase* owner, int32_t openDelay)
{
    // The panel is made but not opened; Open later reads the owner for placement.
    auto* panel = new CInfoPanel();
    panel->openDelay = openDelay;
    panel->owner = owner;
    return panel;
}
