#pragma once
// Messages whose body a family writes itself, to the party (the active players and the viewer in
// the game), in a packet as large as the link's largest message.
#include <cstdint>
#include <functional>

class CMessageHub;
class CNetOutStream;

// The most body bytes one message to a client can carry.
uint32_t MaxClientBody();
// False when the body does not fit (nothing is sent then).
bool SendBodyToParty(CMessageHub& hub, uint16_t family, const std::function<void(CNetOutStream&)>& write);
