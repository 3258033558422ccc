/*
 * Runs the panorama's page: it shows and stores the type, starts the rendering of the faces, and
 * makes a camera or a window from the selected face. The handler creates the page, fills its lists
 * and moves values between the page's members and the panorama, while DoDataExchange moves them
 * between members and controls. The selected face is kept in a module variable instead of a
 * member, so it outlasts a page and is the same on the next one.
 */
#include "plugins/Dereroze/PanoramaPage.h"
#include "plugins/Dereroze/Dereroze.h"
#include "plugins/Dereroze/DererozeCreation.h"
#include "plugins/Dereroze/DererozeModule.h"

#include "app/commands/RenderInfoContainer.h"

G_IMPLEMENT_META(PanoramaTypeHandler, GEditorHandler, &g_hDererozeModule)

namespace
{
/// The face on which "Camera" and "Viewport" act, for every page.
int gPanoramaSelectedFace = 0;
/// The page's controls.
enum PanoramaPageControl : int
{
    IDC_PANORAMA_RENDER = 1000,
    IDC_PANORAMA_FACES = 1001,
    IDC_PANORAMA_CAMERA = 1002,
    IDC_PANORAMA_VIEWPORT = 1003,
    IDC_PANORAMA_QUALITY = 1004,
    IDC_PANORAMA_CUBIC = 14538,
    IDC_PANORAMA_SPHERICAL = 14563,
};
constexpr unsigned IDD_PANORAMA_TYPE = 14078;
/// In face order, whatever the dialog's list says.
const char* const kPanoramaFaceNames[Dereroze::kFaces] = {"Up (UP)",   "Down (DN)",  "Front (FT)",
                                                          "Back (BK)", "Right (RT)", "Left (LF)"};
// The position in this list is the viewport rendering type minus 3: type 3 is Draft, 4 Preview and
// 5 Production.
const char* const kPanoramaQualities[] = {"Draft", "Preview", "Production"};
/// The first viewport rendering type the quality list names ("Draft").
constexpr int kPanoramaFirstQualityType = 3;
} // namespace

BEGIN_MESSAGE_MAP(PanoramaTypePage, PEPage)
ON_BN_CLICKED(IDC_PANORAMA_RENDER, OnRender)
ON_BN_CLICKED(IDC_PANORAMA_CAMERA, OnCamera)
ON_BN_CLICKED(IDC_PANORAMA_VIEWPORT, OnViewport)
ON_CBN_SELCHANGE(IDC_PANORAMA_FACES, OnFaceChosen)
END_MESSAGE_MAP()

PanoramaTypePage::PanoramaTypePage(PanoramaTypeHandler& handler, CWnd* parent)
    : PEPage(IDD_PANORAMA_TYPE, parent), m_handler(handler)
{
}

int PanoramaTypePage::SelectedFace()
{
    return gPanoramaSelectedFace;
}

Dereroze* PanoramaTypePage::panorama() const
{
    return g_cast<Dereroze>(m_handler.get_object());
}

void PanoramaTypePage::DoDataExchange(CDataExchange* dx)
{
    PEPage::DoDataExchange(dx);
    DDX_Control(dx, IDC_PANORAMA_QUALITY, m_qualityList);
    DDX_Control(dx, IDC_PANORAMA_FACES, m_faceList);
    DDX_Control(dx, IDC_PANORAMA_CUBIC, m_cubic);
    DDX_Control(dx, IDC_PANORAMA_SPHERICAL, m_spherical);
    // DDX_Radio counts from the first button of the group, so Cubic has to lead it: the indices 0
    // and 1 are then the values of PanoramaType, and -1 means that neither is checked.
    DDX_Radio(dx, IDC_PANORAMA_CUBIC, m_type);
    DDX_CBIndex(dx, IDC_PANORAMA_QUALITY, m_quality);
    if (!dx->m_bSaveAndValidate)
    {
        // The selection has no member to exchange, so it is restored by hand, and only when values
        // go to the controls.
        m_faceList.SetCurSel(gPanoramaSelectedFace);
        const Dereroze* p = panorama();
        m_qualityList.EnableWindow(p && p->camera(0)->get_viewport_rendering_type() ==
                                            kPanoramaFirstQualityType);
    }
}

void PanoramaTypePage::OnRender()
{
    Dereroze* p = panorama();
    if (!p)
        return;
    RenderInfoContainer::CreateRenderInfo(1, 1, 1, 0, Dereroze::kFaces, CString(""));
    // Returns null while a rendering runs, so a second click starts no second worker.
    p->render_faces();
}

void PanoramaTypePage::OnCamera()
{
    if (Dereroze* p = panorama())
        InsertFaceCamera(*p, gPanoramaSelectedFace);
}

void PanoramaTypePage::OnViewport()
{
    if (Dereroze* p = panorama())
        p->open_face_viewport(gPanoramaSelectedFace);
}

void PanoramaTypePage::OnFaceChosen()
{
    const int face = m_faceList.GetCurSel();
    // GetCurSel gives -1 when nothing is chosen. Refusing it here keeps the index within 0 to 5,
    // and the buttons use it without a check of their own.
    if (face >= 0 && face < Dereroze::kFaces)
        gPanoramaSelectedFace = face;
}

void PanoramaTypeHandler::set_object(GObject* object)
{
    GEditorHandler::set_object(g_cast<Dereroze>(object));
}

PEPage* PanoramaTypeHandler::get_editor(CWnd* parent)
{
    auto* page = new PanoramaTypePage(*this, parent);
    // The dialog template lies in the plug-in's resources, hence its module handle.
    if (!page->Create(g_hDererozeModule, IDD_PANORAMA_TYPE, parent))
    {
        delete page;
        return nullptr;
    }
    auto* faces = static_cast<CComboBox*>(page->GetDlgItem(IDC_PANORAMA_FACES));
    auto* qualities = static_cast<CComboBox*>(page->GetDlgItem(IDC_PANORAMA_QUALITY));
    if (faces)
    {
        // Entries from the template are dropped so that a position equals a face number, 2 being
        // Front. The list must not have the sort style, or AddString would reorder the names.
        faces->ResetContent();
        for (const char* name : kPanoramaFaceNames)
            faces->AddString(name);
    }
    if (qualities)
    {
        qualities->ResetContent();
        for (const char* name : kPanoramaQualities)
            qualities->AddString(name);
        qualities->EnableWindow(FALSE);
    }
    return page;
}

int PanoramaTypeHandler::get_data(PEPage& page)
{
    auto* values = dynamic_cast<PanoramaTypePage*>(&page);
    auto* p = g_cast<Dereroze>(get_object());
    // The base call comes last, so a wrong page or object returns 0 before it runs.
    if (!values || !p || !GEditorHandler::get_data(page))
        return 0;
    // With no button checked the value is -1 and the panorama keeps its type, yet the result is
    // still 1. The quality is not stored.
    if (values->m_type == Dereroze::Cubic || values->m_type == Dereroze::Spherical)
        p->set_type(Dereroze::PanoramaType(values->m_type));
    return 1;
}

void PanoramaTypeHandler::set_data(PEPage& page)
{
    auto* values = dynamic_cast<PanoramaTypePage*>(&page);
    if (auto* p = g_cast<Dereroze>(get_object()); values && p)
    {
        // The members are filled before the base call, so that an exchange made there shows the
        // new values.
        values->m_type = p->type();
        const int type = p->camera(0)->get_viewport_rendering_type();
        // Types below 3 have no entry and show as Draft: type 1 gives 0, type 5 gives 2.
        values->m_quality = type < kPanoramaFirstQualityType ? 0 : type - kPanoramaFirstQualityType;
    }
    GEditorHandler::set_data(page);
    // Follows the base call because an exchange enables the list when the rendering type is 3;
    // here it ends disabled and serves as a display.
    if (CWnd* qualities = page.GetDlgItem(IDC_PANORAMA_QUALITY))
        qualities->EnableWindow(FALSE);
}
