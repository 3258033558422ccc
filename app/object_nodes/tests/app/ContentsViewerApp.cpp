// The "Contents Viewer" of a terrain with three areas in an MDI frame of its
// own, the second area current with its two contents. Once the X screen
// shows it, it answers "READY", "COMBO text" with the combo box's text,
// "CURRENT name", "ITEM text" for each entry of the contents list,
// "WINDOW l t r b" (the viewer on the screen) and "SHOWN"; "close" ends the
// program.
#include "app/AppModule.h"
#include "app/nature/ContentsList.h"
#include "app/object_nodes/terrain/AreaEditorWindow.h"
#include "app/object_nodes/terrain/MeshShaderHandlers.h"

#include "gui/application/GWinApp.h"
#include "platform/mfc/afxwin.h"
#include "platform/program/ScriptedAppSide.h"
#include "platform/windows_ui.h"
#include "scene3d/areas/Area.h"
#include "scene3d/areas/FloraContents.h"
#include "scene3d/lines/GPolyline.h"
#include "scene3d/meshes/shader/MeshShader.h"
#include "scene3d/terrain/ObjectSetContents.h"
#include "scene3d/terrain/ZMatrix.h"
#include "scene3d/vegetation/MeadowContents.h"

#include <cstdio>

namespace
{
// Builds a triangular area, adds it to the collection and returns it, so that the caller can go on
// to give it contents. Every area gets the same outline; only the name differs.
Area* ViewerArea(AreaCollection& areas, const char* name)
{
    auto* outline = new Polyangle(RGB_Color(255, 0, 0), 0);
    for (const Vector2D& p : {Vector2D(0.1, 0.1), Vector2D(0.9, 0.1), Vector2D(0.5, 0.9)})
        outline->add_point_data(p);
    auto* area = new Area(outline);
    area->set_name(name);
    areas.insert_area(area);
    return area;
}

class ContentsViewerApp : public GWinApp
{
public:
    BOOL InitInstance() override
    {
        if (!GWinApp::InitInstance())
            return FALSE;
        // The frame deletes itself when it goes.
        m_frame = new CMDIFrameWnd;
        if (!m_frame->Create(nullptr, "Morvane", WS_OVERLAPPEDWINDOW | WS_VISIBLE,
                             CRect(20, 20, 620, 500)))
            return FALSE;
        // MFC ends the message loop when the window held in m_pMainWnd is destroyed, so closing
        // the frame ends the program.
        m_pMainWnd = m_frame;
        m_terrain = new ZMatrix(2, 0, 0, 1, 1);
        m_terrain->set_option_rebuild_skin(0);
        m_terrain->set_label("Valley");
        // A shader is attached only where the terrain has none yet. The second lookup below then
        // serves both cases, and a missing shader or collection ends the start with FALSE.
        if (!MeshShader::Of(m_terrain))
            m_terrain->attach(new MeshShader);
        MeshShader* shader = MeshShader::Of(m_terrain);
        AreaCollection* areas = shader ? shader->get_area_collection() : nullptr;
        if (!areas)
            return FALSE;
        ViewerArea(*areas, "Meadow");
        // Forest stands between two other areas, so showing it as current takes a real selection
        // and not just the first or last entry.
        Area* forest = ViewerArea(*areas, "Forest");
        forest->add_contents(new FloraContents("Pines"));
        forest->add_contents(new FloraContents("Ferns"));
        forest->add_contents(new ObjectSetContents());
        forest->add_contents(new MeadowContents());
        // The indices follow the order of the add_contents calls above, so a change to that order
        // must be made here too.
        forest->get_contents(0)->set_name("Pines");
        forest->get_contents(1)->set_name("Ferns");
        forest->get_contents(2)->set_name("Stones");
        forest->get_contents(3)->set_name("Lawn");
        ViewerArea(*areas, "Rocks");
        MeshShaderEditorHandler::load_area_editor(shader, true);
        // The viewer can be fetched only after load_area_editor has been called; without one the
        // program does not start.
        m_viewer = CAreaEditorWindow::Get();
        if (!m_viewer)
            return FALSE;
        m_viewer->select_area(forest);
        // The wait for "close" has a thread of its own, so the message loop keeps running. It gets
        // the window handle, since MFC's window objects belong to the thread that made them.
        new GWinThread(&mrvtest::CloseOnCommand, m_frame->m_hWnd);
        return TRUE;
    }

    int ExitInstance() override
    {
        // The viewer is asked for again instead of using m_viewer, which may point to a window
        // already closed. It goes before the terrain because it shows that terrain's areas.
        if (CAreaEditorWindow* viewer = CAreaEditorWindow::Get())
            viewer->DestroyWindow();
        GStreamable::destroy(m_terrain);
        return GWinApp::ExitInstance();
    }

    BOOL OnIdle(LONG count) override
    {
        // Until the answer is written the base class sees a count of 0, as on the first idle pass,
        // and does its work before the window is described.
        const BOOL more = GWinApp::OnIdle(m_ready ? count : 0);
        if (!m_ready && m_viewer)
        {
            // Set before the printing, so later idle passes skip the block and the answer is
            // written once.
            m_ready = true;
            mrvtest::SayReady();
            CString text;
            m_viewer->get_area_list().combo().GetWindowText(text);
            std::printf("COMBO %s\n", static_cast<const char*>(text));
            Area* current = m_viewer->get_current_area();
            std::printf("CURRENT %s\n", current ? current->get_own_name().c_str() : "");
            CContentsList& list = m_viewer->get_contents_list();
            for (int i = 0; i < list.GetItemCount(); ++i)
                std::printf("ITEM %s\n", static_cast<const char*>(list.GetItemText(i, 0)));
            CRect rect;
            m_viewer->GetWindowRect(&rect);
            // GetWindowRect gives screen coordinates, and the casts match %ld whatever type the
            // fields have.
            std::printf("WINDOW %ld %ld %ld %ld\nSHOWN\n", long(rect.left), long(rect.top),
                        long(rect.right), long(rect.bottom));
            // Output to a pipe is buffered in full, so without the flush a reader could wait for
            // an answer that is still held here.
            std::fflush(stdout);
        }
        return more;
    }

private:
    CMDIFrameWnd* m_frame = nullptr;
    ZMatrix* m_terrain = nullptr;
    // Null until InitInstance has found the viewer; OnIdle writes no answer before that.
    CAreaEditorWindow* m_viewer = nullptr;
    bool m_ready = false;
};

ContentsViewerApp theApp;
} // namespace

MRV_APPLICATION_MAIN()
