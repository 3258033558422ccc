// A MEL source built from its window (F7), as the user does it: the script
// lands where the settings' redirection sends it and nothing enters the
// scene; a script that cannot be written is one error box with its reason.
#include "app/commands/tests/CommandTestScene.h"
#include "plugins/lsystem/LSystemDocTemplate.h"
#include "plugins/lsystem/LSystemModule.h"
#include "plugins/lsystem/LSystemResource.h"
#include "plugins/lsystem/LSystemSource.h"
#include "plugins/lsystem/LSystemView.h"

#include "platform/mfc/afxwin.h"
#include "platform/program/MessageBoxAnswer.h"
#include "platform/program/TestSupport.h"
#include "scene3d/G3D_Scene.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

namespace
{
// One segment on the trunk and one in a branch, the least that yields a second path curve, TreeS1.
const char kMelTree[] = "//TARGET=MEL\r\nOBJECT Tree\r\nCONSTRUCTOR STUMP; [ STUMP; ] END END";

// Runs each test inside a scratch folder of its own, so that the "mrv.ini" written by Redirect is
// the one found in the current folder. The module is loaded once for the whole suite.
class MelDocuments : public commandtest::SceneFixture
{
protected:
    static void SetUpTestSuite() { s_module = LoadLibraryA(MRV_SCRIPTFLORA_MODULE); }
    static void TearDownTestSuite()
    {
        if (s_module)
            FreeLibrary(std::exchange(s_module, nullptr));
    }
    void SetUp() override
    {
        // A failed load is reported here, in each test, because SetUpTestSuite only stores the
        // handle.
        ASSERT_NE(s_module, nullptr);
        char here[4096] = {};
        ASSERT_NE(getcwd(here, sizeof here), nullptr);
        before_ = here;
        ASSERT_EQ(chdir(folder.path().c_str()), 0);
        sources = new LSystemDocTemplate(g_hLsystemModule);
        app.AddDocTemplate(sources);
    }
    void TearDown() override
    {
        // Walks a copy of the list, since closing a document takes it out of the template's own.
        for (CDocument* open : std::vector<CDocument*>(sources->Documents()))
        {
            // A document still marked as modified would ask whether to save it.
            open->SetModifiedFlag(FALSE);
            open->OnCloseDocument();
        }
        // Goes back before the scratch folder is destroyed along with the fixture.
        ASSERT_EQ(chdir(before_.c_str()), 0);
    }
    void Redirect(const std::string& to)
    {
        mrvtest::WriteText(folder.file("mrv.ini"), "[Redirection]\n*.mel = " + to + "\n");
    }
    /// F7 in a new window of the text, saved as tree.l.
    void Compile(const std::string& text)
    {
        auto* source = dynamic_cast<CLSystemSource*>(sources->OpenDocumentFile(nullptr));
        ASSERT_NE(source, nullptr);
        auto* view = dynamic_cast<CLSystemView*>(source->getFirstView());
        ASSERT_NE(view, nullptr);
        view->SetWindowText(text.c_str());
        source->SetModifiedFlag(TRUE);
        source->SetPathName(folder.file("tree.l").c_str(), FALSE);
        // SendMessage returns only after the command has been handled, so the tests can look at
        // files and boxes right after Compile.
        view->GetParentFrame()->SendMessage(WM_COMMAND, ID_COMPILE_LSYSTEM, 0);
    }

    static HMODULE s_module;
    mrvtest::ScratchFolder folder{"mrv-meldoc-"};
    LSystemDocTemplate* sources = nullptr;
    std::string before_;
};
HMODULE MelDocuments::s_module = nullptr;

TEST_F(MelDocuments, ACompileWritesTheScriptWhereTheRedirectionSaysAndInsertsNothing)
{
    // The folder has to exist beforehand, because opening the output stream creates no
    // directories.
    std::filesystem::create_directories(folder.file("maya"));
    Redirect(folder.file("maya"));
    mrvtest::MessageBoxAnswer boxes;
    const long before = G3D_Object::Scene()->getCount();
    Compile(kMelTree);
    EXPECT_TRUE(boxes.texts().empty());
    EXPECT_EQ(G3D_Object::Scene()->getCount(), before);
    const std::string script = mrvtest::ReadText(folder.file("maya/Tree.mel"));
    // The branch's points are relative to where it leaves the trunk: it starts at 0 0 0 and one
    // segment leads to 1 0 0. Two points give degree 1, and the double blanks come from AppendV.
    EXPECT_NE(script.find("curve -n TreeS1 -p  0 0 0  -p  1 0 0  -d 1;"), std::string::npos);
    EXPECT_NE(script.find("group -n TreeS;"), std::string::npos);
}

TEST_F(MelDocuments, AScriptThatCannotBeWrittenIsOneErrorBoxWithItsReason)
{
    // "plain" is a file, so no folder can lie beneath it and opening the output fails whatever the
    // user's permissions. The target does not exist either, so no save box adds to the count.
    mrvtest::WriteText(folder.file("plain"), "x");
    Redirect(folder.file("plain") + "/maya");
    mrvtest::MessageBoxAnswer boxes;
    Compile(kMelTree);
    // An ASSERT, because the lines below index the first box.
    ASSERT_EQ(boxes.texts().size(), 1u);
    EXPECT_EQ(boxes.texts()[0],
              "The MEL script " + folder.file("plain") + "/maya/Tree.mel could not be written.");
    EXPECT_TRUE(boxes.boxes()[0].type & MB_ICONERROR);
}
} // namespace
