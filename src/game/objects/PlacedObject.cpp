#include "game/objects/PlacedObject.h"

#include "area/AreaGameServices.h"
#include "game/records/GameRecords.h"

CPlacedObject::CPlacedObject(const ActorSpawnRecord& record)
{
    CopySpawnRecord(spawn, record);
    for (int i = 0; i < 4; ++i) {
        position[i] = record.position[i];
        orientation[i] = record.orientation[i];
    }
    m_objectType = record.type;
    SetTypeRecord(GetObjectTypeRecord(record.type));
    // The unit takes its kind bits from the type's row: touch handling, lookups by kind and the
    // clients' removal notices all select placed objects by them.
    if (const ObjectTypeRow* row = GetObjectTypeRow(record.type)) {
        CUnit::SetTypeRecord(*row);
    }
}

void CPlacedObject::SetUpCollider()
{
    const ObjectTypeRecord* row = TypeRecord();
    collider.position = { position[0], position[1], position[2], 1.0f };
    collider.radius = row != nullptr ? row->radius : 0.0f;
    collider.height = row != nullptr ? row->height * 0.5f : 0.0f;
    collider.groupBits = row != nullptr ? row->unitKind : 0;
    collider.SetEnabled(true);
}

void CPlacedObject::FollowCollider()
{
    collider.position = { position[0], position[1], position[2], 1.0f };
    // The gathers of moving units read a tracked collider's reported place.
    collider.Moved();
}

void CPlacedObject::MarkSpawnUsed()
{
    AreaGame().ClearSpawnBit(spawn);
}
