// The "Animation Parameters" dialog: the film's first and last frame, and
// what follows a change of the range: the keys (kept, rescaled, frames
// added or removed at an end, or an interval inserted), the procedural
// animation and an imported camera animation. The caller fills the fields,
// runs it and carries out the answers.
#pragma once

#include "gui/dialogs/GDialog.h"
#include "gui/dialogs/GNumEdit.h"

class CMovieParametersDialog : public GDialog
{
public:
    /// How the keys follow a new range.
    enum KeysOperation : int
    {
        KeysKept = 0,
        KeysRescaled = 1,
        FramesAtEnd = 2,
        FramesAtBeginning = 3,
        IntervalInserted = 4,
    };
    /// What becomes of an imported animation; -1 none chosen.
    enum AnimationChoice : int
    {
        AnimationRemoved = 0,
        AnimationNotApplied = 1,
        AnimationApplied = 2,
        AnimationStored = 3,
    };
    /// How the procedural animation's time follows.
    enum ProceduralChoice : int
    {
        ProceduralKept = 0,
        ProceduralWithKeys = 1,
        ProceduralManual = 2,
    };
    /// The film range at either end, and the least frame a film starts at.
    static constexpr int kFrameLimit = 32000;

    explicit CMovieParametersDialog(CWnd* parent = nullptr);

    /// The range the dialog opens with: the first and last frame, the
    /// insert-from frame and the range its checks compare with.
    void SetRange(long first, long last);

    int m_first = 0;
    int m_last = 0;
    int m_insertFrom = 0;
    int m_keysOperation = KeysKept;
    CString m_animationText;
    int m_animationChoice = -1;
    int m_proceduralChoice = ProceduralWithKeys;
    double m_proceduralScale = 1.0;
    double m_proceduralShift = 0.0;
    int m_firstAtOpening = 0;
    int m_lastAtOpening = 0;

protected:
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;
    void OnKeysOperation();
    void OnProceduralChoice();

    DECLARE_MESSAGE_MAP()

private:
    /// Reads the controls without checks, for the enabling only.
    void read_unchecked();
    void enable_procedural_edits();

    bool m_internalUpdate = false;
    GNumEdit m_firstEdit;
    GNumEdit m_lastEdit;
    GNumEdit m_insertFromEdit;
};
