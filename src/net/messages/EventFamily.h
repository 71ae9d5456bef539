#pragma once
// The event family (0x7021). Its votes, exits and event groups come later; built here is the notice
// text the game and the other families show to the party, split into short lines.
#include <string>
#include <string_view>
#include <vector>

#include "game/flow/NoticeTextSender.h"
#include "net/messages/FamilyHandler.h"

class CEventHandler : public CFamilyHandler, public INoticeTextSender {
public:
    CEventHandler();
    ~CEventHandler() override;

    // Code 503 to the party: the text without its "#0"/"#1" codes, NG words masked, in lines of at
    // most 40 bytes; nothing when nothing is left.
    void SendNoticeText(const char* text) override;
};

extern CEventHandler* g_pEventHandler;

inline constexpr size_t kNoticeLineBytes = 40;
inline constexpr size_t kNoticeMaxLines = 3;
// The lines of a notice: a two-byte character never straddles two lines, a newline ends a line
// (a final one adds none), and what does not fit the three lines is left out.
std::vector<std::string> SplitNoticeLines(std::string_view text);
