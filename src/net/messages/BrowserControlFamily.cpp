/*
 * Handles the viewer-control messages and drives the client manager's viewer slot (state, mode,
 * viewer) together with the viewer's member sync code. Dispatch reads the code, and for 469 an
 * optional flag byte, drops unknown codes and any sender that is not the slot's viewer, then
 * routes to the On* handlers. The operator commands SendViewerEnter, SendViewerMove and
 * SendViewerRefresh move the slot between states 2 and 4 and tell the viewer. During a preview,
 * the info request is answered by the viewer's locKind, entering moves the slot to state 3 and
 * resumes the party steps, and end or quit freeze the viewer and return the slot to state 1, mode
 * 0.
 */
#include "net/messages/BrowserControlFamily.h"

#include <string>

#include "app/GameCalls.h"
#include "app/UiCalls.h"
#include "app/services/EditorServices.h"
#include "area/AreaData.h"
#include "area/AreaStore.h"
#include "game/flow/ClientManager.h"
#include "game/players/ViewPlayer.h"
#include "game/text/ColourCodes.h"
#include "net/link/Packet.h"
#include "net/messages/BrowserEntryFamily.h"
#include "net/messages/BrowserWire.h"
#include "net/messages/MessageFamilies.h"
#include "net/messages/MessageHub.h"
#include "net/messages/PartyStepsShared.h"

// Set by the constructor; the destructor clears it only while it still points at this handler.
CBrowserControlHandler* g_pBrowserControlHandler = nullptr;

namespace {

// The player state EndPreviewPlay gives the viewer.
constexpr uint8_t kFrozen = 2;
constexpr int32_t kPreviewEndedSync = 469;
constexpr int32_t kPreviewSync = 458;

// Every helper below reads the same slot from the client manager, so a change made through one is
// seen by the others.
CViewerSlot& Slot() { return GetClientManager().ViewerSlot(); }

// Slot state 2 or 3 with a viewer.
bool ViewerPlaced() { return Slot().ConnectedState(); }

// The manager forgets its players on a reset: only a viewer alone in the area may have it, so that a
// viewer's move never drops a party that plays on.
void ResetClientsWithoutParty()
{
    // Reset runs only when both counts are zero. Example: one connected player and no active ones
    // means no reset.
    CClientManager& clients = GetClientManager();
    if (clients.ConnectedCount() == 0 && clients.ActiveCount() == 0)
        clients.Reset();
}

// A preview info request is answered only while the editor services exist and report the editor
// open.
bool EditedAreaExists() { return g_pEditorServices != nullptr && g_pEditorServices->IsEditorOpen(); }

void WriteText(CNetOutStream& out, const std::string& text)
{
    // Caps the text at 126 bytes so that the length byte, which counts the NUL, stays within int8.
    // Example: a 200-byte name sends 126 bytes, a length of 127 and the NUL.
    const size_t length = std::min<size_t>(text.size(), 126);
    out.WriteI8(static_cast<int8_t>(length + 1));
    for (size_t i = 0; i < length; ++i)
        out.WriteU8(static_cast<uint8_t>(text[i]));
    out.WriteU8(0);
}

// The edited area's two texts as the area store holds them, colour pairs removed.
void WriteEditedTexts(CNetOutStream& out)
{
    const CAreaData* area = GetAreaStore()->GetArea();
    // With no area, each text goes out as a length of 1 and a lone NUL.
    WriteText(out, area ? StripMessageCodes(area->GetName(), true) : std::string());
    WriteText(out, area ? StripMessageCodes(area->GetComment(), true) : std::string());
}

} // namespace

CBrowserControlHandler::CBrowserControlHandler()
    : CFamilyHandler(MSG_AD_BROWSER_CONTROL, nullptr)
{
    g_pBrowserControlHandler = this;
}

CBrowserControlHandler::~CBrowserControlHandler()
{
    if (g_pBrowserControlHandler == this)
        g_pBrowserControlHandler = nullptr;
}

void CBrowserControlHandler::Dispatch(CClientPacket& packet, uint16_t clientId)
{
    int16_t code = 0;
    CNetInStream& in = packet.BeginRead();
    in.ReadI16(code);
    // Defaults to 1, so a 469 without its byte takes the PostRefreshCommandState(2) branch in
    // OnPreviewEnd.
    uint8_t flag = 1;
    if (code == kBcPreviewEnd && in.Remaining() >= 1)
        in.ReadU8(flag);
    packet.EndRead();
    // Any other code is dropped here without a log, before the viewer check.
    if (code != kBcPreviewInfoRequest && code != kBcPreviewEnterGame && code != kBcPreviewEnd && code != kBcPreviewQuit)
        return;
    if (!BrowserViewerIf(clientId)) {
        // A player's 462 would clear every sync point in the middle of a party step.
        LogNotViewer("MSG_AD_BROWSER_CONTROL", code, clientId);
        return;
    }
    switch (code) {
    case kBcPreviewInfoRequest:
        OnPreviewInfoRequest(clientId);
        break;
    case kBcPreviewEnterGame:
        OnPreviewEnterGame(clientId);
        break;
    case kBcPreviewEnd:
        OnPreviewEnd(flag);
        break;
    case kBcPreviewQuit:
        OnPreviewQuit();
        break;
    default:
        break;
    }
}

void CBrowserControlHandler::SendViewerEnter()
{
    CViewerSlot& slot = Slot();
    // Runs only in slot state 2 with a viewer whose sync code is -1. A repeated call then fails,
    // because the sync code is already 458.
    if (slot.state != 2 || !slot.viewer || slot.viewer->member.syncCode != -1 || !g_pMessageHub)
        return;
    CPlayer& viewer = *slot.viewer;
    viewer.member.syncCode = kPreviewSync;
    ResetClientsWithoutParty();
    CViewPlayer* view = BrowserViewer();
    // With no view player, the kind is 0 and the answer is 1. Any other kind, for example locKind
    // 1, answers 2.
    const int16_t kind = view ? view->locKind : 0;
    viewer.member.areaKind = kind;
    GetAreaStore()->clientSlots.BeginViewerPlay();
    const int8_t answer = kind == 0 ? 1 : 2;
    g_pMessageHub->SendCodeByteTo(MSG_AD_BROWSER_CONTROL, kBcViewerEnter, answer, viewer.member.clientId);
    PostRefreshViewerCommandState(0);
    // Mode 2 is what OnPreviewInfoRequest requires before it answers.
    slot.mode = 2;
    viewer.member.choice = -1;
}

void CBrowserControlHandler::SendViewerMove()
{
    CViewerSlot& slot = Slot();
    // Needs the slot in state 2 or 3 with a viewer.
    if (!ViewerPlaced() || !g_pMessageHub)
        return;
    // Clearing the sync code and returning the slot to state 2 lets a later SendViewerEnter pass
    // its checks again.
    slot.viewer->member.syncCode = -1;
    ResetClientsWithoutParty();
    slot.state = 2;
    g_pMessageHub->SendCodeTo(MSG_AD_BROWSER_CONTROL, kBcViewerMove, slot.viewer->member.clientId);
}

void CBrowserControlHandler::SendViewerRefresh()
{
    CViewerSlot& slot = Slot();
    if (!ViewerPlaced() || !g_pMessageHub)
        return;
    // State 4 is the only state in which SendPreviewEnded sends.
    slot.state = 4;
    g_pMessageHub->SendCodeTo(MSG_AD_BROWSER_CONTROL, kBcViewerRefresh, slot.viewer->member.clientId);
}

void CBrowserControlHandler::OnPreviewInfoRequest(uint16_t clientId)
{
    CViewPlayer* viewer = BrowserViewer();
    if (Slot().mode != 2 || !EditedAreaExists() || !ViewerPlaced() || !viewer)
        return;
    // A locKind other than 1 or 2 gets no answer.
    if (viewer->locKind == 1)
        SendPreviewFieldInfo(clientId);
    else if (viewer->locKind == 2)
        SendPreviewDungeonInfo(clientId);
}

void CBrowserControlHandler::SendPreviewFieldInfo(uint16_t clientId)
{
    const CAreaStatus& status = GetAreaStore()->status;
    g_pMessageHub->SendBody(MSG_AD_BROWSER_CONTROL, { clientId }, [&](CNetOutStream& out) {
        out.WriteI16(kBcPreviewFieldInfo);
        WriteEditedTexts(out);
        out.WriteU8(static_cast<uint8_t>(status.areaKind));
        // Both values go on the wire as floats, whatever their stored type.
        out.WriteF32(static_cast<float>(status.averageLevel)).WriteF32(static_cast<float>(status.stageFlag));
    });
}

void CBrowserControlHandler::SendPreviewDungeonInfo(uint16_t clientId)
{
    const CAreaStatus& status = GetAreaStore()->status;
    // Dereferenced without a check; OnPreviewInfoRequest has already returned when the viewer is
    // null.
    const CViewPlayer& viewer = *BrowserViewer();
    g_pMessageHub->SendBody(MSG_AD_BROWSER_CONTROL, { clientId }, [&](CNetOutStream& out) {
        out.WriteI16(kBcPreviewDungeonInfo);
        WriteEditedTexts(out);
        out.WriteU8(static_cast<uint8_t>(status.areaKind));
        // The three location values are narrowed to 16 bits.
        out.WriteU16(static_cast<uint16_t>(viewer.locSub))
            .WriteU16(static_cast<uint16_t>(viewer.locFloor))
            .WriteU16(static_cast<uint16_t>(viewer.locRoom));
    });
}

void CBrowserControlHandler::OnPreviewEnterGame(uint16_t clientId)
{
    if (!ViewerPlaced() || !g_pMessageHub)
        return;
    // Clears the viewer's reply mark and its entry value in the game family before the in-game
    // message goes out.
    Slot().viewer->member.replyMark = -1;
    g_pMessageHub->Game().SetEntryValue(clientId, -1);
    SendPreviewInGame();
}

void CBrowserControlHandler::ResumeAfterPreview()
{
    partysteps::ResumeAfterViewerStep();
}

void CBrowserControlHandler::SendPreviewInGame()
{
    CViewerSlot& slot = Slot();
    if (!slot.viewer || !g_pMessageHub)
        return;
    // State 3 keeps ViewerPlaced true for a later move, refresh or quit.
    slot.state = 3;
    g_pMessageHub->SendCodeTo(MSG_AD_BROWSER_CONTROL, kBcPreviewInGame, slot.viewer->member.clientId);
    ResumeAfterPreview();
    // The viewer's catch-up update is scheduled with a countdown of kUpdateAfterPreviewEntry (10),
    // set after the resume.
    slot.viewer->combatUnit.arrivalCountdown = kUpdateAfterPreviewEntry;
}

void CBrowserControlHandler::EndPreviewPlay()
{
    CPlayer* viewer = Slot().viewer;
    if (!viewer)
        return;
    // Freezes the viewer and parks it on sync code 469.
    viewer->state = kFrozen;
    viewer->member.syncCode = kPreviewEndedSync;
    GetAreaStore()->clientSlots.EndViewerPlay();
    ResumeAfterPreview();
}

void CBrowserControlHandler::OnPreviewEnd(uint8_t flag)
{
    // EndPreviewPlay does nothing without a viewer, so the area store's viewer play is ended again
    // here in either case.
    EndPreviewPlay();
    // Reset even when no viewer is left to end the play.
    GetAreaStore()->clientSlots.EndViewerPlay();
    // Setting state 4 unconditionally lets SendPreviewEnded answer. With a viewer present, that
    // call then moves the slot on to state 1 and mode 0.
    Slot().state = 4;
    SendPreviewEnded();
    // A nonzero flag, including the default 1 of a 469 without its byte, refreshes command state
    // 2. A zero flag refreshes the viewer's command state 0.
    if (flag != 0)
        PostRefreshCommandState(2);
    else
        PostRefreshViewerCommandState(0);
}

void CBrowserControlHandler::SendPreviewEnded()
{
    CViewerSlot& slot = Slot();
    if (slot.state != 4 || !slot.viewer || !g_pMessageHub)
        return;
    // Clears the two low flag bits.
    slot.viewer->member.flags &= ~3u;
    slot.viewer->member.syncCode = -1;
    slot.state = 1;
    slot.mode = 0;
    g_pMessageHub->SendCodeTo(MSG_AD_BROWSER_CONTROL, kBcPreviewEnded, slot.viewer->member.clientId);
}

void CBrowserControlHandler::OnPreviewQuit()
{
    EndPreviewPlay();
    CViewerSlot& slot = Slot();
    // Quitting sends no reply. When the slot is not in state 2 or 3, only the preview's end above
    // takes effect.
    if (!ViewerPlaced())
        return;
    slot.viewer->member.syncCode = -1;
    slot.state = 1;
    slot.mode = 0;
}
