#pragma once
// Announces the loot shares a little after a split (game list, id 10023): several splits within
// the wait give one announcement.
#include <cstdint>

#include "app/Task.h"

class CTaskShareReport : public CTask {
public:
    static constexpr uint32_t kWaitMs = 2000;

    CTaskShareReport();
    ~CTaskShareReport() override;
    void OnCreate() override;

    static void Step(CTask* task);

    uint32_t startTime = 0;
};

extern CTaskShareReport* g_pTaskShareReport;

// Makes the task on the game list unless one exists.
void CreateShareReportTask();
