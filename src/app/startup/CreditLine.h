#pragma once
// The credit line at the foot of the screen, pulsing for the whole life of the program.
#include "app/Task.h"

#include <cstdint>
#include <string>

class CTaskCreditLine : public CTask {
public:
    static constexpr uint16_t kTaskId = 10034;
    void OnCreate() override;
    void Update();
};

// The line's pulse phase, shared by the process (0 at start).
extern float g_creditLinePhase;
// What the line credits: the program's version, put into text 65.
extern const char* const kCreditString;

// Text 65 with the credit string in place of its "%s"; the credit string alone when the text is
// missing or holds any other conversion.
std::string FormatCreditLine(const char* format, const char* credit);

// Makes the credit line on the render list (id and order 10034, name text 64); null without a
// render list.
CTaskCreditLine* CreateCreditLineTask();
