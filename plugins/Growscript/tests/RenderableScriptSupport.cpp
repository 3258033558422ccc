/*
 * Builds script text, puts script objects under a parent and draws a renderable object into a
 * picture. Serve goes through AddScript, so a service script too starts by opening the file "out"
 * as f, and the line that WriteLine produces writes to that f. DrawFilled needs no scene of its
 * own: it is handed the object and a size.
 */
#include "plugins/Growscript/tests/RenderableScriptSupport.h"

#include "plugins/Growscript/RenderableScripts.h"
#include "plugins/Growscript/ScriptObjects.h"

#include "render/GFilledPolygonRenderer.h"
#include "render/GRendererInputOutput.h"
#include "scene3d/G3D_Scene.h"

#include <cstdio>

namespace scripttest
{
std::string Numbers(std::initializer_list<double> values)
{
    std::string text;
    for (double value : values)
    {
        char buffer[64];
        // "%f" writes six decimals, so 1 and 2.5 become "1.000000 2.500000". Text longer than 63
        // characters is cut to fit the buffer.
        std::snprintf(buffer, sizeof buffer, "%f", value);
        text += (text.empty() ? "" : " ") + std::string(buffer);
    }
    return text;
}

LSProceduralObject* ScriptedObjects::AddObject()
{
    auto* object = new LSProceduralObject;
    G3D_Object::Scene()->insert(object);
    return object;
}

LScriptComponent* ScriptedObjects::AddScript(GResponder* parent, const std::string& body)
{
    // A script with pages does not run when it is put into its parent.
    auto* script = new LScriptComponent(
        GString(Source("// PAGE=1\nVAR f = FILE(\"" + File("out") + "\", 0, 2);\n" + body)));
    parent->insert(static_cast<G3D_Object*>(script));
    return script;
}

LScriptComponent* ScriptedObjects::Serve(LSProceduralObject* object, const std::string& body)
{
    LScriptComponent* script = AddScript(object, body);
    object->register_service(LSProceduralObject::kDrawService, script);
    return script;
}

std::string ScriptedObjects::WriteLine(std::initializer_list<std::string> values)
{
    std::string format, arguments;
    for (const std::string& value : values)
    {
        // Each argument brings its own leading comma, so the values a and b give FORMAT("%f %f",
        // a, b).
        format += format.empty() ? "%f" : " %f";
        arguments += ", " + value;
    }
    return " WRITELN id = f, string = FORMAT(\"" + format + "\"" + arguments + "); ";
}

PixelMap DrawFilled(LSProceduralObject& object, int width, int height)
{
    PixelMap picture(width, height, AbstractImage::RGB);
    picture.full_fill(RGB_Color(0, 0, 0));
    GFilledPolygonRenderer renderer;
    renderer.setProjectorInfo(rendertest::PixelAlignedView(width, height));
    renderer.setIO(new GRendererPixelMapInputOutput(picture, true), true);
    object.draw(renderer, RendererType::SoftwarePixel);
    // The input/output was built on picture, so the renderer lets go of it before the picture is
    // returned.
    renderer.setIO(nullptr, false);
    return picture;
}
} // namespace scripttest
