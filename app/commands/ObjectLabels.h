// Labels of new objects: a base text (the display name of the object's
// class when none is given) followed by the first number from 0 that no
// object of the scene carries yet.
#pragma once

#include "base/GString.h"
#include "scene3d/module/Forward.h"

class ObjectLabels
{
public:
    /// "base0", "base1", ...: the first one no object below the scene root
    /// carries (the first of them without a scene).
    static GString MakeUniqueName(const char* base);
    /// With a null base, from the display name of the object's class.
    static GString MakeUniqueName(const G3D_Object& object, const char* base);
    static void SetUniqueLabel(G3D_Object& object, const char* base);
    /// What a person reads for an object: its label, unless it has none or
    /// it is only the name of its class or of a class it derives from (an
    /// object labelled before its class had a display name); then what its
    /// class is, as words.
    static GString Shown(const G3D_Object& object);
};
