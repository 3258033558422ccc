// RiverWarnings: the one way a river's warnings reach the user. A warning
// is shown once for each change of its river (of the shores, the mesh step
// or the validity: RiverSurface::get_warning_epoch), and only on the GUI
// thread outside a hold: while a thread reads a project or prepares a
// drawing it holds the warnings, and a warning raised there or on another
// thread waits in a queue that the GUI thread shows later (Flush, posted
// behind the rendering). In unattended runs the message box logs it.
#pragma once

class GString;
class RiverSurface;

class RiverWarnings
{
public:
    /// Shows (or queues) warning `id` of the module for the river unless it
    /// was shown for the river's current epoch. False when it was.
    static bool Warn(const RiverSurface& river, unsigned id);
    /// Shows warning `id` of the module at once, for an answer to the
    /// user's own action.
    static void ShowNow(unsigned id);
    static void ShowNow(const GString& text);
    /// Drops what was shown for a river that goes.
    static void Forget(const RiverSurface& river);
    /// Shows the queued warnings when called on the GUI thread outside a
    /// hold; else nothing.
    static void Flush();
    /// Posts Flush to the thread of the rendering window (at once without
    /// one).
    static void FlushLater();
    /// The number of warnings waiting.
    static int Queued();
    /// The GUI thread: the main window's, else the one that loaded the
    /// module.
    static bool OnGuiThread();

    /// While alive, warnings of this thread are queued.
    class Hold
    {
    public:
        Hold();
        ~Hold();
        Hold(const Hold&) = delete;
        Hold& operator=(const Hold&) = delete;
    };
};
