/*
 * A dialog that sends one typed line to the clients. Enter in the edit box, or the send button,
 * runs Send. Send checks the text with CheckBroadcastText: a refusal shows a message box with the
 * matching text-table entry, and accepted text is posted with target 255 and then cleared. Each
 * frame the running phase enables the send button only while the edit box holds text.
 * g_pBroadcastDialog points at the live dialog from its constructor until its own destructor.
 */
#include "ui/console/PlayerInfoDialog.h"

#include "app/GameCalls.h"
#include "data/NGWordList.h"
#include "data/TextTable.h"
#include "ui/boxes/MessageBox.h"
#include "ui/console/DialogPlacement.h"
#include "ui/controls/Button.h"
#include "ui/controls/EditBox.h"
#include "ui/controls/Label.h"

#include <cstring>
#include <string>

CBroadcastDialog* g_pBroadcastDialog = nullptr;

namespace {

constexpr int32_t kTextBoxTitle = 113;
constexpr int32_t kTextClose = 149;
constexpr int32_t kTextPrompt = 160;
constexpr int32_t kTextCaption = 161;
constexpr int32_t kTextExtensionChar = 162;
constexpr int32_t kTextNgWord = 163;
constexpr int32_t kTextColourCode = 583;
constexpr uint8_t kEveryClient = 255;
constexpr int32_t kMaxMessageBytes = 40;

const char* Text(int32_t n)
{
    const char* text = GetText(n);
    return text != nullptr ? text : "";
}

// Lead bytes for the extension check: 0x81–0x9F and 0xE0–0xFC. This is wider than IsSjisLeadByte,
// so bytes 0xF0–0xF9 start a pair here but not there.
bool StartsDoubleByteCode(uint8_t b)
{
    return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
}

// Codes the clients cannot show: the vendor extensions.
bool IsExtensionCode(uint32_t code)
{
    return (code >= 0xED40 && code <= 0xEEEC) || (code >= 0xFA5C && code <= 0xFC4B);
}

// Walks the text one byte for a single-byte character and two bytes for a pair, and stops at the
// first pair whose code falls in an extension range.
bool HasExtensionCode(const char* text)
{
    const auto* p = reinterpret_cast<const uint8_t*>(text);
    while (*p != 0) {
        if (!StartsDoubleByteCode(*p)) {
            ++p;
            continue;
        }
        // A lead byte at the end has no code to look at.
        if (p[1] == 0)
            return false;
        // The pair is read high byte first: bytes 0xED 0x40 give 0xED40, the first code of the
        // first range.
        if (IsExtensionCode(static_cast<uint32_t>(p[0]) << 8 | p[1]))
            return true;
        p += 2;
    }
    return false;
}

} // namespace

bool IsSjisLeadByte(uint8_t byte)
{
    return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xEF) || (byte >= 0xFA && byte <= 0xFC);
}

// '#' is stepped over like a lead byte, two bytes at a time, so its next byte is never read on its
// own. For "##1", the first '#' pairs with the second, which is not in the list; the scan then
// steps past '1' and returns false. The trail byte of a real pair is skipped the same way, so it
// cannot start a colour code.
bool HasColourCode(const char* text)
{
    const auto* p = reinterpret_cast<const uint8_t*>(text);
    while (*p != 0) {
        if (IsSjisLeadByte(*p) || *p == '#') {
            const uint8_t next = p[1];
            // The terminator is checked before strchr, which would otherwise find the '\0' of its
            // own list and report a colour code.
            if (next == 0)
                return false;
            if (*p == '#' && std::strchr("01BGRWY", next) != nullptr)
                return true;
            p += 2;
            continue;
        }
        ++p;
    }
    return false;
}

// Returns 0 for acceptable text, or the text number of the refusal message. Checks run in order,
// so text with both an extension code and a listed word reports the extension code.
int32_t CheckBroadcastText(const char* text)
{
    if (HasExtensionCode(text))
        return kTextExtensionChar;
    if (HasColourCode(text))
        return kTextColourCode;
    if (GetNGWordList().Contains(text))
        return kTextNgWord;
    return 0;
}

CBroadcastDialog::CBroadcastDialog(CWindowBase* ownerWindow)
{
    g_pBroadcastDialog = this;
    owner = ownerWindow;
    closeBoxShown = 1;
    closeBoxArmed = 0;
    closeBoxActive = 1;
    CreateLabel(this, 5, 8, Text(kTextPrompt), 0xFFFFFFFF, 1);
    messageEdit = CreateEditBox(this, 10, 35, kMaxMessageBytes, 0, 20);
    // Enter in the edit box comes back to this dialog's OnEnterKey.
    messageEdit->m_enterAction = this;
    sendButton = CreateImageButton(this, 340, 29, 32, 32);
    // The send picture (200, 200)-(232, 232) of the interface atlas.
    sendButton->SetImageRect(200.0f / 512.0f, 200.0f / 512.0f, 232.0f / 512.0f, 232.0f / 512.0f);
    sendButton->tooltip = Text(kTextCaption);
    // Registered so DrawTooltips shows the caption over the picture-only button.
    AddTooltipControl(sendButton);
    closeButton = CreateButton(this, 142, 70, 100, 20);
    closeButton->caption = Text(kTextClose);
}

CBroadcastDialog::~CBroadcastDialog()
{
    // Clears the global only when it still points here, so a newer dialog's pointer survives an
    // older one's deletion.
    if (g_pBroadcastDialog == this)
        g_pBroadcastDialog = nullptr;
}

// An empty box does nothing. After a post the button is disabled, and the running phase enables it
// again once the box holds text.
void CBroadcastDialog::Send()
{
    const std::string text = messageEdit->text;
    if (text.empty())
        return;
    if (const int32_t refusal = CheckBroadcastText(text.c_str())) {
        ShowMessageBox(this, Text(kTextBoxTitle), Text(refusal), 0, MESSAGE_BOX_OK);
        return;
    }
    PostSendText(text.c_str(), kEveryClient);
    messageEdit->ClearText();
    sendButton->enabled = 0;
    SetFocusControl(messageEdit);
}

void CBroadcastDialog::OnEnterKey(int32_t code)
{
    // Only code 0 sends; any other code is ignored.
    if (code == 0)
        Send();
}

void CBroadcastDialog::OnControl(CControl* control)
{
    if (control == sendButton)
        Send();
    else if (control == closeButton)
        Close();
    // Runs after Send, which may have just disabled the focused send button.
    DropDisabledFocus();
}

void CBroadcastDialog::Close()
{
    CDialogWindow::Close();
}

void CBroadcastDialog::RunningPhase(CWindowBase* window)
{
    auto* self = static_cast<CBroadcastDialog*>(window);
    self->UpdateCloseBox();
    self->FocusNextControl();
    // The button follows the edit box every frame, so text typed after a send enables it again.
    self->sendButton->enabled = self->messageEdit->text.empty() ? 0 : 1;
    self->Draw();
}

void CBroadcastDialog::Draw()
{
    DrawStandard();
    // The send button is a bare arrow: its tooltip is its only word.
    DrawTooltips();
}

void CBroadcastDialog::Open()
{
    // 385 x 130, centred on the owner. The focus is given here because OpenCentredDialog leaves it
    // to the caller.
    OpenCentredDialog(this, RunningPhase, 385, 130, Text(kTextCaption));
    FocusFirstControl();
}

CBroadcastDialog* CreateBroadcastDialog(CWindowBase* owner)
{
    return MakeDialogChild<CBroadcastDialog>(owner);
}
