// The contents editors on an X screen, as the first argument names: "list"
// (the area editor window on an area with a flora, an object set, a tree
// contents and one contents without a picture, shown as 64 x 64 icons),
// "placing" (the property editor on an object set's placing-conditions
// node, the preview window beside it drawing the wire frame of the hills
// under the area where the conditions hold) or "trees" (the property editor
// on a tree contents whose own deformers hold a wind, its wind node
// current). Once the X screen shows it, it answers "READY", then "ITEM
// text" and "ICON r g b" (the middle of the icon) for each contents of the
// list, or "NODE text" and "PARENT text" of the current node with "PREVIEW
// l t r b" of the preview frame, and "WINDOW l t r b" and "SHOWN"; "close"
// ends the program.
#include "app/AppModule.h"
#include "app/AppResource.h"
#include "app/editor/tests/app/EditorStage.h"
#include "app/editor/tests/app/PreviewDocument.h"
#include "app/nature/ContentsList.h"
#include "app/object_nodes/nature/ContentsEditorHandlers.h"
#include "app/object_nodes/nature/ContentsPageHandlers.h"
#include "app/object_nodes/nature/WindHandlers.h"
#include "app/object_nodes/terrain/AreaEditorWindow.h"
#include "app/object_nodes/terrain/MeshShaderHandlers.h"

#include "base/GString.h"
#include "gui/NamesMapper.h"
#include "gui/application/GWinApp.h"
#include "image/PixelMap.h"
#include "platform/mfc/afxframe.h"
#include "platform/mfc/afxwin.h"
#include "platform/program/ScriptedAppSide.h"
#include "platform/windows_ui.h"
#include "scene3d/areas/Area.h"
#include "scene3d/areas/AreaEditBehaviour.h"
#include "scene3d/areas/FloraContents.h"
#include "scene3d/document/CScene.h"
#include "scene3d/lines/GPolyline.h"
#include "scene3d/meshes/shader/AbstractLineOnMesh.h"
#include "scene3d/meshes/shader/MeshShader.h"
#include "scene3d/meshes/shader/PlacingConditionsPreviewer.h"
#include "scene3d/terrain/RenderableObjectContents.h"
#include "scene3d/terrain/ZMatrix.h"
#include "scene3d/vegetation/CellTree.h"
#include "scene3d/vegetation/TreeContents.h"
#include "scene3d/vegetation/WindManager.h"
#include "scene3d/viewports/GProjection.h"
#include "scene3d/viewports/WorldViewPort.h"

#include <cmath>
#include <cstdio>
#include <string>

namespace
{
class PagesAppScene : public CScene
{
    DECLARE_DYNCREATE(PagesAppScene)
};
IMPLEMENT_DYNCREATE(PagesAppScene, COleServerDoc)

std::string gContentsPage = "list";
/// The hills' grid: 2^5 + 1 points a side over 100 units.
constexpr int kHillsPower = 5;
constexpr float kHillsSize = 100.0f;
constexpr int kPreviewSide = 380;

/// Contents that never has a picture.
class UnpicturedContents : public Contents
{
public:
    PixelMap* get_representation_map(const GPoint&) override { return nullptr; }
};

/// The outline of an area's boundary, standing for the line on the mesh
/// above the area's node.
class HillsShore : public AbstractLineOnMesh
{
    G_DECLARE_META()
};

class HillsShoreHandler : public GEditorHandler
{
public:
    void collect_subnodes(GEditorHandlerCollection& children) override
    {
        auto* shore = g_cast<HillsShore>(get_object());
        Area* area = shore ? shore->get_area() : nullptr;
        if (GEditorHandler* node = area ? GEditorHandler::CreateEditorHandlerFor(area) : nullptr)
        {
            node->set_object(area);
            children.insert(node);
        }
    }
    G_DECLARE_META()
};
} // namespace

G_IMPLEMENT_META(HillsShore, AbstractLineOnMesh, nullptr)
G_IMPLEMENT_META(HillsShoreHandler, GEditorHandler, nullptr)

namespace
{
const GEditorRegistrator gHillsShoreEditor(&HillsShoreHandler::gMetaClass_,
                                           &HillsShore::gMetaClass_);

ZMatrix* MakeHills()
{
    const int n = (1 << kHillsPower) + 1;
    const float step = kHillsSize / float(n - 1);
    auto* hills = new ZMatrix(kHillsPower, 0, 0, step, step);
    hills->set_option_rebuild_skin(0);
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j)
            hills->set(i, j, float(12.0 * std::sin(i * 0.35) * std::cos(j * 0.28)));
    hills->set_label("Hills");
    if (!MeshShader::Of(hills))
        hills->attach(new MeshShader);
    return hills;
}

Area* HillsArea(const char* name)
{
    auto* outline = new Polyangle(RGB_Color(255, 0, 0), 0);
    for (const Vector2D& p :
         {Vector2D(0.05, 0.05), Vector2D(0.95, 0.05), Vector2D(0.95, 0.95), Vector2D(0.05, 0.95)})
        outline->add_point_data(p);
    auto* area = new Area(outline);
    area->set_name(name);
    return area;
}

Contents* Named(Contents* contents, const char* name)
{
    contents->set_name(name);
    return contents;
}

/// A meadow of clover leaves: green with light dots.
PixelMap* CloverPicture()
{
    auto* picture =
        new PixelMap(CContentsList::kIconSize, CContentsList::kIconSize, AbstractImage::RGB);
    picture->full_fill(RGB_Color(60, 140, 50));
    for (int y = 4; y < CContentsList::kIconSize; y += 12)
        for (int x = 4 + (y / 12) % 2 * 6; x < CContentsList::kIconSize; x += 12)
            picture->bar(x, y, x + 3, y + 3, RGB_Color(200, 230, 170), 0);
    return picture;
}

COLORREF IconMiddle(CContentsList& list, int i)
{
    CImageList* images = list.GetImageList(LVSIL_NORMAL);
    if (!images)
        return CLR_NONE;
    HDC screen = ::GetDC(nullptr);
    HDC dc = ::CreateCompatibleDC(screen);
    HBITMAP bitmap =
        ::CreateCompatibleBitmap(screen, CContentsList::kIconSize, CContentsList::kIconSize);
    HGDIOBJ before = ::SelectObject(dc, bitmap);
    ::ImageList_Draw(*images, i, dc, 0, 0, ILD_NORMAL);
    const COLORREF colour =
        ::GetPixel(dc, CContentsList::kIconSize / 2, CContentsList::kIconSize / 2);
    ::SelectObject(dc, before);
    ::DeleteObject(bitmap);
    ::DeleteDC(dc);
    ::ReleaseDC(nullptr, screen);
    return colour;
}

class ContentsPagesApp : public GWinApp
{
public:
    BOOL InitInstance() override
    {
        if (!GWinApp::InitInstance())
            return FALSE;
        mrvtest::LoadNamesTables({IDS_NAMES_TABLE_NATURE});
        m_hills = MakeHills();
        if (gContentsPage == "trees")
            return ShowTrees();
        return gContentsPage == "placing" ? ShowPlacing() : ShowList();
    }

    bool ShowTrees()
    {
        m_trees = new TreeContents;
        m_trees->set_name("Pines");
        m_trees->get_deformers()->insert(new WindManager);
        if (!m_stage.Show(*this, m_trees, 10, 40, 310, 560))
            return false;
        m_node = m_stage.editor.traverse_handlers_tree(
            [](GEditorHandler& h, void*)
            { return h.getMetaClass() != &WindInTreesHandler::gMetaClass_; },
            nullptr);
        if (!m_node)
            return false;
        m_stage.editor.make_current(m_node);
        return true;
    }

    bool ShowList()
    {
        m_frame = new CMDIFrameWnd;
        if (!m_frame->Create(nullptr, "Morvane", WS_OVERLAPPEDWINDOW | WS_VISIBLE,
                             CRect(20, 20, 620, 500)))
            return false;
        m_pMainWnd = m_frame;
        MeshShader* shader = MeshShader::Of(m_hills);
        AreaCollection* areas = shader ? shader->get_area_collection() : nullptr;
        if (!areas)
            return false;
        Area* forest = HillsArea("Forest");
        areas->insert_area(forest);
        auto* clover = new FloraContents("Clover");
        clover->set_representation_map(CloverPicture());
        forest->add_contents(Named(clover, "Clover"));
        forest->add_contents(Named(new RenderableObjectContents, "Rocks"));
        forest->add_contents(Named(new TreeContents, "Pines"));
        forest->add_contents(Named(new UnpicturedContents, "Missing"));
        MeshShaderEditorHandler::load_area_editor(shader, true);
        m_viewer = CAreaEditorWindow::Get();
        if (!m_viewer)
            return false;
        m_viewer->select_area(forest);
        new GWinThread(&mrvtest::CloseOnCommand, m_frame->m_hWnd);
        return true;
    }

    bool ShowPlacing()
    {
        // The preview window opens in a main frame with a scene document.
        if (!m_scene.Open(*this, RUNTIME_CLASS(PagesAppScene), "Morvane", CRect(330, 40, 730, 440)))
            return false;
        CScene* scene = m_scene.document;
        // The scene owns the hills from here on.
        scene->insert(m_hills);
        m_hillsInScene = true;
        Area* slopes = HillsArea("Slopes");
        auto* rocks = new RenderableObjectContents;
        rocks->set_name("Rocks");
        PlacingConditions& where = rocks->parameters().m_placing;
        where.m_Ignore = 0;
        where.m_MinH = 2;
        where.m_MaxH = 12;
        where.m_MaxSlopeAngle = 60;
        where.set_auxiliary();
        slopes->add_contents(rocks);
        AreaCollection* areas = MeshShader::Of(m_hills)->get_area_collection();
        if (!areas)
            return false;
        // The unit chart over the hills.
        areas->adjust_chart(0, 0, kHillsSize, kHillsSize);
        areas->insert_area(slopes);
        m_shore = new HillsShore;
        m_shore->set_area(slopes);
        m_shore->set_mesh(m_hills);
        // Its deletion takes the area out of the hills' areas.
        m_shore->set_behaviour(MeshShader::Of(m_hills)->get_area_edit_behaviour());
        if (!m_stage.Show(*this, m_shore, 10, 40, 310, 560))
            return false;
        m_node = m_stage.editor.traverse_handlers_tree(
            [](GEditorHandler& h, void*)
            { return h.getMetaClass() != &PlacingConditionsEditorHandler::gMetaClass_; },
            nullptr);
        if (!m_node)
            return false;
        m_stage.editor.make_current(m_node);
        CWnd* stageWindow = m_pMainWnd;
        m_pMainWnd = m_scene.frame;
        m_node->OnCmdMsg(ID_PE_SHOW_PREVIEW, CN_COMMAND, nullptr, nullptr);
        m_pMainWnd = stageWindow;
        PlacingConditionsPreviewer* previewer = PlacingConditionsEditorHandler::CurrentPreviewer();
        GProjection* preview = GEditorHandler::GetPreviewWnd(0);
        WorldViewPort* port = preview ? preview->get_viewport() : nullptr;
        if (!previewer || !port)
            return false;
        // Large enough to see the hills, all of them in view.
        static_cast<CWnd*>(preview)->MoveWindow(0, 0, kPreviewSide, kPreviewSide);
        port->look_at_object(previewer, false, true);
        return true;
    }

    int ExitInstance() override
    {
        if (CAreaEditorWindow* viewer = CAreaEditorWindow::Get())
            viewer->DestroyWindow();
        if (GProjection* preview = GEditorHandler::GetPreviewWnd(0))
            preview->DestroyWindow();
        if (m_shore)
            GStreamable::destroy(m_shore);
        if (m_trees)
        {
            m_stage.editor.set_new_object(nullptr, false, true);
            GStreamable::destroy(m_trees);
        }
        // The list's frame is the main window, gone with its object by now.
        m_scene.Close();
        if (!m_hillsInScene)
            GStreamable::destroy(m_hills);
        return GWinApp::ExitInstance();
    }

    BOOL OnIdle(LONG count) override
    {
        const BOOL more = GWinApp::OnIdle(m_ready ? count : 0);
        if (m_ready || (!m_viewer && !m_node))
            return more;
        m_ready = true;
        mrvtest::SayReady();
        CRect rect;
        if (m_viewer)
        {
            CContentsList& list = m_viewer->get_contents_list();
            list.UpdateWindow();
            for (int i = 0; i < list.GetItemCount(); ++i)
            {
                const COLORREF c = IconMiddle(list, i);
                std::printf("ITEM %s\nICON %d %d %d\n", (const char*)list.GetItemText(i, 0),
                            int(GetRValue(c)), int(GetGValue(c)), int(GetBValue(c)));
            }
            m_viewer->GetWindowRect(&rect);
        }
        else
        {
            CTreeCtrl& tree = m_stage.editor.handler_tree();
            std::printf("NODE %s\n", (const char*)tree.GetItemText(m_node->get_tree_item()));
            if (GEditorHandler* up = m_node->get_parent(); up && up->get_tree_item())
                std::printf("PARENT %s\n", (const char*)tree.GetItemText(up->get_tree_item()));
            if (GProjection* preview = GEditorHandler::GetPreviewWnd(0))
            {
                if (WorldViewPort* port = preview->get_viewport())
                {
                    port->SendMessage(WorldViewPort::kRedrawMessage, 0, 0);
                    port->wait_rendering();
                    port->UpdateWindow();
                }
                CRect shown;
                static_cast<CWnd*>(preview)->GetWindowRect(&shown);
                std::printf("PREVIEW %ld %ld %ld %ld\n", long(shown.left), long(shown.top),
                            long(shown.right), long(shown.bottom));
            }
            m_stage.window.GetWindowRect(&rect);
        }
        std::printf("WINDOW %ld %ld %ld %ld\nSHOWN\n", long(rect.left), long(rect.top),
                    long(rect.right), long(rect.bottom));
        std::fflush(stdout);
        return more;
    }

private:
    ZMatrix* m_hills = nullptr;
    bool m_hillsInScene = false;
    HillsShore* m_shore = nullptr;
    TreeContents* m_trees = nullptr;
    CMDIFrameWnd* m_frame = nullptr;
    mrvtest::PreviewDocument m_scene;
    CAreaEditorWindow* m_viewer = nullptr;
    mrvtest::EditorStage m_stage;
    GEditorHandler* m_node = nullptr;
    bool m_ready = false;
};

ContentsPagesApp theApp;
} // namespace

int main(int argc, char** argv)
{
    if (argc > 1)
        gContentsPage = argv[1];
    MrvInitModules();
    return AfxWinMain(argc, argv);
}
