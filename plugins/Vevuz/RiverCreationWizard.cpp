/*
 * Leads the user from the landscape through the shores and bottom line to the sky, camera and
 * water surface of a river. m_step selects the page: display_curr_page builds it, update_curr_page
 * fills its controls, and enable_buttons decides whether the user may go on. The shores belong to
 * the river, while the bottom line is held by the wizard itself. To have a line picked or drawn,
 * the wizard makes a context current and fills its ShoreAssigner, and a bottom line comes back
 * through set_bottom_line. Changes to the shores, the flow and the line's depth run as commands.
 */
#include "plugins/Vevuz/WaterWizard.h"

#include "plugins/Vevuz/RiverCommands.h"
#include "plugins/Vevuz/RiverContexts.h"
#include "plugins/Vevuz/RiverSurface.h"
#include "plugins/Vevuz/VevuzModule.h"
#include "plugins/Vevuz/VevuzResource.h"
#include "plugins/Vevuz/WaterWizardDialogs.h"

#include "app/editor/CAnimatedPreviewPlayer.h"
#include "app/viewports/CreationCommands.h"
#include "app/viewports/ManipulationCommands.h"
#include "scene3d/G3D_Group.h"
#include "scene3d/actions/ContextManager.h"
#include "scene3d/cameras/Camera.h"
#include "scene3d/lines/ProjectableBrokenLine3D.h"
#include "scene3d/terrain/ZMatrix.h"
#include "scene3d/viewports/GProjection.h"
#include "scene3d/viewports/WorldViewPort.h"

#include <cfloat>

G_IMPLEMENT_META(RiverCreationWizard, GeneralWaterWizard, &g_hVevuzModule)

namespace
{
constexpr unsigned long kLineMask = 62;
/// Where the camera and its target go along the shores.
constexpr double kTargetAt = 0.5;
// Two places on each of the two shores give optimal_camera_pos four candidates for the eye.
constexpr double kEyeAt[] = {0.3, 0.7};

// The hint starts at 0 in every call, so the calls do not depend on each other and t may jump back
// and forth.
Vector3D At(LinearSpline& spline, double t)
{
    int hint = 0;
    return spline.interpolate(t, hint);
}

// Averages the shore points at the same t: (0, 0, 0) on the left and (10, 4, 0) on the right give
// (5, 2, 0).
Vector3D Middle(RiverSurface& river, double t)
{
    return (At(river.get_left_spline(), t) + At(river.get_right_spline(), t)) / 2;
}

// A missing object gives an empty text, which clears the name on the page.
CString Label(G3D_Object* object)
{
    return object ? CString(object->get_label()) : CString();
}

/// Plays the river's own time in the preview window, the river alone;
/// with a frame limit it stops after that many frames and rebuilds the
/// mesh (the surf) for every frame.
class RiverPreviewPlayer : public CAnimatedPreviewPlayer
{
public:
    RiverPreviewPlayer(RiverSurface* river, GProjection* window, int frames)
        : CAnimatedPreviewPlayer(river->get_time_ptr(), window), m_river(river), m_frames(frames)
    {
    }
    bool conditions_valid() override
    {
        RiverSurface* river = m_river.get();
        // With a limit of 3, frame 3 still plays and frame 4 ends the preview. A limit of 0 or
        // less never ends it by count.
        if (!river || (m_frames > 0 && frame() > m_frames))
            return false;
        if (m_frames > 0)
            river->set_mesh_changed();
        return CAnimatedPreviewPlayer::conditions_valid();
    }
    bool initialize() override
    {
        RiverSurface* river = m_river.get();
        if (!river)
            return false;
        // Finalize switches the movie control on again, so the two methods must stay paired.
        river->set_use_movie_ctrl(false);
        if (WorldViewPort* port = viewport())
        {
            G3D_ObjectListToRender alone;
            alone.insert(river);
            port->set_rendering_list(alone);
        }
        return CAnimatedPreviewPlayer::initialize();
    }
    void finalize() override
    {
        // The river is tested apart from the view port, so the full rendering list comes back and
        // the base finishes even when the river is gone.
        if (RiverSurface* river = m_river.get())
            river->set_use_movie_ctrl(true);
        if (WorldViewPort* port = viewport())
            port->set_rendering_list(G3D_ObjectListToRender());
        CAnimatedPreviewPlayer::finalize();
    }

private:
    TGPointer<RiverSurface> m_river;
    int m_frames;
};
} // namespace

RiverCreationWizard::RiverCreationWizard() = default;

RiverCreationWizard::~RiverCreationWizard()
{
    end_for_good();
}

// Null when there is no water or the water is not a river; callers must test it.
RiverSurface* RiverCreationWizard::river() const
{
    return g_cast<RiverSurface>(get_water());
}

void RiverCreationWizard::initialize()
{
    GeneralWaterWizard::initialize();
    // The base may leave the wizard without a frame or already finished, and then there is no page
    // to show.
    if (!m_frame || m_finished)
        return;
    // When a landscape already exists its page is skipped and the wizard opens on the lines page.
    m_step = check_land() ? 1 : 0;
    display_curr_page();
}

void RiverCreationWizard::next_step()
{
    move_step(+1, last_step(), kSkyStep, true);
}

void RiverCreationWizard::previous_step()
{
    move_step(-1, last_step(), kSkyStep, true);
}

void RiverCreationWizard::display_curr_page()
{
    CWnd* frame = get_frame();
    if (!frame)
        return;
    switch (m_step)
    {
    case kLandStep:
        show_page(WaterWizardPage::Make<RiverLandscapePage>(frame), IDS_WIZARD_LANDSCAPE_CREATION,
                  IDS_WIZARD_EXIT, IDS_WIZARD_NEXT);
        break;
    case kLinesStep:
        // With a landscape present the lines page was the first one, so its left button leaves the
        // wizard instead of going back.
        show_page(make_lines_page(frame), lines_caption(),
                  check_land() ? IDS_WIZARD_EXIT : IDS_WIZARD_BACK, IDS_WIZARD_NEXT);
        // Runs after show_page, because it fills whatever page get_page returns.
        update_curr_page();
        break;
    case kSkyStep:
        show_sky_and_camera_page();
        break;
    default:
        show_later_step();
        break;
    }
    enable_buttons();
}

GDialog* RiverCreationWizard::make_lines_page(CWnd* frame)
{
    return WaterWizardPage::Make<RiverChannelPage>(frame);
}

unsigned RiverCreationWizard::lines_caption() const
{
    return IDS_WIZARD_CHANNEL_DEFINITION;
}

void RiverCreationWizard::show_later_step()
{
    show_water_surface_page(IDS_WIZARD_EXIT);
    build_land_surface();
    preview(true);
}

void RiverCreationWizard::update_curr_page()
{
    auto* page = dynamic_cast<WaterWizardPage*>(get_page());
    // A page without a window has no controls to fill.
    if (!page || !page->GetSafeHwnd())
        return;
    // The flag must be raised only while the controls are being filled; a return between the two
    // calls would leave it up.
    set_filling(true);
    if (m_step == kSkyStep)
        page->set_slider(SkyAndCameraPage::IDC_CAMERA_HEIGHT, get_camera_height(), true);
    else if (m_step == kSurfaceStep)
        fill_surface_page();
    else
        fill_own_page(*page);
    set_filling(false);
    page->UpdateData(FALSE);
}

void RiverCreationWizard::fill_own_page(WaterWizardPage& page)
{
    if (m_step == kLinesStep)
        page.set_slider(RiverChannelPage::IDC_DEPTH, get_line_depth());
}

// Asks for the two shores only. The bottom line is a separate condition, tested by enable_own_page
// for going on from the lines page.
bool RiverCreationWizard::valid()
{
    RiverSurface* r = river();
    return r && r->get_left_shore() && r->get_right_shore();
}

void RiverCreationWizard::enable_buttons()
{
    CWnd* page = get_page();
    bool next = true;
    if (m_step == kLandStep)
    {
        // The land is looked for again while none is known, so one that has appeared since the
        // last call enables the next step.
        if (!get_land())
            check_land();
        next = get_land() != nullptr;
        EnableItem(page, RiverLandscapePage::IDC_CREATE_LAND, !get_land());
    }
    else if (m_step == kSkyStep)
        next = enable_sky_and_camera();
    else
        next = enable_own_page(page);
    enable_frame(m_step >= kSurfaceStep, next);
}

bool RiverCreationWizard::enable_own_page(CWnd* page)
{
    // Other steps handled here set no condition and let the user go on.
    if (m_step != kLinesStep)
        return true;
    RiverSurface* r = river();
    G3D_Object* left = r ? r->get_left_shore() : nullptr;
    G3D_Object* right = r ? r->get_right_shore() : nullptr;
    if (page)
    {
        // The names are written on every call, so this method must run again after a shore or the
        // bottom line changes.
        page->SetDlgItemText(RiverChannelPage::IDC_LEFT_NAME, Label(left));
        page->SetDlgItemText(RiverChannelPage::IDC_RIGHT_NAME, Label(right));
        page->SetDlgItemText(RiverChannelPage::IDC_BOTTOM_NAME, Label(get_bottom_line()));
    }
    const bool both = left && right;
    // One shore is enough to have something to clear, but reversing the flow and every way of
    // getting a bottom line need both.
    EnableItem(page, RiverChannelPage::IDC_CLEAR, left || right);
    for (int id : {int(RiverChannelPage::IDC_REVERSE), int(RiverChannelPage::IDC_BOTTOM_SELECT),
                   int(RiverChannelPage::IDC_BOTTOM_CREATE), int(RiverChannelPage::IDC_AUTO)})
        EnableItem(page, id, both);
    return both && get_bottom_line();
}

// On false neither eye nor target has been written, so the caller must not use them.
bool RiverCreationWizard::optimal_camera_pos(Vector3D& eye, Vector3D& target)
{
    RiverSurface* r = river();
    if (!r || !light_found())
        return false;
    target = Middle(*r, kTargetAt);
    const Vector3D d = light_direction(target);
    // Lower than any score a unit direction can reach, so the first candidate is taken and eye
    // gets a value.
    double best = -FLT_MAX;
    for (CubicSpline* shore : {&r->get_left_spline(), &r->get_right_spline()})
        for (double t : kEyeAt)
        {
            const Vector3D candidate = At(*shore, t);
            // The score grows as the view towards the target lines up with d: for d = (1, 0, 0), a
            // view along (1, 0, 0) scores 1 and one along (0, 1, 0) scores 0. On a tie the earlier
            // candidate stays, since the test is strict.
            const double score = (target - candidate).normalized() & d;
            if (score > best)
            {
                best = score;
                eye = candidate;
            }
        }
    return true;
}

void RiverCreationWizard::animated_preview()
{
    play(0);
}

// Zero frames plays without a limit, as animated_preview does; a positive count also rebuilds the
// mesh for each frame.
void RiverCreationWizard::play(int frames)
{
    RiverSurface* r = river();
    if (!r)
        return;
    // The preview is opened on demand, and the window is asked for again because it may still be
    // missing.
    if (!get_preview_window())
        preview(true);
    if (GProjection* window = get_preview_window())
        (new RiverPreviewPlayer(r, window, frames))->start();
}

// --- shores and bottom line --------------------------------------------------------------

void RiverCreationWizard::clear_shores()
{
    RiverSurface* r = river();
    if (!r)
        return;
    auto* clear = new ClearRiverShoresCommand;
    clear->river = r;
    // The old shores are read before the command runs, while the river still holds them.
    clear->old_left = r->get_left_shore();
    clear->old_right = r->get_right_shore();
    AbstractCommand::Run(clear);
    // The bottom line was chosen to fit these shores, so it is dropped with them, and the lines
    // page then blocks the next step until a new one is set.
    m_bottomLine = nullptr;
}

void RiverCreationWizard::reverse_flow()
{
    if (RiverSurface* r = river())
    {
        auto* reverse = new ReverseFlowCommand;
        reverse->river = r;
        AbstractCommand::Run(reverse);
    }
}

void RiverCreationWizard::assign_shore(int side, bool create)
{
    RiverSurface* r = river();
    ContextManager* manager = ContextManager::Get();
    if (!r || !manager)
        return;
    manager->activate_context(
        GString(create ? "RiverShoreCreationContext" : "AssignRiverShoreContext"), true);
    // The context is created by name, so it can be filled only once it is current. If another
    // context is current, both casts fail and nothing is filled.
    AbstractContext* current = ContextManager::GetCurrentContext();
    ShoreAssigner* assigner = nullptr;
    if (auto* drawing = dynamic_cast<RiverShoreCreationContext*>(current))
        assigner = &drawing->assigner;
    else if (auto* picking = dynamic_cast<AssignRiverShoreContext*>(current))
        assigner = &picking->assigner;
    if (!assigner)
        return;
    // The shore contexts refuse a line when the page or the river is missing, so both must be set
    // before the user picks.
    assigner->page = get_page();
    assigner->river = r;
    assigner->side = side;
    assigner->wizard = this;
}

void RiverCreationWizard::assign_left_shore(bool create)
{
    assign_shore(RiverSurface::kLeftSide, create);
}

void RiverCreationWizard::assign_right_shore(bool create)
{
    assign_shore(RiverSurface::kRightSide, create);
}

void RiverCreationWizard::assign_bottom_line(bool create)
{
    RiverSurface* r = river();
    ContextManager* manager = ContextManager::Get();
    if (!r || !manager)
        return;
    manager->activate_context(
        GString(create ? "BottomLineCreationContext" : "AssignBottomLineContext"), true);
    AbstractContext* current = ContextManager::GetCurrentContext();
    ShoreAssigner* assigner = nullptr;
    if (auto* drawing = dynamic_cast<BottomLineCreationContext*>(current))
        assigner = &drawing->assigner;
    else if (auto* picking = dynamic_cast<AssignBottomLineContext*>(current))
        assigner = &picking->assigner;
    if (!assigner)
        return;
    assigner->page = get_page();
    assigner->river = r;
    // The wizard must be set here, since the line comes back through its set_bottom_line; no side
    // is needed for a bottom line.
    assigner->wizard = this;
}

ProjectableBrokenLine3D* RiverCreationWizard::get_bottom_line() const
{
    return m_bottomLine.get();
}

void RiverCreationWizard::set_bottom_line(ProjectableBrokenLine3D* line, bool set_depth)
{
    m_bottomLine = line;
    // Null only forgets the line; no command runs and the page is not refreshed.
    if (!line)
        return;
    if (set_depth)
        set_line_depth(kDefaultLineDepth);
    // Comes after the depth change, so that the slider shows the new depth.
    update_curr_page();
}

double RiverCreationWizard::get_line_depth()
{
    ProjectableBrokenLine3D* line = get_bottom_line();
    // The depth is the line's height with the sign turned: a z shift of -2 is a depth of 2, which
    // depth2coeff turns into the slider's value. Without a line the default is shown.
    return line ? depth2coeff(-line->get_loc_matr().get_shift().z) : kDefaultLineDepth;
}

void RiverCreationWizard::set_line_depth(double coeff)
{
    ProjectableBrokenLine3D* line = get_bottom_line();
    if (!line)
        return;
    const Matrix3D old_matrix = line->get_loc_matr();
    Matrix3D new_matrix = old_matrix;
    Vector3D shift = new_matrix.get_shift();
    // Only z changes, so the line keeps its place in plan. A coefficient of 1.4 is cut to 1.0
    // before the conversion, and the minus sign puts the line below zero.
    shift.z = -coeff2depth(std::clamp(coeff, 0.0, 1.0));
    new_matrix.set_shift(shift);
    auto* command = new G3DObjectManipulationCommand;
    // The command receives both matrices, and the line is not moved directly here.
    command->Set(line, old_matrix, new_matrix, G3DObjectManipulationCommand::Position);
    command->set_mask(kLineMask);
    AbstractCommand::Run(command);
}

void RiverCreationWizard::auto_bottom_line()
{
    RiverSurface* r = river();
    if (!r || !r->get_left_shore() || !r->get_right_shore())
        return;
    auto* line = new ProjectableBrokenLine3D(0);
    // Dividing by one less than the count puts the first point at t = 0 and the last at t = 1:
    // five points would lie at 0, 0.25, 0.5, 0.75 and 1. The cast avoids integer division, which
    // would give 0 for all but the last.
    for (int i = 0; i < kAutoLinePoints; ++i)
        line->insert_last(Middle(*r, double(i) / (kAutoLinePoints - 1)));
    auto* command = new CreateObjectCommand;
    command->set_object(line);
    // If the creation fails, the line is not touched again and the former bottom line stays.
    if (!AbstractCommand::Run(command))
        return;
    set_bottom_line(line, true);
}
