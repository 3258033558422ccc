/*
 * Connects the property pages for water colours, refraction and ripples with the shader being
 * edited, and draws the result in a preview window shared by the whole process. A handler's
 * set_data copies the shader into the page's members; get_data lets the base handler accept the
 * page first, then writes the members back and calls preview(false). The preview finds the mesh by
 * walking up the handler tree, renders the scene without it as a background, then renders the mesh
 * over that picture. The last camera is shared like the window, and decides whether the background
 * can be reused. The two players take over the clock of a shader or a wind for an animation and
 * must give it back in finalize.
 */
#include "app/shader_nodes/WaterShaderPages.h"

#include "app/AppModule.h"
#include "app/AppResource.h"
#include "app/animation/GCurveEditor.h"
#include "app/animation/TrackDividers.h"
#include "app/animation/TrackService.h"
#include "base/GString.h"
#include "gui/GLongTask.h"
#include "gui/pickers/GColorPicker.h"
#include "image/PixelMap.h"
#include "math/Projector.h"
#include "scene3d/G3D_Group.h"
#include "scene3d/areas/Area.h"
#include "scene3d/areas/FloraContents.h"
#include "scene3d/meshes/RenderableMesh.h"
#include "scene3d/meshes/shader/AbstractLineOnMesh.h"
#include "scene3d/shaders/EnvironMapShader.h"
#include "scene3d/shaders/RipplesShader.h"
#include "scene3d/shaders/WaterShader.h"
#include "scene3d/vegetation/WindInTheGrass.h"
#include "scene3d/viewports/GProjection.h"
#include "scene3d/viewports/WorldViewPort.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <iterator>

G_IMPLEMENT_META(AdjustWaterShadersPreviewHandler, ShaderEditorHandler, &g_hAppModule)
G_IMPLEMENT_META(WaterColorHandler, AdjustWaterShadersPreviewHandler, &g_hAppModule)
G_IMPLEMENT_META(WaterRefractionHandler, AdjustWaterShadersPreviewHandler, &g_hAppModule)
G_IMPLEMENT_META(RipplesEditorHandler, AdjustWaterShadersPreviewHandler, &g_hAppModule)

namespace
{
// Built during static initialisation, before any page is asked for. It takes just the addresses of
// the two meta classes, so it does not depend on their having been constructed first.
const GEditorRegistrator gRipplesEditor(&RipplesEditorHandler::gMetaClass_,
                                        &RipplesShader::gMetaClass_);

/// The preview window of the process; empty once it is destroyed.
TGPointer<GProjection>& WaterPreviewFrame()
{
    static TGPointer<GProjection> frame;
    return frame;
}

/// The camera of the last preview: at the origin, looking along Z.
CameraParameters_Info& WaterLastCamera()
{
    // One record for the process, like the window: a preview drawn from the refraction page sets
    // the camera that the colours page compares with next.
    static CameraParameters_Info camera(Vector3D(0, 0, 0), Vector3D(0, 0, 1), Vector3D(1, 0, 0),
                                        1.0f, 0.0f);
    return camera;
}

/// The window message by which a view port redraws.
constexpr UINT kWaterPreviewRedraw = 0x402;
/// The new preview's camera stands this many view widths above the mesh.
constexpr double kWaterPreviewRise = 15.0;
/// 3.14 / 3 in single precision.
constexpr float kWaterPreviewAngle = 1.0466667f;

/// The colours page's range of "Deep at".
constexpr double kWaterMostDepth = 10000.0;
/// The refraction page's range.
constexpr double kWaterMostRefraction = 10.0;

/// The ripples page: a period in frames is 15 / velocity; the wave length
/// is shown in thousandths, the amplitude in ten-thousandths.
constexpr double kRipplesPeriodFrames = 15.0;
// A stored length of 0.05 is shown as 50.
constexpr double kRipplesLengthScale = 1000.0;
// A stored magnitude of 0.002 is shown as 20.
constexpr double kRipplesAmplitudeScale = 10000.0;
// The lower limit is above 0 because the period is a divisor: the accepted periods give velocities
// from 15 / 10000 = 0.0015 to 15 / 0.0001 = 150000.
constexpr double kRipplesLeast = 0.0001, kRipplesMost = 10000.0;
// In the page's units; the largest magnitude stored from the page is 1000 / 10000 = 0.1.
constexpr double kRipplesMostAmplitude = 1000.0;
constexpr UINT kRipplesMostSources = 1000;
constexpr int kRipplesMostSupersampling = 100;

constexpr const char* kRefractionPicture = "WaterRefraction.bmp";
constexpr const char* kRipplesPicture = "Ripples.bmp";

// Returns -1 on cancel. OK without a selected row gives -1 too, since the list box exchange then
// stores LB_ERR in m_index.
int RunRefractionExamples(CWnd* parent)
{
    RefractionExamples examples(parent);
    return examples.DoModal() == IDOK ? examples.m_index : -1;
}

// Holds the chooser in a function-local static so that SetExampleChooser can replace it. The
// pointer starts as the real dialog and is never null, which lets OnRefractionLibrary call it
// unchecked.
WaterRefraction::ExampleChooser& InstalledExampleChooser()
{
    static WaterRefraction::ExampleChooser chooser = &RunRefractionExamples;
    return chooser;
}

GString WaterString(unsigned id)
{
    GString text;
    text.loadString(g_hAppModule, id);
    return text;
}

// Creates the page object and its window together, so a caller gets a page with a window or null.
// When Create fails nobody else has the pointer yet, so the page is deleted here.
template <class Page> PEPage* WaterPageOn(unsigned dialog, CWnd* parent)
{
    auto* page = new Page(parent);
    if (!page->Create(dialog, parent))
    {
        delete page;
        return nullptr;
    }
    return page;
}

// Hands the limits to the edit control first, then transfers the number, then checks it. The check
// has to follow its transfer directly, because MFC returns the focus to the control exchanged last
// when a check fails.
void WaterNumberExchange(CDataExchange* dx, int id, GNumEditCtrl& edit, GDouble& value, double min,
                         double max)
{
    DDV_MinMaxNumEdit(dx, edit, min, max);
    DDX_Double(dx, id, value);
    DDV_MinMaxDouble(dx, value, min, max);
}

/// The shader of the environment map in the material's shaders, from the
/// last, then the material itself.
EnvironMapShader* EnvironMapInMaterial(Shader* material)
{
    if (!material)
        return nullptr;
    // Counting down from the last shader makes the last match win when a material holds several.
    // The material itself is tried only after its list gave nothing.
    for (long k = material->getCount() - 1; k >= 0; --k)
        if (auto* environ = g_cast<EnvironMapShader>(material->at(k)))
            return environ;
    return g_cast<EnvironMapShader>(material);
}
} // namespace

// ---------------------------------------------------------------- preview

GProjection* AdjustWaterShadersPreviewHandler::get_preview_window()
{
    return WaterPreviewFrame().get();
}

void AdjustWaterShadersPreviewHandler::set_preview_window(GProjection* frame)
{
    WaterPreviewFrame() = frame;
}

const CameraParameters_Info& AdjustWaterShadersPreviewHandler::last_camera()
{
    return WaterLastCamera();
}

// Works by side effect as well as by result: m_mesh is reset first and then holds whatever mesh
// the parents lead to, even when no shader is found. Callers that need m_mesh therefore call this
// first and test both.
EnvironMapShader* AdjustWaterShadersPreviewHandler::get_water_shader()
{
    m_mesh = nullptr;
    // The walk stops at the nearest line on a mesh, even if its mesh is not a RenderableMesh;
    // m_mesh then stays null and no farther parent is tried.
    for (GEditorHandler* h = get_parent(); h; h = h->get_parent())
        if (auto* line = g_cast<AbstractLineOnMesh>(h->get_object()))
        {
            m_mesh = g_cast<RenderableMesh>(line->get_mesh());
            break;
        }
    AreaCollection* areas = m_mesh ? m_mesh->get_areas_list() : nullptr;
    if (!areas)
        return nullptr;
    for (long a = areas->getCount() - 1; a >= 0; --a)
    {
        const Area* area = areas->area_at(int(a));
        // A null area starts the counter at -1, so the loop body is skipped without a separate
        // test.
        for (long c = area ? area->get_contents_count() - 1 : -1; c >= 0; --c)
            if (auto* flora = g_cast<FloraContents>(area->get_contents(int(c))))
                if (EnvironMapShader* environ = EnvironMapInMaterial(flora->get_material()))
                    return environ;
    }
    return nullptr;
}

// Without a mesh the default camera at the origin is returned, so the caller has to run
// get_water_shader beforehand.
CameraParameters_Info AdjustWaterShadersPreviewHandler::adjust_preview()
{
    CameraParameters_Info camera(Vector3D(0, 0, 0), Vector3D(0, 0, 1), Vector3D(1, 0, 0), 1.0f,
                                 0.0f);
    if (!m_mesh)
        return camera;
    const Matrix3D global = m_mesh->make_global();
    GBox box = m_mesh->bounding_box();
    // The box is brought into world space before its edges are read, because the camera is placed
    // in world space.
    box.modify(global);
    const Vector3D Y = box.getY(), Z = box.getZ();
    // Starts at the box's origin, goes half way along Y and up to the top, then 15 heights
    // further. With the origin at 0, Y = (0, 4, 0), Z = (0, 0, 2) and height 1 the camera stands
    // at (0, 2, 17).
    camera.position =
        box.getOrigin() + Y / 2 + Z + Z.normalized() * (kWaterPreviewRise * camera.height);
    // Runs from the camera to the mesh's centre, so the position must be set first. It keeps its
    // full length; the up vector below is the one that is normalized.
    camera.normal = global * m_mesh->get_center() - camera.position;
    camera.up = (camera.normal * Y).normalized();
    camera.angle = kWaterPreviewAngle;
    return camera;
}

// Compares every field of the camera on its own, so one difference is enough: an angle changed by
// 1e-5 counts as moved, one changed by 1e-7 does not.
bool AdjustWaterShadersPreviewHandler::diff_cameras(const CameraParameters_Info& camera)
{
    const CameraParameters_Info& last = WaterLastCamera();
    return (camera.position - last.position).length() > kSameCamera ||
           (camera.normal - last.normal).length() > kSameCamera ||
           (camera.up - last.up).length() > kSameCamera ||
           std::fabs(double(camera.angle) - double(last.angle)) > kSameCamera ||
           std::fabs(double(camera.height) - double(last.height)) > kSameCamera;
}

// Takes the projector from the view port as it stands now, so it has to run after the port has its
// camera. Does nothing without a window, a view port or a water shader.
void AdjustWaterShadersPreviewHandler::prepare_env_map()
{
    GProjection* frame = get_preview_window();
    WorldViewPort* port = frame ? frame->get_viewport() : nullptr;
    if (!port)
        return;
    Projector projector;
    projector.setProjectorInfo(port->getProjectorInfo());
    // The search in the condition also refreshes m_mesh, so the mesh passed on is the one that
    // carries this shader.
    if (EnvironMapShader* shader = get_water_shader())
        shader->prepare_maps(m_mesh, projector, RendererType::SoftwarePixel);
}

// Draws in one pass or two. A full preview renders the scene without the water, stores it as the
// background, prepares the maps and then renders the water; otherwise the water alone is drawn.
// The handlers call it after writing the shader, so the new values are what is rendered.
void AdjustWaterShadersPreviewHandler::preview(bool force)
{
    if (!force && !get_preview_window())
        return;
    GWaitCursor wait;
    EnvironMapShader* shader = get_water_shader();
    if (!m_mesh || !shader)
        return;
    GProjection* frame = get_preview_window();
    if (!frame)
    {
        // Reached only with force, since the unforced call has already returned when there is no
        // window. The camera is recorded before the window is created with it.
        const CameraParameters_Info camera = adjust_preview();
        WaterLastCamera() = camera;
        frame = GProjection::CreateFrameWindow(AfxGetMainWnd(), SIZE{kPreviewWidth, kPreviewHeight},
                                               camera, false, RUNTIME_CLASS(WorldViewPort), true);
        set_preview_window(frame);
    }
    WorldViewPort* port = frame ? frame->get_viewport() : nullptr;
    if (!port)
        return;
    frame->BringWindowToTop();
    port->UseABuffer(false);
    port->pass_events_to_objects(false);
    port->set_renderer_type(RendererType::SoftwarePixel);
    // Remembered because both passes change the flag, while the preview must leave the shader's
    // own setting as it was.
    const uint16_t generate = shader->GetGenerate();
    // The stored background is reusable only if it exists, the depth buffer exists and the camera
    // has not moved. A new window always takes the full way, because it is opened by force.
    const bool full = force || !port->get_depth_buffer() || !port->get_background_map() ||
                      diff_cameras(port->getCameraInfo());

    G3D_ObjectListToRender list;
    if (full)
    {
        // The old picture is dropped before the scene is rendered anew, so that it does not serve
        // as the background of its own replacement.
        if (port->get_background_map())
            port->set_background_map(static_cast<PixelMap*>(nullptr));
        // The water's mesh is left out here; otherwise it would become part of the background and
        // be drawn a second time over itself.
        for (Scene_Iterator it(true); it(); ++it)
            if (G3D_Object* object = it.object(); object && object != m_mesh)
                list.insert(object);
    }
    else
        list.insert(m_mesh);
    // Off for the first pass, whichever kind it is. The full way turns it on again once the
    // background is stored.
    shader->SetGenerate(0);
    port->set_rendering_list(list);
    port->SendMessage(kWaterPreviewRedraw, 0, 0);
    // Waiting comes first in the condition, so it happens in both cases. If it reports failure the
    // second pass is skipped, but the clean-up below still runs.
    if (port->wait_rendering() && full)
    {
        // The water over the rest of the scene, its reflections from it.
        port->update_background_map_in_memory();
        shader->SetGenerate(1);
        prepare_env_map();
        G3D_ObjectListToRender water;
        water.insert(m_mesh);
        port->set_rendering_list(water);
        port->SendMessage(kWaterPreviewRedraw, 0, 0);
        port->wait_rendering();
    }
    // The port's list is emptied so that it does not keep naming scene objects between previews.
    port->set_rendering_list(G3D_ObjectListToRender());
    shader->SetGenerate(generate);
    // Read back from the port and not from adjust_preview, so a camera moved in the window is the
    // one the next call compares with.
    WaterLastCamera() = port->getCameraInfo();
}

// ---------------------------------------------------------------- gradient

BEGIN_MESSAGE_MAP(GradientRectangle, CStatic)
ON_WM_PAINT()
END_MESSAGE_MAP()

GradientRectangle::GradientRectangle(GColorButton* top, GColorButton* bottom)
    : m_top(top), m_bottom(bottom)
{
}

// Mixes linearly by row, with both ends taken exactly. For 5 rows, row 1 gives t = 1 / 4 and row 2
// gives t = 0.5, the even mix. A missing button counts as a default GFColor.
RGB_Color GradientRectangle::color_at(int row, int height) const
{
    const GFColor top = m_top ? GFColor(m_top->get_color()) : GFColor();
    const GFColor bottom = m_bottom ? GFColor(m_bottom->get_color()) : GFColor();
    // A single row shows the surface; the last row is the deep colour as it is.
    if (height <= 1 || row <= 0)
        return top;
    if (row >= height - 1)
        return bottom;
    const float t = float(row) / float(height - 1);
    return top + (bottom - top) * t;
}

void GradientRectangle::OnPaint()
{
    // Constructed before the size test on purpose: CPaintDC validates the update region, and
    // without that Windows would go on sending WM_PAINT to an empty control.
    CPaintDC dc(this);
    CRect client;
    GetClientRect(&client);
    const int w = client.Width(), h = client.Height();
    if (w <= 0 || h <= 0)
        return;
    // The rows are drawn into a picture in memory and copied in one step, so the control does not
    // show a half-built gradient.
    PixelMap picture(w, h, AbstractImage::RGB);
    for (int i = 0; i < h; ++i)
        picture.hline(0, i, w - 1, color_at(i, h), 0);
    picture.stretch(dc.GetSafeHdc(), 0, 0, w, h);
}

// ---------------------------------------------------------------- colours page

BEGIN_MESSAGE_MAP(WaterColors, PEPage)
ON_BN_CLICKED(IDC_WATER_DEEP_COLOR, OnWaterDeepColor)
ON_BN_CLICKED(IDC_WATER_SURFACE_COLOR, OnWaterSurfaceColor)
END_MESSAGE_MAP()

WaterColors::WaterColors(CWnd* parent)
    : PEPage(IDD_WATER_COLORS_PAGE, parent), m_gradient(&m_surfaceButton, &m_deepButton)
{
}

// May be called before the first data exchange has bound the control, as set_data fills the page
// independently of it; Invalidate needs a window.
void WaterColors::repaint_preview()
{
    if (m_gradient.GetSafeHwnd())
        m_gradient.Invalidate(TRUE);
}

void WaterColors::DoDataExchange(CDataExchange* dx)
{
    PEPage::DoDataExchange(dx);
    // The exchange runs on every UpdateData, while a control is to be bound once; a control that
    // already has a window is passed over.
    if (!m_surfaceButton.GetSafeHwnd())
        DDX_Control(dx, IDC_WATER_SURFACE_COLOR, m_surfaceButton);
    if (!m_deepButton.GetSafeHwnd())
        DDX_Control(dx, IDC_WATER_DEEP_COLOR, m_deepButton);
    if (!m_gradient.GetSafeHwnd())
        DDX_Control(dx, IDC_WATER_COLORS_PREVIEW, m_gradient);
    DDX_Control(dx, IDC_WATER_DEEP_AT, m_depthEdit);
    if (dx->m_bSaveAndValidate)
    {
        m_surface = m_surfaceButton.get_color();
        m_deep = m_deepButton.get_color();
    }
    else
    {
        // The gradient reads its colours from the two buttons and not from m_surface and m_deep,
        // so the buttons must be set before the repaint at the end.
        m_surfaceButton.set_color(m_surface);
        m_deepButton.set_color(m_deep);
    }
    WaterNumberExchange(dx, IDC_WATER_DEEP_AT, m_depthEdit, m_depth, 0, kWaterMostDepth);
    if (!dx->m_bSaveAndValidate)
        repaint_preview();
}

// ---------------------------------------------------------------- refraction page

const float WaterRefraction::kExamples[7] = {1.333f, 2.417f, 1.31f, 1.56f, 1.47f, 1.36f, 1.46f};

BEGIN_MESSAGE_MAP(WaterRefraction, PEPage)
ON_BN_CLICKED(IDC_REFRACTION_SAMPLES, OnRefractionLibrary)
END_MESSAGE_MAP()

WaterRefraction::WaterRefraction(CWnd* parent) : PEPage(IDD_WATER_REFRACTION_PAGE, parent)
{
    m_picture.setName(kRefractionPicture);
}

// Returns the previous chooser so that the caller can put it back. Null stands for the standard
// dialog and is replaced by it, which keeps the stored pointer callable.
WaterRefraction::ExampleChooser WaterRefraction::SetExampleChooser(ExampleChooser chooser)
{
    ExampleChooser before = InstalledExampleChooser();
    InstalledExampleChooser() = chooser ? chooser : &RunRefractionExamples;
    return before;
}

// A single flag covers the three controls, so they are bound together on the first pass and just
// exchanged on later ones.
void WaterRefraction::DoDataExchange(CDataExchange* dx)
{
    PEPage::DoDataExchange(dx);
    if (!m_bound)
    {
        DDX_Control(dx, IDC_REFRACTION_PICTURE, m_picture);
        DDX_Control(dx, IDC_REFRACTION_INTENSITY, m_intensityEdit);
        DDX_Control(dx, IDC_REFRACTION_VALUE, m_refractionEdit);
        m_bound = true;
    }
    WaterNumberExchange(dx, IDC_REFRACTION_INTENSITY, m_intensityEdit, m_intensity, 0,
                        kWaterMostRefraction);
    WaterNumberExchange(dx, IDC_REFRACTION_VALUE, m_refractionEdit, m_refraction, 0,
                        kWaterMostRefraction);
}

// Puts the chosen material's coefficient into the edit without touching the shader; that is left
// to get_data. Index 1, for example, writes 2.417.
void WaterRefraction::OnRefractionLibrary()
{
    const int index = InstalledExampleChooser()(this);
    // Covers the -1 of a cancelled choice as well as an index past the table from a replaced
    // chooser; 0 to 6 are accepted.
    if (index < 0 || index >= int(std::size(kExamples)))
        return;
    // Focused first, so the new number is the edit's pending entry.
    m_refractionEdit.SetFocus();
    m_refraction = double(kExamples[index]);
    UpdateData(FALSE);
    // Set after UpdateData, so that the number written by the program is marked as an entry like a
    // typed one.
    m_refractionEdit.set_modified(true);
}

RefractionExamples::RefractionExamples(CWnd* parent) : CDialog(IDD_REFRACTION_EXAMPLES, parent) {}

void RefractionExamples::DoDataExchange(CDataExchange* dx)
{
    CDialog::DoDataExchange(dx);
    DDX_Control(dx, IDC_REFRACTION_LIST, m_list);
    if (!m_filled)
    {
        // Segment i of the string names the material whose coefficient is kExamples[i]. String and
        // array must keep the same order and count, and the list box must not sort, or the
        // returned index would pick another material's number.
        const GString table = WaterString(IDS_REFRACTION_EXAMPLES);
        for (int i = 0; i < int(std::size(WaterRefraction::kExamples)); ++i)
            m_list.AddString(table.segmentExcluding('|', i).c_str());
        m_filled = true;
    }
    // Comes after the filling, because a selection can be set only on rows that exist. The initial
    // -1 selects none.
    DDX_LBIndex(dx, IDC_REFRACTION_LIST, m_index);
}

// ---------------------------------------------------------------- ripples page

RipplesPage::RipplesPage(CWnd* parent) : PEPage(IDD_RIPPLES_PAGE, parent)
{
    m_picture.setName(kRipplesPicture);
}

// Works in the units shown on the page; the conversion to the shader's units is left to the
// handler.
void RipplesPage::DoDataExchange(CDataExchange* dx)
{
    PEPage::DoDataExchange(dx);
    if (!m_bound)
    {
        DDX_Control(dx, IDC_RIPPLES_PICTURE, m_picture);
        DDX_Control(dx, IDC_RIPPLES_PERIOD, m_periodEdit);
        DDX_Control(dx, IDC_RIPPLES_LENGTH, m_lengthEdit);
        DDX_Control(dx, IDC_RIPPLES_AMPLITUDE, m_amplitudeEdit);
        DDX_Control(dx, IDC_RIPPLES_SOURCES, m_sourcesEdit);
        DDX_Control(dx, IDC_RIPPLES_SEED, m_seedEdit);
        DDX_Control(dx, IDC_RIPPLES_SUPERSAMPLING, m_supersamplingEdit);
        m_bound = true;
    }
    WaterNumberExchange(dx, IDC_RIPPLES_PERIOD, m_periodEdit, m_period, kRipplesLeast,
                        kRipplesMost);
    WaterNumberExchange(dx, IDC_RIPPLES_LENGTH, m_lengthEdit, m_length, kRipplesLeast,
                        kRipplesMost);
    WaterNumberExchange(dx, IDC_RIPPLES_AMPLITUDE, m_amplitudeEdit, m_amplitude, 0,
                        kRipplesMostAmplitude);
    DDV_MinMaxNumEdit(dx, m_sourcesEdit, 0, kRipplesMostSources);
    DDX_Text(dx, IDC_RIPPLES_SOURCES, m_sources);
    DDV_MinMaxUInt(dx, m_sources, 0, kRipplesMostSources);
    // The seed is given no limits here, unlike the other fields; get_data brings it into the range
    // of a long.
    DDX_Double(dx, IDC_RIPPLES_SEED, m_seed);
    DDV_MinMaxNumEdit(dx, m_supersamplingEdit, 0, kRipplesMostSupersampling);
    DDX_Text(dx, IDC_RIPPLES_SUPERSAMPLING, m_supersampling);
    DDV_MinMaxInt(dx, m_supersampling, 0, kRipplesMostSupersampling);
}

// ---------------------------------------------------------------- colours node

void WaterColorHandler::set_object(GObject* object)
{
    // An object of another class becomes null through g_cast. The methods below then find no
    // shader and return without doing anything.
    GEditorHandler::set_object(g_cast<WaterShader>(object));
}

PEPage* WaterColorHandler::get_editor(CWnd* parent)
{
    return WaterPageOn<WaterColors>(IDD_WATER_COLORS_PAGE, parent);
}

unsigned WaterColorHandler::get_menu_idr()
{
    return IDR_PE_SHADER_NODE_MENU;
}

// Fills the members first and calls the base handler last, so the page already holds the shader's
// values when the base takes over.
void WaterColorHandler::set_data(PEPage& base)
{
    auto* page = dynamic_cast<WaterColors*>(&base);
    auto* water = HandledObject<WaterShader>(*this);
    if (!page || !water)
        return;
    page->m_surface = water->get_WaterColorSurface();
    page->m_deep = water->get_WaterColorDeep();
    page->m_depth = water->get_WaterDeepAt();
    page->repaint_preview();
    AdjustWaterShadersPreviewHandler::set_data(base);
}

int WaterColorHandler::get_data(PEPage& base)
{
    auto* page = dynamic_cast<WaterColors*>(&base);
    auto* water = HandledObject<WaterShader>(*this);
    // The base handler's get_data stands last in the condition, so it runs only for a matching
    // page and shader. If it returns 0 the shader keeps its old values.
    if (!page || !water || !AdjustWaterShadersPreviewHandler::get_data(base))
        return 0;
    water->SetWaterSurfaceColor(page->m_surface);
    water->SetWaterDeepColor(page->m_deep);
    water->SetDepth(float(double(page->m_depth)));
    // Last, so that an open preview shows the values just set; with no window open this returns at
    // once.
    preview(false);
    return 1;
}

void WaterColorHandler::map_controls_to_tracks(PEPage& base)
{
    auto* page = dynamic_cast<WaterColors*>(&base);
    auto* water = HandledObject<WaterShader>(*this);
    if (!page || !water)
        return;
    page->wnd_track_pair(page->surface_button(), water->surface_color_track());
    page->wnd_track_pair(page->deep_button(), water->deep_color_track());
    page->wnd_track_pair(page->depth_edit(), water->depth_track());
}

// Appends seven curves: red, green and blue of the surface colour, the same three of the deep
// colour, then the depth. The names are joined from a colour part and a channel part.
void WaterColorHandler::map_tracks_to_dividers(TrackServiceCollection* tracks)
{
    auto* water = HandledObject<WaterShader>(*this);
    if (!tracks || !water)
        return;
    const struct
    {
        // A reference, because the address handed to the service item must be that of the shader's
        // own track and not of a copy in this local table.
        GAnimationTrack& track;
        unsigned name;
    } colours[] = {{water->surface_color_track(), IDS_CURVE_SURFACE},
                   {water->deep_color_track(), IDS_CURVE_DEEP}};
    const struct
    {
        unsigned name;
        ColorTrackDivider* (*divider)();
        RGB_Color curve;
    } channels[] = {
        {IDS_CURVE_RED, &ColorTrackDivider::getRed, GCurveEditor::getRColor()},
        {IDS_CURVE_GREEN, &ColorTrackDivider::getGreen, GCurveEditor::getGColor()},
        {IDS_CURVE_BLUE, &ColorTrackDivider::getBlue, GCurveEditor::getBColor()},
    };
    for (const auto& colour : colours)
        for (const auto& channel : channels)
            tracks->append(new TrackServiceItem(
                &colour.track, channel.divider(),
                WaterString(colour.name) + WaterString(channel.name), channel.curve));
    // Uses the same limits as the page's depth edit, and a factor of 1 because the depth is shown
    // as it is stored.
    tracks->append(new TrackServiceItem(
        &water->depth_track(), new DoubleTrackDivider(0.0, kWaterMostDepth, 1.0, 0.0),
        WaterString(IDS_CURVE_WATER_DEPTH), GCurveEditor::getDColor()));
}

// ---------------------------------------------------------------- refraction node

void WaterRefractionHandler::set_object(GObject* object)
{
    GEditorHandler::set_object(g_cast<WaterShader>(object));
}

PEPage* WaterRefractionHandler::get_editor(CWnd* parent)
{
    return WaterPageOn<WaterRefraction>(IDD_WATER_REFRACTION_PAGE, parent);
}

unsigned WaterRefractionHandler::get_menu_idr()
{
    return IDR_PE_SHADER_NODE_MENU;
}

void WaterRefractionHandler::set_data(PEPage& base)
{
    auto* page = dynamic_cast<WaterRefraction*>(&base);
    auto* water = HandledObject<WaterShader>(*this);
    if (!page || !water)
        return;
    page->m_refraction = water->GetCRefraction();
    page->m_intensity = water->GetReflectionIntensity();
    AdjustWaterShadersPreviewHandler::set_data(base);
}

// Mirrors set_data: both numbers go back as floats, and only after the base handler has accepted
// the page.
int WaterRefractionHandler::get_data(PEPage& base)
{
    auto* page = dynamic_cast<WaterRefraction*>(&base);
    auto* water = HandledObject<WaterShader>(*this);
    if (!page || !water || !AdjustWaterShadersPreviewHandler::get_data(base))
        return 0;
    water->SetCRefraction(float(double(page->m_refraction)));
    water->SetReflectionIntensity(float(double(page->m_intensity)));
    preview(false);
    return 1;
}

void WaterRefractionHandler::map_controls_to_tracks(PEPage& base)
{
    auto* page = dynamic_cast<WaterRefraction*>(&base);
    auto* water = HandledObject<WaterShader>(*this);
    if (!page || !water)
        return;
    page->wnd_track_pair(page->refraction_edit(), water->refraction_track());
    page->wnd_track_pair(page->intensity_edit(), water->reflection_track());
}

// Both curves take the page's limit of 10, so a curve and its edit cover the same range.
void WaterRefractionHandler::map_tracks_to_dividers(TrackServiceCollection* tracks)
{
    auto* water = HandledObject<WaterShader>(*this);
    if (!tracks || !water)
        return;
    tracks->append(new TrackServiceItem(
        &water->refraction_track(), new DoubleTrackDivider(0.0, kWaterMostRefraction, 1.0, 0.0),
        WaterString(IDS_CURVE_REFRACTION), GCurveEditor::getDColor()));
    tracks->append(new TrackServiceItem(
        &water->reflection_track(), new DoubleTrackDivider(0.0, kWaterMostRefraction, 1.0, 0.0),
        WaterString(IDS_CURVE_REFLECTION), GCurveEditor::getDColor()));
}

// ---------------------------------------------------------------- ripples node

BEGIN_MESSAGE_MAP(RipplesEditorHandler, AdjustWaterShadersPreviewHandler)
ON_COMMAND(ID_PE_SHOW_PREVIEW, OnPePreview)
END_MESSAGE_MAP()

void RipplesEditorHandler::set_object(GObject* object)
{
    GEditorHandler::set_object(g_cast<RipplesShader>(object));
}

PEPage* RipplesEditorHandler::get_editor(CWnd* parent)
{
    return WaterPageOn<RipplesPage>(IDD_RIPPLES_PAGE, parent);
}

// Turns the shader's units into the page's: velocity 0.5 becomes a period of 15 / 0.5 = 30 frames,
// length 0.05 becomes 50 and magnitude 0.002 becomes 20. get_data must undo the same factors.
void RipplesEditorHandler::set_data(PEPage& base)
{
    auto* page = dynamic_cast<RipplesPage*>(&base);
    auto* ripples = HandledObject<RipplesShader>(*this);
    if (!page || !ripples)
        return;
    page->m_period = kRipplesPeriodFrames / ripples->get_velocity();
    page->m_length = ripples->get_length() * kRipplesLengthScale;
    page->m_amplitude = ripples->get_magnitude() * kRipplesAmplitudeScale;
    // Negative counts are raised to 0 before the cast, as an unsigned -1 would turn into
    // 4294967295.
    page->m_sources = UINT(std::max(0L, ripples->get_sources()));
    page->m_seed = double(ripples->get_seed());
    page->m_supersampling = int(ripples->get_supersampling());
    AdjustWaterShadersPreviewHandler::set_data(base);
}

int RipplesEditorHandler::get_data(PEPage& base)
{
    auto* page = dynamic_cast<RipplesPage*>(&base);
    auto* ripples = HandledObject<RipplesShader>(*this);
    if (!page || !ripples || !AdjustWaterShadersPreviewHandler::get_data(base))
        return 0;
    // The page refuses a period of 0, so the velocity stays finite.
    ripples->set_velocity(kRipplesPeriodFrames / double(page->m_period));
    // The inverse of set_data: a shown length of 50 is stored as 0.05, and below an amplitude of
    // 20 as 0.002.
    ripples->set_length(double(page->m_length) / kRipplesLengthScale);
    ripples->set_magnitude(double(page->m_amplitude) / kRipplesAmplitudeScale);
    ripples->set_sources(long(page->m_sources));
    // Clamped before truncation, so a seed beyond a long stays defined.
    const double seed =
        std::trunc(std::clamp(double(page->m_seed), double(LONG_MIN), double(LONG_MAX)));
    // 2.9 becomes 2 and -2.9 becomes -2. Where long has 64 bits, double(LONG_MAX) rounds up to
    // 2^63, which no long can hold, so that end is answered with LONG_MAX instead of a cast.
    ripples->set_seed(seed >= double(LONG_MAX) ? LONG_MAX : long(seed));
    ripples->set_supersampling(page->m_supersampling);
    preview(false);
    return 1;
}

// The period's edit is paired with the velocity track, although the page shows frames and the
// track belongs to the velocity. Sources, seed and supersampling get no track.
void RipplesEditorHandler::map_controls_to_tracks(PEPage& base)
{
    auto* page = dynamic_cast<RipplesPage*>(&base);
    auto* ripples = HandledObject<RipplesShader>(*this);
    if (!page || !ripples)
        return;
    const struct
    {
        unsigned id;
        GAnimationTrack& track;
    } pairs[] = {{IDC_RIPPLES_AMPLITUDE, ripples->magnitude_track()},
                 {IDC_RIPPLES_LENGTH, ripples->length_track()},
                 {IDC_RIPPLES_PERIOD, ripples->velocity_track()}};
    for (const auto& pair : pairs)
        if (CWnd* control = page->GetDlgItem(int(pair.id)))
            page->wnd_track_pair(*control, pair.track);
}

void RipplesEditorHandler::map_tracks_to_dividers(TrackServiceCollection* tracks)
{
    auto* ripples = HandledObject<RipplesShader>(*this);
    if (!tracks || !ripples)
        return;
    // The factor is the one set_data uses, so a magnitude of 0.002 stands at 20 on the curve as it
    // does on the page.
    tracks->append(new TrackServiceItem(
        &ripples->magnitude_track(),
        new DoubleTrackDivider(0.0, kRipplesMostAmplitude, kRipplesAmplitudeScale, 0.0),
        WaterString(IDS_CURVE_AMPLITUDE), GCurveEditor::getDColor()));
    tracks->append(new TrackServiceItem(
        &ripples->length_track(),
        new SUSDoubleTrackDivider(kRipplesLeast, kRipplesMost, kRipplesLengthScale, 0.0),
        WaterString(IDS_CURVE_WAVE_LENGTH), GCurveEditor::getDColor()));
}

// Makes sure that a still preview with a stored background exists, then starts a player that draws
// the water over it. An open window that already has its background goes straight to the playing.
void RipplesEditorHandler::OnPePreview()
{
    auto* ripples = HandledObject<RipplesShader>(*this);
    // The search is also needed for its side effect, since it sets the mesh that previewed_mesh
    // returns. The null test protects the player's constructor, which takes the preview time from
    // the shader directly.
    if (!ripples || !get_water_shader())
        return;
    GProjection* frame = get_preview_window();
    WorldViewPort* port = frame ? frame->get_viewport() : nullptr;
    if (!frame || (port && !port->get_background_map()))
        preview(true);
    // Fetched again because preview(true) may have opened the window just now, or may have
    // returned without one.
    frame = get_preview_window();
    if (!frame || !previewed_mesh())
        return;
    frame->BringWindowToTop();
    (new RipplesPreviewPlayer(previewed_mesh(), ripples, frame))->start();
}

// ---------------------------------------------------------------- players

RipplesPreviewPlayer::RipplesPreviewPlayer(RenderableMesh* water, RipplesShader* shader,
                                           GProjection* preview)
    : CAnimatedPreviewPlayer(&shader->preview_time(), preview), m_shader(shader), m_water(water)
{
}

// The weak pointers are tested before the base class, so the condition turns false once the shader
// or the mesh has been destroyed during the animation.
bool RipplesPreviewPlayer::conditions_valid()
{
    return m_water.get() && m_shader.get() && CAnimatedPreviewPlayer::conditions_valid();
}

// Switches the shader to the preview's time and narrows the port to the water before the base
// class begins. The background stored by the preview supplies the rest of the picture.
bool RipplesPreviewPlayer::initialize()
{
    if (RipplesShader* shader = m_shader.get())
        shader->set_own_time(false);
    if (WorldViewPort* port = viewport(); port && m_water.get())
    {
        G3D_ObjectListToRender water;
        water.insert(m_water.get());
        port->set_rendering_list(water);
    }
    return CAnimatedPreviewPlayer::initialize();
}

// Undoes initialize: the shader gets its own time back and the port's list is emptied. Each object
// is tested again, because it may have gone while the animation ran.
void RipplesPreviewPlayer::finalize()
{
    if (RipplesShader* shader = m_shader.get())
        shader->set_own_time(true);
    if (WorldViewPort* port = viewport())
        port->set_rendering_list(G3D_ObjectListToRender());
    CAnimatedPreviewPlayer::finalize();
}

// Owner and wind count only together. If either is null the base class gets no time value, and
// without an owner the wind is dropped as well, so live_wind returns null.
BlowingGrassPreviewPlayer::BlowingGrassPreviewPlayer(GObject* owner, WindInTheGrass* wind,
                                                     GProjection* preview)
    : CAnimatedPreviewPlayer(owner && wind ? &wind->local_time_value() : nullptr, preview),
      m_owner(owner), m_wind(owner ? wind : nullptr)
{
}

// The wind is a plain pointer that cannot tell when its object dies, so its life is judged by the
// owner's. Code here reaches it through live_wind for that reason.
bool BlowingGrassPreviewPlayer::conditions_valid()
{
    return live_wind() && CAnimatedPreviewPlayer::conditions_valid();
}

bool BlowingGrassPreviewPlayer::initialize()
{
    if (WindInTheGrass* wind = live_wind())
        wind->use_global_time(false);
    return CAnimatedPreviewPlayer::initialize();
}

// Gives the wind back to the global time if the owner still lives; with the owner gone the pointer
// is not touched. The base class finishes in either case.
void BlowingGrassPreviewPlayer::finalize()
{
    if (WindInTheGrass* wind = live_wind())
        wind->use_global_time(true);
    CAnimatedPreviewPlayer::finalize();
}
