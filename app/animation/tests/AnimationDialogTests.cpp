// The animation parameters and record-range dialogs: their checks with the
// framework's messages, the edits they enable, and what the animator bar
// makes of the answers: keys kept on their frames or rescaled onto the new
// range.
#include "animation/GVector3DAnimation.h"
#include "animation/MovieController.h"
#include "app/AppModule.h"
#include "app/AppResource.h"
#include "app/animation/CAnimatorBar.h"
#include "app/animation/CFrameRangeDialog.h"
#include "app/animation/CMovieParametersDialog.h"
#include "platform/program/MessageBoxAnswer.h"
#include "platform/windows_ui.h"
#include "scene3d/G3D_Object.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace
{
/// A film 0 to 99 on a controller of its own at frame 50, with an object
/// whose position track has keys at 10 and 20.
struct FilmDialogs : ::testing::Test
{
    FilmDialogs()
    {
        // The controller has to be the current one before any bar is built, because the bars in
        // these tests are given no controller and still work on this film.
        MovieController::Set(&controller);
        controller.setFrameRange(0, 99, false);
        controller.setCurrentFrame(50, GAnimationTrack::first_field);
        controller.addAnimatableObject(*object);
        Track().insert_key(new GVector3DAnimatableParameter(10, Vector3D(1, 0, 0)));
        Track().insert_key(new GVector3DAnimatableParameter(20, Vector3D(2, 0, 0)));
    }
    ~FilmDialogs() override
    {
        // Members are destroyed after this body runs, in reverse order of declaration, so the
        // object is taken off the controller while both still exist.
        controller.removeAnimatableObject(*object);
        MovieController::Set(before);
    }
    GAnimationTrack& Track() { return object->get_position_track(); }
    // The frames of the keys in track order, joined by blanks, such as "10 20"; a track without
    // keys gives an empty string.
    std::string Keys()
    {
        std::string line;
        for (long i = 0; i < Track().getCount(); ++i)
            line += (i ? " " : "") + std::to_string(Track().key_at(i)->frame);
        return line;
    }
    // SendMessage returns only after the click has been handled, so a test can check the dialog on
    // the next line without pumping messages.
    static void ClickFilmDialog(CWnd& dialog, int id)
    {
        dialog.GetDlgItem(id)->SendMessage(BM_CLICK, 0, 0);
    }
    static bool FilmDialogEnabled(CWnd& dialog, int id)
    {
        return dialog.GetDlgItem(id)->IsWindowEnabled() != FALSE;
    }

    // This initializer runs before the constructor body calls Set, so it holds the earlier
    // controller for the destructor to put back.
    MovieController* before = MovieController::Get();
    MovieController controller;
    std::unique_ptr<G3D_Object, GStreamableDestroyer> object{new G3D_Object};
    // Answers the message boxes with OK and keeps their number and texts, so a refused check
    // neither blocks the test nor goes unnoticed.
    mrvtest::MessageBoxAnswer boxes{IDOK};
};
} // namespace

TEST_F(FilmDialogs, TheRecordRangeEnablesTheEditsOfItsModeAndChecksTheFrames)
{
    CFrameRangeDialog dialog(controller);
    ASSERT_TRUE(dialog.Create(g_hAppModule, unsigned(IDD_RECORD_RANGE), nullptr));
    // The mode is the index of the checked radio button in its group, with all as 0, single as 1
    // and range as 2; -1 means none is checked yet.
    EXPECT_EQ(dialog.m_mode, -1);
    for (int id : {IDC_RO_ALL, IDC_RO_SINGLE, IDC_RO_RANGE})
        EXPECT_EQ(dialog.IsDlgButtonChecked(id), 0u) << id;

    const struct
    {
        int radio; // 0: as opened
        int mode;
        bool from, to, every;
    } modes[] = {
        {0, -1, false, false, false},
        {IDC_RO_SINGLE, 1, true, false, false},
        {IDC_RO_RANGE, 2, true, true, true},
        {IDC_RO_ALL, 0, false, false, false},
    };
    // The rows run on one dialog and build on each other: all comes last, after range has enabled
    // the three edits, to show that they are disabled again.
    for (const auto& m : modes)
    {
        if (m.radio)
            ClickFilmDialog(dialog, m.radio);
        EXPECT_EQ(dialog.m_mode, m.mode) << m.radio;
        EXPECT_EQ(FilmDialogEnabled(dialog, IDC_RO_FROM), m.from) << m.radio;
        EXPECT_EQ(FilmDialogEnabled(dialog, IDC_RO_TO), m.to) << m.radio;
        EXPECT_EQ(FilmDialogEnabled(dialog, IDC_RO_EVERY), m.every) << m.radio;
    }
    // Switching modes must not validate anything; the frames are checked only when
    // UpdateData(TRUE) reads the controls.
    EXPECT_EQ(boxes.count(), 0u);

    // A range: every step up to the film's length; from and to inside the
    // film and in order. A single frame needs no end after it.
    ClickFilmDialog(dialog, IDC_RO_RANGE);
    // The film 0 to 99 has 100 frames, so a step of 100 passes while 101 and 0 are refused, and an
    // end of 100 lies one past the last frame. In single mode 50 passes although the end edit
    // holds 0, since the end is not looked at.
    const struct
    {
        int mode, from, to, every;
        bool accepted;
    } frames[] = {
        {2, 10, 20, 100, true}, {2, 10, 20, 101, false}, {2, 10, 20, 0, false},
        {2, 30, 20, 1, false},  {2, 0, 99, 1, true},     {2, 0, 100, 1, false},
        {1, 50, 0, 1, true},    {1, 100, 0, 1, false},
    };
    for (const auto& f : frames)
    {
        // This sets the radio buttons without a click, so UpdateData has to take the mode from the
        // buttons themselves.
        dialog.CheckRadioButton(IDC_RO_ALL, IDC_RO_RANGE,
                                f.mode == 1 ? IDC_RO_SINGLE : IDC_RO_RANGE);
        dialog.SetDlgItemInt(IDC_RO_FROM, UINT(f.from), TRUE);
        dialog.SetDlgItemInt(IDC_RO_TO, UINT(f.to), TRUE);
        dialog.SetDlgItemInt(IDC_RO_EVERY, UINT(f.every), TRUE);
        const size_t seen = boxes.count();
        EXPECT_EQ(dialog.UpdateData(TRUE) != FALSE, f.accepted)
            << f.mode << " " << f.from << "-" << f.to << "/" << f.every;
        // Boxes add up over the loop, so the count is compared with the one before the call: one
        // box for a refusal, none for an accepted row.
        EXPECT_EQ(boxes.count(), seen + (f.accepted ? 0 : 1));
    }
    dialog.DestroyWindow();
}

TEST_F(FilmDialogs, AnAnimationRangeMustBeOrderedAndAnInsertedIntervalMustLengthenIt)
{
    CMovieParametersDialog dialog;
    // This is the length that an insertion must exceed: further down a last frame of 99 is refused
    // and 120 passes.
    dialog.SetRange(0, 99);
    ASSERT_TRUE(dialog.Create(g_hAppModule, unsigned(IDD_ANIMATION_PARAMETERS), nullptr));
    EXPECT_EQ(dialog.IsDlgButtonChecked(IDC_AP_KEYS_NONE), 1u);
    EXPECT_FALSE(FilmDialogEnabled(dialog, IDC_AP_INSERT_FROM));
    EXPECT_FALSE(FilmDialogEnabled(dialog, IDC_AP_PROC_SCALE));
    ClickFilmDialog(dialog, IDC_AP_PROC_MANUAL);
    EXPECT_TRUE(FilmDialogEnabled(dialog, IDC_AP_PROC_SCALE));
    EXPECT_TRUE(FilmDialogEnabled(dialog, IDC_AP_PROC_SHIFT));
    ClickFilmDialog(dialog, IDC_AP_PROC_WITH_KEYS);
    EXPECT_FALSE(FilmDialogEnabled(dialog, IDC_AP_PROC_SHIFT));

    // The first frame above the last.
    dialog.SetDlgItemInt(IDC_AP_FIRST, 50, TRUE);
    dialog.SetDlgItemInt(IDC_AP_LAST, 40, TRUE);
    EXPECT_FALSE(dialog.UpdateData(TRUE));
    EXPECT_EQ(boxes.count(), 1u);
    // With the order valid again, the next refusal can come only from the insertion check.
    dialog.SetDlgItemInt(IDC_AP_FIRST, 0, TRUE);

    ClickFilmDialog(dialog, IDC_AP_KEYS_INSERT);
    EXPECT_EQ(dialog.m_keysOperation, CMovieParametersDialog::IntervalInserted);
    EXPECT_TRUE(FilmDialogEnabled(dialog, IDC_AP_INSERT_FROM));
    dialog.SetDlgItemInt(IDC_AP_LAST, 99, TRUE);
    EXPECT_FALSE(dialog.UpdateData(TRUE));
    ASSERT_EQ(boxes.count(), 2u);
    EXPECT_EQ(boxes.boxes().back().text,
              "Insert key operation can be done only if you increase Animation length.");

    dialog.SetDlgItemInt(IDC_AP_LAST, 120, TRUE);
    // The old film ends at 99, so an interval may start at 100, directly behind it, but not at
    // 101, which would leave a gap, nor at -1, before the first frame.
    const struct
    {
        int from;
        bool accepted;
    } inserts[] = {{-1, false}, {0, true}, {57, true}, {100, true}, {101, false}};
    for (const auto& i : inserts)
    {
        dialog.SetDlgItemInt(IDC_AP_INSERT_FROM, UINT(i.from), TRUE);
        EXPECT_EQ(dialog.UpdateData(TRUE) != FALSE, i.accepted) << i.from;
    }
    EXPECT_EQ(dialog.m_last, 120);
    dialog.DestroyWindow();
}

TEST_F(FilmDialogs, TheBarKeepsOrRescalesTheKeysOntoTheNewRange)
{
    // The bar's window is not created here; filling and applying the answers work without it.
    CAnimatorBar bar;
    CMovieParametersDialog answers;
    bar.fill_movie_parameters(answers);
    EXPECT_EQ(answers.m_first, 0);
    EXPECT_EQ(answers.m_last, 99);
    EXPECT_EQ(answers.m_keysOperation, CMovieParametersDialog::KeysKept);
    EXPECT_EQ(answers.m_animationChoice, CMovieParametersDialog::AnimationRemoved);

    // Rescaling from 0-99 to 0-199 about doubles the frames, so 10 and 20 become 20 and 40. Moving
    // the start to 50 shifts the keys by 50, to 60 and 70, but leaves the current frame at 50. A
    // film cut to 0-30 pulls the current frame back to 30.
    const struct
    {
        int operation, first, last;
        const char* keys;
        long current;
    } cases[] = {
        {CMovieParametersDialog::KeysKept, 0, 199, "10 20", 50},
        {CMovieParametersDialog::KeysRescaled, 0, 199, "20 40", 50},
        {CMovieParametersDialog::KeysKept, 0, 30, "10 20", 30},
        {CMovieParametersDialog::FramesAtBeginning, 50, 149, "60 70", 50},
    };
    for (const auto& c : cases)
    {
        // Each row starts from the same film. The range is reset before the frame, because after
        // the 0-30 row frame 50 lies outside the film.
        controller.setFrameRange(0, 99, false);
        controller.setCurrentFrame(50, GAnimationTrack::first_field);
        answers.m_keysOperation = c.operation;
        answers.m_first = c.first;
        answers.m_last = c.last;
        bar.apply_movie_parameters(answers);
        EXPECT_EQ(controller.getFirstFrame(), c.first) << c.keys;
        EXPECT_EQ(controller.getLastFrame(), c.last) << c.keys;
        EXPECT_EQ(Keys(), c.keys) << c.operation;
        EXPECT_EQ(controller.getCurrentFrame(), c.current) << c.operation;
        EXPECT_EQ(bar.get_shown_frame(), c.current) << c.operation;
        // The keys may have been moved by this row, so the track is emptied and filled again for
        // the next.
        Track().free_all();
        Track().insert_key(new GVector3DAnimatableParameter(10, Vector3D(1, 0, 0)));
        Track().insert_key(new GVector3DAnimatableParameter(20, Vector3D(2, 0, 0)));
    }
}

namespace
{
/// An imported animation that notes whether it was baked and deleted.
struct NotedImport : GAuxiliaryAnimation
{
    NotedImport(bool* baked, bool* gone) : baked(baked), gone(gone) {}
    // The flags belong to the test and are reached by pointer, so they can still be read once the
    // import is deleted.
    ~NotedImport() override { *gone = true; }
    void apply_frame(long, GAnimationTrack::Field) override {}
    void bake_keys() override { *baked = true; }
    GString get_name() const override { return GString("camera.vsq"); }
    bool* baked;
    bool* gone;
};
} // namespace

TEST_F(FilmDialogs, TheBarCarriesOutTheImportedAndProceduralChoices)
{
    CAnimatorBar bar;
    // Where the import is kept, it starts in the opposite state to the one expected, so the choice
    // itself must have switched it. Storing bakes the keys and then deletes the import; removing
    // deletes it without baking.
    const struct
    {
        int choice;
        bool appliedBefore;
        bool kept, applied, baked;
    } imports[] = {
        {CMovieParametersDialog::AnimationRemoved, true, false, false, false},
        {CMovieParametersDialog::AnimationNotApplied, true, true, false, false},
        {CMovieParametersDialog::AnimationApplied, false, true, true, false},
        {CMovieParametersDialog::AnimationStored, true, false, false, true},
    };
    for (const auto& i : imports)
    {
        bool baked = false, gone = false;
        auto* import = new NotedImport(&baked, &gone);
        import->apply(i.appliedBefore);
        controller.set_AuxiliaryAnimation(import);
        CMovieParametersDialog answers;
        bar.fill_movie_parameters(answers);
        EXPECT_EQ(answers.m_animationText, CString("camera.vsq"));
        // The dialog is offered the import's present state, so confirming it unchanged would alter
        // nothing.
        EXPECT_EQ(answers.m_animationChoice, i.appliedBefore
                                                 ? CMovieParametersDialog::AnimationApplied
                                                 : CMovieParametersDialog::AnimationNotApplied);
        answers.m_animationChoice = i.choice;
        bar.apply_movie_parameters(answers);
        EXPECT_EQ(controller.get_AuxiliaryAnimation() != nullptr, i.kept) << i.choice;
        EXPECT_EQ(gone, !i.kept) << i.choice;
        EXPECT_EQ(baked, i.baked) << i.choice;
        // The import may be touched only if it was kept; otherwise the pointer refers to a deleted
        // object.
        if (i.kept)
            EXPECT_EQ(import->apply(), i.applied) << i.choice;
        // The controller lets go of the import while both flags are still in scope, because its
        // destructor writes through the pointer to one of them.
        controller.set_AuxiliaryAnimation(nullptr);
    }

    // Edited by hand, the procedural time takes the scale and shift typed;
    // left unchanged, it keeps them.
    CMovieParametersDialog answers;
    // Filling first gives the range and key answers the film's own values, so the applies below
    // change only the procedural time.
    bar.fill_movie_parameters(answers);
    answers.m_proceduralChoice = CMovieParametersDialog::ProceduralManual;
    answers.m_proceduralScale = 2.5;
    answers.m_proceduralShift = -4;
    bar.apply_movie_parameters(answers);
    EXPECT_EQ(controller.getProcTimeScale(), 2.5);
    EXPECT_EQ(controller.getProcFrameShift(), -4);
    answers.m_proceduralChoice = CMovieParametersDialog::ProceduralKept;
    // The 9 must be ignored because the choice is now to keep the time, so the scale stays at 2.5.
    answers.m_proceduralScale = 9;
    bar.apply_movie_parameters(answers);
    EXPECT_EQ(controller.getProcTimeScale(), 2.5);
}
