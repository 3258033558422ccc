// The line-drawing contexts and their creators, registered after the
// module's anchor, and what the drawing template asks of the scene, the
// view port and this module.
#include "plugins/Spinecraft/SkeletonCreationContexts.h"

#include "plugins/Spinecraft/SpinecraftModule.h"

#include "app/commands/EnhancedMenu.h"
#include "app/viewports/CreationCommands.h"
#include "math/Matrix3D.h"
#include "platform/windows_ui.h"
#include "render/GRenderer.h"
#include "scene3d/selection/ObjectSelector.h"
#include "scene3d/viewports/GPicking.h"
#include "scene3d/viewports/WorldViewPort.h"

#include <string>

// Backs the drawing template with its calls into picking, pen, scene and menu, and registers the
// three contexts and their creators. Choosing a creation-menu entry runs create_objects, which
// activates the context whose class name get_action returns. From then on the template drives: a
// press or drag goes through PickPoint, ReadPenPressure and AppendVertex, and ending the line
// leads to Commit or Condemn, depending on VertexCount. The helpers keep no state; the line, the
// pen values and surface mode live in the context.
SPINECRAFT_ACTION_IMPLEMENT_RESOURCE(SkeletonCreationContext, SelectionContext, 5, 113)
SPINECRAFT_ACTION_IMPLEMENT_HELP(SkeletonCreationContext, 40001)
SPINECRAFT_ACTION_IMPLEMENT_RESOURCE(StuckSkeletonCreationContext, SkeletonCreationContext, 9, 115)
SPINECRAFT_ACTION_IMPLEMENT_HELP(StuckSkeletonCreationContext, 40003)
SPINECRAFT_ACTION_IMPLEMENT_RESOURCE(RoadTemplateCreationContext, SelectionContext, 2, 114)
SPINECRAFT_ACTION_IMPLEMENT_HELP(RoadTemplateCreationContext, 40002)
G_IMPLEMENT_META(SkeletonLineCreator, G3D_Creator, &g_hSpinecraftModule)
G_IMPLEMENT_META(StuckSkeletonLineCreator, G3D_Creator, &g_hSpinecraftModule)
G_IMPLEMENT_META(RoadTemplateCreator, G3D_Creator, &g_hSpinecraftModule)

namespace
{
constexpr unsigned kCreationMenuId = 107;
constexpr unsigned kCreationMenuNamesId = 4;
const RGB_Color kSkeletonSegmentColour(255, 255, 255);
const RGB_Color kSkeletonRubberBandColour(128, 128, 128);
} // namespace

// --- what the template asks ----------------------------------------------------------------------

Vector3D SkeletonCreation::PickPoint(const GPoint& pixel, WorldViewPort* port, bool surface)
{
    return port ? GPicking::intersect(pixel, port, surface) : Vector3D();
}

bool SkeletonCreation::ReadPenPressure(WorldViewPort* port, double& pressure)
{
    // Both outputs are needed for the call, but only the normal pressure is passed on. The caller
    // scales the view direction by depth times pressure: depth 200 and pressure 0.5 shift the
    // point by 100 times that direction.
    double normal = 0, tangential = 0;
    const bool tablet = port && port->getCurrentTabletPressures(normal, tangential);
    pressure = tablet ? normal : 0;
    return tablet;
}

Vector3D SkeletonCreation::ViewDirection(WorldViewPort* port)
{
    return port ? port->getDir() : Vector3D();
}

bool SkeletonCreation::HasTablet(WorldViewPort* port)
{
    return port && port->getTabletHandler() != 0;
}

bool SkeletonCreation::LooksStraightDownOrUp(WorldViewPort* port)
{
    if (!port)
        return false;
    // Deliberate: only an exact top or bottom view counts, compared exactly.
    const Vector3D& n = port->getWorldNormal();
    return n == Vector3D(0, 0, 1) || n == Vector3D(0, 0, -1);
}

int SkeletonCreation::VertexCount(Abstract_BrokenLine3D& line)
{
    return line.points_number();
}

void SkeletonCreation::AppendVertex(Abstract_BrokenLine3D& line, const Vector3D& point)
{
    line.insert_last(point);
}

void SkeletonCreation::DeleteLastVertex(Abstract_BrokenLine3D& line)
{
    // Vertices count from 0, so a line of 5 loses index 4. Without the test an empty line would
    // ask for index 65535, as -1 wraps in unsigned short.
    if (line.points_number() > 0)
        line.delete_vertex(static_cast<unsigned short>(line.points_number() - 1));
}

void SkeletonCreation::Commit(G3D_Object* line)
{
    if (!line)
        return;
    // The template clears current_line before it calls this, so its destructor cannot condemn a
    // line already handed over.
    auto* command = new CreateObjectCommand;
    command->set_object(line);
    command->Do();
}

void SkeletonCreation::Condemn(G3D_Object* line)
{
    if (line && !line->isCondemned())
        line->condemn();
}

bool SkeletonCreation::AppendCreationMenu(GEnhancedMenu* menu)
{
    return GEnhancedMenu::AppendFirstPopup(menu, Spinecraft::Module(), kCreationMenuId,
                                           kCreationMenuNamesId);
}

void SkeletonCreation::DrawLineUnderConstruction(GRenderer& renderer, Abstract_BrokenLine3D& line,
                                                 const Vector3D& current)
{
    const unsigned short count = line.points_number();
    if (count == 0)
        return;
    // Set before any segment is put, because the vertices are passed in the line's own
    // coordinates.
    const Matrix3D global = line.make_global();
    renderer.setLocalCSMatrix(global);
    // Three vertices give white segments 0-1 and 1-2; a single vertex skips the loop and leaves
    // only the grey segment.
    for (unsigned short i = 1; i < count; ++i)
        renderer.putLine(line.get_vertex(i - 1), line.get_vertex(i), kSkeletonSegmentColour);
    // The current point is a world point; the matrix is the line's.
    renderer.putLine(line.get_vertex(static_cast<unsigned short>(count - 1)),
                     line.make_local() * current, kSkeletonRubberBandColour);
}

void SkeletonCreation::ShowCursor(HCURSOR cursor)
{
    // SetCursor with null would remove the cursor from the screen, so a cursor that failed to load
    // leaves the present one showing.
    if (cursor)
        ::SetCursor(cursor);
}

void SkeletonCreation::ClearSelection(SelectionContext& context)
{
    SelectorItemList none;
    context.proceed_selection(none);
}

// --- the contexts ------------------------------------------------------------------------------

SkeletonCreationContext::SkeletonCreationContext() = default;
SkeletonCreationContext::~SkeletonCreationContext() = default;

StuckSkeletonCreationContext::StuckSkeletonCreationContext() = default;
StuckSkeletonCreationContext::~StuckSkeletonCreationContext() = default;

void StuckSkeletonCreationContext::add_point(int x, int y, WorldViewPort* port)
{
    // Must precede the base call, whose pick reads surface_mode. It is set anew for each added
    // point, so a switch made with the L key lasts only until the next one.
    surface_mode = SkeletonCreation::LooksStraightDownOrUp(port);
    show_cursor();
    SkeletonCreationContext::add_point(x, y, port);
}

RoadTemplateCreationContext::RoadTemplateCreationContext() = default;
RoadTemplateCreationContext::~RoadTemplateCreationContext() = default;

// --- the creators ----------------------------------------------------------------------------

SkeletonContextCreator::SkeletonContextCreator()
{
    anchor_command = 0;
    popup_name = "&Skeleton Objects";
}

SkeletonContextCreator::~SkeletonContextCreator() = default;

void SkeletonContextCreator::create_objects(G3D_Object_List&)
{
    // The list of objects stays untouched, since the line is created later by the context; without
    // a manager nothing happens.
    if (ContextManager* manager = ContextManager::Get())
        manager->activate_context(GString(get_action()), true);
}
