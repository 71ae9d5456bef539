#pragma once
// The event family's notice text (a few short lines shown to the party), through which the
// game-control task sends the texts shown once at a place. The message hub's event family
// installs it while it exists; without it the text is not sent.
class INoticeTextSender {
public:
    virtual ~INoticeTextSender() = default;
    virtual void SendNoticeText(const char* text) = 0;
};

inline INoticeTextSender* g_pNoticeTextSender = nullptr;
