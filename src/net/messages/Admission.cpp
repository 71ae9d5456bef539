// Client admission: the player's join request, area identifier and entry password, the viewer's
// request, echo and leave. Each step is taken only by a client that passed the one before it.
#include <cstring>
#include <string>

#include "data/SystemSettings.h"
#include "data/TextTable.h"
#include "app/UiCalls.h"
#include "area/AreaData.h"
#include "area/AreaStore.h"
#include "net/link/Packet.h"
#include "net/messages/HubLog.h"
#include "net/messages/InfoFamily.h"
#include "net/messages/MessageFamilies.h"
#include "net/messages/MessageHub.h"
#include "app/services/UiServices.h"

namespace {

constexpr int32_t kTextPlayerEntering = 538;
constexpr int32_t kTextViewerByName = 553;
constexpr int32_t kTextViewerByWindow = 559;
constexpr int32_t kMaxJoinEntries = 3;

char AsciiLower(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// The entry password ignores the case of ASCII letters only.
bool PasswordMatches(const std::string& given, const char* stored)
{
    size_t length = std::strlen(stored);
    if (given.size() != length)
        return false;
    for (size_t i = 0; i < length; ++i)
        if (AsciiLower(given[i]) != AsciiLower(stored[i]))
            return false;
    return true;
}

} // namespace

void CMessageHub::SetAdmission(uint16_t clientId, Admission state)
{
    if (clientId < m_admission.size())
        m_admission[clientId] = state;
}

// The first failed test's number (0 when the join may go ahead).
int32_t CMessageHub::JoinRefusal(uint16_t clientId)
{
    if (FindConnectedPlayer(clientId) || m_game.EntryState(clientId) >= 0)
        return 1;
    if (GetAreaStore()->mode.load() != 0)
        return 2;
    if (m_game.EntryCount() >= kMaxJoinEntries)
        return 3;
    for (int32_t slot = 0; slot < 3; ++slot) {
        HubMember* player = m_game.ActivePlayer(slot);
        if (player && player->areaKind != 0)
            return 4;
        if (player && player->syncFamily == MSG_AD_WORLD)
            return 5;
    }
    int32_t partyFamily = m_game.PartySyncFamily();
    if (partyFamily != -1 && partyFamily != MSG_AD_CLIENT_PACKET_GAME)
        return 6;
    // A player that marked itself busy keeps newcomers out until it clears the mark.
    if (m_info.AnyActivePlayerBusy())
        return 8;
    if (m_game.AddPlayer(clientId) < 0)
        return 7;
    return 0;
}

void CMessageHub::OnJoinRequest(uint16_t clientId)
{
    if (JoinRefusal(clientId) != 0) {
        SendFamilyTo(MSG_AD_JOIN_REFUSED, clientId);
        return;
    }
    SendFamilyTo(MSG_AD_JOIN_TAKEN, clientId);
    SetAdmission(clientId, Admission::kJoinTaken);
    m_game.QueueJoinRequest(0, clientId);
    m_game.AddEntry(clientId);
    m_game.SendStatusPair();
    m_game.SetPartySyncFamily(MSG_AD_CLIENT_PACKET_GAME);
    const char* text = GetText(kTextPlayerEntering);
    PostShowGameStatus(text);
    HubLogText(text);
    SendFamilyTo(MSG_AD_AREA_ID_ASK, clientId);
}

// A client that fails admission gives back what its join request took.
void CMessageHub::ReleaseJoin(uint16_t clientId)
{
    SetAdmission(clientId, Admission::kConnected);
    m_game.RemovePlayer(clientId);
    m_game.RemoveRequests(kRequestJoin, clientId);
    m_game.RemoveEntries(clientId);
    m_game.SendStatusPair();
}

void CMessageHub::OnAreaIdentifier(CClientPacket& packet, uint16_t clientId)
{
    int32_t first = 0, second = 0;
    packet.BeginRead().ReadI32(first).ReadI32(second);
    packet.EndRead();
    CAreaData* area = GetAreaStore()->GetArea();
    bool match = area != nullptr && static_cast<uint32_t>(first) == area->identifier[0]
        && static_cast<uint32_t>(second) == area->identifier[1];
    if (!match) {
        SendFamilyTo(MSG_AD_AREA_ID_WRONG, clientId);
        ReleaseJoin(clientId);
        return;
    }
    SendFamilyTo(MSG_AD_AREA_ID_OK, clientId);
    if (GetAreaStore()->HasPassword()) {
        SetAdmission(clientId, Admission::kPasswordAsked);
        SendFamilyTo(MSG_AD_PASSWORD_ASK, clientId);
    } else {
        SetAdmission(clientId, Admission::kAdmitted);
        SendFamilyTo(MSG_AD_ADMITTED, clientId);
    }
}

void CMessageHub::OnEntryPassword(CClientPacket& packet, uint16_t clientId)
{
    std::string given;
    if (packet.BodyLength() > 0) {
        packet.BeginRead().ReadString(given);
        packet.EndRead();
    }
    bool match = PasswordMatches(given, GetAreaStore()->password);
    // The password is a secret: it leaves no copy behind in this frame's memory.
    std::fill(given.begin(), given.end(), '\0');
    if (match) {
        SendFamilyTo(MSG_AD_PASSWORD_OK, clientId);
        SetAdmission(clientId, Admission::kAdmitted);
        SendFamilyTo(MSG_AD_ADMITTED, clientId);
        return;
    }
    SendFamilyTo(MSG_AD_PASSWORD_WRONG, clientId);
    SendFamilyTo(MSG_AD_ADMISSION_FAILED, clientId);
    if (clientId < kEnabledFlags)
        m_enabled[clientId] = 0;
    ReleaseJoin(clientId);
}

void CMessageHub::OnViewerRequest(uint16_t clientId)
{
    if (m_game.Viewer() || !m_game.CreateViewer(clientId)) {
        SendFamilyTo(MSG_AD_VIEWER_REFUSED, clientId);
        return;
    }
    if (GetSystemSettings().HasServerName()) {
        SetAdmission(clientId, Admission::kViewer);
        SendFamilyTo(MSG_AD_VIEWER_ACCEPTED, clientId);
        HubLogEntry(kTextViewerByName);
    } else if (g_pUiServices != nullptr && g_pUiServices->BrowserStatusWindowExists()) {
        SetAdmission(clientId, Admission::kViewer);
        SendFamilyTo(MSG_AD_VIEWER_ACCEPTED, clientId);
        HubLogEntry(kTextViewerByWindow);
        SendCodeTo(MSG_AD_INFO, kCodeViewerGreeting, clientId);
    } else {
        // The viewer stays in the slot until its connection closes.
        SendFamilyTo(MSG_AD_VIEWER_REFUSED, clientId);
    }
}

void CMessageHub::OnEcho(uint16_t clientId)
{
    SendFamilyTo(MSG_AD_ECHO_ANSWER, clientId);
}

void CMessageHub::OnLeave(uint16_t clientId)
{
    HubMember* member = FindActivePlayer(clientId);
    if (!member) {
        HubMember* viewer = m_game.Viewer();
        if (viewer && viewer->clientId == clientId && m_game.ViewerSlotState() == 3)
            member = viewer;
    }
    if (member)
        member->syncCode = MSG_AD_LEAVE;
    SendFamilyTo(MSG_AD_LEAVE_ACK, clientId);
    // Whoever asked, player, viewer or a client never admitted, the host then lets it go.
    if (clientId < m_leaving.size())
        m_leaving[clientId] = kLeaveFrames;
}
