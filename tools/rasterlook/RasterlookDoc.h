// CRasterlookDoc: one image read through the codecs (or a stored image
// object, such as a depth buffer), and the grey depth picture of a depth
// buffer, made when first asked for.
#pragma once

#include "image/PixelMap.h"
#include "platform/mfc/afxwin.h"

#include <memory>

class CRasterlookDoc : public CDocument
{
    DECLARE_DYNCREATE(CRasterlookDoc)
    DECLARE_MESSAGE_MAP()
public:
    CRasterlookDoc();
    ~CRasterlookDoc() override;

    /// Reads the object at the path; only an image becomes the document's.
    BOOL OnOpenDocument(LPCSTR path) override;
    /// Writes the image through the codec of the path's extension.
    BOOL OnSaveDocument(LPCSTR path) override;
    void DeleteContents() override;

    PixelMap* image() const { return m_image.get(); }
    /// The image is a depth buffer.
    bool has_depths() const;
    /// What the view shows: the depth picture while it is on, else the
    /// image; null with neither.
    const PixelMap* shown() const;
    bool depth_view() const { return m_depthView; }

    /// The grey depth picture of a depth: (0, 64, 128) where nothing is
    /// (beyond 1e20), black beyond 1e6, else 255 less twice the depth, every
    /// 128 units anew.
    static RGB_Color DepthColour(float depth);

protected:
    void OnFileSave();
    void OnFileSaveAs();
    void OnSavePart();
    void OnZDepth();
    void OnUpdateZDepth(CCmdUI* cmdUI);
    void OnMipmaps();
    void OnMotionBlur();

private:
    /// Through the framework's saving, the path becoming the document's.
    void save_to(const GFile& target);

    std::unique_ptr<PixelMap> m_image;
    PixelMap m_depthPicture{0, 0, AbstractImage::RGB};
    bool m_depthView = false;
};
