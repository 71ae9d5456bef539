#include "ui/ProgramUiServices.h"

#include "area/SessionStatus.h"
#include "ui/window/WindowManager.h"

#include "ui/menus/EditContextMenu.h"

CProgramUiServices::CProgramUiServices()
{
    g_pUiServices = this;
}

CProgramUiServices::~CProgramUiServices()
{
    if (g_pUiServices == this)
        g_pUiServices = nullptr;
}

void CProgramUiServices::SetSessionIds(int32_t kind, int32_t dungeon, int32_t floor, int32_t room, int32_t stage)
{
    WriteSessionIds(kind, dungeon, floor, room, stage);
}

void CProgramUiServices::SetSessionName(const char* name)
{
    WriteSessionName(name);
}

void CProgramUiServices::SetSessionLevel(int32_t value)
{
    WriteSessionLevel(value);
}

void CProgramUiServices::SetSessionCounter(int32_t value)
{
    WriteSessionCounter(value);
}

void CProgramUiServices::SetSessionFlag(int32_t value)
{
    WriteSessionFlag(value);
}

bool CProgramUiServices::CreateWindowManagerTask()
{
    RegisterEditContextMenu();
    return ::CreateWindowManagerTask() != nullptr;
}
