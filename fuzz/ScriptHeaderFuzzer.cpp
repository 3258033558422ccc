// Fuzz target of the parameter-page header of scripts: the bytes are the
// header (a comment after the script's PARAMETERS statement). Its pages are
// built as the property editor builds them, a number and a text holding ","
// and ";" are written through every page, and the script must parse after
// the writes as it did before them.
#include "app/materials/Variator.h"
#include "base/Check.h"
#include "plugins/Grammarcore/tools/TraceGrammar.h"
#include "plugins/Growscript/ParameterKinds.h"
#include "plugins/Growscript/ScriptEditorHandler.h"
#include "plugins/Growscript/ScriptObjects.h"
#include "plugins/Growscript/TextParameterKinds.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace
{
const size_t kLongestHeader = 4096;
const char kHeaderScriptStart[] = "//TARGET=LS_SCRIPT\nOBJECT T\n"
                                  "PARAMETERS a = 1, b = 2, c = 3, n = 4, r = 0, g = 0.5, "
                                  "bl = 1, kind = \"Oak\", path = \"x,y;z\";\n"
                                  "CONSTRUCTOR\nVAR q = 0;\nEND\nEND\n// ";
const char kWrittenNumber[] = "2,5";
const char kWrittenText[] = "\"a,b;c\"";

bool HeaderScriptParses(const GString& text)
{
    return RunTraceSource(text).parsed;
}

void WriteThrough(LSysParameterHandler& page, const GString& name, const GString& suffix)
{
    page.set_parameter_value(name, kWrittenNumber, suffix);
    page.set_parameter_value(name, kWrittenText, suffix);
}

void WriteThroughPages(GEditorHandler& handler)
{
    if (auto* numbers = dynamic_cast<LSysFloatParameterHandler*>(&handler))
        for (int i = 0; i < numbers->value_count(); ++i)
            WriteThrough(*numbers, numbers->records[i].parameter, numbers->suffix_of(i));
    if (auto* colour = dynamic_cast<LSysRGBColorParameterHandler*>(&handler))
    {
        WriteThrough(*colour, colour->red_name, "_RED");
        WriteThrough(*colour, colour->green_name, "_GREEN");
        WriteThrough(*colour, colour->blue_name, "_BLUE");
    }
    if (auto* choice = dynamic_cast<LSysStringListParameterHandler*>(&handler))
        WriteThrough(*choice, choice->parameter, "");
    if (auto* picture = dynamic_cast<LSysImageFileParameter*>(&handler))
        WriteThrough(*picture, picture->parameter, "");
    if (GEditorHandlerCollection* children = handler.get_subnodes())
        for (long i = 0; i < children->getCount(); ++i)
            WriteThroughPages(*children->at(i));
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > kLongestHeader)
        return 0;
    std::string header(reinterpret_cast<const char*>(data), size);
    // The header stays on its comment line.
    for (char& c : header)
        if (c == '\n' || c == '\r' || c == '\0')
            c = ' ';
    const GString text((kHeaderScriptStart + header + "\n").c_str());
    if (!HeaderScriptParses(text))
        return 0;
    auto script = std::make_unique<LScriptComponent>(text);
    auto editor = std::make_unique<LScriptEditorHandler>();
    editor->set_object(static_cast<G3D_Object*>(script.get()));
    Variator::build_subnodes_tree(editor.get());
    WriteThroughPages(*editor);
    MRV_CHECK(HeaderScriptParses(script->get_string()));
    return 0;
}
