// The program's own clipboard for persistent objects (not the system's):
// objects are copied in by writing them to a memory stream, and every
// paste reads a fresh copy back. Several objects put after setGroup are
// pasted one after another, then again from the first. Used on the
// user-interface thread only.
//
// `Clipboard` (`ObjectClipboard.h`) is the program's own object clipboard (a memory stream of
// object records, each a record of its own, pasted in turn after `setGroup`); it is used on the
// user-interface thread and pastes nothing while a rendering runs. The clipboard and the
// distribution rule still name `WorldViewPort` for the rendering state and hook, as the other rooms
// below the view ports do until its settings have a room of their own.
#pragma once

class GStreamable;

class Clipboard
{
public:
    /// Empties the clipboard; the following puts collect one group.
    static void setGroup();
    /// Copies the object in (null allowed); outside a group it replaces
    /// what was there.
    static void put(GStreamable* object);
    /// A new copy of the next object (the caller owns it); null when there
    /// is none, or while a rendering runs.
    static GStreamable* get();
    /// True until something was put (an emptied clipboard is not empty).
    static bool isEmpty();
    /// Objects put since the clipboard was last emptied.
    static int getCount();

private:
    static void init();
};
