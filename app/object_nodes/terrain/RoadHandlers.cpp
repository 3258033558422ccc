/*
 * Provides the editor nodes, pages and build command for road template lines and for the roads
 * made from them. The path page edits a line's settings and starts BuildPathCommand, which snaps,
 * refines and optimises the line and keeps its points from before and after for undo and redo. The
 * rule for how the node count grows is shared: the page uses it to validate and preview the number
 * of passes, and the command tests it again before each pass. The road page copies its fields to
 * and from a road and marks the road changed for some of them only.
 */
#include "app/object_nodes/terrain/RoadHandlers.h"

#include "app/AppModule.h"
#include "app/AppResource.h"
#include "app/animation/GCurveEditor.h"
#include "app/animation/TrackDividers.h"
#include "app/animation/TrackService.h"
#include "app/editor/CreatedPage.h"
#include "app/object_nodes/terrain/LandSelector.h"
#include "app/shader_nodes/MaterialHandlers.h"
#include "app/viewports/ObjectCreationCommands.h"
#include "base/GString.h"
#include "image/GTools.h"
#include "scene3d/lines/RoadOnMeshShader.h"
#include "scene3d/meshes/MaterialsTable.h"
#include "scene3d/terrain/RoadTemplateLine.h"
#include "scene3d/vegetation/Road.h"

#include <algorithm>
#include <cstdlib>

G_IMPLEMENT_META(RoadTemplateHandler, SkeletonLineHandler, &g_hAppModule)
G_IMPLEMENT_META(PedestrianGeodesicCurveHandler, GEditorHandler, &g_hAppModule)
G_IMPLEMENT_META(RoadHandler, PlantHandler, &g_hAppModule)
G_IMPLEMENT_META(RoadBasicParametersHandler, GEditorHandler, &g_hAppModule)
G_IMPLEMENT_META(RoadOnMeshShaderHandler, ShaderEditorHandler, &g_hAppModule)
APP_ACTION_IMPLEMENT(BuildPathCommand, GeneralCommand)

namespace
{
// The three registrators cover the objects that can be opened by their class: the template line,
// the road and the shader. The path and basic parameter handlers are created by their parent nodes
// instead, because they share the parent's object.
const GEditorRegistrator gRoadTemplateEditor(&RoadTemplateHandler::gMetaClass_,
                                             &RoadTemplateLine::gMetaClass_);
const GEditorRegistrator gRoadEditor(&RoadHandler::gMetaClass_, &Road::gMetaClass_);
const GEditorRegistrator gRoadOnMeshEditor(&RoadOnMeshShaderHandler::gMetaClass_,
                                           &RoadOnMeshShader::gMetaClass_);
/// The slider shows the trade-off in hundredths.
constexpr int kSliderSteps = 100;
// Must stay the reciprocal of kSliderSteps: positions are made by multiplying with one and turned
// back by multiplying with the other.
constexpr double kSliderStep = 0.01;
/// Keeps a trade-off that lies on a hundredth from truncating below it.
constexpr double kStepTolerance = 1e-9;
/// The most nodes a line holds.
constexpr unsigned long kMaxLineNodes = 65535;
/// The ranges of the road page.
constexpr double kMaxRoadWidth = 10000000, kMaxRoadHeight = 1000000, kMaxMeshDensity = 1000;

GString AppString(unsigned id)
{
    GString text;
    text.loadString(g_hAppModule, id);
    return text;
}

} // namespace

// The cast comes before the base sees the object, so this node holds a template line or nothing.
void RoadTemplateHandler::set_object(GObject* object)
{
    SkeletonLineHandler::set_object(g_cast<RoadTemplateLine>(object));
}

void RoadTemplateHandler::collect_subnodes(GEditorHandlerCollection& children)
{
    // The call goes past SkeletonLineHandler, the direct base, so children which that class adds
    // in an override of its own do not appear under a road template.
    ManipulatableColorObjectHandler::collect_subnodes(children);
    // The casts give the braced list a single element type, without which the loop would not
    // compile. The order in the list is the order of insertion, and all three children work on the
    // line itself.
    for (GEditorHandler* child :
         {static_cast<GEditorHandler*>(new StretchedObjectsTemplateEditorHandler),
          static_cast<GEditorHandler*>(new PedestrianGeodesicCurveHandler),
          static_cast<GEditorHandler*>(new LandSelectorHandler)})
    {
        child->set_object(get_object());
        children.insert(child);
    }
}

// ---------------------------------------------------------------- the path page

RoadTemplateLine* PedestrianGeodesicCurveHandler::line() const
{
    return g_cast<RoadTemplateLine>(get_object());
}

PEPage* PedestrianGeodesicCurveHandler::get_editor(CWnd* parent)
{
    return CreatedPage(new PedestrianGeodesicCurvePage(this, parent), IDD_PEDESTRIAN_PATH, parent);
}

int PedestrianGeodesicCurveHandler::get_data(PEPage& base)
{
    auto* page = dynamic_cast<PedestrianGeodesicCurvePage*>(&base);
    RoadTemplateLine* l = line();
    if (!page || !l || !GEditorHandler::get_data(base))
        return 0;
    // Only these three settings are stored in the line. The number of passes and the snapping
    // belong to a single build and reach the command through run_build.
    l->set_lambda(page->lambda.get());
    l->set_bypass_water(page->bypass_water != 0);
    l->set_second_option(page->each_frame != 0);
    return 1;
}

void PedestrianGeodesicCurveHandler::set_data(PEPage& base)
{
    auto* page = dynamic_cast<PedestrianGeodesicCurvePage*>(&base);
    RoadTemplateLine* l = line();
    if (!page || !l)
        return;
    // With no passes asked for, the final count equals the current one. The passes and the
    // snapping start from zero each time the page is loaded, as the line does not keep them; the
    // lock is left as it was.
    page->current = unsigned(l->points_number());
    page->final_count = page->current;
    page->refine = 0;
    page->lambda = l->get_lambda();
    page->bypass_water = l->get_bypass_water() ? 1 : 0;
    page->each_frame = l->get_second_option() ? 1 : 0;
    page->vista_segments = 0;
    GEditorHandler::set_data(base);
}

void PedestrianGeodesicCurveHandler::map_controls_to_tracks(PEPage& base)
{
    auto* page = dynamic_cast<PedestrianGeodesicCurvePage*>(&base);
    RoadTemplateLine* l = line();
    if (page && l)
        if (CWnd* edit = page->GetDlgItem(IDC_PATH_LAMBDA))
            page->wnd_track_pair(*edit, l->lambda_track());
}

void PedestrianGeodesicCurveHandler::map_tracks_to_dividers(TrackServiceCollection* tracks)
{
    RoadTemplateLine* l = line();
    if (!tracks || !l)
        return;
    // The curve is bounded to 0 to 1, the same range the page accepts for the typed value.
    tracks->append(new TrackServiceItem(&l->lambda_track(), new DoubleTrackDivider(0, 1, 1, 0),
                                        AppString(IDS_CURVE_TIME_ENERGY),
                                        GCurveEditor::getDColor()));
}

BEGIN_MESSAGE_MAP(PedestrianGeodesicCurvePage, PEPage)
ON_COMMAND(IDC_PATH_NEW_ROAD, OnBuildNewRoad)
ON_COMMAND(IDC_PATH_BUILD, OnBuildPath)
ON_COMMAND(IDC_PATH_OPTIMIZE, OnOptimizeNow)
ON_EN_CHANGE(IDC_PATH_LAMBDA, OnLambdaChanged)
ON_EN_CHANGE(IDC_PATH_REFINE, OnRefineChanged)
ON_WM_HSCROLL()
END_MESSAGE_MAP()

PedestrianGeodesicCurvePage::PedestrianGeodesicCurvePage(PedestrianGeodesicCurveHandler* handler,
                                                         CWnd* parent)
    : PEPage(IDD_PEDESTRIAN_PATH, parent), m_handler(handler)
{
}

// Controls are attached first, because the slider code and the range check below use the control
// objects. Values then move in either direction. The slider is set up only when loading, and not
// while OnLambdaChanged is moving it, since the text would otherwise be rounded under the user's
// hands.
void PedestrianGeodesicCurvePage::DoDataExchange(CDataExchange* dx)
{
    PEPage::DoDataExchange(dx);
    DDX_Control(dx, IDC_PATH_BYPASS_WATER, m_bypassCheck);
    DDX_Control(dx, IDC_PATH_VISTA_SEGMENTS, m_vistaCheck);
    DDX_Control(dx, IDC_PATH_EACH_FRAME, m_eachFrameCheck);
    DDX_Control(dx, IDC_PATH_LOCK, m_lockCheck);
    DDX_Control(dx, IDC_PATH_BUILD, m_build);
    DDX_Control(dx, IDC_PATH_NEW_ROAD, m_newRoad);
    DDX_Control(dx, IDC_PATH_OPTIMIZE, m_optimize);
    DDX_Control(dx, IDC_PATH_LAMBDA_SLIDER, m_slider);
    DDX_Control(dx, IDC_PATH_LAMBDA, m_lambda);
    DDX_Control(dx, IDC_PATH_REFINE, m_refine);
    DDX_Check(dx, IDC_PATH_BYPASS_WATER, bypass_water);
    DDX_Check(dx, IDC_PATH_VISTA_SEGMENTS, vista_segments);
    DDX_Check(dx, IDC_PATH_EACH_FRAME, each_frame);
    DDX_Check(dx, IDC_PATH_LOCK, lock_curve);
    if (!dx->m_bSaveAndValidate && !m_lambdaTyped)
    {
        // The slider's step, truncated, at least its first.
        m_slider.SetRange(1, kSliderSteps);
        // A value of 0.257 gives position 25 and is shown as 0.25. For 0.29 the product is
        // 28.999999999999996 in doubles, and the tolerance lifts it to 29. A value of 0.004 would
        // give 0, so the slider's lower end and the max below make it 0.01.
        m_slider.SetPos(int(lambda.get() * kSliderSteps + kStepTolerance));
        lambda = std::max(m_slider.GetPos(), 1) * kSliderStep;
    }
    DDV_MinMaxNumEdit(dx, m_lambda, 0, 1);
    DDX_Double(dx, IDC_PATH_LAMBDA, lambda);
    DDX_Text(dx, IDC_PATH_REFINE, refine);
    // A line of more passes would outgrow a line's node count.
    DDV_MinMaxUInt(dx, refine, 0, MaxRefinements(current));
    DDX_Text(dx, IDC_PATH_CURRENT, current);
    DDX_Text(dx, IDC_PATH_FINAL, final_count);
}

// Each pass puts one node between every two neighbours, so n nodes become 2n - 1: 5 nodes give 9
// after one pass and 17 after two. Fewer than two nodes have no gap to fill and stay as they are.
// The loop stops once the limit is passed, so the result never exceeds 131069 from a start within
// the limit and cannot overflow.
unsigned long PedestrianGeodesicCurvePage::FinalCount(unsigned long count, unsigned n)
{
    for (unsigned i = 0; i < n && count >= 2 && count <= kMaxLineNodes; ++i)
        count = 2 * count - 1;
    return count;
}

// Counts up until one more pass would go over the limit. Five nodes allow 13 passes, giving 32769
// nodes, since a fourteenth would give 65537; 32768 nodes allow just one, and 65535 allow none.
// The test for two nodes is needed to end the loop, as a shorter line never grows.
unsigned PedestrianGeodesicCurvePage::MaxRefinements(unsigned long count)
{
    unsigned n = 0;
    while (count >= 2 && FinalCount(count, n + 1) <= kMaxLineNodes)
        ++n;
    return n;
}

void PedestrianGeodesicCurvePage::OnLambdaChanged()
{
    // The slider follows what is typed; the text is left as it is.
    if (!m_slider.m_hWnd || !m_lambda.m_hWnd)
        return;
    CString text;
    m_lambda.GetWindowText(text);
    char* end = nullptr;
    const double typed = std::strtod(text, &end);
    // Text that does not start with a number, or a number outside 0 to 1, leaves the slider where
    // it is, so passing states such as an empty field do no harm.
    if (end == static_cast<const char*>(text) || typed < 0 || typed > 1)
        return;
    // While the flag is up, an exchange that loads the page does not round the value to a slider
    // step.
    m_lambdaTyped = true;
    m_slider.SetPos(int(typed * kSliderSteps + kStepTolerance));
    m_lambdaTyped = false;
}

void PedestrianGeodesicCurvePage::OnHScroll(UINT, UINT, CScrollBar*)
{
    // The whole page is read first, so the reload below does not throw away what was typed in
    // other fields. The trade-off just read is then replaced by the slider's position; if the page
    // does not validate, nothing more is done.
    if (!UpdateData(TRUE))
        return;
    lambda = m_slider.GetPos() * kSliderStep;
    UpdateData(FALSE);
}

void PedestrianGeodesicCurvePage::OnRefineChanged()
{
    CWnd* final = GetDlgItem(IDC_PATH_FINAL);
    if (!m_refine.m_hWnd || !final)
        return;
    CString text;
    m_refine.GetWindowText(text);
    // An empty field parses as 0 and shows the current count. The minimum is taken in unsigned
    // long, before the narrowing, so a huge entry is capped and does not wrap: with 5 nodes, 20
    // passes are previewed as 13, or 32769 nodes.
    const unsigned long n = std::strtoul(text, nullptr, 10);
    // Past the limit the count of the most passes is shown; the entry is
    // refused when it is taken.
    final_count = unsigned(
        FinalCount(current, unsigned(std::min<unsigned long>(n, MaxRefinements(current)))));
    CString shown;
    shown.Format("%u", final_count);
    // The text is set directly, without UpdateData, so a half-typed entry is neither validated nor
    // rewritten.
    final->SetWindowText(shown);
    final->Invalidate();
}

// Reads the passes and the snapping from the page's members, so callers run UpdateData(TRUE)
// first. The line is given to the command before Do, because set_line takes the copy of the points
// that undo goes back to.
void PedestrianGeodesicCurvePage::run_build(bool refining)
{
    RoadTemplateLine* l = m_handler ? m_handler->line() : nullptr;
    if (!l)
        return;
    auto* command = new BuildPathCommand;
    command->set_line(l);
    command->set_refine(refining, int(refine));
    command->set_snap_to_ends(vista_segments != 0);
    command->Do();
}

void PedestrianGeodesicCurvePage::OnOptimizeNow()
{
    // get_data must come before the build: the command is given no settings of the trade-off or
    // the water, so they have to be in the line already.
    if (!m_handler || !m_handler->line() || !UpdateData(TRUE) || !m_handler->get_data(*this))
        return;
    run_build(false);
    UpdateData(FALSE);
}

void PedestrianGeodesicCurvePage::OnBuildPath()
{
    RoadTemplateLine* l = m_handler ? m_handler->line() : nullptr;
    if (!l || !UpdateData(TRUE) || refine == 0)
        return;
    run_build(true);
    // The count is read from the line and not taken from the preview, as Escape can end the build
    // after fewer passes than were asked for. Clearing the passes keeps a second click from
    // refining again by accident.
    current = unsigned(l->points_number());
    final_count = current;
    refine = 0;
    UpdateData(FALSE);
}

void PedestrianGeodesicCurvePage::OnBuildNewRoad()
{
    RoadTemplateLine* l = m_handler ? m_handler->line() : nullptr;
    if (!l)
        return;
    auto* road = new CreateRoadCommand;
    // The line serves both as the new road's parent and as its template.
    road->set_parent_object(l);
    road->set_template(l);
    road->Do();
}

// ---------------------------------------------------------------- the path command

BuildPathCommand::BuildPathCommand()
{
    set_mask(kBuildMask);
}

BuildPathCommand::~BuildPathCommand() = default;

// Appends without clearing, so each list is to be filled once per command. The unsigned short
// index is enough for up to 65535 nodes; with more it would wrap before reaching the end.
void BuildPathCommand::TakePoints(RoadTemplateLine& line, TGVector<Vector3D>& points)
{
    for (unsigned short i = 0; i < line.points_number(); ++i)
        points.append(line.get_vertex(i));
}

// Copies the points at once, so it has to be called before anything changes the line, and only
// once for a command.
void BuildPathCommand::set_line(RoadTemplateLine* line)
{
    m_lineRef = line;
    m_line = line;
    if (line)
        TakePoints(*line, m_old);
}

// Refining runs up to m_passes rounds of splitting and optimising, while a plain build optimises
// once. Two passes on 5 nodes lead to 9 and then 17. A stop by Escape still counts as success: the
// points reached so far are recorded, and undo works as after a full build. A command without a
// line returns false and changes nothing.
bool BuildPathCommand::execute_command()
{
    RoadTemplateLine* line = m_lineRef.get();
    if (!line)
        return false;
    // An Escape from before the build does not stop it.
    GTools::ResetInterrupt();
    if (m_snap)
        line->snap_to_ends();
    if (m_refine)
    {
        for (int pass = 0; pass < m_passes; ++pass)
        {
            // A pass past a line's node count, or after an Escape, is not run.
            if (PedestrianGeodesicCurvePage::MaxRefinements(line->points_number()) == 0 ||
                GTools::InterruptedByKey())
                break;
            // The split comes first and the optimisation second, so the new nodes are optimised
            // before the next pass splits the line again.
            line->fractal();
            line->optimize();
        }
    }
    else
        line->optimize();
    // Snapping is repeated because the passes ran after the first snap; the points recorded for
    // redo are those after this second one.
    if (m_snap)
        line->snap_to_ends();
    TakePoints(*line, m_new);
    set_mask(kBuildMask);
    return true;
}

bool BuildPathCommand::restore(const TGVector<Vector3D>& points)
{
    RoadTemplateLine* line = m_lineRef.get();
    if (!line)
        return false;
    // Deleting from the last node down keeps each remaining index valid; counting up would skip
    // nodes as the later ones moved forward.
    for (int i = int(line->points_number()) - 1; i >= 0; --i)
        line->delete_vertex(static_cast<unsigned short>(i));
    for (long i = 0; i < points.getCount(); ++i)
        line->insert_last(points[i]);
    // Called once after all points are back, not after each insertion, so it sees the complete
    // line.
    line->update_internal_data();
    set_mask(kUndoMask);
    return true;
}

bool BuildPathCommand::Undo()
{
    // The base's step is reached only when the points could be put back; without a line the result
    // is false.
    return restore(m_old) && GeneralCommand::Undo();
}

bool BuildPathCommand::Redo()
{
    // Puts back the recorded result instead of running the build again, so redo does not depend on
    // settings changed since, and an Escape cannot cut it short.
    return restore(m_new) && GeneralCommand::Redo();
}

// ---------------------------------------------------------------- roads

void RoadHandler::set_object(GObject* object)
{
    // Goes past PlantHandler, the parent named above, and so does the collecting of children
    // below; whatever that class does in these two methods is not done for roads.
    ModifyObjectHandler::set_object(object);
}

void RoadHandler::collect_subnodes(GEditorHandlerCollection& children)
{
    auto* basic = new RoadBasicParametersHandler;
    basic->set_object(get_object());
    children.insert(basic);
    // The materials node works on the road's table, not on the road, so it is added only when a
    // table exists.
    if (auto* road = g_cast<Road>(get_object()); road && road->get_materials())
    {
        auto* materials = new MaterialsTableEditorHandler;
        materials->set_object(road->get_materials());
        children.insert(materials);
    }
    ModifyObjectHandler::collect_subnodes(children);
}

Road* RoadBasicParametersHandler::road() const
{
    return g_cast<Road>(get_object());
}

PEPage* RoadBasicParametersHandler::get_editor(CWnd* parent)
{
    return CreatedPage(new RoadBasicParametersPage(parent), IDD_ROAD_BASIC, parent);
}

int RoadBasicParametersHandler::get_data(PEPage& base)
{
    auto* page = dynamic_cast<RoadBasicParametersPage*>(&base);
    Road* r = road();
    if (!page || !r || !GEditorHandler::get_data(base))
        return 0;
    // The old values are taken before the setters run, as they could not be compared afterwards.
    const double width = r->get_width(), mound = r->get_skeleton_width();
    const double speed = r->get_speed_limit(), steps = r->get_steps_height();
    r->set_width(page->road_width.get());
    r->set_height_above_surface(page->height.get());
    r->set_skeleton_width(page->mound_width.get());
    r->set_sidewalk_width(page->sidewalk.get());
    r->set_mesh_density(int32_t(page->density));
    r->set_steps_height(page->steps.get());
    r->set_speed_limit(page->speed.get() * kKmhToMs);
    r->set_critical_opacity(page->critical_opacity.get());
    // Bit 1 stands for the start and bit 2 for the end: both boxes give 3, the end alone gives 2.
    // set_data tests the same bits.
    r->set_smoothing(uint16_t((page->smooth_start ? 1 : 0) | (page->smooth_end ? 2 : 0)));
    // Width and mound are compared as typed, while speed and steps are read back from the road, so
    // the speed is compared in the road's own unit after conversion. Changes to the other fields
    // alone do not lead to this call.
    if (page->road_width.get() != width || page->mound_width.get() != mound ||
        r->get_speed_limit() != speed || r->get_steps_height() != steps)
        r->mark_changed();
    return 1;
}

void RoadBasicParametersHandler::set_data(PEPage& base)
{
    auto* page = dynamic_cast<RoadBasicParametersPage*>(&base);
    Road* r = road();
    if (!page || !r)
        return;
    page->road_width = r->get_width();
    page->height = r->get_height_above_surface();
    page->mound_width = r->get_skeleton_width();
    page->sidewalk = r->get_sidewalk_width();
    page->density = unsigned(r->get_mesh_density());
    page->steps = r->get_steps_height();
    page->speed = r->get_speed_limit() * kMsToKmh;
    page->critical_opacity = r->get_critical_opacity();
    page->smooth_start = (r->get_smoothing() & 1) ? 1 : 0;
    page->smooth_end = (r->get_smoothing() & 2) ? 1 : 0;
    GEditorHandler::set_data(base);
}

void RoadBasicParametersHandler::map_controls_to_tracks(PEPage& base)
{
    auto* page = dynamic_cast<RoadBasicParametersPage*>(&base);
    Road* r = road();
    if (!page || !r)
        return;
    // Four of the fields have a track paired here; the sidewalk, density, steps and speed are
    // edited as plain values.
    page->wnd_track_pair(page->width_edit(), r->width_track());
    page->wnd_track_pair(page->mound_edit(), r->skeleton_width_track());
    page->wnd_track_pair(page->height_edit(), r->height_track());
    page->wnd_track_pair(page->opacity_edit(), r->critical_opacity_track());
}

void RoadBasicParametersHandler::map_tracks_to_dividers(TrackServiceCollection* tracks)
{
    Road* r = road();
    if (!tracks || !r)
        return;
    const GString width = AppString(IDS_CURVE_WIDTH);
    // A local row of track, upper bound and curve name lets one loop build all four curves, each
    // starting at 0. A new track needs only another row.
    struct Item
    {
        GAnimationTrack* track;
        double max;
        GString name;
    };
    for (const Item& item :
         {Item{&r->width_track(), kMaxRoadWidth, AppString(IDS_CURVE_ROAD) + width},
          Item{&r->skeleton_width_track(), kMaxRoadWidth, AppString(IDS_CURVE_MOUND) + width},
          Item{&r->height_track(), kMaxRoadWidth, AppString(IDS_CURVE_HEIGHT_ABOVE_SURFACE)},
          Item{&r->critical_opacity_track(), 1,
               AppString(IDS_CURVE_MAX) + AppString(IDS_CURVE_OPACITY)}})
        tracks->append(new TrackServiceItem(item.track, new DoubleTrackDivider(0, item.max, 1, 0),
                                            item.name, GCurveEditor::getDColor()));
}

RoadBasicParametersPage::RoadBasicParametersPage(CWnd* parent) : PEPage(IDD_ROAD_BASIC, parent) {}

// The controls are attached first because the range checks take the edit objects themselves. Each
// check stands just before the exchange of its field. The density's bound of 1000 also keeps the
// later conversion to int32_t within range.
void RoadBasicParametersPage::DoDataExchange(CDataExchange* dx)
{
    PEPage::DoDataExchange(dx);
    DDX_Control(dx, IDC_ROAD_SMOOTH_END, m_endCheck);
    DDX_Control(dx, IDC_ROAD_SMOOTH_START, m_startCheck);
    DDX_Control(dx, IDC_ROAD_OPACITY, m_opacity);
    DDX_Control(dx, IDC_ROAD_DENSITY, m_density);
    DDX_Control(dx, IDC_ROAD_STEPS, m_steps);
    DDX_Control(dx, IDC_ROAD_SPEED, m_speed);
    DDX_Control(dx, IDC_ROAD_WIDTH, m_width);
    DDX_Control(dx, IDC_ROAD_MOUND, m_mound);
    DDX_Control(dx, IDC_ROAD_SIDEWALK, m_sidewalk);
    DDX_Control(dx, IDC_ROAD_HEIGHT, m_height);
    DDX_Check(dx, IDC_ROAD_SMOOTH_END, smooth_end);
    DDX_Check(dx, IDC_ROAD_SMOOTH_START, smooth_start);
    DDV_MinMaxNumEdit(dx, m_width, 0, kMaxRoadWidth);
    DDX_Double(dx, IDC_ROAD_WIDTH, road_width);
    DDV_MinMaxNumEdit(dx, m_mound, 0, kMaxRoadWidth);
    DDX_Double(dx, IDC_ROAD_MOUND, mound_width);
    DDV_MinMaxNumEdit(dx, m_sidewalk, 0, 1);
    DDX_Double(dx, IDC_ROAD_SIDEWALK, sidewalk);
    DDV_MinMaxNumEdit(dx, m_height, 0, kMaxRoadHeight);
    DDX_Double(dx, IDC_ROAD_HEIGHT, height);
    DDV_MinMaxNumEdit(dx, m_density, 0, kMaxMeshDensity);
    DDX_Text(dx, IDC_ROAD_DENSITY, density);
    DDV_MinMaxNumEdit(dx, m_steps, 0, kMaxRoadHeight);
    DDX_Double(dx, IDC_ROAD_STEPS, steps);
    DDV_MinMaxNumEdit(dx, m_speed, 0, kMaxRoadHeight);
    DDX_Double(dx, IDC_ROAD_SPEED, speed);
    DDV_MinMaxNumEdit(dx, m_opacity, 0, 1);
    DDX_Double(dx, IDC_ROAD_OPACITY, critical_opacity);
}

PEPage* RoadOnMeshShaderHandler::get_editor(CWnd* parent)
{
    // A plain PEPage is enough here, as the dialog has no fields of its own to exchange.
    return CreatedPage(new PEPage(IDD_ROAD_ON_MESH, parent), IDD_ROAD_ON_MESH, parent);
}
