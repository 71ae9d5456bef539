#pragma once
// What the program saves for itself: the display mode, the published server name and a content
// digest of each of the 100 save slots' files, in the checked files system.dat and gamekif.dat.
//
// system.dat body: "SYSD", name[64], 100 x 16 AreaData digests, width, height, refresh, format,
// fullScreen, vsync (i32 LE each): 1692 bytes. gamekif.dat body: "SYSL", kifWritten (u8),
// 100 x 16 Areakif digests: 1605 bytes.
#include "platform/Thread.h"

#include <cstdint>
#include <string>

class CSystemSettings {
public:
    static constexpr int kSlotCount = 100;
    static constexpr int kNameSize = 64;
    static constexpr size_t kSystemBodySize = 1692;
    static constexpr size_t kKifBodySize = 1605;

    CSystemSettings() { Reset(); }
    virtual ~CSystemSettings() = default;

    // The folder that holds system.dat and gamekif.dat; empty means the working directory.
    void SetDirectory(const std::string& directory) { m_directory = directory; }
    std::string GetPath(const char* fileName) const;

    void Reset();
    // The start-up's look at the settings files: empty when system.dat and gamekif.dat are each
    // missing or a regular file that opens for reading; otherwise "Could not read PATH: REASON" for
    // the first that is not. Loading passes over a gamekif.dat it cannot open, and the next save
    // would then write the visitor digests afresh.
    std::string FindUnreadableFile() const;
    // 1 when anything stands at system.dat's path: a file there that cannot be read is not missing,
    // and must never be replaced by a new one with the defaults.
    int Exists() const;
    // Loads system.dat (and gamekif.dat when it opens). 0 when system.dat cannot be opened, lacks
    // "SYSD" or is shorter than its layout; nothing changes then. The digest is not tested.
    int Load();
    int LoadKif();
    // Writes both files. 0 when system.dat cannot be written; gamekif.dat's result is not passed on.
    int Save();
    int SaveKif();

    void SetServerName(const char* text);
    int HasServerName() const;
    void SetAreaDataDigest(int slot, const uint8_t digest[16]);
    void SetAreaKifDigest(int slot, const uint8_t digest[16]);
    void ClearSlotDigests(int slot);
    int MatchAreaDataDigest(int slot, const uint8_t digest[16]) const;

    int32_t width;
    int32_t height;
    int32_t refresh;
    int32_t format;
    int32_t fullScreen;
    int32_t vsync;
    // Taken by the callers (start-up load, display-mode and server-name changes, save-slot writes).
    plat::RecursiveLock lock;
    char serverName[kNameSize + 1];
    uint8_t areaDataDigests[kSlotCount][16];
    uint8_t areaKifDigests[kSlotCount][16];
    uint8_t kifWritten;

private:
    std::string m_directory;
};

// The process-wide system settings, made on first use with the defaults.
CSystemSettings& GetSystemSettings();

// 1 when system.dat opens, its digest matches, its body begins with "SYSD" and its status can be read.
int IsSystemDataValid();

