#pragma once
// Finding the program's window on a test X server. Include after every other header: Xlib's macros
// (None, Bool, Status) clash with names elsewhere.
#include <string>

#include <X11/Xlib.h>

// The first window below `window` (itself included) whose title is `name`, or 0.
inline ::Window FindNamed(Display* display, ::Window window, const char* name)
{
    char* title = nullptr;
    if (XFetchName(display, window, &title) != 0 && title != nullptr) {
        bool match = std::string(title) == name;
        XFree(title);
        if (match)
            return window;
    }
    ::Window root, parent, *children = nullptr;
    unsigned int count = 0;
    ::Window found = 0;
    if (XQueryTree(display, window, &root, &parent, &children, &count) != 0) {
        for (unsigned int i = 0; i < count && found == 0; ++i)
            found = FindNamed(display, children[i], name);
        if (children != nullptr)
            XFree(children);
    }
    return found;
}
