/*
 * Builds a complete river in one step and gives a menu entry that starts it. The menu entry runs
 * the command, whose creation hook makes the surface, fills the contents, attaches shader and
 * behaviour, adds one area and its boundary line, and hands the result over in the inherited
 * object member. The order matters where one part needs another to exist already.
 */
#include "plugins/Vevuz/CreateRiverCommand.h"

#include "plugins/Vevuz/RiverSurface.h"
#include "plugins/Vevuz/VevuzModule.h"
#include "plugins/Vevuz/VevuzResource.h"

#include "app/commands/ActionFrame.h"
#include "base/CLog.h"
#include "base/GCollection.h"
#include "gui/GHelp.h"
#include "scene3d/areas/Area.h"
#include "scene3d/areas/FloraContents.h"
#include "scene3d/lines/GPolyline.h"
#include "scene3d/meshes/MeshAreaHooks.h"
#include "scene3d/meshes/forests/Forester.h"
#include "scene3d/meshes/shader/MeshAreaBehaviour.h"
#include "scene3d/meshes/shader/MeshShader.h"
#include "scene3d/module/Scene3DModule.h"
#include "scene3d/module/Scene3DResource.h"
#include "scene3d/shaders/EnvironMapShader.h"

G_IMPLEMENT_META(CreateRiverCommand, CreateObjectCommand, &g_hVevuzModule)
G_IMPLEMENT_META(RiverCreator, G3D_Creator, &g_hVevuzModule)

namespace
{
// The icon of the command is 20 x 20.
constexpr int kIconSize = 20;

const GHelpObject gCreateRiverHelp(&g_hVevuzModule, IDH_VEVUZ_CREATE_RIVER);

GString SceneText(unsigned id, const char* fallback)
{
    // A string that is missing or empty in the scene module's table gives the fallback, so the new
    // parts are never left unnamed.
    GString text(g_h3DModule, id);
    return text.isEmpty() ? GString(fallback) : text;
}
} // namespace

CreateRiverCommand::CreateRiverCommand() = default;

CreateRiverCommand::~CreateRiverCommand() = default;

unsigned long CreateRiverCommand::GetHelpID() const
{
    return gCreateRiverHelp.GetHelpID();
}

ActionIconList* CreateRiverCommand::ai_icon_list()
{
    // Static, so all commands of this class share one list, and the built-in icon outlives each of
    // them.
    static ActionIconList* icon_list = nullptr;
    static const ActionIcon builtin(kIconSize, kIconSize, IDB_VEVUZ_CREATE_RIVER);
    return ActionIconListStore(*this, CreateRiverCommand::gMetaClass_, icon_list, &builtin);
}

APP_ACTION_RESOURCE_TEXT_(CreateRiverCommand, ai_tooltip, tooltip, IDS_VEVUZ_CREATE_RIVER)
APP_ACTION_RESOURCE_TEXT_(CreateRiverCommand, ai_menuitem, menuitem, IDS_VEVUZ_CREATE_RIVER)
APP_ACTION_RESOURCE_TEXT_(CreateRiverCommand, ai_statusbar, statusbar, IDS_VEVUZ_CREATE_RIVER)
APP_ACTION_RESOURCE_TEXT_(CreateRiverCommand, ai_description, description, IDS_VEVUZ_CREATE_RIVER)
ACTION_IMPLEMENT_TEXT_(CreateRiverCommand, ai_category, category)

bool CreateRiverCommand::create_object()
{
    auto* river = new RiverSurface;
    auto* contents = new FloraContents;
    contents->set_name(SceneText(IDS_AREA_MATERIAL_CONTENTS, "Material").c_str());
    // The shader is built by its registered name, so this code needs no header of its class, just
    // the environment-mapping base it casts to.
    GRTTIObject* built = GMetaClass::BuildByName("WaterPhotometryShader");
    if (auto* water = built ? g_cast<EnvironMapShader>(built) : nullptr)
    {
        // The water does not reflect itself.
        GCollection excluded(10, 10, false);
        // The current exclusions are fetched first and the river is added to them, because the
        // setter is given the whole collection: passing the river alone would drop what the shader
        // already excluded.
        water->get_excluded_objects(&excluded);
        excluded.insert(static_cast<GObject*>(river));
        water->set_excluded_objects(&excluded);
        contents->add_shader(water);
    }
    else
    {
        // Something was built under the name but is of another class. It was not handed to the
        // contents, so it is destroyed here through its own meta-class.
        if (built)
            built->getMetaClass()->destroyObject(built);
        if (CLog::getEnabled() && CLog::setFileName(__FILE__, __LINE__))
            CLog::output("No water shader is registered: the new river has none");
    }
    river->attach(new MeshShader(SceneText(IDS_AREA_EDITOR_SHADER, "Area Editor").c_str()));
    auto* behaviour = new MeshAreaBehaviour;
    river->attach_behaviour(behaviour);
    auto* region = new Polyangle(RGB_Color(255, 255, 255), 0);
    // The four corners in order round the unit square, which in surface coordinates covers the
    // whole river.
    for (const Vector2D& p : {Vector2D(0, 0), Vector2D(0, 1), Vector2D(1, 1), Vector2D(1, 0)})
        region->add_point_data(p);
    auto* area = new Area(contents, region);
    area->set_name(SceneText(IDS_AREA_FIRST_NAME, "Area1").c_str());
    behaviour->get_areas()->insert_area(area);
    river->insert(new Forester);
    // Comes after the area has been inserted into the behaviour that the river carries, since the
    // boundary line is made for this pair of river and area.
    MeshAreaHooks::make_area_boundary(river, area);
    object = river;
    return true;
}

RiverCreator::RiverCreator()
{
    popup_name = "&Water Objects";
}

RiverCreator::~RiverCreator() = default;

void RiverCreator::create_objects(G3D_Object_List&)
{
    auto* command = new CreateRiverCommand;
    command->DoCreate(nullptr, nullptr);
}
