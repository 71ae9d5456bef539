#pragma once
// The main menu's pictures, drawn by code: the background sheet "MenuBack.tga" (the picture, the
// title plate, the four icons, their labels in two looks, the four banners and a white block the
// untextured sprites sample) and the 24 frames of the animation loop "MenuAnim00.tga" ...
// "MenuAnim23.tga". The sheet's words come from its source file and are drawn with Unifont's glyphs.
#include "FontPages.h"
#include "Pictures.h"

#include <cstdint>
#include <string>
#include <vector>

// The words of the sheet, one "KEY TEXT" line each (see data-src/pack/menu/menuback.txt): title,
// label0 .. label3 and banner0 .. banner3; '|' in a label breaks the line.
struct MenuWords {
    std::string title;
    std::string labels[4];
    std::string banners[4];
};
bool ParseMenuWords(const std::string& source, MenuWords& out, std::string& error);

// The 512 x 512 sheet; false with the reason when a word has a character Unifont lacks or does not
// fit its place.
bool MakeMenuBackPicture(const MenuWords& words, const UnifontSet& font, Picture& out, std::string& error);

constexpr uint32_t kMenuAnimFrames = 24;
constexpr uint32_t kMenuAnimSide = 64;
// Frame 0 .. 23 of the loop; every channel a multiple of 0x11, as the frames load as A4R4G4B4.
Picture MakeMenuAnimPicture(uint32_t frame);

// A pack manifest entry of kind "menuback SOURCE" (the sheet from the words file beside the
// manifest) or "menuanim FRAME" as its TGA file. Unifont is read into `font` on first need.
bool BuildMenuPicture(const std::string& kind, const std::vector<std::string>& args, const std::string& dir,
                      UnifontSet& font, bool& fontLoaded, std::vector<uint8_t>& out, std::string& error);
