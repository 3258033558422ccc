// The curve editor's mouse tools and their manager. The tools are actions
// that the main context manager builds, one of each class; the curve
// editor's manager collects those of them (and the curve editor's commands)
// by their base classes, keeps the current tool and hands it the curves
// area's mouse and painting. Every finished key gesture is one undoable
// command; a cancelled one leaves the tracks as they were and no entry.
//
//   tool                      left drag                   cursor
//   MoveCurveEditorContext    pans the view               IDC_SHIFT_VP
//   ZoomCurveEditorContext    widens or narrows it        IDC_UNZOOM_VP
//   SelectKeyContext          selects the key under it    (default)
//   DrawKeysContext           draws keys on every channel IDC_GE_BRUSH
//   AddKeyContext             a key on the curve under it IDC_LANDPAINTER_PLUS
//   DelKeyContext             deletes a key or a span     IDC_LANDPAINTER_MINUS(_REGION)
//   MoveKeyContext            moves the key under it      IDC_LANDPAINTER_MOVE
//
// The middle button pans in every tool; the wheel zooms.
//
// `CurveEditorContextManager` is an editor manager of the action manager: it holds the main
// manager's curve-editor tools and commands without owning them and leaves the main one the
// system's. Every finished gesture is one undo entry; a right press, another tool or showing and
// hiding the editor takes a draw stroke (through the stroke's own snapshot) or a key move back with
// no entry. Commands reach the editor through the refresh entries it registers at `Init`: masks
// 0x20000, 0x2000 and 0x1000 rebuild the tree, 0x40000 repaints the curves, only while the editor
// is shown. The window (`GCurveEditorWindow.cpp`, a room above the shell) lays its tool bar (string
// 64516) over the splitter and routes ids 2024 to 4072 to the manager (its pictures in
// `CurveEditorMainToolbar.pix`); the key parameters dialog is reached through one entry
// (`SetKeyDialogEntry`), which the dialog registers when its library loads.
#pragma once

#include "app/commands/ActionFrame.h"
#include "app/module/Forward.h"
#include "base/GObject.h"
#include "gui/GIdler.h"
#include "platform/mfc/afxgeometry.h"
#include "scene3d/actions/ActionManager.h"

class CDC;
class GAnimatableParameter;

class CurveEditorContextManager : public ActionManager
{
public:
    /// Holds the main manager's actions without owning them, and leaves the
    /// main manager the system's.
    CurveEditorContextManager();
    ~CurveEditorContextManager() override;

    /// The one manager (null before the application made it).
    static CurveEditorContextManager* Get();
    static AbstractCurveEditorContext* GetCurrentContext();

    void Init() override;
    void Reset() override;
    /// The main manager's actions of the curve editor, in its order.
    virtual void collect_contexts();
    /// Clears the editor's selected key, then makes the tool current (null:
    /// none). A tool leaving in the middle of a gesture cancels it.
    void activate_context(AbstractCurveEditorContext* context);
    void activate_context(GString className);

    virtual int onMouseMove(unsigned flags, CPoint point, GCurveEditorCurvesArea* area);
    virtual int onLButtonDown(unsigned flags, CPoint point, GCurveEditorCurvesArea* area);
    virtual int onLButtonUp(unsigned flags, CPoint point, GCurveEditorCurvesArea* area);
    virtual int onMButtonDown(unsigned flags, CPoint point, GCurveEditorCurvesArea* area);
    virtual int onMButtonUp(unsigned flags, CPoint point, GCurveEditorCurvesArea* area);
    virtual int onRButtonDown(unsigned flags, CPoint point, GCurveEditorCurvesArea* area);
    /// 1 without a tool.
    virtual int onMouseWheel(unsigned flags, short delta, CPoint point,
                             GCurveEditorCurvesArea* area);
    virtual int onSetCursor(CPoint point, GCurveEditorCurvesArea* area);
    virtual int onDraw(CDC* dc, GCurveEditorCurvesArea* area);

private:
    static CurveEditorContextManager* Context_Manager;
    static TGPointer<AbstractCurveEditorContext> CurrentContext;
};

class AbstractCurveEditorContext : public AbstractAction, public GIdler
{
public:
    AbstractCurveEditorContext();
    AbstractCurveEditorContext(const AbstractCurveEditorContext& other);
    AbstractCurveEditorContext& operator=(const AbstractCurveEditorContext& other);
    ~AbstractCurveEditorContext() override;

    /// Makes this tool current.
    bool activate() override;
    bool isEnable() override;
    /// Whether this tool is current.
    bool getCheck() override;

    virtual int onMouseMove(unsigned flags, CPoint point, GCurveEditorCurvesArea* area);
    virtual int onLButtonDown(unsigned flags, CPoint point, GCurveEditorCurvesArea* area);
    virtual int onLButtonUp(unsigned flags, CPoint point, GCurveEditorCurvesArea* area);
    virtual int onRButtonDown(unsigned flags, CPoint point, GCurveEditorCurvesArea* area);
    virtual int onMButtonDown(unsigned flags, CPoint point, GCurveEditorCurvesArea* area);
    virtual int onMButtonUp(unsigned flags, CPoint point, GCurveEditorCurvesArea* area);
    /// Widens the view by a fifth of the delta on every side (negative:
    /// narrows it); 1.
    virtual int onMouseWheel(unsigned flags, short delta, CPoint point,
                             GCurveEditorCurvesArea* area);
    /// 0: the default cursor.
    virtual int onSetCursor(CPoint point, GCurveEditorCurvesArea* area);
    virtual void onDraw(CDC* dc);
    virtual int onDraw(CDC* dc, GCurveEditorCurvesArea* area);
    /// The drag steps; true when the area must be repainted.
    virtual bool start_dragging(CPoint point);
    virtual bool stop_dragging(CPoint point);
    virtual bool cancel_dragging(CPoint point);
    virtual bool during_dragging(CPoint point);
    virtual bool isIdleProceeding();
    void idle() override;

    bool isDragging() const { return dragging; }
    bool isPanning() const { return panning; }
    long getRepeatSpeed() const { return repeatSpeed; }
    void setRepeatSpeed(long speed) { repeatSpeed = speed; }
    GCurveEditorCurvesArea* getArea() const { return area; }

    APP_ACTION_FRAME()

protected:
    void setDragging(bool on);
    void repaint();
    /// The point as a frame and an exact value.
    long frameAt(CPoint point) const;
    double valueAt(CPoint point) const;
    /// Pixel tolerances as frames and value units (at least 1 each).
    CSize tolerance(int cx, int cy) const;
    /// Moves the view by the mouse's way from `from` to `to`.
    void pan(CPoint from, CPoint to);

    GAnimatableParameter* savedKey = nullptr;
    GAnimatableParameter* movedKey = nullptr;
    double savedValue = 0;
    CPoint lastPoint;
    bool dragging = false;
    bool panning = false;
    GCurveEditorCurvesArea* area = nullptr;
    long repeatSpeed = 1000;
    long idleCounter = 0;
};

/// Pan: the content follows the mouse.
class MoveCurveEditorContext : public AbstractCurveEditorContext
{
public:
    bool start_dragging(CPoint point) override;
    bool during_dragging(CPoint point) override;
    bool stop_dragging(CPoint point) override;
    int onSetCursor(CPoint point, GCurveEditorCurvesArea* area) override;
    APP_ACTION_FRAME_WITH_HELP()

private:
    CPoint dragPoint;
};

/// Zoom: dragging left or down widens the view, right or up narrows it.
class ZoomCurveEditorContext : public AbstractCurveEditorContext
{
public:
    bool start_dragging(CPoint point) override;
    bool during_dragging(CPoint point) override;
    bool stop_dragging(CPoint point) override;
    int onSetCursor(CPoint point, GCurveEditorCurvesArea* area) override;
    APP_ACTION_FRAME_WITH_HELP()

private:
    CPoint dragPoint;
};

/// Select: the key under the press becomes the editor's selection.
class SelectKeyContext : public AbstractCurveEditorContext
{
public:
    bool start_dragging(CPoint point) override;
    APP_ACTION_FRAME_WITH_HELP()
};

/// Draw: a stroke leaves a key on every listed channel at each sampled
/// frame and none between samples, as one undo entry; the right button
/// takes the stroke back.
class DrawKeysContext : public AbstractCurveEditorContext
{
public:
    DrawKeysContext() = default;
    DrawKeysContext(const DrawKeysContext& other);
    DrawKeysContext& operator=(const DrawKeysContext& other);
    /// Takes back a stroke still running.
    ~DrawKeysContext() override;

    bool activate() override;
    bool start_dragging(CPoint point) override;
    bool during_dragging(CPoint point) override;
    bool stop_dragging(CPoint point) override;
    bool cancel_dragging(CPoint point) override;
    int onSetCursor(CPoint point, GCurveEditorCurvesArea* area) override;
    APP_ACTION_FRAME_WITH_HELP()

private:
    long lastFrame = 0;
    ModifyTracksSetCommand* pendingCommand = nullptr;
};

/// Add: a key on the curve under the press, keeping the curve's shape.
class AddKeyContext : public AbstractCurveEditorContext
{
public:
    bool activate() override;
    bool start_dragging(CPoint point) override;
    bool during_dragging(CPoint point) override;
    bool stop_dragging(CPoint point) override;
    int onSetCursor(CPoint point, GCurveEditorCurvesArea* area) override;
    APP_ACTION_FRAME_WITH_HELP()

private:
    TrackServiceItem* itemUnder(CPoint point) const;
    int forbidden = 0;
};

/// Delete: a click on a key deletes it; a drag off any key deletes the
/// keys of the frames it spans on every channel.
class DelKeyContext : public AbstractCurveEditorContext
{
public:
    bool activate() override;
    bool start_dragging(CPoint point) override;
    bool during_dragging(CPoint point) override;
    bool stop_dragging(CPoint point) override;
    int onSetCursor(CPoint point, GCurveEditorCurvesArea* area) override;
    void onDraw(CDC* dc) override;
    APP_ACTION_FRAME_WITH_HELP()

private:
    TrackServiceItem* keyUnder(CPoint point, long& keyFrame) const;
    int regionMode = 1;
    CRect band;
};

/// Move: the key follows the mouse past keys in its way; one undo entry
/// puts it back with its value; the right button does so at once.
class MoveKeyContext : public AbstractCurveEditorContext
{
public:
    MoveKeyContext() = default;
    MoveKeyContext(const MoveKeyContext& other);
    MoveKeyContext& operator=(const MoveKeyContext& other);
    ~MoveKeyContext() override;

    bool activate() override;
    bool start_dragging(CPoint point) override;
    bool during_dragging(CPoint point) override;
    bool stop_dragging(CPoint point) override;
    bool cancel_dragging(CPoint point) override;
    int onSetCursor(CPoint point, GCurveEditorCurvesArea* area) override;
    APP_ACTION_FRAME_WITH_HELP()

private:
    TrackServiceItem* keyUnder(CPoint point, long& keyFrame) const;
    void forgetKeys();
    /// Whether the item is still listed; forgets it and its keys if not.
    bool itemListed();
    int forbidden = 1;
    TrackServiceItem* item = nullptr;
    long currentFrame = 0;
};
