// The part both slot dialogs share: the list, the worker and the reading of one slot's head.
#include "editor/AreaSlotDialogs.h"

#include "area/SaveFiles.h"
#include "data/CheckedFile.h"
#include "data/SystemSettings.h"
#include "data/TextTable.h"
#include "editor/AreaNameDialogs.h"
#include "ui/boxes/MessageBox.h"
#include "ui/console/AreaSlotListWindow.h"
#include "ui/console/DialogPlacement.h"
#include "ui/console/ServerControlWindow.h"
#include "area/AreaData.h"
#include "area/AreaStore.h"
#include "editor/AreaEditorWindow.h"
#include "ui/controls/Button.h"
#include "ui/controls/ListView.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <string>

namespace {

constexpr uint32_t kAreaMagic = 0x41455241; // "AREA" read little-endian
// The tag icon (352, 320)-(365, 335) of the interface atlas.
constexpr float kTagUv[4] = { 0.6875f, 0.625f, 0.712890625f, 0.654296875f };

// The slot the hosted area uses, or -1 for none. It is atomic because ScanSlot reads it from the
// rescan worker while the interface thread sets it.
std::atomic<int32_t> g_hostedSlot { -1 };

const char* Text(int32_t n)
{
    const char* text = GetText(n);
    // A missing text becomes an empty string, so the %s and format arguments below never get null.
    return text != nullptr ? text : "";
}

struct SlotHead {
    char name[256] = {};
    int32_t averageLevel = 0;
    uint8_t flags = 0;
};

// The head of a file whose digest checks and matches the one the system data keep for the slot.
bool ReadHead(CCheckedFile& file, int32_t slot, SlotHead& out)
{
    uint8_t digest[16] = {};
    // The whole-file digest is checked before the stored digest is read.
    if (!file.VerifyDigest() || !file.ReadDigest(digest))
        return false;
    uint8_t magic[4] = {};
    if (file.Read(magic, 4) != 4)
        return false;
    const uint32_t word = static_cast<uint32_t>(magic[0]) | static_cast<uint32_t>(magic[1]) << 8
        | static_cast<uint32_t>(magic[2]) << 16 | static_cast<uint32_t>(magic[3]) << 24;
    if (word != kAreaMagic)
        return false;
    {
        // The lock is held for the compare only.
        CSystemSettings& settings = GetSystemSettings();
        plat::LockGuard guard(settings.lock);
        // A file that checks out but whose digest differs from the one the system data keep for
        // the slot is rejected as unreadable.
        if (!settings.MatchAreaDataDigest(slot, digest))
            return false;
    }
    uint8_t identifier[8];
    uint8_t length = 0;
    uint8_t levels[12] = {};
    uint8_t skipped[48];
    // The layout after the magic: 8 identifier bytes, a length byte, that many name bytes, 12
    // level bytes, 48 skipped bytes and the flags byte. Any short read rejects the file.
    if (file.Read(identifier, 8) != 8 || file.Read(&length, 1) != 1 || file.Read(out.name, length) != length
        || file.Read(levels, 12) != 12 || file.Read(skipped, 48) != 48 || file.Read(&out.flags, 1) != 1)
        return false;
    // The length is at most 255, so the terminator always fits in the 256-byte name.
    out.name[length] = '\0';
    int32_t sum = 0;
    for (uint8_t level : levels)
        sum += level;
    // Integer division over all 12 bytes: levels that add up to 100 give 8.
    out.averageLevel = sum / 12;
    return true;
}

// The file's modification time in local time by text 373; text 539 for a negative time.
void FormatDate(const std::string& path, char* cell, size_t size)
{
    struct stat st {};
    struct tm local {};
    if (::stat(path.c_str(), &st) != 0 || st.st_mtime < 0 || localtime_r(&st.st_mtime, &local) == nullptr) {
        std::snprintf(cell, size, "%s", Text(539));
        return;
    }
    // tm_year counts from 1900 and tm_mon from 0, so both are adjusted before the five fields go
    // to format text 373.
    std::snprintf(cell, size, Text(373), local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour,
                  local.tm_min);
}

} // namespace

void SetHostedAreaSlot(int32_t slot)
{
    g_hostedSlot.store(slot);
}

int32_t GetHostedAreaSlot()
{
    return g_hostedSlot.load();
}

void RefreshEditorSlotDialogs(int32_t oldSlot, int32_t newSlot)
{
    SetHostedAreaSlot(newSlot);
    // Both the slot that stopped being hosted and the one now hosted are rescanned in every open
    // slot dialog, so each row shows its new hosted state.
    for (CAreaSlotDialog* dialog : { static_cast<CAreaSlotDialog*>(g_pAreaLoadDialog),
                                     static_cast<CAreaSlotDialog*>(g_pAreaSaveDialog) }) {
        if (dialog == nullptr)
            continue;
        dialog->QueueSlotRefresh(oldSlot);
        dialog->QueueSlotRefresh(newSlot);
    }
}

CAreaSlotDialog::CAreaSlotDialog(CWindowBase* ownerWindow)
{
    owner = ownerWindow;
    // Published by the interface thread: here from the open control window, and by the window's own
    // start and stop through its editor hook.
    if (g_pServerControlWindow != nullptr)
        SetHostedAreaSlot(g_pServerControlWindow->areaSlot);
    closeBoxShown = 1;
    closeBoxArmed = 0;
    closeBoxActive = 1;
    // The list has 14 rows.
    slotList = CreateListView(this, 10, 20, 14);
    // The columns add up to 406 units, inside the 450-wide dialog opened by OpenSlotDialog.
    const float widths[4] = { 30, 176, 40, 160 };
    for (int32_t c = 0; c < 4; ++c)
        slotList->AddColumn(widths[c], Text(98 + c));
    for (int32_t i = 0; i < kSlotCount; ++i) {
        std::snprintf(rowNumbers[i], sizeof rowNumbers[i], "%d", static_cast<uint8_t>(i + 1));
        slotList->AddRow(rowNumbers[i], 0);
        // Rows start out unselectable; ScanSlot decides each row's selectability.
        slotList->SetRowSelectable(i, 0);
    }
    firstButton = CreateButton(this, 50, 280, 100, 20);
    deleteButton = CreateButton(this, 180, 280, 100, 20);
    deleteButton->caption = Text(306);
    closeButton = CreateButton(this, 310, 280, 100, 20);
    closeButton->caption = Text(105);
}

CAreaSlotDialog::~CAreaSlotDialog()
{
    // The worker is stopped before the members it scans into are destroyed.
    rescan.Stop();
}

void CAreaSlotDialog::StartWorker()
{
    rescan.Start([this](int32_t slot) { ScanSlot(slot); });
}

void CAreaSlotDialog::ReleaseControls()
{
    // The worker is stopped before the controls go, because ScanSlot writes into slotList.
    rescan.Stop();
    CDialogWindow::ReleaseControls();
}

void CAreaSlotDialog::QueueSlotRefresh(int32_t slot)
{
    // Out-of-range slots are ignored. When the worker accepts the slot, the row is updated later
    // through TakeRescannedRows; otherwise it is scanned and handled here on the calling thread.
    if (slot < 0 || slot >= kSlotCount || rescan.Queue(slot))
        return;
    ScanSlot(slot);
    AfterRowChanged(slot);
}

void CAreaSlotDialog::TakeRescannedRows()
{
    for (int32_t slot : rescan.TakeRescanned())
        AfterRowChanged(slot);
}

void CAreaSlotDialog::AfterRowChanged(int32_t slot)
{
    // The scan lock is taken before the list lock; DeleteSelected's scan comes in through ScanSlot
    // without it.
    plat::LockGuard scan(scanLock);
    bool selected = false;
    {
        plat::LockGuard list(slotList->lock);
        if (slotList->selectedRow == slot) {
            slotList->selectedRow = -1;
            selected = true;
        }
    }
    // Nothing happens unless the changed row was the selected one. A selected row loses its
    // selection, the buttons are updated and any open message box is closed.
    if (!selected)
        return;
    UpdateButtons();
    if (messageBoxChild != nullptr)
        messageBoxChild->Close();
}

int32_t CAreaSlotDialog::SelectedSlot()
{
    plat::LockGuard list(slotList->lock);
    const int32_t row = slotList->selectedRow;
    // The row is read under the list lock because the worker may be changing it; -1 means no valid
    // selection.
    return row >= 0 && row < kSlotCount ? row : -1;
}

int32_t CAreaSlotDialog::SlotState(int32_t slot)
{
    plat::LockGuard list(slotList->lock);
    // 0 for no file or an out-of-range slot, 1 for an unreadable file or any file in the save
    // dialog, and 2 for a readable file in the load dialog.
    return slot >= 0 && slot < kSlotCount ? slotStates[slot] : 0;
}

void CAreaSlotDialog::ShowRow(int32_t slot, const char* name, const char* level, const char* date, bool selectable,
                              int32_t state, int32_t flagByte)
{
    plat::LockGuard list(slotList->lock);
    // The texts are copied into the dialog's per-slot buffers, and the cells are given those
    // buffers.
    std::snprintf(names[slot], sizeof names[slot], "%s", name);
    std::snprintf(levels[slot], sizeof levels[slot], "%s", level);
    std::snprintf(dates[slot], sizeof dates[slot], "%s", date);
    // A negative flag byte shows the name as plain text; otherwise the name cell carries the tag
    // icon, shown according to bit 0.
    if (flagByte >= 0)
        slotList->SetCellImage(slot, 1, 12, 14, kTagUv[0], kTagUv[1], kTagUv[2], kTagUv[3], names[slot],
                               static_cast<uint8_t>(flagByte & 1));
    else
        slotList->SetCellText(slot, 1, names[slot]);
    slotList->SetCellText(slot, 2, levels[slot]);
    slotList->SetCellText(slot, 3, dates[slot]);
    slotList->SetRowSelectable(slot, selectable ? 1 : 0);
    slotStates[slot] = state;
}

void CAreaSlotDialog::ScanSlot(int32_t slot)
{
    if (slot < 0 || slot >= kSlotCount)
        return;
    const bool load = IsLoadDialog();
    // The slot check runs only for the load dialog; the save dialog never treats a slot as
    // read-only.
    const bool readOnly = load && RunAreaSlotCheck(slot) != 0;
    const std::string path = GetAreaDataPath(slot);
    CCheckedFile file;
    if (!file.Open(path, 0)) {
        // An empty slot can be chosen only in the save dialog.
        ShowRow(slot, Text(375), "", "", !load, 0, -1);
        return;
    }
    SlotHead head;
    const bool readable = ReadHead(file, slot, head);
    file.Close();
    char date[256];
    FormatDate(path, date, sizeof date);
    // An unreadable file cannot be loaded, but the save dialog lets it be overwritten and shows
    // its date.
    if (!readable) {
        if (load)
            ShowRow(slot, Text(371), "", "", false, 1, -1);
        else
            ShowRow(slot, Text(108), "", date, true, 1, -1);
        return;
    }
    const int32_t state = load ? 2 : 1;
    // The hosted slot and read-only slots are shown without their name and are not selectable,
    // even when their head is readable.
    if (GetHostedAreaSlot() == slot) {
        ShowRow(slot, Text(172), "", "", false, state, -1);
    } else if (readOnly) {
        ShowRow(slot, Text(372), "", "", false, state, -1);
    } else {
        char level[8];
        std::snprintf(level, sizeof level, Text(374), head.averageLevel);
        ShowRow(slot, head.name, level, date, true, state, head.flags);
    }
}

void CAreaSlotDialog::OnControlDoubleClick(CControl*)
{
}

void CAreaSlotDialog::Refuse(int32_t text, int32_t value)
{
    ShowMessageBox(this, Text(113), Text(text), value, MESSAGE_BOX_OK);
}

void CAreaSlotDialog::RefreshConsoleSlot(int32_t slot)
{
    if (CAreaSlotListWindow* list = g_pAreaSlotListWindow)
        list->QueueSlotRefresh(slot);
}

void CAreaSlotDialog::DeleteSelected()
{
    const int32_t slot = SelectedSlot();
    if (slot < 0)
        return;
    // The checks run in a fixed order: save directory, write protection, system data, then whether
    // the slot is hosted. The first failure shows its message and stops the delete.
    if (!SaveDirExists() && !CreateSaveDir())
        return Refuse(258, -1);
    if (IsWriteProtected(slot))
        return Refuse(259, -1);
    CSystemSettings& settings = GetSystemSettings();
    {
        plat::LockGuard guard(settings.lock);
        if (!IsSystemDataValid())
            return Refuse(260, -1);
    }
    if (GetHostedAreaSlot() == slot)
        return Refuse(369, -1);
    bool removed = true;
    {
        plat::LockGuard guard(settings.lock);
        // The digests are cleared and the file removed under one lock. A file that does not exist
        // counts as removed.
        settings.ClearSlotDigests(slot);
        const std::string path = GetAreaDataPath(slot);
        struct stat st {};
        if (::stat(path.c_str(), &st) == 0 && std::remove(path.c_str()) != 0)
            removed = false;
    }
    // The settings are saved even if the remove failed, because the digests have already been
    // cleared.
    const bool saved = settings.Save() != 0;
    // The row is rescanned before any refusal is shown, so it already shows the slot's current
    // state.
    ScanSlot(slot);
    UpdateButtons();
    RefreshConsoleSlot(slot);
    // The row shows the slot as it is; a failure is not passed over in silence.
    if (!removed)
        Refuse(259, -1);
    else if (!saved)
        Refuse(260, -1);
}

void CAreaSlotDialog::OpenSlotDialog(float height, const char* caption)
{
    OpenCentredDialog(this, RunningPhase, 450, height, caption);
    FocusFirstControl();
}

void CAreaSlotDialog::RunningPhase(CWindowBase* window)
{
    auto* self = static_cast<CAreaSlotDialog*>(window);
    // Rows the worker has rescanned are handled on this thread before the close box, the focus and
    // the drawing.
    self->TakeRescannedRows();
    self->UpdateCloseBox();
    self->FocusNextControl();
    self->Draw();
}
