// The boot loader's passes over the save slots: the world events' start-up passes and the hall of
// fame, run on the boot loader thread before any area opens.
#include "game/flow/GameServices.h"

#include "area/AreaData.h"
#include "area/HallOfFame.h"
#include "area/SaveFiles.h"
#include "area/WorldEvents.h"

#include <memory>
#include <sys/stat.h>

namespace {

bool FileExists(const std::string& path)
{
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

} // namespace

BootSlotResult CGameServices::ApplyBootSlotPass(int32_t slot, BootSlotPass pass)
{
    if (slot < 0 || slot >= kSaveSlotCount || !FileExists(GetAreaDataPath(slot)))
        return BootSlotResult::kAbsent;
    auto area = std::make_unique<CAreaData>();
    // A slot read only in part would lose what was not read if it were saved back.
    if (!area->LoadAreaData(slot))
        return BootSlotResult::kNotLoaded;
    const bool changed = pass == BootSlotPass::kMigrateType11Events ? MigrateType11Events(*area)
                                                                     : MoveRandomWorldEvent(*area);
    if (!changed)
        return BootSlotResult::kUnchanged;
    // A write-protected file keeps what it holds; the saves check the same way.
    if (CheckAreaSlotWritable(slot) != 0 || !area->SaveAreaData(slot))
        return BootSlotResult::kChanged;
    return BootSlotResult::kSaved;
}

void CGameServices::RebuildHallOfFame()
{
    if (CAreaHallOfFame* hall = GetAreaHallOfFame())
        hall->ScanSaveSlots();
}
