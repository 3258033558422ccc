/*
 * Leads the user through setting up a body of water in steps and keeps the water, land, sky and
 * camera it works on. initialize opens the frame, move_step changes the step and shows its page,
 * and fast_finish drops the page and the water, after which idle deletes the frame. Slider setters
 * go through change_water, which wraps the change in a FlowParametersCommand so that Undo and Redo
 * can write whole sets of WaterParameters. The shader getters are more than lookups: get_shader
 * may add or replace a shader. preview renders the result in a small window shared by the wizards.
 */
#include "WaterWizard.h"

#include "RiverContexts.h"
#include "RiverSurface.h"
#include "VevuzModule.h"
#include "VevuzResource.h"
#include "WaterWizardDialogs.h"

#include "app/commands/ActionFrame.h"
#include "app/commands/PropertyCommands.h"
#include "app/editor/PEPage.h"
#include "app/editor/PropertiesEditor.h"
#include "app/external/MenuBasedClasses.h"
#include "app/viewports/CreationCommands.h"
#include "app/viewports/ManipulationCommands.h"
#include "app/viewports/SceneCommands.h"
#include "gui/GLongTask.h"
#include "gui/dialogs/MsgBox.h"
#include "image/PixelMap.h"
#include "math/Projector.h"
#include "platform/mfc/afxwin.h"
#include "plugins/Aqualume/WaterPhotometryShader.h"
#include "plugins/Patterna/SharpRipples.h"
#include "scene3d/G3D_Group.h"
#include "scene3d/actions/ContextManager.h"
#include "scene3d/areas/Area.h"
#include "scene3d/areas/FloraContents.h"
#include "scene3d/cameras/Camera.h"
#include "scene3d/lines/GPolyline.h"
#include "scene3d/meshes/RenderableMesh.h"
#include "scene3d/shaders/RipplesShader.h"
#include "scene3d/shaders/ShadingLight.h"
#include "scene3d/shaders/StockShaders.h"
#include "scene3d/shaders/WaterShader.h"
#include "scene3d/terrain/ZMatrix.h"
#include "scene3d/viewports/GProjection.h"
#include "scene3d/viewports/WorldViewPort.h"

#include <algorithm>
#include <cmath>

G_IMPLEMENT_ABSTRACT_META(GeneralWaterWizard, GObject, &g_hVevuzModule)
G_IMPLEMENT_META(FlowParametersCommand, GeneralCommand, &g_hVevuzModule)
ACTION_IMPLEMENT_INFO(FlowParametersCommand)

namespace
{
enum ShaderKind : int
{
    kWaterShader = 0,
    kRipplesShader = 1,
};
constexpr unsigned long kWarning = 4;
constexpr unsigned long kQuestionWarning = 772, kQuestionError = 771;
constexpr unsigned long kYes = 6;
constexpr int kPreviewWidth = 240, kPreviewHeight = 180;
constexpr double kSameValue = 1e-12;
/// The ripple shader's wave lengths are shown in thousandths.
constexpr double kWaveLengthScale = 1000;
constexpr double kLeastWaveLength = 0.01, kMostWaveLength = 10;
constexpr double kRiverWaveLengthScale = 10;
// The value each slider stands for at 1: a power slider at 0.5 means 50.
constexpr double kPowerScale = 100, kPhongScale = 5, kReflectionScale = 2, kDepthOfSight = 150;
/// The level slider spans 0.2 land radius above and below zero.
constexpr double kLevelSpan = 0.2;
/// The landscape made by the wizard gets this many powers more.
constexpr int kLandPowerRise = 3;
constexpr float kDefaultAmbient = 0.3f;
const RGB_Color kGrassColor(30, 80, 30);
constexpr unsigned short kSkinAlways = 1, kSkinNever = 0, kSkinRebuildNow = 2;
constexpr unsigned long kCameraMask = 62;

double Unit(double v)
{
    return std::clamp(v, 0.0, 1.0);
}

bool Ask(unsigned id, unsigned long style)
{
    GString text;
    text.loadString(g_hVevuzModule, id);
    return MsgBox::message_box(text.c_str(), style) == kYes;
}

/// The class or one of its bases carries the name.
bool DerivesFrom(const GMetaClass* meta, const char* name)
{
    // Compares names along the base classes, so the sky classes need no header here; a null class
    // gives false.
    for (; meta; meta = meta->getBase())
        if (std::strcmp(meta->getName(), name) == 0)
            return true;
    return false;
}

/// Builds the creator of that name and lets it create its objects.
bool RunCreator(const char* name)
{
    // BuildByName may yield nothing or an object of another kind, which is deleted all the same.
    // True means that the creator ran, not that it left an object, so callers look in the scene
    // afterwards.
    GRTTIObject* built = GMetaClass::BuildByName(name);
    auto* creator = built ? g_cast<G3D_Creator>(built) : nullptr;
    if (creator)
        creator->create_it();
    delete built;
    return creator != nullptr;
}

/// The material of each flora contents of the mesh's areas, each walked
/// from the last; `full` says whether the area covers the whole mesh.
template <class Visit> void ForEachMaterial(RenderableMesh& mesh, Visit visit)
{
    AreaCollection* areas = mesh.get_areas_list();
    // A mesh without a list starts at -1 and is skipped. A visitor that returns false ends the
    // whole walk, not just the current area.
    for (long a = areas ? areas->getCount() - 1 : -1; a >= 0; --a)
    {
        Area* area = areas->area_at(int(a));
        if (!area)
            continue;
        const bool full = area->get_region() && area->get_region()->is_full();
        for (long c = area->get_contents_count() - 1; c >= 0; --c)
            if (auto* flora = g_cast<FloraContents>(area->get_contents(int(c))))
                if (Shader* material = flora->get_material())
                    if (!visit(*material, full))
                        return;
    }
}

GFColor ToFloat(const float (&c)[3])
{
    return GFColor(c[0], c[1], c[2]);
}
} // namespace

// --- WaterParameters ---------------------------------------------------------------------

void WaterParameters::read(GeneralWaterWizard* wizard)
{
    *this = WaterParameters();
    RenderableMesh* water = wizard ? wizard->get_water() : nullptr;
    if (!water)
        return;
    level = water->get_shift_vector().z;
    // A river holds its ripples itself, in the sliders' units. Other water has them in a shader,
    // whose lengths are multiplied by 1000 here and divided again in write: 0.005 reads as 5.
    if (auto* river = g_cast<RiverSurface>(water))
    {
        ripple_amplitude = river->get_ripples_amp();
        wave_length_x = river->get_x_wave_length();
        wave_length_y = river->get_y_wave_length();
    }
    else if (SharpRipplesShader* ripples = wizard->get_ripples_shader())
    {
        ripple_amplitude = ripples->function().m_amplitude;
        wave_length_x = kWaveLengthScale * ripples->function().m_wave_length_x;
        wave_length_y = kWaveLengthScale * ripples->function().m_wave_length_y;
    }
    // This getter can add a missing shader or ask the user about an old one, so even reading may
    // change the scene.
    if (WaterPhotometryShader* shader = wizard->get_water_shader())
    {
        reflection_coeff = shader->getReflectionCoeff();
        phong_coeff = shader->getPhongCoeff();
        depth = shader->getDepth();
        ambient = shader->GetKa();
        diffuse = shader->GetKd();
        specular = shader->GetKs();
        power = shader->GetN();
        surface_color[0] = shader->getSurfaceColor().red;
        surface_color[1] = shader->getSurfaceColor().green;
        surface_color[2] = shader->getSurfaceColor().blue;
    }
}

bool WaterParameters::write(GeneralWaterWizard& wizard) const
{
    RenderableMesh* water = wizard.get_water();
    WaterPhotometryShader* shader = wizard.get_water_shader();
    // Checked before the first change, so a false result means that none of these values was
    // written.
    if (!water || !shader)
        return false;
    Vector3D shift = water->get_shift_vector();
    shift.z = level;
    water->set_shift_vector(shift);
    if (auto* river = g_cast<RiverSurface>(water))
    {
        river->set_ripples_amp(ripple_amplitude);
        river->set_x_wave_length(wave_length_x);
        river->set_y_wave_length(wave_length_y);
    }
    else if (SharpRipplesShader* ripples = wizard.get_ripples_shader())
    {
        ripples->function().m_amplitude = ripple_amplitude;
        ripples->function().m_wave_length_x = wave_length_x / kWaveLengthScale;
        ripples->function().m_wave_length_y = wave_length_y / kWaveLengthScale;
    }
    shader->setPhongCoeff(phong_coeff);
    shader->setReflectionCoeff(reflection_coeff);
    shader->setDepth(depth);
    shader->SetKa(float(ambient));
    shader->SetKd(float(diffuse));
    shader->SetKs(float(specular));
    shader->SetN(float(power));
    shader->setSurfaceColor(ToFloat(surface_color));
    return true;
}

// --- FlowParametersCommand ---------------------------------------------------------------

FlowParametersCommand::FlowParametersCommand(GeneralWaterWizard* wizard_) : wizard(wizard_)
{
    set_mask(0);
    // Kept to recognise the water later, as the wizard may have moved on to another by the time of
    // an Undo.
    water = wizard_ ? wizard_->get_water() : nullptr;
    before.read(wizard_);
    // The caller edits single fields of after, so the untouched ones are written back with their
    // old values.
    after = before;
}

FlowParametersCommand::~FlowParametersCommand() = default;

bool FlowParametersCommand::write(const WaterParameters& values, bool refresh)
{
    // A wizard now on other water leaves this one alone.
    if (!wizard || !water.get() || wizard->get_water() != water.get() || !values.write(*wizard))
        return false;
    // Set for Undo and Redo only, where the sliders do not yet show the values written.
    if (refresh)
    {
        wizard->update_curr_page();
        wizard->preview(false);
    }
    return true;
}

bool FlowParametersCommand::execute_command()
{
    return write(after, false);
}

bool FlowParametersCommand::Undo()
{
    // If the values cannot be written, the base Undo is not run and false is returned.
    return write(before, true) && GeneralCommand::Undo();
}

bool FlowParametersCommand::Redo()
{
    return write(after, true) && GeneralCommand::Redo();
}

// --- the run -----------------------------------------------------------------------------

namespace
{
TGPointer<GProjection>& PreviewWindow()
{
    // One pointer for the whole program, so a later run can draw into the window of an earlier
    // one.
    static TGPointer<GProjection> frame;
    return frame;
}
} // namespace

GeneralWaterWizard::GeneralWaterWizard() : GIdler(true) {}

GeneralWaterWizard::~GeneralWaterWizard()
{
    // The callback holds this object's address, so it is removed before anything is torn down.
    hook_camera(false);
    delete m_page;
    if (m_frame)
    {
        m_frame->DestroyWindow();
        delete m_frame;
    }
}

void GeneralWaterWizard::hook_camera(bool on)
{
    // Repeated calls with the same value do nothing, which keeps registering and unregistering in
    // pairs even though fast_finish and the destructor both unhook.
    if (on == m_cameraHooked)
        return;
    m_cameraHooked = on;
    const auto reason = GCallBackReason(Projector_Manager::parameter_changed);
    if (on)
        Projector_Manager::RegisterCallback(reason, &CameraChanged, this);
    else
        Projector_Manager::UnRegisterCallback(reason, &CameraChanged, this);
}

void GeneralWaterWizard::end_for_good()
{
    // Only a wizard with a frame has windows; at the program's end the
    // statics around it may be gone already.
    if (!m_frame)
        return;
    if (!m_finished)
        fast_finish();
    close_preview_window();
    m_frame->DestroyWindow();
    delete m_frame;
    m_frame = nullptr;
}

RenderableMesh* GeneralWaterWizard::get_water() const
{
    return m_water.get();
}

void GeneralWaterWizard::set_water(RenderableMesh* water)
{
    m_water = water;
}

void GeneralWaterWizard::initialize()
{
    CWnd* main = AfxGetMainWnd();
    if (!dynamic_cast<CMDIFrameWnd*>(main))
        return;
    m_createdAnew = false;
    m_finished = false;
    m_step = 0;
    if (!m_frame)
    {
        m_frame = new WaterWizardFrame(this);
        if (!m_frame->Create(g_hVevuzModule, WaterWizardFrame::IDD, main))
        {
            delete m_frame;
            m_frame = nullptr;
            return;
        }
        m_frame->ModifyStyle(0, WS_CLIPSIBLINGS | WS_CLIPCHILDREN);
        CRect client;
        m_frame->GetClientRect(&client);
        m_frame->SetWindowPos(nullptr, kFrameX, kFrameY, client.Width(),
                              client.Height() + kFrameExtraHeight, SWP_NOZORDER);
    }
    m_frame->ShowWindow(SW_SHOW);
    // Makes the first preview a full one.
    m_cameraChanged = true;
    hook_camera(true);
    // A run needs the water shader plus a source of ripples, either a river or a ripple shader. If
    // the user declines a replacement or no material fits, the run ends at once below and idle
    // removes the frame.
    if (WaterPhotometryShader* shader = get_water_shader())
    {
        m_savedGenerate = shader->GetGenerate();
        if (g_cast<RiverSurface>(get_water()) || get_ripples_shader())
            return;
    }
    fast_finish();
}

void GeneralWaterWizard::CameraChanged(GCallBackReason, void* info, void* data)
{
    auto* wizard = static_cast<GeneralWaterWizard*>(data);
    // Changes of other cameras than the chosen one are ignored. The flag is all that is set; the
    // next preview acts on it.
    if (wizard && info && static_cast<GObject*>(info) == wizard->m_camera.get())
        wizard->m_cameraChanged = true;
}

void GeneralWaterWizard::finish()
{
    close_preview_window();
    if (RenderableMesh* water = get_water())
        if (WaterPhotometryShader* shader = get_water_shader())
        {
            (void)water;
            // Puts back the setting saved by initialize, since a level change may have raised it.
            // It must happen before fast_finish, which lets go of the water.
            shader->SetGenerate(m_savedGenerate);
        }
    fast_finish();
}

void GeneralWaterWizard::fast_finish()
{
    if (m_page)
    {
        m_page->DestroyWindow();
        delete m_page;
        m_page = nullptr;
    }
    // Water marked as newly made is removed if the run ends before it is valid.
    if (m_createdAnew && !valid())
    {
        // Cleared first, so that a finish reached again from the delete command does not delete
        // twice.
        m_createdAnew = false;
        destroy_water();
    }
    m_createdAnew = false;
    // Only now, because destroy_water still needs m_water.
    m_land = nullptr;
    m_water = nullptr;
    // idle reads this and deletes the frame on a later pass. Deleting it here could pull it away
    // from under one of its own message handlers.
    m_finished = true;
    if (PropertiesEditor* editor = PropertiesEditor::get_editor())
        if (CWnd* page = editor->get_current_page())
            page->UpdateData(FALSE);
    hook_camera(false);
}

void GeneralWaterWizard::destroy_water()
{
    RenderableMesh* water = get_water();
    if (!water)
        return;
    auto* command = new DeleteCommand;
    G3D_Object_List list;
    list.insert(water);
    command->Set(list, 0);
    AbstractCommand::Run(command);
}

void GeneralWaterWizard::idle()
{
    if (!m_frame)
        return;
    if (m_finished)
    {
        m_finished = false;
        m_frame->ShowWindow(SW_HIDE);
        m_frame->DestroyWindow();
        delete m_frame;
        m_frame = nullptr;
        return;
    }
    enable_buttons();
}

void GeneralWaterWizard::next_step()
{
    // Leaves any camera picking or creation context started by create_camera. The step's range is
    // not checked here; move_step does that.
    if (ContextManager* manager = ContextManager::Get())
        manager->activate_context(GString("SelectionContext"), true);
    ++m_step;
}

void GeneralWaterWizard::previous_step()
{
    if (ContextManager* manager = ContextManager::Get())
        manager->activate_context(GString("SelectionContext"), true);
    --m_step;
}

void GeneralWaterWizard::move_step(int delta, int last_step, int sky_step, bool skip_land)
{
    // The water can disappear between two steps, and the pages would then have nothing to work on.
    if (!get_water())
    {
        finish();
        return;
    }
    // The qualified names call these base versions even if a derived wizard overrides them, so an
    // override that itself uses move_step does not recurse.
    delta > 0 ? GeneralWaterWizard::next_step() : GeneralWaterWizard::previous_step();
    // Passes over the landscape step when the scene has land, in the direction of travel: forward
    // from -1 goes to 1, back from 1 goes to -1, which ends the run below. check_land also stores
    // the land it finds.
    if (skip_land && m_step == 0 && check_land())
        m_step += delta;
    if (m_step == sky_step)
        check_sky();
    if (m_step < 0 || m_step > last_step)
    {
        finish();
        return;
    }
    display_curr_page();
}

void GeneralWaterWizard::show_page(GDialog* page, unsigned caption, unsigned back, unsigned next)
{
    // The wizard owns its page. The caller has already built the new one by now, so both exist for
    // a moment.
    if (m_page)
    {
        m_page->DestroyWindow();
        delete m_page;
    }
    m_page = page;
    if (!m_frame)
        return;
    m_frame->set_texts(caption, back, next);
    if (!page)
        return;
    CRect rect;
    page->GetWindowRect(&rect);
    page->SetWindowPos(nullptr, kPageX, kPageY, rect.Width(), rect.Height(), SWP_NOZORDER);
    page->ShowWindow(SW_SHOW);
}

bool GeneralWaterWizard::light_found()
{
    if (ShadingLight::getCount() > 0)
        return true;
    GString text;
    text.loadString(g_hVevuzModule, IDS_WIZARD_NO_LIGHT);
    MsgBox::message_box(text.c_str(), kWarning);
    return false;
}

Vector3D GeneralWaterWizard::light_direction(const Vector3D& at)
{
    // Needs at least one light, so light_found comes first. Uses the first light of the list and
    // turns the direction round, to point the way the light travels.
    return (-ShadingLight::gList.front()->direction_to_light(at)).normalized();
}

void GeneralWaterWizard::fill_surface_page()
{
    if (auto* page = dynamic_cast<WaterSurfacePage*>(m_page))
        page->fill(*this);
}

void GeneralWaterWizard::EnableItem(CWnd* page, int id, bool on)
{
    if (CWnd* item = page ? page->GetDlgItem(id) : nullptr)
        item->EnableWindow(on);
}

bool GeneralWaterWizard::enable_sky_and_camera()
{
    CWnd* page = get_page();
    // Searches the scene again on each call, so a sky added or removed meanwhile is noticed. The
    // automatic camera needs a sky, picking needs a camera in the scene, and the manual one is
    // always offered.
    const bool sky = check_sky();
    auto enable = [page](int id, bool on) { EnableItem(page, id, on); };
    enable(SkyAndCameraPage::IDC_CREATE_SKY, !sky);
    enable(SkyAndCameraPage::IDC_AUTOMATIC_CAMERA, sky);
    enable(SkyAndCameraPage::IDC_SELECT_CAMERA, check_camera());
    enable(SkyAndCameraPage::IDC_MANUAL_CAMERA, true);
    if (page)
        page->SetDlgItemText(SkyAndCameraPage::IDC_CAMERA_NAME,
                             get_camera() ? get_camera()->get_label() : "");
    // The step is complete with a sky in the scene and a camera chosen; a camera that merely
    // exists is not enough.
    return sky && get_camera();
}

void GeneralWaterWizard::show_sky_and_camera_page()
{
    show_page(WaterWizardPage::Make<SkyAndCameraPage>(m_frame), IDS_WIZARD_SKY_AND_CAMERA,
              IDS_WIZARD_BACK, IDS_WIZARD_NEXT);
    update_curr_page();
}

void GeneralWaterWizard::show_water_surface_page(unsigned next)
{
    show_page(WaterWizardPage::Make<WaterSurfacePage>(m_frame), IDS_WIZARD_WATER_SURFACE,
              IDS_WIZARD_BACK, next);
    update_curr_page();
}

void GeneralWaterWizard::enable_frame(bool animation, bool next, bool back)
{
    if (m_frame)
        m_frame->enable(animation, next, back);
}

// --- landscape, sky and camera -----------------------------------------------------------

ZMatrix* GeneralWaterWizard::get_land() const
{
    return m_land.get();
}

bool GeneralWaterWizard::check_land()
{
    // Cleared first, so that no old land is left when the scene has none. The first one found is
    // taken.
    m_land = nullptr;
    for (Scene_Iterator it; it(); ++it)
        if (auto* land = g_cast<ZMatrix>(it.object()))
        {
            m_land = land;
            return true;
        }
    return false;
}

double GeneralWaterWizard::land_radius() const
{
    ZMatrix* land = get_land();
    if (!land)
        return kNoLandRadius;
    GBox box = land->bounding_box();
    box.modify(land->make_global());
    // Half the diagonal of the land's footprint in the world: 600 by 800 gives 500.
    return 0.5 * (box.getX() + box.getY()).length();
}

double GeneralWaterWizard::depth2coeff(double depth) const
{
    // Inverse of coeff2depth as long as the land does not change, since both use its radius.
    return kDepthScale * depth / land_radius();
}

double GeneralWaterWizard::coeff2depth(double coeff) const
{
    return land_radius() * coeff / kDepthScale;
}

void GeneralWaterWizard::create_land()
{
    if (!RunCreator("LandscapeCreator") || !check_land())
        return;
    ZMatrix* land = get_land();
    land->changeNumberPoints(short(ZMatrix::get_min_power() + kLandPowerRise));
    // Only a completely black ambient light is replaced, so a setting of the user's stays. Without
    // any, slopes turned away from the lights would be black.
    const GFColor& ambient = ShadingLight::Ambient();
    if (ambient.red == 0 && ambient.green == 0 && ambient.blue == 0)
        ShadingLight::Ambient(GFColor(kDefaultAmbient, kDefaultAmbient, kDefaultAmbient));
    ForEachMaterial(*land,
                    [](Shader& material, bool)
                    {
                        for (long s = material.getCount() - 1; s >= 0; --s)
                            if (auto* c = g_cast<ConstantColorShader>(material.at(s)))
                                c->set_color(kGrassColor);
                        return true;
                    });
}

void GeneralWaterWizard::build_land_surface()
{
    ZMatrix* land = get_land();
    if (!land)
        return;
    GWaitCursor wait;
    // Turned false only when the user refuses, and then the redraw at the end is skipped.
    bool rebuilt = true;
    switch (land->get_option_rebuild_skin())
    {
    case kSkinAlways:
        land->smart_rebuild_skin();
        break;
    case kSkinNever:
        rebuilt = Ask(IDS_WIZARD_SKIN_NEVER, kQuestionError);
        if (rebuilt)
        {
            // The option is switched just for this rebuild and then put back, so the choice of
            // never rebuilding outlives it.
            land->set_option_rebuild_skin(kSkinRebuildNow);
            land->rebuild_skin();
            land->set_option_rebuild_skin(kSkinNever);
        }
        break;
    default:
        rebuilt = Ask(IDS_WIZARD_SKIN_REQUEST, kQuestionError);
        if (rebuilt)
            land->rebuild_skin();
        break;
    }
    // The views show the land as the new skin shapes it (a sea bed, a
    // lake's hollow), not as it was.
    if (ContextManager* manager = ContextManager::Get(); manager && rebuilt)
        manager->FullRedrawAll(false);
}

G3D_Object* GeneralWaterWizard::get_sky() const
{
    return m_sky.get();
}

bool GeneralWaterWizard::check_sky()
{
    m_sky = nullptr;
    for (Scene_Iterator it; it(); ++it)
        if (G3D_Object* object = it.object();
            object && (DerivesFrom(object->getMetaClass(), "CompoundSky") ||
                       DerivesFrom(object->getMetaClass(), "NewSkyWithClouds")))
        {
            m_sky = object;
            return true;
        }
    return false;
}

void GeneralWaterWizard::create_sky()
{
    if (RunCreator("CompoundSkyCreator"))
        check_sky();
}

bool GeneralWaterWizard::check_camera()
{
    for (Scene_Iterator it; it(); ++it)
        if (g_cast<Camera>(it.object()))
            return true;
    return false;
}

void GeneralWaterWizard::create_camera(bool create)
{
    ContextManager* manager = ContextManager::Get();
    if (!manager)
        return;
    manager->activate_context(
        GString(create ? "CameraRWCreationContext" : "CameraRWSelectionContext"), true);
    // The context just activated gets this wizard's address. If activation did not lead to one of
    // the two kinds, both casts fail and nothing is set.
    AbstractContext* current = ContextManager::GetCurrentContext();
    if (auto* making = dynamic_cast<CameraRWCreationContext*>(current))
        making->wizard = this;
    else if (auto* picking = dynamic_cast<CameraRWSelectionContext*>(current))
        picking->wizard = this;
}

Camera* GeneralWaterWizard::get_camera() const
{
    return m_camera.get();
}

void GeneralWaterWizard::set_camera(Camera* camera, bool set_height)
{
    m_camera = camera;
    // Also set for a null camera, so the next one starts with a full preview.
    m_cameraChanged = true;
    if (!camera)
        return;
    // Before the page is updated, so that it shows the new height.
    if (set_height)
        set_camera_height(kDefaultCameraHeight, nullptr);
    update_curr_page();
}

double GeneralWaterWizard::get_camera_height()
{
    Camera* camera = get_camera();
    return camera ? depth2coeff(camera->get_shift_vector().z) : kDefaultCameraHeight;
}

void GeneralWaterWizard::set_camera_height(double coeff, GeneralCommand* macro)
{
    Camera* camera = get_camera();
    if (!camera)
        return;
    const Matrix3D old_matrix = camera->get_loc_matr();
    Matrix3D new_matrix = old_matrix;
    Vector3D shift = new_matrix.get_shift();
    shift.z = coeff2depth(Unit(coeff));
    new_matrix.set_shift(shift);
    auto* command = new G3DObjectManipulationCommand;
    command->Set(camera, old_matrix, new_matrix, G3DObjectManipulationCommand::Position);
    command->set_mask(kCameraMask);
    // Given a macro, the step is only queued and the caller runs it; otherwise it takes effect
    // here.
    if (macro)
        macro->insert(command);
    else
        AbstractCommand::Run(command);
}

void GeneralWaterWizard::set_camera_pos()
{
    if (!valid())
        return;
    Vector3D eye, target;
    if (!optimal_camera_pos(eye, target))
        return;
    auto* camera = new Camera;
    // Chosen before set_camera_height is called below, as that works on the current camera.
    m_camera = camera;
    m_cameraChanged = true;
    camera->set_target(target);
    camera->set_center(eye);
    auto* macro = new GeneralCommand;
    if (G3D_Object* view_target = camera->target())
    {
        auto* make_target = new CreateObjectCommand;
        make_target->set_object(view_target);
        macro->insert(make_target);
    }
    auto* make_camera = new CreateObjectCommand;
    make_camera->set_object(camera);
    macro->insert(make_camera);
    // Added last, so the move comes after the creation when the macro runs. One macro holds it
    // all, so the camera is made in a single command.
    set_camera_height(kDefaultCameraHeight, macro);
    AbstractCommand::Run(macro);
    update_curr_page();
}

// --- the water-surface values ------------------------------------------------------------

template <class Change> void GeneralWaterWizard::change_water(Change change, bool needs_shader)
{
    if (!get_water() || (needs_shader && !get_water_shader()))
        return;
    // The command copies the present values when built, change edits the copy in after, and
    // running the command writes it to the water.
    auto* command = new FlowParametersCommand(this);
    change(command->after);
    AbstractCommand::Run(command);
}

double GeneralWaterWizard::get_height_above_surface_coeff()
{
    RenderableMesh* water = get_water();
    if (!water)
        return 0;
    const double c = kLevelSpan * land_radius();
    const double z = water->get_shift_vector().z;
    // With a land radius of 500 the span c is 100: level 50 gives 0.25, level 0 gives 0.5, and
    // levels from 100 up or -100 down give the ends 0 and 1. A span near zero also takes the ends,
    // which avoids the division.
    if (std::fabs(z) < c && c > kSameValue)
        return Unit((1 - z / c) / 2);
    return z > 0 ? 0 : 1;
}

void GeneralWaterWizard::set_height_above_surface_coeff(double coeff)
{
    const double c = kLevelSpan * land_radius();
    // The inverse of the getter: 0.25 with a span of 100 gives level 50. A larger coefficient
    // means lower water.
    change_water([&](WaterParameters& p) { p.level = -c * (2 * Unit(coeff) - 1); }, false);
    if (WaterPhotometryShader* shader = get_water_shader(); shader && shader->GetGenerate() == 0)
        shader->SetGenerate(1);
}

double GeneralWaterWizard::get_wave_amplitude_coeff()
{
    // The slider runs backwards: amplitude 0.3 shows as 0.7, and 1 or more as 0. Water without
    // ripples reads 1, the same as amplitude 0.
    if (auto* river = g_cast<RiverSurface>(get_water()))
        return Unit(1 - std::min(river->get_ripples_amp(), 1.0));
    if (SharpRipplesShader* ripples = get_water() ? get_ripples_shader() : nullptr)
        return Unit(1 - std::min(ripples->function().m_amplitude, 1.0));
    return 1;
}

void GeneralWaterWizard::set_wave_amplitude_coeff(double coeff)
{
    change_water([&](WaterParameters& p) { p.ripple_amplitude = 1 - Unit(coeff); }, false);
}

namespace
{
double WaveLengthCoeff(GeneralWaterWizard& wizard, bool x)
{
    // River lengths are divided by 10, so 2.5 gives 0.25. Shader lengths are brought to slider
    // units first: 0.005 becomes 5, and (5 - 0.01) / 9.99 gives about 0.4995.
    if (auto* river = g_cast<RiverSurface>(wizard.get_water()))
        return Unit((x ? river->get_x_wave_length() : river->get_y_wave_length()) /
                    kRiverWaveLengthScale);
    SharpRipplesShader* ripples = wizard.get_water() ? wizard.get_ripples_shader() : nullptr;
    if (!ripples)
        return 0;
    const double length =
        x ? ripples->function().m_wave_length_x : ripples->function().m_wave_length_y;
    return Unit((length * kWaveLengthScale - kLeastWaveLength) /
                (kMostWaveLength - kLeastWaveLength));
}

double WaveLength(double coeff)
{
    // The lower bound keeps the length above zero even at 0; 0.5 gives 5.005.
    return Unit(coeff) * (kMostWaveLength - kLeastWaveLength) + kLeastWaveLength;
}
} // namespace

double GeneralWaterWizard::get_x_wave_len_coeff()
{
    return WaveLengthCoeff(*this, true);
}

void GeneralWaterWizard::set_x_wave_len_coeff(double coeff)
{
    change_water([&](WaterParameters& p) { p.wave_length_x = WaveLength(coeff); }, false);
}

double GeneralWaterWizard::get_y_wave_len_coeff()
{
    return WaveLengthCoeff(*this, false);
}

void GeneralWaterWizard::set_y_wave_len_coeff(double coeff)
{
    change_water([&](WaterParameters& p) { p.wave_length_y = WaveLength(coeff); }, false);
}

// Defines a getter and a setter from one scale, so the two stay inverse within the clamp. With
// scale 100 a shader value of 25 reads as 0.25, and setting 0.25 stores 25. The getter gives 0
// when there is no shader, and the setter then does nothing.
#define MRV_WATER_SHADER_VALUE(getter, setter, read, field, scale)                                 \
    double GeneralWaterWizard::getter()                                                            \
    {                                                                                              \
        WaterPhotometryShader* shader = get_water() ? get_water_shader() : nullptr;                \
        return shader ? Unit(double(shader->read()) / (scale)) : 0;                                \
    }                                                                                              \
    void GeneralWaterWizard::setter(double value)                                                  \
    {                                                                                              \
        change_water([&](WaterParameters& p) { p.field = (scale)*Unit(value); }, true);            \
    }

// The opacity slider at the end drives the shader's depth: 0.5 stands for 75.
MRV_WATER_SHADER_VALUE(get_ambient, set_ambient, GetKa, ambient, 1.0)
MRV_WATER_SHADER_VALUE(get_diffuse, set_diffuse, GetKd, diffuse, 1.0)
MRV_WATER_SHADER_VALUE(get_specular, set_specular, GetKs, specular, 1.0)
MRV_WATER_SHADER_VALUE(get_power, set_power, GetN, power, kPowerScale)
MRV_WATER_SHADER_VALUE(get_phong_coeff, set_phong_coeff, getPhongCoeff, phong_coeff, kPhongScale)
MRV_WATER_SHADER_VALUE(get_reflection_coeff, set_reflection_coeff, getReflectionCoeff,
                       reflection_coeff, kReflectionScale)
MRV_WATER_SHADER_VALUE(get_opacity_coeff, set_opacity_coeff, getDepth, depth, kDepthOfSight)
#undef MRV_WATER_SHADER_VALUE

RGB_Color GeneralWaterWizard::get_surface_color()
{
    WaterPhotometryShader* shader = get_water() ? get_water_shader() : nullptr;
    return shader ? RGB_Color(shader->getSurfaceColor()) : RGB_Color(0, 0, 0);
}

void GeneralWaterWizard::set_surface_color(const RGB_Color& color)
{
    change_water([&](WaterParameters& p) { StoreColor(color, p.surface_color); }, true);
}

// --- the shaders -------------------------------------------------------------------------

WaterPhotometryShader* GeneralWaterWizard::get_water_shader()
{
    // Can run a command or put a question to the user, because get_shader fills in what is
    // missing. Null means no water, no fitting material or a refusal.
    Shader* shader = get_shader(kWaterShader);
    return shader ? g_cast<WaterPhotometryShader>(shader) : nullptr;
}

SharpRipplesShader* GeneralWaterWizard::get_ripples_shader()
{
    // For a river without such a shader this stays null, since replace adds none there.
    Shader* shader = get_shader(kRipplesShader);
    return shader ? g_cast<SharpRipplesShader>(shader) : nullptr;
}

Shader* GeneralWaterWizard::get_shader(int kind)
{
    RenderableMesh* water = get_water();
    if (!water || (kind != kWaterShader && kind != kRipplesShader))
        return nullptr;
    Shader* found = nullptr;
    Shader* old = nullptr;
    Shader* old_collection = nullptr;
    Shader* full_collection = nullptr;
    // Walks from the last material and the last shader back. The first current or outdated shader
    // met decides, so an outdated one ends the search even if a current one lies further on.
    ForEachMaterial(*water,
                    [&](Shader& material, bool full)
                    {
                        for (long s = material.getCount() - 1; s >= 0; --s)
                        {
                            Shader* shader = material.at(s);
                            const bool current =
                                kind == kWaterShader
                                    ? g_cast<WaterPhotometryShader>(shader) != nullptr
                                    : g_cast<SharpRipplesShader>(shader) != nullptr;
                            const bool outdated = kind == kWaterShader
                                                      ? g_cast<WaterShader>(shader) != nullptr
                                                      : g_cast<RipplesShader>(shader) != nullptr;
                            // Tested before the outdated kind, so a current shader whose class
                            // derives from the old one is not replaced.
                            if (current)
                                found = shader;
                            else if (outdated)
                            {
                                old = shader;
                                old_collection = &material;
                            }
                            if (found || old)
                                return false;
                        }
                        // Overwritten each time, so the material of a full area met last is kept
                        // as the place for a new shader.
                        if (full)
                            full_collection = &material;
                        return true;
                    });
    if (found)
        return found;
    if (old)
        return replace(old, old_collection, kind);
    // With no full area the collection is null, and replace returns null without adding anything.
    return replace(nullptr, full_collection, kind);
}

namespace
{
AddRemoveShaderCommand* ShaderStep(bool add, Shader* collection, Shader* shader)
{
    auto* command = new AddRemoveShaderCommand(add);
    command->set_object(collection);
    command->set_property(shader);
    return command;
}
} // namespace

Shader* GeneralWaterWizard::replace(Shader* old, Shader* collection, int kind)
{
    RenderableMesh* water = get_water();
    if (!collection || !water)
        return nullptr;
    if (kind == kWaterShader)
    {
        auto* fresh = new WaterPhotometryShader;
        if (!old)
        {
            GCollection excluded(10, 10, false);
            excluded.insert(static_cast<GObject*>(water));
            fresh->set_excluded_objects(&excluded);
            AbstractCommand::Run(ShaderStep(true, collection, fresh));
            return fresh;
        }
        if (!Ask(IDS_WIZARD_OLD_WATER_SHADER, kQuestionWarning))
        {
            // Not yet handed to a command, so it is still ours to delete.
            delete fresh;
            return nullptr;
        }
        auto* previous = g_cast<WaterShader>(old);
        if (previous)
        {
            fresh->setSurfaceColor(GFColor(previous->get_WaterColorSurface()));
            fresh->setDeepColor(GFColor(previous->get_WaterColorDeep()));
            fresh->setDepth(previous->get_WaterDeepAt());
        }
        // The water first, then what the new shader leaves out anyway.
        GCollection defaults(10, 10, false);
        fresh->get_excluded_objects(&defaults);
        GCollection excluded(10, 10, false);
        // The water is skipped here and inserted once below, so it does not appear twice.
        for (long i = defaults.getCount() - 1; i >= 0; --i)
            if (defaults.at(i) != static_cast<GObject*>(water))
                excluded.insert(defaults.at(i));
        excluded.insert(static_cast<GObject*>(water));
        fresh->set_excluded_objects(&excluded);
        // Removal and addition share one macro, so they are carried out together.
        auto* macro = new GeneralCommand;
        macro->insert(ShaderStep(false, collection, old));
        macro->insert(ShaderStep(true, collection, fresh));
        AbstractCommand::Run(macro);
        return fresh;
    }
    // A river's ripples are its own.
    if (g_cast<RiverSurface>(water))
        return nullptr;
    if (old && !Ask(IDS_WIZARD_OLD_RIPPLES_SHADER, kQuestionWarning))
        return nullptr;
    // Made only after the consent, so a refusal leaves nothing to clean up. No settings of the old
    // ripples are copied.
    auto* fresh = new SharpRipplesShader;
    if (!old)
    {
        AbstractCommand::Run(ShaderStep(true, collection, fresh));
        return fresh;
    }
    auto* macro = new GeneralCommand;
    macro->insert(ShaderStep(false, collection, old));
    macro->insert(ShaderStep(true, collection, fresh));
    AbstractCommand::Run(macro);
    return fresh;
}

// --- the preview -------------------------------------------------------------------------

GProjection* GeneralWaterWizard::get_preview_window()
{
    return PreviewWindow().get();
}

void GeneralWaterWizard::close_window(GProjection* frame)
{
    if (!frame || !frame->GetSafeHwnd())
        return;
    // Windows lets only the thread that created a window destroy it, so other threads ask it to
    // close by a message.
    if (GetWindowThreadProcessId(frame->GetSafeHwnd(), nullptr) == GetCurrentThreadId())
        frame->DestroyWindow();
    else
        frame->PostMessage(WM_CLOSE, 0, 0);
}

void GeneralWaterWizard::close_preview_window()
{
    close_window(get_preview_window());
}

void GeneralWaterWizard::prepare_env_map()
{
    GProjection* frame = get_preview_window();
    WorldViewPort* port = frame ? frame->get_viewport() : nullptr;
    RenderableMesh* water = get_water();
    WaterPhotometryShader* shader = water ? get_water_shader() : nullptr;
    if (!port || !shader)
        return;
    Projector projector;
    // Only the viewport's view is taken over, so the maps fit the preview picture rather than
    // another window.
    projector.setProjectorInfo(port->getProjectorInfo());
    shader->prepare_maps(water, projector, RendererType::SoftwarePixel);
}

void GeneralWaterWizard::preview(bool all)
{
    GWaitCursor wait;
    Camera* camera = get_camera();
    RenderableMesh* water = get_water();
    if (!camera || !water)
        return;
    const CameraParameters_Info view(camera->get_center(), camera->get_dir().normalized(),
                                     camera->get_up(), camera->get_height(),
                                     camera->get_raster_angle());
    GProjection* frame = get_preview_window();
    if (!frame)
    {
        frame = GProjection::CreateFrameWindow(AfxGetMainWnd(), SIZE{kPreviewWidth, kPreviewHeight},
                                               view, false, RUNTIME_CLASS(WorldViewPort), true);
        PreviewWindow() = frame;
        m_cameraChanged = true;
    }
    WorldViewPort* port = frame ? frame->get_viewport() : nullptr;
    if (!port)
        return;
    frame->BringWindowToTop();
    port->UseABuffer(false);
    port->pass_events_to_objects(false);
    port->set_renderer_type(RendererType::SoftwarePixel);
    WaterPhotometryShader* shader = get_water_shader();
    if (!shader)
        return;
    SharpRipplesShader* ripples = get_ripples_shader();
    // Both settings are changed for the rendering and put back at the end. There must be no return
    // in between, or the preview would alter the user's shaders.
    const uint16_t generate = shader->GetGenerate();
    const int32_t samples = ripples ? ripples->function().m_supersampling : 0;
    if (ripples)
        ripples->function().m_supersampling = 0;
    // Drawing the water alone needs the depths and the picture of the rest of the scene from an
    // earlier full pass.
    bool full = all || !port->get_depth_buffer() || !port->get_background_map();
    if (m_cameraChanged)
    {
        port->camera(view);
        m_cameraChanged = false;
        full = true;
    }
    G3D_ObjectListToRender list;
    if (full)
    {
        // Drops the picture of the previous view, so that the scene is not drawn over it.
        if (port->get_background_map())
            port->set_background_map(static_cast<PixelMap*>(nullptr));
        for (Scene_Iterator it(true); it(); ++it)
            if (G3D_Object* object = it.object(); object && object != water)
                list.insert(object);
    }
    else
        list.insert(water);
    // Generation is off in the first pass: a full one has no water in it, and a quick one uses the
    // maps already prepared.
    shader->SetGenerate(0);
    port->set_rendering_list(list);
    port->SendMessage(kRenderMessage, 0, 0);
    // SendMessage hands over the request, and wait_rendering tells whether the picture was
    // completed; if it was not, the second pass is left out.
    if (port->wait_rendering() && full)
    {
        // The water over the rest of the scene, mirroring it.
        port->update_background_map_in_memory();
        // The background must hold the finished scene before the water is drawn over it, and the
        // maps must be ready before the message below.
        shader->SetGenerate(1);
        prepare_env_map();
        G3D_ObjectListToRender alone;
        alone.insert(water);
        port->set_rendering_list(alone);
        port->SendMessage(kRenderMessage, 0, 0);
        port->wait_rendering();
    }
    // Leaves no objects listed in the port once the picture is done.
    port->set_rendering_list(G3D_ObjectListToRender());
    // The setup above asked for a redraw of its own; on the emptied list it
    // would wipe the picture just rendered.
    port->validate_scene();
    shader->SetGenerate(generate);
    if (ripples)
        ripples->function().m_supersampling = samples;
}
