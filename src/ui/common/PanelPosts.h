#pragma once
// What the interface-queue posts do to the notices, wait boxes and Info windows, on the interface
// thread. A post that finds no container to open its panel in does nothing.
void ShowServerWaitBoxPost(const char* caption);
void CloseServerWaitBoxPost();
void CloseServerWaitBoxWithMessagePost(const char* text);
void CloseEditorWaitBoxPost();
void ShowGameStatusPost(const char* text);
void CloseGameStatusPost();
void ShowPublishStatusPost(const char* text);
void ClosePublishStatusPost();
void ClosePublishStatusWithResultPost(const char* text);
void ShowLobbyFailureInfoPost();
void ShowViewerInfoPost();
void CloseViewerInfoPost();
