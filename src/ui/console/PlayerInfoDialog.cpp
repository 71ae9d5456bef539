/*
 * Shows one connected player's slot in a dialog and lets the operator disconnect that player. The
 * constructor records the slot's player key and connect time under the slot table's lock. After
 * that, every refresh, frame and confirmation checks under the same lock that the slot still holds
 * that occupant. Draw refreshes the label texts for the next frame, and the running phase closes
 * the dialog once the occupant has changed. Confirming the message box flags the slot, hands the
 * client to the pending time-out hook when one is installed, and sends the player a text.
 */
#include "ui/console/PlayerInfoDialog.h"

#include "app/GameCalls.h"
#include "area/AreaStore.h"
#include "data/TextTable.h"
#include "draw/FontRenderer.h"
#include "draw/PrimitiveBatcher.h"
#include "platform/Cp932.h"
#include "ui/boxes/MessageBox.h"
#include "ui/console/DialogPlacement.h"
#include "ui/controls/Button.h"
#include "ui/controls/Label.h"
#include "ui/window/UiFrame.h"

#include <atomic>
#include <cstdio>
#include <cstring>
#include <string_view>

CPlayerInfoDialog* g_pPlayerInfoDialog = nullptr;

namespace {

constexpr int32_t kTextFirstCaption = 140; // 140-147
constexpr int32_t kTextDisconnect = 148;
constexpr int32_t kTextClose = 149;
constexpr int32_t kTextCaption = 150;
constexpr int32_t kTextFirstClass = 151; // 151-156 for class bytes 0-5
constexpr int32_t kTextConfirmTitle = 157;
constexpr int32_t kTextConfirmQuestion = 158;
constexpr int32_t kTextToPlayer = 159;
constexpr int32_t kTextTimeFormat = 541;
constexpr int32_t kTextNoTime = 542;
// The time passed to the pending time-out hook when a disconnect is confirmed.
constexpr uint32_t kDisconnectWaitMs = 5000;
// The message-box button number that confirms the disconnect.
constexpr uint8_t kFirstButton = 2;
constexpr int32_t kSecondButton = 3;

// The hooks may be set from another thread, so they are stored and read atomically.
std::atomic<PlayerInfoClock> g_clock { nullptr };
std::atomic<PendingTimeoutAdd> g_pendingTimeoutAdd { nullptr };

const char* Text(int32_t n)
{
    const char* text = GetText(n);
    return text != nullptr ? text : "";
}

std::time_t Now()
{
    const PlayerInfoClock clock = g_clock.load();
    return clock != nullptr ? clock() : std::time(nullptr);
}

// The connected time by text 541, capped at 99:59:59; text 542 when either clock reading is unusable.
void FormatConnectedTime(char* out, size_t size, std::time_t now, int64_t connected)
{
    const int64_t seconds = static_cast<int64_t>(now) - connected;
    if (now < 0 || connected < 0 || seconds < 0) {
        std::snprintf(out, size, "%s", Text(kTextNoTime));
        return;
    }
    int64_t hours = seconds / 3600, minutes = seconds % 3600 / 60, secs = seconds % 60;
    if (hours >= 100)
        hours = 99, minutes = 59, secs = 59;
    std::snprintf(out, size, Text(kTextTimeFormat), static_cast<int32_t>(hours), static_cast<int32_t>(minutes),
                  static_cast<int32_t>(secs));
}

} // namespace

void SetPlayerInfoClock(PlayerInfoClock clock)
{
    // Storing null makes Now use time() again.
    g_clock.store(clock);
}

void SetPendingTimeoutAdd(PendingTimeoutAdd add)
{
    g_pendingTimeoutAdd.store(add);
}

CPlayerInfoDialog::CPlayerInfoDialog(CWindowBase* ownerWindow, CClientSlot* shown)
{
    g_pPlayerInfoDialog = this;
    owner = ownerWindow;
    slot = shown;
    // Without a slot, clientId stays -1 and the dialog never matches an occupant.
    if (slot != nullptr) {
        CClientSlotTable& table = GetAreaStore()->clientSlots;
        table.Lock();
        clientId = slot->playerKey;
        connectTime = slot->connectTime;
        table.Unlock();
    }
    // The value labels are given the member buffers, which RefreshTexts fills.
    const char* values[8] = { nameText,        classText,       levelText,       numberTexts[0],
                              numberTexts[1], numberTexts[2], numberTexts[3], timeText };
    for (int32_t i = 0; i < 8; ++i) {
        // Rows sit 20 pixels apart, at y = 18 through 158.
        const auto y = static_cast<float>(18 + 20 * i);
        CreateLabel(this, 18, y, Text(kTextFirstCaption + i), 0xFFFFFFFF, 1);
        // The name keeps its colour codes and emoji.
        if (i == 0)
            CreateColorLabel(this, 110, y, values[i], 0xFFFFFFFF, 1);
        else
            CreateLabel(this, 110, y, values[i], 0xFFFFFFFF, 1);
    }
    disconnectButton = CreateButton(this, 20, 187, 80, 20);
    disconnectButton->caption = Text(kTextDisconnect);
    closeButton = CreateButton(this, 140, 187, 80, 20);
    closeButton->caption = Text(kTextClose);
    // The texts are filled before the first frame is drawn.
    RefreshTexts();
}

CPlayerInfoDialog::~CPlayerInfoDialog()
{
    if (g_pPlayerInfoDialog == this)
        g_pPlayerInfoDialog = nullptr;
}

bool CPlayerInfoDialog::SameOccupant() const
{
    return slot != nullptr && slot->inUse != 0 && slot->playerKey == clientId && slot->connectTime == connectTime;
}

bool CPlayerInfoDialog::RefreshTexts()
{
    if (slot == nullptr)
        return false;
    CClientSlotTable& table = GetAreaStore()->clientSlots;
    table.Lock();
    const bool same = SameOccupant();
    if (same) {
        // The connect time is a time() value kept in 32 bits: a failed reading (-1) stays negative.
        FormatConnectedTime(timeText, sizeof timeText, Now(), static_cast<int32_t>(slot->connectTime));
        // The stored name may lack a terminator, so its length is bounded by the field size.
        const std::string_view name(slot->name, strnlen(slot->name, sizeof slot->name));
        // The name is cut to the length FitOnCharBoundary allows within 127 bytes, then
        // terminated.
        const size_t n = plat::FitOnCharBoundary(name, sizeof nameText - 1);
        std::memcpy(nameText, name.data(), n);
        nameText[n] = '\0';
        std::snprintf(levelText, sizeof levelText, "%d", slot->characterType);
        for (int32_t i = 0; i < 4; ++i)
            std::snprintf(numberTexts[i], sizeof numberTexts[i], "%d", slot->status[i]);
        // Class bytes 0 to 5 select texts 151 to 156; any other value leaves the class text as it
        // was.
        if (slot->statByte <= 5)
            std::snprintf(classText, sizeof classText, "%s", Text(kTextFirstClass + slot->statByte));
    }
    table.Unlock();
    return same;
}

void CPlayerInfoDialog::OnControl(CControl* control)
{
    if (control == disconnectButton) {
        CMessageBox* box = ShowMessageBox(this, Text(kTextConfirmTitle), Text(kTextConfirmQuestion), 0,
                                          MESSAGE_BOX_YES_NO);
        // The safe answer is the default.
        if (box != nullptr)
            box->FocusButton(kSecondButton);
    } else if (control == closeButton) {
        Close();
    }
}

void CPlayerInfoDialog::OnMessageBoxResult(uint8_t button, int32_t /*value*/)
{
    if (button != kFirstButton)
        return;
    CClientSlotTable& table = GetAreaStore()->clientSlots;
    table.Lock();
    // Only the player the dialog shows is marked; whoever took the slot since is spared.
    const bool same = SameOccupant();
    // The flag is set under the lock, so the check and the write see the same occupant.
    if (same)
        slot->flagWord = 1;
    table.Unlock();
    Close();
    if (!same)
        return;
    // The id is narrowed to 16 bits for the time-out hook and to 8 bits for the text to the
    // player.
    const auto id = static_cast<uint16_t>(clientId);
    if (const PendingTimeoutAdd add = g_pendingTimeoutAdd.load())
        add(id, kDisconnectWaitMs);
    PostSendText(Text(kTextToPlayer), static_cast<uint8_t>(id));
}

void CPlayerInfoDialog::Close()
{
    CDialogWindow::Close();
}

void CPlayerInfoDialog::RunningPhase(CWindowBase* window)
{
    auto* self = static_cast<CPlayerInfoDialog*>(window);
    // The dialog keeps drawing on the frame it closes.
    self->FocusNextControl();
    CClientSlotTable& table = GetAreaStore()->clientSlots;
    table.Lock();
    const bool gone = !self->SameOccupant();
    table.Unlock();
    if (gone)
        self->Close();
    self->Draw();
}

void CPlayerInfoDialog::Draw()
{
    CPrimitiveBatcher* b = g_pPrimitiveBatcher;
    if (b != nullptr) {
        // The font queues are emptied before the batch and flushed after it ends, so this dialog's
        // text is drawn on top of its frame.
        if (g_pFontRenderer != nullptr)
            g_pFontRenderer->ResetQueues();
        b->Begin(130);
        DrawClientBackground();
        DrawFrame();
        DrawControls();
        b->End();
        if (g_pFontRenderer != nullptr)
            g_pFontRenderer->Flush();
        ui::BindAtlas();
    }
    // The texts shown next frame.
    RefreshTexts();
}

void CPlayerInfoDialog::Open()
{
    // The dialog is centred at 240 x 240, with the close button focused by default.
    OpenCentredDialog(this, RunningPhase, 240, 240, Text(kTextCaption));
    SetFocusControl(closeButton);
}

CPlayerInfoDialog* CreatePlayerInfoDialog(CWindowBase* owner, CClientSlot* slot)
{
    return MakeDialogChild<CPlayerInfoDialog>(owner, slot);
}
