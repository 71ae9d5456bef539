#pragma once
// What the field, town and world families share of the party's steps: who may speak in a step, the
// waits, the sync point and the empty-area end. The leave test, the arrival notices, the end of a
// step and the step-order comparison are the party-move family's (PartyMoveFamily.h).
#include <cstdint>

class CPlayer;
struct EditedAreaView;

namespace partysteps {

// The viewer while the slot's state byte is 2 or 3, else null.
CPlayer* ViewerInArea();
bool InPreview(); // viewer mode 2
// An active player with the client id, or the viewer in slot state 2 or 3; null otherwise.
CPlayer* PartySender(uint16_t clientId);
// The viewer being moved (slot state 2, sync code 473) is the sender.
bool IsViewerBeingMoved(uint16_t clientId);
// The client-wait task exists or the area main task is stopping.
bool ServerQuiet();
// A viewer in the area is not yet in game with its arrival counted down: the step waits for it.
bool ViewerHoldsStep();
// The area controller's placement state (0 when there is no controller).
int32_t PlacementState();

void SetPartySyncPoint(int32_t family, int32_t code);
void FreezeEntry();
// The ENTRY task runs again and sends what it holds, its batches kept.
void RunEntryAgain();
// The placement is in progress but nobody is left in the area: the step ends without messages.
bool EndWhenAreaEmpty();
void ShowWaitStatus();
// One refusal line: family, code, client.
void LogRefused(const char* family, int16_t code, uint16_t clientId);

// The viewer previewing the edited area reported its arrival: the players go on, every sync point
// and reply wait is cleared, the commands take state 2, the editor's wait box and the game status
// close, the viewer's record lists are emptied and its catch-up runs in 10 frames.
void ResetAfterPreviewArrival();
// The area the editor has selected, read under the interface lock; false without an editor service
// or a selection.
bool ReadEditedArea(EditedAreaView& out);

} // namespace partysteps
