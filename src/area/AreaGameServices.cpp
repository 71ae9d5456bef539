#include "area/AreaGameServices.h"

namespace {

// Without the game: the party is nowhere, no move is queued and no event group exists.
class CNoAreaGame final : public IAreaGameServices {
public:
    PartyLocation GetPartyLocation() override { return {}; }
    void ChangeArea(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t) override {}
    void ChangeAreaByKind(int32_t, int32_t) override {}
    bool IsKindUnchanged() override { return true; }
    bool IsDungeonUnchanged() override { return true; }
    uint8_t GetAlternativeTownByte() override { return 0; }
    void SetPendingMessage(int32_t, int32_t) override {}
    void CreateEventGroups(int32_t) override {}
    const AreaDefinition* FindEventParamsAt(int32_t, int32_t, int32_t) override { return nullptr; }
    const AreaDefinition* FindEventParamsByCodeHere(int32_t) override { return nullptr; }
    void SelectEventGroupAt(int32_t, int32_t, int32_t) override {}
    bool UpdateEventGroups(int32_t) override { return false; }
    void ClearGameCtrlAnnouncements() override {}
    void SetNewAreaFlag() override {}
    bool HasActorManager() override { return false; }
    int32_t GetMagicCircleCount() override { return 0; }
    int32_t GetAreaTopEnemyLevel(const AreaDefinition*) override { return 0; }
    CActor* SpawnFromRecord(const ActorSpawnRecord&) override { return nullptr; }
    bool HasGameCtrlTask() override { return false; }
    void AddAnnouncement(const AnnouncementKey&, const char*) override {}
    // Field area: without the game there is no weather particle to place and no portal.
};

} // namespace

IAreaGameServices& AreaGame()
{
    static CNoAreaGame none;
    IAreaGameServices* installed = g_pAreaGameServices;
    return installed ? *installed : none;
}
