/*
 * Finds this module's document template among the application's and uses it to open a source
 * window on a place. Document, frame and text are made in that order, and a failure before the
 * frame exists deletes the document and returns null.
 */
#include "plugins/lsystem/LSystemDocTemplate.h"

#include "plugins/lsystem/LSystemResource.h"
#include "plugins/lsystem/LSystemSource.h"
#include "plugins/lsystem/LSystemView.h"

#include "base/GObjectPlace.h"
#include "platform/mfc/afxapp.h"
#include "platform/mfc/afxframe.h"

IMPLEMENT_DYNAMIC(LSystemDocTemplate, CExternalDocTemplate)

LSystemDocTemplate::LSystemDocTemplate(HINSTANCE module)
    : CExternalDocTemplate(module, IDR_LSYSTEM_SOURCE, RUNTIME_CLASS(CLSystemSource),
                           RUNTIME_CLASS(CMDIChildWnd), RUNTIME_CLASS(CLSystemView))
{
}

LSystemDocTemplate* LSystemDocTemplate::Find()
{
    CWinApp* app = AfxGetApp();
    if (!app || !app->m_pDocManager)
        return nullptr;
    for (CDocTemplate* t : app->m_pDocManager->Templates())
        if (auto* found = dynamic_cast<LSystemDocTemplate*>(t))
            return found;
    return nullptr;
}

CLSystemSource* LSystemDocTemplate::open_editor_for(const GObjectPlace& where)
{
    LSystemDocTemplate* self = Find();
    if (!self)
        return nullptr;
    CDocument* doc = self->CreateNewDocument();
    auto* source = dynamic_cast<CLSystemSource*>(doc);
    if (!source)
    {
        delete doc;
        return nullptr;
    }
    // Set before the frame is created and the text loaded, so the document can be found by its
    // place from then on.
    source->place = where;
    CFrameWnd* frame = self->CreateNewFrame(source, nullptr);
    if (!frame)
    {
        delete source;
        return nullptr;
    }
    const GString name = where.get_string();
    source->SetPathName(name.c_str(), TRUE);
    frame->SetWindowText(name.c_str());
    self->InitialUpdateFrame(frame, source, TRUE);
    auto* view = dynamic_cast<CLSystemView*>(source->getFirstView());
    if (!view || !view->get_text_from(where))
        return nullptr;
    // Cleared last, because filling the view with text can mark the document as changed, and
    // closing it would then ask to save.
    source->SetModifiedFlag(FALSE);
    return source;
}
