// The property editor on a script object whose header declares a FLOAT
// page, an RGB_COLOR page below it and a multiple-choice LIST page, in a
// window of its own, the LIST page current. Once the X screen shows it, it
// answers "READY", then "NODE text" for each top-level page, "PAGE text"
// for each page below them, "CHOSEN text" for each selected option,
// "WINDOW l t r b" of what to keep and "SHOWN"; "close" ends the program.
// Started with "script-page", it shows the script handler's own page
// instead and answers "BUTTON text" for its two buttons.
#include "plugins/Growscript/GrowscriptModule.h"
#include "plugins/Growscript/GrowscriptResource.h"
#include "plugins/Growscript/ScriptObjects.h"
#include "plugins/Growscript/TextParameterKinds.h"

#include "app/editor/tests/app/EditorStage.h"
#include "gui/NamesMapper.h"
#include "gui/application/GWinApp.h"
#include "platform/mfc/afxwin.h"
#include "platform/windows_ui.h"

#include <cstdio>
#include <string>

namespace
{
const char kPagesScript[] =
    "//TARGET=LS_SCRIPT\nOBJECT Tree\n"
    "PARAMETERS height = 4, red = 0.2, green = 0.6, blue = 0.1, leaves = \"Oak\";\n"
    "CONSTRUCTOR\nVAR q = 0;\nEND\nEND\n"
    "// PAGE=Height;TYPE=FLOAT;PARAMETER=height;PROMPT=Height of the trunk;MIN=0;MAX=20;"
    "DEFAULT=4;ENDPAGE\n"
    "// PAGE=Bark colour;TYPE=RGB_COLOR;PARENT=Height;PARAMETER_RED=red;PARAMETER_GREEN=green;"
    "PARAMETER_BLUE=blue;PROMPT=Colour of the bark;DEFAULT_RED=0.2;DEFAULT_GREEN=0.6;"
    "DEFAULT_BLUE=0.1;ENDPAGE\n"
    "// PAGE=Leaves;TYPE=LIST;PARAMETER=leaves;PROMPT=Kinds of leaves;SELECTION=MULTIPLE;"
    "OPTION0=Oak;OPTION1=Elm;OPTION2=Birch;OPTION3=Ash;DEFAULT=Oak|Birch;ENDPAGE\n";

const int kPagesListId = IDC_LSYS_SEVERAL_CHOICES;
const unsigned kScriptPageButtons[] = {IDC_RUN_SCRIPT, IDC_EDIT_SCRIPT};
/// The script handler's own page is shown.
bool gShowScriptPage = false;

class ScriptPagesApp : public GWinApp
{
public:
    BOOL InitInstance() override
    {
        if (!GWinApp::InitInstance())
            return FALSE;
        NamesMapper::InitializeFromMXM(g_hGrowscriptModule, IDS_SCRIPT_NAMES_TABLE);
        if (!m_stage.Show(*this, static_cast<G3D_Object*>(&m_script), 40, 40, 460, 560))
            return FALSE;
        if (gShowScriptPage)
        {
            m_stage.editor.make_current(m_stage.editor.get_root_handler());
            return TRUE;
        }
        GEditorHandler* leaves = m_stage.editor.traverse_handlers_tree(
            [](GEditorHandler& h, void*)
            { return h.getMetaClass() != &LSysStringListParameterHandler::gMetaClass_; },
            nullptr);
        if (!leaves)
            return FALSE;
        m_stage.editor.make_current(leaves);
        return TRUE;
    }

    BOOL OnIdle(LONG count) override
    {
        const BOOL more = GWinApp::OnIdle(m_ready ? count : 0);
        if (m_ready)
            return more;
        m_ready = true;
        m_stage.BeginAnswer();
        if (gShowScriptPage)
        {
            if (PEPage* page = m_stage.editor.get_current_page())
                for (unsigned id : kScriptPageButtons)
                    if (CWnd* button = page->GetDlgItem(int(id)))
                    {
                        CString text;
                        button->GetWindowText(text);
                        std::printf("BUTTON %s\n", (const char*)text);
                    }
            m_stage.EndAnswer();
            return more;
        }
        m_stage.PrintRootNodes();
        GEditorHandlerCollection* top = m_stage.editor.get_root_handler()->get_subnodes();
        for (long i = 0; top && i < top->getCount(); ++i)
            if (GEditorHandlerCollection* below = top->at(i)->get_subnodes())
                for (long j = 0; j < below->getCount(); ++j)
                    std::printf("PAGE %s\n", (const char*)below->at(j)->get_node_text());
        if (PEPage* page = m_stage.editor.get_current_page())
            if (auto* list = dynamic_cast<CListBox*>(
                    CWnd::FromHandlePermanent(page->GetDlgItem(kPagesListId)->m_hWnd)))
                for (int i = 0; i < list->GetCount(); ++i)
                    if (list->GetSel(i) > 0)
                    {
                        CString text;
                        list->GetText(i, text);
                        std::printf("CHOSEN %s\n", (const char*)text);
                    }
        m_stage.EndAnswer();
        return more;
    }

private:
    LScriptComponent m_script{GString(kPagesScript)};
    mrvtest::EditorStage m_stage;
    bool m_ready = false;
};

ScriptPagesApp theApp;
} // namespace

int main(int argc, char** argv)
{
    gShowScriptPage = argc > 1 && std::string(argv[1]) == "script-page";
    MrvInitModules();
    return AfxWinMain(argc, argv);
}
