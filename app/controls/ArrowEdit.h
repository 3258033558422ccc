// The numeric field of a horizontal direction (an azimuth, 0 to 360
// degrees). Its view-port companion (GArrowEditContext of the view ports)
// draws the direction as an arrow in the top views while the field has the
// focus and turns it by dragging; the field reaches it only through
// GArrowEditCompanion, which the companion fills in, so that pages of any
// room can hold the field.
#pragma once

#include "app/controls/PageControls.h"
#include "app/module/Forward.h"
#include "base/InstalledHook.h"

/// What the field asks of its view-port companion.
class GArrowEditCompanion
{
public:
    /// The largest azimuth; the range of every direction field is 0 to it.
    static constexpr double kMaxAzimuth = 360.0;

    virtual ~GArrowEditCompanion() = default;
    /// The field took the focus: the companion follows it.
    virtual void field_focused(GArrowEdit& edit) = 0;
    /// The field's value was given (Enter, a saving exchange, the focus
    /// leaving): the arrow turns to it.
    virtual void field_committed(GArrowEdit& edit) = 0;
    /// The field is going away: nothing may read it afterwards.
    virtual void field_destroyed(GArrowEdit& edit) = 0;

    /// The companion of the fields, or null while there is none.
    static GArrowEditCompanion* Find();
    /// How the companion is found; the view ports install it once.
    using Finder = GArrowEditCompanion* (*)();
    using FinderHook = GHook<Finder, GArrowEditCompanion>;
};

class GArrowEdit : public GNumEditCtrl
{
    DECLARE_DYNAMIC(GArrowEdit)
    DECLARE_MESSAGE_MAP()
public:
    GArrowEdit();
    ~GArrowEdit() override;

    /// Enter turns the arrow to the value, before the field commits it.
    BOOL PreTranslateMessage(MSG* msg) override;

protected:
    void OnDestroy();
    void OnSetFocus(CWnd* old);
    void OnKillFocus(CWnd* next);
};

/// Binds the field on the first exchange; a saving exchange turns the
/// arrow to the field's value.
void DDX_ArrowEdit(CDataExchange* dx, int controlId, GArrowEdit& edit);
/// The range of a direction is 0 to 360, whatever is passed.
void DDV_MinMaxArrowEdit(CDataExchange* dx, GArrowEdit& edit, double min, double max);
