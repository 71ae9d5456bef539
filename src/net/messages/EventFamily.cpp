// The event family's dispatcher, its incoming codes and the notice texts.
#include "net/messages/EventFamily.h"

#include <utility>

#include "app/UiCalls.h"
#include "data/NGWordList.h"
#include "data/TextTable.h"
#include "game/flow/ClientManager.h"
#include "game/players/Player.h"
#include "game/players/ViewPlayer.h"
#include "game/text/ColourCodes.h"
#include "net/link/ByteStream.h"
#include "net/link/Packet.h"
#include "net/messages/FieldTownSteps.h"
#include "net/messages/GamePacketFamily.h"
#include "net/messages/MessageFamilies.h"
#include "net/messages/MessageHub.h"
#include "net/messages/PartyBody.h"
#include "net/messages/PartyMoveFamily.h"
#include "net/messages/PartyStepsShared.h"

// Set by the constructor and cleared by the destructor only while it still points at that
// instance.
CEventHandler* g_pEventHandler = nullptr;

namespace {

// Dispatch ignores a code for which CompareStepOrder over this table returns a negative result
// against the sender's stored sync code.
constexpr StepOrder kEventOrder[] = {
    { kEventVote, 0 },
    { kEventVotePassed, 1 },
    { kEventExit, 2 },
    { kEventArrived, 3 },
};

constexpr int16_t kInfoVoted = 537;
constexpr int16_t kInfoVoteWithdrawn = 538;
constexpr int32_t kTextMoving = 296;

// A request is pending from its 494 until the group's answer clears it.
bool RequestPending(const CPlayer& player)
{
    // SendEventGroupState sets every connected player's request code back to -1, and that is what
    // ends the pending state.
    const int32_t code = player.member.eventRequestCode;
    return code == kEventGroupRequest || code == kEventGroupConfirm;
}

// The two bytes of 494 and 495 are read (a short body is malformed) but mean nothing to the host.
void ReadUnusedPair(CClientPacket& packet)
{
    uint8_t a = 0;
    uint8_t b = 0;
    // The two bytes are read only so that the read fails on a short body. Their values are
    // discarded.
    packet.BeginRead().ReadU8(a).ReadU8(b);
    packet.EndRead();
}

// Collects the lines; a line past the last that fits refuses everything after it.
class NoticeLines {
public:
    bool Full() const { return m_full; }
    // The current line is always the last one. The vector starts with one empty line and only
    // grows, so back() is valid until Take moves the lines out.
    size_t Column() const { return m_lines.back().size(); }
    void NextLine()
    {
        // Once the third line is in use, asking for another sets the full flag instead. Later
        // Appends are then ignored and the splitter stops.
        if (m_lines.size() < kNoticeMaxLines)
            m_lines.emplace_back();
        else
            m_full = true;
    }
    void Append(std::string_view bytes)
    {
        if (!m_full)
            m_lines.back().append(bytes);
    }
    std::vector<std::string> Take() { return std::move(m_lines); }

private:
    std::vector<std::string> m_lines { 1 };
    bool m_full = false;
};

} // namespace

CEventHandler::CEventHandler()
    : CFamilyHandler(MSG_AD_EVENT, nullptr)
{
    // Registers this one object under all three globals: the family's handler, the notice sender
    // and the event-group hooks.
    g_pEventHandler = this;
    g_pNoticeTextSender = this;
    g_pEventGroupHooks = this;
}

CEventHandler::~CEventHandler()
{
    // Each global is cleared only when it still names this object, so a handler registered later
    // keeps its registration.
    if (g_pEventHandler == this)
        g_pEventHandler = nullptr;
    if (g_pNoticeTextSender == this)
        g_pNoticeTextSender = nullptr;
    if (g_pEventGroupHooks == this)
        g_pEventGroupHooks = nullptr;
}

std::vector<std::string> SplitNoticeLines(std::string_view text)
{
    NoticeLines lines;
    size_t i = 0;
    // Splitting stops at the end of the view, at a NUL byte, or once a line past the third was
    // asked for.
    while (i < text.size() && text[i] != '\0' && !lines.Full()) {
        const auto b = static_cast<uint8_t>(text[i]);
        if (IsShiftJisLeadByte(b)) {
            // A lead byte whose second byte is missing ends the text: the pair would run past it.
            if (i + 1 >= text.size() || text[i + 1] == '\0')
                break;
            // A pair starts a new line when it would end past byte 40. Example: at column 38 it
            // fills the line to 40; at column 39 it moves to the next line.
            if (lines.Column() + 1 >= kNoticeLineBytes)
                lines.NextLine();
            lines.Append(text.substr(i, 2));
            i += 2;
            continue;
        }
        ++i;
        if (b == '\n') {
            // A newline starts a new line only if more text follows it. So a trailing newline adds
            // no empty line, and a leading one leaves the first line empty.
            if (i < text.size() && text[i] != '\0')
                lines.NextLine();
            continue;
        }
        // Single bytes wrap at 40. Example: 41 ASCII characters give a 40-byte line and a 1-byte
        // line.
        if (lines.Column() >= kNoticeLineBytes)
            lines.NextLine();
        lines.Append(text.substr(i - 1, 1));
    }
    return lines.Take();
}

void CEventHandler::SendNoticeText(const char* text)
{
    // A null text is treated as empty. The codes are stripped before masking, so the mask sees
    // only the text the players will read.
    const std::string stripped = StripMessageCodes(text ? text : "", false);
    const std::string masked = GetNGWordList().Mask(stripped.c_str());
    // Text that masks to nothing, or a missing hub, sends no message.
    if (masked.empty() || !g_pMessageHub)
        return;
    const std::vector<std::string> lines = SplitNoticeLines(masked);
    SendBodyToParty(*g_pMessageHub, MSG_AD_EVENT, [&](CNetOutStream& out) {
        // The line count is at most three, so it fits the i8.
        out.WriteI16(kEventNotice).WriteI8(static_cast<int8_t>(lines.size()));
        for (const std::string& line : lines)
            out.WriteCString(line.c_str());
    });
}

void CEventHandler::Dispatch(CClientPacket& packet, uint16_t clientId)
{
    int16_t code = 0;
    packet.BeginRead().ReadI16(code);
    packet.EndRead();
    // Packets from a viewer that is being moved are dropped before any handler runs.
    if (partysteps::IsViewerBeingMoved(clientId))
        return;
    CPlayer* sender = partysteps::PartySender(clientId);
    // Packets from a client with no party player, or with a code behind the sender's current step,
    // are ignored.
    if (!sender || CompareStepOrder(kEventOrder, code, sender->member.syncCode) < 0)
        return;
    using Handler = bool (CEventHandler::*)(CClientPacket&, CPlayer&);
    static const std::pair<int16_t, Handler> kHandlers[] = {
        { kEventVote, &CEventHandler::OnVote },
        { kEventExit, &CEventHandler::OnExitRequest },
        { kEventWithdraw, &CEventHandler::OnWithdraw },
        { kEventArrived, &CEventHandler::OnArrived },
        { kEventGroupRequest, &CEventHandler::OnGroupRequest },
        { kEventGroupConfirm, &CEventHandler::OnGroupConfirm },
    };
    // Codes missing from the table fall through the loop and are ignored.
    for (const auto& [handled, handler] : kHandlers) {
        if (handled != code)
            continue;
        // The viewer in the game is counted by every party step: its step is stored as a member's.
        if ((this->*handler)(packet, *sender))
            sender->member.syncCode = code;
        return;
    }
}

bool CEventHandler::OnVote(CClientPacket& packet, CPlayer& sender)
{
    int8_t choice = 0;
    packet.BeginRead().ReadI8(choice);
    packet.EndRead();
    CClientManager& clients = GetClientManager();
    // A vote while a party move is already set, while the sender already holds a step, or while
    // the server is quiet cancels the whole vote rather than just refusing this one.
    if (clients.partyFamily != -1 || sender.member.syncCode != -1 || partysteps::ServerQuiet()) {
        CancelVote(kEventVote);
        return false;
    }
    // The code is stored here and false is returned, so the dispatcher does not store it a second
    // time.
    sender.member.syncCode = kEventVote;
    sender.member.choice = choice;
    const uint16_t id = sender.member.clientId;
    if (g_pMessageHub)
        g_pMessageHub->SendCodeByteToOthers(MSG_AD_INFO, kInfoVoted, static_cast<int8_t>(id), id);
    return false;
}

void CEventHandler::ProceedVote(int32_t)
{
    // Every player moves to the passed step at once, so a later exit request finds all players at
    // kEventVotePassed.
    GetClientManager().SetAllSyncCodes(kEventVotePassed);
    if (g_pMessageHub)
        g_pMessageHub->BroadcastCode(MSG_AD_EVENT, kEventVotePassed);
    PostShowGameStatus(GetText(kTextMoving));
}

void CEventHandler::CancelVote(int32_t)
{
    // The withdrawal notice is broadcast on every call. The sync codes are reset and the failure
    // broadcast only while some player is still at kEventVote.
    if (g_pMessageHub)
        g_pMessageHub->BroadcastCodeByte(MSG_AD_INFO, kInfoVoteWithdrawn, -1);
    CClientManager& clients = GetClientManager();
    if (clients.CountPlayersAtSyncCode(kEventVote) == 0)
        return;
    clients.SetAllSyncCodes(-1);
    if (g_pMessageHub)
        g_pMessageHub->BroadcastCode(MSG_AD_EVENT, kEventVoteFailed);
}

bool CEventHandler::OnWithdraw(CClientPacket&, CPlayer& sender)
{
    // Withdrawal is handled by the shared party-step code, with this family's codes passed in.
    partysteps::WithdrawVote(sender, MSG_AD_EVENT, kEventVotePassed, kEventWithdraw, kEventWithdrawn);
    return false;
}

bool CEventHandler::OnExitRequest(CClientPacket& packet, CPlayer& sender)
{
    float x = 0.0f;
    float z = 0.0f;
    // The position is read before any check, so even a refused request has its body read in full.
    packet.BeginRead().ReadF32(x).ReadF32(z);
    packet.EndRead();
    CClientManager& clients = GetClientManager();
    if (partysteps::InPreview()) {
        // The previewing viewer goes through the group's exit alone.
        CViewPlayer* viewer = clients.ViewerSlot().ConnectedState() ? clients.ViewerSlot().ViewPlayer() : nullptr;
        if (!viewer)
            return false;
        const float at[2] = { x, z };
        viewer->RefreshLocation(at);
        // Returning true stores the exit step as the viewer's sync code.
        SendExitGo(x, z);
        return true;
    }
    // A watching viewer never moves the party.
    if (clients.ViewerSlot().IsViewer(sender.member.clientId)) {
        // The refusal is logged and the sender's step stays unchanged.
        LogRefusedRequest(MSG_AD_EVENT, kEventExit, sender.member.clientId);
        return false;
    }
    // Only the first request after everyone passed the vote sets the sync point and the exit
    // position. The sender's own code changes only after this returns, so that first request still
    // counts zero players at the exit step. Later requests store the step but move nothing.
    if (clients.CountPlayersAtSyncCode(kEventExit) == 0 && clients.AllPlayersAtSyncCode(kEventVotePassed)) {
        partysteps::SetPartySyncPoint(MSG_AD_EVENT, kEventExit);
        if (g_pSessionHandler)
            g_pSessionHandler->SetExitPosition(x, z);
    }
    return true;
}

bool CEventHandler::OnArrived(CClientPacket&, CPlayer& sender)
{
    CClientManager& clients = GetClientManager();
    const CViewerSlot& slot = clients.ViewerSlot();
    // A previewing viewer that arrives gets the end code on its own, and the paused party step
    // resumes.
    if (partysteps::InPreview() && slot.ConnectedState() && slot.IsViewer(sender.member.clientId)) {
        if (g_pMessageHub)
            g_pMessageHub->SendCodeTo(MSG_AD_EVENT, kEventEnd, sender.member.clientId);
        partysteps::ResumeAfterViewerStep();
        return false;
    }
    if (clients.ViewerSlot().IsViewer(sender.member.clientId)) {
        LogRefusedRequest(MSG_AD_EVENT, kEventArrived, sender.member.clientId);
        return false;
    }
    // Arrival counts only while the party move belongs to this family or the field family.
    if (clients.partyFamily != MSG_AD_EVENT && clients.partyFamily != MSG_AD_FIELD)
        return false;
    partysteps::SetPartySyncPoint(MSG_AD_EVENT, kEventArrived);
    // The sender's reply mark and its entry value in the game-packet family are both reset to -1
    // on arrival.
    sender.member.replyMark = -1;
    if (g_pGamePacketFamily)
        g_pGamePacketFamily->SetEntryValue(sender.member.clientId, -1);
    return true;
}

bool CEventHandler::OnGroupRequest(CClientPacket& packet, CPlayer& sender)
{
    ReadUnusedPair(packet);
    // A second request, or a request after a confirm, is ignored until SendEventGroupState clears
    // the pending state.
    if (RequestPending(sender))
        return false;
    // The kind and state the sender saw are kept here. EventRepliesComplete later compares them
    // with the group's.
    const EventGroupBytes group = CurrentEventGroupState();
    sender.eventFamily = MSG_AD_EVENT;
    sender.member.eventRequestCode = kEventGroupRequest;
    sender.eventKind = group.kind;
    sender.eventState = group.value;
    return false;
}

bool CEventHandler::OnGroupConfirm(CClientPacket& packet, CPlayer& sender)
{
    ReadUnusedPair(packet);
    // A confirm without a pending request is ignored, so a confirm is counted only after the
    // matching request.
    if (sender.member.eventRequestCode == kEventGroupRequest) {
        sender.eventFamily = MSG_AD_EVENT;
        sender.member.eventRequestCode = kEventGroupConfirm;
    }
    return false;
}
