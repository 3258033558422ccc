// The pivot page of a scene object: the point about which it rotates and
// scales and along which its path is interpolated, chosen among the centre
// of its box, the centre of the box's bottom, the origin of its own frame
// or a typed global point (in display units); and whether its trajectory
// is drawn. A pivot moved elsewhere shows on the open page at once.
//
// `SetCenterHandler` with `CPESetCenterDialog` (14180) picks the box centre, the bottom centre, the
// origin or a typed global point and finds the matching choice on every refill.
#pragma once

#include "app/controls/PageControls.h"
#include "app/editor/GEditorHandler.h"
#include "app/editor/PEPage.h"
#include "base/CallBack.h"
#include "gui/dialogs/GNumEdit.h"
#include "math/Vector3D.h"
#include "scene3d/module/Forward.h"

class SetCenterHandler : public CopyPasteHandler
{
public:
    /// Keeps scene objects only.
    void set_object(GObject* object) override;
    PEPage* get_editor(CWnd* parent) override;
    /// The four candidates and the choice that matches the pivot.
    void set_data(PEPage& page) override;
    /// The chosen pivot, when the choice or the typed point changed.
    int get_data(PEPage& page) override;

    G_DECLARE_META()

private:
    bool need_set_center(PEPage& page);
};

class CPESetCenterDialog : public PEPage
{
    DECLARE_MESSAGE_MAP()
public:
    enum Choice
    {
        BoxCentre = 0,
        BottomCentre = 1,
        Origin = 2,
        Defined = 3,
        CandidateCount = 4
    };

    /// Follows the objects' pivot changes while it lives.
    CPESetCenterDialog(GEditorHandler* handler, CWnd* parent);
    ~CPESetCenterDialog() override;

    GEditorHandler* handler() const { return m_owner.get(); }
    /// Refills the page from the handler's object, unless it is busy.
    void update_fields(GObject* object);
    void OnResetBoundingBox();

    /// The candidates in global display units.
    Vector3D candidates[CandidateCount];
    int busy = 0;
    int previous_choice = -1;
    Vector3D previous_point;
    int choice = -1;
    GDouble x = 0, y = 0, z = 0;
    int draw_trajectory = 0;

protected:
    void DoDataExchange(CDataExchange* dx) override;
    void PostNcDestroy() override;

private:
    static void OnCenterChanged(GCallBackReason reason, void* info, void* data);

    TGPointer<GEditorHandler> m_owner;
    GNumEditCtrl m_x, m_y, m_z;
};
