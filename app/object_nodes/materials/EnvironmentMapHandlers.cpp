/*
 * Links an environment map shader with its property pages and its curves. A handler holds the
 * shader: set_data fills the page's public fields before the base call, while get_data makes the
 * base call first and copies the fields back only if that succeeds. The map handler adds two child
 * nodes over the same shader, one for the photometry factors and one for the excluded objects, so
 * all three nodes edit one object. With no shader, or with a page of another class, these copies
 * do nothing.
 */
#include "app/object_nodes/materials/EnvironmentMapHandlers.h"

#include "app/AppModule.h"
#include "app/AppResource.h"
#include "app/animation/GCurveEditor.h"
#include "app/animation/TrackDividers.h"
#include "app/animation/TrackService.h"
#include "app/object_nodes/ExcludeObjectsHandlers.h"
#include "base/GString.h"
#include "scene3d/shaders/EnvironMapShader.h"

G_IMPLEMENT_META(EnvironmentMapHandler, GEditorHandler, &g_hAppModule)
G_IMPLEMENT_META(EnvironmentPhotometryHandler, AdjustWaterShadersPreviewHandler, &g_hAppModule)

namespace
{
// Only the map handler is tied to the shader's class. The photometry handler works on the same
// class, so it is built by collect_subnodes instead.
const GEditorRegistrator gEnvironmentMapEditor(&EnvironmentMapHandler::gMetaClass_,
                                               &EnvironMapShader::gMetaClass_);
/// The map's quality is shown in percent and kept as a fraction.
constexpr double kEnvironPercent = 100.0;
// Both ends are accepted: a size of 10 passes the page's check and 9 does not.
constexpr int kEnvironMinSize = 10, kEnvironMaxSize = 10000;
/// The curve editor's ranges.
constexpr double kEnvironCurveFactor = 1.0, kEnvironCurvePower = PhongPhotometryPEPage::kMostPower;

// The extra arguments go to the page's constructor ahead of the parent, so a page used here must
// take its parent last. If the dialog can't be created, the page is deleted here and the caller
// gets null, never a page without a window.
template <class Page, class... Args>
PEPage* EnvironPageOn(unsigned dialog, CWnd* parent, Args... args)
{
    auto* page = new Page(args..., parent);
    if (!page->Create(dialog, parent))
    {
        delete page;
        return nullptr;
    }
    return page;
}

void EnvironNumberExchange(CDataExchange* dx, int id, GNumEditCtrl& edit, double& value, double max)
{
    DDX_Double(dx, id, value);
    // The edit control and the dialog check get the same bounds. The check follows the read
    // because it looks at the value that has just come from the control.
    DDV_MinMaxNumEdit(dx, edit, 0, max);
    DDV_MinMaxDouble(dx, value, 0, max);
}
} // namespace

// ---------------------------------------------------------------- map page

BEGIN_MESSAGE_MAP(EnvironmentMapPEPage, PEPage)
ON_BN_CLICKED(IDC_ENV_LOAD_MAP, OnLoadMap)
ON_BN_CLICKED(IDC_ENV_SAVE_MAP, OnSaveMap)
END_MESSAGE_MAP()

EnvironmentMapPEPage::EnvironmentMapPEPage(EnvironMapShader* shader, CWnd* parent)
    : PEPage(IDD_ENVIRONMENT_MAP_PAGE, parent), m_shader(shader)
{
}

void EnvironmentMapPEPage::DoDataExchange(CDataExchange* dx)
{
    PEPage::DoDataExchange(dx);
    DDX_Control(dx, IDC_ENV_NEVER, m_never);
    DDX_Control(dx, IDC_ENV_FIRST_FRAME, m_firstFrame);
    DDX_Control(dx, IDC_ENV_EVERY_FRAME, m_everyFrame);
    DDX_Control(dx, IDC_ENV_Z_BUFFER, m_depthBuffer);
    DDX_Control(dx, IDC_ENV_A_BUFFER, m_coverage);
    DDX_Control(dx, IDC_ENV_A_BUFFER_AA, m_coverageAntialiased);
    DDX_Control(dx, IDC_ENV_QUALITY, m_qualityEdit);
    DDX_Control(dx, IDC_ENV_SAVE_MAP, m_save);
    // DDX_Radio takes the first button of a group and exchanges a zero-based index. For m_generate
    // 0 is "never", 1 "first frame" and 2 "every frame"; -1 means that no button is checked.
    DDX_Radio(dx, IDC_ENV_NEVER, m_generate);
    DDX_Radio(dx, IDC_ENV_Z_BUFFER, m_buffer_kind);
    DDX_Text(dx, IDC_ENV_SIZE, m_size);
    DDV_MinMaxInt(dx, m_size, kEnvironMinSize, kEnvironMaxSize);
    EnvironNumberExchange(dx, IDC_ENV_QUALITY, m_qualityEdit, m_quality, kEnvironPercent);
}

void EnvironmentMapPEPage::OnLoadMap()
{
    // The page can exist without a shader, since get_editor passes on shader() untested.
    if (!m_shader)
        return;
    m_save.EnableWindow(m_shader->LoadMap());
    m_generate = m_shader->GetGenerate();
    // The three buttons are set directly, without a full data exchange, so a size or quality typed
    // but not yet stored stays in its control. For mode 1 the middle button is checked and the
    // other two are cleared.
    GRadioButtonCtrl* modes[] = {&m_never, &m_firstFrame, &m_everyFrame};
    for (int i = 0; i < 3; ++i)
        modes[i]->SetCheck(i == m_generate ? BST_CHECKED : BST_UNCHECKED);
}

void EnvironmentMapPEPage::OnSaveMap()
{
    if (m_shader)
        m_shader->SaveMap();
}

// ---------------------------------------------------------------- map handler

EnvironmentMapHandler::EnvironmentMapHandler() = default;
EnvironmentMapHandler::~EnvironmentMapHandler() = default;

EnvironMapShader* EnvironmentMapHandler::shader() const
{
    return HandledObject<EnvironMapShader>(*this);
}

void EnvironmentMapHandler::set_object(GObject* object)
{
    // The cast result is passed on untested, so an object of another class empties the handler,
    // and shader() has to be tested by its callers.
    GEditorHandler::set_object(g_cast<EnvironMapShader>(object));
}

void EnvironmentMapHandler::collect_subnodes(GEditorHandlerCollection& children)
{
    EnvironMapShader* map = shader();
    if (!map)
        return;
    // Each child is given the shader before it enters the collection.
    auto* photometry = new EnvironmentPhotometryHandler;
    photometry->set_object(map);
    children.insert(photometry);
    auto* excluded = new EnvironmentExcludeObjectsHandler;
    excluded->set_object(map);
    children.insert(excluded);
}

PEPage* EnvironmentMapHandler::get_editor(CWnd* parent)
{
    return EnvironPageOn<EnvironmentMapPEPage>(IDD_ENVIRONMENT_MAP_PAGE, parent, shader());
}

unsigned EnvironmentMapHandler::get_menu_idr()
{
    return IDR_PE_SHADER_MENU;
}

void EnvironmentMapHandler::set_data(PEPage& page)
{
    auto* values = dynamic_cast<EnvironmentMapPEPage*>(&page);
    EnvironMapShader* map = shader();
    if (!values || !map)
        return;
    values->m_generate = map->GetGenerate();
    values->m_buffer_kind = map->GetBufferKind();
    values->m_size = map->GetResolution();
    // A scale of 0.25 is shown as 25; get_data divides by the same constant on the way back.
    values->m_quality = map->get_map_scale() * kEnvironPercent;
    GEditorHandler::set_data(page);
    // There is something to save only when the shader already holds a map.
    if (CWnd* save = page.GetDlgItem(IDC_ENV_SAVE_MAP))
        save->EnableWindow(map->GetMap() != nullptr);
}

int EnvironmentMapHandler::get_data(PEPage& page)
{
    auto* values = dynamic_cast<EnvironmentMapPEPage*>(&page);
    EnvironMapShader* map = shader();
    // The base call stands last in the condition, so it runs only for a matching page and a
    // present shader. If it fails, the shader keeps its old settings.
    if (!values || !map || !GEditorHandler::get_data(page))
        return 0;
    // With no button checked the index is -1, which the cast to uint16_t would turn into 65535, so
    // it is stored as 0.
    map->SetGenerate(uint16_t(values->m_generate < 0 ? 0 : values->m_generate));
    map->SetBufferKind(uint16_t(values->m_buffer_kind < 0 ? 0 : values->m_buffer_kind));
    map->SetResolution(values->m_size);
    map->set_map_scale(values->m_quality / kEnvironPercent);
    return 1;
}

// ---------------------------------------------------------------- photometry

PhongPhotometryPEPage::PhongPhotometryPEPage(CWnd* parent) : PhotometryPEPage(parent, kMostPower) {}

void EnvironmentPhotometryHandler::set_object(GObject* object)
{
    if (auto* map = g_cast<EnvironMapShader>(object))
        GEditorHandler::set_object(map);
}

PEPage* EnvironmentPhotometryHandler::get_editor(CWnd* parent)
{
    return EnvironPageOn<PhongPhotometryPEPage>(IDD_PHONG_PHOTOMETRY_PAGE, parent);
}

unsigned EnvironmentPhotometryHandler::get_menu_idr()
{
    return IDR_PE_SHADER_NODE_MENU;
}

void EnvironmentPhotometryHandler::set_data(PEPage& page)
{
    auto* values = dynamic_cast<PhongPhotometryPEPage*>(&page);
    auto* map = HandledObject<EnvironMapShader>(*this);
    if (!values || !map)
        return;
    values->m_ambient = map->GetKa();
    values->m_diffuse = map->GetKd();
    values->m_specular = map->GetKs();
    values->m_power = map->GetN();
    GEditorHandler::set_data(page);
}

int EnvironmentPhotometryHandler::get_data(PEPage& page)
{
    auto* values = dynamic_cast<PhongPhotometryPEPage*>(&page);
    auto* map = HandledObject<EnvironMapShader>(*this);
    if (!values || !map || !GEditorHandler::get_data(page))
        return 0;
    map->SetKa(float(values->m_ambient));
    map->SetKd(float(values->m_diffuse));
    map->SetKs(float(values->m_specular));
    map->SetN(float(values->m_power));
    // Comes after the four setters, so that the preview is drawn with the new factors.
    preview(false);
    return 1;
}

void EnvironmentPhotometryHandler::map_controls_to_tracks(PEPage& page)
{
    auto* values = dynamic_cast<PhongPhotometryPEPage*>(&page);
    auto* map = HandledObject<EnvironMapShader>(*this);
    if (!values || !map)
        return;
    // The result of edit() is dereferenced, so these ids must belong to controls of the page.
    page.wnd_track_pair(*values->edit(IDC_PHONG_AMBIENT), map->ka_track());
    page.wnd_track_pair(*values->edit(IDC_PHONG_DIFFUSE), map->kd_track());
    page.wnd_track_pair(*values->edit(IDC_PHONG_SPECULAR), map->ks_track());
    page.wnd_track_pair(*values->edit(IDC_PHONG_POWER), map->n_track());
}

void EnvironmentPhotometryHandler::map_tracks_to_dividers(TrackServiceCollection* tracks)
{
    auto* map = HandledObject<EnvironMapShader>(*this);
    if (!tracks || !map)
        return;
    const struct
    {
        // A reference, so that the items below get the address of the shader's own track. The
        // table itself is gone when the method returns.
        GAnimationTrack& track;
        unsigned label;
        double maximum;
    } items[] = {
        {map->ka_track(), IDS_CURVE_AMBIENT, kEnvironCurveFactor},
        {map->kd_track(), IDS_CURVE_DIFFUSE, kEnvironCurveFactor},
        {map->ks_track(), IDS_CURVE_SPECULAR, kEnvironCurveFactor},
        {map->n_track(), IDS_CURVE_POWER, kEnvironCurvePower},
    };
    // Each track gets its own divider from 0 to its maximum: 1 for the three factors, and for the
    // power the same 10000 that its page accepts.
    for (const auto& item : items)
    {
        GString label;
        label.loadString(g_hAppModule, item.label);
        tracks->append(new TrackServiceItem(&item.track, new DoubleTrackDivider(0, item.maximum),
                                            label, GCurveEditor::getDColor()));
    }
}
