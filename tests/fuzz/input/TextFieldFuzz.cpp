// A text field fed by the input method and the keyboard in arbitrary order. The input is a script:
// each step is an operation byte, and operations that carry text take a length byte and that many
// bytes (results as raw code page 932, compositions as whatever the system may send). After every
// step the field must still describe its text: a character table that covers it exactly, the caret
// and the selection inside it, the maximum length kept, and the composition within its cap.
#include "app/TextField.h"
#include "app/TextInputManager.h"

#include "platform/input/ImeContext.h"

#include <cstdlib>
#include <cstring>
#include <deque>
#include <string>
#include "support/seams/PlainTextField.h"

namespace {

void Check(const CTextField& field, const std::string& text)
{
    size_t covered = 0;
    for (const CTextField::CharEntry& e : field.GetCharTable()) {
        if (e.offset != static_cast<int32_t>(covered) || (e.length != 1 && e.length != 2))
            std::abort();
        covered += e.length;
    }
    if (covered != text.size())
        std::abort();
    int32_t count = field.GetCharCount();
    if (field.m_caret < 0 || field.m_caret > count)
        std::abort();
    if (field.m_selStart != -1 && (field.m_selStart < 0 || field.m_selEnd < field.m_selStart || field.m_selEnd >= count))
        std::abort();
    if (field.m_maxLength > 0 && text.size() > static_cast<size_t>(field.m_maxLength))
        std::abort();
    if (plat::input::GetImeContext().GetCompositionLength() > plat::input::kCompositionCap)
        std::abort();
    if (std::strlen(GetTextInputManager().GetCompositionText()) > 255)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    plat::input::ImeContext& ime = plat::input::GetImeContext();
    ime.Reset();
    std::deque<plat::input::ImeMessage> queue;
    ime.SetMessageSink([&queue](const plat::input::ImeMessage& m) { queue.push_back(m); });
    CTextInputManager& manager = GetTextInputManager();
    std::string text;
    PlainTextField field;
    field.m_text = &text;
    manager.AttachField(&field);

    size_t pos = 0;
    auto take = [&](std::string* out) {
        size_t length = pos < size ? data[pos++] : 0;
        length = std::min(length, size - pos);
        out->assign(reinterpret_cast<const char*>(data + pos), length);
        pos += length;
    };
    while (pos < size) {
        uint8_t op = data[pos++];
        uint8_t arg = pos < size ? data[pos] : 0;
        std::string bytes;
        switch (op % 14) {
        case 0: take(&bytes); ime.InjectResult(bytes); break;
        case 1: take(&bytes); ime.OnComposition(bytes, arg); break;
        case 2: take(&bytes); ime.OnTextInput(bytes); break;
        case 3: ++pos; manager.HandleMessage(plat::input::kMsgChar, arg, 1); break;
        case 4: pos += 2; manager.HandleMessage(plat::input::kMsgImeChar, (arg << 8) | (pos <= size ? data[pos - 1] : 0), 0); break;
        case 5: field.MoveLeft(); break;
        case 6: field.MoveRight(); break;
        case 7: field.Backspace(); break;
        case 8: field.DeleteForward(); break;
        case 9: ++pos; field.m_inputMode = arg % 5; break;
        case 10: ++pos; field.m_maxLength = arg % 40; field.EnforceMaxLength(); break;
        case 11: ++pos; field.m_anchor = static_cast<int32_t>(arg % (field.GetCharCount() + 2)) - 1; field.NormalizeSelection(); break;
        case 12: manager.CancelComposition(); break;
        case 13: manager.ReadComposition(); ime.Notify(plat::input::kNiCompositionStr, plat::input::kCpsComplete, 0); break;
        }
        while (!queue.empty()) {
            plat::input::ImeMessage m = queue.front();
            queue.pop_front();
            manager.HandleMessage(m.message, m.wParam, m.lParam);
        }
        Check(field, text);
    }
    manager.DetachField();
    ime.SetMessageSink(nullptr);
    return 0;
}
