#pragma once
// The posts of the frame queue, drained first by the rendering thread: quit and display-mode
// requests, log lines and info-panel updates. Each returns true when the call was queued.
#include <cstdint>

// A display mode as the settings keep it.
struct DisplayModeBlock {
    uint32_t width;
    uint32_t height;
    uint32_t refresh;
    uint32_t format;
};

// The block is copied into the record, so the poster need not keep it alive.
bool PostChangeDisplayMode(const DisplayModeBlock* mode, int32_t fullScreen, int32_t vsync);
bool PostQuit();
// The quit after a failure: the program then ends with this (non-zero) exit status.
bool PostQuitWithStatus(int32_t status);
bool PostInfoPanelTown(int32_t town);
// Each word keeps at most 10 bytes, cut on a character boundary.
bool PostInfoPanelAreaName(const char* word1, const char* word2, const char* word3);
bool PostInfoPanelField(int32_t a, int32_t b, int32_t c);
bool PostInfoPanelDungeon(int32_t a, int32_t b, int32_t c, int32_t d);
// The line goes whole, however long (it is the program's own).
bool PostLogText(const char* text);
bool PostInfoPanelMode(int32_t mode);
