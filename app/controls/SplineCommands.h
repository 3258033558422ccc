// The undoable edits of a one-dimensional spline: a point added, moved or
// removed. Done in animate mode, they key the tracks that the property
// editor's current page reports as changed.
#pragma once

#include "app/commands/GeneralAnimationCommand.h"

class SimpleSpline;

class ChangeSimpleSplineCommand : public GeneralAnimationCommand
{
public:
    explicit ChangeSimpleSplineCommand(SimpleSpline* spline = nullptr);

    /// The key frame is the controller's frame in animate mode, else none;
    /// the first do keys the current page's changed tracks there.
    void action_done(unsigned long cmd_mask, ActionType type) override;

    SimpleSpline* m_spline = nullptr; ///< not owned

    APP_ACTION_FRAME()
};

class AddPointSimpleSplineCommand : public ChangeSimpleSplineCommand
{
public:
    /// The value of a coordinate not yet set.
    static constexpr double kUnset = 3.4028234663852886e+38;

    explicit AddPointSimpleSplineCommand(SimpleSpline* spline = nullptr, double x = kUnset,
                                         double y = kUnset);

    /// Fails outside the points' x-extent and when the spline refuses the
    /// point (too close to another): nothing enters the undo history.
    bool execute_command() override;
    bool Undo() override;
    bool Redo() override;

    double m_x, m_y;
    int m_index = -1;

    APP_ACTION_FRAME()

protected:
    bool has_point() const;
};

class SetPointSimpleSplineCommand : public AddPointSimpleSplineCommand
{
public:
    /// Point `index` moves from (oldX, oldY) to m_x, m_y once they are set.
    SetPointSimpleSplineCommand(SimpleSpline* spline = nullptr, int index = -1, double oldX = 0,
                                double oldY = 0);

    bool execute_command() override;
    bool Undo() override;
    bool Redo() override;

    double m_oldX, m_oldY;

    APP_ACTION_FRAME()

private:
    bool put(double x, double y, unsigned long mask);
};

class RemovePointSimpleSplineCommand : public AddPointSimpleSplineCommand
{
public:
    explicit RemovePointSimpleSplineCommand(SimpleSpline* spline = nullptr, int index = -1);

    /// Fails when the spline keeps the point (it keeps at least two).
    bool execute_command() override;
    /// The point back at its x.
    bool Undo() override;
    bool Redo() override;

    APP_ACTION_FRAME()

private:
    bool remove(unsigned long mask);
};
