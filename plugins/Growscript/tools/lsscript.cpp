// lsscript: runs a script source in a headless application on a scene of
// its own, choosing the target from the text. It prints each message box
// it answered ("box: <text>" and the answer), each consent question
// ("consent: <object> from <place>" and the answer), the error record of
// a failed build, and then the scene tree, one object a line: its depth
// in blanks, label, class and the 16 numbers of its matrix ("%g").
// Answers come from a file, one a line: yes, no, ok, cancel, run, dont;
// a box or question beyond them gets its default (no, don't run).
//
//   lsscript [--answers file] [--unattended] script.l
#include "plugins/Growscript/ScriptGrammar.h"

#include "base/GObject.h"
#include "gui/RegistryManager.h"
#include "gui/application/ScriptConsent.h"
#include "platform/mfc/afxwin.h"
#include "platform/program/MessageBoxAnswer.h"
#include "platform/windows_ui.h"
#include "scene3d/G3D_Scene.h"

#include <cstdio>
#include <cstring>
#include <deque>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

namespace
{
std::deque<std::string> gLsscriptAnswers;

std::string NextLsscriptAnswer()
{
    if (gLsscriptAnswers.empty())
        return "";
    std::string answer = gLsscriptAnswers.front();
    gLsscriptAnswers.pop_front();
    return answer;
}

/// One line of text with its line feeds shown as "\n".
std::string OneLine(const char* text)
{
    std::string line;
    for (const char* c = text ? text : ""; *c; ++c)
        line += *c == '\n' ? std::string("\\n") : std::string(1, *c);
    return line;
}

int LsscriptBox(const mrvtest::MessageBoxSeen& box)
{
    const std::string answer = NextLsscriptAnswer();
    int button = IDNO;
    if (answer == "yes")
        button = IDYES;
    else if (answer == "ok")
        button = IDOK;
    else if (answer == "cancel")
        button = IDCANCEL;
    else if (answer.empty() && (box.type & MB_YESNO) != MB_YESNO)
        button = IDOK;
    std::printf("box: %s -> %d\n", OneLine(box.text.c_str()).c_str(), button);
    return button;
}

bool LsscriptConsent(const GString& object, const GString& from, const GString&)
{
    const bool run = NextLsscriptAnswer() == "run";
    std::printf("consent: %s from %s -> %s\n", object.c_str(), from.c_str(),
                run ? "run" : "don't run");
    return run;
}

void PrintTree(G3D_Object* object, int depth)
{
    for (long i = 0; i < object->getCount(); ++i)
    {
        auto* child = g_cast<G3D_Object>(object->at(i));
        if (!child)
            continue;
        const Matrix3D m = child->get_loc_matr();
        std::string numbers;
        for (int k = 0; k < 16; ++k)
        {
            char value[32];
            std::snprintf(value, sizeof value, " %g", m[k]);
            numbers += value;
        }
        const char* label = child->get_label();
        std::printf("%*s%s %s%s\n", depth, "", label ? label : "", child->getClassName(),
                    numbers.c_str());
        PrintTree(child, depth + 1);
    }
}

int LsscriptUsage()
{
    std::fprintf(stderr, "usage: lsscript [--answers file] [--unattended] script.l\n");
    return 2;
}
} // namespace

int main(int argc, char** argv)
{
    const char* file = nullptr;
    for (int i = 1; i < argc; ++i)
    {
        if (std::strcmp(argv[i], "--answers") == 0 && i + 1 < argc)
        {
            std::ifstream answers(argv[++i]);
            for (std::string line; std::getline(answers, line);)
                gLsscriptAnswers.push_back(line);
        }
        else if (std::strcmp(argv[i], "--unattended") == 0)
            MrvSetUnattended(TRUE);
        else if (!file && argv[i][0] != '-')
            file = argv[i];
        else
            return LsscriptUsage();
    }
    if (!file)
        return LsscriptUsage();
    std::ifstream in(file, std::ios::binary);
    if (!in)
    {
        std::fprintf(stderr, "lsscript: cannot read %s\n", file);
        return 2;
    }
    std::stringstream read;
    read << in.rdbuf();
    const std::string text = read.str();

    // The script module's classes are found by name: keep it linked.
    if (!GMetaClass::FindByName(ScriptLSystemTarget::gMetaClass_.getName()))
        return 2;
    // The program's own settings: its trusted scripts and their switch.
    RegistryManager::get().Initialize("Velmark", "Morvane 4");
    MrvSetHeadless(TRUE);
    const mrvtest::MessageBoxAnswer boxes(&LsscriptBox, mrvtest::MessageBoxAnswer::Kept::Nothing);
    ScriptConsent::SetQuestion(&LsscriptConsent);
    CWinApp app;
    SuspendedDestruction::Enable(true);
    int status = 0;
    {
        G3D_Scene scene;
        std::unique_ptr<LSystemTarget> target(LSystemTarget::build_target(text));
        if (!target)
            status = 1;
        else if (!target->build_from(text.c_str(), nullptr, nullptr))
        {
            std::printf("error: %s\n", target->error_text().c_str());
            status = 1;
        }
        else if (auto* output = g_cast<G3D_Object>(target->output.get()))
        {
            target->output.reset();
            scene.insert(output);
        }
        SuspendedDestruction::DestroyAll();
        PrintTree(&scene, 0);
    }
    SuspendedDestruction::Enable(false);
    return status;
}
