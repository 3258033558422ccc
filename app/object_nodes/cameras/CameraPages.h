// The camera's property pages. Rendering (CCRenderDialog) and projection
// (ACViewportDialog) are table pages; output (CCPEOutputDialog), image
// composer (CCZBufferComposDialog) and location (ACPositionDialog) are
// written by hand. All are exported: the camera plug-ins reuse them.
#pragma once

#include "app/controls/PageControls.h"
#include "app/controls/TablePages.h"
#include "app/editor/PEPage.h"
#include "app/module/Forward.h"
#include "base/BitSet.h"
#include "base/GObject.h"
#include "gui/dialogs/GNumEdit.h"
#include "scene3d/cameras/CameraOutputFormat.h"
#include "scene3d/module/Forward.h"

#include <vector>

class GCallBackReason;

/// Paths longer than this are refused by the pages.
inline constexpr int kCameraPathLimit = 1024;

/// Dialog 14148: render type, size, pixel aspect, anti-aliasing and its
/// factor (enabled while "Anti-alias" is checked), fields, alpha, split.
class CCRenderDialog : public TablePEPage
{
    DECLARE_DYNAMIC(CCRenderDialog)
    DECLARE_MESSAGE_MAP()
public:
    explicit CCRenderDialog(CWnd* parent);
    static PageTable& Table();
    static PEPage* Make(CWnd* parent);
    /// The render types' names into the type list.
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;
};

/// Dialog 14149: the image writers the system knows as a check list, the
/// path of the selected one, its options, "Replace if exists" and "Frame as
/// ext.". Formats are matched with the camera's by their writer's class.
class CCPEOutputDialog : public PEPage
{
    DECLARE_DYNAMIC(CCPEOutputDialog)
    DECLARE_MESSAGE_MAP()
public:
    explicit CCPEOutputDialog(CWnd* parent);
    ~CCPEOutputDialog() override;

    /// The checks and paths (with clones of the writers) of the camera's
    /// formats whose writers the list has.
    void set_formats(const CameraOutputFormatList& formats);
    /// Copies of the checked formats, in list order.
    void get_formats(CameraOutputFormatList& out);
    const CameraOutputFormatList& formats() const { return m_formats; }
    int current_index() const { return m_current; }

    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;

    int replace = 0;
    int frame_as_ext = 0;

protected:
    void OnBitmapBrowse();
    void OnImageOptionsCall();
    void OnSelChangeFormats();
    void OnChkChangeFormats();
    void OnSetfocusFormats();
    void OnKillfocusFormats();

private:
    void put_to_dialog();
    void get_from_dialog();
    void update_controls_state();
    void create_command();
    void execute_command();
    BitSet list_checks();

    GCheckBoxCtrl m_frameAsExt;
    GCheckBoxCtrl m_replace;
    CButton m_browse;
    CCheckListBox m_list;
    GEditCtrl m_path;
    CButton m_options;
    int m_current = 0;
    CameraOutputFormatList m_formats;
    BitSet m_checked;
    CCheckListBoxCommand* m_pending = nullptr;
    bool m_bound = false;
};

/// Dialog 14150: no input picture, a static one or a series, its path and
/// "Browse...", which records the path (and, for pictures with depth
/// values, the input scale) as one undo step.
class CCZBufferComposDialog : public PEPage
{
    DECLARE_DYNAMIC(CCZBufferComposDialog)
    DECLARE_MESSAGE_MAP()
public:
    CCZBufferComposDialog(GEditorHandler* handler, CWnd* parent);
    ~CCZBufferComposDialog() override;
    void DoDataExchange(CDataExchange* dx) override;

    CString path;
    int input_kind = -1;

protected:
    void OnInputZbufferBrowse();
    void OnInputZbuffer();

private:
    void update_controls_state();

    GRadioButtonCtrl m_none;
    GRadioButtonCtrl m_static;
    GRadioButtonCtrl m_series;
    CButton m_browse;
    CEdit m_path;
    GEditorHandler* m_handler;
    bool m_bound = false;
};

/// What the location and projection pages share: the watched camera, the
/// refresh from its call-backs while the page is visible, and the lock of
/// their edits at idle time.
class CameraFollowingPage
{
public:
    virtual ~CameraFollowingPage() = default;
    /// Refreshes the page from its handler for the handler's object.
    void update_fields(Projector_Manager* object);
    void watch(Camera* camera);
    Camera* watched() const;

protected:
    /// The page this is, its handler, the edits that a lock disables.
    virtual PEPage& page() = 0;
    virtual std::vector<CWnd*> lockable_edits() = 0;
    /// At idle: the edits follow the camera's locked state.
    void follow_lock();
    static void OnProjectorChanged(GCallBackReason reason, void* info, void* data);
    static void OnObjectMoved(GCallBackReason reason, void* info, void* data);

    bool updating = false;

private:
    /// Only a visible page refreshes itself, on its own thread.
    void refresh_from(Projector_Manager* object);

    GPointer m_watched;
    bool m_lockedShown = false;
};

/// Dialog 14055: the projector's position and target, "Targeted" and "Show
/// cone"; follows the projector while it moves, locks with the camera.
class ACPositionDialog : public PEPage, public CameraFollowingPage
{
    DECLARE_DYNAMIC(ACPositionDialog)
    DECLARE_MESSAGE_MAP()
public:
    explicit ACPositionDialog(CWnd* parent);
    ~ACPositionDialog() override;
    void DoDataExchange(CDataExchange* dx) override;
    void idle() override;

    /// The six edits: position X, Y, Z, target X, Y, Z.
    CWnd& edit(int i);

    GDouble position_x, position_y, position_z;
    GDouble target_x, target_y, target_z;
    int show_cone = 0;
    int targeted = 0;

protected:
    void OnCheckTargeted();
    PEPage& page() override { return *this; }
    std::vector<CWnd*> lockable_edits() override;

private:
    GNumEditCtrl m_edits[6];
    CButton m_targeted;
    GCheckBoxCtrl m_showCone;
    bool m_bound = false;
};

/// Dialog 14056: roll and field of view in degrees, the height; the hidden
/// redraw mode and show-cone switch carry the camera's values through.
class ACViewportDialog : public TablePEPage, public CameraFollowingPage
{
    DECLARE_DYNAMIC(ACViewportDialog)
    DECLARE_MESSAGE_MAP()
public:
    explicit ACViewportDialog(CWnd* parent);
    ~ACViewportDialog() override;
    static PageTable& Table();
    static PEPage* Make(CWnd* parent);
    void idle() override;
    /// Sets while the base writes the controls.
    void write_controls();

protected:
    PEPage& page() override { return *this; }
    std::vector<CWnd*> lockable_edits() override;
};

/// Degrees per radian and radians per degree.
extern const double kCameraDegreesPerRadian;
extern const double kCameraRadiansPerDegree;
