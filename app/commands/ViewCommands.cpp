#include "app/commands/ViewCommands.h"

#include "app/AppResource.h"
#include "scene3d/meshes/Forester.h"
#include "scene3d/viewports/RendererType.h"
#include "scene3d/viewports/WorldViewPort.h"

APP_ACTION_IMPLEMENT(ViewportCommand, GeneralCommand)
APP_ACTION_IMPLEMENT_HELP(ViewportCommand, 40105)
APP_ACTION_IMPLEMENT(LookAtSceneCommand, ViewportCommand)
APP_ACTION_IMPLEMENT_HELP(LookAtSceneCommand, 35068)
APP_ACTION_IMPLEMENT(LookAtSelectedCommand, ViewportCommand)
APP_ACTION_IMPLEMENT_HELP(LookAtSelectedCommand, 35069)
APP_ACTION_IMPLEMENT(LookAtSceneAllCommand, GeneralCommand)
APP_ACTION_IMPLEMENT_HELP(LookAtSceneAllCommand, 35111)
APP_ACTION_IMPLEMENT(LookAtSelectedAllCommand, GeneralCommand)
APP_ACTION_IMPLEMENT_HELP(LookAtSelectedAllCommand, 35110)
APP_ACTION_IMPLEMENT(RefreshViewportCommand, GeneralCommand)
APP_ACTION_IMPLEMENT_HELP(RefreshViewportCommand, 35055)
APP_ACTION_IMPLEMENT(RefreshAllViewportsCommand, GeneralCommand)
APP_ACTION_IMPLEMENT_HELP(RefreshAllViewportsCommand, 35042)
APP_ACTION_IMPLEMENT_HELP(EnableAreaObjectsCommand, 40127)

// Texts from the names map; the icon list starts with the built-in picture.
G_IMPLEMENT_META(EnableAreaObjectsCommand, GeneralCommand, &::g_hAppModule)
ActionIconList* EnableAreaObjectsCommand::ai_icon_list()
{
    static ActionIconList* icon_list = nullptr;
    static const ActionIcon builtin(16, 15, IDB_AREA_OBJECTS);
    return ActionIconListStore(*this, gMetaClass_, icon_list, &builtin);
}
ACTION_IMPLEMENT_TEXT_(EnableAreaObjectsCommand, ai_tooltip, tooltip)
ACTION_IMPLEMENT_TEXT_(EnableAreaObjectsCommand, ai_menuitem, menuitem)
ACTION_IMPLEMENT_TEXT_(EnableAreaObjectsCommand, ai_statusbar, statusbar)
ACTION_IMPLEMENT_TEXT_(EnableAreaObjectsCommand, ai_description, description)
ACTION_IMPLEMENT_TEXT_(EnableAreaObjectsCommand, ai_category, category)

namespace
{
/// The masks of commands that refresh without an undo step.
constexpr unsigned long kCurrentViewport = 0x3E, kAllViewports = 0x3D;

bool DrawnAsPreview(WorldViewPort* view)
{
    return view && IsDrawnByOpenGL(view->get_renderer_type());
}
} // namespace

ViewportCommand::ViewportCommand()
{
    set_mask(kUpdateMask);
}

ViewportCommand::~ViewportCommand() = default;

WorldViewPort* ViewportCommand::get_WVP() const
{
    return viewport_ref.get() ? viewport : nullptr;
}

LookAtSceneCommand::LookAtSceneCommand() = default;
LookAtSceneCommand::~LookAtSceneCommand() = default;
LookAtSelectedCommand::LookAtSelectedCommand() = default;
LookAtSelectedCommand::~LookAtSelectedCommand() = default;

LookAtSceneAllCommand::LookAtSceneAllCommand()
{
    SetEnableUndo(false);
    set_mask(kAllViewports);
}

LookAtSceneAllCommand::~LookAtSceneAllCommand() = default;

LookAtSelectedAllCommand::LookAtSelectedAllCommand()
{
    SetEnableUndo(false);
    set_mask(kAllViewports);
}

LookAtSelectedAllCommand::~LookAtSelectedAllCommand() = default;

RefreshViewportCommand::RefreshViewportCommand()
{
    SetEnableUndo(false);
    set_mask(kCurrentViewport);
}

RefreshViewportCommand::~RefreshViewportCommand() = default;

bool RefreshViewportCommand::isEnable()
{
    return DrawnAsPreview(WorldViewPort::GetFirst());
}

RefreshAllViewportsCommand::RefreshAllViewportsCommand()
{
    SetEnableUndo(false);
    set_mask(kAllViewports);
}

RefreshAllViewportsCommand::~RefreshAllViewportsCommand() = default;

bool RefreshAllViewportsCommand::isEnable()
{
    for (WorldViewPort_Iterator it; it(); ++it)
        if (DrawnAsPreview(it.viewport()))
            return true;
    return false;
}

bool EnableAreaObjectsCommand::Shown = true;

EnableAreaObjectsCommand::EnableAreaObjectsCommand()
{
    SetEnableUndo(false);
    set_mask(kAllViewports);
}

EnableAreaObjectsCommand::~EnableAreaObjectsCommand() = default;

bool EnableAreaObjectsCommand::execute_command()
{
    // Below this type the forests of areas are not drawn.
    Forester::MaxTypeForRendering =
        Shown ? RendererType::SoftwarePixel : RendererType::BoundingBoxes;
    Shown = !Shown;
    return true;
}
