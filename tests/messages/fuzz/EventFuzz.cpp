// Sequences of event-family messages, final-status answers, frames, placements, leaves and event
// groups from three joined players (client ids 1-3), a stranger and the ids beyond, over the game's
// client manager with an area controller and the real event-group manager. Each record:
//   op (u8 mod 6: 0 event message, 1 frame, 2 the area's actors are placed, 3 leave,
//       4 player-control message, 5 a group where the party stands, with a trigger of the next byte),
//   client id (u8 mod 6);
//   a message then has a code (u8: 0 476, 1 478, 2 480, 3 483, 4 494, 5 495, 6 374 of the
//   player-control family, past them a raw code), a body length (u8) and the body.
// The run stops the process when a message reaches anyone but the three players.
#include "messages/fuzz/FamilyFuzzHost.h"

#include <algorithm>

#include "game/events/EventHooks.h"
#include "game/events/EventManager.h"
#include "net/messages/MessageFamilies.h"

namespace {

constexpr int16_t kCodes[] = { 476, 478, 480, 483, 494, 495, 374 };

// Answers the party's confirmation and finishes, as a special group does.
class FuzzGroup : public CEventGrp {
public:
    explicit FuzzGroup(uint8_t groupKind)
    {
        kind = groupKind;
        codeMask = kEventConfirmed;
        state = 2;
    }
    bool Update(uint32_t) override
    {
        if (!g_pEventGroupHooks || !g_pEventGroupHooks->EventRepliesComplete(kind, state, state, 495))
            return false;
        g_pEventGroupHooks->SendEventGroupState();
        flags |= kEventFinished;
        return true;
    }
    int32_t ReplyCode() const override { return state; }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    familyfuzz::Host host({ .areaCtrl = true });
    for (uint16_t key = 1; key <= 3; ++key)
        host.Join(key);
    size_t at = 0;
    while (at + 2 <= size) {
        const uint8_t op = data[at] % 6;
        const uint16_t clientId = data[at + 1] % 6;
        at += 2;
        if ((op == 0 || op == 4) && at + 2 <= size) {
            const int16_t code = familyfuzz::PickCode(kCodes, data[at]);
            size_t length = data[at + 1];
            at += 2;
            if (length > size - at)
                length = size - at;
            host.Deliver(op == 0 ? MSG_AD_EVENT : MSG_AD_PLAYER_CONTROL, clientId, code, data + at, length);
            at += length;
        } else if (op == 1) {
            host.hub.Update();
        } else if (op == 2) {
            host.Area().changeState = 2;
        } else if (op == 3) {
            host.Leave(clientId);
        } else if (op == 5 && at < size) {
            auto* group = new FuzzGroup(static_cast<uint8_t>(clientId));
            g_pEventGrpManager->AddGroup(group);
            // A duplicate of a living group is discarded (deleted) by the manager.
            const auto& groups = g_pEventGrpManager->Groups();
            if (std::none_of(groups.begin(), groups.end(), [&](const auto& g) { return g.get() == group; }))
                continue;
            g_pEventGrpManager->currentKind = group->kind;
            g_pEventGrpManager->AddTrigger(group, host.Area().GetAreaNumber(),
                EventAreaPair(host.modes.floor, host.modes.room), data[at++]);
        }
        host.DropSent([](uint16_t id) { return id >= 1 && id <= 3; });
    }
    g_pEventGrpManager->Clear();
    return 0;
}
