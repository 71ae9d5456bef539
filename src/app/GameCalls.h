#pragma once
// The posts of the game queue, drained by the game thread before every game frame: the
// interface's commands to the game (start and stop the area, viewer moves, texts, settings).
// Each returns true when the call was queued.
#include "app/services/GameServices.h"

#include <cstdint>

bool PostStopArea();
bool PostStartArea(int32_t slot);
bool PostDisconnectClient(uint16_t clientId);
bool PostViewerReturn();
bool PostViewerEnter(const ViewerTarget& target);
bool PostViewerMove(const ViewerTarget& target);
bool PostStartServerSocket();
bool PostStopServerSocket();
bool PostViewerJump(const ViewerTarget& target);
bool PostViewerRefresh();
bool PostSetAreaPassword(const char* text);
// Target 255 sends to everybody.
bool PostSendText(const char* text, uint8_t target);
bool PostSetServerNameIfEmpty(const char* name, int32_t length);
bool PostRefreshCommandState(int32_t code);
bool PostRefreshViewerCommandState(int32_t code);
bool PostPingClients();
bool PostClearTradeSessions();
bool PostLobbyRetry();
bool PostLobbyCancel();
