// The game-packet family's incoming codes: the joiner's character, its readiness, the departure,
// the word lists, the acknowledgements and the client values.
#include "net/messages/GamePacketFamily.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "app/services/NetServices.h"
#include "area/AreaData.h"
#include "area/AreaStore.h"
#include "data/NGWordList.h"
#include "data/SystemSettings.h"
#include "area/AreaCtrl.h"
#include "game/events/EventManager.h"
#include "game/flow/AreaMainTask.h"
#include "game/flow/AreaModeCtrl.h"
#include "game/flow/ClientManager.h"
#include "game/players/CharacterStore.h"
#include "game/players/Player.h"
#include "game/text/ColourCodes.h"
#include "game/trade/TradeTable.h"
#include "platform/ByteReader.h"
#include "net/lobby/LobbyClient.h"
#include "net/link/Packet.h"
#include "net/messages/MessageFamilies.h"
#include "net/messages/MessageHub.h"
#include "net/messages/EntryObjectFamily.h"
#include "net/messages/PlayerControlFamily.h"
#include "net/messages/TradeFamily.h"
#include "net/messages/WorldFamily.h"
#include "platform/ByteOrder.h"

// Set by the constructor; the destructor clears it only while it still points at this instance.
CGamePacketFamily* g_pGamePacketFamily = nullptr;

namespace {

// The first eight codes arrive from clients and are dispatched here; the last four are the answers
// this file writes.
enum : int16_t {
    kCodeCharacterReport = 301,
    kCodeJoinReady = 302,
    kCodeLeaveGame = 377,
    kCodeWordCountRequest = 429,
    kCodeWordListRequest = 431,
    kCodeJoinAcknowledge = 520,
    kCodeLeaveAcknowledge = 539,
    kCodeClientValues = 557,
    kCodeJoinInfo = 298,
    kCodeAreaInfo = 420,
    kCodeWordCounts = 430,
    kCodeWordList = 432,
};

constexpr size_t kServerNameBytes = 64;
constexpr size_t kWordListBudget = 1000; // body bytes of one 432 within a 1024-byte message
// One length byte plus eleven 4-byte fields, 49 bytes besides the text. For example, a 7-character
// word text takes 56 bytes.
constexpr size_t kWordRecordBytes = 1 + 4 + 11 * 4;

CMessageHub* Hub()
{
    return g_pMessageHub;
}

void SendTo(uint16_t family, uint16_t clientId, const std::function<void(CNetOutStream&)>& write)
{
    if (CMessageHub* hub = Hub())
        hub->SendBody(family, { clientId }, write);
}

// The area main task's word data is preferred, then the store's current area; this is null when
// neither exists.
const CAreaWordData* WordSet()
{
    if (g_pTaskAreaMain)
        return &g_pTaskAreaMain->words;
    CAreaData* area = GetAreaStore()->GetArea();
    return area ? &area->Words() : nullptr;
}

// Lists are numbered 0 to 2; any other number, or missing word data, counts as empty.
int32_t ListSize(int32_t list)
{
    const CAreaWordData* words = WordSet();
    return words && list >= 0 && list < 3 ? static_cast<int32_t>(words->List(list).size()) : 0;
}

// Only the low 16 bits of the id become four hex digits, which fit the 8-byte buffer. For example,
// id 0x12345 gives "2345" followed by the text.
std::string WordText(const AreaWord& word)
{
    char number[8];
    std::snprintf(number, sizeof number, "%04x", static_cast<unsigned>(word.id) & 0xFFFFu);
    return number + word.text;
}

// This caps the text at 127 just as WriteWord does, so ClampWordListRange counts exactly the bytes
// later written.
size_t WordBytes(const AreaWord& word)
{
    return std::min<size_t>(WordText(word).size(), 127) + kWordRecordBytes;
}

// The text is cut to 127 bytes so its length fits a non-negative i8; the eleven fields follow as
// 32-bit values.
void WriteWord(CNetOutStream& out, const AreaWord& word)
{
    std::string text = WordText(word);
    if (text.size() > 127)
        text.resize(127);
    out.WriteI8(static_cast<int8_t>(text.size()));
    for (char c : text)
        out.WriteU8(static_cast<uint8_t>(c));
    const int32_t fields[11] = { word.id, static_cast<int32_t>(word.sortValue), word.fieldType, word.size,
                                 word.subKind, word.hills, word.density, word.level, word.offset1, word.offset2,
                                 word.spawnClass };
    for (int32_t v : fields)
        out.WriteU32(static_cast<uint32_t>(v));
}

std::string MaskedText(const std::string& text)
{
    return GetNGWordList().Mask(text.c_str());
}

// An area text for the clients: its colour codes and letters removed, then the NG words masked.
std::string AreaText(const std::string& text)
{
    return MaskedText(StripMessageCodes(text, true));
}

// The reported block also becomes the character record of the player's party slot, with its item
// page, for the game's rules.
// The joiner's character goes into the store under its party slot: the record (checked, so no rule
// indexes a table with client data) named by the player's texts, the item page, then the unit bound
// to the record and set up with the block's maximum HP and SP.
void HandOverCharacter(CPlayer& player, const uint8_t* block, const uint8_t (*items)[4], int32_t count)
{
    // Nothing happens without a character store or a record for the player's party slot. The
    // caller keeps `count` within kMaxItems, the size of `slots`. The unit is bound before
    // InitCombatState and the HP and SP set, so those use the clamped record's maxima. The
    // limited-growth flag is only ever raised here, never cleared.
    CCharacterStore* store = g_pCharacterStore;
    CharacterRecord* record = store ? store->GetCharacterRecord(player.slotIndex) : nullptr;
    if (!record)
        return;
    plat::ByteReader reader(block, CGamePacketFamily::kBlockSize);
    uint8_t limitedGrowth = 0;
    ReadCharacterBlock(reader, *record, &limitedGrowth);
    ClampReportedCharacter(*record);
    record->name = player.playerName;
    record->title = player.title;
    ItemSlot slots[CGamePacketFamily::kMaxItems];
    for (int32_t i = 0; i < count; ++i) {
        plat::ByteReader in(items[i], 4);
        slots[i] = ReadItemSlot(in);
    }
    store->FillItemPage(player.slotIndex, slots, count);
    player.BindUnit(*record);
    if (limitedGrowth == 1)
        player.limitedGrowth = 1;
    player.InitCombatState();
    player.SetHp(record->maxHp);
    player.SetSp(record->maxSp);
}

// Reads an i8 length and that many bytes; false when the length is negative or over the limit.
bool ReadText(CNetInStream& in, int32_t limit, std::string& out)
{
    // The length is checked before any text byte is read, so a rejected length consumes only the
    // length byte.
    int8_t length = 0;
    in.ReadI8(length);
    if (length < 0 || length > limit)
        return false;
    out.clear();
    for (int8_t i = 0; i < length; ++i) {
        uint8_t c = 0;
        in.ReadU8(c);
        out.push_back(static_cast<char>(c));
    }
    return true;
}

} // namespace

WordListRange ClampWordListRange(int8_t list, int16_t first, int16_t last)
{
    // With no word data or an empty list the range is {list, 0, -1}, which writes no words.
    // Because the list size is above 0 past this point, WordSet is not null below.
    int32_t size = ListSize(list);
    WordListRange range { list, 0, -1 };
    if (size == 0)
        return range;
    // Both ends are clamped into the list. For example, with size 10, first -3 and last 20 give 0
    // to 9, while first 5 and last 2 give from 5, to 4: nothing.
    int32_t from = std::clamp<int32_t>(first, 0, size - 1);
    int32_t to = std::clamp<int32_t>(last, from, size - 1);
    if (last < first)
        to = from - 1;
    // Only as many words as one message holds.
    const std::vector<AreaWord*>& words = WordSet()->List(list);
    // Words are added while the running total stays within kWordListBudget. For example, with
    // 56-byte words, 17 words make 957 bytes and an 18th would make 1013, so end stops at from +
    // 16.
    size_t bytes = 5;
    int32_t end = from - 1;
    for (int32_t i = from; i <= to; ++i) {
        bytes += WordBytes(*words[i]);
        if (bytes > kWordListBudget)
            break;
        end = i;
    }
    range.first = static_cast<int16_t>(from);
    range.last = static_cast<int16_t>(end);
    return range;
}

CGamePacketFamily::CGamePacketFamily()
    : CFamilyHandler(MSG_AD_CLIENT_PACKET_GAME, "MSG_AD_CLIENT_PACKET_GAME")
{
    g_pGamePacketFamily = this;
}

CGamePacketFamily::~CGamePacketFamily()
{
    if (g_pGamePacketFamily == this)
        g_pGamePacketFamily = nullptr;
}

// Handlers that read more call BeginRead again and continue after the code taken here. Unknown
// codes end in the undefined-code line.
void CGamePacketFamily::Dispatch(CClientPacket& packet, uint16_t clientId)
{
    int16_t code = 0;
    packet.BeginRead().ReadI16(code);
    packet.EndRead();
    switch (code) {
    case kCodeCharacterReport:
        OnCharacterReport(packet, clientId);
        break;
    case kCodeJoinReady:
        OnJoinReady(clientId);
        break;
    case kCodeLeaveGame:
        // The hub queues the leave as for a closed connection, then hands the departure back.
        if (CMessageHub* hub = Hub())
            hub->LeaveGame(clientId);
        break;
    case kCodeWordCountRequest:
        OnWordCountRequest(clientId);
        break;
    case kCodeWordListRequest:
        OnWordListRequest(packet, clientId);
        break;
    case kCodeJoinAcknowledge:
        OnJoinAcknowledge(packet, clientId);
        break;
    case kCodeLeaveAcknowledge:
        OnLeaveAcknowledge(packet, clientId);
        break;
    case kCodeClientValues:
        OnClientValues(packet, clientId);
        break;
    default:
        LogUndefinedCode(clientId);
        break;
    }
}

// Only an admitted client with a join request not yet announced, and only once, may report its
// character; a report that breaks the limits closes the connection.
void CGamePacketFamily::OnCharacterReport(CClientPacket& packet, uint16_t clientId)
{
    CClientManager& clients = GetClientManager();
    CPlayer* joiner = clients.FindConnectedPlayer(clientId);
    CMessageHub* hub = Hub();
    if (!joiner || !hub || hub->AdmissionOf(clientId) != Admission::kAdmitted)
        return;
    JoinRequestRecord* request = FindRequest(kRequestJoin, clientId);
    // A successful report sets the joiner's sync code to 301, so a second report fails this check.
    if (!request || request->stepCode != -1 || joiner->member.syncCode != -1)
        return;

    std::string name, title;
    uint8_t block[kBlockSize];
    int8_t itemCount = 0;
    // The read goes on after the code, which Dispatch took.
    CNetInStream& in = packet.BeginRead();
    // Each step runs only if the one before it was valid. A bad name or title skips the block, and
    // an item count outside 0 to kMaxItems skips the item reads.
    bool valid = ReadText(in, kMaxNameBytes, name) && ReadText(in, kMaxTitleBytes, title);
    if (valid) {
        for (uint8_t& b : block)
            in.ReadU8(b);
        in.ReadI8(itemCount);
        valid = itemCount >= 0 && itemCount <= kMaxItems;
    }
    // Zeroed so that slots past the item count are copied into the player as zeros.
    uint8_t items[kMaxItems][4] = {};
    for (int8_t i = 0; valid && i < itemCount; ++i)
        for (uint8_t& b : items[i])
            in.ReadU8(b);
    // The read is ended before a failed report closes the connection.
    packet.EndRead();
    if (!valid) {
        if (g_pNetServices)
            g_pNetServices->CloseClient(clientId);
        return;
    }

    // Only the name passes the NG word mask; the title is stored as sent.
    std::string masked = MaskedText(name);
    joiner->SetName(masked.data(), masked.size());
    joiner->SetTitle(title.data(), title.size());
    std::copy(std::begin(block), std::end(block), joiner->characterBlock);
    joiner->itemCount = itemCount;
    std::copy(&items[0][0], &items[0][0] + sizeof items, &joiner->itemSlots[0][0]);
    // Bytes 4 and 5 of the block, read little-endian.
    joiner->connectArg = plat::LoadLe16(block + 4);
    HandOverCharacter(*joiner, block, items, itemCount);
    joiner->state = TASK_RUN;

    // Code 420 goes only to the joiner on the keep-alive family. It carries the area's stripped
    // and masked name and comment, the server name cut or zero-padded to 64 bytes, and the two
    // identifier words little-endian, which stay zeros without an area.
    CAreaData* area = GetAreaStore()->GetArea();
    std::string areaName = area ? AreaText(area->GetName()) : std::string();
    std::string comment = area ? AreaText(area->GetComment()) : std::string();
    SendTo(MSG_AD_KEEP_ALIVE, clientId, [&](CNetOutStream& out) {
        out.WriteI16(kCodeAreaInfo).WriteString(areaName).WriteString(comment);
        const char* server = GetSystemSettings().serverName;
        size_t length = strnlen(server, kServerNameBytes);
        for (size_t i = 0; i < kServerNameBytes; ++i)
            out.WriteU8(i < length ? static_cast<uint8_t>(server[i]) : 0);
        uint8_t identifier[8] = {};
        if (area) {
            plat::StoreLe32(identifier, area->identifier[0]);
            plat::StoreLe32(identifier + 4, area->identifier[1]);
        }
        for (uint8_t b : identifier)
            out.WriteU8(b);
    });
    g_pEventGrpManager->CreateGroups(kEventPlayerJoined);
    SelectEventGroupHere();
    // The running dated group's kind and reply code; 255, 255 when none is in its date phase.
    uint8_t eventKind = 255, eventReply = 255;
    if (g_pAreaCtrl) {
        const CAreaCtrl& ctrl = *g_pAreaCtrl;
        const CEventGrp* dated =
            g_pEventGrpManager->FindCurrentDateGroup(ctrl.GetWordId(0), ctrl.GetWordId(1), ctrl.GetWordId(2));
        if (dated && dated->Has(kEventDated)) {
            eventKind = dated->kind;
            eventReply = static_cast<uint8_t>(dated->ReplyCode());
        }
    }
    // The town, like the client id and party position, is narrowed to one byte in 298.
    int32_t town = GetAreaModeCtrl().town;
    SendTo(MSG_AD_KEEP_ALIVE, clientId, [&](CNetOutStream& out) {
        out.WriteI16(kCodeJoinInfo)
            .WriteI8(static_cast<int8_t>(clientId))
            .WriteI8(static_cast<int8_t>(joiner->partyPosition))
            .WriteI8(static_cast<int8_t>(town))
            .WriteU8(eventKind)
            .WriteU8(eventReply);
    });
    // Setting 301 marks the report as taken. The leader is then recomputed as the first player by
    // order, and the joiner alone receives 419.
    joiner->member.syncCode = kCodeCharacterReport;
    clients.leader = clients.GetPlayerByOrder(0);
    if (clients.leader && g_pPlayerControlHandler)
        g_pPlayerControlHandler->SendCode419To(clientId);
}

// Readiness counts only while the party's sync point belongs to this family.
void CGamePacketFamily::OnJoinReady(uint16_t clientId)
{
    CClientManager& clients = GetClientManager();
    if (clients.partyFamily != MSG_AD_CLIENT_PACKET_GAME)
        return;
    CPlayer* player = clients.FindConnectedPlayer(clientId);
    // Readiness counts only once the roster was sent.
    if (!player || player->member.syncCode != 300)
        return;
    // The reply mark and entry value are reset to -1 as the player moves to 302.
    player->member.syncCode = kCodeJoinReady;
    player->member.replyMark = -1;
    SetEntryValue(clientId, -1);
}

void CGamePacketFamily::OnWordCountRequest(uint16_t clientId)
{
    // Each count is capped to fit one unsigned byte; for example, a list of 300 words reports 255.
    SendTo(MSG_AD_KEEP_ALIVE, clientId, [](CNetOutStream& out) {
        out.WriteI16(kCodeWordCounts);
        for (int32_t list = 0; list < 3; ++list)
            out.WriteU8(static_cast<uint8_t>(std::min(ListSize(list), 255)));
    });
}

void CGamePacketFamily::OnWordListRequest(CClientPacket& packet, uint16_t clientId)
{
    int8_t list = 0;
    int16_t first = 0, last = 0;
    // The list number and the requested range are echoed only after ClampWordListRange. WordSet is
    // reached in the loop only when that range holds words, which needs word data.
    packet.BeginRead().ReadI8(list).ReadI16(first).ReadI16(last);
    packet.EndRead();
    WordListRange range = ClampWordListRange(list, first, last);
    SendTo(MSG_AD_KEEP_ALIVE, clientId, [&](CNetOutStream& out) {
        out.WriteI16(kCodeWordList).WriteI8(range.list).WriteI16(range.first).WriteI16(range.last);
        for (int32_t i = range.first; i <= range.last; ++i)
            WriteWord(out, *WordSet()->List(range.list)[i]);
    });
}

// The acknowledging client's id is stored in the announced join request's table at the sender's
// party index, which must be at most 3. The sender's reply mark and entry value are then reset.
void CGamePacketFamily::OnJoinAcknowledge(CClientPacket& packet, uint16_t clientId)
{
    int8_t joiner = 0;
    packet.BeginRead().ReadI8(joiner);
    packet.EndRead();
    CPlayer* sender = GetClientManager().FindConnectedOrViewer(clientId);
    JoinRequestRecord* request = FindAnnouncedJoin(static_cast<uint8_t>(joiner));
    if (!sender || !request || sender->member.partyIndex > 3)
        return;
    request->table[sender->member.partyIndex] = static_cast<uint8_t>(clientId);
    sender->member.replyMark = -1;
    SetEntryValue(clientId, -1);
}

// This matches OnJoinAcknowledge but looks for a leave request, and leaves the reply mark and
// entry value as they are.
void CGamePacketFamily::OnLeaveAcknowledge(CClientPacket& packet, uint16_t clientId)
{
    int8_t leaver = 0;
    packet.BeginRead().ReadI8(leaver);
    packet.EndRead();
    CPlayer* sender = GetClientManager().FindConnectedOrViewer(clientId);
    JoinRequestRecord* request = FindRequest(kRequestLeave, static_cast<uint8_t>(leaver));
    if (sender && request && sender->member.partyIndex <= 3)
        request->table[sender->member.partyIndex] = static_cast<uint8_t>(clientId);
}

// All five values are read whether or not the sender is found. They are stored, reinterpreted as
// unsigned, only for a connected player or a viewer in game.
void CGamePacketFamily::OnClientValues(CClientPacket& packet, uint16_t clientId)
{
    int32_t values[5] = {};
    CNetInStream& in = packet.BeginRead();
    for (int32_t& v : values)
        in.ReadI32(v);
    packet.EndRead();
    if (CPlayer* player = GetClientManager().FindConnectedOrViewerInGame(clientId))
        for (int i = 0; i < 5; ++i)
            player->clientValues[i] = static_cast<uint32_t>(values[i]);
}

// Nothing the leaver held stays held: its trade, its pause, the world selection and the holdable
// object are given up and the others told, then its trade locks go.
void CGamePacketFamily::OnLeaveGame(uint16_t clientId)
{
    // The release steps run only for an active player or viewer. Removing the player, recomputing
    // the leader, broadcasting 419 and forgetting the client happen for any id.
    CClientManager& clients = GetClientManager();
    if (clients.FindActivePlayerOrViewer(clientId)) {
        LeaveTrade(clientId);
        if (g_pPlayerControlHandler)
            g_pPlayerControlHandler->EndPauseOfLeaver(clientId);
        LeaveWorldSelection(clientId);
        if (g_pEntryObjectHandler)
            g_pEntryObjectHandler->ReleaseHoldOfLeaver(clientId);
        LeaveTradeLocks(clientId);
    }
    clients.RemovePlayer(clientId);
    clients.leader = clients.GetPlayerByOrder(0);
    if (clients.leader && g_pPlayerControlHandler)
        g_pPlayerControlHandler->BroadcastCode419();
    ForgetClient(clientId);
}

void CGamePacketFamily::LeaveTrade(uint16_t clientId)
{
    // The trade table and handler key clients by the id narrowed to 16 bits signed.
    const int16_t key = static_cast<int16_t>(clientId);
    if (g_pTradeHandler)
        g_pTradeHandler->NotifyPartnerOfLeave(kTradePartnerAbsent, key);
    GetTradeTable().CloseSessionOfClient(key);
}

void CGamePacketFamily::LeaveWorldSelection(uint16_t clientId)
{
    CClientManager& clients = GetClientManager();
    // This acts only when the leaver's own sync family is the world family, the party is not in a
    // session family, and the party code is not kWorldGo.
    if (clients.GetPlayerSyncFamily(clientId) != MSG_AD_WORLD || IsPartySessionFamily(clients.partyFamily)
        || clients.partyCode == kWorldGo)
        return;
    if (g_pMessageHub)
        g_pMessageHub->SendCodeToOthers(MSG_AD_WORLD, kWorldClose, clientId);
    // In OnLeaveGame this runs before RemovePlayer. The announce flag is reset and the lobby told
    // only when the count is above one.
    if (clients.ConnectedCount() > 1) {
        GetAreaStore()->announceFlag = 0;
        if (g_pLobbyClient)
            g_pLobbyClient->SendAreaStatus();
    }
}

void CGamePacketFamily::LeaveTradeLocks(uint16_t clientId)
{
    const int16_t key = static_cast<int16_t>(clientId);
    CTradeTable& table = GetTradeTable();
    // At most kLockRounds locks are released. The found lock is copied before RemoveLocks changes
    // the table, so its sender and receiver stay readable for the reply.
    for (int round = 0; round < kLockRounds; ++round) {
        const TradeLock* found = table.FindLock(key);
        if (!found)
            break;
        TradeLock lock = *found;
        table.RemoveLocks(lock);
        // A direct message the leaver never answered: its sender learns it was not delivered.
        if (lock.receiver == key && g_pPlayerControlHandler)
            g_pPlayerControlHandler->SendDirectMessageReply(lock.sender, 0);
    }
}
