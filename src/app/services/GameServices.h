#pragma once
// What the application core asks of the game simulation, its flow tasks and the area store they
// drive. Every operation runs on the game thread unless it says otherwise. The game subsystem
// installs its implementation in g_pGameServices; without it no area can be opened.
#include <cstdint>

// The boot loader's passes over the save slots (the world events' start-up passes).
enum class BootSlotPass : int32_t {
    kMigrateType11Events,
    kMoveRandomWorldEvent,
};
// What a pass did to one slot.
enum class BootSlotResult : int32_t {
    kAbsent,     // the slot has no AreaData file
    kNotLoaded,  // the slot did not load completely; it is never saved back
    kUnchanged,
    kChanged,    // the pass changed the slot, which was not saved (write-protected, or the save failed)
    kSaved,      // the pass changed the slot and it was saved again
};

// A viewer target: six values of which 1, 4, 5 and 6 name the location.
struct ViewerTarget {
    int32_t values[6];
};

class IGameServices {
public:
    virtual ~IGameServices() = default;

    // Loads the save slot into the area store and validates it; 0 when the area can open, else the
    // text number of the first failed check (66, 67, 68, 70, 71, 72, 73).
    virtual int32_t LoadAndValidateArea(int32_t slot) = 0;
    // Stamps and verifies the area record's digests once the area passed its checks.
    virtual void StampAreaDigests() = 0;
    // Makes the main area task (game list, id and order 10007), which starts the area's flow.
    virtual void CreateAreaMainTask() = 0;
    // Area store state 2, and the main area task switched to its stop sequence and marked stopping.
    virtual void BeginAreaStop() = 0;
    // The main area task exists (and, for IsAreaRunning, is not stopping).
    virtual bool HasAreaMainTask() = 0;
    virtual bool IsAreaRunning() = 0;
    virtual void SetAreaPassword(const char* text) = 0;
    virtual void ClearTradeSessions() = 0;
    // Under the client slot table's lock: any client slot in use (any thread).
    virtual bool AnyClientSlotInUse() = 0;
    // Under the client slot table's lock, the area status takes the target's location with stage
    // flag 0 (poster side of the viewer posts, any thread).
    virtual void SetAreaStatusLocation(const ViewerTarget& target) = 0;

    // The viewer slot of the client manager.
    virtual bool HasViewer() = 0;
    // A viewer is connected and accepts commands.
    virtual bool ViewerAcceptsCommands() = 0;
    // No client manager, or its ready mark is set.
    virtual bool IsClientManagerReady() = 0;
    virtual int32_t ConnectedClientCount() = 0;
    virtual uint8_t GetViewerSlotState() = 0;
    virtual int32_t GetViewerRequestState() = 0;
    virtual void SetViewerRequestState(int32_t state) = 0;
    // The viewer allows the server socket to stop.
    virtual bool ViewerAllowsSocketStop() = 0;
    virtual void ViewerReturn() = 0;
    virtual void ViewerEnter(const ViewerTarget& target) = 0;
    virtual void ViewerMove(const ViewerTarget& target) = 0;
    virtual void ViewerJump(const ViewerTarget& target) = 0;
    // In viewer state 2 or 3 with a viewer and the area store in state 2, resends the viewer's state.
    virtual void ResendViewerState() = 0;

    // Makes the pending-timeout task (render list, id and order 10004); false until it exists.
    virtual bool CreatePendingTimeoutTask() = 0;

    // The boot loader's work above the core, on the boot loader thread while nothing else touches
    // the save slots.
    // Loads the slot into a record of its own, applies the pass and saves the slot again when the
    // pass changed it and its file may be written.
    virtual BootSlotResult ApplyBootSlotPass(int32_t slot, BootSlotPass pass) = 0;
    // Rebuilds the hall of fame from the save slots.
    virtual void RebuildHallOfFame() = 0;

    // The main area task exists and the lobby login has announced its area (its lobby flag);
    // the viewer's Info window then asks for the console's command refresh.
    virtual bool IsAreaAnnounced() = 0;
};

// Installed before the game thread starts and removed after it ended; read from every thread.
inline IGameServices* g_pGameServices = nullptr;
