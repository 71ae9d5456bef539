// The interface queue's message box: the posting thread named its owner when it posted, and the
// owner may have gone since, so the box only opens over a window that still exists.
#include "ui/ProgramUiServices.h"

#include "platform/Log.h"
#include "ui/boxes/MessageBox.h"

#include <string>

void CProgramUiServices::ShowMessageBox(CWindowBase* owner, const char* title, const char* text, uint8_t kind)
{
    if (IsLiveWindow(owner)) {
        ::ShowMessageBox(owner, title, text, 0, kind);
        return;
    }
    std::string line = title != nullptr ? title : "";
    line += ": ";
    line += text != nullptr ? text : "";
    plat::WriteLogLine(line);
}
