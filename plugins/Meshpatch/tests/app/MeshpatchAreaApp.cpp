// A perspective view port of a UV sphere that carries (s, t), selected and
// in "Create Area". Once shown it answers "REPORT", "POINT name x y" (view
// port pixels) for the places a person clicks ("node1" to "node3") and
// then points at ("pointer") and one off the sphere ("empty"), then "READY", "VIEW l t r b" (the
// view port) and "SHOWN". Each node the clicks add is said as "NODES n", and the pointer's pick as
// "PICKED", once the view shows it; "close" ends the program.
#include "plugins/Meshpatch/AreaCreationContext.h"
#include "plugins/Meshpatch/LineOnMeshPage.h"
#include "plugins/Meshpatch/MeshpatchModule.h"
#include "plugins/Spinecraft/SpinecraftModule.h"

#include "app/AppModule.h"
#include "app/AppResource.h"
#include "app/editor/PropertiesEditor.h"
#include "app/frame/ActionToolBar.h"
#include "app/shell/tests/app/SceneProgram.h"
#include "gui/NamesMapper.h"
#include "gui/application/GWinApp.h"
#include "platform/menus.h"
#include "platform/program/ScriptedAppSide.h"
#include "scene3d/actions/ContextManager.h"
#include "scene3d/actions/UndoBuffer.h"
#include "scene3d/areas/Area.h"
#include "scene3d/meshes/3ds/Emulated3DSMesh.h"
#include "scene3d/meshes/shader/MeshAreaBehaviour.h"
#include "scene3d/selection/ObjectSelector.h"

#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <utility>

namespace
{
constexpr double kPi = 3.141592653589793;
// This gives 48 * 25 = 1200 vertices and 48 * 24 * 2 = 2304 triangles.
constexpr int kAround = 48, kRows = 25;

/// A unit sphere closed around s, its poles cut off, two triangles a cell.
Emulated3DSMesh* MakeSphere()
{
    auto* mesh = new Emulated3DSMesh;
    mesh->set_vertex_count(long(kAround) * kRows);
    for (int j = 0; j < kRows; ++j)
        for (int i = 0; i < kAround; ++i)
        {
            // The closed direction divides by the number of columns, so the last column lies at
            // 47/48 and the first is not repeated at 1. The open direction divides by one less
            // than the rows and does reach 1.
            const double s = double(i) / kAround, t = double(j) / (kRows - 1);
            // The second angle runs from 0.04 to 0.96 of half a turn, about 7.2 to 172.8 degrees.
            // No row shrinks to a point, so no triangle at the rims collapses.
            const double a = 2 * kPi * s, b = kPi * (0.04 + 0.92 * t);
            mesh->ivector(long(j) * kAround + i) =
                Vector3D(std::sin(b) * std::cos(a), std::sin(b) * std::sin(a), -std::cos(b));
            mesh->set_parametric_coordinates(long(j) * kAround + i, float(s), float(t));
        }
    mesh->set_face_count(long(kAround) * (kRows - 1) * 2);
    long f = 0;
    for (int j = 0; j + 1 < kRows; ++j)
        for (int i = 0; i < kAround; ++i)
        {
            // The remainder joins the last column to the first. For j = 0 and i = 47 the corners
            // are a = 47, b = 0, c = 48 and d = 95.
            const long a = long(j) * kAround + i, b = long(j) * kAround + (i + 1) % kAround;
            const long c = b + kAround, d = a + kAround;
            mesh->ivertex(f, 0, a), mesh->ivertex(f, 1, b), mesh->ivertex(f, 2, c), ++f;
            mesh->ivertex(f, 0, a), mesh->ivertex(f, 1, c), mesh->ivertex(f, 2, d), ++f;
        }
    // Across the seam s falls from 47/48 back to 0, so the mapping is not declared planar.
    mesh->set_planar_mapping(false);
    mesh->calculate_bounding_box();
    mesh->attach_behaviour(new MeshAreaBehaviour(new AreaCollection, 0));
    return mesh;
}

constexpr UINT_PTR kMenuTimer = 0x4D50;
constexpr int kEditorLeft = 660, kEditorWidth = 340, kEditorHeight = 600, kBarHeight = 30;
// Set by the timer's callback and read in OnIdle, which opens the editor once the menu that was
// said has closed.
bool gMenuSaid = false;

/// Runs inside a menu's loop: says the open menu's items and place once.
void CALLBACK SayOpenMenu(HWND window, UINT, UINT_PTR id, DWORD)
{
    // The first ticks may come before the menu is up. They return with the timer still running, so
    // the next tick tries again.
    HMENU menu = MrvActiveMenu();
    HWND shown = MrvMenuWindow(0);
    if (!menu || !shown)
        return;
    // The timer ends as soon as a menu is found, which keeps the report to a single one.
    KillTimer(window, id);
    mrvtest::PresentBeforeAnswering();
    std::string items;
    for (int i = 0; i < GetMenuItemCount(menu); ++i)
    {
        char text[128] = {};
        // An entry without text, such as a separator, gives length 0 and is written as "-".
        // "Move", a separator and "Delete" would be said as "Move|-|Delete".
        const int length = GetMenuStringA(menu, UINT(i), text, sizeof text, MF_BYPOSITION);
        items += std::string(i ? "|" : "") + (length > 0 ? text : "-");
    }
    std::printf("ITEMS %s\n", items.c_str());
    mrvtest::SayWindowRect("MENU", shown);
    // Output to a pipe is buffered, so without the flush the reader could wait for lines that are
    // already printed.
    std::fflush(stdout);
    gMenuSaid = true;
}

void SayControlStates(CWnd& window)
{
    // The walk takes the direct children of the window and does not go down into theirs.
    for (CWnd* c = window.GetWindow(GW_CHILD); c; c = c->GetWindow(GW_HWNDNEXT))
    {
        // Controls without an id of their own are left out: 0 and -1 fall under the first test,
        // and -1 cut to 16 bits reads 0xFFFF.
        const int id = c->GetDlgCtrlID();
        if (id <= 0 || id == 0xFFFF)
            continue;
        CString text;
        c->GetWindowText(text);
        std::printf("STATE %d %d %s\n", id, int(c->IsWindowEnabled() != FALSE), (const char*)text);
    }
}

/// Where a person clicks and points: on the sphere's side facing the eye.
const std::pair<const char*, Vector3D> kPlaces[] = {{"node1", {-0.45, -0.85, 0.35}},
                                                    {"node2", {0.4, -0.85, 0.3}},
                                                    {"node3", {0.3, -0.9, -0.35}},
                                                    {"pointer", {-0.35, -0.9, -0.3}},
                                                    {"empty", {1.6, -0.5, 1.2}}};

// InitInstance builds the scene and the view, and announce then selects the sphere, enters the
// drawing tool and tells the places to click. From there OnIdle drives the rest by comparing the
// state with what it last reported: nodes, the finished line, the menu, and at last the editor.
// ExitInstance takes it all down in an order that matters.
class MeshpatchAreaApp : public mrvtest::SceneProgramApp
{
public:
    BOOL InitInstance() override
    {
        if (!GWinApp::InitInstance() || !g_hMeshpatchModule)
            return FALSE;
        // The selector and the undo buffer are installed before the contexts and the scene are
        // made. The buffer that was current is kept, so ExitInstance can put it back.
        ObjectSelector::Install(&m_selector);
        m_undoBefore = UndoBuffer::Set(&m_undo);
        NamesMapper::InitializeFromMXM(g_hAppModule, IDS_NAMES_TABLE_VIEWPORTS);
        NamesMapper::InitializeFromMXM(g_hSpinecraftModule, 64500);
        NamesMapper::InitializeFromMXM(g_hMeshpatchModule, 64500);
        m_contexts = std::make_unique<ContextManager>();
        m_contexts->Init();
        CScene* doc = mrvtest::OpenScene(*this, "Areas on meshes", CRect(0, 0, 640, 480), 0x7700);
        if (!doc)
            return FALSE;
        // The scene receives the sphere, and the plain pointer is kept so that announce can select
        // it.
        m_sphere = MakeSphere();
        doc->insert(m_sphere);
        m_port = OpenWireframeView(WorldViewPort::WVP_Perspective, true);
        if (!m_port)
            return FALSE;
        m_port->draw_grid(false);
        m_port->draw_axes(false);
        // The view direction is this point negated, so from (0, -3, 1) the camera looks at the
        // sphere's centre. That is why the places on the sphere all have a negative y: they lie on
        // the near side.
        const Vector3D plane(0, -3, 1);
        m_port->setCameraInfo(
            CameraParameters_Info(plane, (-plane).normalized(), Vector3D(0, 0, 1), 2.0f, 0.8f));
        new GWinThread(&mrvtest::CloseOnCommand, m_pMainWnd->m_hWnd);
        return TRUE;
    }

    void announce() override
    {
        // The sphere is selected before the creation tool is activated, so the tool starts with a
        // mesh to draw on.
        SelectorItemList chosen;
        chosen.insert(CreateObjectSelectorItemFor(m_sphere));
        m_selector.new_selection(chosen);
        m_contexts->activate_context(GString("AreaCreationContext"), true);
        Redraw();
        std::printf("REPORT\n");
        for (const auto& [name, p] : kPlaces)
        {
            // The place goes from the world to the view port's own space and then to pixels, so
            // the numbers hold only for the camera and window size set up before.
            const GPoint at = m_port->getPixel(m_port->pointFromWorldToLocal(p));
            std::printf("POINT %s %ld %ld\n", name, long(at.x), long(at.y));
        }
        mrvtest::AnnounceView(m_port->m_hWnd);
    }

    /// Says what the person's input did once the view shows it.
    BOOL OnIdle(LONG count) override
    {
        const BOOL more = SceneProgramApp::OnIdle(count);
        // The editor waits until the menu has been said and is closed again. As long as m_host has
        // a window, later idle calls do not open another.
        if (gMenuSaid && !MrvActiveMenu() && !m_host.GetSafeHwnd())
            OpenEditor();
        auto* context = g_cast<AreaCreationContext>(ContextManager::GetCurrentContext());
        // Without the creation tool, or without a line begun in it, the count is taken as 0.
        BrokenLineOnMesh* line = context ? context->get_current_line() : nullptr;
        const int nodes = line ? line->points_number() : 0;
        // Only a change is reported, so two nodes added between idle calls give one line with the
        // new number. A fall to 0 after nodes were counted is taken as the end of the line.
        if (nodes != m_nodes)
        {
            const bool ended = nodes == 0;
            // The new count is stored before the tool changes. Under the selection tool it stays
            // 0, so "COMMITTED" is said once for a line.
            m_nodes = nodes;
            if (ended)
            {
                // The area line is made and selected: the selection tool
                // shows its menu.
                m_contexts->activate_context(GString("SelectionContext"), true);
                // A menu runs a message loop of its own in which OnIdle is not called, while timer
                // messages still arrive. Hence the menu is reported from a timer.
                SetTimer(m_pMainWnd->m_hWnd, kMenuTimer, 20, &SayOpenMenu);
            }
            mrvtest::PresentBeforeAnswering();
            // The first format has no place for the number; printf ignores an argument left over.
            std::printf(ended ? "NODES 0\nCOMMITTED\n" : "NODES %d\n", nodes);
            std::fflush(stdout);
        }
        return more;
    }

    int ExitInstance() override
    {
        // The editor and the bar are children of m_host, so they go before it.
        if (m_editor.GetSafeHwnd())
            m_editor.DestroyWindow();
        m_bar.DestroyWindow();
        m_host.DestroyWindow();
        // The contexts, with a line still being drawn, go while the
        // modules' call-back lists live.
        m_contexts.reset();
        // The buffer is emptied while it is still the current one. It and the selector are members
        // of this object, so the shared pointers are turned away from both before it ends.
        m_undo.flush();
        UndoBuffer::Set(m_undoBefore);
        ObjectSelector::Install(nullptr);
        return SceneProgramApp::ExitInstance();
    }

private:
    /// The property editor on the area line just made, beside the view.
    void OpenEditor()
    {
        // The selection tool is current by now, so the creation tool is fetched from the manager
        // by its id; it still knows the line it finished.
        auto* context = g_cast<AreaCreationContext>(
            m_contexts->get_action_for_id(m_contexts->get_id(GString("AreaCreationContext"))));
        BrokenLineOnMesh* line = context ? context->get_last_committed_line() : nullptr;
        if (!line || !m_host.CreateEx(0, nullptr, "Properties", WS_POPUP | WS_VISIBLE, kEditorLeft,
                                      0, kEditorWidth, kEditorHeight, nullptr, nullptr))
            return;
        m_barHandler.set_object(line);
        if (m_bar.Create(&m_host, CRect(0, 0, kEditorWidth, kBarHeight), 1000))
            m_barHandler.load_toolbar(*m_bar.getLoader());
        if (!m_editor.CreateEditorWindow(&m_host))
            return;
        // The editor takes the room under the bar: it starts at 30 and is 600 - 30 = 570 high.
        m_editor.SetWindowPos(nullptr, 0, kBarHeight, kEditorWidth, kEditorHeight - kBarHeight,
                              SWP_NOZORDER);
        m_editor.ShowWindow(SW_SHOW);
        m_editor.set_new_object(line, false, true);
        GEditorHandler* root = m_editor.get_root_handler();
        GEditorHandlerCollection* nodes = root ? root->get_subnodes() : nullptr;
        if (!nodes)
            return;
        std::printf("NODE %s\n", (const char*)NamesMapper::user_name_for(root->getMetaClass()));
        // Only the first level under the root is listed. The node for a line on a mesh is made
        // current on the way, which decides the page whose controls are read below.
        for (long i = 0; i < nodes->getCount(); ++i)
        {
            GEditorHandler* node = nodes->at(i);
            std::printf("NODE %s\n", (const char*)NamesMapper::user_name_for(node->getMetaClass()));
            if (g_cast<LineOnMeshEditorHandler>(node))
                m_editor.make_current(node);
        }
        if (PEPage* page = m_editor.get_current_page())
            SayControlStates(*page);
        std::printf("BUTTONS %d\n", m_bar.GetButtonCount());
        mrvtest::PresentBeforeAnswering();
        mrvtest::SayWindowRect("EDITOR", m_host.m_hWnd);
        std::fflush(stdout);
    }
    void Redraw()
    {
        m_port->reset_rendering_list(true);
        m_port->mask_redraw(0x100);
    }

    ObjectSelector m_selector;
    UndoBuffer m_undo;
    UndoBuffer* m_undoBefore = nullptr;
    // Held by pointer so that ExitInstance can end it early; a plain member would live until the
    // application object itself goes.
    std::unique_ptr<ContextManager> m_contexts;
    WorldViewPort* m_port = nullptr;
    Emulated3DSMesh* m_sphere = nullptr;
    CWnd m_host;
    GActionToolBarCtrl m_bar;
    BrokenLineOnMeshHandler m_barHandler;
    PropertiesEditor m_editor;
    int m_nodes = 0;
};

// A global object, so that it is constructed before the program's entry point runs.
MeshpatchAreaApp theApp;
} // namespace

MRV_APPLICATION_MAIN()
