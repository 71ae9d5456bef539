#include "game/flow/ClientManager.h"

#include <algorithm>
#include <string>

#include "area/AreaData.h"
#include "area/AreaStore.h"
#include "data/TextTable.h"
#include "game/ChatSender.h"
#include "game/players/Player.h"

namespace {

enum : int32_t { kTextShareHeading = 577 };

constexpr uint8_t kSystemSpeaker = 255;

// The area's grade (0-4) picks the divisor of the top share. A save file can hold any byte, so a
// grade beyond the table counts as the highest one.
float ShareDivisor()
{
    const CAreaData* area = GetAreaStore()->GetArea();
    const int32_t grade = area ? std::min<int32_t>(area->editorByte, 4) : 0;
    return static_cast<float>(2 * (grade + 1));
}

// The chat colour of a share: blue for the well served, yellow for the middle, red for the rest.
const char* ShareMarker(float share)
{
    if (share >= 80.0f)
        return " #B";
    if (share >= 30.0f)
        return " #Y";
    return " #R";
}

} // namespace

void CClientManager::AddShareCount(uint16_t key, int32_t amount)
{
    for (CPlayer* player : m_active) {
        if (!player)
            continue;
        if (player->member.clientId == key)
            player->shareCount = 0;
        else
            player->shareCount += amount;
    }
}

void CClientManager::ComputeShares()
{
    const float divisor = ShareDivisor();
    int32_t top = 0;
    for (const CPlayer* player : m_active)
        if (player)
            top = std::max(top, player->shareCount);
    float total = 0.0f;
    int32_t sum = 0;
    for (CPlayer* player : m_active) {
        if (!player)
            continue;
        if (player->shareCount == top) {
            player->sharePercent = 100.0f;
            total += static_cast<float>(player->shareCount) / divisor * 100.0f;
        } else {
            player->sharePercent = 0.0f;
            sum += player->shareCount + 1;
        }
    }
    // The players who waited longest take everything; what the top count leaves of the hundred
    // goes to the others by how long each has waited.
    if (total >= 100.0f || sum <= 0)
        return;
    for (CPlayer* player : m_active) {
        if (!player || player->shareCount == top)
            continue;
        const float share = static_cast<float>(player->shareCount + 1) / static_cast<float>(sum) * (100.0f - total);
        player->sharePercent = std::min(share, 100.0f);
    }
}

void CClientManager::AnnounceShares()
{
    if (m_connectedCount < 1)
        return;
    std::string line = GetText(kTextShareHeading);
    int32_t added = 0;
    for (const CPlayer* player : m_active) {
        if (!player)
            continue;
        line += ShareMarker(player->sharePercent);
        line += player->playerName;
        ++added;
    }
    if (added > 0 && g_pChatSender != nullptr)
        g_pChatSender->SendChat(kSystemSpeaker, line.c_str(), ChatTarget::kParty, 0xFFFF);
}
