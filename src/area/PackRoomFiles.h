#pragma once
// Room files served from the program's pack archive.
#include "area/RoomFiles.h"

class CPackArchive;

class CPackRoomFileSource : public IRoomFileSource {
public:
    explicit CPackRoomFileSource(const CPackArchive* pack) : m_pack(pack) {}
    bool ReadEntry(const std::string& name, std::vector<uint8_t>& out) const override;

private:
    const CPackArchive* m_pack;
};

// Makes the rooms read their files from this pack (null: no room files). The start-up calls it once
// the pack is open.
void UseRoomFilesFromPack(const CPackArchive* pack);
