// Interaction contexts and the context manager: exactly one context is
// current; contexts can remember the one before them and go back to it;
// background contexts get the left clicks the current one leaves; dragged
// objects go to the drag-and-drop context registered for their class. The
// manager is also the system's action manager.
#pragma once

#include "base/GClassRegistry.h"
#include "base/Geometry.h"
#include "platform/mfc/afxcmd.h"
#include "scene3d/actions/AbstractAction.h"
#include "scene3d/actions/ActionManager.h"
#include "scene3d/module/Forward.h"
#include "scene3d/viewbase/RendererType.h"

#include <vector>

class GEnhancedMenu;
class GRenderer;

class AbstractContext : public AbstractAction
{
public:
    enum AC_Style : unsigned long
    {
        AC_Backup = 1,
        AC_Transient = 2,
        AC_KeepOnVisibility = 4,
        AC_Redraw = 8,
    };

    AbstractContext() = default;
    ~AbstractContext() override;

    /// Activates the context (with redraw); true.
    bool activate() override;

    /// Becomes the current context, first remembering the present one when
    /// its style asks for it.
    virtual void make_current();
    /// The context stops being current.
    virtual void shut_down() {}
    virtual void set_style(unsigned long bits, bool on);
    virtual bool check_style(unsigned long bits) const { return (m_style & bits) != 0; }
    /// Remembers the current context (a transient one's own predecessor).
    virtual void BackupCurrentContext();
    /// Activates the remembered context.
    virtual void RestoreContext();
    virtual AbstractContext* getPreviousContext() const { return m_previous.get(); }
    /// The class of the context to fall back to.
    virtual GString getDefaultContext() const { return GString("SelectionContext"); }
    /// What the status line says while the context is current (how a
    /// drawing tool is used and how its drawing ends); empty for none.
    virtual GString status_prompt() const { return GString(); }
    /// The context's own drawing into a view port; the base draws nothing.
    virtual void do_draw(GRenderer&, RendererType) {}
    // Redraw requests through the manager.
    virtual void full_redraw(bool dragging);
    virtual void full_redraw_all(bool dragging);
    virtual void context_redraw(bool dragging);
    virtual void context_redraw_all(bool dragging);

    /// The key was down as the message being handled was given.
    static bool isShift();
    static bool isCtrl();
    static bool isAlt();

    G_DECLARE_META()

private:
    TGPointer<AbstractContext> m_previous;
    unsigned long m_style = 0;
};

/// A context that takes the mouse and keys of a view port and drags with
/// the left or middle button. It is a command target as well: commands of
/// its view port reach its message map while it is current.
class AbstractDraggingContext : public CCmdTarget, public AbstractContext
{
public:
    AbstractDraggingContext();
    ~AbstractDraggingContext() override;

    virtual void onKeyDown(unsigned key, unsigned repeat, unsigned flags, WorldViewPort* port);
    virtual void onKeyUp(unsigned key, unsigned repeat, unsigned flags, WorldViewPort* port);
    virtual void onMouseMove(unsigned flags, GPoint point, WorldViewPort* port);
    /// True when the click was taken: it cancels a drag or starts one.
    virtual bool onLButtonDown(unsigned flags, GPoint point, WorldViewPort* port);
    virtual void onLButtonUp(unsigned flags, GPoint point, WorldViewPort* port);
    virtual void onLButtonDblClk(unsigned flags, GPoint point, WorldViewPort* port);
    virtual void onRButtonDown(unsigned flags, GPoint point, WorldViewPort* port);
    virtual void onRButtonUp(unsigned flags, GPoint point, WorldViewPort* port);
    virtual void onRButtonDblClk(unsigned flags, GPoint point, WorldViewPort* port);
    virtual bool onMButtonDown(unsigned flags, GPoint point, WorldViewPort* port);
    virtual void onMButtonUp(unsigned flags, GPoint point, WorldViewPort* port);
    virtual void onMButtonDblClk(unsigned flags, GPoint point, WorldViewPort* port);
    virtual void onMouseWheel(unsigned flags, short delta, GPoint point, WorldViewPort* port);

    /// No modifier, Shift alone or Ctrl alone.
    virtual bool isReservedKeys();
    /// False for a locked view port or one whose renderer type is above
    /// getMaxRendererType().
    virtual bool preTranslateEvent(WorldViewPort* port);
    virtual RendererType getMaxRendererType() const { return getMaxEditingRendererType(); }
    /// While dragging, the drag step and true.
    virtual bool during_edit_draging(const GPoint& point);
    virtual bool during_dragging(const GPoint&) { return false; }
    virtual void onSetCursor(const GPoint&) {}
    virtual bool stop_dragging(const GPoint& point);
    /// Refused unless isReservedKeys(); remembers the start point and
    /// captures the mouse for the view port.
    virtual bool start_dragging(const GPoint& point);
    virtual bool cancel_dragging(const GPoint& point);
    virtual bool right_button(const GPoint& point);
    virtual void set_viewport(WorldViewPort* port);
    virtual WorldViewPort* get_viewport() const;
    virtual void run_right_button_menu(const GPoint&) {}
    /// Lets the context change a menu; the base does not.
    virtual bool modify_menu(GEnhancedMenu*) { return false; }
    virtual void setDragging(bool on) { m_dragging = on; }

    bool isDragging() const { return m_dragging; }
    int getDragButton() const { return m_dragButton; }
    const GPoint& getStartPoint() const { return m_startPoint; }
    const GPoint& getLastPoint() const { return m_lastPoint; }
    void setLastPoint(const GPoint& point) { m_lastPoint = point; }
    static RendererType getMaxEditingRendererType() { return RendererType::Wireframe; }
    /// The view port is being destroyed: no context keeps it.
    static void ViewportDestroyed(WorldViewPort* port);

    G_DECLARE_META()

private:
    bool m_dragging = false;
    WorldViewPort* m_viewport = nullptr; // cleared when the view port goes
    int m_dragButton = 0;
    GPoint m_lastPoint;
    GPoint m_startPoint;
};

/// A context that takes objects dragged onto a view port.
class AbstractDragDropContext : public AbstractContext
{
public:
    /// The drop effect for the dragged object; the base takes no drop.
    virtual int onDragOver(void* data, unsigned keyState, const GPoint& point, GObject* object)
    {
        return 0;
    }
    virtual int onDrop(void* data, unsigned keyState, const GPoint& point, GObject* object)
    {
        return 1;
    }
    /// The drag has left the object without a drop.
    virtual void onDragLeave(GObject* object) {}
    G_DECLARE_META()
};

class ContextManager : public ActionManager
{
public:
    ContextManager();
    ~ContextManager() override;

    /// The actions, the background contexts, then "SelectionContext".
    void Init() override;
    /// "SelectionContext" again.
    void Reset() override;

    virtual void collect_contexts();
    /// The selection changed from `old_selection`: the current context stays
    /// for one object of the same class as before, else its default context
    /// takes over. Both are defined beside the selection, which they read
    /// (selection/SelectionContexts.cpp).
    virtual void selection_changed(const SelectorItemList& old_selection, bool flag);
    virtual void visibility_changed();
    /// False while a rendering runs or without a context; else the
    /// context's own answer.
    virtual bool preTranslateEvent(AbstractDraggingContext* context, WorldViewPort* port);
    /// View-port events go to the current context when it is a dragging
    /// context that accepts them, after it was given the view port.
    virtual void onKeyDown(unsigned key, unsigned repeat, unsigned flags, WorldViewPort* port);
    /// The context keeps the view port it had before the move.
    virtual void onMouseMove(unsigned flags, GPoint point, WorldViewPort* port);
    /// A click the current context does not take goes to the first
    /// background context that takes it, which becomes current.
    virtual void onLButtonDown(unsigned flags, GPoint point, WorldViewPort* port);
    virtual void onLButtonUp(unsigned flags, GPoint point, WorldViewPort* port);
    virtual void onLButtonDblClk(unsigned flags, GPoint point, WorldViewPort* port);
    virtual void onRButtonDown(unsigned flags, GPoint point, WorldViewPort* port);
    virtual void onRButtonUp(unsigned flags, GPoint point, WorldViewPort* port);
    virtual void onRButtonDblClk(unsigned flags, GPoint point, WorldViewPort* port);
    virtual void onMButtonDown(unsigned flags, GPoint point, WorldViewPort* port);
    virtual void onMButtonUp(unsigned flags, GPoint point, WorldViewPort* port);
    virtual void onMButtonDblClk(unsigned flags, GPoint point, WorldViewPort* port);
    /// 1 when the wheel reached the context, else 0.
    virtual int onMouseWheel(unsigned flags, short delta, GPoint point, WorldViewPort* port);
    /// The context chooses the cursor (1); else the arrow is set (0).
    virtual int onSetCursor(GPoint point, WorldViewPort* port);
    /// The command goes through the context's message map; 0 when it does
    /// not reach the context or nothing handles it.
    virtual int onCmdMsg(unsigned id, int code, void* extra, AFX_CMDHANDLERINFO* info,
                         WorldViewPort* port);
    /// The drop goes to the drag-and-drop context of the dragged object.
    virtual int onDragOver(void* data, unsigned keyState, const GPoint& point, GObject* object);
    virtual int onDrop(void* data, unsigned keyState, const GPoint& point, GObject* object);
    virtual void onDragLeave(GObject* object);

    /// The action bound to the key with the modifiers held now is activated;
    /// false when the key has none.
    virtual bool processShortcut(unsigned key, unsigned repeat = 0, int flags = 0,
                                 void* data = nullptr);

    /// Redraw requests of the view ports: the back buffer (mask 12), the
    /// scene and the contexts' drawings (48) or the drawings alone (32), of
    /// the first view port or of all.
    virtual void RedrawBackbuffer();
    virtual void RedrawBackbufferAll();
    virtual void FullRedraw(bool dragging);
    virtual void FullRedrawAll(bool dragging);
    virtual void ContextRedraw(bool dragging);
    virtual void ContextRedrawAll(bool dragging);
    /// Nothing for no or a locked view port, or a mask without a drawing
    /// bit; a view port that needs its scene redrawn gets a full redraw
    /// (0x100); 0x40 marks a redraw while dragging.
    virtual void mask_redraw(WorldViewPort* port, unsigned long mask, bool dragging);
    virtual void MaskRedrawAll(unsigned long mask, bool dragging);
    /// All view ports with mask bit 1, else the first one.
    virtual void MaskRedraw(unsigned long mask, bool dragging);
    /// The current context draws into the view port; a dragging context
    /// sees that view port as its own while it draws.
    virtual void do_draw(GRenderer& renderer, RendererType type, WorldViewPort* port);

    /// Nothing for a disabled context; otherwise the current context is
    /// shut down and this one made current. A missing context changes
    /// nothing.
    void activate_context(AbstractContext* context, bool redraw);
    void activate_context(const GString& class_name, bool redraw);

    long background_count() const { return long(m_background.size()); }
    AbstractContext* background_at(long i) const { return m_background[size_t(i)]; }

    /// The system's manager: the action manager when it is a context manager.
    static ContextManager* Get();
    static AbstractContext* GetCurrentContext();
    static const GMetaClass* SelectAbstractDragDropContextFor(const GMetaClass* objectClass);
    static AbstractDragDropContext* GetAbstractDragDropContextFor(const GMetaClass* objectClass);
    static AbstractDragDropContext* GetAbstractDragDropContextFor(const GObject* object);
    /// The registry of the drag-and-drop contexts by dropped object class.
    static GClassRegistry& DragDropRegistry();

    G_DECLARE_META()

private:
    friend class AbstractContext;
    /// The current dragging context, given the view port, when it accepts
    /// events from it; else null.
    AbstractDraggingContext* route(WorldViewPort* port);
    std::vector<AbstractContext*> m_background;
    static TGPointer<AbstractContext> CurrentContext;
};

/// Declares the drag-and-drop context (first) of a dropped object class.
using AbstractDragDropContextRegistrator = GClassRegistrator<&ContextManager::DragDropRegistry>;
extern template class GClassRegistrator<&ContextManager::DragDropRegistry>;

/// A rule table row: a dropped class and its kind (0 accept, 1 accept with
/// the extended rules, 2 refuse); a row with a null class ends the table.
struct AcceptDropTable
{
    const GMetaClass* meta;
    int kind;
};

/// The drop rules of a contents class.
class AcceptDropMeta
{
public:
    enum CouldAcceptType
    {
        Refused = 0,
        Accepted = 1,
        NoRule = 2
    };

    AcceptDropMeta(const GMetaClass* contents, const AcceptDropTable* table);
    ~AcceptDropMeta();
    AcceptDropMeta(const AcceptDropMeta&) = delete;
    AcceptDropMeta& operator=(const AcceptDropMeta&) = delete;

    /// The first row that matches the dropped class (or a base of it).
    CouldAcceptType can_accept(const GMetaClass* dropped, bool extended) const;
    /// The derivation steps to the nearest accepting row when it is nearer
    /// than every refusing row, else 0xFFFFFFFF.
    unsigned distance_to(const GMetaClass* dropped, bool extended) const;
    const GMetaClass* get_contents_metaclass() const { return m_contents; }

    /// The rules of a contents class, or null.
    static const AcceptDropMeta* Find(const GMetaClass* contents);

private:
    const GMetaClass* m_contents;
    const AcceptDropTable* m_table;
};
