/*
 * Holds one image and carries out the commands on it: opening, saving whole or as a part of
 * another file, and switching to a grey picture of its depths. Opening replaces the old contents
 * only after the new object has proved to be an image. The depth picture is derived from the image
 * on first use and dropped with it in DeleteContents; views get one or the other from shown(). The
 * two tool commands just start their own windows and don't touch the document.
 */
#include "tools/rasterlook/RasterlookDoc.h"

#include "base/GObjectPlace.h"
#include "base/pstream.h"
#include "gui/dialogs/MsgBox.h"
#include "gui/pickers/GStandardDialog.h"
#include "image/ImageReaderWriter.h"
#include "image/PixelMapTools.h"
#include "platform/fileapi.h"
#include "render/Z_Buffer.h"
#include "tools/rasterlook/MipMapDialog.h"
#include "tools/rasterlook/MotionBlurWizard.h"
#include "tools/rasterlook/RasterlookResource.h"

#include "platform/mfc/afxids.h"

IMPLEMENT_DYNCREATE(CRasterlookDoc, CDocument)

BEGIN_MESSAGE_MAP(CRasterlookDoc, CDocument)
ON_COMMAND(ID_FILE_SAVE, OnFileSave)
ON_COMMAND(ID_FILE_SAVE_AS, OnFileSaveAs)
ON_COMMAND(ID_FILE_SAVE_PART, OnSavePart)
ON_COMMAND(ID_VIEW_ZDEPTH, OnZDepth)
ON_UPDATE_COMMAND_UI(ID_VIEW_ZDEPTH, OnUpdateZDepth)
ON_COMMAND(ID_TOOLS_MIPMAPS, OnMipmaps)
ON_COMMAND(ID_TOOLS_MOTION_BLUR, OnMotionBlur)
END_MESSAGE_MAP()

namespace
{
/// The standard message of a document that did not open.
constexpr UINT kFailedToOpen = 61697;
constexpr float kNoSurface = 1e20f, kFarAway = 1e6f;

/// "Select part": where the image goes in the file, and the file's size
/// when it is made.
class CSelectPartDialog : public CDialog
{
public:
    explicit CSelectPartDialog(CWnd* parent) : CDialog(IDD_SELECT_PART, parent) {}
    void DoDataExchange(CDataExchange* dx) override
    {
        DDX_Text(dx, IDC_OFFSET_X, offsetX);
        DDX_Text(dx, IDC_OFFSET_Y, offsetY);
        DDX_Text(dx, IDC_SIZE_X, sizeX);
        DDX_Text(dx, IDC_SIZE_Y, sizeY);
    }
    UINT offsetY = 0, sizeX = 0, sizeY = 0, offsetX = 0;
};
} // namespace

CRasterlookDoc::CRasterlookDoc() = default;
CRasterlookDoc::~CRasterlookDoc() = default;

bool CRasterlookDoc::has_depths() const
{
    // Casting a null image gives null, so an empty document has no depths.
    return dynamic_cast<const Z_Buffer*>(m_image.get()) != nullptr;
}

const PixelMap* CRasterlookDoc::shown() const
{
    return m_depthView ? &m_depthPicture : m_image.get();
}

void CRasterlookDoc::DeleteContents()
{
    CDocument::DeleteContents();
    m_image.reset();
    // A size of zero marks the depth picture as not made yet; without this, OnZDepth would show
    // the previous image's depths.
    m_depthPicture.resize(0, 0);
    m_depthView = false;
}

BOOL CRasterlookDoc::OnOpenDocument(LPCSTR path)
{
    GObjectPlace place(path, 1);
    std::unique_ptr<GObject> object(place.get());
    // A second pointer to the same object: `object` remains the owner, so anything that isn't an
    // image is freed on the way out.
    auto* image = dynamic_cast<PixelMap*>(object.get());
    if (!image)
    {
        CString text;
        CString format;
        format.LoadString(kFailedToOpen);
        // The built-in text serves when the string resource can't be loaded.
        text.Format(format.IsEmpty() ? "Failed to open document %s." : LPCSTR(format), path);
        AfxMessageBox(text, MB_OK | MB_ICONEXCLAMATION);
        return FALSE;
    }
    DeleteContents();
    // Ownership passes from `object` to m_image; without the release both would delete the image.
    object.release();
    m_image.reset(image);
    SetModifiedFlag(FALSE);
    return TRUE;
}

BOOL CRasterlookDoc::OnSaveDocument(LPCSTR path)
{
    // Writes the image itself, even while the depth picture is on view.
    if (!m_image || !PixelMapTools::SaveToFile(m_image.get(), path, true))
        return FALSE;
    SetModifiedFlag(FALSE);
    return TRUE;
}

void CRasterlookDoc::save_to(const GFile& target)
{
    // The document takes the new path after a successful write; on failure it keeps its old one.
    if (OnSaveDocument(target.c_str()))
        SetPathName(target.c_str());
    else
        AfxMessageBox("Failed to save document.", MB_OK | MB_ICONEXCLAMATION);
}

void CRasterlookDoc::OnFileSave()
{
    GFile target{LPCSTR(GetPathName())};
    const DWORD attributes = GetFileAttributesA(target.c_str());
    std::unique_ptr<AbstractImageReaderWriter> writer(AbstractImageReaderWriter::GetWriter(target));
    // INVALID_FILE_ATTRIBUTES has all bits set, so without the first test a file that doesn't
    // exist would pass for read-only. A read-only file or a name without a codec leads to the
    // question for another name.
    if ((attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY)) ||
        !writer)
        if (!GStandardDialog::SelectPixelMapFile(nullptr, target, false))
            return;
    save_to(target);
}

void CRasterlookDoc::OnFileSaveAs()
{
    GFile target{LPCSTR(GetPathName())};
    if (GStandardDialog::SelectPixelMapFile(nullptr, target, false))
        save_to(target);
}

void CRasterlookDoc::OnSavePart()
{
    if (!m_image)
        return;
    GFile target;
    if (!GStandardDialog::SelectPixelMapFile(nullptr, target, false))
        return;
    CSelectPartDialog dialog(AfxGetMainWnd());
    // Suggests a file of twice the image's width and height. The size matters only if the file has
    // to be made.
    dialog.sizeX = UINT(2 * m_image->get_width());
    dialog.sizeY = UINT(2 * m_image->get_height());
    if (dialog.DoModal() != IDOK)
        return;
    fpstream stream(target.c_str(), 3, 2, 0);
    if (!stream.good())
    {
        AfxMessageBox("Can't open file", MB_OK);
        return;
    }
    AbstractImageReaderWriter* found = nullptr;
    std::unique_ptr<FileImageInfo> info(AbstractImageReaderWriter::ReadInfo(stream, &found));
    // If the file already holds a readable image, its own codec and size are used and the size
    // from the dialog is ignored. Otherwise the codec is chosen by the target, and the header is
    // written first.
    std::unique_ptr<AbstractImageReaderWriter> writer(
        info ? found : AbstractImageReaderWriter::GetPartWriter(target));
    const bool fresh = !info;
    if (!writer || !writer->can_write_part())
    {
        AfxMessageBox("Can't write parts of image of given extension", MB_OK);
        return;
    }
    if (fresh)
    {
        info.reset(writer->create_image_info(int(dialog.sizeX), int(dialog.sizeY),
                                             m_image->get_format(), nullptr));
        if (!info || !writer->write_info(stream, *info))
        {
            AfxMessageBox("Can't write full file", MB_OK);
            return;
        }
    }
    // Reading or writing the header has moved the position, so the part is written from a stream
    // set back to its start.
    stream.seekp(0);
    if (!writer->write_part(stream, *m_image, *info,
                            GPoint(int(dialog.offsetX), int(dialog.offsetY))))
        AfxMessageBox("Can't write part of file", MB_OK);
}

RGB_Color CRasterlookDoc::DepthColour(float depth)
{
    // The larger limit is tested first; the other way round, empty places would come out black.
    if (depth > kNoSurface)
        return RGB_Color(0, 64, 128);
    if (depth > kFarAway)
        return RGB_Color(0, 0, 0);
    // A depth of 10 gives 255 - 20 = 235, 127.5 gives 0, and 128 starts again at 255. Depths up to
    // 1e6 double to 2,000,000 at most, which fits an int.
    const unsigned char grey = (unsigned char)(255 - (int(2 * depth) & 255));
    return RGB_Color(grey, grey, grey);
}

void CRasterlookDoc::OnZDepth()
{
    auto* depths = dynamic_cast<const Z_Buffer*>(m_image.get());
    if (!depths)
        return;
    // Made once per image; later calls just switch between the two pictures.
    if (m_depthPicture.get_width() == 0 || m_depthPicture.get_height() == 0)
    {
        m_depthPicture.resize(depths->get_width(), depths->get_height());
        for (int y = 0; y < depths->get_height(); ++y)
            for (int x = 0; x < depths->get_width(); ++x)
                m_depthPicture.set_pixel(x, y, DepthColour(depths->GetDepth(x, y)));
    }
    m_depthView = !m_depthView;
    UpdateAllViews(nullptr);
}

void CRasterlookDoc::OnUpdateZDepth(CCmdUI* cmdUI)
{
    cmdUI->Enable(has_depths());
    cmdUI->SetCheck(m_depthView ? 1 : 0);
}

void CRasterlookDoc::OnMipmaps()
{
    // The dialog isn't given the open image; it works on the file chosen in it.
    MipMapDialog(AfxGetMainWnd()).DoModal();
}

void CRasterlookDoc::OnMotionBlur()
{
    RunMotionBlurWizard(AfxGetMainWnd());
}
