#pragma once
// The event family (0x7021): the party votes to use an event group's exit, one player asks for the
// exit, the party arrives in the new place and the step ends; a player asks for the current event
// group and confirms it, which makes the event-group manager act; the server tells the party the
// state of the event group where it stands, and sends notice texts split into short lines. The
// votes, sync codes and steps work as in the party-move family, whose exit position is used.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "game/events/EventHooks.h"
#include "game/flow/NoticeTextSender.h"
#include "net/messages/FamilyHandler.h"

class CClientPacket;
class CPlayer;

enum EventFamilyCode : int16_t {
    kEventVote = 476,
    kEventVotePassed = 477,
    kEventExit = 478,
    kEventExitGo = 479,
    kEventWithdraw = 480,
    kEventWithdrawn = 481,
    kEventVoteFailed = 482,
    kEventArrived = 483,
    kEventEnd = 484,
    kEventGroupRequest = 494,
    kEventGroupConfirm = 495,
    kEventGroupState = 496,
    kEventNotice = 503,
};

// An event group as the clients are told about it: its kind and one value (its reply code or its
// state); 255 and 255 when there is none.
struct EventGroupBytes {
    uint8_t kind = 255;
    uint8_t value = 255;
};

class CEventHandler : public CFamilyHandler, public INoticeTextSender, public IEventGroupHooks {
public:
    CEventHandler();
    ~CEventHandler() override;

    void Dispatch(CClientPacket& packet, uint16_t clientId) override;
    void PartyStep() override;
    void ProceedVote(int32_t code) override;
    void CancelVote(int32_t code) override;

    // 496 to the party with the current event group's kind and reply code; every player's event
    // request is cleared.
    void SendEventGroupState() override;
    bool EventRepliesComplete(int32_t kind, int32_t state1, int32_t state2, int32_t code) override;
    void RememberLeaveRequester(uint8_t slot) override;

    // Code 503 to the party: the text without its "#0"/"#1" codes, NG words masked, in lines of at
    // most 40 bytes; nothing when nothing is left.
    void SendNoticeText(const char* text) override;

private:
    // Each handler returns whether the step was taken (the sender's sync code becomes the code).
    bool OnVote(CClientPacket& packet, CPlayer& sender);
    bool OnExitRequest(CClientPacket& packet, CPlayer& sender);
    bool OnWithdraw(CClientPacket& packet, CPlayer& sender);
    bool OnArrived(CClientPacket& packet, CPlayer& sender);
    bool OnGroupRequest(CClientPacket& packet, CPlayer& sender);
    bool OnGroupConfirm(CClientPacket& packet, CPlayer& sender);

    void StepExit();
    void StepArrived();
    void StepFinish();
    void SendExitGo(float x, float z);
};

extern CEventHandler* g_pEventHandler;

// The event group at the area controller's location and the trigger there: when both exist the
// trigger's state (unless none) is first copied into the group. 255, 255 when either is missing.
EventGroupBytes CurrentEventGroupReply();
// The kind and state of the event group at the area controller's location; 255, 255 when none.
EventGroupBytes CurrentEventGroupState();
// The dated group of the area controller's world while it is in its date phase: its kind and reply
// code; 255, 255 otherwise.
EventGroupBytes CurrentDateGroupReply();

inline constexpr size_t kNoticeLineBytes = 40;
inline constexpr size_t kNoticeMaxLines = 3;
// The lines of a notice: a two-byte character never straddles two lines, a newline ends a line
// (a final one adds none), and what does not fit the three lines is left out.
std::vector<std::string> SplitNoticeLines(std::string_view text);
