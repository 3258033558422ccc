/*
 * Puts a new landscape into the scene and runs undoable operations on the skins of the selected
 * landscapes. MakeSkinCommand holds the common path: execute_command collects the landscapes into
 * records, then brackets act_on with two save_state calls, and Undo and Redo pass the kept grids
 * to restore_state. The smoothing and clearing commands inherit that path and replace only the
 * steps that differ. The records are the state shared between the three calls, so execute_command
 * has to run before Undo or Redo has anything to work on.
 */
#include "plugins/Landshaper/LandscapeCommands.h"

#include "plugins/Landshaper/LandshaperModule.h"
#include "plugins/Landshaper/LandshaperResource.h"

#include "app/shell/CMrv20App.h"
#include "base/GString.h"
#include "math/FMatrix.h"
#include "scene3d/ExternalObjectModifier.h"
#include "scene3d/G3D_Group.h"
#include "scene3d/actions/ActionIconList.h"
#include "scene3d/actions/ContextManager.h"
#include "scene3d/selection/ObjectSelector.h"
#include "scene3d/terrain/ZMatrix.h"

#include <new>

G_IMPLEMENT_META(LandscapeCreator, G3D_Creator, &g_hLandshaperModule)
G_IMPLEMENT_META(CreateLandscapeCommand, CreateObjectCommand, &g_hLandshaperModule)
const GHelpObject CreateLandscapeCommand::m_helpObject(&g_hLandshaperModule, 37008);
G_IMPLEMENT_META(MakeSkinCommand, GeneralCommand, &g_hLandshaperModule)
ACTION_IMPLEMENT_INFO(MakeSkinCommand)
const GHelpObject MakeSkinCommand::m_helpObject(&g_hLandshaperModule, 50);
G_IMPLEMENT_META(SmoothLandscapeCommand, MakeSkinCommand, &g_hLandshaperModule)
ACTION_IMPLEMENT_INFO(SmoothLandscapeCommand)
const GHelpObject SmoothLandscapeCommand::m_helpObject(&g_hLandshaperModule, 51);
G_IMPLEMENT_META(ClearSkinCommand, MakeSkinCommand, &g_hLandshaperModule)
ACTION_IMPLEMENT_INFO(ClearSkinCommand)
const GHelpObject ClearSkinCommand::m_helpObject(&g_hLandshaperModule, 52);

namespace
{
constexpr int kLandscapeIconSize = 20;
constexpr unsigned kLandscapeIconBitmap = 102;

void LandscapeRedrawViews()
{
    if (ContextManager* manager = ContextManager::Get())
        manager->ContextRedrawAll(false);
}
} // namespace

// --- the creator and the creation command ------------------------------------------------

LandscapeCreator::LandscapeCreator() = default;
LandscapeCreator::~LandscapeCreator() = default;

void LandscapeCreator::create_objects(G3D_Object_List&)
{
    (new CreateLandscapeCommand)->DoCreate(nullptr, nullptr);
}

CreateLandscapeCommand::CreateLandscapeCommand() = default;
CreateLandscapeCommand::~CreateLandscapeCommand() = default;

unsigned long CreateLandscapeCommand::GetHelpID() const
{
    return m_helpObject.GetHelpID();
}

ActionIconList* CreateLandscapeCommand::ai_icon_list()
{
    static ActionIconList* icon_list = nullptr;
    static const ActionIcon builtin(kLandscapeIconSize, kLandscapeIconSize, kLandscapeIconBitmap);
    return ActionIconListStore(*this, CreateLandscapeCommand::gMetaClass_, icon_list, &builtin);
}

APP_ACTION_RESOURCE_TEXT_(CreateLandscapeCommand, ai_tooltip, tooltip, IDS_LANDSHAPER_LANDSCAPE)
APP_ACTION_RESOURCE_TEXT_(CreateLandscapeCommand, ai_menuitem, menuitem, IDS_LANDSHAPER_LANDSCAPE)
APP_ACTION_RESOURCE_TEXT_(CreateLandscapeCommand, ai_statusbar, statusbar, IDS_LANDSHAPER_LANDSCAPE)
APP_ACTION_RESOURCE_TEXT_(CreateLandscapeCommand, ai_description, description,
                          IDS_LANDSHAPER_LANDSCAPE)
ACTION_IMPLEMENT_TEXT_(CreateLandscapeCommand, ai_category, category)

bool CreateLandscapeCommand::create_object()
{
    set_arrange_viewports(true);
    ZMatrix* landscape = nullptr;
    try
    {
        landscape = CMrv20App::MakeLandscape();
    }
    catch (const std::bad_alloc&)
    {
        // Only a failed allocation in MakeLandscape is turned into a false result; object is not
        // assigned in that case.
        return false;
    }
    // The converter of another module, when it is loaded.
    GRTTIObject* built = GMetaClass::BuildByName("AreasConvertor");
    // BuildByName may yield nothing or an object of another class. The cast gives null in both
    // cases, and the else branch deletes the stray object, which does nothing for a null pointer.
    // Only a real converter is attached and applied.
    if (auto* converter = dynamic_cast<ExternalObjectModifier*>(built))
    {
        landscape->attach_modifier(converter);
        converter->apply();
    }
    else
        delete built;
    object = landscape;
    return true;
}

// --- the skin commands -------------------------------------------------------------------

MakeSkinCommand::MakeSkinCommand() = default;
MakeSkinCommand::~MakeSkinCommand() = default;

unsigned long MakeSkinCommand::GetHelpID() const
{
    return m_helpObject.GetHelpID();
}

bool MakeSkinCommand::execute_command()
{
    // A repeated run starts from an empty list, so grids kept by an earlier run are released here.
    m_records.clear();
    G3D_Object_List selected;
    if (ObjectSelector* selector = ObjectSelector::Get())
        selector->get_selected_G3D_Object_List(selected, true);
    for (long k = 0; k < selected.getCount(); ++k)
        if (auto* z = g_cast<ZMatrix>(selected.at(k)))
            m_records.push_back(Record{TGPointer<ZMatrix>(z), nullptr, nullptr});
    // The records are completed before any landscape is changed, so the operations do not depend
    // on the selection staying the same. The guarded pointer is checked again for a landscape that
    // has gone meanwhile.
    for (Record& r : m_records)
        if (ZMatrix* z = r.landscape.get())
        {
            // The first copy has to be taken before act_on changes the heights, the second after
            // it. Each record owns its copies and frees them with itself.
            r.before.reset(save_state(z, true));
            act_on(z);
            r.after.reset(save_state(z, false));
        }
    LandscapeRedrawViews();
    return true;
}

bool MakeSkinCommand::Undo()
{
    // Landscapes destroyed since the command ran are skipped, and the others are still restored.
    for (Record& r : m_records)
        if (ZMatrix* z = r.landscape.get())
            restore_state(z, r.before.get(), true);
    LandscapeRedrawViews();
    return true;
}

bool MakeSkinCommand::Redo()
{
    for (Record& r : m_records)
        if (ZMatrix* z = r.landscape.get())
            restore_state(z, r.after.get(), false);
    LandscapeRedrawViews();
    return true;
}

FMatrix* MakeSkinCommand::save_state(ZMatrix* z, bool)
{
    // A power of 11, 2049 nodes a side, is still copied, while 12, 4097 nodes a side, is not. One
    // such landscape turns undo off for the whole command, even if others in the selection were
    // copied.
    if (z->get_power_two() >= kLargestUndoablePower)
    {
        SetEnableUndo(false);
        return nullptr;
    }
    return new FMatrix(*static_cast<FMatrix*>(z));
}

void MakeSkinCommand::restore_state(ZMatrix* z, FMatrix* grid, bool)
{
    // A null grid means that save_state kept no copy, and the heights are left as they are.
    if (!grid)
        return;
    *static_cast<FMatrix*>(z) = *grid;
    // The assignment replaces only the matrix part of the landscape, so the bounding box, which
    // depends on the heights, has to be reset separately.
    z->reset_bounding_box();
}

void MakeSkinCommand::act_on(ZMatrix* z)
{
    z->rebuild_skin();
}

SmoothLandscapeCommand::SmoothLandscapeCommand() = default;
SmoothLandscapeCommand::~SmoothLandscapeCommand() = default;

unsigned long SmoothLandscapeCommand::GetHelpID() const
{
    return m_helpObject.GetHelpID();
}

// Only the operation differs; the inherited steps keep full copies before and after it.
void SmoothLandscapeCommand::act_on(ZMatrix* z)
{
    z->smoothing();
}

ClearSkinCommand::ClearSkinCommand() = default;
ClearSkinCommand::~ClearSkinCommand() = default;

unsigned long ClearSkinCommand::GetHelpID() const
{
    return m_helpObject.GetHelpID();
}

FMatrix* ClearSkinCommand::save_state(ZMatrix* z, bool before)
{
    // The flag tells the two copies apart. The second is never made, because clearing again gives
    // the redo state without it.
    return before ? MakeSkinCommand::save_state(z, before) : nullptr;
}

void ClearSkinCommand::restore_state(ZMatrix* z, FMatrix* grid, bool before)
{
    // Undo passes true and gets the kept heights back. Redo passes false with a null grid, which
    // the base version would ignore, so the skin is cleared here instead.
    if (before)
        MakeSkinCommand::restore_state(z, grid, before);
    else
        z->clear_skin();
}

void ClearSkinCommand::act_on(ZMatrix* z)
{
    z->clear_skin();
}
