#pragma once
// The one display adapter: its display modes, the desktop mode, the format checks the display code
// asks before it makes a device, and device creation.
#include "platform/gfx/Backend.h"
#include "platform/gfx/GfxTypes.h"

#include <memory>

namespace plat::gfx {

class Device;

class Adapter {
public:
    explicit Adapter(std::shared_ptr<Backend> backend);

    uint32_t GetModeCount(Format format);
    Result EnumMode(Format format, uint32_t index, DisplayMode* out);
    // The desktop's current mode.
    Result GetDisplayMode(DisplayMode* out);

    Result CheckDeviceType(DeviceType type, Format displayFormat, Format backBufferFormat, bool windowed);
    Result CheckDeviceFormat(DeviceType type, Format adapterFormat, uint32_t usage, ResourceType resource, Format format);
    Result CheckDepthStencilMatch(DeviceType type, Format adapterFormat, Format targetFormat, Format depthFormat);

    // `params` gets the values filled in for a windowed device (size and format from the desktop
    // when left 0); the device comes with one reference.
    Result CreateDevice(DeviceType type, uint32_t flags, PresentParams& params, Device** out);

    Backend& GetBackend() { return *m_backend; }

private:
    std::shared_ptr<Backend> m_backend;
};

} // namespace plat::gfx
