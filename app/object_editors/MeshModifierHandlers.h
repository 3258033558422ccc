// The editor handlers the application offers for the mesh modifiers of a
// terrain (MeshModifierBehaviour): the generic node of a modifier, which
// the plug-ins' modifier handlers derive from, and the node that chooses
// the modifier's area, which they add below their own.
#pragma once

#include "app/editor/GEditorHandler.h"

/// No meta-class of its own, registered for no class.
class MeshModifierHandler : public GEditorHandler
{
public:
    /// 0 without a modifier; mode 0 switches it on or off and marks it
    /// changed. Every call, the query included, makes the terrain rebuild
    /// its skin. 1 when the modifier is off, 0 when it is on.
    int turn_off(int mode) override;
    /// The common nodes of a modifier; none yet.
    void collect_subnodes(GEditorHandlerCollection& children) override;
};

/// Registered for no class here: plug-ins add it below their modifiers.
class MeshModifierInAreaHandler : public GEditorHandler
{
public:
    /// Keeps the object when it is a mesh modifier, none otherwise.
    void set_object(GObject* object) override;
    G_DECLARE_META()
};
