#pragma once
// The boot screen: a bar fades in and pulses while the loader thread checks the settings file, the
// save files and the data files and migrates old save files; then the main menu opens, or, after a
// failure, the screen shows why and the program quits.
#include "app/Matrix.h"
#include "app/Task.h"
#include "app/ViewTransform.h"
#include "platform/Math3d.h"
#include "platform/Thread.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>

// One vertex of the bar: position, diffuse, specular and one texture coordinate (28 bytes).
struct BootBarVertex {
    float x, y, z;
    uint32_t diffuse, specular;
    float u, v;
};

class CTaskBootScreen : public CTask {
public:
    static constexpr uint16_t kTaskId = 10028;
    static constexpr uint16_t kOrder = 10027;
    static constexpr int32_t kVertexCount = 12;
    static constexpr int32_t kIndexCount = 18;

    enum class Phase : int32_t { kFadeIn, kWait, kFadeOut, kErrorFadeIn, kError, kErrorFadeOut };

    CTaskBootScreen();
    ~CTaskBootScreen() override;

    void OnCreate() override;
    // Waits for the loader thread, so that it never writes into a task that is gone.
    void OnDelete() override;
    void JoinLoader();
    void Update();

    // Starts the loader thread; false when it could not be started (the loader then counts as done
    // and failed).
    bool StartLoader(std::function<void(CTaskBootScreen*)> loader);
    // The first failure text wins; later ones are dropped.
    void SetMessage(const std::string& text);
    std::string GetMessage() const;
    // Every start-up check passed (read once the loader is done).
    bool AllChecksPassed() const;

    // Written by the loader thread; loaderDone last, with release, read with acquire.
    std::atomic<int32_t> settingsOk { 0 };
    std::atomic<int32_t> started { 0 };
    std::atomic<int32_t> dataFilesOk { 0 };
    std::atomic<int32_t> loaderDone { 0 };

    CViewTransform view;
    plat::Mat4 projection {};
    BootBarVertex bar[kVertexCount] {};
    uint16_t indices[kIndexCount] {};
    CMatrix world;
    int32_t counter = 0;
    float angle = 0.0f;
    Phase phase = Phase::kFadeIn;
    // The bar's alpha of the last pass.
    int32_t barAlpha = 0;

private:
    void BuildBar();
    void SetBarAlpha(int32_t alpha);
    void SetScale(float x, float y);
    void DrawBar();
    void DrawText(int32_t width, int32_t height, int32_t textNumber, bool withReason);
    // The phase's drawing and counting; the phase functions return true when the phase is over.
    bool FadeIn(float extraWidth, int32_t steps);
    bool FadeOut(int32_t steps);
    bool Hold(int32_t limit, bool needLoader, int32_t steps);
    void NextPhase(Phase next);
    void FinishFadeOut();
    void FinishError();

    mutable std::mutex m_messageLock;
    std::string m_message;
    plat::Thread m_loaderThread;
    bool m_loaderStarted = false;
    bool m_reasonLogged = false;
};

// The loader's work: the settings file, the save-file digests, the data files, the save-file passes
// and the hall of fame; loaderDone is set last.
void BootLoaderThread(CTaskBootScreen* task);

// Makes the boot screen on the render list (id 10028, order 10027, name text 22) and starts its
// loader thread; null without a render list.
CTaskBootScreen* CreateBootScreenTask();

// Waits for the loader of every boot screen on the render list: the shut-down calls it before it
// frees the texts, the pack and the settings the loader reads.
void JoinBootLoaders();

// Replaces the loader the next boot screens start (null: BootLoaderThread); tests script it.
void SetBootLoaderForTests(std::function<void(CTaskBootScreen*)> loader);
