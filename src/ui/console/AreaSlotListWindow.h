#pragma once
// The dialog from which the operator picks the saved area to open: the 100 save slots with each
// area's name, average level and file date. A worker reads the slot headers in order so that the
// dialog opens at once; the editor's file operations queue single slots to be read again.
//
// Locks, in this order: the scan lock, then the queue lock; the list view's own lock is taken by
// ScanSlot for every cell and by the interface while it draws. The worker never holds the scan lock
// while it reads a slot, and it leaves the selection and the buttons to the interface thread.
#include "platform/Thread.h"
#include "ui/common/SlotRescanQueue.h"
#include "ui/window/WindowBase.h"

#include <cstdint>

class CAlnumEditBox;
class CButton;
class CCheckBox;
class CLabel;
class CListView;

struct SlotEntry {
    int32_t valid = 0;
    char name[256] = {};
    uint8_t flags = 0; // bit 0: an entry password is set; bit 1: every world is playable
    char password[9] = {};
    char numberText[4] = {};
    char nameCell[256] = {};
    char levelCell[5] = {};
    char dateCell[259] = {};
};

class CAreaSlotListWindow : public CDialogWindow {
public:
    static constexpr int32_t kSlotCount = 100;

    // Makes the controls and starts the worker; the owner (the control window) opens it.
    explicit CAreaSlotListWindow(CWindowBase* ownerWindow);
    ~CAreaSlotListWindow() override;

    void OnControl(CControl* control) override;
    void OnControlDoubleClick(CControl* control) override;
    void OnControlConfirm(CControl* control) override;
    void Close() override;
    void Open() override;
    // Stops the worker before the controls go.
    void ReleaseControls() override;
    void Draw() override { DrawStandard(); }

    // Slots outside 0..99 are ignored. While the worker runs the slot is queued; otherwise it is
    // read at once.
    void QueueSlotRefresh(int32_t slot);
    // The open button follows the selected row; the password controls always end disabled and
    // empty: entry passwords cannot be set from this dialog.
    void UpdateButtons();
    void OpenSelected();
    // Reads one slot's header into its entry and row (worker, or interface once the worker ended).
    void ScanSlot(int32_t slot);

    bool IsWorkerRunning() const { return rescan.IsRunning(); }
    // The worker's part of the queue at its position: each queued slot below it is read again once
    // and left for the interface thread's selection check; the rest are read in order anyway.
    void ServeQueue(int32_t position);
    // A copy of the entry taken under the list's lock.
    SlotEntry GetEntry(int32_t slot);

    CLabel* passwordLabel = nullptr;
    CListView* slotList = nullptr;
    CButton* openButton = nullptr;
    CButton* closeButton = nullptr;
    CAlnumEditBox* passwordEdit = nullptr;
    CCheckBox* passwordCheck = nullptr;
    SlotEntry slots[kSlotCount];
    plat::RecursiveLock scanLock;
    CSlotRescanQueue rescan { scanLock, kSlotCount };

private:
    static void RunningPhase(CWindowBase* window);
    // Interface thread: a re-read selected row loses its selection.
    void TakeRescannedRows();
    void ClearSelectionIfRow(int32_t slot);
    int32_t SelectedSlot();
    // Writes a header that counts into the entry and the row (the caller holds the list's lock).
    void ShowHeader(int32_t slot, const SlotEntry& read, int32_t check);
};

// Set by the constructor and cleared by the destructor.
extern CAreaSlotListWindow* g_pAreaSlotListWindow;

// Makes the dialog as the owner's dialog child; the owner opens it with the focus.
CAreaSlotListWindow* CreateAreaSlotListWindow(CWindowBase* owner);

// The save slot the area editor has open, -1 when none (or no editor window). The editor writes it;
// the slot list's worker reads it from its own thread.
void SetEditorOpenSlot(int32_t slot);
int32_t GetEditorOpenSlot();

// The slot check the list, the start and the editor's load dialog use (CheckAreaSlotWritable unless a
// test replaces it; a null hook restores it). The workers call it from their own threads.
using AreaSlotCheck = int32_t (*)(int32_t slot);
void SetAreaSlotCheck(AreaSlotCheck check);
int32_t RunAreaSlotCheck(int32_t slot);
