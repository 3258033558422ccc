// A top view port of a scene with a small terrain, in which scripted mouse
// events draw a free skeleton line, a line stuck to the terrain and a road
// template; then the right button opens the creation context's menu. Once
// the menu is shown it answers "ITEM text" for each of its entries, then
// "READY", "VIEW l t r b" (the main window) and "SHOWN"; "close" ends the
// program.
#include "plugins/Spinecraft/tests/app/SpinecraftViewApp.h"

#include "plugins/Spinecraft/SkeletonCreationContexts.h"

#include "platform/menus.h"
#include "platform/windows_ui.h"
#include "render/GRenderer.h"
#include "scene3d/G3D_Group.h"
#include "scene3d/lines/Abstract_BrokenLine3D.h"
#include "scene3d/meshes/RenderableMesh.h"

#include <cmath>
#include <cstdio>
#include <vector>

namespace
{
constexpr double kUnitsPerPixel = 1.0;

/// A square of ground at z = -2, 16 units across about (4, -4), drawn as a
/// green grid and hit by rays analytically.
class GroundPatch : public RenderableMesh
{
public:
    static constexpr double kHeight = -20, kHalf = 80, kCentreX = 40, kCentreY = -40;

    bool ray_intersects_mesh(const Vector3D& o, const Vector3D& d, Vector3D& hit, float& u,
                             float& v) override
    {
        if (d.z == 0)
            return false;
        const double t = (kHeight - o.z) / d.z;
        const Vector3D at = o + d * t;
        if (t < 0 || std::fabs(at.x - kCentreX) > kHalf || std::fabs(at.y - kCentreY) > kHalf)
            return false;
        hit = at;
        u = v = 0;
        return true;
    }
    void draw(GRenderer& renderer, RendererType) override
    {
        const RGB_Color green(40, 150, 40);
        for (int i = 0; i <= 8; ++i)
        {
            const double s = -kHalf + 20 * i;
            renderer.putLine(Vector3D(kCentreX + s, kCentreY - kHalf, kHeight),
                             Vector3D(kCentreX + s, kCentreY + kHalf, kHeight), green);
            renderer.putLine(Vector3D(kCentreX - kHalf, kCentreY + s, kHeight),
                             Vector3D(kCentreX + kHalf, kCentreY + s, kHeight), green);
        }
    }
};

/// Runs inside the menu's loop once it is open.
void CALLBACK AnnounceRightButtonMenu(HWND window, UINT, UINT_PTR id, DWORD)
{
    KillTimer(window, id);
    if (HMENU open = MrvActiveMenu())
        for (int i = 0; i < GetMenuItemCount(open); ++i)
        {
            char text[128] = {0};
            GetMenuStringA(open, UINT(i), text, sizeof text, MF_BYPOSITION);
            if (text[0])
                std::printf("ITEM %s\n", text);
        }
    mrvtest::AnnounceView(window);
}

class SpinecraftLinesApp : public spinecraftapp::ViewApp
{
public:
    BOOL InitInstance() override
    {
        if (!OpenScene("Skeleton lines", kUnitsPerPixel))
            return FALSE;
        G3D_Object::Scene()->insert(new GroundPatch);
        return TRUE;
    }

    void announce() override
    {
        DrawLines();
        mrvtest::PresentBeforeAnswering();
        SetTimer(m_main, 1, 50, &AnnounceRightButtonMenu);
        m_contexts.onRButtonDown(MK_RBUTTON, Pixel(Vector3D(120, 160, 0)), m_port);
    }

private:
    void Line(const char* context, const std::vector<Vector3D>& points)
    {
        m_contexts.activate_context(GString(context), true);
        for (const Vector3D& p : points)
        {
            Redraw();
            m_contexts.onLButtonDown(MK_LBUTTON, Pixel(p), m_port);
            m_contexts.onLButtonUp(0, Pixel(p), m_port);
        }
        m_contexts.onRButtonDown(MK_RBUTTON, Pixel(points.back()), m_port);
    }
    void DrawLines()
    {
        Line("SkeletonCreationContext",
             {{-200, 120, 0}, {-140, 40, 0}, {-80, 100, 0}, {-20, 20, 0}});
        Line("StuckSkeletonCreationContext",
             {{-20, -100, 0}, {30, -20, 0}, {80, -90, 0}, {100, -10, 0}});
        Line("RoadTemplateCreationContext", {{-200, -140, 0}, {-120, -60, 0}, {-60, -140, 0}});
        // The lines show their nodes.
        for (G3D_Object_Iterator it(G3D_Object::Scene()); it(); ++it)
            if (auto* line = g_cast<Abstract_BrokenLine3D>(it.object()))
                line->set_drawPoints(1);
        Redraw();
    }
};

SpinecraftLinesApp theApp;
} // namespace

MRV_APPLICATION_MAIN()
