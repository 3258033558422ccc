// `CSceneTemplate` is the scene's document template: it reuses the current scene's document for
// every file (a refused load keeps the scene and its modified flag), matches by extension only, and
// asks the external templates (made with a string id of their own; they make no documents) about
// files it does not know.
#pragma once

#include "platform/mfc/afxdoc.h"

/// The scene document's template. A template made with an external string
/// id only answers for the file types named by that string and makes no
/// documents of its own.
class CSceneTemplate : public CMultiDocTemplate
{
    DECLARE_DYNAMIC(CSceneTemplate)
public:
    CSceneTemplate(UINT resourceId, CRuntimeClass* docClass, CRuntimeClass* frameClass,
                   CRuntimeClass* viewClass, UINT externalId = 0);

    bool is_external() const { return m_external; }

    /// Null for an external template.
    CDocument* CreateNewDocument() override;
    /// Reuses the current scene's document (after it agreed to close its
    /// contents); a failed load leaves the document's contents untouched or,
    /// when the load changed them, a new untitled scene.
    CDocument* OpenDocumentFile(LPCSTR path, BOOL makeVisible = TRUE) override;
    /// A view-port frame takes the view of `other`'s active view port, else
    /// the view-port type 4.
    CFrameWnd* CreateNewFrame(CDocument* doc, CFrameWnd* other) override;
    /// Matched by the extension only, so an open document never answers;
    /// a weak match is offered to the external templates.
    Confidence MatchDocType(LPCSTR pathName, CDocument*& docMatch) override;

    CRuntimeClass* SetViewClass(CRuntimeClass* viewClass);
    CRuntimeClass* SetFrameClass(CRuntimeClass* frameClass);

    /// The application's first native scene template, or null.
    static CSceneTemplate* FindNative();

private:
    bool m_external = false;
};
