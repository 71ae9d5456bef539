/*
 * Builds the screen-mode dialog's list from the display device's already enumerated adapter modes,
 * filtering each one through the adapter's capability checks. Entries point into the device's
 * adapterModes vector rather than copying the modes, so the list must be refilled whenever that
 * vector is rebuilt. The constructor registers the instance and fills it from g_pDisplayDevice, so
 * that device must already be initialised.
 */
#include "app/DisplayModeList.h"

#include "app/DisplayDevice.h"

using plat::gfx::DeviceType;
using plat::gfx::Format;
using plat::gfx::ResourceType;
using plat::gfx::Succeeded;

CDisplayModeList* g_pDisplayModeList = nullptr;

CDisplayModeList::CDisplayModeList()
{
    g_pDisplayModeList = this;
    Fill(g_pDisplayDevice);
}

CDisplayModeList::~CDisplayModeList()
{
    if (g_pDisplayModeList == this)
        g_pDisplayModeList = nullptr;
}

void CDisplayModeList::Fill(CDisplayDevice* device)
{
    m_entries.clear();
    if (device == nullptr || !device->d3d)
        return;
    plat::gfx::Adapter& adapter = *device->d3d;
    for (const plat::gfx::DisplayMode& mode : device->adapterModes) {
        int32_t bits = mode.format == Format::R5G6B5 ? 16 : 32;
        // The first record of each size and depth wins, whatever its refresh rate.
        if (Find(mode.width, mode.height, bits) != nullptr)
            continue;
        // Either side below the minimum drops the mode: 1280x576 is refused although it is wide
        // enough.
        if (mode.width < 800 || mode.height < 600)
            continue;
        if (!Succeeded(adapter.CheckDeviceType(DeviceType::Hal, mode.format, mode.format, true)))
            continue;
        if (!Succeeded(adapter.CheckDeviceFormat(DeviceType::Hal, mode.format, plat::gfx::kUsageDepthStencil,
                                                 ResourceType::Surface, Format::D16)))
            continue;
        if (!Succeeded(adapter.CheckDepthStencilMatch(DeviceType::Hal, mode.format, mode.format, Format::D16)))
            continue;
        // At least one of the two formats ChangeMode tries for the off-screen target must be
        // usable as a render-target texture.
        bool target = Succeeded(adapter.CheckDeviceFormat(DeviceType::Hal, mode.format, plat::gfx::kUsageRenderTarget,
                                                          ResourceType::Texture, Format::X8R8G8B8)) ||
                      Succeeded(adapter.CheckDeviceFormat(DeviceType::Hal, mode.format, plat::gfx::kUsageRenderTarget,
                                                          ResourceType::Texture, Format::R5G6B5));
        if (!target)
            continue;
        m_entries.push_back(std::make_unique<DisplayModeEntry>(DisplayModeEntry { &mode, bits }));
    }
}

const DisplayModeEntry* CDisplayModeList::Find(uint32_t width, uint32_t height, int32_t bits) const
{
    // Linear search with an exact match on all three keys; null when nothing matches.
    for (const auto& entry : m_entries)
        if (entry->mode->width == width && entry->mode->height == height && entry->bits == bits)
            return entry.get();
    return nullptr;
}
