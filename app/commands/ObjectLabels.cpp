/*
 * Builds labels by trying a stem with rising numbers against the scene, and chooses the text to
 * show for an object. Setting a label goes through the same search, so the object is labelled only
 * after a free name is found.
 */
#include "app/commands/ObjectLabels.h"

#include "gui/NamesMapper.h"
#include "scene3d/G3D_Object.h"
#include "scene3d/G3D_Scene.h"

#include <cstring>
#include <string>

GString ObjectLabels::MakeUniqueName(const char* base)
{
    const std::string stem = base ? base : "";
    G3D_Object* scene = G3D_Object::Scene();
    for (unsigned long n = 0;; ++n)
    {
        GString label((stem + std::to_string(n)).c_str());
        // With Box0 and Box1 taken, the base "Box" fails for n = 0 and 1 and gives Box2.
        if (!scene || !scene->find_sub_object(label))
            return label;
    }
}

GString ObjectLabels::MakeUniqueName(const G3D_Object& object, const char* base)
{
    if (base)
        return MakeUniqueName(base);
    const CString name = NamesMapper::user_name_for(object.getMetaClass());
    return MakeUniqueName(static_cast<const char*>(name));
}

void ObjectLabels::SetUniqueLabel(G3D_Object& object, const char* base)
{
    object.set_label(MakeUniqueName(object, base));
}

GString ObjectLabels::Shown(const G3D_Object& object)
{
    const char* label = object.get_label();
    const GMetaClass* named = nullptr;
    // Climbs from the object's own class to its bases and stops at the first whose name equals the
    // label.
    if (label && *label)
        for (const GMetaClass* meta = object.getMetaClass(); meta && !named;
             meta = meta->getBaseDerivedFrom())
            if (std::strcmp(label, meta->getName()) == 0)
                named = meta;
    if (label && *label && !named)
        return label;
    return GString(LPCSTR(NamesMapper::readable_name_for(named ? named : object.getMetaClass())));
}
