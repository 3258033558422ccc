// The property editor's node of a trajectory edit: the page of one key of
// the edited path (its frame, position, tension, continuity, bias and
// ease), Accept and Cancel of the edit, and the manipulator that keeps the
// path drawn while it is moved.
#pragma once

#include "app/controls/PageControls.h"
#include "app/editor/CWndValue.h"
#include "app/editor/PEPage.h"
#include "app/module/Forward.h"
#include "app/object_nodes/ObjectHandlers.h"
#include "gui/dialogs/GNumEdit.h"
#include "scene3d/editing/Manipulator.h"
#include "scene3d/module/Forward.h"

/// The nine edits of the vector-track dialog, which the trajectory pages of
/// plug-ins share.
struct VectorTrackEdits
{
    /// Binds each edit to its item of the dialog.
    void bind_edits(CDataExchange* dx);
    /// Tension, continuity and bias enabled with a key shown on a Hermite
    /// spline track only.
    void enable_tcb(GAnimationTrack* track, bool shown);

    GNumEditCtrl m_zEdit, m_yEdit, m_xEdit, m_keyEdit, m_easeToEdit, m_easeFromEdit;
    GNumEditCtrl m_tensionEdit, m_continuityEdit, m_biasEdit;
};

/// "Track of" the object's label; without an object the caption stays.
void TrackOfCaption(CString& caption, G3D_Object* object);

class VectorTrackPage : public PEPage, public VectorTrackEdits
{
    DECLARE_DYNAMIC(VectorTrackPage)
    DECLARE_MESSAGE_MAP()
public:
    explicit VectorTrackPage(CWnd* parent);
    ~VectorTrackPage() override;

    /// The edit track, whatever the control; null without a handler.
    GAnimationTrack* get_active_track(CWnd* control) override;
    /// After the base: a pending apply runs, unless only the key field
    /// lost the focus and still shows the key.
    void idle() override;

    /// The nine edits read in the order key, X, Y, Z, tension, continuity,
    /// bias, ease to, ease from.
    void take_snapshot(CWndValueList& out);
    void set_page_handler(VTEHandler* handler);
    VTEHandler* page_handler() const;

    void OnKeyKillFocus();
    void OnFieldKillFocus();

    // The snapshot's places of the values.
    enum SnapshotIndex
    {
        SnapKey = 0,
        SnapX,
        SnapY,
        SnapZ,
        SnapTension,
        SnapContinuity,
        SnapBias,
        SnapEaseTo,
        SnapEaseFrom,
        SnapCount
    };

    GDouble m_bias = 0, m_continuity = 0, m_easeFrom = 0, m_easeTo = 0;
    int m_frame = 0;
    int m_key = -1;
    GDouble m_tension = 0, m_x = 0, m_y = 0, m_z = 0;
    int m_shownKey = -1;
    CWndValueList m_stored;
    int m_keyCount = 0;
    bool m_applyPending = false;
    bool m_keyOnly = false;

protected:
    /// Loading enables the page with a key shown, and the TCB edits on a
    /// Hermite spline track only.
    void DoDataExchange(CDataExchange* dx) override;

private:
    void focus_left(bool keyOnly);
    static void EditorCall(GCallBackReason reason, void* info, void* data);

    TGPointer<VTEHandler> m_handler;
};

class VTEHandler : public ModifyObjectHandler
{
public:
    PEPage* get_editor(CWnd* parent) override;
    /// The shown key's changed values into the track, the typed key made
    /// current; see the page.
    int get_data(PEPage& page) override;
    void set_data(PEPage& page) override;
    /// "Track of" the edited object's name.
    void modify_caption(CString& caption) override;
    /// The editor; its edit track becomes the current track.
    void set_object(GObject* object) override;
    void collect_subnodes(GEditorHandlerCollection&) override {}

    VectorTrackEditor* get_object();
    VectorEditTrack* get_track();

    void OnUpdate3DOCopy(CCmdUI* ui);
    void OnUpdate3DODelete(CCmdUI* ui);
    void OnUpdatePositionTrackEdit(CCmdUI* ui);
    /// The edited path goes to the object; the editor goes; the object is
    /// selected.
    void OnAcceptEdit();
    /// The editor goes and the object, with its old path, is selected.
    void OnCancelEdit();

    G_DECLARE_META()
    DECLARE_MESSAGE_MAP()

protected:
    Manipulator* construct_Manip(G3D_Object* object) override;

private:
    void end_edit(bool accept);
};

/// A manipulator that draws its object too: the path of a trajectory
/// edit, dimmed, stays in view while it moves.
class ObjectDraw_Manipulator : public Manipulator
{
public:
    /// The dimmed intensity of a path under the manipulator.
    static constexpr unsigned char kDimmedPath = 128;

    ObjectDraw_Manipulator(G3D_Object* object, bool drag_flag) : Manipulator(object, drag_flag) {}
    ObjectDraw_Manipulator(const GBox& box, bool drag_flag) : Manipulator(box, drag_flag) {}
    explicit ObjectDraw_Manipulator(StreamableInit init) : Manipulator(init) {}

    void draw(GRenderer& renderer, RendererType type) override;

    G_DECLARE_META()
};
