#pragma once
// The field family (0x7019): the party arrives in a field together, one player asks to take the
// party back to the town, and the clients ask for the field's placement list for their maps.
#include <cstdint>
#include <vector>

#include "area/AreaBuilders.h"
#include "net/messages/FamilyHandler.h"

class CClientPacket;

enum FieldCode : int16_t {
    kFieldArrived = 332,
    kFieldStepEnd = 333,
    kFieldLeaveRequest = 336,
    kFieldLeaveAnswer = 337,
    kFieldAllReady = 363,
    kFieldReady = 366,
    kFieldPlacementInfo = 413,
    kFieldPlacementCount = 414,
    kFieldPlacementRows = 415,
    kFieldPlacementAnswer = 416,
};

class CFieldHandler : public CFamilyHandler {
public:
    CFieldHandler();
    ~CFieldHandler() override;

    void Dispatch(CClientPacket& packet, uint16_t clientId) override;
    void PartyStep() override;

    int16_t Requester() const { return m_requester; }
    // The placement list last rebuilt from the edited field for the viewer's preview.
    const std::vector<FieldPlacementRecord>& PreviewList() const { return m_preview; }

private:
    // Each handler answers whether the step was taken.
    void OnArrived(uint16_t clientId);
    void OnLeaveRequest(uint16_t clientId);
    void OnReady(CClientPacket& packet, uint16_t clientId);
    // 414 {count, value} and 416 {first, last, records} from the current field's placement list.
    void OnPlacementInfo(uint16_t clientId);
    void OnPlacementRows(CClientPacket& packet, uint16_t clientId);
    // The preview list from the edited field: every entry but spawn points, a ruins field's walls by
    // their parts. False (and an empty list) without an edited field.
    bool RebuildPreviewList();

    void StepLeave();
    void StepReady();
    void StepArrived();
    void StepEnd();

    int16_t m_requester = -1;
    std::vector<FieldPlacementRecord> m_preview;
    int32_t m_previewValue = 0;
};

extern CFieldHandler* g_pFieldHandler;
