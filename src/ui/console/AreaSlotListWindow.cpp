/*
 * Lists the 100 area save slots in a list view and starts the one the operator picks. The
 * constructor builds the rows and controls and starts the rescan worker, which calls ScanSlot for
 * each slot. ScanSlot reads a slot's header through ReadHeader without holding the list lock, then
 * writes the entry and its cells under that lock, where ShowHeader decides whether the row can be
 * selected. On the interface thread, RunningPhase drops any selection on rows the worker re-read,
 * and UpdateButtons makes the open button follow the selection. OpenSelected checks the slot
 * again, writes the password choice into the save file and hands the slot to the owner's
 * StartArea.
 */
#include "ui/console/AreaSlotListWindow.h"

#include "area/AreaData.h"
#include "area/SaveFiles.h"
#include "data/CheckedFile.h"
#include "data/SystemSettings.h"
#include "data/TextTable.h"
#include "ui/boxes/MessageBox.h"
#include "ui/console/ControlWindowCalls.h"
#include "ui/console/DialogPlacement.h"
#include "ui/controls/Button.h"
#include "ui/controls/EditBox.h"
#include "ui/controls/Label.h"
#include "ui/controls/ListView.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>
#include <sys/stat.h>

CAreaSlotListWindow* g_pAreaSlotListWindow = nullptr;

namespace {

// Consecutive text indices name the list columns: kTextHeaders + c for c = 0..3 gives texts 98 to
// 101.
constexpr int32_t kTextHeaders = 98;
constexpr int32_t kTextPasswordCheck = 102;
constexpr int32_t kTextPasswordLabel = 103;
constexpr int32_t kTextOpen = 104;
constexpr int32_t kTextClose = 105;
constexpr int32_t kTextCaption = 106;
constexpr int32_t kTextDamaged = 108;
constexpr int32_t kTextInEditor = 109;
constexpr int32_t kTextNotPlayable = 110;
constexpr int32_t kTextNotWritable = 111;
constexpr int32_t kTextEmpty = 112;
constexpr int32_t kTextBoxTitle = 113;
constexpr int32_t kTextEditorBusy = 114;
constexpr int32_t kTextNoPassword = 115;
constexpr int32_t kTextCheckFailed = 116; // 116-118 for check results 1-3
constexpr int32_t kTextDateFormat = 373;
constexpr int32_t kTextNoDate = 539;

constexpr uint32_t kAreaMagic = 0x41455241; // "AREA" read little-endian
// The lock icon (352, 320)-(365, 335) of the interface atlas.
constexpr float kLockUv[4] = { 0.6875f, 0.625f, 0.712890625f, 0.654296875f };

// Shared between the editor and the worker thread; ShowHeader and OpenSelected both compare it
// with the slot being handled.
std::atomic<int32_t> g_editorOpenSlot { -1 };
// While this is null, RunAreaSlotCheck falls back to CheckAreaSlotWritable.
std::atomic<AreaSlotCheck> g_slotCheck { nullptr };

// A missing text table entry becomes an empty string, so snprintf, labels and captions are never
// given a null pointer.
const char* Text(int32_t n)
{
    const char* text = GetText(n);
    return text != nullptr ? text : "";
}

// Truncates to the array size and always terminates; a 300-character text copied into the 256-byte
// nameCell keeps 255 characters.
template <size_t N>
void CopyCell(char (&cell)[N], const char* text)
{
    std::snprintf(cell, N, "%s", text);
}

// The header fields the list shows, read from a file whose digest the settings vouch for.
bool ReadHeader(CCheckedFile& file, int32_t slot, SlotEntry& out, uint8_t& averageLevel)
{
    // The digest must first verify against the file's contents. The digest that was read is then
    // compared with the one the settings hold for this slot.
    uint8_t digest[16] = {};
    if (!file.VerifyDigest() || !file.ReadDigest(digest))
        return false;
    uint8_t magic[4] = {};
    if (file.Read(magic, 4) != 4)
        return false;
    // The four bytes are assembled little-endian, so the comparison does not depend on the host's
    // byte order.
    const uint32_t word = static_cast<uint32_t>(magic[0]) | static_cast<uint32_t>(magic[1]) << 8
        | static_cast<uint32_t>(magic[2]) << 16 | static_cast<uint32_t>(magic[3]) << 24;
    if (word != kAreaMagic)
        return false;
    {
        // The settings are shared, so the digest match runs under their lock, which is released
        // before the rest of the header is read.
        CSystemSettings& settings = GetSystemSettings();
        plat::LockGuard guard(settings.lock);
        if (!settings.MatchAreaDataDigest(slot, digest))
            return false;
    }
    // After the magic the header holds 8 skipped bytes, a name length byte, the name, 12 level
    // bytes, 48 skipped bytes, one flags byte and a 9-byte password.
    uint8_t identifier[8];
    uint8_t length = 0;
    file.Read(identifier, 8);
    file.Read(&length, 1);
    // A length byte is at most 255, so the terminator written at name[length] stays inside the
    // 256-byte name.
    file.Read(out.name, length);
    out.name[length] = '\0';
    uint8_t levels[12] = {};
    file.Read(levels, 12);
    int32_t sum = 0;
    for (uint8_t level : levels)
        sum += level;
    // This is the integer mean of the 12 levels: levels summing to 150 give 12, because 12.5 is
    // truncated. The sum is at most 12 * 255 = 3060.
    averageLevel = static_cast<uint8_t>(sum / 12);
    uint8_t experience[48];
    file.Read(experience, 48);
    file.Read(&out.flags, 1);
    file.Read(out.password, 9);
    // The ninth byte is replaced by the terminator, so at most 8 password characters are kept.
    out.password[8] = '\0';
    return true;
}

// The file's modification time in local time by text 373, or text 539.
void FormatDate(const char* path, char* cell, size_t size)
{
    // If either the stat or the local-time conversion fails, the cell gets the no-date text.
    struct stat st {};
    struct tm local {};
    if (::stat(path, &st) != 0 || localtime_r(&st.st_mtime, &local) == nullptr) {
        std::snprintf(cell, size, "%s", Text(kTextNoDate));
        return;
    }
    // The format text receives year, month, day, hour and minute in that order. tm_year counts
    // from 1900 and tm_mon from 0, hence the two corrections.
    std::snprintf(cell, size, Text(kTextDateFormat), local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                  local.tm_hour, local.tm_min);
}

} // namespace

void SetEditorOpenSlot(int32_t slot)
{
    g_editorOpenSlot.store(slot);
}

int32_t GetEditorOpenSlot()
{
    return g_editorOpenSlot.load();
}

void SetAreaSlotCheck(AreaSlotCheck check)
{
    g_slotCheck.store(check);
}

int32_t RunAreaSlotCheck(int32_t slot)
{
    const AreaSlotCheck check = g_slotCheck.load();
    // ShowHeader treats any nonzero result as not writable, while OpenSelected only names results
    // 1 to 3.
    return check != nullptr ? check(slot) : CheckAreaSlotWritable(slot);
}

// Registers itself globally before building anything. Each row starts with only its number and is
// not selectable; the worker fills the other cells.
CAreaSlotListWindow::CAreaSlotListWindow(CWindowBase* ownerWindow)
{
    g_pAreaSlotListWindow = this;
    owner = ownerWindow;
    closeBoxShown = 1;
    closeBoxArmed = 0;
    closeBoxActive = 1;
    slotList = CreateListView(this, 10, 20, 13);
    const float widths[4] = { 30, 176, 40, 160 };
    for (int32_t c = 0; c < 4; ++c)
        slotList->AddColumn(widths[c], Text(kTextHeaders + c));
    for (int32_t i = 0; i < kSlotCount; ++i) {
        const auto number = static_cast<uint8_t>(i + 1);
        // numberText holds up to three digits and the terminator, which is enough for 100.
        std::snprintf(slots[i].numberText, sizeof slots[i].numberText, "%d", number);
        slotList->AddRow(slots[i].numberText, 0);
        slotList->SetRowSelectable(i, 0);
    }
    // The password controls start disabled, and UpdateButtons keeps them disabled and empty.
    passwordCheck = CreateCheckBox(this, 10, 263);
    passwordCheck->label = Text(kTextPasswordCheck);
    passwordCheck->enabled = 0;
    passwordLabel = CreateLabel(this, 280, 263, Text(kTextPasswordLabel), 0xFFFFFFFF, 1);
    passwordLabel->enabled = 0;
    passwordEdit = CreateAlnumEditBox(this, 350, 260, 8, 0, 20);
    passwordEdit->enabled = 0;
    openButton = CreateButton(this, 90, 300, 100, 20);
    openButton->caption = Text(kTextOpen);
    closeButton = CreateButton(this, 250, 300, 100, 20);
    closeButton->caption = Text(kTextClose);
    // The worker calls ScanSlot for each slot on its own thread, so the dialog can appear before
    // any file has been read.
    rescan.Start([this](int32_t slot) { ScanSlot(slot); });
    // No row is selected yet, so this leaves the open button disabled.
    UpdateButtons();
}

CAreaSlotListWindow::~CAreaSlotListWindow()
{
    // The worker is stopped before the entries and the list view it writes to are destroyed.
    rescan.Stop();
    if (g_pAreaSlotListWindow == this)
        g_pAreaSlotListWindow = nullptr;
}

void CAreaSlotListWindow::ReleaseControls()
{
    // Stopping the worker here keeps it from writing into the list view after the base class
    // releases the controls.
    rescan.Stop();
    CDialogWindow::ReleaseControls();
}

void CAreaSlotListWindow::ServeQueue(int32_t position)
{
    rescan.Serve(position);
}

void CAreaSlotListWindow::QueueSlotRefresh(int32_t slot)
{
    // Queue returns true when the running worker has taken the slot. Otherwise the slot is read
    // here on the calling thread, and its selection is dropped at once.
    if (slot < 0 || slot >= kSlotCount || rescan.Queue(slot))
        return;
    ScanSlot(slot);
    ClearSelectionIfRow(slot);
}

void CAreaSlotListWindow::TakeRescannedRows()
{
    // Rows the worker re-read may now show different content, so a selection on any of them is
    // cleared.
    for (int32_t slot : rescan.TakeRescanned())
        ClearSelectionIfRow(slot);
}

void CAreaSlotListWindow::ClearSelectionIfRow(int32_t slot)
{
    // The scan lock is taken before the list lock, as the lock order requires. scanLock is
    // recursive, so UpdateButtons can take it again; it runs after the list lock is released.
    plat::LockGuard scan(scanLock);
    bool cleared = false;
    {
        plat::LockGuard list(slotList->lock);
        if (slotList->selectedRow == slot) {
            slotList->selectedRow = -1;
            cleared = true;
        }
    }
    if (cleared)
        UpdateButtons();
}

int32_t CAreaSlotListWindow::SelectedSlot()
{
    plat::LockGuard list(slotList->lock);
    const int32_t row = slotList->selectedRow;
    // Any row outside 0..99, including -1 for no selection, becomes -1.
    return row >= 0 && row < kSlotCount ? row : -1;
}

SlotEntry CAreaSlotListWindow::GetEntry(int32_t slot)
{
    plat::LockGuard list(slotList->lock);
    // Returns a copy, so the caller's entry stays consistent after the lock is released. A slot
    // out of range gives a default entry with valid 0.
    return slot >= 0 && slot < kSlotCount ? slots[slot] : SlotEntry {};
}

void CAreaSlotListWindow::ScanSlot(int32_t slot)
{
    if (slot < 0 || slot >= kSlotCount)
        return;
    const std::string path = GetAreaDataPath(slot);
    // The check runs before the file is opened and outside any lock.
    const int32_t check = RunAreaSlotCheck(slot);
    CCheckedFile file;
    // With no file, the row shows the empty text, gets a blank level and date, cannot be selected
    // and is marked not valid.
    if (!file.Open(path, 0)) {
        plat::LockGuard list(slotList->lock);
        SlotEntry& e = slots[slot];
        e.valid = 0;
        CopyCell(e.nameCell, Text(kTextEmpty));
        e.levelCell[0] = e.dateCell[0] = '\0';
        slotList->SetCellText(slot, 1, e.nameCell);
        slotList->SetCellText(slot, 2, e.levelCell);
        slotList->SetCellText(slot, 3, e.dateCell);
        slotList->SetRowSelectable(slot, 0);
        return;
    }
    SlotEntry read;
    uint8_t averageLevel = 0;
    // The header is read without the list lock, so drawing is not held up by file reads; only the
    // result is written under the lock.
    const bool counts = ReadHeader(file, slot, read, averageLevel);
    file.Close();
    if (counts) {
        // The average is padded to two places: 7 gives "  7", and the largest value, 255, gives "
        // 255", which fills all 5 bytes of levelCell including the terminator.
        std::snprintf(read.levelCell, sizeof read.levelCell, " %2d", averageLevel);
        FormatDate(path.c_str(), read.dateCell, sizeof read.dateCell);
    }
    plat::LockGuard list(slotList->lock);
    SlotEntry& e = slots[slot];
    if (!counts) {
        // A damaged or foreign file keeps whatever the row could do before.
        CopyCell(e.nameCell, Text(kTextDamaged));
        e.levelCell[0] = e.dateCell[0] = '\0';
        slotList->SetCellText(slot, 1, e.nameCell);
        slotList->SetCellText(slot, 2, e.levelCell);
        slotList->SetCellText(slot, 3, e.dateCell);
        return;
    }
    // The list lock taken above is still held here, as ShowHeader requires.
    ShowHeader(slot, read, check);
}

void CAreaSlotListWindow::ShowHeader(int32_t slot, const SlotEntry& read, int32_t check)
{
    SlotEntry& e = slots[slot];
    std::memcpy(e.name, read.name, sizeof e.name);
    e.flags = read.flags;
    std::memcpy(e.password, read.password, sizeof e.password);
    // The first matching reason wins: the slot open in the editor, then flag bit 1 clear, then a
    // nonzero slot check. A slot that is open in the editor and also not playable shows the
    // in-editor text.
    int32_t refusal = 0;
    if (GetEditorOpenSlot() == slot)
        refusal = kTextInEditor;
    else if ((read.flags & 2) == 0)
        refusal = kTextNotPlayable;
    else if (check != 0)
        refusal = kTextNotWritable;
    if (refusal != 0) {
        CopyCell(e.nameCell, Text(refusal));
        e.levelCell[0] = e.dateCell[0] = '\0';
        slotList->SetCellText(slot, 1, e.nameCell);
        slotList->SetRowSelectable(slot, 0);
    } else {
        CopyCell(e.nameCell, read.name);
        CopyCell(e.levelCell, read.levelCell);
        CopyCell(e.dateCell, read.dateCell);
        // The name cell gets the 12 by 14 lock image, with the password bit, flag bit 0, passed
        // along with it.
        slotList->SetCellImage(slot, 1, 12, 14, kLockUv[0], kLockUv[1], kLockUv[2], kLockUv[3], e.nameCell,
                               static_cast<uint8_t>(read.flags & 1));
        slotList->SetRowSelectable(slot, 1);
    }
    slotList->SetCellText(slot, 2, e.levelCell);
    slotList->SetCellText(slot, 3, e.dateCell);
    // Any header that was read successfully marks the entry valid, whether or not the row was
    // refused.
    e.valid = 1;
}

void CAreaSlotListWindow::UpdateButtons()
{
    // Taken first to keep the scan-then-list lock order; SelectedSlot and GetEntry each take the
    // list lock separately.
    plat::LockGuard scan(scanLock);
    const int32_t slot = SelectedSlot();
    // The open button needs a selected row whose last scan produced a readable header.
    const bool valid = slot >= 0 && GetEntry(slot).valid != 0;
    openButton->enabled = valid ? 1 : 0;
    passwordLabel->enabled = 0;
    passwordCheck->enabled = 0;
    passwordCheck->ticked = 0;
    passwordEdit->enabled = 0;
    passwordEdit->ClearText();
}

void CAreaSlotListWindow::OnControl(CControl* control)
{
    if (control == closeButton) {
        Close();
    } else if (control == openButton) {
        OpenSelected();
    } else if (control == slotList) {
        UpdateButtons();
    }
}

void CAreaSlotListWindow::OnControlDoubleClick(CControl* control)
{
    if (control == slotList)
        OpenSelected();
}

void CAreaSlotListWindow::OnControlConfirm(CControl* control)
{
    // A confirm acts like a double click, so it opens a slot only when the list is the control.
    OnControlDoubleClick(control);
}

void CAreaSlotListWindow::OpenSelected()
{
    const int32_t slot = SelectedSlot();
    if (slot < 0)
        return;
    // Checked again here, because the editor may have opened the slot after the row was scanned.
    if (GetEditorOpenSlot() == slot) {
        ShowMessageBox(this, Text(kTextBoxTitle), Text(kTextEditorBusy), 0, MESSAGE_BOX_OK);
        return;
    }
    const bool withPassword = passwordCheck->ticked != 0;
    const std::string password = withPassword ? passwordEdit->text : std::string();
    if (withPassword && password.empty()) {
        ShowMessageBox(this, Text(kTextBoxTitle), Text(kTextNoPassword), 0, MESSAGE_BOX_OK);
        return;
    }
    const int32_t check = RunAreaSlotCheck(slot);
    // Results 1 to 3 map to texts 116 to 118, so a check result of 2 shows text 117. Any other
    // result passes this step.
    if (check >= 1 && check <= 3) {
        ShowMessageBox(this, Text(kTextBoxTitle), Text(kTextCheckFailed + check - 1), 0, MESSAGE_BOX_OK);
        return;
    }
    // The password setting goes into the save file before the start; a file that does not load is
    // left alone and the start reports the load error.
    CAreaData area;
    if (area.LoadAreaData(slot)) {
        if (withPassword) {
            // Bit 0 records that an entry password is set.
            area.flags = static_cast<uint8_t>(area.flags | 1);
            area.SetEntryPassword(password.c_str());
        } else {
            area.flags = static_cast<uint8_t>(area.flags & ~1);
        }
        if (!area.SaveAreaData(slot)) {
            // Starting would host an area whose file no longer says what the operator chose.
            const std::string& why = area.GetLoadFailure();
            // Falls back to the first check-failed text when the area gives no reason.
            ShowMessageBox(this, Text(kTextBoxTitle), why.empty() ? Text(kTextCheckFailed) : why.c_str(), 0,
                           MESSAGE_BOX_OK);
            return;
        }
    }
    // The owner's interface is resolved before Close, and StartArea is called after it; the
    // password pointer comes from the local string, which lives through the call.
    auto* calls = dynamic_cast<IControlWindowCalls*>(owner);
    Close();
    if (calls != nullptr)
        calls->StartArea(slot, withPassword ? password.c_str() : nullptr);
}

void CAreaSlotListWindow::Close()
{
    CDialogWindow::Close();
}

void CAreaSlotListWindow::RunningPhase(CWindowBase* window)
{
    // Runs each frame on the interface thread: the selection cleanup for rescanned rows comes
    // first, then the close box, focus and drawing.
    auto* self = static_cast<CAreaSlotListWindow*>(window);
    self->TakeRescannedRows();
    self->UpdateCloseBox();
    self->FocusNextControl();
    self->Draw();
}

void CAreaSlotListWindow::Open()
{
    // Opens a 450 by 360 dialog, centred, with RunningPhase as its per-frame step.
    OpenCentredDialog(this, RunningPhase, 450, 360, Text(kTextCaption));
    FocusFirstControl();
}

CAreaSlotListWindow* CreateAreaSlotListWindow(CWindowBase* owner)
{
    return MakeDialogChild<CAreaSlotListWindow>(owner);
}
