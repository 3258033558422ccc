// The base of view-port views: a scroll view that draws a small caption in
// its top-left corner when its frame has none; the caption moves the frame,
// opens its menu and takes its double click.
#pragma once

#include "platform/mfc/afxdoc.h"

class GMRVView : public CScrollView
{
    DECLARE_DYNAMIC(GMRVView)
public:
    GMRVView();
    ~GMRVView() override;

    virtual void GetCaptionText(CString& text);
    virtual COLORREF GetCaptionColor();
    /// Only inside a GChildFrame without caption.
    virtual bool IsCaptionEnabled();
    /// Also measures the caption rectangle; dc may be null.
    virtual void DrawCaptionText(CDC* dc);
    virtual int CallCaptionPopUpMenu(CPoint point);
    /// Non-zero when the click was the caption's.
    virtual int ProcessLButtonDown(unsigned flags, CPoint point);
    virtual int ProcessRButtonDown(unsigned flags, CPoint point);
    virtual int ProcessLButtonDblClk(unsigned flags, CPoint point);
    virtual int PointInCaption(CPoint point);
    virtual int MouseInCaption();
    virtual void SetViewTotalSize(SIZE size);
    virtual CSize GetViewTotalSize();
    virtual void ResizeParentToFit(int shrinkOnly);

    const CRect& caption_rect() const { return m_caption; }
    void OnDraw(CDC* dc) override;

protected:
    /// The caption may take the click.
    bool CaptionTakes(CPoint point);

    CRect m_caption{3, 0, 20, 20};
};
