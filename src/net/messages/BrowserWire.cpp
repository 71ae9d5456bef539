/*
 * Builds messages that report unit and party state to the viewer or to chosen clients.
 * SendFullStatus writes one unit's whole status record through SendInfoTo. SendStatusListToViewer
 * collects the active enemies and the standing boss, drops duplicates, and sends them only while
 * the area mode is the boss field. SendViewerPartySkills sends the party skill list first and then
 * the gauge. Each function reads globals that may be null (message hub, actor manager, boss task,
 * skill handler) and returns or skips a step when one is missing.
 */
#include "net/messages/BrowserWire.h"

#include <algorithm>
#include <vector>

#include "area/AreaCtrl.h"
#include "game/actors/ActorManager.h"
#include "game/boss/Boss.h"
#include "game/boss/BossTask.h"
#include "game/flow/AreaModeCtrl.h"
#include "game/flow/ClientManager.h"
#include "game/objects/Actor.h"
#include "game/players/Player.h"
#include "net/link/ByteStream.h"
#include "net/messages/BossFamily.h"
#include "net/messages/EnemyControlFamily.h"
#include "net/messages/HubLog.h"
#include "net/messages/InfoFamily.h"
#include "net/messages/InfoWire.h"
#include "net/messages/MessageFamilies.h"
#include "net/messages/MessageHub.h"
#include "net/messages/SkillFamily.h"

namespace {

constexpr int16_t kInfoFullStatus = 549;
constexpr int16_t kViewerStatusList = 551;

} // namespace

void LogNotViewer(const char* family, int16_t code, uint16_t clientId)
{
    // The code and client id are widened to int so they match the %d conversions.
    HubLogPrintf("%s(%d) not from the viewer (cid=%d)", family, static_cast<int>(code), static_cast<int>(clientId));
}

void SendFullStatus(const CPlayer& player, const std::vector<uint16_t>& ids)
{
    // A unit without modifier or timer arrays still writes full-size blocks of zero bytes, so the
    // record keeps its length.
    static const uint8_t kZeros[CInfoHandler::kModifierBytes] = {};
    // The player's own unit is preferred; without one, the embedded combatUnit is reported, so
    // there is always a unit to write.
    const CUnit& unit = player.unit ? static_cast<const CUnit&>(*player.unit) : player.combatUnit;
    const int16_t* modifiers = unit.GetStatModifiers();
    const int16_t* timers = unit.GetStatModifierTimers();
    SendInfoTo(ids, kInfoFullStatus, [&](CNetOutStream& out) {
        out.WriteU8(unit.idByte).WriteI32(static_cast<int32_t>(unit.Kind()));
        // HP and SP are narrowed to u16, so a value outside 0..65535 wraps; for example, -1 goes
        // out as 65535.
        out.WriteU16(static_cast<uint16_t>(unit.hp)).WriteU16(static_cast<uint16_t>(unit.sp));
        WriteInfoBlock(out, &unit.status, CInfoHandler::kStatusBytes);
        WriteInfoBlock(out, modifiers ? static_cast<const void*>(modifiers) : kZeros, CInfoHandler::kModifierBytes);
        WriteInfoBlock(out, timers ? static_cast<const void*>(timers) : kZeros, CInfoHandler::kModifierBytes);
    });
}

void SendStatusListToViewer()
{
    const CAreaModeCtrl& modes = GetAreaModeCtrl();
    CPlayer* viewer = GetClientManager().ViewerSlot().viewer;
    // Nothing is sent unless there is a viewer and a hub, the mode kind is 1 and the field is the
    // boss field.
    if (!viewer || !g_pMessageHub || modes.kind != 1 || modes.field != CBossHandler::kBossField)
        return;
    std::vector<const CUnit*> units;
    if (g_pActorManager)
        for (const CActor* a = g_pActorManager->Enemies().head; a != nullptr; a = a->listNext)
            if ((a->flags & CActor::kFlagActive) != 0)
                units.push_back(a);
    // The boss is added only while its task holds a boss whose state is 0.
    if (g_pTaskBoss && g_pTaskBoss->boss && g_pTaskBoss->boss->state == 0)
        units.push_back(g_pTaskBoss->boss.get());
    // A unit collected twice, such as a boss that is also in the enemy list, is written once at
    // its first position.
    std::vector<const CUnit*> unique;
    for (const CUnit* unit : units)
        if (std::find(unique.begin(), unique.end(), unit) == unique.end())
            unique.push_back(unit);
    g_pMessageHub->SendBody(MSG_AD_ENEMY_CONTROL, { viewer->member.clientId }, [&](CNetOutStream& out) {
        out.WriteI16(kViewerStatusList).WriteU8(static_cast<uint8_t>(unique.size()));
        for (const CUnit* unit : unique) {
            out.WriteU8(unit->idByte).WriteU16(static_cast<uint16_t>(unit->hp)).WriteU16(static_cast<uint16_t>(unit->sp));
            WriteInfoBlock(out, &unit->clientFlags, sizeof unit->clientFlags);
            WriteInfoBlock(out, &unit->clientFlags2, sizeof unit->clientFlags2);
        }
    });
}

void SendViewerPartySkills()
{
    CClientManager& clients = GetClientManager();
    CPlayer* viewer = clients.ViewerSlot().viewer;
    if (!viewer || !g_pMessageHub)
        return;
    if (g_pSkillHandler)
        g_pSkillHandler->SendPartySkillList(true);
    // The gauge goes out after the skill list, as a short value under MSG_AD_SKILL to the viewer's
    // client id alone.
    g_pMessageHub->SendCodeShortTo(
        MSG_AD_SKILL, kPartySkillValue, static_cast<int16_t>(clients.partyGauge), viewer->member.clientId);
}
