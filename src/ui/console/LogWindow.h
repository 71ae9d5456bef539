#pragma once
// The console's scrolling log: a panel of the control window that shows the last 25 lines written
// by any part of the program, each stamped with the local time. While it exists it is the
// platform's log sink, so lines of every thread reach it; the ring is guarded by a lock of its
// own and the drawing works on a copy.
#include "ui/window/WindowBase.h"

#include <cstdint>
#include <ctime>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class CFontRenderer;
namespace plat::gfx {
class Device;
class Surface;
}

class CLogWindow : public CPanelWindow {
public:
    static constexpr int32_t kRingLines = 128;
    static constexpr int32_t kShownLines = 25;
    // What of a line is drawn: the off-screen target shows far less than this of any line.
    static constexpr size_t kDrawnBytes = 255;

    CLogWindow();
    ~CLogWindow() override;
    void Open() override;
    void Draw() override;
    // Stamps and appends one line, whole (any thread).
    void AddLine(const char* text);
    // The shown lines, whole, oldest first.
    std::vector<std::string> ShownLines() const;

    // The calendar clock the stamps read; a negative reading means it failed. Null: time().
    using CalendarClock = std::time_t (*)();
    static void SetCalendarClock(CalendarClock clock);

private:
    void EmptyRing();
    void DrawLinesToTarget(const std::vector<std::string>& shown);
    void DrawTargetOverClient();
    // What the off-screen target was last drawn from; the same again leaves it as it is.
    struct TargetStamp;
    static TargetStamp StampNow(const plat::gfx::Device* device, const plat::gfx::Surface* target,
                                const CFontRenderer* font);
    bool TargetIsCurrent(const TargetStamp& stamp, const std::vector<std::string>& shown) const;

    std::vector<std::string> m_drawnLines;
    std::unique_ptr<TargetStamp> m_drawnStamp;

    mutable std::mutex m_ringLock;
    uint8_t m_firstLine = 0;
    uint8_t m_nextLine = 0;
    std::string m_lines[kRingLines];
};

extern CLogWindow* g_pLogWindow;

// Stores the owner and the open delay; the owner adds it as a panel (which opens it).
CLogWindow* CreateLogWindow(CWindowBase* owner, int32_t openDelay);
