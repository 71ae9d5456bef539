// The offered words of the area while a seasonal event runs: its three words join the lists (in
// place of any word of the same text) and go again when the group does.
#include <vector>

#include "area/AreaCtrl.h"
#include "area/AreaData.h"
#include "area/AreaStore.h"
#include "area/AreaWord.h"
#include "game/events/DatedEventGroup.h"
#include "game/events/EventManager.h"
#include "game/flow/AreaMainTask.h"
#include "game/flow/ClientManager.h"

namespace {

constexpr uint8_t kViewerJoining = 2;

bool ViewerJoining()
{
    return GetClientManager().ViewerSlot().state == kViewerJoining;
}

// Takes every word of the list out without freeing it: the offered lists share their words with the
// area records that own them.
void EmptyList(CAreaWordData& words, int32_t list)
{
    const std::vector<AreaWord*> held = words.List(list);
    for (AreaWord* w : held)
        words.RemoveWord(list, w);
}

} // namespace

void ApplyEventWords(CEventGrp* group)
{
    if (g_pAreaCtrl)
        g_pEventGrpManager->SelectGroupAt(g_pAreaCtrl->GetWordId(0), g_pAreaCtrl->GetWordId(1),
                                          g_pAreaCtrl->GetWordId(2));
    if (!group || ViewerJoining() || (group->codeMask & kEventFrame) == 0 || !g_pTaskAreaMain)
        return;
    CAreaStore* store = GetAreaStore();
    const COnlineEventArea* online = store ? store->GetOnlineEventArea() : nullptr;
    if (!online)
        return;
    const CAreaWordData& source = online->Words();
    AreaWord* found[3] = {source.FindFirstWord(group->key.id[0]), source.FindSecondWord(group->key.id[1]),
                          source.FindThirdWord(group->key.id[2])};
    CAreaWordData& offered = g_pTaskAreaMain->words;
    for (int32_t list = 0; list < 3; ++list) {
        if (!found[list])
            continue;
        const std::vector<AreaWord*> held = offered.List(list);
        for (AreaWord* w : held)
            if (w->text == found[list]->text)
                offered.RemoveWord(list, w);
        offered.AddWord(list, found[list]);
    }
}

void RestoreAreaWords()
{
    if (ViewerJoining() || !g_pTaskAreaMain)
        return;
    CAreaWordData& offered = g_pTaskAreaMain->words;
    for (int32_t list = 0; list < 3; ++list)
        EmptyList(offered, list);
    CAreaStore* store = GetAreaStore();
    if (const CAreaData* area = store ? store->GetArea() : nullptr)
        offered.AppendWords(area->Words());
}
