/*
 * Ties the document class MaterialEditorObject to its selector item and to its creation command
 * through two file-scope registrars, whose constructors run during static initialisation, so
 * nothing has to be called to set them up. The command's own part is small: it allocates a
 * document and passes it to set_object.
 */
#include "app/material_editor/MaterialEditorSceneObject.h"

#include "app/AppModule.h"
#include "app/materials/MaterialEditorModel.h"
#include "scene3d/selection/ObjectSelector.h"

G_IMPLEMENT_META(MEObjectSelectorItem, G3DObjectSelectorItem, &g_hAppModule)
APP_ACTION_IMPLEMENT(CreateMEObjectCommand, CreateObjectCommand)
APP_ACTION_IMPLEMENT_HELP(CreateMEObjectCommand, 40061)

namespace
{
const ObjectSelectorItemRegistrator gMEObjectItems(MEObjectSelectorItem::gMetaClass_,
                                                   MaterialEditorObject::gMetaClass_);
const CreateCommandRegistrator gMEObjectCreation(&CreateMEObjectCommand::gMetaClass_,
                                                 &MaterialEditorObject::gMetaClass_);
} // namespace

CreateMEObjectCommand::CreateMEObjectCommand() = default;
CreateMEObjectCommand::~CreateMEObjectCommand() = default;

bool CreateMEObjectCommand::create_object()
{
    set_object(new MaterialEditorObject);
    return true;
}
