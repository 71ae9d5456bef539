/*
 * Registers itself as the interface services for its lifetime, clearing the global on destruction
 * only if it still points here. Texts arrive in code page 932 and are written to standard output
 * in UTF-8, flushed line by line.
 */
#include "app/HeadlessControlWindow.h"

#include <cstdio>

#include "app/GameCalls.h"
#include "platform/Cp932.h"

CHeadlessControlWindow::CHeadlessControlWindow()
{
    g_pUiServices = this;
}

CHeadlessControlWindow::~CHeadlessControlWindow()
{
    if (g_pUiServices == this)
        g_pUiServices = nullptr;
}

void CHeadlessControlWindow::Print(const char* prefix, const char* cp932)
{
    // Null or empty text prints nothing, not even the prefix.
    if (cp932 == nullptr || *cp932 == '\0')
        return;
    std::string utf8 = plat::ToUtf8(cp932);
    std::printf("%s%s\n", prefix, utf8.c_str());
    std::fflush(stdout);
}

void CHeadlessControlWindow::ShowMessageBox(CWindowBase*, const char* title, const char* text, uint8_t)
{
    std::string line = plat::ToUtf8(title ? title : "") + ": " + plat::ToUtf8(text ? text : "");
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
}

void CHeadlessControlWindow::EndAreaSession(int32_t)
{
    // Without an operator to decide, an ended session stops the area and then the host.
    m_ended.store(true);
    PostStopArea();
}

void CHeadlessControlWindow::ShowLobbyFailureInfo()
{
    std::printf("The lobby cannot be reached; the login keeps retrying.\n");
    std::fflush(stdout);
}
