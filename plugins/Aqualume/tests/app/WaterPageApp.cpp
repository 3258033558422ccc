// The property editor on a holder whose one node is a "Fresnel Water", its
// "Components Mixing" node current and expanded, in a window of its own.
// Once the X screen shows it, it answers "READY", then "NODE depth text"
// for the water's node and every node under it depth first, "EDIT id text" for each edit of the
// page, "CAPTION text" for each caption, "WINDOW l t r b" and "SHOWN"; "close" ends the program.
#include "plugins/Aqualume/AqualumeModule.h"
#include "plugins/Aqualume/WaterPages.h"
#include "plugins/Aqualume/WaterPhotometryShader.h"

#include "app/AppModule.h"
#include "app/AppResource.h"
#include "app/editor/tests/app/EditorStage.h"
#include "base/GString.h"
#include "gui/NamesMapper.h"
#include "gui/application/GWinApp.h"
#include "platform/mfc/afxwin.h"
#include "platform/windows_ui.h"

#include <cstdio>

/// What the editor shows: the water shader as a node of its own, as under
/// a river's material.
class WaterHolder : public GObject
{
public:
    WaterPhotometryShader* water = nullptr;
    G_DECLARE_META()
};
G_IMPLEMENT_META(WaterHolder, GObject, nullptr)

class WaterHolderHandler : public GEditorHandler
{
public:
    CString get_caption() override { return "River01"; }
    void collect_subnodes(GEditorHandlerCollection& children) override
    {
        if (auto* holder = g_cast<WaterHolder>(get_object()))
            children.insert(GEditorHandler::CreateEditorHandlerFor(holder->water));
    }
    G_DECLARE_META()
};
G_IMPLEMENT_META(WaterHolderHandler, GEditorHandler, nullptr)

namespace
{
const GEditorRegistrator gWaterHolderEditor(&WaterHolderHandler::gMetaClass_,
                                            &WaterHolder::gMetaClass_);

bool FindFresnelNode(GEditorHandler& handler, void* found)
{
    if (!dynamic_cast<FrenselWaterHandler*>(&handler))
        return true;
    *static_cast<GEditorHandler**>(found) = &handler;
    return false;
}

class WaterPageApp : public GWinApp
{
public:
    BOOL InitInstance() override
    {
        if (!GWinApp::InitInstance())
            return FALSE;
        GString names;
        if (names.loadString(g_hAppModule, IDS_NAMES_TABLE_LIGHT_PAGES))
            NamesMapper::Initialize(CString(names.c_str()));
        NamesMapper::InitializeFromMXM(g_hAqualumeModule, 64500);
        m_holder.water = new WaterPhotometryShader;
        if (!m_stage.Show(*this, &m_holder, 40, 20, 320, 700))
            return FALSE;
        m_stage.editor.traverse_handlers_tree(&FindFresnelNode, &m_fresnel);
        if (!m_fresnel)
            return FALSE;
        m_stage.editor.handler_tree().Expand(m_fresnel->get_tree_item(), TVE_EXPAND);
        GEditorHandlerCollection* children = m_fresnel->get_subnodes();
        GEditorHandler* mixing = nullptr;
        for (long i = 0; children && i < children->getCount(); ++i)
            if (dynamic_cast<WaterPhotometryHandler*>(children->at(i)))
                mixing = children->at(i);
        if (!mixing)
            return FALSE;
        m_stage.editor.make_current(mixing);
        m_stage.editor.handler_tree().Expand(mixing->get_tree_item(), TVE_EXPAND);
        m_page = m_stage.editor.get_current_page();
        return m_page ? TRUE : FALSE;
    }

    int ExitInstance() override
    {
        m_stage.editor.DestroyWindow();
        GStreamable::destroy(m_holder.water);
        return GWinApp::ExitInstance();
    }

    BOOL OnIdle(LONG count) override
    {
        const BOOL more = GWinApp::OnIdle(m_ready ? count : 0);
        if (!m_ready && m_page)
        {
            m_ready = true;
            m_stage.BeginAnswer();
            m_stage.PrintNodes(m_fresnel);
            for (int id : {1116, 1113, 1114, 1118, 1117, 1115})
            {
                CString text;
                m_page->GetDlgItem(id)->GetWindowText(text);
                std::printf("EDIT %d %s\n", id, (const char*)text);
            }
            for (CWnd* child = m_page->GetWindow(GW_CHILD); child;
                 child = child->GetWindow(GW_HWNDNEXT))
            {
                CString text;
                child->GetWindowText(text);
                const int id = child->GetDlgCtrlID();
                if ((id < 1113 || id > 1118) && !text.IsEmpty())
                    std::printf("CAPTION %s\n", (const char*)text);
            }
            m_stage.EndAnswer();
        }
        return more;
    }

private:
    WaterHolder m_holder;
    GEditorHandler* m_fresnel = nullptr;
    mrvtest::EditorStage m_stage;
    PEPage* m_page = nullptr;
    bool m_ready = false;
};

WaterPageApp theApp;
} // namespace

MRV_APPLICATION_MAIN()
