// The unit half of the player task: events, the knock-down, the combat state a report sets up and
// the client-reported HP and SP.
#include <algorithm>

#include "game/PlayerControlSender.h"
#include "game/players/CharacterStore.h"
#include "game/players/Player.h"
#include "game/skills/SkillFreeze.h"
#include "game/units/UnitRegistry.h"
#include "platform/CRand.h"

namespace {

// An event amount of kNoAmount makes ApplyUnitEvent skip its switch, so no event kind is applied
// and only the write-back runs.
constexpr int16_t kNoAmount = -1; // 0xFFFF on the wire
constexpr float kDownFade = 0.5f;
// Loaded into stateCounter by BeginKnockDown, together with state 2.
constexpr int32_t kKnockDownFrames = 90;

// Frames of the take-item event's timers: the authored frame counts at the normal speed factor.
constexpr int16_t AtNormalSpeed(int frames)
{
    // Divides by kDefaultSpeedFactor and truncates toward zero; with a factor of 2.0, for
    // instance, 5400 would become 2700.
    return static_cast<int16_t>(frames / static_cast<double>(kDefaultSpeedFactor));
}

// Used by InitCombatState for a unit at zero HP or in state 2 or 3; it sets the down flag, state 4
// and the fade.
void SetDown(CPlayerUnit& unit)
{
    unit.state = 4;
    unit.flagByte |= CPlayerUnit::kFlagDown;
    unit.fadeFactor = kDownFade;
}

void MarkStruck(CPlayerUnit& unit)
{
    // Sets the hit and struck flags and clears the slow-SP-regen flag in one masked write; the
    // steady bit lives in bitFields, so it needs a second write.
    unit.flagByte = static_cast<uint8_t>((unit.flagByte | CPlayerUnit::kFlagHit | CPlayerUnit::kFlagStruck) & ~CPlayerUnit::kFlagSlowSpRegen);
    unit.bitFields &= static_cast<uint8_t>(~CPlayerUnit::kFlag2Steady);
}

// hp and sp are ApplyUnitEvent's local copies, which are capped at half the maximum: with maxHp
// 301 the cap is 150, so an HP of 200 drops to 150 and an HP of 100 stays.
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
    // States 0 and 5 are left alone, so a repeated revive event does not restart the state counter
    // or fade.
    if (unit.state == 0 || unit.state == 5)
        return;
    // Action states 9 and 10 cover the knock-down that BeginKnockDown starts with 9; they fall
    // back to 2.
    if (unit.actionState == 9 || unit.actionState == 10)
        unit.actionState = 2;
    unit.actionId = 0;
    unit.subAction = 0;
    unit.state = 5;
    // Restores the collider that BeginKnockDown unregistered.
    unit.collider.Register();
    unit.stateCounter = 0;
    unit.fadeFactor = 0.0f;
    unit.noticeBits &= static_cast<uint8_t>(~kNoticeEnemyControl);
}

} // namespace

bool CPlayer::OnUnitEvent(CUnit& unit)
{
    // The handler can be called with any CUnit; it returns false for a unit that is not a player
    // unit or has no owner.
    auto* playerUnit = dynamic_cast<CPlayerUnit*>(&unit);
    if (!playerUnit || !playerUnit->Owner())
        return false;
    playerUnit->Owner()->ApplyUnitEvent();
    return true;
}

void CPlayer::HandleDamage(int16_t kind, int16_t& hp)
{
    // A running party skill spares the players.
    if (IsPartySkillFreezeOn())
        return;
    // Works on the caller's local copy, and the subtraction runs in int before the clamp: HP 30
    // hit for 50 gives 0, not a wrapped value.
    hp = static_cast<int16_t>(std::max(hp - combatUnit.lastEvent.values[0], 0));
    // Skill damage that leaves the player alive ends here with no flinch and no notice.
    if (kind == kEventSkillDamage && hp > 0)
        return;
    // Only plain damage flinches, and only below action state 7, so it never overrides states 7 to
    // 10 such as the knock-down; bit 3 of the random value picks 8 or 7.
    if ((hp > 0 || combatUnit.IsOutOfPlay()) && combatUnit.actionState < 7 && kind == kEventDamage) {
        combatUnit.actionState = (plat::rand() & 0x08) != 0 ? 8 : 7;
        MarkStruck(combatUnit);
    }
    // Bit 0 of noticeFlags lets the zero-HP notice go out once; the bit is set even when no sender
    // exists.
    if (hp == 0 && !combatUnit.IsOutOfPlay() && combatUnit.state == 0 && (noticeFlags & 1u) == 0) {
        noticeFlags |= 1u;
        if (g_pPlayerControlSender)
            g_pPlayerControlSender->SendHitNotice(static_cast<uint8_t>(playerKey), 255);
    }
}

int16_t CPlayer::ApplyUnitEvent()
{
    // The event is applied to copies; the block at the end decides how they are stored.
    int16_t hp = combatUnit.hp;
    int16_t sp = combatUnit.sp;
    int16_t kind = combatUnit.lastEvent.kind;
    int16_t value = combatUnit.lastEvent.values[0];
    bool standing = combatUnit.state == 0;
    // Kinds 1 to 4 and 7 to 10 apply only while the unit is in state 0; for example, a heal of
    // kind 7 during a knock-down (state 2) is dropped, while take-item and revive apply in any
    // state.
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
            // Adds in int and clamps to the maximum: HP 90 healed by 30 with maxHp 100 gives 100.
            hp = static_cast<int16_t>(std::min<int>(hp + value, combatUnit.maxHp));
            break;
        case 8:
        case 10:
            sp = static_cast<int16_t>(std::min<int>(sp + value, combatUnit.maxSp));
            break;
        case kEventTakeItem:
            TakeItemTimers(combatUnit, hp, sp);
            break;
        case 20:
            Revive(combatUnit);
            break;
        default:
            break;
        }
    }
    // A unit out of play can only gain: stored HP 40 and a computed 10 keep 40.
    if (combatUnit.IsOutOfPlay()) {
        combatUnit.hp = std::max(combatUnit.hp, hp);
        combatUnit.sp = std::max(combatUnit.sp, sp);
    } else {
        combatUnit.hp = hp;
        combatUnit.sp = sp;
    }
    return combatUnit.sp;
}

void CPlayer::BindUnit(CharacterRecord& record)
{
    combatUnit.SetPlayerRecord(record);
    // unit points at the embedded combatUnit, so the player does not own a separate unit object.
    unit = &combatUnit;
}

void CPlayer::InitCombatState()
{
    // Runs before the state checks, so a zero-HP unit in state 5 ends in state 4 rather than
    // standing.
    if (combatUnit.hp == 0) {
        combatUnit.sp = 0;
        SetDown(combatUnit);
    }
    // State 2, set by BeginKnockDown, and state 3 become the downed state; state 5, set by Revive,
    // becomes standing with its down flag and enemy-control notice cleared.
    if (combatUnit.state == 2 || combatUnit.state == 3) {
        SetDown(combatUnit);
    } else if (combatUnit.state == 5) {
        combatUnit.state = 0;
        combatUnit.noticeBits &= static_cast<uint8_t>(~kNoticeEnemyControl);
        combatUnit.flagByte &= static_cast<uint8_t>(~CPlayerUnit::kFlagDown);
    }
    combatUnit.actionId = 0;
    combatUnit.subAction = 0;
    std::fill(std::begin(combatWords), std::end(combatWords), 0);
    combatUnit.moveVectors[0][0] = combatUnit.moveVectors[0][1] = combatUnit.moveVectors[0][2] = 0.0f;
    combatUnit.moveVectors[0][3] = 1.0f;
    // The collider takes the unit position before Track reads it.
    PlaceCollider();
    CCollider& collider = combatUnit.collider;
    const CharacterRecord* record = combatUnit.PlayerRecord();
    // Without a character record the collider keeps the radius it has.
    collider.radius = record ? record->collisionRadius : collider.radius;
    collider.height = CPlayerUnit::kColliderHeight;
    collider.groupBits = CPlayerUnit::kColliderGroups;
    collider.collideWith = CPlayerUnit::kColliderMask;
    // Placed only here, and re-registered after: gathers read the place it registers with.
    collider.Track();
    collider.Unregister();
    // Only a standing unit is re-registered, so a downed unit is tracked but not collided with.
    if (combatUnit.state == 0)
        collider.Register();
    RegisterUnit(&combatUnit);
    // From here, unit events go through OnUnitEvent to the owner's ApplyUnitEvent.
    combatUnit.eventHandler = &CPlayer::OnUnitEvent;
}

void CPlayer::PlaceCollider()
{
    // The collider position is a point, so its w component is 1.
    combatUnit.collider.position = plat::Vec4 { combatUnit.position[0], combatUnit.position[1], combatUnit.position[2], 1.0f };
}

void CPlayer::BeginKnockDown()
{
    combatUnit.actionState = 9;
    MarkStruck(combatUnit);
    combatUnit.actionId = 0;
    combatUnit.subAction = 0;
    combatUnit.nextMotion = 0;
    combatUnit.state = 2;
    combatUnit.stateCounter = kKnockDownFrames;
    // Revive registers the collider again.
    combatUnit.collider.Unregister();
    if (CharacterRecord* record = combatUnit.PlayerRecord()) {
        std::fill(std::begin(record->statModifiers), std::end(record->statModifiers), int16_t { 0 });
        std::fill(std::begin(record->modifierTimers), std::end(record->modifierTimers), int16_t { 0 });
    }
    // HP and SP are written directly, not through SetHp and SetSp, so the before and reported
    // values stay unchanged.
    combatUnit.hp = 0;
    combatUnit.sp = 0;
}

void CPlayer::SetHp(int16_t value)
{
    // hpBefore changes only when the HP changes; the reported pair is kept separately: reports of
    // 50 then 40 leave hpPrevious 50 and hpReported 40, and a repeated 40 keeps them.
    if (combatUnit.hp != value)
        hpBefore = combatUnit.hp;
    combatUnit.hp = value;
    if (value != hpReported) {
        hpPrevious = hpReported;
        hpReported = value;
    }
}

void CPlayer::SetSp(int16_t value)
{
    // Tracks SP the same way SetHp tracks HP.
    if (combatUnit.sp != value)
        spBefore = combatUnit.sp;
    combatUnit.sp = value;
    if (value != spReported) {
        spPrevious = spReported;
        spReported = value;
    }
}

bool CPlayer::HasNoAilment() const
{
    const StatusBlock& s = combatUnit.status;
    // Reads only the four ailment timers that TakeItemTimers sets.
    return s.ailmentA == 0 && s.ailmentB == 0 && s.ailmentC == 0 && s.ailmentD == 0;
}
