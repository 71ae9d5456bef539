#include "editor/PlacementPalette.h"

CPlacementPalette* g_pPlacementPalette = nullptr;

std::vector<PaletteEntry> BuildFieldEntries(int32_t) { return {}; }
int32_t FieldEntryCategory(const PaletteEntry&, int32_t) { return 0; }
bool IsFieldEntryEnabled(const PaletteEntry&, const CFieldLayout&, int32_t) { return true; }

CPlacementPalette::CPlacementPalette() { g_pPlacementPalette = this; }
CPlacementPalette::~CPlacementPalette()
{
    if (g_pPlacementPalette == this)
        g_pPlacementPalette = nullptr;
}
CPlacementPalette* CreatePlacementPalette(CWindowBase* owner)
{
    auto* palette = new CPlacementPalette();
    palette->owner = owner;
    return palette;
}
void CPlacementPalette::Open() { CWindowBase::Open(); }
void CPlacementPalette::Draw() { }
void CPlacementPalette::OnControl(CControl*) { }
void CPlacementPalette::OnRButtonDown(float, float) { }
void CPlacementPalette::RebuildEntries() { }
void CPlacementPalette::UpdateEnabledStates() { }
void CPlacementPalette::SetWorldTabs(CWorldData*) { }
void CPlacementPalette::ClearFieldSelection() { }
void CPlacementPalette::ResetTabs() { }
void CPlacementPalette::BuildRoomCatalogue() { }
void CPlacementPalette::ClearRoomCatalogue() { }
CCatalogueEntry* CPlacementPalette::FindCatalogueEntry(const char*, uint8_t) const { return nullptr; }
CCatalogueEntry* CPlacementPalette::GetPickedRoomEntry() const { return nullptr; }
void CPlacementPalette::ClearRoomSelection() { }
void CPlacementPalette::RenderRoomIconsIfDirty() { }
bool CPlacementPalette::RenderRoomIcons(CTexture*, const std::vector<CCatalogueEntry*>&) { return true; }
