/*
 * Serves room files from a pack archive through one static source object.
 */
#include "area/PackRoomFiles.h"

#include <memory>

#include "app/PackArchive.h"

bool CPackRoomFileSource::ReadEntry(const std::string& name, std::vector<uint8_t>& out) const
{
    return m_pack && m_pack->ReadEntry(name.c_str(), out) == 1;
}

void UseRoomFilesFromPack(const CPackArchive* pack)
{
    static std::unique_ptr<CPackRoomFileSource> source;
    // The rooms are detached first so they never point at the old source while it is destroyed.
    SetRoomFileSource(nullptr);
    source = pack ? std::make_unique<CPackRoomFileSource>(pack) : nullptr;
    SetRoomFileSource(source.get());
}
