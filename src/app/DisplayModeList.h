#pragma once
// The display modes the screen-mode dialog offers: each size and depth once, none under 800x600,
// and only those the device can draw into with a 16-bit depth surface and a render-target texture.
#include "platform/gfx/GfxTypes.h"

#include <cstdint>
#include <memory>
#include <vector>

class CDisplayDevice;

struct DisplayModeEntry {
    const plat::gfx::DisplayMode* mode; // into the display device's adapter mode array
    int32_t bits;                       // 16 for R5G6B5, else 32
};

class CDisplayModeList {
public:
    // Fills the list from the registered display device.
    CDisplayModeList();
    virtual ~CDisplayModeList();
    CDisplayModeList(const CDisplayModeList&) = delete;
    CDisplayModeList& operator=(const CDisplayModeList&) = delete;

    void Fill(CDisplayDevice* device);
    const DisplayModeEntry* Find(uint32_t width, uint32_t height, int32_t bits) const;
    const std::vector<std::unique_ptr<DisplayModeEntry>>& Entries() const { return m_entries; }

private:
    std::vector<std::unique_ptr<DisplayModeEntry>> m_entries;
};

extern CDisplayModeList* g_pDisplayModeList;
