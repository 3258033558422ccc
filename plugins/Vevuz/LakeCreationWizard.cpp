/*
 * Leads the user through making a lake in three steps: 0 for the land, 1 for sky and camera, 2 for
 * the water surface. display_curr_page shows the page of m_step, and enable_buttons then decides
 * whether the user may go on. The last step builds the land, renders the preview and then a top
 * view that keeps everything but the water as a stored background. A scene callback marks this
 * background stale through m_landChanged, and top_preview redraws it and clears the mark.
 */
#include "WaterWizard.h"

#include "VevuzModule.h"
#include "VevuzResource.h"
#include "WaterWizardDialogs.h"

#include "app/commands/TreeCommands.h"
#include "app/editor/CAnimatedPreviewPlayer.h"
#include "gui/GLongTask.h"
#include "image/PixelMap.h"
#include "math/Math.h"
#include "plugins/Aqualume/WaterPhotometryShader.h"
#include "plugins/Patterna/SharpRipples.h"
#include "scene3d/G3D_Group.h"
#include "scene3d/G3D_Scene.h"
#include "scene3d/lines/ProjectableBrokenLine3D.h"
#include "scene3d/meshes/water/WaterSurface.h"
#include "scene3d/terrain/ZMatrix.h"
#include "scene3d/viewports/GProjection.h"
#include "scene3d/viewports/WorldViewPort.h"

#include <cfloat>
#include <cmath>

G_IMPLEMENT_META(LakeCreationWizard, GeneralWaterWizard, &g_hVevuzModule)

namespace
{
constexpr unsigned long kSkeletonsMask = 4157;
constexpr int kTopPreviewSize = 180;
/// The top view stands this many water sizes above the water.
constexpr double kTopRise = 100;
/// The camera stands back a tenth of the water's two sides.
constexpr double kCameraBack = 0.1;
// Heights closer than this count as equal when default_target_pos looks for the lowest ground.
constexpr double kSameHeight = 1e-12;

// The default skeletons: a random ridge, an irregular ring and, half-way
// to the ring's centre and lower, the hollow the lake fills.
constexpr int kRidgePoints = 11;
// Eleven points from -500 in steps of 100 end at 500, so the ridge is centred on x = 0 before its
// shift in y.
constexpr double kRidgeStep = 100, kRidgeStart = -500, kRidgeHeight = 70, kRidgeShiftY = 300;
constexpr double kHollowDepth = 35;
const Vector2D kRing[] = {{-50, -140}, {0, -200},  {85, -220}, {160, -200}, {260, -110}, {300, 0},
                          {300, 100},  {245, 150}, {150, 100}, {120, -30},  {0, -90}};
const RGB_Color kSelected(255, 255, 255);
const RGB_Color kRidgeColor(50, 50, 128), kRingColor(50, 80, 80), kHollowColor(30, 150, 180);

// The pointer is a function static, so there is one top view for all wizards rather than one for
// each.
TGPointer<GProjection>& TopPreviewWindow()
{
    static TGPointer<GProjection> frame;
    return frame;
}

/// Between the preview and the top view beside it.
constexpr int kPreviewGap = 4;

/// The top view stands beside the preview, right of it or, without the
/// room, below it: made where a new window goes, it lay over the preview,
/// caption in caption.
void PlaceBesidePreview(GProjection& top, GProjection* preview)
{
    CWnd* parent = top.GetParent();
    if (!preview || !preview->GetSafeHwnd() || !parent)
        return;
    CRect beside, own, room;
    preview->GetWindowRect(&beside);
    top.GetWindowRect(&own);
    // Window rectangles come in screen coordinates, while a child window is placed in its parent's
    // client coordinates. The top view's own rectangle needs no conversion, since only its width
    // is used.
    parent->ScreenToClient(&beside);
    parent->GetClientRect(&room);
    CPoint at(beside.right + kPreviewGap, beside.top);
    // A preview ending at x = 400 puts the top view at 404; if it is 190 wide and the parent only
    // 580, then 594 does not fit and it goes below the preview.
    if (at.x + own.Width() > room.right)
        at = CPoint(beside.left, beside.bottom + kPreviewGap);
    top.SetWindowPos(nullptr, at.x, at.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// The label is built from a format in the module's resources and the given number. The callers in
// this file pass the new line on to an InsertCommand.
ProjectableBrokenLine3D* Skeleton(const RGB_Color& color, int number)
{
    auto* line = new ProjectableBrokenLine3D(1, color, kSelected, true, true);
    GString format;
    format.loadString(g_hVevuzModule, IDS_WIZARD_SKELETON_LABEL);
    GString label;
    label.format(format.c_str(), number);
    line->set_label(label.c_str());
    return line;
}

// Gives one edge of the object's box after its global transform, so the length includes the
// object's scale. 0 and 1 choose x and y, and other values z.
Vector3D BoxEdge(G3D_Object& object, int which)
{
    GBox box = object.bounding_box();
    box.modify(object.make_global());
    return which == 0 ? box.getX() : which == 1 ? box.getY() : box.getZ();
}

/// Plays the ripple shader's own time in the preview window, the water
/// alone.
class LakePreviewPlayer : public CAnimatedPreviewPlayer
{
public:
    // The base player is given the address of the ripple function's own time, which is why
    // initialize turns the global time off.
    LakePreviewPlayer(RenderableMesh* water, SharpRipplesShader* ripples, GProjection* window)
        : CAnimatedPreviewPlayer(&ripples->function().m_time, window), m_water(water),
          m_ripples(ripples)
    {
    }
    // The water and the shader belong to the scene, not to the player, so both are checked again
    // here before the base's own conditions.
    bool conditions_valid() override
    {
        return m_water.get() && m_ripples.get() && CAnimatedPreviewPlayer::conditions_valid();
    }
    bool initialize() override
    {
        SharpRipplesShader* ripples = m_ripples.get();
        if (!ripples || !m_water.get())
            return false;
        // The supersampling is kept for finalize to put back and set to 0 while the animation
        // plays.
        m_samples = ripples->function().m_supersampling;
        ripples->function().m_supersampling = 0;
        ripples->function().m_use_global_time = false;
        if (WorldViewPort* port = viewport())
        {
            // This must come before the base initialize, so that the window is already limited to
            // the water when playing starts.
            G3D_ObjectListToRender alone;
            alone.insert(m_water.get());
            port->set_rendering_list(alone);
        }
        return CAnimatedPreviewPlayer::initialize();
    }
    void finalize() override
    {
        if (SharpRipplesShader* ripples = m_ripples.get())
        {
            ripples->function().m_supersampling = m_samples;
            ripples->function().m_use_global_time = true;
        }
        if (WorldViewPort* port = viewport())
            port->set_rendering_list(G3D_ObjectListToRender());
        CAnimatedPreviewPlayer::finalize();
    }

private:
    TGPointer<RenderableMesh> m_water;
    TGPointer<SharpRipplesShader> m_ripples;
    int32_t m_samples = 0;
};
} // namespace

LakeCreationWizard::LakeCreationWizard() = default;

// The callback holds a raw pointer to this wizard, so it must be unregistered before the object is
// gone.
LakeCreationWizard::~LakeCreationWizard()
{
    end_for_good();
    hook_scene(false);
}

// Repeated calls with the same value do nothing, so finish and the destructor may both unhook. The
// reason, function and this pointer must be the same in both calls for the registration to be
// found again.
void LakeCreationWizard::hook_scene(bool on)
{
    if (on == m_sceneHooked)
        return;
    m_sceneHooked = on;
    const auto reason = GCallBackReason(G3D_Object::command_done);
    if (on)
        G3D_Object::RegisterCallback(reason, &SceneObjectChanged, this);
    else
        G3D_Object::UnRegisterCallback(reason, &SceneObjectChanged, this);
}

// Land that is missing or no higher than kFlatHeight counts as having no relief; this chooses the
// first step and opens the way past step 0.
bool LakeCreationWizard::land_has_relief() const
{
    ZMatrix* land = get_land();
    return land && BoxEdge(*land, 2).length() > kFlatHeight;
}

void LakeCreationWizard::initialize()
{
    GeneralWaterWizard::initialize();
    // The base may leave no frame or be finished already; then no page is shown and the scene is
    // not hooked.
    if (!m_frame || m_finished)
        return;
    check_land();
    // Land that already has relief skips the landscape page. check_land must run first, because
    // the test relies on get_land.
    m_step = land_has_relief() ? 1 : 0;
    display_curr_page();
    m_landChanged = true;
    hook_scene(true);
}

// info points to a pointer to the changed object. The callback only sets a mark and renders
// nothing, so many changes in a row cost a single background redraw at the next top_preview.
void LakeCreationWizard::SceneObjectChanged(GCallBackReason, void* info, void* data)
{
    auto* wizard = static_cast<LakeCreationWizard*>(data);
    G3D_Object* object = info ? *static_cast<G3D_Object**>(info) : nullptr;
    if (wizard && object &&
        (object == wizard->get_water() || object == static_cast<G3D_Object*>(wizard->get_land())))
        wizard->m_landChanged = true;
}

void LakeCreationWizard::finish()
{
    GeneralWaterWizard::finish();
    close_top_preview_wnd();
    hook_scene(false);
}

void LakeCreationWizard::next_step()
{
    move_step(+1, kLastStep, kSkyStep, false);
}

void LakeCreationWizard::previous_step()
{
    move_step(-1, kLastStep, kSkyStep, false);
}

void LakeCreationWizard::display_curr_page()
{
    CWnd* frame = get_frame();
    if (!frame)
        return;
    switch (m_step)
    {
    case 0:
        show_page(WaterWizardPage::Make<LakeLandscapePage>(frame), IDS_WIZARD_LANDSCAPE_CREATION,
                  IDS_WIZARD_EXIT, IDS_WIZARD_NEXT);
        break;
    case 1:
        show_sky_and_camera_page();
        break;
    default:
        show_water_surface_page(IDS_WIZARD_EXIT);
        // The land surface has to be built before either view is rendered, or they would show the
        // old ground.
        build_land_surface();
        preview(true);
        if (GProjection* window = get_preview_window(); window && window->get_viewport())
        {
            // Both views draw the same water, and top_preview changes its shaders for a while, so
            // the preview's rendering must end first.
            window->get_viewport()->wait_rendering();
            top_preview(true);
        }
        break;
    }
    enable_buttons();
}

void LakeCreationWizard::update_curr_page()
{
    auto* page = dynamic_cast<WaterWizardPage*>(get_page());
    if (!page || !page->GetSafeHwnd())
        return;
    // The filling mark covers the slider and page updates, and is taken off before UpdateData
    // copies the page's members to its controls. Step 0 has nothing to fill.
    set_filling(true);
    if (m_step == 1)
        page->set_slider(SkyAndCameraPage::IDC_CAMERA_HEIGHT, get_camera_height(), true);
    else if (m_step == 2)
        fill_surface_page();
    set_filling(false);
    page->UpdateData(FALSE);
}

bool LakeCreationWizard::valid()
{
    return g_cast<WaterSurface>(get_water()) && get_water_shader();
}

void LakeCreationWizard::enable_buttons()
{
    CWnd* page = get_page();
    auto enable = [page](int id, bool on) { EnableItem(page, id, on); };
    bool next = true;
    if (m_step == 0)
    {
        // The land may have been made since the last call, so it is looked for again as long as
        // none is known.
        if (!get_land())
            check_land();
        const bool relief = land_has_relief();
        next = relief;
        enable(LakeLandscapePage::IDC_CREATE_LAND, !get_land());
        // The default skeletons are offered only for land that exists and is still flat; the
        // button that creates land is offered only while there is none.
        for (int id : {int(LakeLandscapePage::IDC_DEFAULT_SKELETONS),
                       int(LakeLandscapePage::IDC_TEXT_1), int(LakeLandscapePage::IDC_TEXT_2)})
            enable(id, get_land() && !relief);
    }
    else if (m_step == 1)
        next = enable_sky_and_camera();
    enable_frame(m_step == kLastStep, next);
}

void LakeCreationWizard::create_default_skeletons()
{
    ZMatrix* land = get_land();
    G3D_Scene* scene = G3D_Object::Scene();
    if (!land || !scene)
        return;
    // The group and its three lines go into one macro and are run together. The group is inserted
    // first, since it is the parent of the lines that follow.
    auto* macro = new GeneralCommand;
    macro->set_mask(kSkeletonsMask);
    auto* group = new G3D_Object;
    GString name;
    name.loadString(g_hVevuzModule, IDS_WIZARD_SKELETONS_SET);
    group->set_label(name.c_str());
    macro->insert(new InsertCommand(group, scene, 0));

    // Seeding just before the draws keeps the ridge independent of random numbers used elsewhere.
    Math::SetRand(kSkeletonSeed);
    ProjectableBrokenLine3D* ridge = Skeleton(kRidgeColor, 1);
    for (int i = 0; i < kRidgePoints; ++i)
    {
        // Both ends stay at height 0, so the ridge rises from the ground and comes back to it.
        const bool end = i == 0 || i == kRidgePoints - 1;
        const double h = end ? 0 : kRidgeHeight * Math::Rand();
        ridge->insert_last(Vector3D(kRidgeStep * i + kRidgeStart, 0, h));
    }
    ridge->fractal(true);
    ridge->fractal(true);
    ridge->set_shift_vector(Vector3D(0, kRidgeShiftY, 0));
    macro->insert(new InsertCommand(ridge, group, 0));

    ProjectableBrokenLine3D* ring = Skeleton(kRingColor, 2);
    ring->set_shift_z(0);
    for (const Vector2D& p : kRing)
        ring->insert_last(Vector3D(p.x, p.y, 0));
    ring->fractal(true);
    ring->fractal(true);
    // The mean is taken after the two fractal calls, so it covers the points they add as well. An
    // empty ring leaves it at zero instead of dividing by 0.
    Vector3D mean;
    const int n = ring->points_number();
    for (int i = 0; i < n; ++i)
        mean += ring->get_vertex(static_cast<unsigned short>(i));
    if (n)
        mean = mean / n;
    ring->set_center(mean);
    macro->insert(new InsertCommand(ring, group, 1));

    ProjectableBrokenLine3D* hollow = Skeleton(kHollowColor, 3);
    // Each hollow point lies half-way between the mean and a ring point, then 35 lower: with a
    // mean of (100, -60, 0), the ring point (300, 0, 0) gives (200, -30, -35).
    for (int i = 0; i < n; ++i)
        hollow->insert_last((mean + ring->get_vertex(static_cast<unsigned short>(i))) / 2 -
                            Vector3D(0, 0, kHollowDepth));
    macro->insert(new InsertCommand(hollow, group, 2));
    AbstractCommand::Run(macro);
    // The surface is built only after the macro has put the skeletons into the scene.
    build_land_surface();
}

// Finds the lowest grid point of the land and returns it in global coordinates, with a local
// height of 0. Without land the result is a default vector.
Vector3D LakeCreationWizard::default_target_pos()
{
    ZMatrix* land = get_land();
    if (!land)
        return Vector3D();
    double lowest = DBL_MAX, row = 0, column = 0;
    int count = 0;
    for (unsigned short i = 0; i < land->get_nu(); ++i)
        for (unsigned short j = 0; j < land->get_nv(); ++j)
        {
            const double h = land->get_z(i, j);
            if (h < lowest - kSameHeight)
            {
                lowest = h;
                row = i;
                column = j;
                count = 1;
            }
            else if (std::fabs(h - lowest) <= kSameHeight)
            {
                ++count;
                // A running mean over equally low points puts the target in the middle of a flat
                // bottom: rows 10, 11 and 12 give 10, then 10.5, then 11. A lower point found
                // later starts the mean afresh, and a fraction is cut off when the grid point is
                // looked up.
                row += (i - row) / count;
                column += (j - column) / count;
            }
        }
    const Vector3D local(land->get_x(static_cast<unsigned short>(row)),
                         land->get_y(static_cast<unsigned short>(column)), 0);
    return land->make_global() * local;
}

bool LakeCreationWizard::optimal_camera_pos(Vector3D& eye, Vector3D& target)
{
    RenderableMesh* water = g_cast<WaterSurface>(get_water());
    if (!water || !get_land() || !light_found())
        return false;
    target = default_target_pos();
    const Vector3D d = light_direction(target);
    // Only the horizontal part of the light's direction is used, so the eye stays at the target's
    // height.
    const Vector3D s = Vector3D(d.x, d.y, 0).normalized();
    // Water of 600 by 400 puts the eye 0.1 * 1000 = 100 away from the target.
    const double a = kCameraBack * (BoxEdge(*water, 0).length() + BoxEdge(*water, 1).length());
    eye = target - s * a;
    return true;
}

GProjection* LakeCreationWizard::get_top_preview_window()
{
    return TopPreviewWindow().get();
}

void LakeCreationWizard::close_top_preview_wnd()
{
    close_window(get_top_preview_window());
}

// Renders the water from above over a stored picture of the other objects. That picture is redrawn
// when all is set, when the port has no depth buffer yet or when the land has changed; otherwise
// only the water is drawn again.
void LakeCreationWizard::top_preview(bool all)
{
    if (!valid())
        return;
    GWaitCursor wait;
    RenderableMesh* water = get_water();
    GBox box = water->bounding_box();
    box.modify(water->make_global());
    const double size = std::max(box.getX().length(), box.getY().length());
    const Vector3D centre = box.getOrigin() + (box.getX() + box.getY() + box.getZ()) / 2;
    const CameraParameters_Info view(centre + box.getZ() * (kTopRise * size), Vector3D(0, 0, -1),
                                     Vector3D(0, 1, 0), float(size), 0.0f);
    GProjection* frame = get_top_preview_window();
    if (!frame)
    {
        frame =
            GProjection::CreateFrameWindow(AfxGetMainWnd(), SIZE{kTopPreviewSize, kTopPreviewSize},
                                           view, false, RUNTIME_CLASS(WorldViewPort), true);
        TopPreviewWindow() = frame;
        if (frame)
            PlaceBesidePreview(*frame, get_preview_window());
    }
    WorldViewPort* port = frame ? frame->get_viewport() : nullptr;
    WaterPhotometryShader* shader = get_water_shader();
    if (!port || !shader)
        return;
    port->UseABuffer(false);
    port->pass_events_to_objects(false);
    port->set_renderer_type(RendererType::SoftwarePixel);
    bool full = all || !port->get_depth_buffer();
    if (m_landChanged)
    {
        // The old background must go before the camera is set anew, since it shows the scene as it
        // was before the change.
        if (port->get_background_map())
            port->set_background_map(static_cast<PixelMap*>(nullptr));
        port->camera(view);
        m_landChanged = false;
        full = true;
    }
    // The shader's generate setting is 0 for these renderings only. No return may be added between
    // here and the end that skips putting it back.
    const uint16_t generate = shader->GetGenerate();
    shader->SetGenerate(0);
    SharpRipplesShader* ripples = get_ripples_shader();
    auto water_alone = [&]
    {
        // The ripples are switched off for this pass, and their earlier state returns only once
        // the rendering has ended, because the renderer still reads it until then.
        const int disabled = ripples ? ripples->isDisabled() : 0;
        if (ripples)
            ripples->Disable(1);
        G3D_ObjectListToRender alone;
        alone.insert(water);
        port->set_rendering_list(alone);
        port->SendMessage(kRenderMessage, 0, 0);
        port->wait_rendering();
        if (ripples)
            ripples->Disable(disabled);
    };
    if (full)
    {
        G3D_ObjectListToRender list;
        for (Scene_Iterator it(true); it(); ++it)
            if (G3D_Object* object = it.object(); object && object != water)
                list.insert(object);
        port->set_rendering_list(list);
        port->SendMessage(kRenderMessage, 0, 0);
        // The background is stored, and the water drawn over it, only if the first pass ran to its
        // end; a broken-off pass would leave an incomplete picture.
        if (port->wait_rendering())
        {
            port->update_background_map_in_memory();
            water_alone();
        }
    }
    else
        water_alone();
    port->set_rendering_list(G3D_ObjectListToRender());
    shader->SetGenerate(generate);
}

void LakeCreationWizard::animated_preview()
{
    RenderableMesh* water = g_cast<WaterSurface>(get_water());
    if (!water)
        return;
    // The player needs a window to draw in, so the preview is opened first if there is none. The
    // window is fetched again and tested afterwards, as opening it may fail.
    if (!get_preview_window())
        preview(true);
    SharpRipplesShader* ripples = get_ripples_shader();
    GProjection* window = get_preview_window();
    if (ripples && window)
        (new LakePreviewPlayer(water, ripples, window))->start();
}
