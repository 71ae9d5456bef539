#pragma once
// Helpers of the info family: the unit a message names, blocks copied as they lie, and messages of
// the family to a list of clients.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "net/link/ByteStream.h"

class CUnit;

// The target of 554 that means everybody but the sender.
inline constexpr int16_t kInfoEveryone = 255;

// By kind bits: an enemy of the actor manager, else the boss, a player by key or a placed object.
CUnit* FindInfoUnit(uint32_t kind, int32_t id);
void ReadInfoBlock(CNetInStream& in, uint8_t* out, size_t count);
void WriteInfoBlock(CNetOutStream& out, const void* bytes, size_t count);
// `code` and the body to the clients; nothing without a hub or recipients.
void SendInfoTo(const std::vector<uint16_t>& ids, int16_t code, const std::function<void(CNetOutStream&)>& write);
