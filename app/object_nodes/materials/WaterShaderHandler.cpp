/*
 * Registers an editor node for water shaders by pairing the two metaclasses at start-up. The node
 * extends the environment map node with two children, which both work on the same shader as their
 * parent.
 */
#include "app/object_nodes/materials/WaterShaderHandler.h"

#include "app/AppModule.h"
#include "app/AppResource.h"
#include "scene3d/shaders/WaterShader.h"

G_IMPLEMENT_META(WaterShaderHandler, EnvironmentMapHandler, &g_hAppModule)

namespace
{
const GEditorRegistrator gWaterShaderEditor(&WaterShaderHandler::gMetaClass_,
                                            &WaterShader::gMetaClass_);
} // namespace

BEGIN_MESSAGE_MAP(WaterShaderHandler, EnvironmentMapHandler)
ON_COMMAND(ID_PE_SHOW_PREVIEW, OnPePreview)
END_MESSAGE_MAP()

void WaterShaderHandler::set_object(GObject* object)
{
    EnvironmentMapHandler::set_object(g_cast<WaterShader>(object));
}

void WaterShaderHandler::collect_subnodes(GEditorHandlerCollection& children)
{
    EnvironmentMapHandler::collect_subnodes(children);
    // Looked up after the inherited children are in, so a node without a water shader still lists
    // those but gets neither child below.
    GObject* water = g_cast<WaterShader>(get_object());
    if (!water)
        return;
    auto* refraction = new WaterRefractionHandler;
    refraction->set_object(water);
    children.insert(refraction);
    auto* colours = new WaterColorHandler;
    colours->set_object(water);
    children.insert(colours);
}

void WaterShaderHandler::OnPePreview()
{
    preview(true);
}
