// The seven render-mode commands of the first view port: bounding boxes,
// skeleton, wireframe and smooth OpenGL, and the software renderer as draft
// preview, preview and production. They change a view setting, not the
// scene, so they take no part in undo; while any view port renders they
// change nothing.
#pragma once

#include "app/commands/GeneralCommand.h"
#include "scene3d/module/Forward.h"
#include "scene3d/viewbase/RendererType.h"

/// Holds the enabling rule and the one operation that changes the port.
class CommonRenderCommand : public GeneralCommand
{
public:
    CommonRenderCommand();
    ~CommonRenderCommand() override;

    /// A first world view port exists and the scene has a child object.
    bool isEnable() override;
    /// Sets the port's renderer type; false, changing nothing, while any
    /// view port renders.
    virtual bool renderWVP(WorldViewPort* port, RendererType type);

    APP_ACTION_FRAME()

protected:
    /// What a member of the family does to the first view port before the
    /// switch: ask for new display lists (the OpenGL types), or set the
    /// software renderer's two switches.
    struct Mode
    {
        RendererType type;
        bool abuffer;
        bool antialiasing;
    };
    bool switch_first_port(const Mode& mode);
};

#define MRV_RENDER_MODE_COMMAND(Name)                                                              \
    class Name : public CommonRenderCommand                                                        \
    {                                                                                              \
    public:                                                                                        \
        bool execute_command() override;                                                           \
        APP_ACTION_FRAME_WITH_HELP()                                                               \
    };

MRV_RENDER_MODE_COMMAND(RenderBoundingBoxCommand)
MRV_RENDER_MODE_COMMAND(RenderSkeletonCommand)
MRV_RENDER_MODE_COMMAND(RenderWireframeCommand)
MRV_RENDER_MODE_COMMAND(RenderFlatCommand)
MRV_RENDER_MODE_COMMAND(RenderZBufferCommand)
MRV_RENDER_MODE_COMMAND(RenderABufferCommand)
MRV_RENDER_MODE_COMMAND(RenderAABufferCommand)

#undef MRV_RENDER_MODE_COMMAND
