// A top view port of a river that has its left shore, in which scripted
// mouse events draw its right shore with the river's shore-drawing
// context: three nodes placed, the mouse moved on to where the fourth
// would go. It then answers "VERTICES n" for the line being drawn,
// "READY", "VIEW l t r b" (the main window) and "SHOWN"; "close" ends the
// program.
#include "plugins/Vevuz/RiverContexts.h"
#include "plugins/Vevuz/RiverSurface.h"
#include "plugins/Vevuz/VevuzModule.h"

#include "plugins/Spinecraft/tests/app/SpinecraftViewApp.h"
#include "scene3d/lines/ProjectableBrokenLine3D.h"

#include <cstdio>

namespace
{
class ShoreDrawingApp : public spinecraftapp::ViewApp
{
public:
    BOOL InitInstance() override
    {
        if (!g_hVevuzModule || !OpenScene("Vevuz shore", 1.0))
            return FALSE;
        m_river = new RiverSurface;
        G3D_Object::Scene()->insert(m_river);
        auto* left = new ProjectableBrokenLine3D;
        for (int i = 0; i <= 6; ++i)
            left->insert_last({-180.0 + 60 * i, 60 + 20.0 * (i % 2), 0});
        G3D_Object::Scene()->insert(left);
        m_river->set_left_shore(left);
        m_river->AssignSplines(0);
        return TRUE;
    }

    void announce() override
    {
        m_contexts.activate_context(GString("RiverShoreCreationContext"), true);
        auto* drawing =
            dynamic_cast<RiverShoreCreationContext*>(ContextManager::GetCurrentContext());
        if (drawing)
        {
            drawing->assigner.river = m_river;
            drawing->assigner.page = m_pMainWnd;
            drawing->assigner.side = RiverSurface::kRightSide;
            for (const Vector3D& p :
                 {Vector3D(-180, -60, 0), Vector3D(-120, -40, 0), Vector3D(-60, -70, 0)})
            {
                Redraw();
                m_contexts.onLButtonDown(MK_LBUTTON, Pixel(p), m_port);
                m_contexts.onLButtonUp(0, Pixel(p), m_port);
            }
            m_contexts.onMouseMove(0, Pixel(Vector3D(0, -40, 0)), m_port);
            ProjectableBrokenLine3D* line = drawing->get_current_line();
            std::printf("VERTICES %d\n", line ? int(line->points_number()) : 0);
        }
        Redraw();
        mrvtest::AnnounceView(m_main);
    }

private:
    RiverSurface* m_river = nullptr;
};

ShoreDrawingApp theApp;
} // namespace

MRV_APPLICATION_MAIN()
