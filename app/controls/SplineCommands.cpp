/*
 * Runs, undoes and redoes single-point edits on a spline that the commands point to but do not
 * own. Each run checks the spline pointer, edits the spline and sets a mask that tells a first do
 * from an undo or redo. The index and coordinates kept in the command link the three calls, so
 * undo and redo count on the spline being in the state the previous call left.
 */
#include "app/controls/SplineCommands.h"

#include "animation/GAnimationTrack.h"
#include "animation/MovieController.h"
#include "app/editor/PEPage.h"
#include "app/editor/PropertiesEditor.h"
#include "math/SimpleSpline.h"

APP_ACTION_IMPLEMENT(ChangeSimpleSplineCommand, GeneralCommand)
APP_ACTION_IMPLEMENT(AddPointSimpleSplineCommand, ChangeSimpleSplineCommand)
APP_ACTION_IMPLEMENT(SetPointSimpleSplineCommand, AddPointSimpleSplineCommand)
APP_ACTION_IMPLEMENT(RemovePointSimpleSplineCommand, AddPointSimpleSplineCommand)

namespace
{
constexpr unsigned long kFirstDoMask = 0;
constexpr unsigned long kUndoRedoMask = GeneralCommand::PropertiesPage;

bool SplineIndexInside(const SimpleSpline& spline, int index)
{
    return index >= 0 && index < spline.get_points_num();
}

void EvokeSplineChanged(SimpleSpline& spline)
{
    SimpleSpline::EvokeCallback(GCallBackReason(SimpleSpline::spline_changed), &spline);
}
} // namespace

// ---- ChangeSimpleSplineCommand ---------------------------------------------------------------

ChangeSimpleSplineCommand::ChangeSimpleSplineCommand(SimpleSpline* spline) : m_spline(spline)
{
    set_mask(kFirstDoMask);
}

// The frame and the tracks are in place before the base class gets the call. Without a controller
// in animate mode the frame is -1 and no track is inserted. Every call sets the frame, but only
// Executed collects tracks, so a later undo or redo does not insert them again.
void ChangeSimpleSplineCommand::action_done(unsigned long cmd_mask, ActionType type)
{
    const MovieController* controller = MovieController::Get();
    const long frame =
        controller && controller->isAnimate() ? controller->getCurrentFrame() : long(-1);
    set_frame(frame);
    if (type == Executed && frame >= 0)
        if (PropertiesEditor* editor = PEPage::GetCurrentEditor())
            if (PEPage* page = editor->get_current_page())
            {
                GAnimationTrackList changed;
                page->get_changed_tracks(changed);
                for (long i = 0; i < changed.getCount(); ++i)
                    if (GAnimationTrack* track = changed.at(i))
                        insert_track(*track);
            }
    GeneralAnimationCommand::action_done(cmd_mask, type);
}

// ---- AddPointSimpleSplineCommand ---------------------------------------------------------------

AddPointSimpleSplineCommand::AddPointSimpleSplineCommand(SimpleSpline* spline, double x, double y)
    : ChangeSimpleSplineCommand(spline), m_x(x), m_y(y)
{
}

bool AddPointSimpleSplineCommand::has_point() const
{
    // Only x is tested. The exact comparison is sound because kUnset is assigned as it stands,
    // never computed.
    return m_x != kUnset;
}

bool AddPointSimpleSplineCommand::execute_command()
{
    if (!m_spline)
        return false;
    // This call does two jobs: kUnset means x lies outside the points, and m_index, passed by
    // reference, receives the index that Undo later removes. It therefore has to come before
    // add_point.
    if (m_spline->get(m_x, m_index) == kUnset)
        return false;
    const int before = m_spline->get_points_num();
    m_spline->add_point(m_x, m_y);
    set_mask(kFirstDoMask);
    // A point too close to another is refused without a word: undoing it
    // would remove a point that was there before.
    return m_spline->get_points_num() > before;
}

bool AddPointSimpleSplineCommand::Undo()
{
    if (!m_spline)
        return false;
    m_spline->remove_point(m_index);
    set_mask(kUndoRedoMask);
    return true;
}

bool AddPointSimpleSplineCommand::Redo()
{
    if (!m_spline)
        return false;
    m_spline->add_point(m_x, m_y);
    set_mask(kUndoRedoMask);
    return true;
}

// ---- SetPointSimpleSplineCommand ---------------------------------------------------------------

SetPointSimpleSplineCommand::SetPointSimpleSplineCommand(SimpleSpline* spline, int index,
                                                         double oldX, double oldY)
    : AddPointSimpleSplineCommand(spline), m_oldX(oldX), m_oldY(oldY)
{
    m_index = index;
}

// Do, undo and redo share this path and differ only in the coordinates and the mask. The callback
// goes out last, after coeff(), so listeners meet the finished spline.
bool SetPointSimpleSplineCommand::put(double x, double y, unsigned long mask)
{
    if (!m_spline || !SplineIndexInside(*m_spline, m_index))
        return false;
    m_spline->set_point(m_index, x, y);
    m_spline->coeff();
    set_mask(mask);
    EvokeSplineChanged(*m_spline);
    return true;
}

bool SetPointSimpleSplineCommand::execute_command()
{
    // After a drag in SplineEditor the spline already holds these coordinates; writing them again
    // does no harm, and the run still sends the callback.
    return put(m_x, m_y, kFirstDoMask);
}

bool SetPointSimpleSplineCommand::Undo()
{
    return put(m_oldX, m_oldY, kUndoRedoMask);
}

bool SetPointSimpleSplineCommand::Redo()
{
    return put(m_x, m_y, kUndoRedoMask);
}

// ---- RemovePointSimpleSplineCommand ------------------------------------------------------------

RemovePointSimpleSplineCommand::RemovePointSimpleSplineCommand(SimpleSpline* spline, int index)
    : AddPointSimpleSplineCommand(spline)
{
    m_index = index;
}

bool RemovePointSimpleSplineCommand::remove(unsigned long mask)
{
    if (!m_spline || !SplineIndexInside(*m_spline, m_index))
        return false;
    // The spline may refuse the removal, so success is read from the count: with two points it
    // stays 2 and the result is false.
    const int before = m_spline->get_points_num();
    m_spline->remove_point(m_index);
    set_mask(mask);
    return m_spline->get_points_num() < before;
}

bool RemovePointSimpleSplineCommand::execute_command()
{
    // The coordinates must be read before the point goes, since Undo rebuilds it from them. Redo
    // does not read them again.
    if (m_spline && SplineIndexInside(*m_spline, m_index))
        m_spline->get_point(m_index, m_x, m_y);
    return remove(kFirstDoMask);
}

bool RemovePointSimpleSplineCommand::Undo()
{
    if (!m_spline || !has_point())
        return false;
    // The index may equal the count here, unlike in remove(): taking out index 4 of 5 points
    // leaves 4 points, and 4 is still a valid place to restore.
    if (m_index < 0 || m_index > m_spline->get_points_num())
        return false;
    m_spline->add_point(m_x, m_y);
    m_spline->coeff();
    set_mask(kUndoRedoMask);
    return true;
}

bool RemovePointSimpleSplineCommand::Redo()
{
    return remove(kUndoRedoMask);
}
