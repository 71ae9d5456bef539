// Fuzz harness of the picture decoders and the texture loader: any input is refused or decoded,
// never read past its end.
#include "platform/gfx/Adapter.h"
#include "platform/gfx/Device.h"
#include "platform/gfx/ImageDecode.h"
#include "platform/gfx/NullBackend.h"
#include "platform/gfx/TextureLoader.h"

#include <memory>

using namespace plat::gfx;

// Each input goes to both decoders, which share one reused image, and then to the texture loader;
// every result is dropped, so only a crash or an out-of-bounds read fails a run.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    DecodedImage image;
    DecodeTga(data, size, image);
    DecodeBmp(data, size, image);
    // Built once, on the first input, with a 16 by 16 back buffer; if CreateDevice leaves d null,
    // the loader is skipped for every input.
    static Device* device = [] {
        static Adapter adapter(std::make_shared<NullBackend>());
        PresentParams pp;
        pp.backBufferWidth = 16;
        pp.backBufferHeight = 16;
        pp.backBufferFormat = Format::X8R8G8B8;
        Device* d = nullptr;
        adapter.CreateDevice(DeviceType::Hal, kCreateMultithreaded, pp, &d);
        return d;
    }();
    Texture* tex = nullptr;
    if (device && Succeeded(CreateTextureFromFileInMemoryEx(device, data, size, kSizeFromFile, kSizeFromFile, 1, 0,
                                                            Format::A4R4G4B4, Pool::Managed, 1, 0, 0, nullptr, &tex)))
        tex->Release();
    return 0;
}
