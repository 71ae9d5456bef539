// The unit half of the player task: events, the knock-down, the combat state a report sets up and
// the client-reported HP and SP.
#include <algorithm>

#include "game/PlayerControlSender.h"
#include "game/players/CharacterStore.h"
#include "game/players/Player.h"
#include "game/units/UnitRegistry.h"
#include "platform/CRand.h"

namespace {

constexpr int16_t kNoAmount = -1; // 0xFFFF on the wire
constexpr float kDownFade = 0.5f;
constexpr int32_t kKnockDownFrames = 90;

// Frames of the take-item event's timers: the authored frame counts at the normal speed factor.
constexpr int16_t AtNormalSpeed(int frames)
{
    return static_cast<int16_t>(frames / static_cast<double>(kDefaultSpeedFactor));
}

void SetDown(CPlayerUnit& unit)
{
    unit.state = 4;
    unit.flagByte |= CPlayerUnit::kFlagDown;
    unit.fadeFactor = kDownFade;
}

void MarkStruck(CPlayerUnit& unit)
{
    unit.flagByte = static_cast<uint8_t>((unit.flagByte | CPlayerUnit::kFlagHit | CPlayerUnit::kFlagStruck) & ~CPlayerUnit::kFlagSlowSpRegen);
    unit.bitFields &= static_cast<uint8_t>(~CPlayerUnit::kFlag2Steady);
}

void TakeItemTimers(CPlayerUnit& unit, int16_t& hp, int16_t& sp)
{
    StatusBlock& s = unit.status;
    s.spDecayTimer = AtNormalSpeed(5400);
    s.poisonTimer = AtNormalSpeed(5400);
    s.ailmentA = s.ailmentD = AtNormalSpeed(450);
    s.ailmentB = s.ailmentC = AtNormalSpeed(300);
    s.speedTimer = AtNormalSpeed(900);
    s.speedFactor = kDefaultSpeedFactor * 0.5f;
    hp = std::min<int16_t>(hp, static_cast<int16_t>(unit.maxHp / 2));
    sp = std::min<int16_t>(sp, static_cast<int16_t>(unit.maxSp / 2));
}

void Revive(CPlayerUnit& unit)
{
    if (unit.state == 0 || unit.state == 5)
        return;
    if (unit.actionState == 9 || unit.actionState == 10)
        unit.actionState = 2;
    unit.actionId = 0;
    unit.subAction = 0;
    unit.state = 5;
    unit.collider.Register();
    unit.stateCounter = 0;
    unit.fadeFactor = 0.0f;
    unit.noticeBits &= static_cast<uint8_t>(~kNoticeEnemyControl);
}

} // namespace

bool CPlayer::OnUnitEvent(CUnit& unit)
{
    auto* playerUnit = dynamic_cast<CPlayerUnit*>(&unit);
    if (!playerUnit || !playerUnit->Owner())
        return false;
    playerUnit->Owner()->ApplyUnitEvent();
    return true;
}

void CPlayer::HandleDamage(int16_t kind, int16_t& hp)
{
    // The skill task's party-skill flag stops damage while a party skill runs; that task wires it.
    hp = static_cast<int16_t>(std::max(hp - unit.lastEvent.values[0], 0));
    if (kind == kEventSkillDamage && hp > 0)
        return;
    if ((hp > 0 || unit.IsOutOfPlay()) && unit.actionState < 7 && kind == kEventDamage) {
        unit.actionState = (plat::rand() & 0x08) != 0 ? 8 : 7;
        MarkStruck(unit);
    }
    if (hp == 0 && !unit.IsOutOfPlay() && unit.state == 0 && (noticeFlags & 1u) == 0) {
        noticeFlags |= 1u;
        if (g_pPlayerControlSender)
            g_pPlayerControlSender->SendHitNotice(static_cast<uint8_t>(playerKey), 255);
    }
}

int16_t CPlayer::ApplyUnitEvent()
{
    int16_t hp = unit.hp;
    int16_t sp = unit.sp;
    int16_t kind = unit.lastEvent.kind;
    int16_t value = unit.lastEvent.values[0];
    bool standing = unit.state == 0;
    bool ruled = (kind >= 1 && kind <= 4) || (kind >= 7 && kind <= 10);
    if (value != kNoAmount && (!ruled || standing)) {
        switch (kind) {
        case 1:
        case 3:
            HandleDamage(kind, hp);
            break;
        case 2:
        case 4:
            sp = static_cast<int16_t>(std::max(sp - value, 0));
            break;
        case 7:
        case 9:
            hp = static_cast<int16_t>(std::min<int>(hp + value, unit.maxHp));
            break;
        case 8:
        case 10:
            sp = static_cast<int16_t>(std::min<int>(sp + value, unit.maxSp));
            break;
        case kEventTakeItem:
            TakeItemTimers(unit, hp, sp);
            break;
        case 20:
            Revive(unit);
            break;
        default:
            break;
        }
    }
    if (unit.IsOutOfPlay()) {
        unit.hp = std::max(unit.hp, hp);
        unit.sp = std::max(unit.sp, sp);
    } else {
        unit.hp = hp;
        unit.sp = sp;
    }
    return unit.sp;
}

void CPlayer::InitCombatState()
{
    if (unit.hp == 0) {
        unit.sp = 0;
        SetDown(unit);
    }
    if (unit.state == 2 || unit.state == 3) {
        SetDown(unit);
    } else if (unit.state == 5) {
        unit.state = 0;
        unit.noticeBits &= static_cast<uint8_t>(~kNoticeEnemyControl);
        unit.flagByte &= static_cast<uint8_t>(~CPlayerUnit::kFlagDown);
    }
    unit.actionId = 0;
    unit.subAction = 0;
    std::fill(std::begin(combatWords), std::end(combatWords), 0);
    unit.moveVectors[0][0] = unit.moveVectors[0][1] = unit.moveVectors[0][2] = 0.0f;
    unit.moveVectors[0][3] = 1.0f;
    PlaceCollider();
    CCollider& collider = unit.collider;
    const CharacterRecord* record = unit.PlayerRecord();
    collider.radius = record ? record->collisionRadius : collider.radius;
    collider.height = CPlayerUnit::kColliderHeight;
    collider.groupBits = CPlayerUnit::kColliderGroups;
    collider.collideWith = CPlayerUnit::kColliderMask;
    collider.Unregister();
    if (unit.state == 0)
        collider.Register();
    RegisterUnit(&unit);
    unit.eventHandler = &CPlayer::OnUnitEvent;
}

void CPlayer::PlaceCollider()
{
    unit.collider.position = plat::Vec4 { unit.position[0], unit.position[1], unit.position[2], 1.0f };
}

void CPlayer::BeginKnockDown()
{
    unit.actionState = 9;
    MarkStruck(unit);
    unit.actionId = 0;
    unit.subAction = 0;
    unit.nextMotion = 0;
    unit.state = 2;
    unit.stateCounter = kKnockDownFrames;
    unit.collider.Unregister();
    if (CharacterRecord* record = unit.PlayerRecord()) {
        std::fill(std::begin(record->statModifiers), std::end(record->statModifiers), int16_t { 0 });
        std::fill(std::begin(record->modifierTimers), std::end(record->modifierTimers), int16_t { 0 });
    }
    unit.hp = 0;
    unit.sp = 0;
}

void CPlayer::SetHp(int16_t value)
{
    if (unit.hp != value)
        hpBefore = unit.hp;
    unit.hp = value;
    if (value != hpReported) {
        hpPrevious = hpReported;
        hpReported = value;
    }
}

void CPlayer::SetSp(int16_t value)
{
    if (unit.sp != value)
        spBefore = unit.sp;
    unit.sp = value;
    if (value != spReported) {
        spPrevious = spReported;
        spReported = value;
    }
}

bool CPlayer::HasNoAilment() const
{
    const StatusBlock& s = unit.status;
    return s.ailmentA == 0 && s.ailmentB == 0 && s.ailmentC == 0 && s.ailmentD == 0;
}
