// A top view port with the test plant, 25 units to a plant unit at 0.75
// units a pixel, in the cell selection context after a scripted band has
// selected part of the side branch. Once shown it answers "REPORT", "POINT
// name x y" (view-port pixels) for the starts it drew, "COLOUR r g b" for
// the plant's colour, then "READY", "VIEW l t r b" (the view port) and
// "SHOWN"; "close" ends the program. With "creator" on its command line a
// new trunk is being drawn beside the plant instead (the points of its
// segments and of the line to the mouse), and the material choice lists
// the plant's materials beside the view ("DIALOG l t r b" on the screen,
// "ITEM label" for each line).
#include "plugins/Cellsmith/CellBuilding.h"
#include "plugins/Cellsmith/CellsmithModule.h"
#include "plugins/Cellsmith/CellsmithResource.h"
#include "plugins/Cellsmith/MaterialChoiceDialog.h"
#include "plugins/Cellsmith/SelectCellsContext.h"
#include "plugins/Cellsmith/tests/TestPlant.h"

#include "app/shell/tests/app/SceneProgram.h"
#include "gui/application/GWinApp.h"
#include "math/Matrix3D.h"
#include "platform/program/ScriptedAppSide.h"
#include "scene3d/actions/ContextManager.h"
#include "scene3d/actions/UndoBuffer.h"
#include "scene3d/meshes/MaterialsTable.h"
#include "scene3d/selection/ObjectSelector.h"

#include <cstdio>
#include <cstring>
#include <memory>

namespace
{
constexpr double kScale = 25;
const Vector3D kPlace(-100, -50, 0);

using namespace cellsmithtest;

class CellSelectionApp : public mrvtest::SceneProgramApp
{
public:
    BOOL InitInstance() override
    {
        if (!GWinApp::InitInstance() || !g_hCellsmithModule)
            return FALSE;
        ObjectSelector::Install(&m_selector);
        m_undoBefore = UndoBuffer::Set(&m_undo);
        m_contexts.Init();
        CScene* doc = mrvtest::OpenScene(*this, "Cell selection", CRect(0, 0, 640, 480), 0x7600);
        if (!doc)
            return FALSE;
        m_plant = MakePlant();
        m_plant->set_loc_matr(Matrix3D::shift(kPlace) * Matrix3D::scale(kScale, kScale, kScale));
        doc->insert(m_plant);
        m_port = OpenWireframeView(WorldViewPort::WVP_Top);
        if (!m_port)
            return FALSE;
        m_port->draw_grid(false);
        m_port->draw_axes(false);
        m_port->setCameraInfo(CameraParameters_Info(Vector3D(0, 0, 100), Vector3D(0, 0, -1),
                                                    Vector3D(0, 1, 0), 360.0f, 0.0f));
        new GWinThread(&mrvtest::CloseOnCommand, m_pMainWnd->m_hWnd);
        return TRUE;
    }

    void announce() override
    {
        SelectorItemList chosen;
        chosen.insert(CreateObjectSelectorItemFor(m_plant));
        m_selector.new_selection(chosen);
        if (m_lpCmdLine && std::strstr(m_lpCmdLine, "creator"))
        {
            draw_trunk();
            return;
        }
        m_contexts.activate_context(GString("SelectCellsContext"), true);
        // A band around B1's start and the upper half of B0.
        Redraw();
        const GPoint from = Pixel(3, 1.2), to = Pixel(5, 2.5);
        m_contexts.onLButtonDown(MK_LBUTTON, from, m_port);
        m_contexts.onMouseMove(MK_LBUTTON, to, m_port);
        m_contexts.onLButtonUp(0, to, m_port);
        Redraw();
        std::printf("REPORT\n");
        for (const auto& [name, x, y] :
             {Named{"S0", 0, 0}, Named{"S1", 2, 0}, Named{"S3", 6, 0}, Named{"B1", 4, 2},
              Named{"B1-middle", 4, 3}, Named{"empty", -1, -1.5}})
        {
            const GPoint p = Pixel(x, y);
            std::printf("POINT %s %ld %ld\n", name, long(p.x), long(p.y));
        }
        m_selector.set_draw_mode(ObjectSelector::ContextDrawNormal);
        RGB_Color colour;
        if (m_selector.get_color(colour, m_plant))
            std::printf("COLOUR %d %d %d\n", int(colour.red), int(colour.green), int(colour.blue));
        m_selector.set_draw_mode(ObjectSelector::DrawNormal);
        mrvtest::AnnounceView(m_port->m_hWnd);
    }

    /// Three clicks beside the plant and the mouse moved on, then the
    /// material choice beside the view.
    void draw_trunk()
    {
        m_contexts.activate_context(GString("PlantCreatorContext"), true);
        Redraw();
        const Vector3D points[] = {{140, -120, 0}, {140, -40, 0}, {190, 30, 0}};
        for (const Vector3D& p : points)
        {
            m_contexts.onLButtonDown(MK_LBUTTON, World(p), m_port);
            m_contexts.onLButtonUp(0, World(p), m_port);
        }
        const Vector3D mouse(225, 110, 0);
        m_contexts.onMouseMove(0, World(mouse), m_port);
        Redraw();
        std::printf("REPORT\n");
        for (const auto& [name, p] : {std::pair{"first", (points[0] + points[1]) / 2.0},
                                      std::pair{"second", (points[1] + points[2]) / 2.0},
                                      std::pair{"mouse", (points[2] + mouse) / 2.0},
                                      std::pair{"empty", Vector3D(200, -150, 0)}})
        {
            const GPoint at = World(p);
            std::printf("POINT %s %ld %ld\n", name, long(at.x), long(at.y));
        }
        auto* table = new MaterialsTable;
        for (const char* label : {"Bark", "Moss", "Fir Needles"})
            table->insert(Cellsmith::make_material(label, RGB_Color(128, 128, 128)));
        m_plant->set_materials(table);
        m_dialog = std::make_unique<MaterialChoiceDialog>(table, m_pMainWnd);
        m_dialog->Create(g_hCellsmithModule, IDD_CELL_MATERIAL, m_pMainWnd);
        ::SetWindowPos(m_dialog->m_hWnd, nullptr, 660, 40, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
        m_dialog->ShowWindow(SW_SHOW);
        RECT r{};
        ::GetWindowRect(m_dialog->m_hWnd, &r);
        std::printf("DIALOG %ld %ld %ld %ld\n", long(r.left), long(r.top), long(r.right),
                    long(r.bottom));
        HWND list = ::GetDlgItem(m_dialog->m_hWnd, IDC_MATERIAL_LIST);
        for (int i = 0; i < int(::SendMessageA(list, LB_GETCOUNT, 0, 0)); ++i)
        {
            char text[64] = {};
            ::SendMessageA(list, LB_GETTEXT, WPARAM(i), LPARAM(text));
            std::printf("ITEM %s\n", text);
        }
        mrvtest::AnnounceView(m_port->m_hWnd);
    }

    int ExitInstance() override
    {
        if (m_dialog && m_dialog->m_hWnd)
            m_dialog->DestroyWindow();
        m_dialog.reset();
        m_undo.flush();
        UndoBuffer::Set(m_undoBefore);
        ObjectSelector::Install(nullptr);
        return SceneProgramApp::ExitInstance();
    }

private:
    struct Named
    {
        const char* name;
        double x, y;
    };
    /// The view-port pixel of a world point.
    GPoint World(const Vector3D& world) const
    {
        return m_port->getPixel(m_port->pointFromWorldToLocal(world));
    }
    /// The view-port pixel of a point of the plant.
    GPoint Pixel(double x, double y) const
    {
        const Vector3D world = kPlace + Vector3D(x, y, 0) * kScale;
        return m_port->getPixel(m_port->pointFromWorldToLocal(world));
    }
    void Redraw()
    {
        m_port->reset_rendering_list(true);
        m_port->mask_redraw(0x100);
    }

    ObjectSelector m_selector;
    UndoBuffer m_undo;
    UndoBuffer* m_undoBefore = nullptr;
    ContextManager m_contexts;
    WorldViewPort* m_port = nullptr;
    Plant* m_plant = nullptr;
    std::unique_ptr<MaterialChoiceDialog> m_dialog;
};

CellSelectionApp theApp;
} // namespace

MRV_APPLICATION_MAIN()
