/*
 * Tests a player and its embedded combat unit against one character record: the state
 * InitCombatState derives from HP and the current state, HP and SP changes per event kind,
 * knock-down and revive as they unfold over Step calls, the reported HP and SP history, the client
 * slot that Step fills, item codes kept in the character store, and spawn points chosen from the
 * area mode and party position. The fixture installs a RecordingSender as g_pPlayerControlSender
 * so hit notices can be checked. It builds the player in SetUp, binds it to the record and sets up
 * its combat state once. Tests then write unit fields directly before each call, so the order of
 * steps inside a test matters.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "GameFixture.h"
#include "area/AreaCtrl.h"
#include "area/AreaStore.h"
#include "game/PlayerControlSender.h"
#include "game/players/CharacterStore.h"
#include "game/players/Player.h"
#include "game/units/UnitRegistry.h"
#include "game/units/UnitWorld.h"
#include "platform/CRand.h"

namespace {

// Of all the sends, only SendHitNotice is kept, as a (hit, hitter) pair; the rest do nothing, so a
// test can count down notices and ignore the other traffic.
class RecordingSender : public IPlayerControlSender {
public:
    void SendPlayerStats(uint8_t, uint16_t, uint16_t, const LevelGains&) override { }
    void SendPartyValues(const std::vector<PartyValue>&) override { }
    void SendHitNotice(uint8_t hit, uint8_t hitter) override { notices.push_back({ hit, hitter }); }
    void LogAndBroadcast399() override { }
    void BroadcastPauseState(uint8_t) override { }
    void ClearList() override { }
    // Pairs in the order they were sent; the fall test expects exactly one entry after two lethal
    // hits.
    std::vector<std::pair<uint8_t, uint8_t>> notices;
};

// A player of party slot 0 with key 5, its unit bound to a record of 100 HP and 50 SP and set up.
class PlayerTest : public game_test::GameTest {
protected:
    // The sender is installed before the player exists, and TearDown removes it only after the
    // player is gone, so the player never runs without one.
    void SetUp() override
    {
        GameTest::SetUp();
        g_pPlayerControlSender = &sender;
        record.unitKind = 7;
        record.level = 12;
        record.maxHp = 100;
        record.maxSp = 50;
        // With this radius the collider radius reads 45 and its height 95 after setup.
        record.collisionRadius = 45.0f;
        record.weaponClass = 3;
        // Key 5 comes back as the unit's idByte and as the client slot's playerKey.
        player = std::make_unique<CPlayer>(0, 0, 5, nullptr);
        player->BindUnit(record);
        // Binding comes first; the first test checks the combined result: the unit pointer, the
        // event handler and a registered collider.
        player->InitCombatState();
    }
    void TearDown() override
    {
        // Destroyed while the sender is still installed, which is SetUp in reverse.
        player.reset();
        g_pPlayerControlSender = nullptr;
        GameTest::TearDown();
    }
    // The embedded unit; player->unit points at this same object once bound.
    CPlayerUnit& Unit() { return player->combatUnit; }

    RecordingSender sender;
    // A fixture member, so it outlives the player and a test can change it after binding, as the
    // knock-down test does with its modifier slot 2.
    CharacterRecord record;
    std::unique_ptr<CPlayer> player;
};

TEST_F(PlayerTest, ReportedStateSetsUpTheUnitAndItsCollider)
{
    EXPECT_EQ(player->unit, &player->combatUnit);
    EXPECT_EQ(Unit().idByte, 5); // the key's low byte
    EXPECT_TRUE(IsLiveUnit(&Unit()));
    EXPECT_EQ(Unit().eventHandler, &CPlayer::OnUnitEvent);
    EXPECT_EQ(Unit().collider.registered, 1u);
    EXPECT_EQ(Unit().collider.radius, 45.0f);
    EXPECT_EQ(Unit().collider.height, 95.0f);
    EXPECT_EQ(Unit().collider.groupBits, 7u);
    EXPECT_EQ(Unit().collider.collideWith, 0x40000001u);

    // HP and state before the call, then the state, fade and collider registration expected after
    // it.
    struct Case {
        int16_t hp, state;
        int16_t stateAfter;
        float fade;
        bool collider;
    };
    // HP 0 while standing gives state 4 with fade 0.5 and no collider. States 2 and 3 also end in
    // 4 even with 50 HP. State 5 comes back to 0 with full fade and the collider. A standing unit
    // with HP stays as it is.
    for (const Case& c : { Case { 0, 0, 4, 0.5f, false }, Case { 50, 2, 4, 0.5f, false }, Case { 50, 3, 4, 0.5f, false },
             Case { 50, 5, 0, 1.0f, true }, Case { 50, 0, 0, 1.0f, true } }) {
        Unit().hp = c.hp;
        Unit().sp = 20;
        Unit().state = c.state;
        Unit().fadeFactor = 1.0f;
        // The flag byte is rebuilt for each case with the down flag only for state 5, so the check
        // below shows the flag being set exactly when the result is 4 and cleared otherwise.
        Unit().flagByte = CPlayerUnit::kInitialFlags | (c.state == 5 ? CPlayerUnit::kFlagDown : 0);
        player->InitCombatState();
        EXPECT_EQ(Unit().state, c.stateAfter) << c.hp << " " << c.state;
        EXPECT_EQ(Unit().fadeFactor, c.fade) << c.hp << " " << c.state;
        EXPECT_EQ((Unit().flagByte & CPlayerUnit::kFlagDown) != 0, c.stateAfter == 4) << c.hp << " " << c.state;
        // SP survives at 20 unless HP is 0, in which case it is zeroed too.
        EXPECT_EQ(Unit().sp, c.hp == 0 ? 0 : 20);
        EXPECT_EQ(Unit().collider.registered != 0, c.collider) << c.hp << " " << c.state;
    }
}

// The starting state and flag byte, the event kind and value, and the HP and SP expected from a
// start of 60 of 100 HP and 40 of 50 SP.
struct EventCase {
    const char* what;
    int16_t state;
    uint8_t flags;
    int16_t kind, value;
    int16_t hp, sp;
};

TEST_F(PlayerTest, EventsChangeHpAndSpOnlyWhileStanding)
{
    // Traces: kind 1 with 30 gives 60-30=30. Kind 3 with 80 stops at 0. Kind 2 with 50 takes SP to
    // 0. Kind 7 with 70 stops at 100. Kind 8 with 70 stops at 50. A value of -1 changes nothing.
    // States 4 and 2 ignore every kind. Flags 0x92 differ from 0x12 only in bit 0x80, which blocks
    // damage and SP loss but not a heal. Kind 13 leaves 50 and 25, half of the maxima 100 and 50.
    const EventCase cases[] = {
        { "damage", 0, 0x12, 1, 30, 30, 40 },
        { "skill damage", 0, 0x12, 3, 80, 0, 40 },
        { "sp loss", 0, 0x12, 2, 50, 60, 0 },
        { "sp loss 4", 0, 0x12, 4, 15, 60, 25 },
        { "heal capped", 0, 0x12, 7, 70, 100, 40 },
        { "regen hp", 0, 0x12, 9, 5, 65, 40 },
        { "sp gain capped", 0, 0x12, 8, 70, 60, 50 },
        { "regen sp", 0, 0x12, 10, 5, 60, 45 },
        { "no amount", 0, 0x12, 1, -1, 60, 40 },
        { "down ignores damage", 4, 0x12, 1, 30, 60, 40 },
        { "down ignores heals", 4, 0x12, 7, 30, 60, 40 },
        { "knocked down ignores sp gain", 2, 0x12, 8, 5, 60, 40 },
        { "out of play: damage not applied", 0, 0x92, 1, 30, 60, 40 },
        { "out of play: sp loss not applied", 0, 0x92, 2, 30, 60, 40 },
        { "out of play: heal still raises", 0, 0x92, 7, 10, 70, 40 },
        { "take item halves", 0, 0x12, 13, 0, 50, 25 },
    };
    for (const EventCase& c : cases) {
        Unit().state = c.state;
        Unit().flagByte = c.flags;
        // Every case restores the same HP, SP and maxima, so no result carries into the next case.
        Unit().hp = 60;
        Unit().sp = 40;
        Unit().maxHp = 100;
        Unit().maxSp = 50;
        Unit().ApplyEvent(nullptr, c.kind, c.value);
        EXPECT_EQ(Unit().hp, c.hp) << c.what;
        EXPECT_EQ(Unit().sp, c.sp) << c.what;
    }
}

TEST_F(PlayerTest, DamageFlinchesAndAFallSendsTheDownNoticeOnce)
{
    // Seeds the runtime rand for a repeatable flinch motion; the check still accepts either 7 or
    // 8.
    plat::srand(1);
    Unit().hp = 60;
    Unit().ApplyEvent(nullptr, 3, 10); // skill damage that leaves HP: no flinch
    EXPECT_EQ(Unit().actionState, 0);
    EXPECT_EQ(Unit().flagByte, CPlayerUnit::kInitialFlags);

    // Starting from all bits set and 0x1A makes every bit the damage sets or clears visible: bit
    // 0x02 of bitFields drops out.
    Unit().bitFields = 0xFF;
    Unit().flagByte = 0x1A;
    Unit().ApplyEvent(nullptr, 1, 10);
    EXPECT_TRUE(Unit().actionState == 7 || Unit().actionState == 8);
    EXPECT_EQ(Unit().flagByte, 0x16); // 0x04 and 0x10 set, 0x08 cleared
    EXPECT_EQ(Unit().bitFields, 0xFD);

    Unit().actionState = 7; // already flinching: no new motion
    Unit().ApplyEvent(nullptr, 1, 10);
    EXPECT_EQ(Unit().actionState, 7);

    // No notice so far, because every hit up to here left HP above 0.
    EXPECT_TRUE(sender.notices.empty());
    Unit().ApplyEvent(nullptr, 1, 500);
    EXPECT_EQ(Unit().hp, 0);
    Unit().hp = 10;
    Unit().ApplyEvent(nullptr, 3, 500);
    // A normal and a skill hit, both lethal, produce a single notice between them, naming key 5 as
    // the hit and 255 as the hitter.
    EXPECT_EQ(sender.notices, (std::vector<std::pair<uint8_t, uint8_t>> { { 5, 255 } }));
}

TEST_F(PlayerTest, TakeItemSetsTheStatusTimersAtTheNormalSpeed)
{
    // Kind 13 with value 0 starts the SP decay and poison timers at 4499, the four ailment timers
    // at 374 or 249 and the speed timer at 749 with factor 0.6.
    Unit().ApplyEvent(nullptr, 13, 0);
    const StatusBlock& s = Unit().status;
    EXPECT_EQ(s.spDecayTimer, 4499);
    EXPECT_EQ(s.poisonTimer, 4499);
    EXPECT_EQ(s.ailmentA, 374);
    EXPECT_EQ(s.ailmentD, 374);
    EXPECT_EQ(s.ailmentB, 249);
    EXPECT_EQ(s.ailmentC, 249);
    EXPECT_EQ(s.speedTimer, 749);
    EXPECT_FLOAT_EQ(s.speedFactor, 0.6f);
    EXPECT_FALSE(player->HasNoAilment());
    // A default StatusBlock has every timer at zero, and only then does HasNoAilment report true.
    Unit().status = StatusBlock {};
    EXPECT_TRUE(player->HasNoAilment());
}

TEST_F(PlayerTest, KnockDownFallsAfterNinetyOneFramesAndAReviveRampsBack)
{
    // Modifier slot 2 of the record is filled before the knock-down so the check below shows
    // BeginKnockDown clearing both the modifier and its timer.
    Unit().status.poisonTimer = 20;
    record.statModifiers[2] = 5;
    record.modifierTimers[2] = 50;
    // Puts the unit in state 2 with action 9, zeroes HP and SP and takes the collider out of
    // registration.
    player->BeginKnockDown();
    EXPECT_EQ(Unit().state, 2);
    EXPECT_EQ(Unit().actionState, 9);
    EXPECT_EQ(Unit().hp, 0);
    EXPECT_EQ(Unit().sp, 0);
    EXPECT_EQ(Unit().collider.registered, 0u);
    EXPECT_EQ(record.statModifiers[2], 0);
    EXPECT_EQ(record.modifierTimers[2], 0);

    // The fall waits for the unit's flag bit; then it comes once the countdown ran out.
    for (int i = 0; i < 100; ++i)
        player->Step();
    // A hundred steps without the notice bit leave the unit in state 2.
    EXPECT_EQ(Unit().state, 2);
    // From a counter of 90 with the bit set, 91 steps keep state 2 and the 92nd moves the unit to
    // state 3. That step sets action and next motion to 10 and deathMarker to 1, and clears the
    // bit.
    Unit().stateCounter = 90;
    Unit().noticeBits |= kNoticeEnemyControl;
    for (int i = 0; i < 91; ++i)
        player->Step();
    EXPECT_EQ(Unit().state, 2);
    player->Step();
    EXPECT_EQ(Unit().state, 3);
    EXPECT_EQ(Unit().actionState, 10);
    EXPECT_EQ(Unit().nextMotion, 10);
    EXPECT_EQ(Unit().deathMarker, 1);
    EXPECT_EQ(Unit().noticeBits & kNoticeEnemyControl, 0);

    // Kind 20 revives: state 5, action 2, and the collider is registered again.
    Unit().ApplyEvent(nullptr, 20, 0);
    EXPECT_EQ(Unit().state, 5);
    EXPECT_EQ(Unit().actionState, 2);
    EXPECT_EQ(Unit().collider.registered, 1u);
    std::vector<float> fades;
    // The limit of 200 keeps the loop finite if state 5 were never left.
    while (Unit().state == 5 && fades.size() < 200) {
        player->Step();
        fades.push_back(Unit().fadeFactor);
    }
    // The revive lasts 79 steps. The fade is 0 up to index 17, then index/78 from 18 to 77
    // (fades[18] is 18/78, about 0.231), and 1.0 on the last step, which also clears the hit and
    // down flags.
    ASSERT_EQ(fades.size(), 79u);
    EXPECT_EQ(fades[17], 0.0f);
    EXPECT_FLOAT_EQ(fades[18], 18.0f / 78.0f);
    EXPECT_FLOAT_EQ(fades[77], 77.0f / 78.0f);
    EXPECT_EQ(fades[78], 1.0f);
    EXPECT_EQ(Unit().flagByte & (CPlayerUnit::kFlagHit | CPlayerUnit::kFlagDown), 0);
}

TEST_F(PlayerTest, StepDrivesThePulseAndTheReadyBit)
{
    // From pulse 1, one step gives low bits 3 and the next gives 0, while randomSeed grows by one
    // per step.
    Unit().pulse = 1;
    int32_t frames = Unit().randomSeed;
    player->Step();
    EXPECT_EQ(Unit().pulse & 3, 3);
    player->Step();
    EXPECT_EQ(Unit().pulse & 3, 0);
    EXPECT_EQ(Unit().randomSeed, frames + 2);

    // The slow regen flag survives a step while status.mark is 0; with mark set, one step clears
    // both the flag and the mark.
    Unit().flagByte |= CPlayerUnit::kFlagSlowSpRegen;
    player->Step();
    EXPECT_NE(Unit().flagByte & CPlayerUnit::kFlagSlowSpRegen, 0);
    Unit().status.mark = 1;
    player->Step();
    EXPECT_EQ(Unit().flagByte & CPlayerUnit::kFlagSlowSpRegen, 0);
    EXPECT_EQ(Unit().status.mark, 0);
}

TEST_F(PlayerTest, ReportedHpAndSpKeepTheirHistory)
{
    // SetHp moves the unit's current HP (80) into hpBefore and stores the new value as reported.
    // hpPrevious stays at -10000 through a repeat of 70 and only takes 70 when 65 arrives.
    // spBefore is the 50 the unit held from setup.
    Unit().hp = 80;
    player->SetHp(70);
    EXPECT_EQ(player->hpBefore, 80);
    EXPECT_EQ(player->hpReported, 70);
    EXPECT_EQ(player->hpPrevious, -10000);
    player->SetHp(70);
    EXPECT_EQ(player->hpPrevious, -10000);
    player->SetHp(65);
    EXPECT_EQ(player->hpBefore, 70);
    EXPECT_EQ(player->hpPrevious, 70);
    player->SetSp(5);
    EXPECT_EQ(Unit().sp, 5);
    EXPECT_EQ(player->spBefore, 50);
    EXPECT_EQ(player->spReported, 5);
}

TEST_F(PlayerTest, TheClientSlotShowsTheNameWithoutCodesUnderItsLock)
{
    // Slot 0 of the area store's client slots; the player only writes into it once clientSlot
    // points there.
    CClientSlot* slot = GetAreaStore()->clientSlots.TakePlayerSlot(0);
    ASSERT_NE(slot, nullptr);
    player->clientSlot = slot;
    // The length 8 covers the whole string. In the stored name the two-character code #R is
    // dropped and ## becomes a single #, giving "red#x".
    player->SetName("#Rred##x", 8);
    Unit().position[0] = 1.0f;
    Unit().position[1] = 2.0f;
    Unit().position[2] = 3.0f;
    Unit().heading = 1.5f;
    player->SetHp(90);
    player->SetSp(30);
    // The one step that copies name, key, position, heading and HP and SP into the slot.
    player->Step();
    EXPECT_STREQ(slot->name, "red#x");
    EXPECT_EQ(slot->playerKey, 5);
    EXPECT_EQ(slot->characterType, 12);
    EXPECT_EQ(slot->statByte, 3);
    // The slot keeps the unit's second and third position values swapped: the unit's (1, 2, 3)
    // reads (1, 3, 2) here.
    EXPECT_EQ(slot->position[0], 1.0f);
    EXPECT_EQ(slot->position[1], 3.0f);
    EXPECT_EQ(slot->position[2], 2.0f);
    float heading = 0.0f;
    // The heading is stored as the raw bits of a float in stateWord; memcpy reads them back
    // without breaking aliasing rules.
    std::memcpy(&heading, &slot->stateWord, sizeof heading);
    EXPECT_EQ(heading, 1.5f);
    // Max HP, HP, max SP and SP in that order: 100, 90, 50, 30.
    EXPECT_EQ(slot->status[0], 100);
    EXPECT_EQ(slot->status[1], 90);
    EXPECT_EQ(slot->status[2], 50);
    EXPECT_EQ(slot->status[3], 30);
    EXPECT_EQ(slot->inUse, 1u);
}

TEST_F(PlayerTest, ItemCodesGoToThePlayersOwnPage)
{
    CCharacterStore store;
    g_pCharacterStore = &store;
    // Code 3<<24 | 11<<16 | 4 lands on page 0 as ItemSlot {4, 11, 3}. Trace: ConsumeItem leaves 2
    // of the 3, RemoveItem with count 1 leaves 1, and the last consume leaves 0 and an empty slot.
    // An unknown code answers -1, and the add with top byte 1 and byte 15 is refused.
    EXPECT_TRUE(player->AddItem((3u << 24) | (11u << 16) | 4u));
    EXPECT_EQ(store.GetItemPage(0)[0], (ItemSlot { 4, 11, 3 }));
    EXPECT_FALSE(player->AddItem((1u << 24) | (15u << 16) | 4u));
    EXPECT_EQ(player->ConsumeItem((11u << 16) | 4u), 2);
    EXPECT_EQ(player->ConsumeItem((11u << 16) | 5u), -1);
    EXPECT_TRUE(player->RemoveItem((1u << 24) | (11u << 16) | 4u));
    EXPECT_EQ(player->ConsumeItem((11u << 16) | 4u), 0);
    EXPECT_TRUE(store.GetItemPage(0)[0].IsEmpty());
    g_pCharacterStore = nullptr;
}

// The area mode's kind, previous kind, town and field; the area's special-entry flag and entrance
// type; the member's party position; and the expected x, z, height and heading, where z is
// position[1].
struct SpawnCase {
    const char* what;
    int32_t kind, prevKind, town, field;
    int32_t specialFlag, entranceType;
    uint8_t partyPosition;
    float x, z, height, heading;
};

TEST_F(PlayerTest, SpawnPositions)
{
    constexpr float kPi = 3.14159265f;
    CAreaCtrl area;
    area.specialEntry = AreaPos { { 1000.0f, 2000.0f, 30.0f, 0.75f } };
    area.SetLocation(AreaLocation { 1, 0, 0, 0 });
    area.SetReturnPosition(AreaPos { { 100.0f, 200.0f, 10.0f, 0.0f } });
    area.SetFieldStartPosition(-50.0f, 60.0f);
    // Traces: special entry (1000, 2000) gives +300/+150 for position 1 and -300/+150 for position
    // 2. Out of a dungeon from the return point (100, 200), type 6 gives +900 in z facing pi, type
    // 10 with position 1 gives (1200, 300), and another type with position 2 gives (-100, -600),
    // all at height 510. The field start (-50, 60) with position 1 gives (150, 160) and keeps
    // heading 9.
    const SpawnCase cases[] = {
        { "town 0", 0, 0, 0, 0, 0, 0, 0, 0, 5600, 600, 0 },
        { "town 4, second member", 0, 0, 4, 0, 0, 0, 1, 800, -3800, 0, kPi },
        { "town 3, third member", 0, 0, 3, 0, 0, 0, 2, -200, 6100, 0, 0 },
        { "special entry", 1, 0, 0, 3, 1, 0, 1, 1300, 2150, 30, 0.75f },
        { "special entry, third member", 1, 0, 0, 3, 1, 0, 2, 700, 2150, 30, 0.75f },
        { "field 12 shares the point", 1, 0, 0, 12, 1, 0, 2, 1000, 2000, 30, 0.75f },
        { "field 0 ignores the special entry", 1, 0, 0, 0, 1, 0, 0, -50, 60, 0, 9 },
        { "out of a dungeon, type 6", 1, 2, 0, 3, 0, 6, 0, 100, 1100, 510, kPi },
        { "out of a dungeon, type 10", 1, 2, 0, 3, 0, 10, 1, 1200, 300, 510, 1.57f },
        { "out of a dungeon, other type", 1, 2, 0, 3, 0, 4, 2, -100, -600, 510, 0 },
        { "field start keeps the heading", 1, 1, 0, 3, 0, 0, 1, 150, 160, 0, 9 },
        { "dungeon start, second member", 2, 1, 0, 0, 0, 0, 1, 300, -150, 0, 0 },
    };
    for (const SpawnCase& c : cases) {
        modes->kind = c.kind;
        modes->prevKind = c.prevKind;
        modes->town = c.town;
        modes->field = c.field;
        area.specialEntryFlag = c.specialFlag;
        area.entranceType = c.entranceType;
        player->partyPosition = c.partyPosition;
        // Preset values of 7 and 9 make any coordinate or heading that a case leaves untouched
        // show up in the checks.
        Unit().position[0] = Unit().position[1] = Unit().position[2] = 7.0f;
        Unit().heading = 9.0f;
        player->SetSpawnPosition();
        EXPECT_FLOAT_EQ(Unit().position[0], c.x) << c.what;
        EXPECT_FLOAT_EQ(Unit().position[1], c.z) << c.what;
        EXPECT_FLOAT_EQ(Unit().position[2], c.height) << c.what;
        EXPECT_FLOAT_EQ(Unit().heading, c.heading) << c.what;
    }
    // A town without a start point leaves the position as it was.
    modes->kind = 0;
    // Town 5 has no start point, so x stays at the preset 7.
    modes->town = 5;
    player->partyPosition = 0;
    Unit().position[0] = 7.0f;
    player->SetSpawnPosition();
    EXPECT_EQ(Unit().position[0], 7.0f);
}

// Out of a dungeon whose entrance point lies on the field's first row with a type that steps
// towards -z (the field gives such an entrance the type that steps into it), the step of 900 goes
// past the field's edge: the party stands at the same place inside the wrapping rectangle, where
// the ground is.
TEST_F(PlayerTest, OutOfADungeonAtTheFieldsEdgeThePartyStandsOnTheWrappedGround)
{
    const WorldRect field { 0.0f, 0.0f, 48000.0f, 48000.0f };
    // The 48000-square rectangle is installed as the unit world for this test only and removed at
    // its end.
    g_pUnitWorldRect = &field;
    CAreaCtrl area;
    area.SetLocation(AreaLocation { 1, 0, 0, 0 });
    area.SetReturnPosition(AreaPos { { 31800.0f, 600.0f, 0.0f, 1.0f } });
    modes->kind = 1;
    modes->prevKind = 2;
    modes->field = 0;
    const struct {
        uint8_t partyPosition;
        float x, z;
    } cases[] = { { 0, 31800.0f, 47700.0f }, { 1, 32000.0f, 47800.0f }, { 2, 31600.0f, 47800.0f } };
    for (const auto& c : cases) {
        player->partyPosition = c.partyPosition;
        player->SetSpawnPosition();
        EXPECT_FLOAT_EQ(Unit().position[0], c.x) << int(c.partyPosition);
        EXPECT_FLOAT_EQ(Unit().position[1], c.z) << int(c.partyPosition);
        // The height is 500 in every case, not the return point's 0.
        EXPECT_FLOAT_EQ(Unit().position[2], 500.0f) << int(c.partyPosition);
    }
    g_pUnitWorldRect = nullptr;
}

} // namespace
