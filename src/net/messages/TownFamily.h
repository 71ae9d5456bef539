#pragma once
// The town family (0x7018): the party arrives in the town together. Its step ends by clearing the
// world selection's busy mark, telling the lobby and restoring every player's HP and SP.
#include <cstdint>

#include "net/messages/FamilyHandler.h"

class CClientPacket;

enum TownCode : int16_t {
    kTownArrived = 338,
    kTownStepEnd = 339,
    kTownAllReady = 362,
    kTownReady = 365,
};

class CTownHandler : public CFamilyHandler {
public:
    CTownHandler();
    ~CTownHandler() override;

    void Dispatch(CClientPacket& packet, uint16_t clientId) override;
    void PartyStep() override;

private:
    void StepEnd();
};

extern CTownHandler* g_pTownHandler;
