// The program's own clipboard for persistent objects (not the system's):
// objects are copied in by writing them to a memory stream, and every
// paste reads a fresh copy back. Several objects put after setGroup are
// pasted one after another, then again from the first. Used on the
// user-interface thread only.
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
