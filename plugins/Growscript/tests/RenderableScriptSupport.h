// Scripts that draw in the tests: renderable objects in the scene with
// their drawing services, script objects that write what they find, and
// drawings of an object through a filling renderer into a picture.
#pragma once

#include "plugins/Growscript/tests/ScriptTestSupport.h"

#include "image/PixelMap.h"
#include "render/tests/fixtures/RenderFixtures.h"

#include <initializer_list>
#include <string>

class GResponder;
class LScriptComponent;
class LSProceduralObject;

namespace scripttest
{
/// The numbers as FORMAT's "%f" writes them, one blank between.
std::string Numbers(std::initializer_list<double> values);

class ScriptedObjects : public ScriptScene
{
protected:
    /// A new renderable object under the scene.
    LSProceduralObject* AddObject();
    /// A script object of the body, which opens `out` (mode 2) as f first,
    /// under the parent; it runs only when asked.
    LScriptComponent* AddScript(GResponder* parent, const std::string& body);
    /// A script object of the body under the object, its drawing service.
    LScriptComponent* Serve(LSProceduralObject* object, const std::string& body);
    /// WRITELN of the values, "%f" each.
    static std::string WriteLine(std::initializer_list<std::string> values);
    template <class... Values> static std::string WriteLine(const Values&... values)
    {
        return WriteLine({std::string(values)...});
    }
};

/// The object drawn alone (SoftwarePixel) by a filling renderer of a
/// pixel-aligned width x height view into a black 24-bit picture with
/// depths.
PixelMap DrawFilled(LSProceduralObject& object, int width, int height);
} // namespace scripttest
