#include "app/startup/BootSteps.h"

#include "app/ServerCore.h"
#include "app/services/GameServices.h"
#include "data/CheckedFile.h"
#include "data/DataFileTables.h"
#include "data/SystemSettings.h"
#include "data/TextTable.h"
#include "platform/CRand.h"
#include "platform/Time.h"

#include <cctype>
#include <cstdio>

namespace {

constexpr int32_t kSavePathText = 23;
constexpr int32_t kSlotCount = 100;
constexpr const char* kBuiltInSavePath = "save/AreaData%02d.dat";

// True when `format` holds exactly one integer conversion ("%d" with flags and width) and otherwise
// only "%%": a text from the data set must never make the formatting read what is not there.
bool IsSlotFormat(const char* format)
{
    int conversions = 0;
    for (const char* p = format; *p != '\0'; ++p) {
        if (*p != '%')
            continue;
        if (p[1] == '%') {
            ++p;
            continue;
        }
        ++p;
        while (*p == '0' || *p == '-' || *p == ' ' || *p == '+')
            ++p;
        while (std::isdigit(static_cast<unsigned char>(*p)))
            ++p;
        if (*p != 'd')
            return false;
        ++conversions;
    }
    return conversions == 1;
}

std::string SavePath(int32_t slot)
{
    const char* format = GetText(kSavePathText);
    if (format == nullptr || !IsSlotFormat(format))
        format = kBuiltInSavePath;
    char path[512];
    std::snprintf(path, sizeof path, format, slot);
    return path;
}

// The migration of every slot; true when any slot changed (saved or not).
bool MigrateSlots(IGameServices* game)
{
    bool changed = false;
    for (int32_t slot = 0; slot < kSlotCount; ++slot) {
        const BootSlotResult result = game->ApplyBootSlotPass(slot, BootSlotPass::kMigrateType11Events);
        if (result == BootSlotResult::kChanged || result == BootSlotResult::kSaved)
            changed = true;
    }
    return changed;
}

// Moves one event in the first slot where a move happens and can be saved.
void MoveOneEvent(IGameServices* game)
{
    for (int32_t slot = 0; slot < kSlotCount; ++slot)
        if (game->ApplyBootSlotPass(slot, BootSlotPass::kMoveRandomWorldEvent) == BootSlotResult::kSaved)
            return;
}

} // namespace

int32_t CheckSettingsFile(const BootMessageSink& report)
{
    CSystemSettings& settings = GetSystemSettings();
    plat::LockGuard guard(settings.lock);
    // A settings file that stands there but cannot be read (a named pipe, say) is neither damaged
    // nor missing: it is named with its reason, and nothing is written over it.
    if (const std::string unreadable = settings.FindUnreadableFile(); !unreadable.empty()) {
        report(unreadable, "");
        return 0;
    }
    if (settings.Exists()) {
        if (IsSystemDataValid()) {
            settings.Load();
            return 1;
        }
        report(DescribeText(TEXT_SETTINGS_DAMAGED), settings.GetPath("system.dat"));
        return 0;
    }
    settings.Reset();
    if (settings.Save())
        return 1;
    report(DescribeText(TEXT_SETTINGS_NOT_MADE), settings.GetPath("system.dat"));
    return 0;
}

int32_t CheckSaveFileDigests()
{
    int32_t failed = 0;
    for (int32_t slot = 0; slot < kSlotCount; ++slot) {
        CCheckedFile file;
        if (file.Open(SavePath(slot), 0) && !file.VerifyDigest())
            ++failed;
    }
    return failed != 0 ? 1 : 0;
}

int32_t CheckInstalledDataFiles(CServerCore* core, const BootMessageSink& report)
{
    if (core == nullptr) {
        report("the data files cannot be checked without the server core", "");
        return 0;
    }
    size_t count = 0;
    const DataFileDigest* table = GetDataFileDigests(&count);
    if (core->CheckDataFiles(table, count))
        return 1;
    report(core->GetDataFileText(), "");
    return 0;
}

void RunSaveSlotPasses(IGameServices* game)
{
    plat::srand(plat::timeGetTime());
    if (game == nullptr)
        return;
    const bool changed = MigrateSlots(game);
    // One start in a hundred moves an event, unless the migration already changed a slot.
    const int r = plat::rand();
    if (!changed && r % 10000 < 100)
        MoveOneEvent(game);
    game->RebuildHallOfFame();
}
