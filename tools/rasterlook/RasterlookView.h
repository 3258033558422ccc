// CRasterlookView: the document's picture 1:1 at the top left, scrolled
// when it is larger than the window, which fits itself to the picture.
#pragma once

#include "platform/mfc/afxwin.h"

class CRasterlookDoc;

class CRasterlookView : public CScrollView
{
    DECLARE_DYNCREATE(CRasterlookView)
    DECLARE_MESSAGE_MAP()
public:
    CRasterlookDoc* GetDocument() const;
    void OnDraw(CDC* dc) override;
    void OnUpdate(CView* sender, LPARAM hint, CObject* hintObject) override;
    void OnInitialUpdate() override;
    BOOL PreCreateWindow(CREATESTRUCT& cs) override;

    /// The size shown: the picture's, 300 x 100 without one.
    CSize picture_size() const;

protected:
    BOOL OnEraseBkgnd(CDC* dc);
    void OnEditCopy();
    void OnUpdateEditCopy(CCmdUI* cmdUI);
};
