#pragma once
// The browser control family (0x7020): the operator's other viewer commands - enter (the viewer
// walks the area being edited, viewer mode 2), move and refresh - and the viewer's requests while it
// previews: the edited area's information (459 -> 460 or 461), entering it (462 -> 463), ending the
// preview (469 -> 470) and quitting it (541). Only the viewer speaks this family.
#include <cstdint>

#include "net/messages/FamilyHandler.h"

class CClientPacket;

enum BrowserControlCode : int16_t {
    kBcViewerEnter = 458,
    kBcPreviewInfoRequest = 459,
    kBcPreviewFieldInfo = 460,
    kBcPreviewDungeonInfo = 461,
    kBcPreviewEnterGame = 462,
    kBcPreviewInGame = 463,
    kBcPreviewEnd = 469,
    kBcPreviewEnded = 470,
    kBcViewerMove = 471,
    kBcViewerRefresh = 472,
    kBcPreviewQuit = 541,
};

class CBrowserControlHandler : public CFamilyHandler {
public:
    static constexpr int16_t kUpdateAfterPreviewEntry = 10;

    CBrowserControlHandler();
    ~CBrowserControlHandler() override;

    void Dispatch(CClientPacket& packet, uint16_t clientId) override;

    // Operator commands.
    void SendViewerEnter();
    void SendViewerMove();
    void SendViewerRefresh();

    void EndPreviewPlay();
    void SendPreviewInGame();
    void SendPreviewEnded();

private:
    void OnPreviewInfoRequest(uint16_t clientId);
    void OnPreviewEnterGame(uint16_t clientId);
    void OnPreviewEnd(uint8_t flag);
    void OnPreviewQuit();
    void SendPreviewFieldInfo(uint16_t clientId);
    void SendPreviewDungeonInfo(uint16_t clientId);
    // Players resumed, every sync point and reply wait cleared, the viewer's records emptied.
    void ResumeAfterPreview();
};

extern CBrowserControlHandler* g_pBrowserControlHandler;
