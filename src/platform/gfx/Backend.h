#pragma once
// What the graphics device needs from the place its frames go: a window through SDL, or memory
// only (the null backend). A backend lists the display modes, knows the desktop mode, accepts or
// refuses presentation parameters and shows finished back buffers. Its fault hooks let tests make
// chosen device creations, mode changes, resets or format checks fail, and simulate device loss.
#include "platform/gfx/GfxTypes.h"

#include <atomic>
#include <functional>
#include <mutex>
#include <vector>

namespace plat::gfx {

class Surface;

struct FaultHooks {
    // Return true to make the call fail. Empty functions never fail.
    std::function<bool(const PresentParams& params, uint32_t createFlags)> failCreateDevice;
    // Resets, which are also how display modes change.
    std::function<bool(const PresentParams& params)> failReset;
    std::function<bool(Format adapterFormat, uint32_t usage, ResourceType type, Format format)> failFormatCheck;
};

class Backend {
public:
    virtual ~Backend() = default;

    // Modes the display offers in `format`, in the display's own order.
    virtual std::vector<DisplayMode> EnumModes(Format format) = 0;
    virtual DisplayMode GetDesktopMode() = 0;
    // A device is made or reset with these parameters; false when the display cannot take them.
    virtual bool ApplyPresentParams(const PresentParams& params) = 0;
    // Shows a finished back buffer; `src` and `dst` null mean the whole surface and window.
    virtual void Present(const Surface& backBuffer, const Rect* src, const Rect* dst, bool vsync) = 0;

    // The modes the adapter offers: the display's own, plus 800x600 (the program's fallback mode,
    // which a backend can always show, scaled if need be) when the display does not list it.
    std::vector<DisplayMode> ListModes(Format format)
    {
        std::vector<DisplayMode> modes = EnumModes(format);
        bool has800 = false;
        for (const DisplayMode& m : modes)
            has800 = has800 || (m.width == 800 && m.height == 600);
        if (!has800)
            modes.push_back({800, 600, 60, format});
        return modes;
    }

    // The hooks are read under the device's lock; set them before the calls they should affect.
    FaultHooks& Hooks() { return m_hooks; }

    // Device loss: Lost refuses resets until the backend (or a test) moves on to NotReset, after
    // which a successful reset returns to Ok.
    void SimulateDeviceLost() { m_loss.store(static_cast<int32_t>(Result::DeviceLost)); }
    void SimulateDeviceNotReset() { m_loss.store(static_cast<int32_t>(Result::DeviceNotReset)); }
    void ClearDeviceLoss() { m_loss.store(static_cast<int32_t>(Result::Ok)); }
    Result CooperativeLevel() const { return static_cast<Result>(m_loss.load()); }

private:
    FaultHooks m_hooks;
    std::atomic<int32_t> m_loss{static_cast<int32_t>(Result::Ok)};
};

} // namespace plat::gfx
