// Small services of handlers: a property page that only shows its template
// (texts, group boxes), and the node of an object a handler just added.
#pragma once

#include "app/module/Forward.h"
#include "scene3d/module/Forward.h"

class CWnd;
class GObject;

/// The page on dialog `dialogId` of the application's resources, created
/// as a child of `parent`; null when the template cannot be made.
PEPage* MakePlainPage(unsigned dialogId, CWnd* parent);

/// Records `added` as the newest visited place and, when one of the
/// parent's child nodes edits it, makes that node the current one of the
/// parent's editor, so that the tree rebuilt afterwards opens on it.
void ShowAddedChild(GEditorHandler& parent, GObject& added);

/// The preview window stops showing the object once a rendering that
/// still reads it has ended; its view port frees the object when it is a
/// preview object. True when the object was shown.
bool RemoveFromPreview(G3D_Object* object);
