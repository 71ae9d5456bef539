/*
 * Socket helpers: a set-up step that needs no work here, and printable text for the last errno.
 */
#include "net/socket/CommLib.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

bool mt_comm_lib_initialize()
{
    return true;
}

const char* mtFormatSocketError()
{
    static thread_local char text[1024];
    // errno is read first, before any other call can change it.
    int err = errno;
    std::snprintf(text, sizeof(text), "%s", std::strerror(err));
    return text;
}

void mtPrintSocketFailure(const char* what)
{
    const char* text = mtFormatSocketError();
    std::printf("%s\n%s\n\n", what, text);
    std::fflush(stdout);
}
