/*
 * Implements the curve editor's mouse tools and the manager that routes messages to the one
 * current tool. The base tool turns buttons and moves into the hooks start_dragging,
 * during_dragging, stop_dragging and cancel_dragging, whose answers decide only whether the area
 * is repainted. It also handles middle-button panning and the wheel for every tool. Tools that
 * change keys edit the tracks directly or through commands, and those with an unfinished edit must
 * be cancelled before they are dropped. The area is stored with each message, and the coordinate
 * helpers fall back to fixed values without it.
 */
#include "app/animation/CurveEditorContexts.h"

#include "animation/GAnimationTrack.h"
#include "app/animation/AnimationCommands.h"
#include "app/animation/GCurveEditor.h"
#include "app/animation/GCurveEditorCurvesArea.h"
#include "app/animation/TrackService.h"
#include "gui/dialogs/GMenu.h"
#include "platform/mfc/afxgdi.h"
#include "platform/windows_ui.h"

#include <algorithm>
#include <cmath>

APP_ACTION_IMPLEMENT_ABSTRACT(AbstractCurveEditorContext, AbstractAction)
APP_ACTION_IMPLEMENT(MoveCurveEditorContext, AbstractCurveEditorContext)
APP_ACTION_IMPLEMENT_HELP(MoveCurveEditorContext, 40050)
APP_ACTION_IMPLEMENT(ZoomCurveEditorContext, AbstractCurveEditorContext)
APP_ACTION_IMPLEMENT_HELP(ZoomCurveEditorContext, 40051)
APP_ACTION_IMPLEMENT(SelectKeyContext, AbstractCurveEditorContext)
APP_ACTION_IMPLEMENT_HELP(SelectKeyContext, 40052)
APP_ACTION_IMPLEMENT(DrawKeysContext, AbstractCurveEditorContext)
APP_ACTION_IMPLEMENT_HELP(DrawKeysContext, 40053)
APP_ACTION_IMPLEMENT(AddKeyContext, AbstractCurveEditorContext)
APP_ACTION_IMPLEMENT_HELP(AddKeyContext, 40054)
APP_ACTION_IMPLEMENT(DelKeyContext, AbstractCurveEditorContext)
APP_ACTION_IMPLEMENT_HELP(DelKeyContext, 40055)
APP_ACTION_IMPLEMENT(MoveKeyContext, AbstractCurveEditorContext)
APP_ACTION_IMPLEMENT_HELP(MoveKeyContext, 40056)

CurveEditorContextManager* CurveEditorContextManager::Context_Manager = nullptr;
// Shared by the whole class, not held per manager; GetCurrentContext works without a manager
// instance.
TGPointer<AbstractCurveEditorContext> CurveEditorContextManager::CurrentContext;

namespace
{
const GCursor gCurveShiftCursor("IDC_SHIFT_VP");
const GCursor gCurveShiftDragCursor("IDC_SHIFT_DRAG_VP");
const GCursor gCurveUnzoomCursor("IDC_UNZOOM_VP");
const GCursor gCurveBrushCursor("IDC_GE_BRUSH");
const GCursor gCurvePlusCursor("IDC_LANDPAINTER_PLUS");
const GCursor gCurveForbiddenCursor("IDC_LANDPAINTER_FORBIDDEN");
const GCursor gCurveMinusCursor("IDC_LANDPAINTER_MINUS");
const GCursor gCurveMinusRegionCursor("IDC_LANDPAINTER_MINUS_REGION");
const GCursor gCurveMoveCursor("IDC_LANDPAINTER_MOVE");

/// Shows a cursor the module has; 1, the cursor is chosen.
int ShowCurveCursor(const GCursor& cursor)
{
    // A cursor that does not load leaves the present one in place.
    if (HICON shown = cursor)
        ::SetCursor(shown);
    return 1;
}

/// Pixel tolerances of the key tools: (time, value).
constexpr int kKeyTimeTolerance = 4;
// Tolerances are in pixels and pass through tolerance(), so the reach in frames and values changes
// with the zoom.
constexpr int kKeyValueTolerance = 10;
constexpr int kDeleteTolerance = 4;
constexpr int kMoveValueTolerance = 4;
/// The wheel widens by this share of its delta on every side.
constexpr double kWheelShare = 0.2;

GCurveEditor& CurveEditor()
{
    return GCurveEditor::getEditor();
}
} // namespace

// ---------------------------------------------------------------- manager

CurveEditorContextManager::CurveEditorContextManager()
    : ActionManager(ActionManager::EditorManager{})
{
    // The manager constructed last is the one Get returns.
    Context_Manager = this;
}

CurveEditorContextManager::~CurveEditorContextManager()
{
    // An older manager must not unregister a newer one that has taken its place.
    if (Context_Manager == this)
        Context_Manager = nullptr;
    CurrentContext = nullptr;
}

CurveEditorContextManager* CurveEditorContextManager::Get()
{
    return Context_Manager;
}

AbstractCurveEditorContext* CurveEditorContextManager::GetCurrentContext()
{
    return CurrentContext.get();
}

void CurveEditorContextManager::Init()
{
    collect_contexts();
}

void CurveEditorContextManager::Reset()
{
    collect_contexts();
}

void CurveEditorContextManager::collect_contexts()
{
    // Emptying first lets Init and Reset run repeatedly without listing an action twice.
    empty();
    ActionManager* main = ActionManager::Get();
    // The main manager is the source of the actions. Were it this object, its list would have just
    // been emptied.
    if (!main || main == this)
        return;
    for (int i = 0; i < main->getActionCount(); ++i)
    {
        AbstractAction* action = main->getActionAt(i);
        // Tools and commands are recognised by class name as text, so renaming either base class
        // means changing these strings too.
        if (action && (action->isKindOf("AbstractCurveEditorContext") ||
                       action->isKindOf("GeneralCurveEditorCommand")))
            insert(action);
    }
}

// Makes a tool current, or none when given null. The selection is cleared first, then the outgoing
// tool receives a right-button press, which cancels its unfinished drag while it is still current.
// Choosing the current tool again sends no such press, so tools with pending edits cancel them in
// their own activate.
void CurveEditorContextManager::activate_context(AbstractCurveEditorContext* context)
{
    CurveEditor().setSelectedService(nullptr);
    if (AbstractCurveEditorContext* current = CurrentContext.get(); current && current != context)
        current->onRButtonDown(0, CPoint(), current->getArea());
    CurrentContext = context;
}

void CurveEditorContextManager::activate_context(GString className)
{
    AbstractAction* action = get_action_for_id(get_id(className));
    // An action that is not a tool casts to null, which leaves the editor with no current tool.
    activate_context(dynamic_cast<AbstractCurveEditorContext*>(action));
}

namespace
{
/// Hands a mouse message to the current tool; 0 without one.
int ToCurrentCurveTool(int (AbstractCurveEditorContext::*message)(unsigned, CPoint,
                                                                  GCurveEditorCurvesArea*),
                       unsigned flags, CPoint point, GCurveEditorCurvesArea* area)
{
    // The member pointer names the base method, but the call is still virtual, so a tool's own
    // override runs.
    AbstractCurveEditorContext* tool = CurveEditorContextManager::GetCurrentContext();
    return tool ? (tool->*message)(flags, point, area) : 0;
}
} // namespace

int CurveEditorContextManager::onMouseMove(unsigned flags, CPoint point,
                                           GCurveEditorCurvesArea* area)
{
    return ToCurrentCurveTool(&AbstractCurveEditorContext::onMouseMove, flags, point, area);
}

int CurveEditorContextManager::onLButtonDown(unsigned flags, CPoint point,
                                             GCurveEditorCurvesArea* area)
{
    return ToCurrentCurveTool(&AbstractCurveEditorContext::onLButtonDown, flags, point, area);
}

int CurveEditorContextManager::onLButtonUp(unsigned flags, CPoint point,
                                           GCurveEditorCurvesArea* area)
{
    return ToCurrentCurveTool(&AbstractCurveEditorContext::onLButtonUp, flags, point, area);
}

int CurveEditorContextManager::onMButtonDown(unsigned flags, CPoint point,
                                             GCurveEditorCurvesArea* area)
{
    return ToCurrentCurveTool(&AbstractCurveEditorContext::onMButtonDown, flags, point, area);
}

int CurveEditorContextManager::onMButtonUp(unsigned flags, CPoint point,
                                           GCurveEditorCurvesArea* area)
{
    return ToCurrentCurveTool(&AbstractCurveEditorContext::onMButtonUp, flags, point, area);
}

int CurveEditorContextManager::onRButtonDown(unsigned flags, CPoint point,
                                             GCurveEditorCurvesArea* area)
{
    return ToCurrentCurveTool(&AbstractCurveEditorContext::onRButtonDown, flags, point, area);
}

int CurveEditorContextManager::onMouseWheel(unsigned flags, short delta, CPoint point,
                                            GCurveEditorCurvesArea* area)
{
    AbstractCurveEditorContext* tool = CurrentContext.get();
    // Answers 1 without a tool, where the other messages answer 0.
    return tool ? tool->onMouseWheel(flags, delta, point, area) : 1;
}

int CurveEditorContextManager::onSetCursor(CPoint point, GCurveEditorCurvesArea* area)
{
    AbstractCurveEditorContext* tool = CurrentContext.get();
    return tool ? tool->onSetCursor(point, area) : 0;
}

int CurveEditorContextManager::onDraw(CDC* dc, GCurveEditorCurvesArea* area)
{
    AbstractCurveEditorContext* tool = CurrentContext.get();
    return tool ? tool->onDraw(dc, area) : 0;
}

// ---------------------------------------------------------------- base

AbstractCurveEditorContext::AbstractCurveEditorContext() : GIdler(true) {}

// Takes over the settings but not the saved key: each tool deletes its own, and a shared pointer
// would be deleted twice.
AbstractCurveEditorContext::AbstractCurveEditorContext(const AbstractCurveEditorContext& other)
    : AbstractAction(other), GIdler(other), repeatSpeed(other.repeatSpeed)
{
}

AbstractCurveEditorContext&
AbstractCurveEditorContext::operator=(const AbstractCurveEditorContext& other)
{
    // The idler base is left as it is; only the action part and the repeat speed are assigned.
    AbstractAction::operator=(other);
    repeatSpeed = other.repeatSpeed;
    return *this;
}

AbstractCurveEditorContext::~AbstractCurveEditorContext()
{
    // Still set only when a drag ended without giving the key back to a track or forgetting it.
    delete savedKey;
}

bool AbstractCurveEditorContext::activate()
{
    if (CurveEditorContextManager* manager = CurveEditorContextManager::Get())
        manager->activate_context(this);
    return true;
}

bool AbstractCurveEditorContext::isEnable()
{
    return true;
}

bool AbstractCurveEditorContext::getCheck()
{
    return CurveEditorContextManager::GetCurrentContext() == this;
}

void AbstractCurveEditorContext::repaint()
{
    if (area && area->GetSafeHwnd())
        area->Invalidate(FALSE);
}

// Restarts the idle count as well, so a new drag waits a full repeat period.
void AbstractCurveEditorContext::setDragging(bool on)
{
    dragging = on;
    idleCounter = 0;
}

long AbstractCurveEditorContext::frameAt(CPoint point) const
{
    return area ? area->convertScreenToRelative(point).x : 0;
}

double AbstractCurveEditorContext::valueAt(CPoint point) const
{
    return area ? area->convertScreenToRelative(double(point.y)) : 0.0;
}

CSize AbstractCurveEditorContext::tolerance(int cx, int cy) const
{
    return area ? area->convertScreenToRelative(CSize(cx, cy)) : CSize(1, 1);
}

void AbstractCurveEditorContext::pan(CPoint from, CPoint to)
{
    if (!area)
        return;
    // Both points are converted before the shift, with the same range. A drag from frame 30 to
    // frame 40 passes 30 - 40 = -10. The caller must then move its start point on, since the same
    // pixel now stands for another frame.
    const CPoint a = area->convertScreenToRelative(from);
    const CPoint b = area->convertScreenToRelative(to);
    area->shiftRange(double(a.x) - b.x, double(a.y) - b.y);
}

int AbstractCurveEditorContext::onLButtonDown(unsigned, CPoint point, GCurveEditorCurvesArea* where)
{
    area = where;
    lastPoint = point;
    // The hook runs while dragging is still false, and the drag begins whatever it answers. A tool
    // that refuses the press must therefore remember that in its own state.
    if (start_dragging(point))
        repaint();
    setDragging(true);
    return 1;
}

int AbstractCurveEditorContext::onLButtonUp(unsigned, CPoint point, GCurveEditorCurvesArea* where)
{
    area = where;
    // The hook still sees dragging as true. Repaint only invalidates, so the flag is normally down
    // by the time the area is painted.
    if (stop_dragging(point))
        repaint();
    setDragging(false);
    return 1;
}

int AbstractCurveEditorContext::onRButtonDown(unsigned, CPoint point, GCurveEditorCurvesArea* where)
{
    area = where;
    lastPoint = point;
    // Also reached from activate_context when another tool takes over, so cancel_dragging must
    // cope with no drag in progress.
    if (cancel_dragging(point))
        repaint();
    setDragging(false);
    return 1;
}

int AbstractCurveEditorContext::onMButtonDown(unsigned, CPoint point, GCurveEditorCurvesArea* where)
{
    area = where;
    ::ReleaseCapture();
    ShowCurveCursor(gCurveShiftDragCursor);
    if (area && area->GetSafeHwnd())
        area->SetCapture();
    lastPoint = point;
    // Panning has its own flag beside dragging, so the view can be moved in the middle of a tool's
    // drag.
    panning = true;
    return 1;
}

int AbstractCurveEditorContext::onMButtonUp(unsigned, CPoint, GCurveEditorCurvesArea* where)
{
    area = where;
    panning = false;
    return 1;
}

int AbstractCurveEditorContext::onMouseMove(unsigned, CPoint point, GCurveEditorCurvesArea* where)
{
    area = where;
    bool panned = false;
    if (panning)
    {
        // Needs the previous position, so lastPoint is renewed only at the end of the method.
        pan(lastPoint, point);
        panned = true;
    }
    // The hook is called without a button down too, which the key tools use to test what lies
    // under the mouse. It stands first in the condition because panned would otherwise
    // short-circuit it.
    if (during_dragging(point) || panned)
        repaint();
    lastPoint = point;
    return 1;
}

int AbstractCurveEditorContext::onMouseWheel(unsigned, short delta, CPoint,
                                             GCurveEditorCurvesArea* where)
{
    area = where;
    if (!area)
        return 1;
    // Truncation goes towards zero, so both directions act alike: a delta of 120 gives 24, -120
    // gives -24, and 4 gives 0.
    const double e = std::trunc(kWheelShare * delta);
    area->widenRange(e, e);
    repaint();
    return 1;
}

int AbstractCurveEditorContext::onSetCursor(CPoint, GCurveEditorCurvesArea* where)
{
    area = where;
    // Zero tells the caller that no cursor was chosen; tools with a cursor of their own override
    // this.
    return 0;
}

void AbstractCurveEditorContext::onDraw(CDC*) {}

// Stores the area and then calls the one-argument overload, which is the one a tool overrides to
// draw.
int AbstractCurveEditorContext::onDraw(CDC* dc, GCurveEditorCurvesArea* where)
{
    area = where;
    onDraw(dc);
    return 1;
}

bool AbstractCurveEditorContext::start_dragging(CPoint)
{
    return false;
}

bool AbstractCurveEditorContext::stop_dragging(CPoint)
{
    return false;
}

bool AbstractCurveEditorContext::cancel_dragging(CPoint)
{
    return false;
}

bool AbstractCurveEditorContext::during_dragging(CPoint)
{
    return false;
}

bool AbstractCurveEditorContext::isIdleProceeding()
{
    return false;
}

// Replays the drag at the last mouse position on every repeatSpeed-th call, for tools that want to
// act while the mouse rests. The base isIdleProceeding answers false, so this does nothing until a
// tool overrides it. The hook's answer is ignored here, so no repaint follows from it.
void AbstractCurveEditorContext::idle()
{
    if (!isIdleProceeding())
        return;
    if (++idleCounter < repeatSpeed)
        return;
    idleCounter = 0;
    if (dragging)
        during_dragging(lastPoint);
}

// ---------------------------------------------------------------- pan and zoom

bool MoveCurveEditorContext::start_dragging(CPoint point)
{
    ::ReleaseCapture();
    ShowCurveCursor(gCurveShiftDragCursor);
    // With the capture, moves outside the area still arrive during the drag.
    if (area && area->GetSafeHwnd())
        area->SetCapture();
    dragPoint = point;
    return false;
}

bool MoveCurveEditorContext::during_dragging(CPoint point)
{
    if (!dragging || !area)
        return false;
    pan(dragPoint, point);
    // The next step must start here: the range has shifted, and the old start would be counted
    // again.
    dragPoint = point;
    return true;
}

bool MoveCurveEditorContext::stop_dragging(CPoint)
{
    return false;
}

int MoveCurveEditorContext::onSetCursor(CPoint, GCurveEditorCurvesArea* where)
{
    area = where;
    return ShowCurveCursor(gCurveShiftCursor);
}

bool ZoomCurveEditorContext::start_dragging(CPoint point)
{
    dragPoint = point;
    return false;
}

bool ZoomCurveEditorContext::during_dragging(CPoint point)
{
    if (!dragging || !area)
        return false;
    const CPoint a = area->convertScreenToRelative(dragPoint);
    const CPoint b = area->convertScreenToRelative(point);
    // The distance dragged becomes the change of the range: from frame 40 to frame 30 passes 10,
    // and the opposite drag passes -10.
    area->widenRange(double(a.x) - b.x, double(a.y) - b.y);
    dragPoint = point;
    return true;
}

bool ZoomCurveEditorContext::stop_dragging(CPoint)
{
    return false;
}

int ZoomCurveEditorContext::onSetCursor(CPoint, GCurveEditorCurvesArea* where)
{
    area = where;
    return ShowCurveCursor(gCurveUnzoomCursor);
}

// ---------------------------------------------------------------- select

bool SelectKeyContext::start_dragging(CPoint point)
{
    GCurveEditor& editor = CurveEditor();
    long keyFrame = 0;
    TrackServiceItem* item = editor.getTrackServiceByPos(
        frameAt(point), valueAt(point), tolerance(kKeyTimeTolerance, kKeyValueTolerance), keyFrame);
    // A press that hits no key passes null and so clears the selection; the selected frame is then
    // left alone.
    editor.setSelectedService(item);
    if (item)
        editor.setSelectedFrame(keyFrame);
    // Comes after both the item and the frame are set, so the controls do not show a new item with
    // the old frame.
    editor.updateControlsAndDialogs();
    return true;
}

// ---------------------------------------------------------------- draw

DrawKeysContext::DrawKeysContext(const DrawKeysContext& other) : AbstractCurveEditorContext(other)
{
}

// The pending stroke is not assigned. Two tools holding one command would both undo and delete it.
DrawKeysContext& DrawKeysContext::operator=(const DrawKeysContext& other)
{
    AbstractCurveEditorContext::operator=(other);
    return *this;
}

// Takes back an unfinished stroke, which reaches the curve editor, so the editor must outlive a
// tool with a stroke pending.
DrawKeysContext::~DrawKeysContext()
{
    cancel_dragging(CPoint());
}

bool DrawKeysContext::activate()
{
    // Choosing the current tool again does not cancel it in the manager, so the stroke is ended
    // here.
    cancel_dragging(CPoint());
    return AbstractCurveEditorContext::activate();
}

bool DrawKeysContext::start_dragging(CPoint point)
{
    GCurveEditor& editor = CurveEditor();
    // A stroke whose release never arrived is undone before its command pointer is overwritten.
    cancel_dragging(point);
    pendingCommand = new ModifyTracksSetCommand;
    // The tracks are recorded before the first key is made; later, an undo would keep that key.
    pendingCommand->Set(editor.getTrackServices());
    lastFrame = frameAt(point);
    editor.createKeys(lastFrame, valueAt(point));
    return true;
}

bool DrawKeysContext::during_dragging(CPoint point)
{
    if (!dragging || !pendingCommand)
        return false;
    GCurveEditor& editor = CurveEditor();
    const long frame = frameAt(point);
    // Clears the frames the mouse jumped over, both ends excluded, so that old keys do not stick
    // out of the drawn curve. From 10 to 14 it clears 11, 12 and 13, and from 14 to 10 the same
    // three. Staying on one frame clears nothing and just sets the key again.
    for (long f = std::min(lastFrame, frame) + 1; f < std::max(lastFrame, frame); ++f)
        editor.deleteKeys(f);
    editor.createKeys(frame, valueAt(point));
    lastFrame = frame;
    return true;
}

bool DrawKeysContext::stop_dragging(CPoint)
{
    ModifyTracksSetCommand* command = pendingCommand;
    // The tool lets go of the command before running it, so a later cancel can neither undo nor
    // delete a finished stroke.
    pendingCommand = nullptr;
    if (command)
        command->Do();
    return false;
}

bool DrawKeysContext::cancel_dragging(CPoint)
{
    if (!pendingCommand)
        return false;
    // The snapshot of the stroke's start goes back into the tracks.
    pendingCommand->Undo();
    delete pendingCommand;
    pendingCommand = nullptr;
    GCurveEditor& editor = CurveEditor();
    // The selected key may have been made by the stroke and be gone from the restored tracks.
    editor.setSelectedService(nullptr);
    editor.updateControlsAndDialogs();
    return true;
}

int DrawKeysContext::onSetCursor(CPoint, GCurveEditorCurvesArea* where)
{
    area = where;
    return ShowCurveCursor(gCurveBrushCursor);
}

// ---------------------------------------------------------------- add

bool AddKeyContext::activate()
{
    // Presses are refused until a mouse move has found a curve.
    forbidden = 1;
    return AbstractCurveEditorContext::activate();
}

TrackServiceItem* AddKeyContext::itemUnder(CPoint point) const
{
    const CSize tol = tolerance(kKeyTimeTolerance, kKeyValueTolerance);
    // Looks for a curve passing near the value at this frame, not for a key, so only the value
    // half of the tolerance is used.
    return CurveEditor().getTrackServiceByValue(frameAt(point), valueAt(point), tol.cy);
}

bool AddKeyContext::during_dragging(CPoint point)
{
    // The permission found before the press stays as it is for the whole drag.
    if (dragging)
        return true;
    forbidden = itemUnder(point) ? 0 : 1;
    ShowCurveCursor(forbidden ? gCurveForbiddenCursor : gCurvePlusCursor);
    return true;
}

bool AddKeyContext::start_dragging(CPoint point)
{
    if (forbidden)
        return false;
    // Looks again at the press, since the permission comes from an earlier mouse position.
    TrackServiceItem* item = itemUnder(point);
    if (!item)
        return true;
    const long frame = frameAt(point);
    GAnimationTrack* track = item->get_track();
    GAnimatableParameter* key = track->new_key_at_frame(frame);
    // Without a key the press ends here, before the selection changes or a command is made.
    if (!key)
        return true;
    GCurveEditor& editor = CurveEditor();
    editor.setSelectedService(item);
    editor.setSelectedFrame(frame);
    editor.updateControlsAndDialogs();
    (new SetKeyCommand(track, key))->Do();
    return true;
}

bool AddKeyContext::stop_dragging(CPoint)
{
    return false;
}

int AddKeyContext::onSetCursor(CPoint, GCurveEditorCurvesArea* where)
{
    area = where;
    return ShowCurveCursor(forbidden ? gCurveForbiddenCursor : gCurvePlusCursor);
}

// ---------------------------------------------------------------- delete

bool DelKeyContext::activate()
{
    // Begins in band mode; a mouse move over a key switches to removing single keys.
    regionMode = 1;
    return AbstractCurveEditorContext::activate();
}

TrackServiceItem* DelKeyContext::keyUnder(CPoint point, long& keyFrame) const
{
    return CurveEditor().getTrackServiceByPos(
        frameAt(point), valueAt(point), tolerance(kDeleteTolerance, kDeleteTolerance), keyFrame);
}

bool DelKeyContext::during_dragging(CPoint point)
{
    if (dragging)
    {
        // Only the far corner follows the mouse; left and top keep the pressed point.
        band.right = point.x;
        band.bottom = point.y;
        return true;
    }
    long keyFrame = 0;
    regionMode = keyUnder(point, keyFrame) ? 0 : 1;
    ShowCurveCursor(regionMode ? gCurveMinusRegionCursor : gCurveMinusCursor);
    return true;
}

bool DelKeyContext::start_dragging(CPoint point)
{
    if (regionMode)
    {
        // Starts as an empty rectangle, so nothing of an earlier band is drawn.
        band = CRect(point.x, point.y, point.x, point.y);
        return true;
    }
    long keyFrame = 0;
    TrackServiceItem* item = keyUnder(point, keyFrame);
    if (!item)
        return true;
    auto* command = new RemoveKeyCommand(item->get_track(), keyFrame);
    GCurveEditor& editor = CurveEditor();
    // The selection is dropped before the key goes, so the controls do not keep showing a removed
    // key.
    if (editor.getSelectedService() == item)
    {
        editor.setSelectedService(nullptr);
        editor.updateControlsAndDialogs();
    }
    command->Do();
    return true;
}

bool DelKeyContext::stop_dragging(CPoint point)
{
    // In single-key mode the press has already done the work.
    if (!regionMode)
        return false;
    GCurveEditor& editor = CurveEditor();
    // Only the horizontal extent counts: the band's height does not limit which keys go.
    const long a = frameAt(CPoint(band.left, band.top));
    const long b = frameAt(point);
    auto* command = new ModifyTracksSetCommand;
    // The state before the deletions has to be recorded first, or undo would have nothing to
    // restore.
    command->Set(editor.getTrackServices());
    // Both ends are included and the direction does not matter: a press at frame 20 and a release
    // at 12 clear 12 to 20. A click without movement clears its one frame.
    for (long f = std::min(a, b); f <= std::max(a, b); ++f)
        editor.deleteKeys(f);
    command->Do();
    return true;
}

int DelKeyContext::onSetCursor(CPoint, GCurveEditorCurvesArea* where)
{
    area = where;
    return ShowCurveCursor(regionMode ? gCurveMinusRegionCursor : gCurveMinusCursor);
}

void DelKeyContext::onDraw(CDC* dc)
{
    if (!dc || !dragging || !regionMode)
        return;
    CPen pen;
    pen.CreatePen(PS_DASH, 1,
                  COLORREF(GCurveEditor::getNamedColor(GCurveEditor::DeleteBand).get_color_ref()));
    CPen* oldPen = dc->SelectObject(&pen);
    // The empty brush leaves the curves inside the band visible.
    CGdiObject* oldBrush = dc->SelectStockObject(NULL_BRUSH);
    dc->Rectangle(band.left, band.top, band.right, band.bottom);
    // The old pen must be back in the context before the local one is destroyed, since GDI does
    // not delete a selected object.
    dc->SelectObject(oldPen);
    if (oldBrush)
        dc->SelectObject(oldBrush);
}

// ---------------------------------------------------------------- move

MoveKeyContext::MoveKeyContext(const MoveKeyContext& other) : AbstractCurveEditorContext(other) {}

// The dragged item and its keys are not assigned; the drag stays with the tool that began it.
MoveKeyContext& MoveKeyContext::operator=(const MoveKeyContext& other)
{
    AbstractCurveEditorContext::operator=(other);
    return *this;
}

MoveKeyContext::~MoveKeyContext()
{
    // Puts a key that is still being dragged back to its old place; a saved key left over is
    // deleted by the base class.
    cancel_dragging(CPoint());
}

// Tells whether the dragged item still exists, and drops the whole drag if not. The hooks that
// move, finish or cancel a drag call it before they use the item, because the pointer may be
// stale.
bool MoveKeyContext::itemListed()
{
    // The tree may have deleted the item since the press.
    if (item && CurveEditor().getTrackServices()->indexOf(item) < 0)
    {
        item = nullptr;
        forgetKeys();
    }
    return item != nullptr;
}

void MoveKeyContext::forgetKeys()
{
    // The saved key is the tool's own copy, while the moved key belongs to the track and is only
    // let go.
    delete savedKey;
    savedKey = nullptr;
    movedKey = nullptr;
}

bool MoveKeyContext::activate()
{
    // Must come before the fields are cleared, because putting the key back needs both the item
    // and the saved key.
    cancel_dragging(CPoint());
    forbidden = 1;
    item = nullptr;
    forgetKeys();
    return AbstractCurveEditorContext::activate();
}

TrackServiceItem* MoveKeyContext::keyUnder(CPoint point, long& keyFrame) const
{
    // No reach is asked for in time, so the mouse must be on the key's own frame; only the value
    // has some play.
    return CurveEditor().getTrackServiceByPos(frameAt(point), valueAt(point),
                                              tolerance(0, kMoveValueTolerance), keyFrame);
}

bool MoveKeyContext::during_dragging(CPoint point)
{
    if (!dragging)
    {
        long keyFrame = 0;
        forbidden = keyUnder(point, keyFrame) ? 0 : 1;
        ShowCurveCursor(forbidden ? gCurveForbiddenCursor : gCurveMoveCursor);
        return true;
    }
    // A press that found no key still counts as dragging in the base class, and these tests make
    // its moves harmless.
    if (forbidden || !itemListed() || !movedKey)
        return true;
    GAnimationTrack* track = item->get_track();
    long frame = frameAt(point);
    const double value = valueAt(point);
    if (frame != currentFrame)
    {
        // Occupied frames are skipped in the direction of travel, so no other key is overwritten.
        // Moving from 10 to 12 with keys at 12 and 13 lands on 14. The search runs away from the
        // current frame and so does not meet the dragged key itself.
        const long step = frame > currentFrame ? 1 : -1;
        while (track->get_key(frame))
            frame += step;
        track->move_key(currentFrame, frame);
    }
    // The key must already stand on its new frame, since the value is written by frame.
    item->get_divider()->set_value(track, frame, value);
    // Looked up again, so that the pointer is the key the track now holds at this frame.
    movedKey = track->get_key(frame);
    GCurveEditor& editor = CurveEditor();
    editor.setSelectedService(item);
    editor.setSelectedFrame(frame);
    editor.updateControlsAndDialogs();
    currentFrame = frame;
    return true;
}

bool MoveKeyContext::start_dragging(CPoint point)
{
    if (forbidden)
        return false;
    forgetKeys();
    long keyFrame = 0;
    item = keyUnder(point, keyFrame);
    GCurveEditor& editor = CurveEditor();
    editor.setSelectedService(item);
    if (item)
        editor.setSelectedFrame(keyFrame);
    editor.updateControlsAndDialogs();
    GAnimatableParameter* key = item ? item->get_track()->get_key(keyFrame) : nullptr;
    if (!key)
    {
        // Blocks the rest of this drag; the next move without a button tests the position afresh.
        forbidden = 1;
        return true;
    }
    currentFrame = keyFrame;
    movedKey = key;
    // The value and the copy are taken before the first move, and both finishing and cancelling
    // rely on them.
    savedValue = item->get_divider()->get_value(item->get_track(), keyFrame);
    savedKey = key->copy();
    return true;
}

// Turns the finished drag into one undoable step. The track was edited directly, so it is first
// wound back to its state at the press, and the commands then repeat the change from there. After
// a drag from 10 to 14, a is 14 and b is 10: the key returns to 10 with its old value, then the
// command moves it to 14 and sets the final key.
bool MoveKeyContext::stop_dragging(CPoint)
{
    if (!itemListed() || !savedKey || !movedKey)
        return false;
    GAnimationTrack* track = item->get_track();
    const long a = movedKey->frame;
    const long b = savedKey->frame;
    // Copied before the winding back, which would otherwise overwrite the value just dragged to.
    GAnimatableParameter* finalKey = movedKey->copy();
    track->move_key(a, b);
    item->get_divider()->set_value(track, b, savedValue);
    auto* command = new GeneralCommand;
    // A drag that changed only the value needs no move. When there is one, it comes before the key
    // is set, because the final key carries the new frame.
    if (a != b)
        command->insert(new MoveKeyCommand(track, b, a));
    command->insert(new SetKeyCommand(track, finalKey));
    command->Do();
    forgetKeys();
    return true;
}

bool MoveKeyContext::cancel_dragging(CPoint)
{
    if (!itemListed() || !savedKey || !movedKey)
        return false;
    GAnimationTrack* track = item->get_track();
    const long at = movedKey->frame;
    // The dragged key goes first, as it may stand on the very frame the saved one returns to.
    track->delete_key(at);
    track->insert_key(savedKey);
    GCurveEditor& editor = CurveEditor();
    if (editor.getSelectedService() == item)
        editor.setSelectedFrame(savedKey->frame);
    // The track has the saved key now, so the pointer is cleared and not deleted. With both
    // pointers null, the button release that follows a cancel does nothing.
    savedKey = nullptr;
    movedKey = nullptr;
    editor.updateControlsAndDialogs();
    return true;
}

int MoveKeyContext::onSetCursor(CPoint, GCurveEditorCurvesArea* where)
{
    area = where;
    return ShowCurveCursor(forbidden ? gCurveForbiddenCursor : gCurveMoveCursor);
}
