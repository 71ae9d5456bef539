// The object tool's drawing: the room view and the preview.
#include "editor/ObjectPlacementTool.h"

void CObjectPlacementTool::CreateViewGeometry() { }
void CObjectPlacementTool::ReleaseViewGeometry() { }
void CObjectPlacementTool::Draw() { DrawStandard(); }
