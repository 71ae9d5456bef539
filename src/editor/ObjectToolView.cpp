// The object tool's view: zoom, scroll, keys and the preview drag.
#include "editor/ObjectPlacementTool.h"

bool CObjectPlacementTool::OnViewControl(CControl* /*control*/) { return false; }
void CObjectPlacementTool::ZoomIn() { }
void CObjectPlacementTool::ZoomOut() { }
void CObjectPlacementTool::ApplyZoom() { }
void CObjectPlacementTool::ScrollView(float /*dx*/, float /*dz*/) { }
bool CObjectPlacementTool::MouseOverPreview() const { return false; }
void CObjectPlacementTool::ClampCamera() { }
void CObjectPlacementTool::UpdateZoomButtons() { }
void CObjectPlacementTool::UpdateScrollButtons() { }
void CObjectPlacementTool::HandleKeys() { }
void CObjectPlacementTool::UpdatePreviewDrag() { }
