// The field-map view's drawing: the terrain mesh, the object icons, the cached field image, the
// frame pass and the mini-map's thumbnail.
#include "editor/FieldMapView.h"

void CFieldMapView::Draw() { }
void CFieldMapView::RefreshImage() { }
void CFieldMapView::DrawThumbnail(plat::gfx::Texture*, float, float, float, float, uint32_t) { }
void CFieldMapView::CreateTerrainMesh() { }
void CFieldMapView::RecolourTerrain() { }
void CFieldMapView::RenderFieldImage() { }
void CFieldMapView::RenderMiniMapImage() { }
void CFieldMapView::CopyBackBufferToTexture(plat::gfx::Texture*, int32_t) { }
void CFieldMapView::DrawFieldImage() { }
void CFieldMapView::DrawObjectIcon(const CFieldObject&) { }
void CFieldMapView::DrawTreeTemplateIcons(const CFieldObject&) { }
void CFieldMapView::DrawType0Marker(const CFieldObject&, float) { }
void CFieldMapView::DrawObjectBox(const CFieldObject&, uint32_t) { }
void CFieldMapView::DrawMaskQuads() { }
void CFieldMapView::DrawHeldObject() { }
void CFieldMapView::DrawNewObject() { }
void CFieldMapView::DrawViewerMarker() { }
void CFieldMapView::DrawOutline() { }
void CFieldMapView::DrawEventBadge() { }
