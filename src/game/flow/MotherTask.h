#pragma once
// The game-flow task (id 10008): it loads the models every area needs on the loader thread, then
// interprets the mode codes queued in the area mode controller, one a frame: 5 the first entry into
// the home town, 6 an area change in five steps, 10 the lobby connection.
#include <cstdint>

#include "app/Task.h"
#include "game/flow/AreaModeCtrl.h"

class CAreaData;
class CAreaCtrl;

class CTaskMother : public CTask {
public:
    static constexpr int32_t kHalted = 8;

    CTaskMother();
    ~CTaskMother() override;
    void OnCreate() override;
    void OnDelete() override;

    void RunLoadPhase();
    void RunModes();
    void EnterFirst();
    void ConnectLobby();
    void StepAreaChange();

    int32_t frameCounter = 0;
    int32_t phase = 0; // 0 load phase, 1 mode phase
    int32_t step = 0;
    uint8_t lobbyPending = 1;
    bool loaderStarted = false;
    // Step 3's wait for the console's map: posted on its first frame, then polled.
    bool mapPosted = false;
    CAreaMapWait mapShown;

private:
    void LeaveAndQueue();
    bool WaitForLoader(bool firstLoad);
    void BuildArea();
    void ShowMap();
    void FinishChange();
};

extern CTaskMother* g_pTaskMother;
CTaskMother* CreateMotherTask();

// The model queues of the flow.
void QueueBaseModels();
void QueueCommonModels();
void QueueAreaModels(int32_t kind);

// Books the experience gathered in the world just left into the area record's twelve counters: the
// world's own type at full weight, the others at 0.1; each 1000 points raise that type's level byte
// (capped at 99). Returns the new level of the world's type.
int32_t CarryExperience(CAreaData& area, int32_t worldType, int32_t gathered);
