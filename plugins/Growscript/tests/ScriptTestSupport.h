// Running scripts in the tests: a scene of the command tests, suspended
// destruction as the application has it, and a script's written lines.
#pragma once

#include "app/commands/tests/CommandTestScene.h"
#include "platform/program/MessageBoxAnswer.h"
#include "platform/program/TestSupport.h"

#include <initializer_list>
#include <string>

class LSystemTranslator;

namespace scripttest
{
/// A script source of that constructor body.
std::string Source(const std::string& body);

struct ScriptResult
{
    bool ran = false;
    int error_line = -1;
    int error_position = -1;
    std::string error_token;
    std::string error_message;
};

class ScriptScene : public commandtest::SceneFixture
{
protected:
    ScriptScene();
    ~ScriptScene() override;
    /// Runs the constructor body through "LS_SCRIPT::Builder".
    ScriptResult RunBody(const std::string& body);
    /// A body that opens `out` (mode 2) as f before `body`.
    ScriptResult RunWriting(const std::string& body);
    /// The lines the last RunWriting wrote.
    std::string Written() const;
    /// The line that the script writes of the values (a comma-separated
    /// list of expressions) after `setup`, each in the format `one` ("%d" or "%f").
    std::string WrittenValues(const std::string& setup, const std::string& values,
                              const std::string& one = "%d");
    std::string File(const std::string& name) const { return folder.file(name); }

    mrvtest::ScratchFolder folder{"mrv-script-"};
    mrvtest::MessageBoxAnswer boxes;
};

/// Runs the script command of that keyword once outside a program, with
/// the parameter values given in order and the translator (null: none);
/// false when no such command is registered.
bool RunCommandAlone(const char* keyword, std::initializer_list<float> values,
                     LSystemTranslator* translator);

/// A file holding the bytes `printf` writes for the format.
void Printf(const std::string& format, const std::string& path);
/// `od -An -c` of a file, blanks squeezed.
std::string Od(const std::string& path);
} // namespace scripttest
