#pragma once
// The start every "send the viewer" command of the map views shares.
class CAreaEditorWindow;

// When the viewer takes a send: the editor's wait box goes up, the slot list's command is disabled
// and the viewer counts as busy until it answers. Returns the editor, or null when the viewer is
// not ready (nothing is sent then).
CAreaEditorWindow* BeginViewerSend();
