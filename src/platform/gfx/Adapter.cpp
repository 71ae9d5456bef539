/*
 * Answers the display code's adapter queries from the shared backend and hands device creation to
 * Device::Create. Every check accepts only the Hal device type on a display format, with D16 as
 * the only depth format. A check that passes these rules can still be failed by the backend's
 * failFormatCheck hook.
 */
#include "platform/gfx/Adapter.h"

#include "platform/gfx/Device.h"
#include "platform/gfx/PixelFormat.h"

namespace plat::gfx {

Adapter::Adapter(std::shared_ptr<Backend> backend) : m_backend(std::move(backend)) {}

// GetModeCount and EnumMode both rebuild the list through ListModes on every call, so the 800x600
// fallback is counted and an index stays valid only while the backend's modes do not change.
uint32_t Adapter::GetModeCount(Format format) { return static_cast<uint32_t>(m_backend->ListModes(format).size()); }

Result Adapter::EnumMode(Format format, uint32_t index, DisplayMode* out)
{
    std::vector<DisplayMode> modes = m_backend->ListModes(format);
    if (!out || index >= modes.size())
        return Result::InvalidCall;
    *out = modes[index];
    return Result::Ok;
}

Result Adapter::GetDisplayMode(DisplayMode* out)
{
    if (!out)
        return Result::InvalidCall;
    *out = m_backend->GetDesktopMode();
    return Result::Ok;
}

Result Adapter::CheckDeviceType(DeviceType type, Format displayFormat, Format backBufferFormat, bool /*windowed*/)
{
    // The back buffer must match the display format or be Unknown; the windowed flag plays no
    // part.
    if (type != DeviceType::Hal || !IsDisplayFormat(displayFormat) ||
        (backBufferFormat != displayFormat && backBufferFormat != Format::Unknown))
        return Result::NotAvailable;
    const FaultHooks& hooks = m_backend->Hooks();
    if (hooks.failFormatCheck && hooks.failFormatCheck(displayFormat, 0, ResourceType::Surface, backBufferFormat))
        return Result::NotAvailable;
    return Result::Ok;
}

Result Adapter::CheckDeviceFormat(DeviceType type, Format adapterFormat, uint32_t usage, ResourceType resource,
                                  Format format)
{
    if (type != DeviceType::Hal || !IsDisplayFormat(adapterFormat))
        return Result::NotAvailable;
    bool ok;
    // Depth usage allows only D16 surfaces, render-target usage a render-target format as a
    // texture or surface, and any other usage a texture format as a texture.
    if (usage & kUsageDepthStencil)
        ok = format == Format::D16 && resource == ResourceType::Surface;
    else if (usage & kUsageRenderTarget)
        ok = IsRenderTargetFormat(format) && (resource == ResourceType::Texture || resource == ResourceType::Surface);
    else
        ok = IsTextureFormat(format) && resource == ResourceType::Texture;
    const FaultHooks& hooks = m_backend->Hooks();
    // The hook is asked only when the rules above passed.
    if (ok && hooks.failFormatCheck && hooks.failFormatCheck(adapterFormat, usage, resource, format))
        ok = false;
    return ok ? Result::Ok : Result::NotAvailable;
}

Result Adapter::CheckDepthStencilMatch(DeviceType type, Format adapterFormat, Format targetFormat, Format depthFormat)
{
    if (type != DeviceType::Hal || !IsDisplayFormat(adapterFormat) || !IsRenderTargetFormat(targetFormat) ||
        depthFormat != Format::D16)
        return Result::NotAvailable;
    const FaultHooks& hooks = m_backend->Hooks();
    if (hooks.failFormatCheck && hooks.failFormatCheck(adapterFormat, kUsageDepthStencil, ResourceType::Surface, targetFormat))
        return Result::NotAvailable;
    return Result::Ok;
}

Result Adapter::CreateDevice(DeviceType type, uint32_t flags, PresentParams& params, Device** out)
{
    if (type != DeviceType::Hal)
        return Result::NotAvailable;
    return Device::Create(m_backend, flags, params, out);
}

} // namespace plat::gfx
