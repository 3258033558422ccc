/*
 * Opens the variations wizard on a compound sky of the scene, with a sky created on demand.
 * Control runs from activate through FirstSky, if need be through the creator and a second search,
 * to OpenWizard, which joins handler, variator and window.
 */
#include "plugins/sky/SkyVariatorCommand.h"

#include "plugins/sky/SkyModule.h"

#include "plugins/sky/CompoundSky.h"
#include "plugins/sky/SkyVariator.h"

#include "app/editor/GEditorHandler.h"
#include "app/external/MenuBasedClasses.h"
#include "app/materials/VariationsWizard.h"
#include "scene3d/G3D_Group.h"
#include "scene3d/G3D_Scene.h"

#include <memory>

G_IMPLEMENT_META(StartSkyVariatorCommand, GeneralCommand, &g_hSkyModule)
ACTION_IMPLEMENT_INFO(StartSkyVariatorCommand)

namespace
{
constexpr unsigned long kVariatorMask = 61;
constexpr unsigned long kVariatorHelp = 121;
} // namespace

const GHelpObject StartSkyVariatorCommand::m_helpObject(&g_hSkyModule, kVariatorHelp);

StartSkyVariatorCommand::StartSkyVariatorCommand()
{
    set_mask(kVariatorMask);
}

unsigned long StartSkyVariatorCommand::GetHelpID() const
{
    return m_helpObject.GetHelpID();
}

CompoundSky* StartSkyVariatorCommand::FirstSky()
{
    for (G3D_Object_Traverser it(G3D_Object::Scene(), true); it(); ++it)
        if (auto* sky = g_cast<CompoundSky>(it.object()))
            return sky;
    return nullptr;
}

VariationsWizard* StartSkyVariatorCommand::OpenWizard(CompoundSky& sky)
{
    // The variator keeps a duplicate of the handler.
    std::unique_ptr<GEditorHandler> handler(GEditorHandler::CreateEditorHandlerFor(&sky));
    if (!handler)
        return nullptr;
    auto* wizard = new VariationsWizard(new SkyVariator(handler.get()), nullptr);
    // Without a window the wizard cannot delete itself on closing, so it is deleted here.
    if (!wizard->Create(nullptr))
    {
        delete wizard;
        return nullptr;
    }
    wizard->ShowWindow(SW_SHOW);
    return wizard;
}

bool StartSkyVariatorCommand::activate()
{
    CompoundSky* sky = FirstSky();
    if (!sky)
    {
        // The sky's creator runs its creation command.
        const GMetaClass* creatorClass = GMetaClass::FindByName("CompoundSkyCreator");
        // The lookup by name gives null when the class is not registered, and then nothing is
        // built and the cast yields null as well.
        std::unique_ptr<GRTTIObject> built(creatorClass ? creatorClass->buildObject() : nullptr);
        if (auto* creator = dynamic_cast<G3D_Creator*>(built.get()))
        {
            G3D_Object_List created;
            creator->create_objects(created);
        }
        // The scene is searched again instead of using the created list, so a creation that added
        // no sky ends in false.
        sky = FirstSky();
    }
    // The test of the pointer comes first, so OpenWizard gets a reference only to an existing sky.
    return sky && OpenWizard(*sky);
}
