// What a long task on the user's behalf shows: GWaitCursor, the wait
// cursor for the life of the task, and the step of its progress reports.
// The cursor is the user-interface thread's: a task on that thread shows
// it; on any other thread the object does nothing, so workers never touch
// the application's cursor count (status texts go through MsgBox, which
// any thread may call).
#pragma once

class GWaitCursor
{
public:
    GWaitCursor();
    ~GWaitCursor();
    GWaitCursor(const GWaitCursor&) = delete;
    GWaitCursor& operator=(const GWaitCursor&) = delete;

    /// Whether this object shows the cursor (made on the application's
    /// thread while an application exists).
    bool shown() const { return m_shown; }

private:
    bool m_shown = false;
};

/// Every how many of `count` rows a task reports, for a report every
/// `fraction` of the rows: trunc(fraction · count), at least 1, so a short
/// task reports every row rather than dividing by zero.
int ProgressStep(double fraction, int count);
