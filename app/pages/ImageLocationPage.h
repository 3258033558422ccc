// The page that edits one picture reference (a PixelMapLocation): a
// picture file, a numbered sequence of files, a movie or a picture in
// memory, with the current frame of a sequence. It shows the picture, its
// name and, for sequences, the number of frames, the current frame and a
// loop switch; a new file or sequence, a picture dropped from another page
// or the library, a file dropped from the desktop, a step to another frame
// and the removal of the picture are undoable steps
// (ImageLocationPEPageCommand). Save writes the picture to a file and
// Reload reads the current frame from disk again.
//
// Handlers make the page on dialog 14015, fill it with set_map_location
// (and from_track_to_dialog) and read it back with get_map_location (and
// from_dialog_to_track).
//
// `ImageLocationPEPage` (dialog 14015) edits one `PixelMapLocation` for the texture, bump,
// flip-board, land and background handlers and the plug-ins. The frame controls show for two or
// more frames; Remove and Save need a frame, Reload a current frame on disk; the alpha checks show
// only when the handler asks and are enabled for a 32-bit picture.
//
// A chosen file, a numbered file whose sequence the user declined (then that file alone), a frame
// step of the scroll bar, a picture dragged from another window (a `PixelMapLocationDraggedObject`;
// the page's own drag is refused on it), a file dropped from the desktop (a link followed to its
// target) and Remove are each one `ImageLocationPEPageCommand`, which brings the recorded object
// and its node back, puts the location in and lets the handler read the page.
//
// The background picture filter shows it on its node "Background Picture"
// (`app/object_nodes/cameras/BackgroundHandlers.h`), with the table page of its depth,
// transparency, switches and key colour on "Background Options", a node made anew at every rebuild.
//
// The image-location page (`ImageLocationPEPage`: one picture, sequence or movie with its current
// frame, files chosen or dropped, pictures dragged between pages), its undoable step
// (`ImageLocationPEPageCommand`) and the dragged location (`PixelMapLocationDraggedObject`).
#pragma once

#include "app/controls/ControlCommands.h"
#include "app/controls/PageControls.h"
#include "app/editor/PEPage.h"
#include "gui/dialogs/GPixelMapView.h"
#include "gui/responders/GMover.h"
#include "gui/responders/GWndDropTarget.h"
#include "image/PixelMapLocation.h"
#include "platform/shellapi.h"

class GObjectPlace;
class PixelMapLocationAnimationTrack;

class ImageLocationPEPage : public PEPage, public GWndDropTarget
{
    DECLARE_DYNAMIC(ImageLocationPEPage)
    DECLARE_MESSAGE_MAP()
public:
    explicit ImageLocationPEPage(CWnd* parent);
    ~ImageLocationPEPage() override;
    /// A page created on dialog 14015, or null.
    static ImageLocationPEPage* Make(CWnd* parent);

    /// A copy of the location, shown.
    void set_map_location(const PixelMapLocation& location);
    const PixelMapLocation& get_map_location() const { return m_location; }
    /// An empty name empties the location; else the sequence of that one
    /// file, shown.
    void set_filename(const char* name);
    /// The location's first file, or empty.
    GString get_filename() const;
    void show_alpha_ctrls(bool show) { m_showAlpha = show; }
    bool show_alpha_ctrls() const { return m_showAlpha; }
    /// The loop switch shows whether the track loops.
    void from_track_to_dialog(PixelMapLocationAnimationTrack& track);
    /// The track gets a looping or a linear interpolator by the switch.
    void from_dialog_to_track(PixelMapLocationAnimationTrack& track);

    /// Makes `location` (at `index`; -1 keeps its own) the page's through
    /// an undoable step; false when the step failed.
    bool change_location(const PixelMapLocation& location, int index);
    /// The shown location at another frame, as one step; false when the
    /// frame is the current one.
    bool change_frame(long index);

    /// The values of the controls.
    CString m_name;
    int m_loop = 0;
    long m_index = 0;
    long m_count = 0;
    int m_useAlpha = 0;
    int m_invertAlpha = 0;

    GPixelMapView& picture_view() { return m_view; }
    /// The name edit (14081), which handlers bind to the picture track.
    CEdit& name_edit() { return m_nameEdit; }
    /// The place of the current frame of a disk sequence, else an empty one.
    GObjectPlace current_map_place() const;
    /// The values and the controls from the location.
    void update_dialog();
    void update_controls_state();

    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;
    void OnCallFileDlg();
    void OnHScroll(UINT code, UINT pos, CScrollBar* bar);
    /// The first file (a link: its target) and the sequence it belongs to,
    /// as one undoable step.
    void OnDropFiles(HDROP files);
    void OnMapClicked();
    void OnRemoveMap();
    void OnSaveMap();
    void OnReloadMap();
    /// Copy for a mover of another window that carries a picture location.
    DROPEFFECT OnDragOver(COleDataObject* data, DWORD keyState, CPoint point) override;
    DROPEFFECT OnDragEnter(COleDataObject* data, DWORD keyState, CPoint point) override;
    BOOL OnDrop(COleDataObject* data, DROPEFFECT effect, CPoint point) override;
    /// The file dropped, taken as OnDropFiles takes it.
    void drop_file(const char* path);

    G_DECLARE_RTTI()

private:
    PixelMapLocation m_location;
    bool m_showAlpha = false;
    GPixelMapView m_view;
    CScrollBar m_frames;
    CEdit m_nameEdit;
    GCheckBoxCtrl m_loopBox, m_useAlphaBox, m_invertAlphaBox;
    bool m_bound = false;
};

/// A change of the page's picture: the location and frame before and
/// after. Undo and redo bring the recorded page back, put the location in
/// and let its handler read the page.
class ImageLocationPEPageCommand : public GeneralControlCommand
{
public:
    ImageLocationPEPageCommand();
    ImageLocationPEPageCommand(const ImageLocationPEPageCommand& other);
    ImageLocationPEPageCommand& operator=(const ImageLocationPEPageCommand& other);
    ~ImageLocationPEPageCommand() override;

    void set_prev_map_location(const PixelMapLocation& location) { m_prev = location; }
    void set_curr_map_location(const PixelMapLocation& location) { m_curr = location; }
    void set_prev_pos(int index) { m_prevIndex = index; }
    void set_curr_pos(int index) { m_currIndex = index; }

    bool execute_command() override;
    bool Undo() override;
    bool Redo() override;
    /// The recorded page again, the location at the frame (one inside the
    /// sequence), the handler's reading, the controls; false when any fails.
    bool set_map_location(PixelMapLocation& location, int index);

    APP_ACTION_FRAME()

private:
    PixelMapLocation m_prev, m_curr;
    int m_prevIndex = -1;
    int m_currIndex = -1;
};

/// A picture location carried by a drag, named after it.
class PixelMapLocationDraggedObject : public DraggedObject
{
public:
    explicit PixelMapLocationDraggedObject(const PixelMapLocation& location);
    /// The base's fields, the location and the text, each copied.
    PixelMapLocationDraggedObject(const PixelMapLocationDraggedObject& other);
    PixelMapLocationDraggedObject& operator=(const PixelMapLocationDraggedObject& other);
    ~PixelMapLocationDraggedObject() override;

    const PixelMapLocation& get_location() const { return m_location; }
    /// A text that travels with the location.
    const GString& get_text() const { return m_text; }
    void set_text(const GString& text) { m_text = text; }

    const GMetaClass* get_object_class_id() override;
    /// A copy of the current picture, or null.
    PixelMap* get_icon() override;

    static const type_info gTypeInfo_;
    const type_info& getTypeInfo_() const override { return gTypeInfo_; }
    void* cast_to_(const type_info& type) const override;

protected:
    GObject* get_pointer() override;
    GObject* copy_object() override;

private:
    PixelMapLocation m_location;
    GString m_text;
};
