#include "area/AreaStore.h"

#include "area/AreaData.h"
#include "area/SaveFiles.h"
#include "data/CheckedFile.h"
#include "data/NGWordList.h"
#include "data/SaveFailures.h"
#include "data/SystemSettings.h"
#include "platform/Cp932.h"
#include "platform/File.h"

#include <cerrno>
#include <cstring>
#include <string>
#include <string_view>
#include <sys/stat.h>

namespace {

void CopyFitted(char* field, size_t size, const char* text)
{
    std::memset(field, 0, size);
    if (!text)
        return;
    size_t n = plat::FitOnCharBoundary(std::string_view(text), size - 1);
    std::memcpy(field, text, n);
}

// The save folder exists or is made now; otherwise the save of `path` is reported failed with the
// folder's reason.
bool EnsureSaveDir(const std::string& path)
{
    if (SaveDirExists() || CreateSaveDir())
        return true;
    ReportSaveError(path, errno);
    return false;
}

// CheckAreaSlotWritable's refusal, reported as the failed save of `path`: a slot that does not
// exist, whose digests cannot be recorded, or one of whose two files must be kept. Both saves of the
// store ask it, so a write-protected slot file keeps its visitor file unchanged as well: the two
// describe one area and are replaced together or not at all.
bool SlotWritable(int32_t slot, const std::string& path)
{
    if (slot < 0 || slot >= kSaveSlotCount) {
        ReportSaveFailure(path, "there is no save slot " + std::to_string(slot));
        return false;
    }
    switch (CheckAreaSlotWritable(slot)) {
    case 1:
        // Each file of the slot that must be kept is named with its reason; one that became
        // writable since the check leaves the refusal on the file being saved.
        if (CheckSaveSet({ GetAreaDataPath(slot), GetAreakifPath(slot) }))
            ReportSaveFailure(path, "a file of save slot " + std::to_string(slot) + " is write-protected");
        return false;
    case 2:
        ReportSaveFailure(path, "system.dat is damaged, so the slot's digests cannot be recorded");
        return false;
    case 3:
        ReportSaveFailure(path,
            "the save folder " + plat::PathFromWorkingDirectory(GetSaveDirectory())
                + " is missing or not a folder");
        return false;
    default:
        return true;
    }
}

} // namespace

void CAreaStatus::SetSessionIds(
    int32_t kind, int32_t dungeon, int32_t floorIndex, int32_t roomIndex, int32_t stage)
{
    areaKind = kind;
    dungeonIndex = dungeon;
    floor = floorIndex;
    room = roomIndex;
    stageFlag = stage;
}

void CAreaStatus::SetAreaName(const char* text)
{
    if (!text) {
        areaName[0] = '\0';
        return;
    }
    const std::string masked = GetNGWordList().Mask(text);
    CopyFitted(areaName, sizeof areaName, masked.c_str());
}

CAreaStore::CAreaStore()
{
    clientSlots.ClearAll();
    Reset();
}

CAreaStore::~CAreaStore()
{
    ReleaseAreas();
}

CAreaStore* GetAreaStore()
{
    static CAreaStore store;
    return &store;
}

void CAreaStore::Reset()
{
    mode = 2;
    m_area = new CAreaData;
    m_area->Reset();
    m_onlineEvent = new COnlineEventArea;
    m_onlineEvent->Reset();
    clientSlots.ClearAll();
    announceFlag = 0;
    areaDirty = 0;
    kifDirty = 0;
    m_slot = -1;
}

void CAreaStore::ReleaseAreas()
{
    if (m_area) {
        m_area->Clear();
        delete m_area;
        m_area = nullptr;
    }
    if (m_onlineEvent) {
        m_onlineEvent->Clear();
        delete m_onlineEvent;
        m_onlineEvent = nullptr;
    }
    snapshots.Clear();
    m_slot = -1;
    areaDirty = 0;
}

int32_t CAreaStore::LoadSlot(int32_t slot)
{
    m_slot = slot;
    return m_area ? m_area->LoadAreaData(slot) : 0;
}

bool SaveDirExists()
{
    struct stat st;
    return ::stat(GetSaveDirectory().c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool CreateSaveDir()
{
    if (::mkdir(GetSaveDirectory().c_str(), 0755) == 0)
        return true;
    // The reason of the mkdir stays for the caller's report unless the folder is there after all.
    const int error = errno;
    if (SaveDirExists())
        return true;
    errno = error;
    return false;
}

int32_t CAreaStore::SaveAreaData()
{
    const int32_t slot = m_slot;
    if (slot < 0 || !areaDirty)
        return 1;
    const std::string path = GetAreaDataPath(slot);
    if (!m_area || !EnsureSaveDir(path) || !SlotWritable(slot, path))
        return 0;
    if (!m_area->VerifyDigests()) {
        ReportSaveFailure(path, "the area in memory fails its own digests, so it is not saved");
        return 0;
    }
    if (!m_area->SaveAreaData(slot))
        return 0;
    // The AreaData save wrote the visitor file too.
    areaDirty = 0;
    kifDirty = 0;
    return 1;
}

int32_t CAreaStore::SaveAreakif()
{
    const int32_t slot = m_slot;
    if (slot < 0 || !kifDirty)
        return 1;
    const std::string path = GetAreakifPath(slot);
    if (!m_area || !EnsureSaveDir(path) || !SlotWritable(slot, path))
        return 0;
    CSystemSettings& settings = GetSystemSettings();
    plat::LockGuard guard(settings.lock);
    // The visitor file and gamekif.dat are not checked as a set, as the slot's save checks its
    // files: nothing reads the visitor digests gamekif.dat keeps (a load checks the visitor file's
    // own digest and identifier), so a new visitor file beside a gamekif.dat that kept the old
    // digest loads as it is. Once the visitor file is written the visitors are saved; gamekif.dat's
    // own failure has named the file and listed it as unsaved, which the exit status tells.
    if (!m_area->SaveAreakif(slot))
        return 0;
    settings.SaveKif();
    kifDirty = 0;
    return 1;
}

int32_t CAreaStore::LoadOnlineEvent()
{
    return m_onlineEvent ? m_onlineEvent->Load() : 0;
}

bool CAreaStore::HasWorld(int32_t id1, int32_t id2, int32_t id3) const
{
    return m_area && m_area->HasWorld(id1, id2, id3);
}

void CAreaStore::SetPassword(const char* text)
{
    CopyFitted(password, sizeof password, text);
}
