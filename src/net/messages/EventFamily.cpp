#include "net/messages/EventFamily.h"

#include "data/NGWordList.h"
#include "game/text/ColourCodes.h"
#include "net/link/ByteStream.h"
#include "net/messages/MessageFamilies.h"
#include "net/messages/MessageHub.h"
#include "net/messages/PartyBody.h"

CEventHandler* g_pEventHandler = nullptr;

namespace {

constexpr int16_t kCodeNoticeText = 503;

// Collects the lines; a line past the last that fits refuses everything after it.
class NoticeLines {
public:
    bool Full() const { return m_full; }
    size_t Column() const { return m_lines.back().size(); }
    void NextLine()
    {
        if (m_lines.size() < kNoticeMaxLines)
            m_lines.emplace_back();
        else
            m_full = true;
    }
    void Append(std::string_view bytes)
    {
        if (!m_full)
            m_lines.back().append(bytes);
    }
    std::vector<std::string> Take() { return std::move(m_lines); }

private:
    std::vector<std::string> m_lines { 1 };
    bool m_full = false;
};

} // namespace

CEventHandler::CEventHandler()
    : CFamilyHandler(MSG_AD_EVENT, nullptr)
{
    g_pEventHandler = this;
    g_pNoticeTextSender = this;
}

CEventHandler::~CEventHandler()
{
    if (g_pEventHandler == this)
        g_pEventHandler = nullptr;
    if (g_pNoticeTextSender == this)
        g_pNoticeTextSender = nullptr;
}

std::vector<std::string> SplitNoticeLines(std::string_view text)
{
    NoticeLines lines;
    size_t i = 0;
    while (i < text.size() && text[i] != '\0' && !lines.Full()) {
        const auto b = static_cast<uint8_t>(text[i]);
        if (IsShiftJisLeadByte(b)) {
            // A lead byte whose second byte is missing ends the text: the pair would run past it.
            if (i + 1 >= text.size() || text[i + 1] == '\0')
                break;
            if (lines.Column() + 1 >= kNoticeLineBytes)
                lines.NextLine();
            lines.Append(text.substr(i, 2));
            i += 2;
            continue;
        }
        ++i;
        if (b == '\n') {
            if (i < text.size() && text[i] != '\0')
                lines.NextLine();
            continue;
        }
        if (lines.Column() >= kNoticeLineBytes)
            lines.NextLine();
        lines.Append(text.substr(i - 1, 1));
    }
    return lines.Take();
}

void CEventHandler::SendNoticeText(const char* text)
{
    const std::string stripped = StripMessageCodes(text ? text : "", false);
    const std::string masked = GetNGWordList().Mask(stripped.c_str());
    if (masked.empty() || !g_pMessageHub)
        return;
    const std::vector<std::string> lines = SplitNoticeLines(masked);
    SendBodyToParty(*g_pMessageHub, MSG_AD_EVENT, [&](CNetOutStream& out) {
        out.WriteI16(kCodeNoticeText).WriteI8(static_cast<int8_t>(lines.size()));
        for (const std::string& line : lines)
            out.WriteCString(line.c_str());
    });
}
