// What the picture commands share: the picture or the view port a
// script's handle names.
#pragma once

class GObject;
class PixelMap;
class ScriptTranslator;
class WorldViewPort;

/// The picture (depth maps included) of the handle, or null.
PixelMap* ScriptPicture(ScriptTranslator& run, float handle);
/// The view port of the view of the handle, or null.
WorldViewPort* ScriptView(ScriptTranslator& run, float handle);
/// A picture as the object a handle holds.
GObject* AsScriptObject(PixelMap* picture);
