// ParticleSceneWatch: the scene call-backs of a particle object that owns
// a gravity and a wind arrow and collision objects (the waterfall, the
// rain). They mark the owner for rebuilding on a command done on it or on
// one of its arrows, on a command done on or a removal of one of its
// collision objects, and on a terrain's skin done on one of them. The
// owner's render-start hook is registered and unregistered with them.
// Included by the owners' sources only.
#pragma once

#include "base/CallBack.h"
#include "scene3d/G3D_Object.h"
#include "scene3d/terrain/ZMatrix.h"
#include "scene3d/viewbase/ViewPortSettings.h"

template <class Owner> struct ParticleSceneWatch
{
    /// Registers (on) or unregisters the call-backs and the hook, with the
    /// owner as their client.
    static void Attach(Owner& owner, bool on, GCallBackFunction rendering_begins)
    {
        for (G3D_Object::Reason reason : {G3D_Object::command_done, G3D_Object::child_removed})
            if (on)
                G3D_Object::RegisterCallback(reason, &ObjectChanged, &owner);
            else
                G3D_Object::UnRegisterCallback(reason, &ObjectChanged, &owner);
        if (on)
        {
            ZMatrix::RegisterCallback(ZMatrix::skin_rebuilt, &SkinDone, &owner);
            ViewPortSettings::RegisterRenderingHook(ViewPortSettings::Reason_DrawObjects,
                                                    rendering_begins, &owner);
        }
        else
        {
            ZMatrix::UnRegisterCallback(ZMatrix::skin_rebuilt, &SkinDone, &owner);
            ViewPortSettings::UnRegisterRenderingHook(ViewPortSettings::Reason_DrawObjects,
                                                      rendering_begins, &owner);
        }
    }

    static void ObjectChanged(GCallBackReason reason, void* info, void* client)
    {
        auto* owner = static_cast<Owner*>(client);
        if (!info)
            return;
        G3D_Object* o = reason == G3D_Object::child_removed
                            ? static_cast<G3D_Object::RemoveInfo*>(info)->child
                            : *static_cast<G3D_Object**>(info);
        if (reason == G3D_Object::command_done &&
            (o == owner || o == owner->getGravObj() || o == owner->getWindObj()))
            owner->setRebuild();
        else if (owner->has_BC_object(o))
            owner->setRebuild();
    }

    static void SkinDone(GCallBackReason, void* info, void* client)
    {
        auto* owner = static_cast<Owner*>(client);
        if (info && owner->has_BC_object(*static_cast<ZMatrix**>(info)))
            owner->setRebuild();
    }
};
