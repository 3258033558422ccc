// The template of the view-port contexts that draw a skeleton line with
// the mouse or a pen, over the class of line they build. Other plug-ins
// compile their own instances, so the template lives here whole; what it
// needs of the scene, the view port and this module goes through the
// exported functions of SkeletonCreation.
//
// A left press adds a vertex at the point under the mouse (in the view's
// fallback plane, or on the scene's surfaces in surface mode, moved along
// the view direction by the pen depth times the pen pressure); moving with
// the button held adds a vertex per mouse-move event; the right button, Esc
// or lifting a pen that pressed hands the line to the scene as one undoable
// creation (an empty line is destroyed instead) and starts a new one.
#pragma once

#include "plugins/Spinecraft/SkeletonCreator.h"

#include "app/viewports/SelectionContext.h"
#include "base/GObject.h"

class Abstract_BrokenLine3D;
class G3D_Object;
class GEnhancedMenu;

namespace SkeletonCreation
{
/// The pen depth's bound on either side of 0.
inline constexpr double kPenDepthLimit = 1000.0;

/// The scene point under the pixel: on the surfaces when asked (and hit),
/// else in the view's fallback plane.
Vector3D PickPoint(const GPoint& pixel, WorldViewPort* port, bool surface);
/// The first pen pressure; false when the view port reports no tablet.
bool ReadPenPressure(WorldViewPort* port, double& pressure);
/// The view direction of the view port's projector.
Vector3D ViewDirection(WorldViewPort* port);
bool HasTablet(WorldViewPort* port);
/// The view looks exactly straight down or straight up.
bool LooksStraightDownOrUp(WorldViewPort* port);
int VertexCount(Abstract_BrokenLine3D& line);
void AppendVertex(Abstract_BrokenLine3D& line, const Vector3D& point);
void DeleteLastVertex(Abstract_BrokenLine3D& line);
/// Puts the line into the scene through an undoable creation.
void Commit(G3D_Object* line);
/// Destroys a line that never entered the scene, at the next idle time.
void Condemn(G3D_Object* line);
/// Appends menu 107 of this module, its texts from string 4; false
/// without a menu or when it cannot be loaded.
bool AppendCreationMenu(GEnhancedMenu* menu);
/// White segments between the vertices, a grey one from the last vertex
/// to the current point (world co-ordinates).
void DrawLineUnderConstruction(GRenderer& renderer, Abstract_BrokenLine3D& line,
                               const Vector3D& current);
void ShowCursor(HCURSOR cursor);
/// Empties the selection as the context's own selection would.
void ClearSelection(SelectionContext& context);
} // namespace SkeletonCreation

template <class Line> class TSkeletonCreationContext : public SelectionContext
{
public:
    TSkeletonCreationContext() { set_style(AC_Redraw, true); }
    /// A line still under construction never entered the scene.
    ~TSkeletonCreationContext() override
    {
        if (Line* line = current_line.get())
            SkeletonCreation::Condemn(line);
    }

    GString status_prompt() const override
    {
        return "Click each point of the line; the right button ends it, Escape leaves the tool.";
    }
    /// Picks a point and appends it to the line under construction.
    virtual void add_point(int x, int y, WorldViewPort* port)
    {
        pick_point(x, y, port);
        SkeletonCreation::AppendVertex(*line_under_construction(), creator.current_point);
    }
    /// The current point from the view-port position, moved by the pen.
    virtual bool pick_point(int x, int y, WorldViewPort* port)
    {
        creator.current_point = SkeletonCreation::PickPoint(GPoint(x, y), port, surface_mode);
        double pressure = 0;
        if (!SkeletonCreation::ReadPenPressure(port, pressure))
        {
            pen_pressure = 0;
            return true;
        }
        creator.current_point += SkeletonCreation::ViewDirection(port) * (pen_depth * pressure);
        pen_pressure = pressure;
        if (pressure != 0)
            pen_used = true;
        return true;
    }
    virtual void switch_surface_mode()
    {
        surface_mode = !surface_mode;
        show_cursor();
    }
    /// Hands the finished line to the scene as one undoable step.
    virtual void commit_line(Line* line)
    {
        last_committed_line = line;
        current_line = nullptr;
        SkeletonCreation::Commit(line);
    }
    /// Ends the line under construction (committed, or destroyed when it
    /// has no vertex) and starts an empty one.
    virtual void finish_line()
    {
        if (Line* line = current_line.get())
        {
            if (SkeletonCreation::VertexCount(*line) > 0)
                commit_line(line);
            else
            {
                current_line = nullptr;
                SkeletonCreation::Condemn(line);
            }
        }
        line_under_construction();
        setDragging(false);
    }

    void onKeyDown(unsigned key, unsigned repeat, unsigned flags, WorldViewPort* port) override
    {
        switch (key)
        {
        case kBackspace:
            if (Line* line = current_line.get(); line && SkeletonCreation::VertexCount(*line) > 0)
                SkeletonCreation::DeleteLastVertex(*line);
            break;
        case kEscape:
            finish_line();
            break;
        case kLeft:
        case kUp:
        case kRight:
        case kDown:
            creator.adjust_mouse_pos(int(key - kLeft));
            break;
        // Deliberate: the pen depth moves in steps of PenPressureIncrement
        // (100) and stops at the limit (1000) on either side.
        case 'C':
            if (pen_depth > -SkeletonCreation::kPenDepthLimit)
                pen_depth -= SkeletonCreator::PenPressureIncrement;
            break;
        case 'L':
            switch_surface_mode();
            break;
        case 'X':
            pen_depth = 0;
            break;
        case 'Z':
            if (pen_depth < SkeletonCreation::kPenDepthLimit)
                pen_depth += SkeletonCreator::PenPressureIncrement;
            break;
        default:
            break;
        }
        AbstractDraggingContext::onKeyDown(key, repeat, flags, port);
    }
    void onMouseMove(unsigned, GPoint point, WorldViewPort* port) override
    {
        if (isShift() || isCtrl() || isAlt())
            return;
        Line* line = current_line.get();
        if (!line || SkeletonCreation::VertexCount(*line) == 0)
            return;
        set_viewport(port);
        // Deliberate: while the button is held every mouse-move event adds a
        // vertex, which is free-hand drawing.
        if (isDragging())
            add_point(point.x, point.y, port);
        else
            pick_point(point.x, point.y, port);
        context_redraw_all(true);
    }
    bool onLButtonDown(unsigned flags, GPoint point, WorldViewPort* port) override
    {
        pen_pressure = 0;
        pen_used = false;
        if (!isReservedKeys())
            return BaseViewportContext::onLButtonDown(flags, point, port);
        set_viewport(port);
        if (!current_line.get())
            SkeletonCreation::ClearSelection(*this);
        add_point(point.x, point.y, port);
        context_redraw_all(false);
        setDragging(true);
        return true;
    }
    void onLButtonUp(unsigned flags, GPoint point, WorldViewPort* port) override
    {
        if (SkeletonCreation::HasTablet(port) && isDragging() && pen_used)
            finish_line();
        AbstractDraggingContext::onLButtonUp(flags, point, port);
    }
    /// The press drew the vertex; the release only ends the drag, it
    /// selects nothing.
    bool stop_dragging(const GPoint& point) override
    {
        return AbstractDraggingContext::stop_dragging(point);
    }
    void onRButtonDown(unsigned flags, GPoint point, WorldViewPort* port) override
    {
        set_viewport(port);
        if (Line* line = current_line.get())
        {
            current_line = nullptr;
            if (SkeletonCreation::VertexCount(*line) > 0)
                commit_line(line);
            else
            {
                SkeletonCreation::Condemn(line);
                BaseViewportContext::onRButtonDown(flags, point, port);
            }
        }
        else
            BaseViewportContext::onRButtonDown(flags, point, port);
        line_under_construction();
        setDragging(false);
    }
    void onSetCursor(const GPoint&) override { show_cursor(); }
    bool modify_menu(GEnhancedMenu* menu) override
    {
        SelectionContext::modify_menu(menu);
        return SkeletonCreation::AppendCreationMenu(menu);
    }
    /// The context stays current after each line.
    GString getDefaultContext() const override { return GString(getMetaClass()->getName()); }
    void do_draw(GRenderer& renderer, RendererType type) override
    {
        Line* line = current_line.get();
        if (!line || SkeletonCreation::VertexCount(*line) == 0)
            return;
        AbstractContext::do_draw(renderer, type);
        SkeletonCreation::DrawLineUnderConstruction(renderer, *line, creator.current_point);
    }

    /// The line under construction, or null.
    Line* get_current_line() const { return current_line.get(); }
    Line* get_last_committed_line() const { return last_committed_line.get(); }
    const SkeletonCreator& get_creator() const { return creator; }
    double get_pen_depth() const { return pen_depth; }
    double get_pen_pressure() const { return pen_pressure; }
    bool get_surface_mode() const { return surface_mode; }

protected:
    static constexpr unsigned kBackspace = 8, kEscape = 27, kLeft = 37, kUp = 38, kRight = 39,
                              kDown = 40;

    /// The line under construction, made empty when there is none.
    Line* line_under_construction()
    {
        if (Line* line = current_line.get())
            return line;
        Line* line = new Line();
        current_line = line;
        return line;
    }
    void show_cursor()
    {
        SkeletonCreation::ShowCursor(surface_mode ? creator.surface_cursor : creator.plane_cursor);
    }

    SkeletonCreator creator;
    /// The first pressure last read from the tablet; 0 without one.
    double pen_pressure = 0;
    /// The distance per unit of pressure a picked point moves along the
    /// view direction; in steps of PenPressureIncrement within the limit.
    double pen_depth = 0;
    /// A pressure other than 0 was read since the last left press.
    bool pen_used = false;
    bool surface_mode = false;
    /// Reads null as soon as the line is destroyed anywhere.
    TGPointer<Line> current_line;
    /// Read by the contexts of other plug-ins.
    TGPointer<Line> last_committed_line;
};
