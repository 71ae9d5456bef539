/*
 * Keeps the program's input-method composition in code page 932 and turns what the system's text
 * input reports into the window messages the program expects. Every entry point changes state
 * under m_mutex while it queues messages in a local deque, and then Post hands them to the sink
 * after the lock is released. Committed strings are kept with an id that their message carries, so
 * a message still queued can fetch its own text later. When the context itself ends a composition
 * (the cap was reached, or Notify), it asks the system to reset and swallows the system's reports
 * that still repeat the old text.
 */
#include "platform/input/ImeContext.h"

#include "platform/Cp932.h"

#include <algorithm>

namespace plat::input {
namespace {

// Results kept for messages still waiting in the window's queue.
constexpr size_t kKeptResults = 64;

bool HasNonAscii(std::string_view cp932)
{
    return std::any_of(cp932.begin(), cp932.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
}

// Bytes of code page 932 before character `chars` of a UTF-8 text.
int32_t CursorBytes(std::string_view utf8, int32_t chars)
{
    if (chars <= 0)
        return 0;
    size_t pos = 0;
    int32_t seen = 0;
    while (pos < utf8.size() && seen < chars) {
        ++pos;
        while (pos < utf8.size() && (static_cast<unsigned char>(utf8[pos]) & 0xC0) == 0x80)
            ++pos;
        ++seen;
    }
    return static_cast<int32_t>(plat::FromUtf8(utf8.substr(0, pos)).size());
}

} // namespace

void ImeContext::SetMessageSink(MessageSink sink)
{
    std::lock_guard<std::mutex> guard(m_mutex);
    m_sink = std::move(sink);
}

void ImeContext::SetSystemReset(SystemReset reset)
{
    std::lock_guard<std::mutex> guard(m_mutex);
    m_reset = std::move(reset);
}

void ImeContext::CommitLocked(std::string text, std::deque<ImeMessage>* out)
{
    uintptr_t id = m_nextResultId++;
    // Id 0 is skipped on wraparound because GetResult reads 0 as the latest result.
    if (m_nextResultId == 0)
        m_nextResultId = 1;
    m_results.push_back({ id, std::move(text) });
    // Only the newest 64 results stay fetchable; an older id returns an empty string.
    while (m_results.size() > kKeptResults)
        m_results.pop_front();
    m_composition.clear();
    m_cursor = 0;
    m_targetBegin = m_targetEnd = 0;
    out->push_back({ kMsgImeComposition, id, static_cast<intptr_t>(kGcsResultStr) });
}

void ImeContext::EndLocked(std::deque<ImeMessage>* out)
{
    m_composition.clear();
    m_cursor = 0;
    m_targetBegin = m_targetEnd = 0;
    // The end message goes out only for a composition that had started, so a second EndLocked is
    // silent.
    if (m_composing)
        out->push_back({ kMsgImeEndComposition, 0, 0 });
    m_composing = false;
}

void ImeContext::Post(std::deque<ImeMessage>& messages, bool resetSystem)
{
    // The callbacks are copied under the lock and called without it, so a sink that calls back
    // into the context (GetResult, GetComposition) does not block on the non-recursive mutex; the
    // system reset runs before the messages.
    MessageSink sink;
    SystemReset reset;
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        sink = m_sink;
        reset = m_reset;
    }
    if (resetSystem && reset)
        reset();
    if (sink)
        for (const ImeMessage& m : messages)
            sink(m);
}

void ImeContext::OnComposition(std::string_view utf8, int32_t cursor, int32_t length)
{
    std::deque<ImeMessage> out;
    bool resetSystem = false;
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        // Non-empty text that does not extend the ignored text means the system began a new
        // composition, so ignoring stops.
        if (m_ignoreSystem && !utf8.empty() && !utf8.starts_with(m_ignoredText))
            m_ignoreSystem = false;
        // Empty text from the system cancels: the program sees the composition cleared and then
        // ended, with no result.
        if (utf8.empty()) {
            m_ignoreSystem = false;
            m_systemText.clear();
            if (m_composing) {
                m_composition.clear();
                m_cursor = 0;
                m_targetBegin = m_targetEnd = 0;
                out.push_back({ kMsgImeComposition, 0, static_cast<intptr_t>(kGcsCompStr | kGcsCursorPos) });
                EndLocked(&out);
            }
        } else if (!m_ignoreSystem) {
            m_systemText.assign(utf8);
            std::string text = plat::FromUtf8(utf8);
            if (!m_composing) {
                m_composing = true;
                out.push_back({ kMsgImeStartComposition, 0, 0 });
            }
            // The composition never grows past the cap: what fits is kept on a character boundary.
            size_t keep = plat::FitOnCharBoundary(text, kCompositionCap);
            bool over = keep < text.size();
            m_composition.assign(text, 0, keep);
            const auto kept = static_cast<int32_t>(m_composition.size());
            // Cursor and target come in characters and are turned into byte offsets clamped to
            // what was kept; in "あいう", cursor 1 and length 2 give a target from byte 2 to byte 6.
            m_cursor = std::min(CursorBytes(utf8, cursor), kept);
            m_targetBegin = m_cursor;
            m_targetEnd = length > 0 ? std::min(CursorBytes(utf8, cursor + length), kept) : m_cursor;
            out.push_back({ kMsgImeComposition, 0, static_cast<intptr_t>(kGcsCompStr | kGcsCursorPos) });
            if (over) {
                // A composition that arrived past the cap at once is completed here: what fits
                // becomes the result and the system drops the rest.
                CommitLocked(m_composition, &out);
                EndLocked(&out);
                m_ignoreSystem = true;
                m_ignoredText = m_systemText;
                resetSystem = true;
            }
        }
    }
    Post(out, resetSystem);
}

bool ImeContext::OnTextInput(std::string_view utf8)
{
    std::deque<ImeMessage> out;
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        // Only the first report after ignoring starts is checked; the flag is cleared either way.
        if (m_ignoreSystem) {
            m_ignoreSystem = false;
            // The system commits what the context already completed or cancelled.
            if (utf8.starts_with(m_ignoredText))
                return true;
        }
        m_systemText.clear();
        std::string text = plat::FromUtf8(utf8);
        // Plain ASCII outside a composition returns false, so the caller sends it as ordinary
        // characters.
        if (!m_composing && !HasNonAscii(text))
            return false;
        if (!m_composing)
            out.push_back({ kMsgImeStartComposition, 0, 0 });
        m_composing = true;
        // Empty text while composing ends the composition without a result.
        if (!text.empty())
            CommitLocked(std::move(text), &out);
        EndLocked(&out);
    }
    Post(out, false);
    return true;
}

void ImeContext::InjectResult(std::string cp932)
{
    std::deque<ImeMessage> out;
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        if (!m_composing)
            out.push_back({ kMsgImeStartComposition, 0, 0 });
        m_composing = true;
        // The text is taken as code page 932 already, with no conversion or cap.
        CommitLocked(std::move(cp932), &out);
        EndLocked(&out);
    }
    Post(out, false);
}

void ImeContext::TypeText(std::string_view utf8)
{
    if (OnTextInput(utf8))
        return;
    std::deque<ImeMessage> out;
    // Reached only for text with no byte of 0x80 or above, so each byte is one character message.
    for (unsigned char c : plat::FromUtf8(utf8))
        out.push_back({ kMsgChar, c, 1 });
    Post(out, false);
}

std::string ImeContext::GetComposition() const
{
    std::lock_guard<std::mutex> guard(m_mutex);
    return m_composition;
}

size_t ImeContext::GetCompositionLength() const
{
    std::lock_guard<std::mutex> guard(m_mutex);
    return m_composition.size();
}

int32_t ImeContext::GetCursor() const
{
    std::lock_guard<std::mutex> guard(m_mutex);
    return m_cursor;
}

void ImeContext::GetTargetRange(int32_t* begin, int32_t* end) const
{
    std::lock_guard<std::mutex> guard(m_mutex);
    *begin = m_targetBegin;
    *end = m_targetEnd;
}

std::string ImeContext::GetResult(uintptr_t id) const
{
    std::lock_guard<std::mutex> guard(m_mutex);
    if (m_results.empty())
        return {};
    // Id 0 asks for the newest result.
    if (id == 0)
        return m_results.back().text;
    for (const Result& r : m_results)
        if (r.id == id)
            return r.text;
    return {};
}

bool ImeContext::Notify(uint32_t action, uint32_t index, uint32_t value)
{
    // Only completing or cancelling the composition string is handled; anything else returns false
    // and changes nothing.
    if (action != kNiCompositionStr || (index != kCpsComplete && index != kCpsCancel))
        return false;
    (void)value;
    std::deque<ImeMessage> out;
    bool resetSystem = false;
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        // Completing with an empty composition ends it without a result.
        if (index == kCpsComplete && !m_composition.empty())
            CommitLocked(m_composition, &out);
        if (m_composing) {
            EndLocked(&out);
            // The system still holds its own composition: it is told to drop it and whatever it
            // says about it until then is ignored.
            m_ignoreSystem = true;
            m_ignoredText = m_systemText;
            resetSystem = true;
        }
    }
    Post(out, resetSystem);
    return true;
}

void ImeContext::SetOpenStatus(bool open)
{
    std::lock_guard<std::mutex> guard(m_mutex);
    m_open = open;
}

bool ImeContext::GetOpenStatus() const
{
    std::lock_guard<std::mutex> guard(m_mutex);
    return m_open;
}

void ImeContext::Reset()
{
    // Clears everything, results included, without sending messages or resetting the system; the
    // text-input rectangle is kept.
    std::lock_guard<std::mutex> guard(m_mutex);
    m_composition.clear();
    m_cursor = 0;
    m_targetBegin = m_targetEnd = 0;
    m_composing = false;
    m_ignoreSystem = false;
    m_ignoredText.clear();
    m_systemText.clear();
    m_open = false;
    m_results.clear();
}

void ImeContext::SetTextInputRect(const TextInputRect& rect)
{
    std::lock_guard<std::mutex> guard(m_mutex);
    // An equal rectangle leaves the changed flag as it was, so TakeTextInputRect reports only real
    // changes, each one once.
    if (rect == m_inputRect)
        return;
    m_inputRect = rect;
    m_inputRectChanged = true;
}

bool ImeContext::TakeTextInputRect(TextInputRect* out)
{
    std::lock_guard<std::mutex> guard(m_mutex);
    if (!m_inputRectChanged)
        return false;
    m_inputRectChanged = false;
    *out = m_inputRect;
    return true;
}

ImeContext::TextInputRect ImeContext::GetTextInputRect() const
{
    std::lock_guard<std::mutex> guard(m_mutex);
    return m_inputRect;
}

ImeContext& GetImeContext()
{
    // A function-local static is built once on first use, and C++11 and later make that first
    // construction thread-safe.
    static ImeContext context;
    return context;
}

} // namespace plat::input
