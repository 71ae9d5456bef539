#pragma once
// A message sender that drops everything; test doubles derive from it and keep only the sends they
// look at.
#include "game/MessageSender.h"

class QuietMessageSender : public IGameMessageSender {
public:
    void BroadcastCode(uint16_t, int16_t) override { }
    void BroadcastCodeByte(uint16_t, int16_t, int8_t) override { }
    void BroadcastCodeShort(uint16_t, int16_t, int16_t) override { }
    void BroadcastIdValues(uint16_t, int16_t, const std::vector<IdValue>&) override { }
    void SendCodeToOthers(uint16_t, int16_t, uint16_t) override { }
    void SendCodeByteToOthers(uint16_t, int16_t, int8_t, uint16_t) override { }
    void SendFamilyTo(uint16_t, uint16_t) override { }
    void SendCodeTo(uint16_t, int16_t, uint16_t) override { }
    void SendCodeByteTo(uint16_t, int16_t, int8_t, uint16_t) override { }
    void SendCodeShortTo(uint16_t, int16_t, int16_t, uint16_t) override { }
};
