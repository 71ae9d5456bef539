#pragma once
// The server core owns every long-lived service and brings them up in one fixed order, each step
// with its own failure text; it runs the game thread (game queue, then one game frame, every
// 33 ms) and tears everything down in a fixed order at exit.
#include "app/CallQueue.h"
#include "app/GameCore.h"
#include "app/TaskList.h"
#include "data/DataFileTables.h"

#include "platform/Thread.h"
#include "platform/gfx/GfxTypes.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>

class CTextTable;
class CPackArchive;
class CDisplayModeList;
class CFontRenderer;
class CPrimitiveBatcher;
class CQuadBatch;
class CQuadIndexBuffer;
class IFontTextureSource;

// Start-up failure texts.
enum StartUpText : int32_t {
    TEXT_BAD_PORT = 0,
    TEXT_NO_DISPLAY_MODE = 1,
    TEXT_NO_WINDOW_OR_TEXTURE = 2,
    TEXT_PACK_NOT_OPENED = 4,
    TEXT_PACK_DIGEST = 5,
    TEXT_PACK_NOT_PACK = 6,
    TEXT_ITEM_LIST_MISSING = 7,
    TEXT_ENEMY_LIST_MISSING = 8,
    TEXT_NG_WORDS = 9,
    TEXT_SYSTEM_TEXTURES = 10,
    TEXT_VERTEX_BUFFER = 11,
    TEXT_INDEX_BUFFER = 12,
    TEXT_DATA_FILE_MISSING = 16,
    TEXT_DATA_FILE_CHANGED = 17,
    TEXT_SETTINGS_DAMAGED = 18,
    TEXT_SETTINGS_NOT_MADE = 19,
};

class CServerCore : public CGameCore {
public:
    CServerCore();
    ~CServerCore() override;

    int32_t RestoreDeviceResources() override;
    int32_t ResetDevice() override;
    void ReleaseDeviceResources() override;

    // Reads the directory and profile.ini, then the operator program's full start-up. 1 on success;
    // on 0 errorFlag and errorText say why (unless the operator declined to go on).
    int32_t Start();
    // The same for the headless road: `slot` is the save slot (0..99) the host was started for,
    // already checked by the caller; the core keeps it for opening the area.
    int32_t StartHeadless(int32_t slot);
    // The operator program's start-up: its named steps in their fixed order.
    int32_t StartUp();
    // The least a start needs: the render list, the game list (initialised here) and the UI queue.
    int32_t StartUpMinimal();
    // The headless host: the minimal start-up, then the text table and PORT, a sound text.bin, the
    // boot's checks without its screen (settings file, save digests, data files), the pack, item and
    // enemy lists and NG words, the boot's save-slot passes and hall of fame, the call queues and the
    // game thread.
    int32_t StartUpHeadless();

    // The start-up's drawing step on the drawing device: the font and its pages (never fails), the
    // primitive batcher and the quad batch (text 11), the quad index buffer (text 12).
    int32_t MakeFontAndBatches();

    // Ends the game thread's loop and waits for its end (the stop order runs on it first).
    void StopMainLoop();
    // The teardown at exit.
    void ShutDown();

    void SetErrorText(const std::string& text);
    // The failure text of that number; a built-in explanation when the text table lacks it.
    void SetErrorTextNumber(int32_t number);

    // Checks the data files of `table` under <directory>/data: 1, or 0 with dataFileText set (text
    // 16 for a missing file, 17 for a changed one or one that is not a regular file, with the path;
    // "Could not read PATH: REASON" for a file that stands there but cannot be opened); later names
    // are skipped.
    int32_t CheckDataFiles(const DataFileDigest* table, size_t count);
    // The headless start's check of data/text.bin: it must load and match its own digest (the host's
    // log is all its operator sees). 1, or 0 with the failure text (naming the file) as the error text.
    int32_t CheckHeadlessTexts();
    int32_t LoadItemLists();
    int32_t LoadEnemyList();

    // The text of that number, or null when the table lacks it.
    const char* GetText(int32_t number) const;
    // The text, or a built-in line naming the number when the table lacks it.
    std::string GetTextOrNumber(int32_t number) const;
    // Under the settings lock: stores the name when none is set and saves system.dat; 1 when saved,
    // 2 when the save failed, 0 when a name was set already.
    int32_t SetServerNameIfEmpty(const char* name);

    // The folder that holds profile.ini and data/; the working directory unless set before Start.
    void SetDirectory(const std::string& directory) { m_directory = directory; }
    uint16_t GetPort() const { return m_port; }
    int32_t IsErrorSet() const { return m_errorFlag; }
    const std::string& GetErrorText() const { return m_errorText; }
    const std::string& GetDataFileText() const { return m_dataFileText; }
    int32_t IsCommandLineAreaGiven() const { return m_commandLineAreaGiven; }
    int32_t GetCommandLineArea() const { return m_commandLineArea; }
    bool IsStopRequested() const { return m_stopFlag.load(std::memory_order_acquire) != 0; }
    bool IsGameThreadRunning() const { return m_gameThread.IsStarted() && !m_gameThread.HasEnded(); }
    CPackArchive* GetPack() const { return m_pack.get(); }
    CTextTable* GetTextTable() const { return m_textTable.get(); }
    CGameTaskList* GetGameTaskList() const { return m_gameTasks.get(); }
    CFontRenderer* GetFont() const { return m_font.get(); }

    std::atomic<int32_t> saveDigestFailed { 0 };

    // How long the game thread waits between the stop order and deleting the remaining tasks.
    void SetShutDownPause(uint32_t ms) { m_shutDownPauseMs = ms; }

private:
    // A start-up step: 1 to go on, 0 when the start fails (the step sets its failure text).
    using StartStep = int32_t (CServerCore::*)();
    // Runs the steps in order up to the first that fails: 1 when all went.
    int32_t RunStartSteps(std::span<const StartStep> steps);
    int32_t ReadDirectoryAndProfile();
    // The start-up steps, each 1 on success or 0 with its failure text set.
    // The text table (its result untested), then PORT (text 0).
    int32_t StartTextsAndPort();
    // The pack (texts 4, 5, 6), the item and enemy lists (7, 8), the NG words (9).
    int32_t StartPackAndLists();
    // The display device, its mode and fallbacks, the display-side base, the off-screen target and
    // the projection (texts 1 and 2).
    int32_t StartDisplay();
    int32_t CreateDisplayDevice();
    void ReadStoredMode(plat::gfx::DisplayMode* mode, int32_t* fullScreen, int32_t* vsync);
    // The stored mode and its fallbacks; 0 after the failure text or the operator's no.
    int32_t SetDisplayMode(const plat::gfx::DisplayMode& mode, int32_t fullScreen, int32_t vsync);
    int32_t CreateMapTarget();
    void SetFixedProjection();
    // The system textures, the font and the batchers.
    int32_t StartDrawing();
    int32_t MakeGameTaskList();
    int32_t MakeQueues();
    int32_t AllocEditorScratch();
    int32_t InstallTextInput();
    int32_t MakeFirstRenderTasks();
    // The shut-down's release of the quad index buffer, the primitive batcher, the quad batch, then
    // the font.
    void ReleaseFontAndBatches();
    void ReleaseBatchBuffers();
    int32_t RestoreBatchBuffers();
    // The shut-down's release of the pack, then the texts.
    void ReleaseData();
    // The boot's checks on the headless road (settings file, save digests, data files), stopping at
    // the first failure (its text, naming the file, as the error text); then, once the pack is read,
    // the boot's save-slot passes and hall of fame.
    int32_t RunHeadlessChecks();
    int32_t RunHeadlessSlotPasses();
    int32_t StartGameThread();
    uint32_t GameThreadMain();

    std::unique_ptr<CDisplayModeList> m_displayModes;
    bool m_systemTextures = false;
    std::unique_ptr<CTextTable> m_textTable;
    std::unique_ptr<CPackArchive> m_pack;
    std::unique_ptr<CGameTaskList> m_gameTasks;
    std::unique_ptr<IFontTextureSource> m_fontTextures;
    std::unique_ptr<CFontRenderer> m_font;
    std::unique_ptr<CPrimitiveBatcher> m_primitiveBatcher;
    std::unique_ptr<CQuadBatch> m_quadBatch;
    std::unique_ptr<CQuadIndexBuffer> m_quadIndexBuffer;
    std::unique_ptr<CFrameCallQueue> m_frameQueue;
    std::unique_ptr<CGameCallQueue> m_gameQueue;
    std::unique_ptr<CUiCallQueue> m_uiQueue;
    bool m_editorScratch = false;

    int32_t m_errorFlag = 0;
    std::string m_errorText;
    std::string m_dataFileText;
    plat::Thread m_gameThread;
    std::atomic<int32_t> m_stopFlag { 0 };
    int32_t m_commandLineAreaGiven = 0;
    int32_t m_commandLineArea = -1;
    uint16_t m_port = 20000;
    // PORT of profile.ini was a whole number from 0 to 65535 (or absent).
    bool m_portRead = true;
    int32_t m_safeMode = 0;
    uint32_t m_shutDownPauseMs = 2000;
};

extern CServerCore* g_pServerCore;

// Entry `number` of the registered text table, or a built-in explanation that names the number when
// the table lacks it (data/text.bin missing), so a failure is never shown as an empty message.
std::string DescribeText(int32_t number);
