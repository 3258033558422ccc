/*
 * Runs the render-mode commands. Each one passes a fixed mode to switch_first_port, which prepares
 * the first world view port for that mode and then calls renderWVP, where the renderer type is
 * set. The mode's type decides the preparation: new display lists for OpenGL drawing, the two
 * buffer switches otherwise.
 */
#include "app/commands/RenderModeCommands.h"

#include "render/OpenGLRenderer.h"
#include "scene3d/G3D_Scene.h"
#include "scene3d/viewbase/ViewPortSettings.h"
#include "scene3d/viewports/WorldViewPort.h"

APP_ACTION_IMPLEMENT(CommonRenderCommand, GeneralCommand)

CommonRenderCommand::CommonRenderCommand()
{
    SetEnableUndo(false);
}

CommonRenderCommand::~CommonRenderCommand() = default;

bool CommonRenderCommand::isEnable()
{
    G3D_Scene* scene = G3D_Object::Scene();
    return WorldViewPort::GetFirst() && scene && scene->getCount() != 0;
}

bool CommonRenderCommand::renderWVP(WorldViewPort* port, RendererType type)
{
    // A null port or a running rendering gives false, which the command returns as its own result.
    if (!port || ViewPortSettings::RenderingRunning())
        return false;
    port->set_renderer_type(type);
    return true;
}

bool CommonRenderCommand::switch_first_port(const Mode& mode)
{
    WorldViewPort* port = WorldViewPort::GetFirst();
    if (!port)
        return false;
    // The two flags count only in the else branch; for a type drawn by OpenGL the false, false in
    // its row below is not read.
    if (IsDrawnByOpenGL(mode.type))
    {
        if (OpenGLRenderer* gl = port->opengl_renderer())
            gl->need_recalculate_list(true);
    }
    else
    {
        // Both switches are written on each pass, so nothing stays from the previous mode:
        // RenderZBufferCommand after RenderAABufferCommand takes both from true back to false.
        port->UseABuffer(mode.abuffer);
        port->UseAntiAliasing(mode.antialiasing);
    }
    return renderWVP(port, mode.type);
}

#define MRV_RENDER_MODE_IMPLEMENT(Name, help_id, type, abuffer, antialiasing)                      \
    APP_ACTION_IMPLEMENT(Name, CommonRenderCommand)                                                \
    APP_ACTION_IMPLEMENT_HELP(Name, help_id)                                                       \
    bool Name::execute_command()                                                                   \
    {                                                                                              \
        return switch_first_port({RendererType::type, abuffer, antialiasing});                     \
    }

MRV_RENDER_MODE_IMPLEMENT(RenderBoundingBoxCommand, 35046, BoundingBoxes, false, false)
MRV_RENDER_MODE_IMPLEMENT(RenderSkeletonCommand, 35047, Skeleton, false, false)
MRV_RENDER_MODE_IMPLEMENT(RenderWireframeCommand, 35048, Wireframe, false, false)
MRV_RENDER_MODE_IMPLEMENT(RenderFlatCommand, 35049, OpenGL, false, false)
MRV_RENDER_MODE_IMPLEMENT(RenderZBufferCommand, 35051, SoftwarePixel, false, false)
MRV_RENDER_MODE_IMPLEMENT(RenderABufferCommand, 35052, SoftwarePixel, true, false)
MRV_RENDER_MODE_IMPLEMENT(RenderAABufferCommand, 35053, SoftwarePixel, true, true)
