/*
 * Keeps the open L-system sources in one static list and carries each from text to saved source to
 * built scene object. The text itself stays in the edit control of the first view, so saving,
 * compiling and serializing all fetch it from there. Compiling first saves this source, then the
 * others, and then hands the text to a target chosen by that text. A source is stored either as a
 * file or at a library place, and `OnSaveDocument` decides which.
 */
#include "plugins/lsystem/LSystemSource.h"

#include "plugins/lsystem/LSystemDocTemplate.h"
#include "plugins/lsystem/LSystemTarget.h"
#include "plugins/lsystem/LSystemView.h"

#include "app/viewports/CreationCommands.h"
#include "base/GFile.h"
#include "gui/application/ScriptConsent.h"
#include "gui/dialogs/MsgBox.h"
#include "platform/mfc/afxapp.h"
#include "platform/mfc/afxframe.h"
#include "plugins/Grammarcore/LSystemItems.h"
#include "scene3d/G3D_Object.h"

#include <algorithm>
#include <memory>

IMPLEMENT_DYNCREATE(CLSystemSource, CDocument)

BEGIN_MESSAGE_MAP(CLSystemSource, CDocument)
END_MESSAGE_MAP()

std::vector<CLSystemSource*> CLSystemSource::all_lsystem_sources;

namespace
{
/// A warning with an OK button; one with Yes and No.
constexpr unsigned long kSourceWarningOk = 0x400;
constexpr unsigned long kSourceWarningYesNo = 0x100;
constexpr unsigned long kAnswerYes = 6;
const char kCantSave[] = "Can't save document!";
const char kNotLSystem[] = " - is not l-system.";
const char kSaveFileMask[] = "*.l";
const char kSaveFileTitle[] = "Save L-System file";

// Both words may stand anywhere, in either order, even inside longer words. With `anyCase` the
// text "object a end" passes; without it the same text fails, since just the capital forms are
// searched for.
bool NamesObjectAndEnd(GString text, bool anyCase)
{
    if (anyCase)
        text.toUpper();
    return text.find("OBJECT") >= 0 && text.find("END") >= 0;
}
} // namespace

CLSystemSource::CLSystemSource()
{
    all_lsystem_sources.push_back(this);
}

CLSystemSource::~CLSystemSource()
{
    // `at` and `get_document_for` hand out pointers from this list, so a source has to leave it
    // before its memory goes.
    all_lsystem_sources.erase(
        std::remove(all_lsystem_sources.begin(), all_lsystem_sources.end(), this),
        all_lsystem_sources.end());
}

CLSystemSource* CLSystemSource::at(int index)
{
    if (index < 0 || index >= int(all_lsystem_sources.size()))
        return nullptr;
    return all_lsystem_sources[size_t(index)];
}

void CLSystemSource::save_all_sources_except(CLSystemSource* kept)
{
    // Saving may put up a file box, and a source opened meanwhile would grow the list and
    // invalidate its iterators; the loop therefore walks a copy. A save that fails does not stop
    // the remaining ones.
    const std::vector<CLSystemSource*> sources = all_lsystem_sources;
    for (auto it = sources.rbegin(); it != sources.rend(); ++it)
        if (*it != kept)
            (*it)->save_source();
}

CLSystemSource* CLSystemSource::get_document_for(const GObjectPlace& where)
{
    if (where.is_empty() || !where.exists())
        return this;
    for (CLSystemSource* open : all_lsystem_sources)
        if (open->place == where)
            return open;
    return LSystemDocTemplate::open_editor_for(where);
}

CView* CLSystemSource::getFirstView() const
{
    return Views().empty() ? nullptr : Views().front();
}

bool CLSystemSource::get_source(CString& text) const
{
    auto* view = dynamic_cast<CLSystemView*>(getFirstView());
    if (!view)
        return false;
    view->GetWindowText(text);
    return true;
}

bool CLSystemSource::save_source()
{
    CString path = GetPathName();
    if (path.IsEmpty() && place.is_empty())
    {
        CView* view = getFirstView();
        if (CFrameWnd* frame = view ? view->GetParentFrame() : nullptr)
            frame->BringWindowToTop();
        GFile file;
        if (MsgBox::FileBox(kSaveFileMask, kSaveFileTitle, file, 1) != 1)
            return false;
        file.expand();
        SetPathName(file.c_str(), TRUE);
        path = GetPathName();
    }
    // A place overrides the file path; its text is passed on as the path, and `OnSaveDocument`
    // recognises it there.
    if (!place.is_empty())
        path = place.get_string().c_str();
    // Tested after the path is settled, so that even an unchanged new source has a file name by
    // the time `compile` makes a place from it.
    if (!IsModified())
        return true;
    return OnSaveDocument(path) != FALSE;
}

int CLSystemSource::compile()
{
    if (!save_source())
    {
        MsgBox::message_box(kCantSave, kSourceWarningOk);
        return 1;
    }
    save_all_sources_except(this);
    // This has to follow the save, which may be the step that gives the document its path.
    if (place.is_empty())
        place = GObjectPlace(GetPathName(), 1);
    if (place.is_empty())
        return 0;
    CString text;
    if (!get_source(text))
        return 0;
    const GString source(text.str());
    if (!NamesObjectAndEnd(source, true))
    {
        MsgBox::message_box((place.get_string() + kNotLSystem).c_str(), kSourceWarningOk);
        return 0;
    }
    std::unique_ptr<LSystemTarget> target(LSystemTarget::build_target(source));
    if (!target)
        return 0;
    // Typed or edited here: the text is the user's own.
    ScriptConsent::Trust(source);
    const bool built = target->build_from(text, nullptr, nullptr);
    if (built)
        InsertBuilt(target->output.get());
    else
    {
        // The target dies when this function returns, so the record is copied into the document,
        // where the view reads it to mark the error.
        error_position = target->error_position;
        error_line = target->error_line;
        error_token = target->error_token;
        error_message = GString(target->error_message.str());
        error_place = target->error_place;
    }
    return built ? 1 : 0;
}

void CLSystemSource::InsertBuilt(GObject* output)
{
    // A build may succeed with no output or with something other than a scene object; nothing is
    // inserted then, and `compile` still returns 1.
    if (auto* object = g_cast<G3D_Object>(output))
    {
        auto* insert = new InsertObjectInSceneCommand;
        insert->set_object(object);
        insert->SetEnableUndo(true);
        insert->Do();
    }
}

void CLSystemSource::Serialize(CArchive& ar)
{
    // The archive's direction decides whether the view reads or writes its text. Without an edit
    // view nothing is transferred.
    if (auto* view = dynamic_cast<CEditView*>(getFirstView()))
        view->SerializeRaw(ar);
}

BOOL CLSystemSource::OnSaveDocument(LPCSTR path)
{
    // Saved from its window: the text is the user's own.
    CString saved;
    if (get_source(saved))
        ScriptConsent::Trust(GString(saved.str()));
    const GString where(path ? path : "");
    // Windows file names cannot contain '<', so a path with that character is taken for the text
    // of a library place. Everything else, and a document without a place, goes the framework's
    // way to a file.
    if (where.find('<') < 0 || place.is_empty())
        return CDocument::OnSaveDocument(path);
    CString text;
    if (!get_source(text))
        return FALSE;
    const GString source(text.str());
    // The capital forms are required here, unlike in `compile`. A text lacking either word is
    // stored as it stands, without asking for a target, so an unfinished source can be kept too.
    if (!NamesObjectAndEnd(source, false))
    {
        RawLSource raw(source);
        if (!place.put(&raw, false))
            return FALSE;
        SetModifiedFlag(FALSE);
        return TRUE;
    }
    std::unique_ptr<LSystemTarget> target(LSystemTarget::build_target(source));
    if (!target)
        return FALSE;
    GStreamable* stored = target->make_object_to_store(text);
    // The object from the target belongs to this function and is destroyed whether or not the
    // place took it. A target that keeps the base `make_object_to_store` yields null, and the save
    // fails.
    const bool put = stored && place.put(stored, false);
    if (stored)
        GStreamable::destroy(stored);
    if (!put)
        return FALSE;
    // Cleared only after the store succeeded; a failed one leaves the document modified, so the
    // next save tries again.
    SetModifiedFlag(FALSE);
    return TRUE;
}

BOOL CLSystemSource::SaveModified()
{
    if (IsModified() && !place.is_empty())
    {
        const GString question = GString("Save\n") + place.get_string() + "\nto the Data Base?";
        if (MsgBox::message_box(question.c_str(), kSourceWarningYesNo) == kAnswerYes)
            // A source that could not be stored stays open with its text.
            return save_source() ? TRUE : FALSE;
    }
    return CDocument::SaveModified();
}

BOOL CLSystemSource::CanCloseFrame(CFrameWnd* frame)
{
    // Only the frame of the source's own window asks.
    for (CView* view : Views())
        if (view->GetParentFrame() == frame)
            return SaveModified();
    // A frame showing none of this document's views may close without a question.
    return TRUE;
}
