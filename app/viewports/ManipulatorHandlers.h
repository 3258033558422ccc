// The "Manipulator" branch of the property editor: numbers typed instead of
// dragged. Its node (ManipulatorHandler) lists the move, scale, rotate,
// pivot and height pages of a scene object and turns the editor to the
// page of the mode the view ports' manipulators switch to; the variant for
// the manipulator itself (ManipulatorEditorHandler) adds the mode, accept
// and cancel commands. The move, scale and rotate pages share one page
// class (ManipulatorPEPage) that refills itself while the object is
// dragged. Lengths on the pages are display units (scene value divided by
// the view scale), angles degrees.
//
// The static matrix builders of ScaleHandler and RotationHandler make the
// location matrix for a typed size or rotation about the object's pivot;
// editors of scale and rotation curves build their matrices with them too.
//
// `ManipulatorHandler` is the "Manipulator" node of a scene object (move, scale, rotate, pivot and
// height below it; the height handler, which shows the landing page of
// `app/object_nodes/LandingHandlerDlg.h`, is built by class name); it listens to the manipulators'
// mode changes and turns the editor showing it to that mode's page. `ManipulatorEditorHandler`,
// registered for `Manipulator`, adds the mode, accept and cancel commands (37065 ... 37073).
//
// Move, scale and rotate share `ManipulatorPEPage` (templates 14163, 14059, 14060: three values,
// three steps shown only on the manipulator's own pages, the angle), which refills itself on every
// matrix change of its object; while a drag holds the mouse the refill only shows values, and the
// scale range (1e-9 ... 1e30) and the zero-axis warning run on the refill after it. Values are
// display units (scene value / `GSUSInfo::GetViewScale`), positions and heights global
// (`CommonManipulatorContext::ParentGlobal`); typed steps are stored before the new matrix refills
// the page. `ScaleHandler::GetNewLocMatr` sizes the global box edges about the pivot keeping the
// rotation; `RotationHandler::GetNewLocMatr` replaces (or adds to) the rotation about the pivot in
// the parent's frame, a whole number of turns becoming 8e-5 rad. The first fill of a manipulator's
// move page posts the switch to the mode's page (a hidden window delivers it after the editor has
// finished building the page).
#pragma once

#include "app/controls/PageControls.h"
#include "app/editor/GEditorHandler.h"
#include "app/editor/PEPage.h"
#include "base/CallBack.h"
#include "base/GString.h"
#include "gui/dialogs/GBitmapStretcher.h"
#include "math/Matrix3D.h"
#include "math/Vector3D.h"
#include "scene3d/module/Forward.h"

class GBox;

class ManipulatorHandler : public GEditorHandler
{
public:
    /// Listens to the manipulators' mode changes while it lives.
    ManipulatorHandler();
    ~ManipulatorHandler() override;

    /// A page with the caption "Manipulator" only.
    PEPage* get_editor(CWnd* parent) override;
    /// Keeps scene objects only.
    void set_object(GObject* object) override;
    /// Move, scale, rotate, pivot and height, in this order.
    void collect_subnodes(GEditorHandlerCollection& children) override;

    GEditorHandler* get_shift_handler();
    GEditorHandler* get_scale_handler();
    GEditorHandler* get_rotation_handler();
    /// The editor that shows this handler turns to the page of the mode
    /// (1074 rotate, 1075 scale, 18001 move); other modes do nothing.
    void switch_mode(long mode);

    G_DECLARE_META()

private:
    static void OnRegimeChanged(GCallBackReason reason, void* info, void* data);
    bool m_switching = false;
};

/// The branch for the manipulator itself, with its mode, accept and cancel
/// commands.
class ManipulatorEditorHandler : public ManipulatorHandler
{
public:
    void OnMove();
    void OnRotate();
    void OnScale();
    void OnAccept();
    void OnCancel();
    void OnUpdateMove(CCmdUI* ui);
    void OnUpdateRotate(CCmdUI* ui);
    void OnUpdateScale(CCmdUI* ui);

    G_DECLARE_META()
    DECLARE_MESSAGE_MAP()

private:
    void update_mode(CCmdUI* ui, unsigned maskBits, unsigned long regime);
};

/// The base of the move, scale, rotate and height pages' handlers. Its
/// pages show the manipulator's key steps only on the manipulator's own
/// pages.
class ManipulatorPropertyHandler : public CopyPasteHandler
{
public:
    void set_object(GObject* object) override;
    /// The page on get_ID with the picture get_bitmap_name; on the
    /// manipulator's own page the manipulator takes the page's mode, on
    /// any other the step row is hidden.
    PEPage* get_editor(CWnd* parent) override;
    /// The three value fields (and the angle) on the position track (the
    /// move page) or on the rotation and scale track.
    void map_controls_to_tracks(PEPage& page) override;

    virtual unsigned get_ID() const = 0;
    virtual GString get_bitmap_name() const { return GString(); }
    virtual void update_manipulator_mode() = 0;

    /// Gives the object the matrix when a bound field changed.
    void update_and_redraw_object(PEPage& page, const Matrix3D& matrix);

protected:
    G3D_Object* edited() const;
    /// The object whose tracks and matrix the page shows: the manipulated
    /// object on a manipulator's page.
    G3D_Object* placed() const;
};

/// The page of the move, scale and rotate handlers.
class ManipulatorPEPage : public PEPage
{
    DECLARE_MESSAGE_MAP()
public:
    enum Value
    {
        X = 0,
        Y,
        Z,
        StepX,
        StepY,
        StepZ,
        Angle,
        ValueCount
    };

    /// Follows the objects' matrix changes while it lives.
    ManipulatorPEPage(GEditorHandler* handler, CWnd* parent);
    ~ManipulatorPEPage() override;

    GEditorHandler* handler() const { return m_owner.get(); }
    /// Refills the page from the handler's object, unless it is busy.
    void update_fields(GObject* object);
    /// The vector of the three value fields made of length 1.
    void normalize();
    void OnValueChanged() {}

    GDouble values[ValueCount];
    int busy = 0;
    GString bitmap_name = "MoveManipulator.bmp";

protected:
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;
    void PostNcDestroy() override;

private:
    static void OnMatrixChanged(GCallBackReason reason, void* info, void* data);

    TGPointer<GEditorHandler> m_owner;
    GNumEditCtrl m_edits[ValueCount];
    GBitmapStretcher m_picture;
    bool m_refilling = false;
};

class ShiftHandler : public ManipulatorPropertyHandler
{
public:
    unsigned get_ID() const override;
    GString get_bitmap_name() const override { return GString("MoveManipulator.bmp"); }
    /// Moving, but not on the page's first showing.
    void update_manipulator_mode() override;
    /// The global position and the move steps in display units.
    void set_data(PEPage& page) override;
    /// The typed global position as the object's local shift.
    int get_data(PEPage& page) override;
    /// X, Y and Z of the placed object's position track.
    void map_tracks_to_dividers(TrackServiceCollection* tracks) override;

    G_DECLARE_META()

private:
    bool m_firstDisplay = true;
};

class ScaleHandler : public ManipulatorPropertyHandler
{
public:
    unsigned get_ID() const override;
    GString get_bitmap_name() const override { return GString("ScaleManipulator.bmp"); }
    void update_manipulator_mode() override;
    /// The global size along the box's edges and the scale steps.
    void set_data(PEPage& page) override;
    /// The typed size about the pivot, the rotation kept.
    int get_data(PEPage& page) override;
    /// The sizes X, Y and Z of the object's rotation-and-scale track.
    void map_tracks_to_dividers(TrackServiceCollection* tracks) override;

    /// The lengths of the object's box edges in global coordinates, each
    /// at least kMinLength.
    static Vector3D GetSize(G3D_Object& object);
    static Matrix3D GetNewLocMatr(G3D_Object& object, const Vector3D& size);
    /// The location matrix whose global extent along the edges of `box`
    /// is `size`, scaled about `centre` and keeping the rotation of `local`
    /// and the shift `shift`.
    static Matrix3D GetNewLocMatr(const Matrix3D& local, const Vector3D& size, const GBox& box,
                                  const Vector3D& centre, const Vector3D& shift);
    /// The floor of sizes and edges, against division by zero.
    static constexpr double kMinLength = 1e-10;

    G_DECLARE_META()
};

class RotationHandler : public ManipulatorPropertyHandler
{
public:
    unsigned get_ID() const override;
    GString get_bitmap_name() const override { return GString("RotateManipulator.bmp"); }
    void update_manipulator_mode() override;
    /// The rotation as an axis ((0, 0, 1) without one) and degrees.
    void set_data(PEPage& page) override;
    /// The typed axis and angle replace the rotation about the pivot.
    int get_data(PEPage& page) override;

    static Matrix3D GetNewLocMatr(G3D_Object& object, const Vector3D& axis, double angle,
                                  bool absolute);
    /// The rotation by `angle` (radians) about `axis` through the pivot
    /// `centre` replacing (absolute) or added to that of `local`. A whole
    /// number of turns becomes kWholeTurnAngle more.
    static Matrix3D GetNewLocMatr(const Matrix3D& local, const Vector3D& axis, double angle,
                                  const Vector3D& centre, bool absolute);
    static constexpr double kWholeTurnAngle = 8e-5;

    G_DECLARE_META()
};
