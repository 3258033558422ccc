// The key parameters dialog: one key of one track, its frame, its value as
// the curve editor shows it, the track's interpolation kind and the key's
// five spline numbers, and the removal of all the track's keys. The key
// view runs it modally; the curve editor keeps it open beside itself and
// in step with its selected key. Each change is one undoable change of the
// track's keys.
#pragma once

#include "gui/dialogs/GDialog.h"
#include "gui/dialogs/GNumEdit.h"

class GAnimatableParameter;
class GAnimationTrack;
struct tagNMHDR;

class CKeyParametersDialog : public GDialog
{
    DECLARE_MESSAGE_MAP()

public:
    /// The interpolation kinds, as the list offers them.
    enum Kind
    {
        KindNone = 0,
        KindLinear = 1,
        KindSpline = 2,
    };

    CKeyParametersDialog();
    CKeyParametersDialog(const CKeyParametersDialog&) = delete;
    CKeyParametersDialog& operator=(const CKeyParametersDialog&) = delete;
    ~CKeyParametersDialog() override;

    /// The one dialog of the process.
    static CKeyParametersDialog& Get();

    /// Opens on key `index` of the track: modally in key-view mode (the
    /// answer is the dialog's result), modeless under `parent` in
    /// curve-editor mode. A window of the other mode is closed first.
    INT_PTR open(GAnimationTrack* track, long index, bool curveEditorMode, CWnd* parent);
    /// Takes the curve editor's selected item and key (curve-editor mode
    /// with a window only).
    void refresh_from_curve_editor();
    /// Shows the track; a visible window reloads its controls.
    void set_track(GAnimationTrack* track);

    /// 0 step, 1 linear, 2 spline for the double, vector, colour and
    /// matrix tracks; 1 for a picture-location track; 0 for any other.
    static int get_interpolation_kind(const GAnimationTrack* track);
    /// Installs a new interpolator of that kind for the four value types
    /// and the linear one for a picture-location track.
    static void set_interpolation_kind(GAnimationTrack* track, int kind);

    void OnApply();
    void OnRemoveAllKeys();

    GAnimationTrack* getTrack() const { return m_track; }
    long getKeyIndex() const { return m_keyIndex; }
    long getFrame() const { return m_frame; }
    int getKind() const { return m_kind; }
    bool isCurveEditorMode() const { return m_curveEditorMode; }

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;

private:
    void OnKeySpin(tagNMHDR* header, LRESULT* result);
    void OnKindChanged();
    /// The shown key (null: none), from the mode's track.
    GAnimatableParameter* shownKey() const;
    /// The fields from the shown key, into the controls, then enabling.
    void reload();
    void enableControls();

    GDouble m_easeTo;
    GDouble m_easeFrom;
    GDouble m_tension;
    GDouble m_continuity;
    GDouble m_bias;
    int m_kind = -1;
    long m_keyIndex = -1;
    long m_frame = -1;
    GDouble m_value;
    GAnimationTrack* m_track = nullptr;
    bool m_curveEditorMode = false;
    /// The key index as the read-only field shows it.
    int m_shownIndex = 0;
};
