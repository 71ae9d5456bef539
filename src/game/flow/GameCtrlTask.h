#pragma once
// The game control task (id 10009): made by the first entry, made again or re-initialised by every
// area change, frozen while the next area is built. Each frame it runs the party's rules, then
// delivers the texts queued for places of the area, each only while the party is at its place:
// the authors' comments at once, the timed texts after their countdown.
#include <cstdint>
#include <string>
#include <vector>

#include "app/Task.h"
#include "area/AreaGameServices.h"

class CTaskGameCtrl : public CTask {
public:
    static constexpr uint8_t kEverybody = 255;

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
    // A text for one client (255 everybody) after `delay` frames at the place; texts already
    // waiting for the same place and target go first, 30 frames apart.
    void AddTimedAnnouncement(const AnnouncementKey& key, const char* text, int16_t delay, uint8_t target);
    // The timed texts waiting for one client go with it: the next holder of its id must not get
    // them. Texts for everybody stay.
    void DropTimedTexts(uint8_t target);
    void ClearAll();
    // Delivers the texts of the party's current place.
    void DeliverTexts();

    std::vector<Entry> immediate;
    std::vector<Entry> timed;
    uint8_t flags = 3;
    int32_t createCount = 0;
};

extern CTaskGameCtrl* g_pTaskGameCtrl;
// A joined player's greeting, 30 frames after joining at the party's current place: the hosted
// area's own greeting, else the standard welcome naming this program as the author.
void QueueWelcomeText(uint8_t target);
CTaskGameCtrl* CreateGameCtrlTask();
