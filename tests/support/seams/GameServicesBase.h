/*
 * Test doubles of the core's game seam start from these answers. No area task runs, and area
 * loading returns a value-initialized zero. No client slot is used and no viewer exists, while the
 * client manager still counts as ready.
 */
#pragma once
// The defaults of the core's game seam for test doubles: no area, no clients, no viewer.
#include "app/services/GameServices.h"

class GameServicesBase : public IGameServices {
public:
    int32_t LoadAndValidateArea(int32_t) override { return {}; }
    void StampAreaDigests() override { }
    void CreateAreaMainTask() override { }
    void BeginAreaStop() override { }
    bool HasAreaMainTask() override { return false; }
    bool IsAreaRunning() override { return false; }
    void SetAreaPassword(const char*) override { }
    void ClearTradeSessions() override { }
    bool AnyClientSlotInUse() override { return false; }
    void SetAreaStatusLocation(const ViewerTarget&) override { }
    bool HasViewer() override { return false; }
    bool ViewerAcceptsCommands() override { return false; }
    // This is true rather than false, so code that waits for the client manager is not held up.
    bool IsClientManagerReady() override { return true; }
    int32_t ConnectedClientCount() override { return {}; }
    uint8_t GetViewerSlotState() override { return {}; }
    int32_t GetViewerRequestState() override { return {}; }
    void SetViewerRequestState(int32_t) override { }
    bool ViewerAllowsSocketStop() override { return false; }
    void ViewerReturn() override { }
    void ViewerEnter(const ViewerTarget&) override { }
    void ViewerMove(const ViewerTarget&) override { }
    void ViewerJump(const ViewerTarget&) override { }
    void ResendViewerState() override { }
    bool CreatePendingTimeoutTask() override { return false; }
    // Each boot-slot pass reports the slot as absent.
    BootSlotResult ApplyBootSlotPass(int32_t, BootSlotPass) override { return BootSlotResult::kAbsent; }
    void RebuildHallOfFame() override { }
    bool IsAreaAnnounced() override { return false; }
};
