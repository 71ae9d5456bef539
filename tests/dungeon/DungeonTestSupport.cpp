/*
 * Builds the data set's room files once, on first call, from data-src/rooms under the source
 * directory and keeps them in a function-local static; a build error throws std::runtime_error
 * with the builder's message.
 */
#include "DungeonTestSupport.h"

#include <stdexcept>

#include "RoomBuilder.h"
#include "support/BuildPaths.h"

const MapRoomFiles& DataSetRoomFiles()
{
    static const MapRoomFiles files = [] {
        MapRoomFiles m;
        std::vector<RoomFileEntry> entries;
        std::string error;
        if (!BuildRoomFiles(std::string(SourceDir()) + "/data-src/rooms", entries, error))
            throw std::runtime_error(error);
        for (RoomFileEntry& e : entries)
            m.Put(e.name, std::move(e.data));
        return m;
    }();
    return files;
}
