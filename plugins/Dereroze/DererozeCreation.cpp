/*
 * Brings panoramas, and copies of their face cameras, into a scene through commands that can be
 * undone. The creator runs a new creation command, whose create_object leaves the panorama in the
 * command's object field. Undo reads that same field to stop the face worker before the base class
 * takes the panorama out. InsertFaceCamera goes another way and batches one insertion for the
 * camera with one for its target.
 */
#include "plugins/Dereroze/DererozeCreation.h"
#include "plugins/Dereroze/Dereroze.h"
#include "plugins/Dereroze/DererozeModule.h"

#include "app/commands/GeneralCommand.h"
#include "base/GString.h"
#include "scene3d/actions/ActionIconList.h"
#include "scene3d/projection/ViewTarget.h"

G_IMPLEMENT_META(PanoramaCreator, G3D_Creator, &g_hDererozeModule)
G_IMPLEMENT_META(CreatePanoramaCommand, CreateObjectCommand, &g_hDererozeModule)
G_IMPLEMENT_META(PanoramaSelectorItem, G3DObjectSelectorItem, &g_hDererozeModule)

namespace
{
/// The help number of the creation command.
constexpr unsigned long kCreatePanoramaHelp = 40001;
/// The command's bitmap and its size.
constexpr unsigned kCreatePanoramaBitmap = 101;
constexpr int kPanoramaIconSize = 20;

const ObjectSelectorItemRegistrator gPanoramaItems(PanoramaSelectorItem::gMetaClass_,
                                                   Dereroze::gMetaClass_);
} // namespace

const GHelpObject CreatePanoramaCommand::m_helpObject(&g_hDererozeModule, kCreatePanoramaHelp);

unsigned long CreatePanoramaCommand::GetHelpID() const
{
    return m_helpObject.GetHelpID();
}

ActionIconList* CreatePanoramaCommand::ai_icon_list()
{
    // Both statics are shared by all commands of the class. The icon is built on the first call,
    // so g_hDererozeModule has to be set by then.
    static ActionIconList* icons = nullptr;
    static const ActionIcon builtin(kPanoramaIconSize, kPanoramaIconSize, g_hDererozeModule,
                                    kCreatePanoramaBitmap);
    return ActionIconListStore(*this, gMetaClass_, icons, &builtin);
}

// Each expansion has its own pair of statics, so the five texts stay apart, while all commands of
// the class share them.
#define PANORAMA_COMMAND_TEXT(Member, Kind, id)                                                    \
    const char* CreatePanoramaCommand::Member(const char* text, bool reload)                       \
    {                                                                                              \
        static GString stored;                                                                     \
        static bool first = true;                                                                  \
        return ActionTextStore(*this, gMetaClass_, ActionTextKind::Kind, stored, first, text,      \
                               reload, id);                                                        \
    }
PANORAMA_COMMAND_TEXT(ai_tooltip, tooltip, IDS_DEREROZE)
PANORAMA_COMMAND_TEXT(ai_menuitem, menuitem, IDS_DEREROZE)
PANORAMA_COMMAND_TEXT(ai_statusbar, statusbar, IDS_DEREROZE)
PANORAMA_COMMAND_TEXT(ai_description, description, IDS_DEREROZE)
PANORAMA_COMMAND_TEXT(ai_category, category, 0)
#undef PANORAMA_COMMAND_TEXT

bool CreatePanoramaCommand::create_object()
{
    auto* panorama = new Dereroze;
    object = panorama;
    panorama->set_options(1, true);
    G3D_Creator::SetUniqueLabel(*panorama, nullptr);
    return true;
}

bool CreatePanoramaCommand::Undo()
{
    // Can block for as long as the face being rendered takes, since the worker stops only between
    // faces. It has to precede the base call, because the worker reads the panorama and the scene.
    if (auto* panorama = g_cast<Dereroze>(object))
        panorama->finish_rendering();
    return CreateObjectCommand::Undo();
}

void PanoramaCreator::create_objects(G3D_Object_List&)
{
    (new CreatePanoramaCommand)->Do();
}

bool InsertFaceCamera(Dereroze& panorama, int face)
{
    // The copy belongs to this function until an insertion command receives it, so the early
    // return leaves nothing to free.
    Camera* camera = panorama.create_face_camera(face);
    if (!camera)
        return false;
    auto* batch = new GeneralCommand;
    auto* insertCamera = new CreateObjectCommand;
    insertCamera->set_object(camera);
    batch->insert(insertCamera);
    // A camera without a target gives a batch of one insertion.
    if (ViewTarget* target = camera->target())
    {
        auto* insertTarget = new CreateObjectCommand;
        insertTarget->set_object(target);
        batch->insert(insertTarget);
    }
    return batch->Do();
}

PanoramaSelectorItem::PanoramaSelectorItem()
{
    // Shifting keeps what the base class allows. The six views look along fixed axes from one
    // point, so a turn or a scale has nothing to act on.
    scale_restrictions = 0;
    rotate_restrictions = 0;
}
