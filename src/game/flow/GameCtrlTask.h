#pragma once
// The game control task (id 10009): made by the first entry, made again or re-initialised by every
// area change, frozen while the next area is built. It keeps the texts queued for places of the
// area; their delivery and the per-frame area logic come with the game's rules.
#include <cstdint>
#include <string>
#include <vector>

#include "app/Task.h"
#include "area/AreaGameServices.h"

class CTaskGameCtrl : public CTask {
public:
    struct Entry {
        AnnouncementKey key;
        std::string text;
        int16_t countdown; // -1 for texts shown once at the place
        uint8_t target; // 255 everybody
    };

    CTaskGameCtrl();
    ~CTaskGameCtrl() override;
    // Re-initialisation at each area change: the per-area values start again, the texts stay.
    void OnCreate() override;

    void AddAnnouncement(const AnnouncementKey& key, const char* text);
    void ClearAll();

    std::vector<Entry> immediate;
    std::vector<Entry> timed;
    uint8_t flags = 3;
    int32_t createCount = 0;
};

extern CTaskGameCtrl* g_pTaskGameCtrl;
CTaskGameCtrl* CreateGameCtrlTask();
