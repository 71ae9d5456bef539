// Lobby replies with any family and body reach the reply dispatcher: the first two bytes are the
// family, the rest the body. There is no link, so every answer fails to send.
#include <cstddef>
#include <cstdint>

#include "area/HallOfFame.h"
#include "data/NGWordList.h"
#include "net/lobby/LobbyArea.h"
#include "net/lobby/LobbyClient.h"
#include "platform/ByteOrder.h"

namespace {

class EmptyArea : public ILobbyArea {
public:
    const char* ServerNameField() override { return name; }
    LobbyAreaInfo AreaInfo() override { return {}; }
    const CAreaHallOfFame& HallOfFame() override { return hall; }
    const CNGWordList& NGWords() override { return ng; }
    int16_t ClientEntryCount() override { return 0; }
    char name[64] = "fuzz";
    CAreaHallOfFame hall;
    CNGWordList ng;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2)
        return 0;
    static EmptyArea area;
    CLobbyClient client(area);
    client.HandleReply(plat::LoadBe16(data), data + 2, static_cast<uint32_t>(size - 2));
    client.SendStatusPair();
    client.SendBestRecords();
    (void)client.GetServerTime();
    return 0;
}
