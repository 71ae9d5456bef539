#pragma once
// The backend without a window: presented frames stay in memory, where tests read them or dump them
// to PNG files. The mode list and the desktop mode can be set to whatever a test needs.
#include "platform/gfx/Backend.h"

#include <mutex>
#include <string>
#include <vector>

namespace plat::gfx {

class NullBackend : public Backend {
public:
    // 640x480, 800x600, 1024x768 and 1280x1024 in both display formats; desktop 1280x1024 X8R8G8B8.
    NullBackend();

    std::vector<DisplayMode> EnumModes(Format format) override;
    DisplayMode GetDesktopMode() override;
    bool ApplyPresentParams(const PresentParams& params) override;
    void Present(const Surface& backBuffer, const Rect* src, const Rect* dst, bool vsync) override;

    void SetModes(std::vector<DisplayMode> modes);
    void SetDesktopMode(const DisplayMode& mode);

    // The last presented frame as 0xAARRGGBB pixels (alpha forced opaque) and its size.
    std::vector<uint32_t> LastFrame() const;
    uint32_t FrameWidth() const;
    uint32_t FrameHeight() const;
    uint64_t FrameCount() const;
    PresentParams CurrentParams() const;
    // Writes the last frame as PNG; false when there is none or the file cannot be written.
    bool SaveLastFrame(const std::string& path) const;

private:
    mutable std::mutex m_mutex;
    std::vector<DisplayMode> m_modes;
    DisplayMode m_desktop;
    PresentParams m_params;
    std::vector<uint32_t> m_frame;
    std::vector<uint32_t> m_spare; // written by Present only, outside the lock (16-bit back buffers)
    uint32_t m_frameWidth = 0, m_frameHeight = 0;
    uint64_t m_frameCount = 0;
};

} // namespace plat::gfx
