#pragma once
// Pieces of a party step that several message families end or answer with alike.
#include <cstdint>

class CPlayer;

namespace partysteps {

// A viewer's step ends with the party free again: players resumed, the party step and every sync
// point cleared, command state 2, the editor's wait box and the game status closed, the viewer's
// object and removal records emptied, reply marks cancelled.
void ResumeAfterViewerStep();

// A player takes back its vote of family `family` unless a party step runs or the vote has passed
// (`passedCode`): the others hear of it, the sender gets `withdrawnCode`, its choice and sync code
// are cleared. `withdrawCode` marks the sender while the others are told.
void WithdrawVote(CPlayer& sender, uint16_t family, int16_t passedCode, int16_t withdrawCode, int16_t withdrawnCode);

} // namespace partysteps
