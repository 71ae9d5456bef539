// The lobby client's senders: every lobby message body, field by field, big-endian, strings with
// their NUL.
#include <cstring>

#include "area/HallOfFame.h"
#include "data/NGWordList.h"
#include "net/link/NetHub.h"
#include "net/lobby/LobbyArea.h"
#include "net/lobby/LobbyClient.h"
#include "net/socket/CipherManager.h"
#include "platform/ByteOrder.h"

namespace {

// Register sends this text right after the server name, followed by kCodeVersion as a u16.
constexpr char kCode[] = "ruzu";
constexpr int16_t kCodeVersion = 103;
// AnnounceArea and SendAreaStatus both put this value as a u16 right after the average level.
constexpr int16_t kAreaKind = 3;
// Play counts above this cap go out as 9999, so the value fits a u16. For example, 12000 is sent
// as 9999.
constexpr uint32_t kPlayCountCap = 9999;

} // namespace

// The value is appended high byte first: 0x1234 appends 0x12 and then 0x34.
void LobbyPutU16(std::string& body, uint16_t value)
{
    uint8_t b[2];
    plat::StoreBe16(b, value);
    body.append(reinterpret_cast<const char*>(b), 2);
}

// The value is appended high byte first: 0x01020304 appends 01 02 03 04.
void LobbyPutU32(std::string& body, uint32_t value)
{
    uint8_t b[4];
    plat::StoreBe32(b, value);
    body.append(reinterpret_cast<const char*>(b), 4);
}

void LobbyPutString(std::string& body, const std::string& text)
{
    // Only the bytes up to the first NUL go out, followed by that NUL. A text with an inner NUL is
    // cut there, and an empty text gives a single zero byte.
    body.append(text.c_str(), std::strlen(text.c_str()) + 1);
}

// Takes a packet from the lobby pool, writes the body into it and sends it. The result is true
// only when the whole body was written and the hub accepted the send. It is false when there is no
// hub or the pool has no packet. An empty body writes nothing and still counts as complete (0 ==
// 0).
bool CLobbyClient::SendBody(uint16_t family, const std::string& body)
{
    CNetHub* hub = Hub();
    if (!hub)
        return false;
    CPacket* packet = hub->LobbyPacketPool().Get();
    if (!packet)
        return false;
    packet->m_family = family;
    CNetOutStream& out = packet->BeginWrite();
    int32_t written = body.empty()
        ? 0
        : out.WriteBlock(body.data(), static_cast<int32_t>(body.size()), 0, CByteStream::kFromCurrent);
    packet->EndWrite();
    bool sent = written == static_cast<int32_t>(body.size()) && hub->SendToLobby(*packet);
    // Given back first, so that the key refresh finds a packet even in a pool of one.
    hub->LobbyPacketPool().Release(packet);
    mtCipherManager* manager = hub->LobbyCipherManager();
    // A key refresh happens only after a successful send, and only when the cipher manager has
    // flagged one.
    if (sent && manager && manager->m_refreshNeeded)
        hub->RefreshLobbyKey();
    return sent;
}

std::string CLobbyClient::ServerName()
{
    const char* field = m_area.ServerNameField();
    // At most kServerNameSize bytes are read, so a field without a NUL is cut at that size. A null
    // field gives an empty name.
    return field ? std::string(field, strnlen(field, kServerNameSize)) : std::string();
}

std::string CLobbyClient::MaskedAreaName(const char* name)
{
    // A null name is masked as an empty text.
    return m_area.NGWords().Mask(name ? name : "");
}

int8_t CLobbyClient::AreaFlags(const LobbyAreaInfo& info) const
{
    // Bit 0 marks a password and bit 1 a busy selection. For example, both set gives 3, and only
    // busy gives 2.
    return static_cast<int8_t>((info.password ? 1 : 0) | (info.selectionBusy ? 2 : 0));
}

bool CLobbyClient::SendVersion()
{
    // The refusal flag is cleared before each send, so any refusal left over from an earlier
    // attempt is forgotten.
    versionRefused = 0;
    std::string body;
    LobbyPutU16(body, kProtocol);
    return SendBody(0x78AB, body);
}

bool CLobbyClient::SendHello()
{
    helloRefused = 0;
    // Once the hello has been accepted, nothing is sent and the result is false.
    if (replyFlags & kHelloAccepted)
        return false;
    std::string body;
    LobbyPutU16(body, kProtocol);
    return SendBody(0x7000, body);
}

bool CLobbyClient::Register()
{
    registerRefused = 0;
    // Once registered, nothing is sent and the result is false.
    if (replyFlags & kRegistered)
        return false;
    std::string body;
    LobbyPutString(body, ServerName());
    LobbyPutString(body, kCode);
    LobbyPutU16(body, static_cast<uint16_t>(kCodeVersion));
    return SendBody(0x785B, body);
}

bool CLobbyClient::SendAddress()
{
    addressRefused = 0;
    CNetHub* hub = Hub();
    uint32_t address = 0;
    uint16_t port = 0;
    if (!hub || !hub->GetLobbyLocalAddress(address, port))
        return false;
    // The address's bytes as they lie in memory go out last octet first.
    uint8_t octets[4];
    // For example, memory bytes 0A 00 00 01 go out as 01 00 00 0A, followed by ListenPort as a
    // u16.
    std::memcpy(octets, &address, 4);
    std::string body;
    for (int i = 3; i >= 0; --i)
        body.push_back(static_cast<char>(octets[i]));
    LobbyPutU16(body, hub->ListenPort());
    return SendBody(0x7013, body);
}

bool CLobbyClient::SendLobbyId()
{
    lobbyIdRefused = 0;
    std::string body;
    LobbyPutU16(body, lobbyId);
    return SendBody(0x78AE, body);
}

bool CLobbyClient::AnnounceArea()
{
    // The fields are the same as in SendAreaStatus except that lobbyId sits between the flags and
    // the identifiers. This send needs no join and clears no refusal flag.
    LobbyAreaInfo info = m_area.AreaInfo();
    std::string body;
    LobbyPutString(body, ServerName());
    LobbyPutString(body, MaskedAreaName(info.name));
    LobbyPutU16(body, static_cast<uint16_t>(info.averageLevel));
    LobbyPutU16(body, static_cast<uint16_t>(kAreaKind));
    body.push_back(static_cast<char>(AreaFlags(info)));
    LobbyPutU16(body, lobbyId);
    LobbyPutU32(body, info.identifier[0]);
    LobbyPutU32(body, info.identifier[1]);
    return SendBody(0x7011, body);
}

bool CLobbyClient::SendJoin()
{
    joinRefused = 0;
    std::string body;
    LobbyPutU16(body, kProtocol);
    bool sent = SendBody(0x7016, body);
    // A failed send is recorded as a refusal.
    if (!sent)
        joinRefused = 1;
    return sent;
}

bool CLobbyClient::SendServerName()
{
    std::string body;
    LobbyPutString(body, ServerName());
    return SendBody(0x7873, body);
}

bool CLobbyClient::Ping()
{
    std::string body;
    LobbyPutString(body, ServerName());
    return SendBody(0x78A7, body);
}

bool CLobbyClient::SendBestRecords()
{
    // The result is true once joined, whatever the individual sends return.
    if (!(replyFlags & kJoined))
        return false;
    const HallOfFameHolder& best = m_area.HallOfFame().Holder(1);
    std::string body;
    LobbyPutU16(body, lobbyId);
    LobbyPutString(body, ServerName());
    LobbyPutU32(body, best.identifier[0]);
    LobbyPutU32(body, best.identifier[1]);
    LobbyPutString(body, best.name);
    LobbyPutU16(body, best.averageLevel);
    // Holder 1's summary goes under 0x7881, and then categories 1 to 3 each go in their own 0x7887
    // message.
    LobbyPutU16(body, static_cast<uint16_t>(best.playCount > kPlayCountCap ? kPlayCountCap : best.playCount));
    LobbyPutU16(body, static_cast<uint16_t>(best.averagePlayValue));
    SendBody(0x7881, body);
    for (int category = 1; category <= 3; ++category)
        SendBestRecord(category);
    return true;
}

void CLobbyClient::SendBestRecord(int category)
{
    // Category n of the lobby is the hall of fame's category n + 1.
    const HallOfFameHolder& holder = m_area.HallOfFame().Holder(category + 1);
    // Category 1 sends the average level, 2 the capped play count and 3 the average play value;
    // any other category falls back to the average level. For example, category 2 reads holder 3,
    // whose play count of 15000 is sent as 9999.
    uint32_t measure = holder.averageLevel;
    if (category == 2)
        measure = holder.playCount > kPlayCountCap ? kPlayCountCap : holder.playCount;
    else if (category == 3)
        measure = holder.averagePlayValue;
    std::string body;
    LobbyPutU16(body, lobbyId);
    LobbyPutString(body, ServerName());
    LobbyPutU16(body, static_cast<uint16_t>(category));
    LobbyPutString(body, holder.name);
    LobbyPutU32(body, holder.identifier[0]);
    LobbyPutU32(body, holder.identifier[1]);
    LobbyPutU32(body, measure);
    // A zero u32 ends each record.
    LobbyPutU32(body, 0);
    SendBody(0x7887, body);
}

bool CLobbyClient::SendStatusPair()
{
    if (!(replyFlags & kJoined))
        return false;
    std::string body;
    LobbyPutU16(body, lobbyId);
    // The body holds lobbyId and the client entry count, and the full area status follows as a
    // second message.
    LobbyPutU16(body, static_cast<uint16_t>(m_area.ClientEntryCount()));
    SendBody(0x741D, body);
    SendAreaStatus();
    return true;
}

bool CLobbyClient::SendAreaStatus()
{
    if (!(replyFlags & kJoined))
        return false;
    LobbyAreaInfo info = m_area.AreaInfo();
    std::string body;
    LobbyPutU16(body, lobbyId);
    LobbyPutString(body, ServerName());
    LobbyPutString(body, MaskedAreaName(info.name));
    LobbyPutU16(body, static_cast<uint16_t>(info.averageLevel));
    LobbyPutU16(body, static_cast<uint16_t>(kAreaKind));
    body.push_back(static_cast<char>(AreaFlags(info)));
    LobbyPutU32(body, info.identifier[0]);
    LobbyPutU32(body, info.identifier[1]);
    return SendBody(0x780C, body);
}
