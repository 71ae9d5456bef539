/*
 * Routes the frame window's key and input-method messages to the one text field that has the
 * focus. InstallOnFrameWindow points the global dispatch at the singleton's HandleMessage, makes
 * the input-method context post its messages into the window queue, and closes the input method.
 * AttachField or SetFocusField sets the focused field, and a field that is destroyed clears itself
 * through ForgetFocusedField. A composition result is split into one-byte and two-byte characters
 * and fed to the field until the focus changes.
 */
#include "app/TextInputManager.h"

#include "app/MainFrame.h"
#include "app/TextField.h"
#include "app/services/ImeCandidateServices.h"
#include "platform/window/WindowMessages.h"
#include "platform/window/WindowSystem.h"

#include "platform/Cp932.h"
#include "platform/input/ImeContext.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace {

namespace ime = plat::input;

// Window-message constants and platform constants must agree, so a value passes through under
// either name unchanged.
static_assert(WM_IME_COMPOSITION == ime::kMsgImeComposition && WM_IME_STARTCOMPOSITION == ime::kMsgImeStartComposition &&
              WM_IME_ENDCOMPOSITION == ime::kMsgImeEndComposition && WM_IME_NOTIFY == ime::kMsgImeNotify &&
              WM_IME_CHAR == ime::kMsgImeChar && WM_IME_REQUEST == ime::kMsgImeRequest &&
              WM_IME_SETCONTEXT == ime::kMsgImeSetContext);
static_assert(WM_CHAR == ime::kMsgChar);
static_assert(GCS_RESULTSTR == ime::kGcsResultStr && GCS_COMPSTR == ime::kGcsCompStr &&
              NI_COMPOSITIONSTR == ime::kNiCompositionStr && CPS_COMPLETE == ime::kCpsComplete &&
              CPS_CANCEL == ime::kCpsCancel);

constexpr uintptr_t kCharTab = 9;
// The longest result string read at once.
constexpr size_t kMaxResult = 1023;

// The manager while it exists; fields that die with the focus clear it through this.
CTextInputManager* g_manager = nullptr;

} // namespace

CTextInputManager::CTextInputManager()
{
    g_manager = this;
}

CTextInputManager::~CTextInputManager()
{
    if (g_manager == this)
        g_manager = nullptr;
}

// The manager is made on the first call, and its constructor registers it in g_manager.
CTextInputManager& GetTextInputManager()
{
    static CTextInputManager manager;
    return manager;
}

void ForgetFocusedField(CTextField* field)
{
    // The focus is cleared only when the dying field is the one that holds it.
    if (g_manager != nullptr && g_manager->m_focused == field)
        g_manager->m_focused = nullptr;
}

int32_t CTextInputManager::HandleMessage(uint32_t message, uintptr_t wParam, intptr_t lParam)
{
    switch (message) {
    case WM_KEYDOWN:
        if (m_focused != nullptr)
            m_focused->OnKeyDown(static_cast<uint32_t>(wParam));
        return 1;
    case WM_CHAR:
        // Tab (9) is never passed to the field.
        if (wParam != kCharTab && m_focused != nullptr)
            m_focused->OnChar(static_cast<uint32_t>(wParam));
        return 1;
    case WM_IME_STARTCOMPOSITION:
    case WM_IME_ENDCOMPOSITION:
        return 0;
    case WM_IME_COMPOSITION: {
        uint32_t parts = static_cast<uint32_t>(lParam);
        // When both the result and composition bits are set, only the result is handled.
        if ((parts & GCS_RESULTSTR) != 0) {
            m_composition[0] = '\0';
            InsertResult(wParam);
        } else if ((parts & GCS_COMPSTR) != 0) {
            // The composition never grows past 50 bytes: the input method completes it here.
            if (GetCompositionLength() >= static_cast<int32_t>(ime::kCompositionCap))
                NotifyIme(NI_COMPOSITIONSTR, CPS_COMPLETE, 0);
        }
        return 0;
    }
    case WM_IME_SETCONTEXT:
        return (static_cast<uint32_t>(lParam) & ime::kIscShowUiCompositionWindow) != 0 ? 0 : 1;
    case WM_IME_NOTIFY:
        // The candidate window is updated only while a field has the focus and the candidate
        // window exists.
        if (m_focused != nullptr && g_pImeCandidateWindow != nullptr) {
            if (wParam == IMN_OPENCANDIDATE) {
                g_pImeCandidateWindow->OpenCandidate();
                g_pImeCandidateWindow->SetVisible(true);
            } else if (wParam == IMN_CHANGECANDIDATE) {
                g_pImeCandidateWindow->ChangeCandidate();
            } else if (wParam == IMN_CLOSECANDIDATE) {
                g_pImeCandidateWindow->SetVisible(false);
            }
        }
        return 0;
    case WM_IME_CHAR:
        // Without a focused field, the character is dropped.
        if (m_focused == nullptr)
            return 1;
        m_focused->InsertChar(static_cast<uint32_t>(wParam));
        return 0;
    case WM_IME_REQUEST:
        return wParam == IMR_QUERYCHARPOSITION || wParam == IMR_DOCUMENTFEED ? 0 : 1;
    default:
        return 1;
    }
}

void CTextInputManager::InsertResult(uintptr_t resultId)
{
    std::string result = ime::GetImeContext().GetResult(resultId);
    // The cut can fall between the two bytes of a character; the loop below drops that half
    // character.
    if (result.size() > kMaxResult)
        result.resize(kMaxResult);
    CTextField* field = m_focused;
    // If an inserted character changes or clears the focus (for example, Enter running the field's
    // action), the rest of the result is dropped instead of going into a field that no longer has
    // the focus.
    for (size_t i = 0; i < result.size() && field != nullptr && field == m_focused;) {
        unsigned char c = static_cast<unsigned char>(result[i]);
        if (plat::IsLeadByte(c)) {
            // A lead byte with nothing after it is half a character: it is dropped, and nothing
            // past the result is read.
            if (i + 1 >= result.size())
                break;
            // The bytes 0x9A 0x41 become InsertChar(0x9A41).
            field->InsertChar((static_cast<uint32_t>(c) << 8) | static_cast<unsigned char>(result[i + 1]));
            i += 2;
        } else {
            // Single bytes go through OnChar, so Enter and Backspace inside a result act as keys.
            field->OnChar(c);
            ++i;
        }
    }
}

void CTextInputManager::AttachField(CTextField* field)
{
    // Unlike SetFocusField, this rebuilds the field's character table, so caret positions match
    // text the owner may have changed.
    m_composition[0] = '\0';
    m_focused = field;
    if (field != nullptr)
        field->RebuildCharTable();
}

void CTextInputManager::SetFocusField(CTextField* field)
{
    m_composition[0] = '\0';
    m_focused = field;
}

void CTextInputManager::DetachField()
{
    // The candidate window is hidden only when a field had the focus.
    if (m_focused != nullptr && g_pImeCandidateWindow != nullptr)
        g_pImeCandidateWindow->SetVisible(false);
    m_focused = nullptr;
}

int32_t CTextInputManager::GetCompositionLength() const
{
    return static_cast<int32_t>(ime::GetImeContext().GetCompositionLength());
}

void CTextInputManager::ReadComposition()
{
    std::string text = ime::GetImeContext().GetComposition();
    // At most the buffer size less one byte is copied, leaving room for the terminator, with the
    // cut placed where plat::FitOnCharBoundary allows.
    size_t length = plat::FitOnCharBoundary(text, sizeof m_composition - 1);
    std::memcpy(m_composition, text.data(), length);
    m_composition[length] = '\0';
}

void CTextInputManager::CancelComposition()
{
    NotifyIme(NI_COMPOSITIONSTR, CPS_CANCEL, 0);
    m_composition[0] = '\0';
}

void CTextInputManager::InstallOnFrameWindow()
{
    // The dispatch goes through GetTextInputManager, so it always reaches the singleton.
    g_textInputDispatch = [](uint32_t message, uintptr_t wParam, intptr_t lParam) {
        return GetTextInputManager().HandleMessage(message, wParam, lParam);
    };
    // The input method's messages join the window's queue behind the keys typed before them.
    ime::GetImeContext().SetMessageSink([](const ime::ImeMessage& m) {
        // Messages that arrive before a window system exists are dropped.
        if (g_pWindowSystem != nullptr)
            g_pWindowSystem->PostMessage({ m.message, m.wParam, m.lParam });
    });
    // The input method starts closed.
    SetImeOpen(false);
}

bool HasImeComposition()
{
    // MoveLeft and MoveRight in the field check this and do nothing while a composition exists.
    return ime::GetImeContext().GetCompositionLength() != 0;
}

void SetImeOpen(bool open)
{
    ime::GetImeContext().SetOpenStatus(open);
}

void NotifyIme(uint32_t action, uint32_t index, uint32_t value)
{
    ime::GetImeContext().Notify(action, index, value);
}
