#pragma once
// Installs the area controller as the ground query's view of the current area: the world rectangle
// that positions wrap into, and the terrain under a field that shows no stage.
void InstallAreaGroundHook();
void RemoveAreaGroundHook();
