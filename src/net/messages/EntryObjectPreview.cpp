// The entry-object family while the viewer previews the area being edited: the object lists come
// from the edited field, and a chest it touches gives three items drawn from the level tables.
#include <algorithm>

#include "app/services/EditorServices.h"
#include "app/services/UiServices.h"
#include "area/AreaObjectTypes.h"
#include "game/flow/ClientManager.h"
#include "game/players/ViewPlayer.h"
#include "game/records/GameRecords.h"
#include "net/link/Packet.h"
#include "net/messages/EntryObjectFamily.h"
#include "net/messages/FieldTownSteps.h"
#include "net/messages/MessageFamilies.h"
#include "net/messages/MessageHub.h"
#include "net/messages/PartyBody.h"
#include "platform/CRand.h"

namespace {

constexpr uint8_t kSpawnPointType = 8;
constexpr uint8_t kFeatureType = 7;
constexpr float kCellSize = 1200.0f;
constexpr float kSubCellSize = 600.0f;
constexpr int32_t kFirstChestType = 38;
constexpr int32_t kLastChestType = 44;
// The item-table kinds of a chest's draws: two of the first, then one of the second.
constexpr int32_t kChestDrawKind = 5;
constexpr int32_t kChestLastDrawKind = 4;

ActorSpawnRecord FieldRecord(int32_t type, float x, float z, float height, int16_t fieldNumber)
{
    ActorSpawnRecord r;
    InitSpawnRecord(r);
    r.location[0] = 1;
    r.location[1] = static_cast<uint16_t>(fieldNumber);
    r.position[0] = x;
    r.position[1] = z;
    r.position[2] = height;
    r.position[3] = 1.0f;
    r.kind = kSpawnKindPlacedObject;
    r.type = type;
    r.source = -1;
    return r;
}

// The edited field's objects as the viewer is shown them, numbered in grid order: a spawn point is
// the magic circle at its cell's centre; a type-7 entry the placed object of its variant, at its
// cell plus the type table's sub-cell offset. `levels` receives each record's level value.
std::vector<ViewerRecord> EditedRecords(const EditedAreaView& area, std::vector<int32_t>* levels)
{
    std::vector<ViewerRecord> records;
    for (const EditedFieldEntry& entry : area.fieldEntries) {
        const float cellX = static_cast<float>(entry.cells[1]) * kCellSize;
        const float cellZ = static_cast<float>(entry.cells[2]) * kCellSize;
        ActorSpawnRecord r;
        if (entry.type == kSpawnPointType) {
            r = FieldRecord(objtype::kMagicCircle, cellX + kSubCellSize, cellZ + kSubCellSize, entry.params[2],
                            area.fieldNumber);
        } else if (entry.type == kFeatureType) {
            const float offset = static_cast<float>(entry.subCell) * kSubCellSize;
            r = FieldRecord(entry.cells[0], cellX + offset, cellZ + offset, entry.params[2], area.fieldNumber);
        } else {
            continue;
        }
        records.push_back({ static_cast<int16_t>(records.size()), r });
        if (levels)
            levels->push_back(entry.level);
    }
    return records;
}

bool IsChest(const ActorSpawnRecord& r)
{
    return r.kind == kSpawnKindPlacedObject && r.type >= kFirstChestType && r.type <= kLastChestType;
}

} // namespace

bool CEntryObjectHandler::PreviewRuns()
{
    return partysteps::InPreview() && GetClientManager().ViewerSlot().ConnectedState();
}

void CEntryObjectHandler::RebuildPreviewRecords()
{
    CViewerSlot& slot = GetClientManager().ViewerSlot();
    slot.previewRecords.clear();
    EditedAreaView area;
    if (PreviewRuns() && partysteps::ReadEditedArea(area))
        slot.previewRecords = EditedRecords(area, nullptr);
    SelectViewerRecords(slot.previewRecords);
}

// By the viewer's location: a field shows every record, a dungeon those of the viewer's floor
// unless the viewer is still on the dungeon and floor it was on before, a town none.
void CEntryObjectHandler::SelectViewerRecords(const std::vector<ViewerRecord>& records)
{
    m_reentryRecords.clear();
    CViewPlayer* viewer = GetClientManager().ViewerSlot().ViewPlayer();
    if (!viewer || !GetClientManager().ViewerSlot().ConnectedState())
        return;
    const ViewerLocation at = viewer->Location();
    if (at.kind == 2) {
        const bool sameDungeon = viewer->SameDungeonAsBefore();
        const bool sameFloor = viewer->SameFloorAsBefore();
        if (sameDungeon && sameFloor)
            return;
    } else if (at.kind != 1) {
        return;
    }
    for (const ViewerRecord& record : records) {
        const bool here = at.kind == 1
            || (record.block.location[0] == 2 && static_cast<int16_t>(record.block.location[2]) == at.floor);
        if (here)
            m_reentryRecords.push_back({ record.id, record.block, true });
    }
}

void CEntryObjectHandler::SendPreviewCounts(uint16_t clientId)
{
    const size_t count = std::min<size_t>(m_reentryRecords.size(), 255);
    if (g_pMessageHub)
        g_pMessageHub->SendBody(MSG_AD_ENTRY_OBJECT, { clientId }, [&](CNetOutStream& out) {
            out.WriteI16(kEoEntryCounts).WriteU8(static_cast<uint8_t>(count)).WriteU8(0);
        });
}

// A chest of the edited field gives three items at the area's level plus the chest's, 1 and a roll
// of 0-4; any other object's touch goes back to the toucher as it came.
void CEntryObjectHandler::OnPreviewTouch(CClientPacket& packet, uint8_t key, int16_t objectId, uint16_t clientId)
{
    uint32_t items[3] = {};
    bool chest = false;
    CInterfaceLock& lock = GetInterfaceLock();
    lock.Lock();
    EditedAreaView area;
    if (g_pEditorServices && g_pEditorServices->ReadSelectedArea(area)) {
        std::vector<int32_t> levels;
        const std::vector<ViewerRecord> records = EditedRecords(area, &levels);
        if (objectId >= 0 && static_cast<size_t>(objectId) < records.size()
            && IsChest(records[static_cast<size_t>(objectId)].block)) {
            chest = true;
            const int32_t level = area.areaLevel + levels[static_cast<size_t>(objectId)] + 1 + plat::rand() % 5;
            items[0] = static_cast<uint32_t>(PickItemByLevel(-1, kChestDrawKind, level, area.itemElement));
            items[1] = static_cast<uint32_t>(PickItemByLevel(-1, kChestDrawKind, level, area.itemElement));
            items[2] = static_cast<uint32_t>(PickItemByLevel(-1, kChestLastDrawKind, level, area.itemElement));
        }
    }
    lock.Unlock();
    if (!g_pMessageHub)
        return;
    if (chest)
        SendIdValues(key, objectId, items, 3, g_pMessageHub->PartyIds());
    else
        g_pMessageHub->SendToClient(clientId, packet);
}

void CEntryObjectHandler::AppendObjectRecord(const std::vector<uint8_t>& record)
{
    if (record.size() == kViewerObjectRecordBytes)
        GetClientManager().ViewerSlot().objectRecords.push_back(record);
}

namespace {

uint32_t LoadLe32(const std::vector<uint8_t>& bytes, size_t at)
{
    return static_cast<uint32_t>(bytes[at]) | static_cast<uint32_t>(bytes[at + 1]) << 8
        | static_cast<uint32_t>(bytes[at + 2]) << 16 | static_cast<uint32_t>(bytes[at + 3]) << 24;
}

// Code and count, then per record an i16 id, the i32 kind bits and the 64-byte block.
constexpr size_t kMirrorHead = 4;
constexpr size_t kMirrorEntry = 2 + 4 + 64;
// A key value: the i16 id and the i32 kind bits.
constexpr size_t kKeyValueEntry = 2 + 4;

} // namespace

void CEntryObjectHandler::SendViewerObjects()
{
    CViewerSlot& slot = GetClientManager().ViewerSlot();
    std::vector<std::vector<uint8_t>> records;
    records.swap(slot.objectRecords);
    if (records.empty() || !slot.viewer || !g_pMessageHub)
        return;
    const size_t body = MaxClientBody();
    const size_t perMessage = body > kMirrorHead ? std::min<size_t>((body - kMirrorHead) / kMirrorEntry, 0x7FFF) : 0;
    const uint16_t viewer = slot.viewer->member.clientId;
    for (size_t first = 0; perMessage > 0 && first < records.size(); first += perMessage) {
        const size_t n = std::min(perMessage, records.size() - first);
        g_pMessageHub->SendBody(MSG_AD_ENTRY_OBJECT, { viewer }, [&](CNetOutStream& out) {
            out.WriteI16(kEoViewerObjects).WriteI16(static_cast<int16_t>(n));
            for (size_t i = first; i < first + n; ++i) {
                const std::vector<uint8_t>& r = records[i];
                out.WriteI16(static_cast<int16_t>(LoadLe32(r, 4))).WriteI32(static_cast<int32_t>(LoadLe32(r, 0)));
                for (size_t b = 12; b < kViewerObjectRecordBytes; ++b)
                    out.WriteU8(r[b]);
            }
        });
    }
}

void CEntryObjectHandler::SendViewerKeyValues()
{
    CViewPlayer* viewer = GetClientManager().ViewerSlot().ViewPlayer();
    if (!viewer)
        return;
    std::vector<EntryRemovalNotice> notices;
    notices.swap(viewer->actorNotices);
    if (notices.empty() || !g_pMessageHub)
        return;
    const size_t body = MaxClientBody();
    const size_t perMessage = body > kMirrorHead ? std::min<size_t>((body - kMirrorHead) / kKeyValueEntry, 0x7FFF) : 0;
    const uint16_t id = viewer->member.clientId;
    for (size_t first = 0; perMessage > 0 && first < notices.size(); first += perMessage) {
        const size_t n = std::min(perMessage, notices.size() - first);
        g_pMessageHub->SendBody(MSG_AD_ENTRY_OBJECT, { id }, [&](CNetOutStream& out) {
            out.WriteI16(kEoKeyValues).WriteI16(static_cast<int16_t>(n));
            for (size_t i = first; i < first + n; ++i)
                out.WriteI16(static_cast<int16_t>(notices[i].id)).WriteI32(notices[i].kindBits);
        });
    }
}
