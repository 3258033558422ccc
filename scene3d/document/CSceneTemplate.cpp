/*
 * Opens files and makes frames for the scene document, keeping one scene alive across loads.
 * Opening goes from asking to save, through loading, to a first frame, and each step can end it
 * with null. Matching looks at the extension and falls back on the external templates in the
 * application's list. The end of the code hands the view ports an object through which they reach
 * scene documents and the native template.
 */
#include "scene3d/document/CSceneTemplate.h"

#include "platform/mfc/afxapp.h"
#include "platform/mfc/afxframe.h"
#include "platform/mfc/afxmodule.h"
#include "scene3d/document/CScene.h"
#include "scene3d/viewports/GProjection.h"
#include "scene3d/viewports/ViewPortDocuments.h"
#include "scene3d/viewports/WorldViewPort.h"

#include <cstring>

IMPLEMENT_DYNAMIC(CSceneTemplate, CMultiDocTemplate)

namespace
{
// String resource shown both when no document and when no frame could be made.
constexpr UINT kFailedToCreateDocument = 61700;

void SetUntitled(CDocument* doc, const CDocTemplate* tmpl)
{
    CString name;
    if (!tmpl->GetDocString(name, CDocTemplate::docName))
        name = "Untitled";
    doc->SetTitle(name);
}
} // namespace

CSceneTemplate::CSceneTemplate(UINT resourceId, CRuntimeClass* docClass, CRuntimeClass* frameClass,
                               CRuntimeClass* viewClass, UINT externalId)
    : CMultiDocTemplate(resourceId, docClass, frameClass, viewClass), m_external(externalId != 0)
{
    if (m_external)
    {
        // The strings count as loaded even when the load fails; the text is then left empty.
        m_bDocStringsLoaded = m_strDocStrings.LoadString(externalId);
        if (!m_bDocStringsLoaded)
            m_strDocStrings.Empty();
        m_bDocStringsLoaded = TRUE;
    }
}

CDocument* CSceneTemplate::CreateNewDocument()
{
    return m_external ? nullptr : CMultiDocTemplate::CreateNewDocument();
}

CDocument* CSceneTemplate::OpenDocumentFile(LPCSTR path, BOOL makeVisible)
{
    CDocument* doc = nullptr;
    if (auto* scene = dynamic_cast<CScene*>(G3D_Object::Scene()))
    {
        if (!scene->SaveModified())
            return nullptr;
        doc = scene;
    }
    else
    {
        doc = CreateNewDocument();
        if (!doc)
        {
            AfxMessageBox(kFailedToCreateDocument);
            return nullptr;
        }
    }
    if (path)
    {
        // The flag is cleared so that, after a failed load, a set flag can only come from the load
        // itself. A modified scene whose file is refused untouched gets its TRUE back below.
        const BOOL wasModified = doc->IsModified();
        doc->SetModifiedFlag(FALSE);
        if (!doc->OnOpenDocument(path))
        {
            if (doc->IsModified())
            {
                // A partial load changed the contents: start a new scene.
                SetUntitled(doc, this);
                doc->SetPathName("", FALSE);
                doc->OnNewDocument();
            }
            else
                doc->SetModifiedFlag(wasModified);
            return nullptr;
        }
        // The path is set after a successful load, so a refused file leaves the document's old
        // path in place.
        doc->SetPathName(path, TRUE);
    }
    else
    {
        SetUntitled(doc, this);
        if (!doc->OnNewDocument())
            return nullptr;
    }
    // A reused scene may still have its views, and a load may have made some; a frame is added
    // when there are none.
    if (doc->Views().empty())
    {
        CFrameWnd* frame = CreateNewFrame(doc, nullptr);
        if (!frame)
        {
            AfxMessageBox(kFailedToCreateDocument);
            return nullptr;
        }
        InitialUpdateFrame(frame, doc, makeVisible);
    }
    return doc;
}

CFrameWnd* CSceneTemplate::CreateNewFrame(CDocument* doc, CFrameWnd* other)
{
    CFrameWnd* frame = CMultiDocTemplate::CreateNewFrame(doc, other);
    auto* projection = dynamic_cast<GProjection*>(frame);
    WorldViewPort* port = projection ? projection->find_viewport() : nullptr;
    // Also covers a null frame: the cast then gives null, and the caller receives that null.
    if (!port)
        return frame;
    auto* model = other ? dynamic_cast<WorldViewPort*>(other->GetActiveView()) : nullptr;
    if (model)
    {
        // The port is locked while it takes the model's resolution and its frame is fitted to it.
        // Its own lock state is put back last, so copying a view does not change whether the new
        // port is locked.
        const bool locked = port->resolution_locked();
        port->setProjectorInfo(model->getProjectorInfo());
        port->lock_resolution(true);
        port->set_resolution(model->get_resolution(), true);
        port->ResizeParentToFit(FALSE);
        port->lock_resolution(locked);
    }
    else
        port->set_type(WorldViewPort::WVP_Top);
    return frame;
}

CDocTemplate::Confidence CSceneTemplate::MatchDocType(LPCSTR pathName, CDocument*& docMatch)
{
    docMatch = nullptr;
    if (!pathName || !*pathName)
        return noAttempt;
    const char* slash = std::strrchr(pathName, '/');
    const char* dot = std::strrchr(pathName, '.');
    // A bare name with the path's extension: no open document has it.
    CString bare = "file";
    // "/x/part.mrv" becomes "file.mrv". In "/a.b/part" the last dot stands before the last slash
    // and belongs to a folder, so the name becomes "file." with no extension.
    bare += dot && (!slash || dot > slash) ? dot : ".";
    CDocument* ignored = nullptr;
    const Confidence own = CMultiDocTemplate::MatchDocType(bare, ignored);
    // An external template returns here, so the calls it gets from the loop below cannot start
    // another search.
    if (own > yesAttemptForeign || m_external)
        return own;
    CWinApp* app = AfxGetApp();
    if (!app || !app->m_pDocManager)
        return own;
    for (CDocTemplate* t : app->m_pDocManager->Templates())
    {
        auto* other = dynamic_cast<CSceneTemplate*>(t);
        if (!other || other == this || !other->m_external)
            continue;
        CDocument* match = nullptr;
        const Confidence answer = other->MatchDocType(pathName, match);
        // The first external template with a stronger answer decides, not the strongest of them.
        // Its answer is returned as this template's own, and docMatch stays null.
        if (answer > own)
            return answer;
    }
    return own;
}

CRuntimeClass* CSceneTemplate::SetViewClass(CRuntimeClass* viewClass)
{
    // The old class is returned so that a caller can change it for a while and put it back.
    CRuntimeClass* old = m_pViewClass;
    m_pViewClass = viewClass;
    return old;
}

CRuntimeClass* CSceneTemplate::SetFrameClass(CRuntimeClass* frameClass)
{
    CRuntimeClass* old = m_pFrameClass;
    m_pFrameClass = frameClass;
    return old;
}

CSceneTemplate* CSceneTemplate::FindNative()
{
    CWinApp* app = AfxGetApp();
    if (!app || !app->m_pDocManager)
        return nullptr;
    for (CDocTemplate* t : app->m_pDocManager->Templates())
        if (auto* scene = dynamic_cast<CSceneTemplate*>(t); scene && !scene->m_external)
            return scene;
    return nullptr;
}

namespace
{
/// The documents' answers to the view ports.
class ScenesForViewPorts final : public ViewPortDocuments
{
public:
    CScene* scene_document(CDocument* document) override { return dynamic_cast<CScene*>(document); }
    CDocument* new_scene_document() override { return new CScene; }
    CDocTemplate* native_template() override { return CSceneTemplate::FindNative(); }
};

// Must be defined before the installer below: statics of one source file are constructed in order,
// and the installer passes on this object's address.
ScenesForViewPorts gScenesForViewPorts;
GModuleCtor gInstallScenesForViewPorts([] { ViewPortDocuments::Install(&gScenesForViewPorts); });
} // namespace
