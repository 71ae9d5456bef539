/*
 * Runs the chest family of placed objects: types 0 and 1 are chests, 6 is a crystal and the other
 * types are boxes. The constructor settles the content and the trap from the spawn record's extras
 * and random rolls, and writes the content back into the record the clients read. Update hands
 * each frame to the type's state machine, which reacts to the event taken by TakeEvent and
 * advances by Tick. Opening springs any trap, retires the object and marks a spawn that held
 * something as used. Disarming a trapped chest or box spawns an untrapped replacement in its
 * place. An answer of true asks the manager to delete the object.
 */
#include "game/objects/PlacedChest.h"

#include "app/Random.h"
#include "area/AreaGameServices.h"
#include "platform/CRand.h"

namespace {

bool IsTrapType(int32_t type)
{
    return type == 1 || type == 3 || type == 5;
}

bool IsEmptiableType(int32_t type)
{
    return type == 2 || type == 4 || (type >= 7 && type <= 14);
}

} // namespace

CPlacedChest::CPlacedChest(const ActorSpawnRecord& record)
    : CPlacedObject(record)
{
    IAreaGameServices& game = AreaGame();
    m_content = record.extra[0];
    m_trapKind = record.extra[1];
    // Contents come from the program's shared generator, seeded anew every run, so the spawn
    // generator's sequence stays untouched.
    if (m_objectType == 0) {
        // When no trap kind is given, the roll is plain seven times in eight, since rand()&7 is
        // nonzero for 7 of its 8 values; otherwise the roll uses mode 1.
        const bool plain = record.extra[1] < 0 && (plat::rand() & 7) != 0;
        m_content = game.RollAreaLevelItem(record.extra[0], plain ? 0 : 1);
    } else if (IsEmptiableType(m_objectType)) {
        // rand()%3 gives 0, 1 or 2; only 0, a third of the time, rolls an item with mode 3, and
        // the rest leave the box empty at -1.
        m_content = plat::rand() % 3 != 0 ? -1 : game.RollAreaLevelItem(record.extra[0], 3);
    }
    // The clients learn what the object holds from its state block, which is its record copy.
    spawn.extra[0] = m_content;
    // A trap type with a kind outside 0-2 draws one from MtRandom()&3: 2 gives kind 1, 3 gives
    // kind 2, and 0 or 1 give kind 0, so plain damage comes up half the time.
    if (IsTrapType(m_objectType) && (m_trapKind < 0 || m_trapKind > 2)) {
        const uint32_t d = MtRandom() & 3;
        m_trapKind = d == 2 ? 1 : d == 3 ? 2 : 0;
    }
    // Only kind 0 sets a strength; kinds 1 and 2 hand just their effect to the status trap.
    if (m_trapKind == 0) {
        m_trapEffect = 1;
        m_trapStrength = 100;
    } else if (m_trapKind == 1) {
        m_trapEffect = 156;
    } else if (m_trapKind == 2) {
        m_trapEffect = 162;
    }
    displayValues[0] = displayValues[1] = 0.0f;
    SetDisplayMotion(1, 1);
    SetUpCollider();
    PublishAreaEntry(2);
}

bool CPlacedChest::Update()
{
    if (IsDistant()) {
        // Pooled objects of a field are not kept once every player has left them behind.
        return InField() && spawn.source != -1 && spawn.source != 0;
    }
    bool done = false;
    if (m_objectType == 0 || m_objectType == 1) {
        done = UpdateChest();
    } else if (m_objectType == 6) {
        done = UpdateCrystal();
    } else {
        done = UpdateBox();
    }
    // The collider follows the object after the state machine has run, whatever its answer.
    FollowCollider();
    return done;
}

CActor* CPlacedChest::SpawnReplacement(int32_t type, int32_t content, int32_t group)
{
    ActorSpawnRecord record;
    // Type 0, 2 and 4 replacements roll their content again in the constructor, with extra[0] as
    // the roll's first argument; for type 0, extra[1] = 3 is not negative, so the roll uses mode
    // 1.
    CopySpawnRecord(record, spawn);
    record.type = type;
    for (int i = 0; i < 4; ++i) {
        record.position[i] = position[i];
        record.orientation[i] = orientation[i];
    }
    record.extra[0] = content;
    record.extra[1] = 3;
    record.extra[2] = group;
    CActor* made = AreaGame().SpawnPlacedObject(record);
    if (made != nullptr) {
        // The constructor set the replacement's display values to 0, so they are raised to 1
        // afterwards.
        made->displayValues[0] = made->displayValues[1] = 1.0f;
    }
    return made;
}

void CPlacedChest::SpringTrap()
{
    IAreaGameServices& game = AreaGame();
    if (m_trapKind == 0) {
        // The trap strikes the unit that sent the last event.
        game.ApplyTrapDamage(this, EventSource(), m_trapEffect, m_trapStrength);
    } else if (m_trapKind == 1 || m_trapKind == 2) {
        game.ApplyStatusTrap(this, EventSource(), m_trapEffect);
    }
}

// An opened chest leaves the area; one that held something marks its spawn point as used.
void CPlacedChest::RetireOpened()
{
    Retire(1);
    // A content of -1 means the object held nothing, so its spawn point stays unused.
    if (m_content != -1) {
        MarkSpawnUsed();
    }
}

// Shows the closing motion as the state begins; true once the state's counter reaches 3.
bool CPlacedChest::FadeOut()
{
    const int32_t c = Tick();
    if (c == 0) {
        SetDisplayMotion(2, 3);
    }
    return c == 3;
}

bool CPlacedChest::UpdateChest()
{
    if (TakeEvent()) {
        if (EventKind() == kEventUse) {
            EnterState(2);
        } else if (EventKind() == kEventDisarm && m_objectType == 1) {
            // A disarmed type 1 chest becomes a type 0 chest with group -1, whose reference is
            // added to the area game's entry object state. Returning true deletes the trapped
            // chest at once.
            CActor* made = SpawnReplacement(0, spawn.extra[2], -1);
            if (made != nullptr) {
                AreaGame().AddEntryObjectState(
                    ActorReference { made->spawn.kind, made->spawn.type, made->idByte });
            }
            motion[0] = 0;
            Retire(1);
            return true;
        }
    }
    switch (m_state) {
    case 0:
        if (spawn.source >= 1 && spawn.source <= 3 && !AreaGame().IsChestHoldFlagSet()) {
            // State 0 begins when the chest is made, so its first update is already frame 1: the
            // chest withdraws in its 902nd update.
            if (Tick() + 1 == 901) {
                EnterState(1);
            }
        }
        return false;
    // A withdrawing chest retires without marking its spawn point used, unlike an opened one.
    case 1: {
        const int32_t c = Tick();
        if (c == 0) {
            Retire(1);
            SetDisplayMotion(2, 3);
        }
        return c == 3;
    }
    // Opening springs the trap only for type 1, and the chest fades out once this state's counter
    // reaches 3.
    case 2: {
        const int32_t c = Tick();
        if (c == 0) {
            if (m_objectType == 1) {
                SpringTrap();
            }
            RetireOpened();
        }
        if (c == 3) {
            EnterState(3);
        }
        return false;
    }
    case 3:
        return FadeOut();
    default:
        return false;
    }
}

bool CPlacedChest::UpdateBox()
{
    // Disarming turns type 3 into type 2 and type 5 into type 4, keeping the content argument and
    // the group.
    const bool trapped = m_objectType == 3 || m_objectType == 5;
    if (TakeEvent()) {
        if (EventKind() == kEventUse) {
            EnterState(1);
        } else if (EventKind() == kEventDisarm && trapped) {
            SpawnReplacement(m_objectType == 3 ? 2 : 4, spawn.extra[0], spawn.extra[2]);
            Retire(1);
            return true;
        }
    }
    switch (m_state) {
    case 1: {
        const int32_t c = Tick();
        if (c == 0) {
            if (trapped) {
                SpringTrap();
            }
            RetireOpened();
            SetDisplayMotion(2, 1);
        }
        if (c == 1) {
            EnterState(2);
        }
        return false;
    }
    // An opened box asks for deletion on the update after its counter reaches 1.
    case 2:
        return true;
    default:
        return false;
    }
}

bool CPlacedChest::UpdateCrystal()
{
    // The crystal reacts only to the use event.
    if (TookEvent(kEventUse)) {
        EnterState(1);
    }
    switch (m_state) {
    case 1: {
        const int32_t c = Tick();
        if (c == 0) {
            RetireOpened();
        }
        // The crystal holds until its counter reaches 28 before it fades out.
        if (c == 28) {
            EnterState(2);
        }
        return false;
    }
    case 2:
        return FadeOut();
    default:
        return false;
    }
}

CActor* CreatePlacedChest(const PlacedObjectRequest& request)
{
    return NewPlacedObject<CPlacedChest>(*request.record);
}
