/*
 * Offers the rainbow for creation and carries the choice out. The creator's create_objects runs a
 * new CreateZivaBowCommand, whose create_object makes a default ZivaBow and leaves it in the
 * command's object member for the base class to insert. The other functions supply the command's
 * icons, help number and texts, kept in statics that its instances share.
 */
#include "plugins/rainbow/RainbowCreation.h"
#include "plugins/rainbow/RainbowModule.h"
#include "plugins/rainbow/ZivaBow.h"

#include "base/GString.h"
#include "scene3d/actions/ActionIconList.h"

G_IMPLEMENT_META(ZivaBowCreator, G3D_Creator, &g_hRainbowModule)
G_IMPLEMENT_META(CreateZivaBowCommand, CreateObjectCommand, &g_hRainbowModule)

namespace
{
/// The help number of the creation command.
constexpr unsigned long kCreateBowHelp = 40001;
/// The command's bitmap and its size.
constexpr unsigned kCreateBowBitmap = 105;
constexpr int kBowIconSize = 20;
} // namespace

const GHelpObject CreateZivaBowCommand::m_helpObject(&g_hRainbowModule, kCreateBowHelp);

unsigned long CreateZivaBowCommand::GetHelpID() const
{
    return m_helpObject.GetHelpID();
}

ActionIconList* CreateZivaBowCommand::ai_icon_list()
{
    // Both statics outlive the call, so the list pointer and the built-in icon are there for later
    // calls and other instances.
    static ActionIconList* icons = nullptr;
    static const ActionIcon builtin(kBowIconSize, kBowIconSize, g_hRainbowModule, kCreateBowBitmap);
    return ActionIconListStore(*this, gMetaClass_, icons, &builtin);
}

// The statics lie inside each generated function, so the five texts are stored independently of
// one another.
#define BOW_COMMAND_TEXT(Member, Kind, id)                                                         \
    const char* CreateZivaBowCommand::Member(const char* text, bool reload)                        \
    {                                                                                              \
        static GString stored;                                                                     \
        static bool first = true;                                                                  \
        return ActionTextStore(*this, gMetaClass_, ActionTextKind::Kind, stored, first, text,      \
                               reload, id);                                                        \
    }
// Four texts come from the one string IDS_RAINBOW, while the category passes 0 as its id.
BOW_COMMAND_TEXT(ai_tooltip, tooltip, IDS_RAINBOW)
BOW_COMMAND_TEXT(ai_menuitem, menuitem, IDS_RAINBOW)
BOW_COMMAND_TEXT(ai_statusbar, statusbar, IDS_RAINBOW)
BOW_COMMAND_TEXT(ai_description, description, IDS_RAINBOW)
BOW_COMMAND_TEXT(ai_category, category, 0)
#undef BOW_COMMAND_TEXT

bool CreateZivaBowCommand::create_object()
{
    object = new ZivaBow;
    return true;
}

void ZivaBowCreator::create_objects(G3D_Object_List&)
{
    (new CreateZivaBowCommand)->Do();
}
