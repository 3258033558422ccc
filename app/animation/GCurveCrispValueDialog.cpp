/*
 * Shows the editor's selected key as two typed numbers and writes them back to its track. Numbers
 * come in through updateDialog and go out through OnApply, whose closing refresh of the editor can
 * lead back to updateDialog.
 */
#include "app/animation/GCurveCrispValueDialog.h"

#include "animation/GAnimationTrack.h"
#include "app/AppModule.h"
#include "app/AppResource.h"
#include "app/animation/AnimationCommands.h"
#include "app/animation/GCurveEditor.h"
#include "app/animation/TrackService.h"
#include "platform/mfc/afxdlg.h"

BEGIN_MESSAGE_MAP(GCurveCrispValueDialog, GDialog)
ON_BN_CLICKED(IDC_CCV_APPLY, OnApply)
END_MESSAGE_MAP()

GCurveCrispValueDialog::GCurveCrispValueDialog(CWnd* parent)
    : GDialog(g_hAppModule, unsigned(IDD_CURVE_CRISP_VALUE), parent)
{
}

void GCurveCrispValueDialog::DoDataExchange(CDataExchange* dx)
{
    GDialog::DoDataExchange(dx);
    DDX_Control(dx, IDC_CCV_FRAME, frameEdit);
    DDX_Control(dx, IDC_CCV_VALUE, valueEdit);
    DDX_Text(dx, IDC_CCV_FRAME, frame);
    DDX_Text(dx, IDC_CCV_VALUE, value);
}

void GCurveCrispValueDialog::updateDialog()
{
    // The editor may ask for an update before the window exists, when there are no edit controls
    // to fill.
    if (!GetSafeHwnd())
        return;
    GCurveEditor& editor = GCurveEditor::getEditor();
    TrackServiceItem* item = editor.getSelectedService();
    if (item)
    {
        frame = editor.getSelectedFrame();
        value = item->get_divider()->get_value(item->get_track(), frame);
    }
    // Without a selection the fields are disabled but keep their last numbers.
    frameEdit.EnableWindow(item != nullptr);
    valueEdit.EnableWindow(item != nullptr);
    UpdateData(FALSE);
}

void GCurveCrispValueDialog::OnApply()
{
    const long shown = frame;
    const double before = value;
    // Text that is no number is refused: nothing changes.
    if (!UpdateData(TRUE))
    {
        // The frame may already be stored when the value fails to parse. Both go back, since the
        // next Apply takes frame as the key's present place.
        frame = shown;
        value = before;
        return;
    }
    GCurveEditor& editor = GCurveEditor::getEditor();
    TrackServiceItem* item = editor.getSelectedService();
    if (!item)
        return;
    GAnimationTrack* track = item->get_track();
    TrackServiceCollection keyTrack(1, 1, false);
    keyTrack.insert(item);
    auto* command = new ModifyTracksSetCommand;
    // The command gets the track before the first edit and runs after the last, so value and move
    // form one change.
    command->Set(&keyTrack);
    // Set at the old frame, where the key still stands; the move comes after.
    item->get_divider()->set_value(track, shown, value);
    long to = frame;
    if (to != shown)
    {
        // A key standing on the new frame gives way to the moved one.
        track->delete_key(to);
        track->move_key(shown, to);
    }
    command->Do();
    editor.setSelectedFrame(to);
    editor.updateControlsAndDialogs();
}
