/*
 * Turns a constructor body into a whole script, runs it and hands back its result and the text it
 * wrote. Source wraps the body, RunBody builds and runs a target for it, and RunWriting adds a
 * file f whose contents Written and WrittenValues read back. RunCommandAlone skips the script text
 * and feeds values to one command directly. Printf and Od make and dump files with the system's
 * tools. The fixture keeps suspended destruction on, so RunBody flushes it after the run.
 */
#include "plugins/Growscript/tests/ScriptTestSupport.h"

#include "plugins/Growscript/ScriptGrammar.h"

#include "base/GObject.h"
#include "plugins/Grammarcore/Terminals.h"

#include <fstream>
#include <memory>
#include <sstream>

namespace scripttest
{
std::string Source(const std::string& body)
{
    return "//TARGET=LS_SCRIPT\nOBJECT T\nCONSTRUCTOR\n" + body + "\nEND\nEND\n";
}

ScriptScene::ScriptScene()
{
    SuspendedDestruction::Enable(true);
}

ScriptScene::~ScriptScene()
{
    SuspendedDestruction::Enable(false);
}

ScriptResult ScriptScene::RunBody(const std::string& body)
{
    ScriptResult run;
    const std::string text = Source(body);
    std::unique_ptr<LSystemTarget> target(LSystemTarget::build_target(text));
    EXPECT_NE(dynamic_cast<ScriptLSystemTarget*>(target.get()), nullptr);
    if (!target)
        return run;
    run.ran = target->build_from(text.c_str(), nullptr, nullptr);
    run.error_line = target->error_line;
    run.error_position = target->error_position;
    // Copied out now, because the target that holds the error texts is destroyed on return.
    run.error_token = target->error_token.str();
    run.error_message = target->error_message.str();
    SuspendedDestruction::DestroyAll();
    return run;
}

ScriptResult ScriptScene::RunWriting(const std::string& body)
{
    return RunBody("VAR f = FILE(\"" + File("out") + "\", 0, 2);\n" + body);
}

std::string ScriptScene::Written() const
{
    std::ifstream in(folder.file("out"), std::ios::binary);
    std::stringstream all;
    all << in.rdbuf();
    return all.str();
}

std::string ScriptScene::WrittenValues(const std::string& setup, const std::string& values,
                                       const std::string& one)
{
    // One format per value: commas inside a call's brackets part no values.
    std::string format = one;
    int depth = 0;
    // For "F(1, 2), 3" only the second comma is at depth 0, which gives "%d %d". Brackets inside
    // string literals are counted too.
    for (char c : values)
    {
        depth += c == '(' ? 1 : c == ')' ? -1 : 0;
        if (c == ',' && depth == 0)
            format += " " + one;
    }
    const ScriptResult run =
        RunWriting(setup + " WRITELN id = f, string = FORMAT(\"" + format + "\", " + values + ");");
    EXPECT_TRUE(run.ran) << run.error_message << " at line " << run.error_line;
    std::string written = Written();
    while (!written.empty() && written.back() == '\n')
        written.pop_back();
    return written;
}

bool RunCommandAlone(const char* keyword, std::initializer_list<float> values,
                     LSystemTranslator* translator)
{
    // Declared first so that it outlives the command, which is initialised with a pointer to it.
    ScriptGrammar grammar;
    std::unique_ptr<Terminal> command(Terminal::GetTerminalFor(keyword, &grammar));
    if (!command)
        return false;
    command->initialize(&grammar);
    // An occurrence of the command with its own values.
    Symbol call(command.get());
    long slot = 0;
    for (float value : values)
        call.storeConstant(slot++, value);
    command->pumpThrough(&call, translator);
    return true;
}

void Printf(const std::string& format, const std::string& path)
{
    std::string bytes;
    // Starts as a failure, so a code that is not filled in is caught. A failing ASSERT here ends
    // only Printf, not the calling test.
    DWORD code = 1;
    ASSERT_TRUE(mrvtest::RunProgram("printf \"" + format + "\"", &bytes, &code));
    ASSERT_EQ(code, 0u);
    std::ofstream(path, std::ios::binary) << bytes;
}

std::string Od(const std::string& path)
{
    std::string text;
    EXPECT_TRUE(mrvtest::RunProgram("od -An -c " + path, &text, nullptr));
    std::string squeezed;
    // Blanks at the start or after another blank are dropped, and a line end becomes a blank, so
    // the lines of a longer dump join into one.
    for (char c : text)
        if (c != ' ' || (!squeezed.empty() && squeezed.back() != ' '))
            squeezed += c == '\n' ? ' ' : c;
    while (!squeezed.empty() && squeezed.back() == ' ')
        squeezed.pop_back();
    return squeezed;
}
} // namespace scripttest
