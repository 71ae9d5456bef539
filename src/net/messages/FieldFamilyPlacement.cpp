// The field family's answers about the placement list the clients draw the field's map from.
#include <algorithm>
#include <optional>

#include "app/services/EditorServices.h"
#include "area/AreaCtrl.h"
#include "area/AreaDefinition.h"
#include "net/link/Packet.h"
#include "game/flow/ClientManager.h"
#include "net/messages/FieldFamily.h"
#include "net/messages/FieldTownSteps.h"
#include "net/messages/MessageFamilies.h"
#include "net/messages/PartyBody.h"
#include "net/messages/PartyMoveFamily.h"

namespace {

// Code, first and last, then 12 bytes a record.
constexpr uint32_t kRowsHeader = 6;
constexpr uint32_t kRecordBytes = 12;

// The current field's list as the clients may see it; none without an area controller, outside the
// viewer's preview, or without a field area. A numbered field that is not shown as terrain (no
// definition, or its stage flag set) has an empty list with value 0.
std::optional<FieldPlacementList> CurrentPlacementList()
{
    if (partysteps::InPreview() || !g_pAreaCtrl || !g_pAreaCtrl->GetFieldArea())
        return std::nullopt;
    const int32_t number = g_pAreaCtrl->GetAreaNumber();
    if (number != 0) {
        const AreaDefinition* field = g_pAreaCtrl->GetAreaDefinition(number);
        if (!field || field->word[kDefStage] != 0)
            return FieldPlacementList {};
    }
    return g_pAreaCtrl->GetFieldArea()->GetPlacementList();
}

constexpr uint8_t kSpawnPointType = 8;
constexpr uint8_t kWallType = 4;
constexpr int32_t kRuinsKind = 1;

FieldPlacementRecord PreviewRecord(const EditedFieldEntry& entry)
{
    FieldPlacementRecord r;
    r.type = entry.type;
    r.variant = entry.cells[0];
    r.anchorI = entry.cells[1];
    r.anchorJ = entry.cells[2];
    r.x = entry.params[0];
    r.z = entry.params[1];
    r.height = entry.params[2];
    r.scale = entry.params[3];
    return r;
}

// The preview's list while a viewer previews the edited area (slot state 2 or 3), else the running
// field's.
bool PreviewRuns()
{
    return partysteps::InPreview() && GetClientManager().ViewerSlot().ConnectedState();
}

} // namespace

bool CFieldHandler::RebuildPreviewList()
{
    m_preview.clear();
    m_previewValue = 0;
    EditedAreaView area;
    if (!partysteps::ReadEditedArea(area) || !area.hasField)
        return false;
    m_previewValue = area.fieldListValue;
    for (const EditedFieldEntry& entry : area.fieldEntries) {
        if (entry.type == kSpawnPointType)
            continue;
        if (entry.type == kWallType && area.fieldKind == kRuinsKind) {
            for (const EditedFieldEntry& item : entry.items)
                m_preview.push_back(PreviewRecord(item));
            continue;
        }
        m_preview.push_back(PreviewRecord(entry));
    }
    return true;
}

void CFieldHandler::OnPlacementInfo(uint16_t clientId)
{
    if (PreviewRuns()) {
        RebuildPreviewList();
        SendLargeBodyTo(MSG_AD_FIELD, clientId, [&](CNetOutStream& out) {
            out.WriteI16(kFieldPlacementCount).WriteI16(static_cast<int16_t>(m_preview.size()));
            out.WriteI32(m_previewValue);
        });
        return;
    }
    const std::optional<FieldPlacementList> list = CurrentPlacementList();
    if (!list)
        return;
    SendLargeBodyTo(MSG_AD_FIELD, clientId, [&](CNetOutStream& out) {
        out.WriteI16(kFieldPlacementCount).WriteI16(static_cast<int16_t>(list->records.size()));
        out.WriteI32(list->fieldType);
    });
}

void CFieldHandler::OnPlacementRows(CClientPacket& packet, uint16_t clientId)
{
    int16_t first = 0;
    int16_t last = 0;
    packet.BeginRead().ReadI16(first).ReadI16(last);
    packet.EndRead();
    std::optional<FieldPlacementList> list = CurrentPlacementList();
    if (PreviewRuns())
        list = FieldPlacementList { m_preview, m_previewValue };
    if (!list)
        return;
    // Only records that exist, and only as many as one message holds; first and last then state
    // what follows (last = first - 1 when nothing does).
    const int32_t room = MaxClientBody() > kRowsHeader ? int32_t((MaxClientBody() - kRowsHeader) / kRecordBytes) : 0;
    const int32_t begin = std::max<int32_t>(first, 0);
    int32_t end = std::min<int32_t>(last, static_cast<int32_t>(list->records.size()) - 1);
    end = std::max(std::min(end, begin + room - 1), begin - 1);
    SendLargeBodyTo(MSG_AD_FIELD, clientId, [&](CNetOutStream& out) {
        out.WriteI16(kFieldPlacementAnswer).WriteI16(static_cast<int16_t>(begin)).WriteI16(static_cast<int16_t>(end));
        for (int32_t i = begin; i <= end; ++i) {
            const FieldPlacementRecord& r = list->records[static_cast<size_t>(i)];
            out.WriteI16(static_cast<int16_t>(r.type)).WriteI16(static_cast<int16_t>(r.variant));
            out.WriteI16(static_cast<int16_t>(r.anchorI)).WriteI16(static_cast<int16_t>(r.anchorJ));
            // The third parameter is the height, sent as its 32-bit float.
            out.WriteF32(r.height);
        }
    });
}
