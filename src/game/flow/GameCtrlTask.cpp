/*
 * Queues texts tied to a place key in the game control task and hands them out each frame, only
 * while the party stands at that place. Immediate texts go to the notice sender once and leave the
 * queue. Timed texts count down only at their place and are posted to one client or everybody when
 * the count passes zero. QueueWelcomeText and the area services add to these queues from outside
 * through g_pTaskGameCtrl, which the constructor sets and the destructor clears only when it still
 * points at this task.
 */
#include "game/flow/GameCtrlTask.h"

#include <algorithm>
#include <cstdio>
#include <limits>

#include "app/GameCalls.h"
#include "app/TaskList.h"
#include "app/services/NetServices.h"
#include "area/AreaCtrl.h"
#include "area/AreaData.h"
#include "area/AreaStore.h"
#include "data/TextTable.h"
#include "game/flow/ClientManager.h"
#include "game/flow/NoticeTextSender.h"
#include "game/flow/PartyRules.h"
#include "game/flow/TaskIds.h"
#include "game/units/DelayedEvents.h"

CTaskGameCtrl* g_pTaskGameCtrl = nullptr;

namespace {

// Frames between timed texts that share a place and a target; AddTimedAnnouncement adds this gap.
constexpr int16_t kTimedTextSpacing = 30;
constexpr int16_t kWelcomeDelay = 30;
constexpr int32_t kTextWelcome = 616;
constexpr const char* kWelcomeSignature = "Veldran";
// Areas of this definition variant show no author comments.
constexpr int32_t kSilentVariant = 3;

// The key's unsigned fields are narrowed to int16_t, so they match the location's signed fields
// bit for bit.
bool AtPlace(const AnnouncementKey& key, const AreaLocation& where)
{
    return static_cast<int16_t>(key.kind) == where.kind && static_cast<int16_t>(key.number) == where.number
        && static_cast<int16_t>(key.floor) == where.floor && static_cast<int16_t>(key.room) == where.room;
}

bool SameKey(const AnnouncementKey& a, const AnnouncementKey& b)
{
    return a.kind == b.kind && a.number == b.number && a.floor == b.floor && a.room == b.room;
}

// Each game frame: the area's per-frame rules first, then the texts of the party's place. The
// client manager always exists (GetClientManager); g_pClientManager is only a test's replacement.
void StepGameCtrl(CTask* task)
{
    UpdatePartyRules();
    if (g_pNetServices && g_pNetServices->HasMessageHub() && g_pAreaCtrl)
        static_cast<CTaskGameCtrl*>(task)->DeliverTexts();
}

} // namespace

CTaskGameCtrl::CTaskGameCtrl()
{
    g_pTaskGameCtrl = this;
}

CTaskGameCtrl::~CTaskGameCtrl()
{
    if (g_pTaskGameCtrl == this)
        g_pTaskGameCtrl = nullptr;
}

void CTaskGameCtrl::OnCreate()
{
    ResetUnitRules();
    ++createCount;
}

void CTaskGameCtrl::AddAnnouncement(const AnnouncementKey& key, const char* text)
{
    // Immediate texts carry countdown -1 and target everybody; DeliverTexts never reads the
    // countdown of these texts.
    immediate.push_back({ key, text ? text : "", -1, kEverybody });
}

void CTaskGameCtrl::AddTimedAnnouncement(const AnnouncementKey& key, const char* text, int16_t delay, uint8_t target)
{
    // Many texts for one place and target would push the sum past the countdown's range; the
    // last ones then wait as long as it can hold instead of wrapping round to "due at once".
    constexpr int32_t kLongest = std::numeric_limits<int16_t>::max();
    // The count is summed in 32 bits, then capped. Example: one text already waiting at countdown
    // 30 and a new delay of 30 give 30 + 30 + 30 = 90.
    int32_t countdown = delay;
    for (const Entry& entry : timed)
        if (SameKey(entry.key, key) && entry.target == target)
            countdown = std::min(countdown + entry.countdown + kTimedTextSpacing, kLongest);
    timed.push_back({ key, text ? text : "", static_cast<int16_t>(countdown), target });
}

void CTaskGameCtrl::DeliverTexts()
{
    const AreaLocation& where = g_pAreaCtrl->GetLocation();
    // The silent check is made once per call, before the queues are scanned.
    const bool silent = g_pAreaCtrl->GetDefinitionCopy().word[kDefVariant] == kSilentVariant;
    // At its place an immediate text leaves the queue even when silent or when there is no sender,
    // so it is dropped rather than held.
    std::erase_if(immediate, [&](const Entry& entry) {
        if (!AtPlace(entry.key, where))
            return false;
        if (!silent && g_pNoticeTextSender)
            g_pNoticeTextSender->SendNoticeText(entry.text.c_str());
        return true;
    });
    std::erase_if(timed, [&](Entry& entry) {
        if (!AtPlace(entry.key, where))
            return false;
        // The count falls only on frames at the place. A text queued with countdown 2 keeps 1 and
        // 0, then goes on the third such frame at -1.
        if (--entry.countdown >= 0)
            return false;
        PostSendText(entry.text.c_str(), entry.target);
        return true;
    });
}

void CTaskGameCtrl::DropTimedTexts(uint8_t target)
{
    // Texts for everybody are never dropped here.
    if (target == kEverybody)
        return;
    std::erase_if(timed, [&](const Entry& entry) { return entry.target == target; });
}

void CTaskGameCtrl::ClearAll()
{
    immediate.clear();
    timed.clear();
}

void QueueWelcomeText(uint8_t target)
{
    CAreaData* area = GetAreaStore()->GetArea();
    if (!g_pTaskGameCtrl || !g_pAreaCtrl || !area)
        return;
    std::string text = area->GetGreeting();
    // An empty area greeting falls back to text 616 formatted with the signature; snprintf cuts it
    // at 255 characters.
    if (text.empty()) {
        char line[256];
        std::snprintf(line, sizeof line, GetText(kTextWelcome), kWelcomeSignature);
        text = line;
    }
    const AreaLocation& where = g_pAreaCtrl->GetLocation();
    // The key is the party's location now, so the welcome waits at the place where the player
    // joined.
    const AnnouncementKey key { static_cast<uint16_t>(where.kind), static_cast<uint16_t>(where.number),
        static_cast<uint16_t>(where.floor), static_cast<uint16_t>(where.room) };
    g_pTaskGameCtrl->AddTimedAnnouncement(key, text.c_str(), kWelcomeDelay, target);
}

CTaskGameCtrl* CreateGameCtrlTask()
{
    if (!g_pGameTaskList)
        return nullptr;
    // The task runs StepGameCtrl each frame; the id doubles as its order in the task list.
    auto* task = new CTaskGameCtrl();
    task->name = "CTaskGameCtrl";
    task->id = kTaskIdGameCtrl;
    task->order = kTaskIdGameCtrl;
    task->stateFunction = StepGameCtrl;
    task->state = TASK_RUN;
    g_pGameTaskList->AddTask(task);
    return task;
}
