#pragma once
// The world family (0x7014): in the town one player opens the world selection, tries word
// combinations, chooses a world made from three area words, has it described to everybody and takes
// the party there. While the selection is open the area store's busy mark is set and reported to
// the lobby.
#include <cstdint>
#include <vector>

#include "net/messages/FamilyHandler.h"

class CClientPacket;
class CNetOutStream;

enum WorldCode : int16_t {
    kWorldOpen = 304,
    kWorldOpenAnswer = 305,
    kWorldKindWords = 306,
    kWorldChoose = 308,
    kWorldClose = 349,
    kWorldChosen = 421,
    kWorldGo = 422,
    kWorldCloseAlt = 423,
    kWorldDescribe = 453,
    kWorldQuery = 497,
    kWorldQueryAnswer = 498,
};

// Why 305 refuses an opening.
enum WorldOpenStatus : int8_t {
    kWorldOpenAccepted = 0,
    kWorldOpenAlreadyOpen = 1,
    kWorldOpenBusy = 2,
    kWorldOpenTrading = 3,
    kWorldOpenJoining = 4,
};

class CWorldHandler : public CFamilyHandler {
public:
    static constexpr uint16_t kToParty = 0xFFFF;

    CWorldHandler();
    ~CWorldHandler() override;

    void Dispatch(CClientPacket& packet, uint16_t clientId) override;
    void PartyStep() override;

    // 308 with the world description of the three word ids, to the target or the party.
    void SendWorldDescription(int16_t kind, int32_t value, int32_t id1, int32_t id2, int32_t id3, uint16_t target);
    // The status an opening by the client would get now.
    int8_t OpenStatus() const;

private:
    void OnOpen(uint16_t clientId);
    void OnClose(uint16_t clientId);
    void OnChoose(CClientPacket& packet, uint16_t clientId);
    void OnGo(CClientPacket& packet, uint16_t clientId);
    void OnDescribe(uint16_t clientId);
    void OnQuery(CClientPacket& packet, uint16_t clientId);
};

extern CWorldHandler* g_pWorldHandler;

// The body of a kind-306 description after the code: the kind, the ids, the world record, the three
// word texts, the world class byte and the area's stage byte.
void WriteWorldDescription(CNetOutStream& out, int32_t id1, int32_t id2, int32_t id3);
// The same body for the world the editor has selected, from its own words and record.
struct EditedWorldView;
void WriteEditedWorldDescription(CNetOutStream& out, const EditedWorldView& world);
