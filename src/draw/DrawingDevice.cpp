#include "draw/DrawingDevice.h"

#include <atomic>

namespace {
// Set on the interface thread before anything draws; read by the drawing code afterwards.
std::atomic<plat::gfx::Device*> s_device { nullptr };
} // namespace

plat::gfx::Device* GetDrawingDevice()
{
    return s_device.load(std::memory_order_acquire);
}

void SetDrawingDevice(plat::gfx::Device* device)
{
    s_device.store(device, std::memory_order_release);
}
