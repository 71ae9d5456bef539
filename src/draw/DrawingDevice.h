#pragma once
// The Direct3D device that the batches and the font draw with. The display device hands its device
// over here once it has made it (and null when it lets it go); tests set a device of their own.
namespace plat::gfx {
class Device;
}

plat::gfx::Device* GetDrawingDevice();
void SetDrawingDevice(plat::gfx::Device* device);
