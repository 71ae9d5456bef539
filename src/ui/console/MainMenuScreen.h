#pragma once
// The program's first window and the window manager's root: a full-screen picture behind every
// other window, drawn in a 3D set-up of its own (an orthographic camera over a 512 x 384 space, y
// upwards), with the intro (flash, reveal, buttons sliding in), four sprite buttons down the left
// edge, the level bars, a 24-frame animation and the banners that name the focused window. It has
// no frame and no controls, never takes the focus and reads the mouse itself once a frame.
#include "app/ViewTransform.h"
#include "platform/Math3d.h"
#include "ui/window/WindowBase.h"

#include <cstdint>

class CTexture;
namespace plat::gfx {
class VertexBuffer;
}

struct MainMenuVertex {
    float x = 0.0f, y = 0.0f, z = 0.0f;
    uint32_t colour = 0;
    uint32_t specular = 0;
    float u = 0.0f, v = 0.0f;
};

// Two triangles (0, 1, 2) and (3, 4, 5): vertex 0 top-left, 1 and 4 bottom-left, 2 and 3
// top-right, 5 bottom-right. Drawing reads vertex 0 and vertex 5; a change of look writes all six.
struct MainMenuSprite {
    MainMenuVertex v[6];
};

class CMainMenuScreen : public CWindowBase {
public:
    static constexpr int32_t kSpriteCount = 46;
    static constexpr int32_t kBarCount = 34;
    static constexpr int32_t kFrameCount = 24;
    static constexpr int32_t kBannerCount = 4;
    static constexpr int32_t kFirstIcon = 4;
    static constexpr int32_t kFirstLabel = 8;
    static constexpr int32_t kFirstBar = 12;

    enum Highlight : uint8_t {
        HIGHLIGHT_CONTROL = 0,
        HIGHLIGHT_EDITOR = 1,
        HIGHLIGHT_SCREEN_MODE = 2,
        HIGHLIGHT_EXIT = 3,
        HIGHLIGHT_NONE = 4,
    };
    // SyncHighlight's argument that takes the highlight from the focused window.
    static constexpr uint8_t kHighlightFromFocus = 0xFF;

    CMainMenuScreen();
    ~CMainMenuScreen() override;

    void Open() override;
    void ReleaseControls() override;
    // One frame of the scene; the caller sets the camera.
    void Draw() override;

    // The button step the window manager runs after all windows.
    void UpdateButtons();
    void SyncHighlight(uint8_t argument);
    void RequestExit();
    void RequestExitRefused();
    // The notice queue dialog's last notice was acknowledged.
    void EnableButtons();

    void SetCamera();
    void RestoreCamera();
    // Untextured rectangles at z = 0 in top-down coordinates, for the intro.
    void DrawScreenRect(float x, float top, float width, float height, uint32_t colour);
    void DrawScreenRectCorners(float x0, float top0, float x1, float top1, uint32_t colour);
    void InitLevelBars();
    void AnimateLevelBars();
    // Icon k slid in to its left edge x, opaque.
    void SetButtonSprite(int32_t icon, float left);
    // Label k's normal or hover look.
    void SetLabelLook(int32_t label, bool hover);
    void SetSpriteAlpha(int32_t sprite, uint32_t alpha);

    CTexture* background = nullptr;
    uint8_t animationCounter = 0;
    CViewTransform viewTransform;
    plat::Mat4 projection {};
    plat::gfx::VertexBuffer* animationQuad = nullptr;
    CTexture* frames[kFrameCount] {};
    uint8_t barHeights[kBarCount] {};
    uint8_t highlight = HIGHLIGHT_NONE;
    MainMenuSprite sprites[kSpriteCount];
    plat::Mat4 savedView {}, savedProjection {};
    int32_t bannerFade[kBannerCount] {};
    uint8_t bannerFadeOut[kBannerCount] { 1, 1, 1, 1 };
    uint8_t buttonsActive = 0;

private:
    void BuildSprites();
    void CreateAnimationQuad();
    void LoadTextures();
    void MoveBannerFades(int32_t step);
    void DrawSprites();
    void DrawAnimationQuad();
};

// Set by the constructor and cleared by the destructor.
extern CMainMenuScreen* g_pMainMenuScreen;

// Makes the screen and opens it as the window manager's root window, without the focus; null
// without a window manager.
CMainMenuScreen* CreateMainMenuScreen();

// The phases of the screen, in their order.
void MainMenuFlashPhase(CWindowBase* window);
void MainMenuRevealPhase(CWindowBase* window);
void MainMenuButtonsPhase(CWindowBase* window);
void MainMenuRunningPhase(CWindowBase* window);
void MainMenuWaitPhase(CWindowBase* window);
