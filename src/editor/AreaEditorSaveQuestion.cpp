// The save question of every road that would drop the edited area's unsaved work: the close box,
// the program's quit, a new area and another area opened. Yes saves and the road goes on once the
// area is written; no goes on without saving; cancel stays.
#include "editor/AreaEditorWindow.h"

#include "area/AreaData.h"
#include "editor/EditorLinks.h"
#include "ui/boxes/MessageBox.h"
#include "ui/console/ExitDialogs.h"
#include "ui/window/WindowManager.h"

namespace {

using Kind = CAreaEditorWindow::Kind;

constexpr int32_t kNeverSavedText = 248;
constexpr int32_t kChangedText = 256;
constexpr int32_t kCloseTitle = 254;
// The cancel button of the three-button box.
constexpr int32_t kCancelButton = 1;

struct SaveRoad {
    Kind question;
    Kind saved;
};

// The close box asks one of two questions; each other road has one.
constexpr SaveRoad kSaveRoads[] = {
    { Kind::KIND_CLOSE_NEVER_SAVED, Kind::KIND_SAVED_ON_CLOSE },
    { Kind::KIND_CLOSE_CHANGED, Kind::KIND_SAVED_ON_CLOSE },
    { Kind::KIND_QUIT_UNSAVED, Kind::KIND_SAVED_ON_QUIT },
    { Kind::KIND_NEW_UNSAVED, Kind::KIND_SAVED_ON_NEW },
    { Kind::KIND_OPEN_UNSAVED, Kind::KIND_SAVED_ON_OPEN },
};

const SaveRoad* RoadAskedBy(int32_t kind)
{
    for (const SaveRoad& road : kSaveRoads)
        if (road.question == kind)
            return &road;
    return nullptr;
}

bool IsSavedKind(int32_t kind)
{
    for (const SaveRoad& road : kSaveRoads)
        if (road.saved == kind)
            return true;
    return false;
}

// The boxes that ask about a save or report the save a question led to, the save command's own
// report among them: an exit window opened over that report would take its focus and leave it
// with none once answered.
bool IsSaveBox(int32_t kind)
{
    return kind == Kind::KIND_SAVE || kind == Kind::KIND_SAVED_ON_SAVE || RoadAskedBy(kind) != nullptr
        || IsSavedKind(kind);
}

} // namespace

int32_t CAreaEditorWindow::UnsavedWorkText()
{
    if (area == nullptr)
        return 0;
    if (area->IsContentDigestEmpty())
        return kNeverSavedText;
    return IsAreaChanged() ? kChangedText : 0;
}

void CAreaEditorWindow::OnCloseBox()
{
    const int32_t text = UnsavedWorkText();
    if (text == 0)
        Ask(kCloseTitle, 255, KIND_CLOSE, MESSAGE_BOX_YES_NO, 3);
    else
        Ask(kCloseTitle, text, text == kNeverSavedText ? KIND_CLOSE_NEVER_SAVED : KIND_CLOSE_CHANGED,
            MESSAGE_BOX_YES_NO_CANCEL, kCancelButton);
}

bool CAreaEditorWindow::SaveQuestionStands() const
{
    const EditorDialogHooks& dialogs = GetEditorDialogHooks();
    if (runningPhase == AwaitSavePhase || (dialogs.saveDialogExists != nullptr && dialogs.saveDialogExists()))
        return true;
    // An answered box has left the window already, so the road's next step may ask again.
    const auto* box = dynamic_cast<const CMessageBox*>(messageBoxChild);
    return box != nullptr && IsSaveBox(box->resultValue);
}

bool CAreaEditorWindow::BringBackSaveQuestion()
{
    CWindowManager* manager = g_pWindowManager;
    if (manager == nullptr || !SaveQuestionStands())
        return false;
    // The manager raises the editor's modal with it, as it does for a click on the editor: its
    // box, or its save dialog with the dialog's own box.
    manager->RaiseAndFocus(this);
    return true;
}

bool CAreaEditorWindow::AskSaveBeforeQuit()
{
    // A quit asked while a save question stands stacks no second question on it: the operator
    // answers the one that stands first.
    if (SaveQuestionStands())
        return true;
    const int32_t text = UnsavedWorkText();
    if (text == 0)
        return false;
    Ask(kCloseTitle, text, KIND_QUIT_UNSAVED, MESSAGE_BOX_YES_NO_CANCEL, kCancelButton);
    return true;
}

bool CAreaEditorWindow::AnswerSaveRoad(uint8_t button, int32_t kind)
{
    if (IsSavedKind(kind)) {
        ContinueRoad(kind);
        return true;
    }
    const SaveRoad* road = RoadAskedBy(kind);
    if (road == nullptr)
        return false;
    if (button == 3) {
        ContinueRoad(road->saved);
    } else if (button == 2) {
        const EditorDialogHooks& dialogs = GetEditorDialogHooks();
        if (saveSlot >= 0) {
            // The road goes on only once the area is safely written: from the result box.
            SaveToSlot(road->saved);
        } else if (dialogs.openSave != nullptr) {
            dialogs.openSave(this);
            m_savedKindAfterDialog = road->saved;
            runningPhase = AwaitSavePhase;
            currentPhase = AwaitSavePhase;
        }
    }
    return true;
}

void CAreaEditorWindow::ContinueRoad(int32_t savedKind)
{
    const EditorDialogHooks& dialogs = GetEditorDialogHooks();
    switch (savedKind) {
    case KIND_SAVED_ON_CLOSE:
        CloseEditor();
        break;
    case KIND_SAVED_ON_QUIT:
        QuitUnlessClientsConnected();
        break;
    case KIND_SAVED_ON_NEW:
        CloseArea();
        if (dialogs.openNewArea != nullptr)
            dialogs.openNewArea(this);
        break;
    case KIND_SAVED_ON_OPEN:
        CloseArea();
        if (dialogs.openLoad != nullptr)
            dialogs.openLoad(this);
        break;
    default:
        break;
    }
}
