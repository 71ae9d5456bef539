/*
 * Decides whether a player's item event on enemies or the boss is paid out. RollItemEventShare
 * finds the active player by key, filters the named ids through SelectItemEventSources, has the
 * client manager compute shares and compares the player's share with one random draw through
 * ShareRollPasses. A failed roll is answered here with the refusal code, two system chat texts
 * and, with more than one client connected, a share report task; a passed roll hands the sources
 * back for the caller to loot.
 */
#include "game/flow/ItemEventShares.h"

#include <algorithm>
#include <cstdio>

#include "data/TextTable.h"
#include "game/ChatSender.h"
#include "game/MessageSender.h"
#include "game/flow/ClientManager.h"
#include "game/flow/ShareReportTask.h"
#include "game/players/Player.h"
#include "platform/CRand.h"

namespace {

enum : int32_t {
    kTextItemEventFailed = 578, // to the player who failed
    kTextPlayerItemEventFailed = 579, // "%s ..." to the others
};

constexpr uint16_t kPlayerControlFamily = 0x7015;
constexpr int16_t kCodeEnemyItemFailed = 492;
constexpr int16_t kCodeBossItemFailed = 493;
constexpr uint8_t kSystemSpeaker = 255;

void SendItemEventFailed(ItemEventKind kind, uint16_t clientId)
{
    // The refusal code goes only to the failing player's client.
    const int16_t code = kind == ItemEventKind::kEnemies ? kCodeEnemyItemFailed : kCodeBossItemFailed;
    if (g_pGameMessageSender != nullptr)
        g_pGameMessageSender->SendCodeTo(kPlayerControlFamily, code, clientId);
}

// The refusal, the two texts (on the boss the whole party need not hear it) and, with somebody
// else to hear it, the share report.
void AnswerFailedRoll(ItemEventKind kind, const CPlayer& player)
{
    const uint16_t clientId = player.member.clientId;
    SendItemEventFailed(kind, clientId);
    if (IChatSender* chat = g_pChatSender) {
        chat->SendChat(kSystemSpeaker, GetText(kTextItemEventFailed), ChatTarget::kClient, clientId);
        char named[256];
        // A long name is cut to fit the 256-byte buffer.
        std::snprintf(named, sizeof named, GetText(kTextPlayerItemEventFailed), player.playerName);
        const ChatTarget others = kind == ItemEventKind::kEnemies ? ChatTarget::kOthers : ChatTarget::kClient;
        chat->SendChat(kSystemSpeaker, named, others, clientId);
    }
    if (GetClientManager().ConnectedCount() > 1)
        CreateShareReportTask();
}

} // namespace

std::vector<int16_t> SelectItemEventSources(std::span<const int16_t> ids, const std::function<bool(int16_t)>& usable)
{
    std::vector<int16_t> sources;
    for (int16_t id : ids) {
        // Checked before each id, so once 17 are accepted the rest are not looked at, usable or
        // not.
        if (sources.size() == kMaxItemEventSources)
            break;
        // A client that names one enemy twice must not be paid twice for it.
        if (std::find(sources.begin(), sources.end(), id) != sources.end())
            continue;
        // An empty usable function accepts no id, giving an empty list.
        if (usable && usable(id))
            sources.push_back(id);
    }
    return sources;
}

bool ShareRollPasses(ItemEventKind kind, float sharePercent, int draw)
{
    // The share is scaled to the draw's 0 to 9999 range and truncated: 12.5 percent gives 1250, so
    // enemies pass on draws 0 to 1249 and the boss also on 1250.
    const int needed = static_cast<int>(sharePercent * 100.0f);
    return kind == ItemEventKind::kEnemies ? needed > draw : needed >= draw;
}

std::vector<int16_t> RollItemEventShare(ItemEventKind kind, uint16_t key, std::span<const int16_t> ids,
                                        const std::function<bool(int16_t)>& usable)
{
    CClientManager& clients = GetClientManager();
    CPlayer* player = clients.FindActivePlayer(key);
    if (player == nullptr)
        return {};
    std::vector<int16_t> sources = SelectItemEventSources(ids, usable);
    clients.ComputeShares();
    if (!ShareRollPasses(kind, player->sharePercent, plat::rand() % 10000)) {
        AnswerFailedRoll(kind, *player);
        return {};
    }
    if (sources.empty())
        SendItemEventFailed(kind, player->member.clientId);
    return sources;
}
