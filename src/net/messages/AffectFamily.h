#pragma once
// The affect family (0x701A): a client reports effects one unit applies to another; the host applies
// each to its target and relays it to the active players, one message per effect.
#include <cstdint>

#include "net/messages/FamilyHandler.h"

class CClientPacket;

inline constexpr int16_t kAffectReport = 340;
inline constexpr int16_t kAffectRelay = 341;
// source id, source type, target id, target type (one byte each), kind and three values (u16 each).
inline constexpr uint32_t kAffectEntryBytes = 12;

// The ids are id bytes, unsigned: enemy and boss ids run through the whole byte.
struct AffectEntry {
    uint8_t sourceId = 0;
    int8_t sourceType = 0;
    uint8_t targetId = 0;
    int8_t targetType = 0;
    uint16_t kind = 0;
    uint16_t values[3] = {};
};

class CAffectHandler : public CFamilyHandler {
public:
    CAffectHandler();
    ~CAffectHandler() override;

    void Dispatch(CClientPacket& packet, uint16_t clientId) override;

private:
    void OnAffect(CClientPacket& packet, uint16_t clientId);
    void Relay(const AffectEntry& entry);
};

extern CAffectHandler* g_pAffectHandler;
