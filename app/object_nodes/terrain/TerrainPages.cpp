#include "app/object_nodes/terrain/TerrainPages.h"

#include "app/AppResource.h"
#include "app/editor/GEditorHandler.h"
#include "base/BitSet.h"
#include "image/GTools.h"
#include "scene3d/G3D_Group.h"
#include "scene3d/terrain/ZMatrix.h"

namespace
{
constexpr int kTerrainSizeIds[MeshResolutionPage::kSizes] = {IDC_MR_32,   IDC_MR_64,   IDC_MR_128,
                                                             IDC_MR_256,  IDC_MR_512,  IDC_MR_1024,
                                                             IDC_MR_2048, IDC_MR_4096, IDC_MR_8192};
/// A lines detail below 1 would make no whole mesh step.
constexpr double kTerrainMinDetail = 1, kTerrainMaxDetail = 100;
/// Both skin values run from 0 to 100 on the page.
constexpr double kSkinMinValue = 0, kSkinMaxValue = 100;
/// The rebuild option "Never".
constexpr int kSkinNeverIndex = 0;
} // namespace

void ConvertScaleToSize(ZMatrix& terrain)
{
    const Matrix3D m = terrain.get_loc_matr();
    const Vector3D s = m.get_scale();
    if (s.x == 0 || s.y == 0 || s.z == 0)
        return;
    const Matrix3D scale = Matrix3D::scale(s);
    const Vector3D c = terrain.get_center();
    const unsigned short nu = terrain.get_nu(), nv = terrain.get_nv();
    for (unsigned short u = 0; u < nu; ++u)
        for (unsigned short v = 0; v < nv; ++v)
            terrain.set(u, v, float(terrain.get_z(u, v) * s.z));
    if (nu > 1 && nv > 1)
    {
        const float dx = float((terrain.get_x(nu - 1) - terrain.get_x(0)) * s.x / (nu - 1));
        const float dy = float((terrain.get_y(nv - 1) - terrain.get_y(0)) * s.y / (nv - 1));
        terrain.resize_xy_plan(float(terrain.get_x(0) * s.x), float(terrain.get_y(0) * s.y), dx,
                               dy);
    }
    terrain.set_center(Vector3D(c.x * s.x, c.y * s.y, c.z * s.z));
    terrain.set_loc_matr(m * Matrix3D::inv(scale));
    terrain.reset_bounding_box();
    const GResponder& parent = terrain;
    for (long i = parent.getCount() - 1; i >= 0; --i)
        if (auto* child = g_cast<G3D_Object>(parent.at(i)))
            child->set_loc_matr(scale * child->get_loc_matr());
}

BEGIN_MESSAGE_MAP(MeshResolutionPage, PEPage)
ON_BN_CLICKED(IDC_MR_AUTO, OnAuto)
ON_BN_CLICKED(IDC_MR_LOD, OnLevelsOfDetail)
ON_BN_CLICKED(IDC_MR_CONVERT, OnConvert)
END_MESSAGE_MAP()

MeshResolutionPage::MeshResolutionPage(CWnd* parent) : PEPage(IDD_MESH_RESOLUTION, parent) {}

void MeshResolutionPage::show_convert()
{
    m_convert.ShowWindow(SW_SHOW);
}

void MeshResolutionPage::enable_sizes(bool on)
{
    for (GRadioButtonCtrl& size : m_sizes)
        if (size.GetSafeHwnd())
            size.EnableWindow(on);
}

void MeshResolutionPage::DoDataExchange(CDataExchange* dx)
{
    PEPage::DoDataExchange(dx);
    DDX_Control(dx, IDC_MR_AUTO, m_auto);
    DDX_Control(dx, IDC_MR_SHIELDING, m_shielding);
    DDX_Control(dx, IDC_MESH_INVISIBLE, m_invisible);
    DDX_Control(dx, IDC_MR_CAST_SHADOW, m_castShadow);
    DDX_Control(dx, IDC_MR_LOD, m_lod);
    for (int i = 0; i < kSizes; ++i)
        DDX_Control(dx, kTerrainSizeIds[i], m_sizes[i]);
    DDX_Control(dx, IDC_MR_CONVERT, m_convert);
    DDX_Control(dx, IDC_MESH_LINES_DETAIL, m_linesDetail);
    DDX_Radio(dx, IDC_MR_32, radio_index);
    DDV_MinMaxNumEdit(dx, m_linesDetail, kTerrainMinDetail, kTerrainMaxDetail);
    DDX_Double(dx, IDC_MESH_LINES_DETAIL, lines_detail);
    DDX_Check(dx, IDC_MR_CAST_SHADOW, cast_shadow);
    DDX_Check(dx, IDC_MESH_INVISIBLE, invisible);
    DDX_Check(dx, IDC_MR_SHIELDING, shielding);
    DDX_Check(dx, IDC_MR_AUTO, auto_details);
    DDX_Check(dx, IDC_MR_LOD, levels_of_detail);
    if (!dx->m_bSaveAndValidate)
    {
        m_linesDetail.EnableWindow(auto_details == 0);
        m_shielding.EnableWindow(levels_of_detail == 0);
    }
}

void MeshResolutionPage::OnAuto()
{
    m_linesDetail.EnableWindow(m_auto.GetCheck() != BST_CHECKED);
}

void MeshResolutionPage::OnLevelsOfDetail()
{
    m_shielding.EnableWindow(m_lod.GetCheck() != BST_CHECKED);
}

void MeshResolutionPage::OnConvert()
{
    if (terrain)
        ConvertScaleToSize(*terrain);
}

// ---------------------------------------------------------------- skin

BEGIN_MESSAGE_MAP(SkinPage, PEPage)
ON_BN_CLICKED(IDC_SKIN_NEVER, OnRebuildOption)
ON_BN_CLICKED(IDC_SKIN_SMART, OnRebuildOption)
ON_BN_CLICKED(IDC_SKIN_REQUEST, OnRebuildOption)
ON_BN_CLICKED(IDC_SKIN_MAKE_NOW, OnMakeNow)
END_MESSAGE_MAP()

SkinPage::SkinPage(GEditorHandler* handler, CWnd* parent)
    : PEPage(IDD_SKIN_PAGE, parent), m_handler(handler)
{
}

void SkinPage::enable_make_now(bool on)
{
    if (m_makeNow.GetSafeHwnd())
        m_makeNow.EnableWindow(on);
}

void SkinPage::DoDataExchange(CDataExchange* dx)
{
    PEPage::DoDataExchange(dx);
    DDX_Control(dx, IDC_SKIN_NEVER, m_never);
    DDX_Control(dx, IDC_SKIN_SMART, m_smart);
    DDX_Control(dx, IDC_SKIN_REQUEST, m_request);
    DDX_Control(dx, IDC_SKIN_ROUGHNESS, m_roughness);
    DDX_Control(dx, IDC_SKIN_EVOLUTION, m_evolution);
    DDX_Control(dx, IDC_SKIN_MAKE_NOW, m_makeNow);
    DDV_MinMaxNumEdit(dx, m_evolution, kSkinMinValue, kSkinMaxValue);
    DDX_Double(dx, IDC_SKIN_EVOLUTION, evolution);
    DDV_MinMaxNumEdit(dx, m_roughness, kSkinMinValue, kSkinMaxValue);
    DDX_Double(dx, IDC_SKIN_ROUGHNESS, roughness);
    DDX_Radio(dx, IDC_SKIN_NEVER, radio_index);
    if (!dx->m_bSaveAndValidate)
        enable_make_now(radio_index != kSkinNeverIndex);
}

void SkinPage::OnRebuildOption()
{
    if (UpdateData(TRUE))
        enable_make_now(radio_index != kSkinNeverIndex);
}

void SkinPage::OnMakeNow()
{
    ZMatrix* terrain = m_handler ? g_cast<ZMatrix>(m_handler->get_object()) : nullptr;
    if (!terrain)
        return;
    GTools::ResetInterrupt();
    m_handler->get_data(*this);
    terrain->rebuild_skin();
}

// ---------------------------------------------------------------- footprints

FootprintsPage::FootprintsPage(CWnd* parent) : PEPage(IDD_FOOTPRINTS_PAGE, parent) {}

void FootprintsPage::DoDataExchange(CDataExchange* dx)
{
    PEPage::DoDataExchange(dx);
    DDX_Control(dx, IDC_FP_MAXIMAL, m_maximal);
    DDX_Control(dx, IDC_FP_MINIMAL, m_minimal);
    DDX_Control(dx, IDC_FP_OVERWRITE, m_overwrite);
    DDX_Control(dx, IDC_FP_LIST, m_list);
    DDX_Radio(dx, IDC_FP_MAXIMAL, height_choice);
    DDX_Check(dx, IDC_FP_OVERWRITE, overwrite);
}

void FootprintsPage::fill_list(const G3D_Object_List& objects, const BitSet& selected)
{
    m_candidates.assign(size_t(objects.getCount()), TGPointer<G3D_Object>());
    if (m_list.GetSafeHwnd())
        m_list.ResetContent();
    for (long i = 0; i < objects.getCount(); ++i)
    {
        G3D_Object* object = objects.at(i);
        m_candidates[size_t(i)] = object;
        if (!m_list.GetSafeHwnd())
            continue;
        const char* label = object ? object->get_label() : nullptr;
        m_list.InsertString(int(i), label ? label : "");
        m_list.SetSel(int(i), selected.test(i));
    }
}

void FootprintsPage::get_selection(G3D_Object_List& objects, BitSet& selected)
{
    objects.remove_all();
    selected.resize(long(m_candidates.size()));
    selected.disable_all();
    for (size_t i = 0; i < m_candidates.size(); ++i)
    {
        objects.insert(m_candidates[i].get());
        if (m_list.GetSafeHwnd() && m_list.GetSel(int(i)) > 0)
            selected.set(long(i));
    }
}
