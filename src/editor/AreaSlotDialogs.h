#pragma once
// The editor's two slot dialogs: the load dialog reads a slot's area into the editor, the save
// dialog writes the edited area into a slot; both delete slots. They show the 100 save slots with
// each area's name, average level and file date, filled by a worker that reads the head of every
// file so that the dialog opens at once.
//
// Threads: the worker only reads files and writes row cells under the list view's lock; the slots
// it read again are handed to the interface thread, which clears a selection on them, updates the
// buttons and closes an open box. Locks in order: scan lock, queue lock.
#include "platform/Thread.h"
#include "ui/common/SlotRescanQueue.h"
#include "ui/window/WindowBase.h"

#include <cstdint>

class CButton;
class CListView;

class CAreaSlotDialog : public CDialogWindow {
public:
    static constexpr int32_t kSlotCount = 100;

    explicit CAreaSlotDialog(CWindowBase* ownerWindow);
    ~CAreaSlotDialog() override;

    void OnControlDoubleClick(CControl* control) override;
    void ReleaseControls() override;
    void Draw() override { DrawStandard(); }

    // Slots outside 0..99 are ignored. While the worker runs the slot is queued for it; otherwise it
    // is read at once and, when selected, loses its selection.
    void QueueSlotRefresh(int32_t slot);
    // Reads one slot's head into its row (worker, or interface thread once the worker ended).
    void ScanSlot(int32_t slot);
    virtual void UpdateButtons() = 0;
    void DeleteSelected();
    int32_t SelectedSlot();
    int32_t SlotState(int32_t slot);
    bool IsScanRunning() const { return rescan.IsRunning(); }

    CListView* slotList = nullptr;
    CButton* firstButton = nullptr;
    CButton* deleteButton = nullptr;
    CButton* closeButton = nullptr;
    char rowNumbers[kSlotCount][4] = {};
    char names[kSlotCount][256] = {};
    char levels[kSlotCount][4] = {};
    char dates[kSlotCount][256] = {};
    int32_t slotStates[kSlotCount] = {};
    plat::RecursiveLock scanLock;
    CSlotRescanQueue rescan { scanLock, kSlotCount };

protected:
    // Load dialog: unreadable rows are not selectable and show text 371; read-only files show 372.
    virtual bool IsLoadDialog() const = 0;
    void StartWorker();
    void OpenSlotDialog(float height, const char* caption);
    // Interface thread, every frame: the rows the worker read again.
    void TakeRescannedRows();
    void AfterRowChanged(int32_t slot);
    // The console's slot list reads the slot again (when it is open).
    static void RefreshConsoleSlot(int32_t slot);
    void Refuse(int32_t text, int32_t value);

private:
    static void RunningPhase(CWindowBase* window);
    void ShowRow(int32_t slot, const char* name, const char* level, const char* date, bool selectable, int32_t state,
                 int32_t flagByte);
};

class CAreaLoadDialog : public CAreaSlotDialog {
public:
    explicit CAreaLoadDialog(CWindowBase* ownerWindow);
    ~CAreaLoadDialog() override;
    void OnControl(CControl* control) override;
    void OnMessageBoxResult(uint8_t button, int32_t value) override;
    void OnControlDoubleClick(CControl* control) override;
    void Open() override;
    void UpdateButtons() override;
    void LoadSelected();

protected:
    bool IsLoadDialog() const override { return true; }
};

class CAreaSaveDialog : public CAreaSlotDialog {
public:
    explicit CAreaSaveDialog(CWindowBase* ownerWindow);
    ~CAreaSaveDialog() override;
    void OnControl(CControl* control) override;
    void OnMessageBoxResult(uint8_t button, int32_t value) override;
    void OnControlDoubleClick(CControl* control) override;
    void Open() override;
    void UpdateButtons() override;
    void SaveSelected();

protected:
    bool IsLoadDialog() const override { return false; }
};

extern CAreaLoadDialog* g_pAreaLoadDialog;
extern CAreaSaveDialog* g_pAreaSaveDialog;

void OpenAreaLoadDialog(CWindowBase* owner);
void OpenAreaSaveDialog(CWindowBase* owner);
bool AreaSaveDialogExists();

// The slot the server control window hosts, -1 for none. The interface thread publishes it; the
// dialogs' workers read it.
void SetHostedAreaSlot(int32_t slot);
int32_t GetHostedAreaSlot();
// The control window's start and stop: the hosted slot changes and both slots are read again.
void RefreshEditorSlotDialogs(int32_t oldSlot, int32_t newSlot);
