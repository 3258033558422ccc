/*
 * Lets the user pick or draw the objects a river page, a water wizard or a wake needs, and hands
 * each result to its owner. The picking contexts that narrow the selector's filter do so in
 * make_current, and proceed_selection then tests the picked object. A refused object returns false
 * before Leave, so the context stays current and the user can try again; an accepted one is passed
 * on, and Leave makes "SelectionContext" current. The drawing contexts work from commit_line
 * instead and call Leave before they test the new line. The remembered filter is one variable for
 * all contexts, so NarrowFilter and Leave(true) belong together.
 */
#include "plugins/Vevuz/RiverContexts.h"

#include "plugins/Vevuz/RiverCommands.h"
#include "plugins/Vevuz/RiverSurface.h"
#include "plugins/Vevuz/RiverWarnings.h"
#include "plugins/Vevuz/VevuzModule.h"
#include "plugins/Vevuz/WakeTraceOnRiver.h"
#include "plugins/Vevuz/WaterWizard.h"

#include "app/commands/ActionFrame.h"
#include "scene3d/actions/ContextManager.h"
#include "scene3d/cameras/Camera.h"
#include "scene3d/meshes/water/WaterSurface.h"
#include "scene3d/selection/ObjectSelector.h"
#include "scene3d/selection/SelectionFilters.h"

G_IMPLEMENT_META(WaterSelectionContext, SelectionContext, &g_hVevuzModule)
ACTION_IMPLEMENT_INFO(WaterSelectionContext)
G_IMPLEMENT_META(AssignRiverShoreContext, SelectionContext, &g_hVevuzModule)
ACTION_IMPLEMENT_INFO(AssignRiverShoreContext)
G_IMPLEMENT_META(AssignBottomLineContext, SelectionContext, &g_hVevuzModule)
ACTION_IMPLEMENT_INFO(AssignBottomLineContext)
G_IMPLEMENT_META(RiverShoreCreationContext, SelectionContext, &g_hVevuzModule)
ACTION_IMPLEMENT_INFO(RiverShoreCreationContext)
G_IMPLEMENT_META(BottomLineCreationContext, SelectionContext, &g_hVevuzModule)
ACTION_IMPLEMENT_INFO(BottomLineCreationContext)
G_IMPLEMENT_META(CameraRWCreationContext, CreateCameraContext, &g_hVevuzModule)
ACTION_IMPLEMENT_INFO(CameraRWCreationContext)
G_IMPLEMENT_META(CameraRWSelectionContext, SelectionContext, &g_hVevuzModule)
ACTION_IMPLEMENT_INFO(CameraRWSelectionContext)
G_IMPLEMENT_META(BoatSelectionContext, SelectionContext, &g_hVevuzModule)
ACTION_IMPLEMENT_INFO(BoatSelectionContext)

namespace
{
/// The filter active before a picking context narrowed it; shared by all.
long gRememberedFilter = 0;
constexpr unsigned kLineStyle = 8;

// Gives null both for an empty pick and for an object that is not a line, so callers treat the two
// alike.
ProjectableBrokenLine3D* LineOf(ObjectSelectorItem* item)
{
    return item ? g_cast<ProjectableBrokenLine3D>(item->get_object()) : nullptr;
}

/// The bottom line crosses a shore of a river that has both: string 58.
bool CrossesAShore(RiverSurface& river, ProjectableBrokenLine3D& line)
{
    ProjectableBrokenLine3D* left = river.get_left_shore();
    ProjectableBrokenLine3D* right = river.get_right_shore();
    // With a shore missing there is nothing to cross, so the answer is false and no warning
    // appears; callers test for both shores themselves.
    if (!left || !right)
        return false;
    if (!ShoreAssigner::lines_cross(line, *left) && !ShoreAssigner::lines_cross(line, *right))
        return false;
    // The warning is shown here, once even when the line crosses both shores, so a caller that
    // gets true only has to refuse the line.
    RiverWarnings::ShowNow(ShoreAssigner::kBottomCrossing);
    return true;
}
} // namespace

void RiverPicking::NarrowFilter(const GMetaClass& group)
{
    GSelectionFilterList* filters = ObjectSelector::m_FilterList;
    if (!filters)
        return;
    // A negative index means there is no filter to remember, and the earlier value stays. With
    // filter 2 active, 2 is stored here and Leave(true) later activates 2 again.
    if (const long active = filters->GetActiveFilter(); active >= 0)
        gRememberedFilter = active;
    filters->SetActiveFilter(&group);
}

// Pass true only after NarrowFilter has run for this pick. Otherwise the filter from some earlier
// pick, or the initial 0, would replace the one the user has now.
void RiverPicking::Leave(bool restore_filter)
{
    if (ContextManager* manager = ContextManager::Get())
        manager->activate_context(GString("SelectionContext"), true);
    if (restore_filter && ObjectSelector::m_FilterList)
        ObjectSelector::m_FilterList->SetActiveFilter(gRememberedFilter);
}

// --- WaterSelectionContext ---------------------------------------------------------------

WaterSelectionContext::WaterSelectionContext() = default;
WaterSelectionContext::~WaterSelectionContext() = default;

void WaterSelectionContext::make_current()
{
    SelectionContext::make_current();
    RiverPicking::NarrowFilter(SelectableWaterObjects::gMetaClass_);
}

bool WaterSelectionContext::proceed_selection(ObjectSelectorItem*& item)
{
    GObject* object = item ? item->get_object() : nullptr;
    auto* water = object ? g_cast<RenderableMesh>(object) : nullptr;
    // An empty pick, or one that is not a mesh, is refused and picking goes on.
    if (!wizard || !water)
        return false;
    // The same pick can pass or fail by want_river: a WaterSurface that is not a RiverSurface fits
    // only when the flag is false.
    const bool fits = want_river ? g_cast<RiverSurface>(object) != nullptr
                                 : g_cast<WaterSurface>(object) != nullptr;
    if (!fits)
        return false;
    // The water must be set before initialize, because the wizard finds its river through the
    // water it holds.
    wizard->set_water(water);
    wizard->initialize();
    RiverPicking::Leave(true);
    return true;
}

// The list form takes nothing from the list; it only ends the picking and restores the filter.
bool WaterSelectionContext::proceed_selection(SelectorItemList&)
{
    RiverPicking::Leave(true);
    return true;
}

// --- AssignRiverShoreContext -------------------------------------------------------------

AssignRiverShoreContext::AssignRiverShoreContext() = default;
AssignRiverShoreContext::~AssignRiverShoreContext() = default;

void AssignRiverShoreContext::make_current()
{
    SelectionContext::make_current();
    RiverPicking::NarrowFilter(SelectableSkeletons::gMetaClass_);
}

bool AssignRiverShoreContext::proceed_selection(ObjectSelectorItem*& item)
{
    // The caller fills the assigner after this context has become current, so a pick without a
    // river or page is refused.
    if (!assigner.river || !assigner.page)
        return false;
    // A pick that holds no line skips the assignment but still ends the picking, leaving the shore
    // as it was.
    if (ProjectableBrokenLine3D* line = LineOf(item))
    {
        // A line that fails the shore rules returns before Leave, so the user can pick another one
        // at once.
        if (!assigner.check_shore(line))
            return false;
        assigner.assign_shore(line);
    }
    RiverPicking::Leave(true);
    return true;
}

bool AssignRiverShoreContext::proceed_selection(SelectorItemList&)
{
    RiverPicking::Leave(true);
    return true;
}

// --- AssignBottomLineContext -------------------------------------------------------------

AssignBottomLineContext::AssignBottomLineContext() = default;
AssignBottomLineContext::~AssignBottomLineContext() = default;

void AssignBottomLineContext::make_current()
{
    SelectionContext::make_current();
    RiverPicking::NarrowFilter(SelectableSkeletons::gMetaClass_);
}

bool AssignBottomLineContext::proceed_selection(ObjectSelectorItem*& item)
{
    RiverSurface* river = assigner.river;
    if (!river || !assigner.wizard)
        return false;
    // If a shore is missing the line is ignored, yet the picking still ends; only a crossing line
    // keeps this context current.
    if (ProjectableBrokenLine3D* line = LineOf(item);
        line && river->get_left_shore() && river->get_right_shore())
    {
        if (CrossesAShore(*river, *line))
            return false;
        // False keeps an existing line at its own height, whereas a newly drawn one is moved to
        // the default depth.
        assigner.wizard->set_bottom_line(line, false);
    }
    RiverPicking::Leave(true);
    return true;
}

bool AssignBottomLineContext::proceed_selection(SelectorItemList&)
{
    RiverPicking::Leave(true);
    return true;
}

// --- the line-drawing contexts -----------------------------------------------------------

RiverLineDrawingContext::RiverLineDrawingContext()
{
    set_style(kLineStyle, true);
}

RiverShoreCreationContext::RiverShoreCreationContext() = default;
RiverShoreCreationContext::~RiverShoreCreationContext() = default;

void RiverShoreCreationContext::commit_line(ProjectableBrokenLine3D* line)
{
    // The base commit runs first, so the line is handled as a drawn object even if the checks
    // below refuse it as a shore.
    TSkeletonCreationContext::commit_line(line);
    // The commit may have ended this context; keep what the pick needs.
    ShoreAssigner pick = assigner;
    // The drawing contexts do not narrow the filter, so there is none to restore. After this call
    // only the local copy is used, not the member.
    RiverPicking::Leave(false);
    if (line && pick.river && pick.page && pick.check_shore(line))
        pick.assign_shore(line);
}

BottomLineCreationContext::BottomLineCreationContext() = default;
BottomLineCreationContext::~BottomLineCreationContext() = default;

void BottomLineCreationContext::commit_line(ProjectableBrokenLine3D* line)
{
    TSkeletonCreationContext::commit_line(line);
    ShoreAssigner pick = assigner;
    RiverPicking::Leave(false);
    RiverSurface* river = pick.river;
    // Both shores are needed to judge a crossing; without them the drawn line does not become the
    // bottom line.
    if (!line || !river || !pick.wizard || !river->get_left_shore() || !river->get_right_shore())
        return;
    if (!CrossesAShore(*river, *line))
        pick.wizard->set_bottom_line(line, true);
}

// --- the camera contexts -----------------------------------------------------------------

CameraRWCreationContext::CameraRWCreationContext() = default;
CameraRWCreationContext::~CameraRWCreationContext() = default;

void CameraRWCreationContext::create_object_command()
{
    // The wizard receives the camera before the base class creation step runs, and that step runs
    // with or without a wizard.
    if (wizard)
        wizard->set_camera(g_cast<Camera>(living_object()), true);
    CreateCameraContext::create_object_command();
}

CameraRWSelectionContext::CameraRWSelectionContext() = default;
CameraRWSelectionContext::~CameraRWSelectionContext() = default;

void CameraRWSelectionContext::make_current()
{
    SelectionContext::make_current();
    RiverPicking::NarrowFilter(SelectableCameras::gMetaClass_);
}

bool CameraRWSelectionContext::proceed_selection(ObjectSelectorItem*& item)
{
    if (!wizard)
        return false;
    GObject* object = item ? item->get_object() : nullptr;
    // An empty pick, or one that is not a camera, passes null to the wizard and still ends the
    // picking.
    wizard->set_camera(object ? g_cast<Camera>(object) : nullptr, false);
    RiverPicking::Leave(true);
    return true;
}

bool CameraRWSelectionContext::proceed_selection(SelectorItemList&)
{
    RiverPicking::Leave(true);
    return true;
}

// --- BoatSelectionContext ----------------------------------------------------------------

BoatSelectionContext::BoatSelectionContext() = default;
BoatSelectionContext::~BoatSelectionContext() = default;

bool BoatSelectionContext::proceed_selection(ObjectSelectorItem*& item)
{
    WakeTraceOnRiver* w = wake.get();
    if (!w)
        return false;
    GObject* object = item ? item->get_object() : nullptr;
    // Any G3D_Object can serve as the boat. Picking the present boat again runs no command but
    // still ends the picking.
    if (auto* boat = object ? g_cast<G3D_Object>(object) : nullptr; boat && boat != w->get_boat())
    {
        auto* command = new WakeTraceBoatCommand;
        command->wake = w;
        // The old boat is read before the command runs, so the command holds both ends of the
        // change.
        command->old_boat = w->get_boat();
        command->new_boat = boat;
        AbstractCommand::Run(command);
    }
    // This context has no make_current of its own that narrows the filter, so the filter is left
    // alone.
    RiverPicking::Leave(false);
    return true;
}

bool BoatSelectionContext::proceed_selection(SelectorItemList&)
{
    RiverPicking::Leave(false);
    return true;
}
