// What an importer read goes into the scene as one undo step: a compound
// command with one creation command per object, in the list's order.
#include "app/external/MenuBasedClasses.h"
#include "app/viewports/CreationCommands.h"

#include "scene3d/G3D_Group.h"

namespace
{
bool InsertAsOneStep(const G3D_Object_List& objects)
{
    auto* step = new GeneralCommand;
    for (long i = 0; i < objects.getCount(); ++i)
    {
        auto* create = new CreateObjectCommand;
        create->set_object(objects.at(i));
        step->insert(create);
    }
    return step->Do();
}

const struct InsertionInstaller
{
    InsertionInstaller() { G3D_Importer::SetInsertObjects(&InsertAsOneStep); }
} gInstaller;
} // namespace
