/*
 * Puts whole skies into a scene and keeps a second or nested sky from slipping in. The creator
 * runs the command, which builds a sky, gathers the creation of its default layers as sub-commands
 * and then executes. Apart from that path, the insert checker judges an insertion first by class
 * and then by the actual objects, where it may question the user and delete the old sky. Both
 * checks share the helpers below, which count NewSkyWithClouds and CompoundSky alike as skies.
 */
#include "plugins/sky/CompoundSkyCreation.h"

#include "plugins/sky/SkyModule.h"

#include "plugins/sky/CompoundSky.h"
#include "plugins/sky/SkyLayer.h"

#include "app/viewports/SceneCommands.h"
#include "gui/dialogs/MsgBox.h"
#include "scene3d/G3D_Group.h"
#include "scene3d/actions/ActionIconList.h"
#include "scene3d/actions/UndoBuffer.h"
#include "scene3d/module/Scene3DModule.h"
#include "scene3d/module/Scene3DResource.h"
#include "scene3d/selection/ObjectSelector.h"
#include "scene3d/sky/NewSkyWithClouds.h"

G_IMPLEMENT_META(CompoundSkySelectorItem, G3DObjectMRSelectorItem, &g_hSkyModule)
G_IMPLEMENT_META(CreateCompoundSkyCommand, CreateObjectCommand, &g_hSkyModule)
G_IMPLEMENT_META(CompoundSkyCreator, G3D_Creator, &g_hSkyModule)

namespace
{
/// The help number of the creation command.
constexpr unsigned long kCreateSkyHelp = 40001;
/// The command's bitmap and its size.
constexpr unsigned kCreateSkyBitmap = 120;
constexpr int kIconSize = 20;
/// Message-box flags: an error box; a question with Yes and No.
constexpr unsigned long kErrorBox = 1;
constexpr unsigned long kYesNoQuestion = 771;
constexpr unsigned long kYes = 6;
/// The responder option a created object gets.
constexpr unsigned long kCreatedOption = 0x01;
/// The layers of a new sky, far to near.
constexpr const char* kDefaultLayers[] = {"RampLayer", "SunDiskWithHalo", "AltostratusClouds"};

// Null gives false, so the result of a failed cast can be passed straight in.
bool IsSky(const G3D_Object* o)
{
    return o && (g_cast<NewSkyWithClouds>(o) || g_cast<CompoundSky>(o));
}

// The counterpart of IsSky() for when only the class is known and no object exists yet; the two
// must name the same classes.
bool IsSkyClass(const GMetaClass* meta)
{
    return meta && (meta->isKindOf(NewSkyWithClouds::gMetaClass_) ||
                    meta->isKindOf(CompoundSky::gMetaClass_));
}

/// The object itself when it is a sky, else the first sky of its sub-tree.
G3D_Object* SkyIn(G3D_Object* root)
{
    // A null root is handed back by this same return, so callers need only test the result.
    if (!root || IsSky(root))
        return root;
    for (G3D_Object_Traverser it(root, true); it(); ++it)
        if (IsSky(it.object()))
            return it.object();
    return nullptr;
}

/// Whether the target or one of its ancestors is a sky or a sky layer;
/// `top` receives the topmost ancestor.
bool InsideSky(const G3D_Object* target, const G3D_Object** top = nullptr)
{
    // The walk starts at the target itself, so inserting directly into a sky counts as inside. It
    // ends at the first owner that is not a G3D_Object.
    for (const G3D_Object* o = target; o; o = g_cast<G3D_Object>(o->get_owner()))
    {
        // Written before the test: after a false result `top` is the root of the tree, after a
        // true one only the sky or layer that stopped the walk. A null target leaves it untouched.
        if (top)
            *top = o;
        if (IsSky(o) || g_cast<SkyLayer>(o))
            return true;
    }
    return false;
}

GString Text(HINSTANCE module, unsigned id, const char* fallback)
{
    GString t;
    if (!t.loadString(module, id) || t.isEmpty())
        t = fallback;
    return t;
}

class CompoundSkyInsertChecker : public G3D_InsertChecker
{
public:
    CompoundSkyInsertChecker() : G3D_InsertChecker("CompoundSky") {}

    bool can_insert(const G3D_Object* parent, const GMetaClass* objectClass) override
    {
        // Only nesting is refused here. A second sky beside the first passes, because pre_insert()
        // settles that case with the user.
        return !IsSkyClass(objectClass) || !InsideSky(parent);
    }

    bool pre_insert(G3D_Object* parent, G3D_Object* child) override
    {
        // The child's whole sub-tree is searched, so a group that carries a sky is held to the
        // same rules as a bare sky.
        if (!SkyIn(child))
            return true;
        const G3D_Object* top = nullptr;
        if (InsideSky(parent, &top))
        {
            MsgBox::message_box(
                Text(g_hSkyModule, IDS_SKY_INTO_SKY, "Can't insert sky object into another sky")
                    .c_str(),
                kErrorBox);
            return false;
        }
        // InsideSky() returned false, so `top` is the root and the search covers the whole tree
        // around the parent. With a null parent it is still null, no old sky is found and the
        // insertion goes on.
        G3D_Object* old = SkyIn(const_cast<G3D_Object*>(top));
        if (!old)
            return true;
        const GString question = Text(g_h3DModule, IDS_SKY_ALREADY_EXISTS,
                                      "Sky Already Exists in the Scene. Replace it?");
        // Every answer but Yes refuses the insertion and leaves the old sky in place.
        if (MsgBox::message_box(question.c_str(), kYesNoQuestion) != kYes)
            return false;
        // The deletion is an undo step of its own, before the insertion's.
        UndoBuffer* buffer = UndoBuffer::Get();
        AbstractCommand* batch = buffer ? buffer->get_batch() : nullptr;
        if (buffer)
            buffer->set_batch(nullptr);
        auto* deletion = new DeleteCommand;
        G3D_Object* target = old;
        deletion->Set(target, SelectionCommand::KeepSelection);
        const bool deleted = deletion->Do();
        // The batch comes back whether or not the deletion worked, so later commands go on
        // collecting where they did before.
        if (buffer)
            buffer->set_batch(batch);
        // A failed deletion refuses the insertion too, otherwise two skies would stand in the
        // scene.
        return deleted;
    }
};

const CompoundSkyInsertChecker gInsertChecker;
const ObjectSelectorItemRegistrator gSkyItems(CompoundSkySelectorItem::gMetaClass_,
                                              CompoundSky::gMetaClass_);
const ObjectSelectorItemRegistrator gLayerItems(G3DObjectMRSelectorItem::gMetaClass_,
                                                SkyLayer::gMetaClass_);
} // namespace

bool CompoundSkySelectorItem::get_dependent_objects(G3D_Object_List& list)
{
    // Layers are added to what the list already holds, and the result is false when there are
    // none.
    SkyLayerCollection layers;
    collect_sky_layers(layers);
    for (long i = 0; i < layers.getCount(); ++i)
        list.insert(layers.at(i));
    return layers.getCount() > 0;
}

// --- the creation command -----------------------------------------------------------------

const GHelpObject CreateCompoundSkyCommand::m_helpObject(&g_hSkyModule, kCreateSkyHelp);

unsigned long CreateCompoundSkyCommand::GetHelpID() const
{
    return m_helpObject.GetHelpID();
}

ActionIconList* CreateCompoundSkyCommand::ai_icon_list()
{
    static ActionIconList* icons = nullptr;
    static const ActionIcon builtin(kIconSize, kIconSize, g_hSkyModule, kCreateSkyBitmap);
    return ActionIconListStore(*this, gMetaClass_, icons, &builtin);
}

// Each expansion has its own `stored` and `first`, so the tooltip and the menu text never
// overwrite each other, while all instances of the command share them.
#define SKY_COMMAND_TEXT(Member, Kind, id)                                                         \
    const char* CreateCompoundSkyCommand::Member(const char* text, bool reload)                    \
    {                                                                                              \
        static GString stored;                                                                     \
        static bool first = true;                                                                  \
        return ActionTextStore(*this, gMetaClass_, ActionTextKind::Kind, stored, first, text,      \
                               reload, id);                                                        \
    }
SKY_COMMAND_TEXT(ai_tooltip, tooltip, IDS_SKY_COMPOUND_SKY)
SKY_COMMAND_TEXT(ai_menuitem, menuitem, IDS_SKY_COMPOUND_SKY)
SKY_COMMAND_TEXT(ai_statusbar, statusbar, IDS_SKY_COMPOUND_SKY)
SKY_COMMAND_TEXT(ai_description, description, IDS_SKY_COMPOUND_SKY)
SKY_COMMAND_TEXT(ai_category, category, 0)
#undef SKY_COMMAND_TEXT

bool CreateCompoundSkyCommand::Do()
{
    auto* sky = new CompoundSky;
    object = sky;
    for (const char* name : kDefaultLayers)
    {
        // A name that yields no object is skipped, and an object that is not a SkyLayer is
        // destroyed through its own metaclass. The sky is still created with the layers that could
        // be built.
        GRTTIObject* built = GMetaClass::BuildByName(name);
        auto* layer = g_cast<SkyLayer>(built);
        if (!layer)
        {
            if (built)
                built->getMetaClass()->destroyObject(built);
            continue;
        }
        auto* create = new CreateObjectCommand;
        create->set_object(layer);
        // The parent is the new sky, not the scene, so the layers hang below it.
        create->set_parent_object(sky);
        insert(create);
        layer->set_options(kCreatedOption, true);
        // The layer gets this outer command as collector, not its own `create`, so whatever it
        // adds joins the creation of the sky.
        layer->on_created(*this);
    }
    sky->set_options(kCreatedOption, true);
    // The call names AbstractCommand, so CreateObjectCommand::Do() is passed over.
    return AbstractCommand::Do();
}

void CompoundSkyCreator::create_objects(G3D_Object_List&)
{
    (new CreateCompoundSkyCommand)->Do();
}
