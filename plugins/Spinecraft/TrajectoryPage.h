// The property-editor node of a trajectory line: a page that shows one key
// of the tracked object's location track (its index and frame, the
// object's world position there, tension, continuity, bias and ease) on
// the application's vector-track dialog, and the "Trajectory" tool bar of
// the key contexts. A changed key becomes one ChangeTrajectoryCommand.
#pragma once

#include "app/controls/PageControls.h"
#include "app/editor/GEditorHandler.h"
#include "app/editor/PEPage.h"
#include "app/module/Forward.h"
#include "app/object_nodes/VTEHandler.h"
#include "gui/dialogs/GNumEdit.h"

class TrackSkeleton;
class TrajectoryEditorHandler;

class TrajectoryPage : public PEPage, public VectorTrackEdits
{
    DECLARE_DYNAMIC(TrajectoryPage)
    DECLARE_MESSAGE_MAP()
public:
    explicit TrajectoryPage(CWnd* parent);
    ~TrajectoryPage() override;

    /// The tracked object's location track; null without one.
    GAnimationTrack* get_active_track(CWnd* control) override;
    /// Another key typed: its frame and position are shown at once; an
    /// index past the last key is replaced by the last.
    void OnKeyChanged();

    void set_page_handler(TrajectoryEditorHandler* handler);
    TrajectoryEditorHandler* page_handler() const;

    GDouble m_bias = 0, m_continuity = 0, m_easeFrom = 0, m_easeTo = 0, m_key = -1;
    GDouble m_tension = 0, m_x = 0, m_y = 0, m_z = 0;
    long m_frame = 0;
    int m_keyCount = 0;
    int m_currentKey = 0;

protected:
    /// Loading enables the page for a key index of 0 or more, and the TCB
    /// edits on a Hermite spline track only.
    void DoDataExchange(CDataExchange* dx) override;

private:
    TGPointer<TrajectoryEditorHandler> m_handler;
};

class TrajectoryEditorHandler : public GEditorHandler
{
public:
    /// A trajectory line becomes the object and its track the current one.
    void set_object(GObject* object) override;
    PEPage* get_editor(CWnd* parent) override;
    /// The "Trajectory" tool bar of the three key contexts.
    void load_toolbar(GToolBarLoader& loader) override;
    void set_data(PEPage& page) override;
    /// A changed key becomes one undo step; 0 when the page is refused.
    int get_data(PEPage& page) override;
    /// "Track of" the tracked object's label.
    void modify_caption(CString& caption) override;
    void collect_subnodes(GEditorHandlerCollection&) override {}

    TrackSkeleton* get_track_skeleton();

    G_DECLARE_META()
    DECLARE_MESSAGE_MAP()
};
