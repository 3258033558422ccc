// A headless top view of 400 x 300 pixels, 0.1 scene units a pixel, on a
// scene of its own, with the view-port tools collected and mouse and key
// input injected through the context manager, for the tests of the
// selection and manipulation tools.
#pragma once

#include "app/AppModule.h"
#include "app/AppResource.h"
#include "app/commands/tests/CommandTestScene.h"
#include "app/viewports/SelectionCommands.h"

#include "gui/NamesMapper.h"
#include "platform/windows_ui.h"
#include "render/GRenderer.h"
#include "scene3d/SimpleObjects.h"
#include "scene3d/viewports/GProjection.h"
#include "scene3d/viewports/WorldViewPort.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <vector>

namespace manipulationtest
{
using commandtest::SceneFixture;
using commandtest::TestScene;

/// A cube of side 1 about its origin drawn in the colour the object
/// selector gives it, so that its code colour reaches the picking layer.
class Cube : public Box3D
{
public:
    Cube()
        : Box3D(Vector3D(-0.5, -0.5, -0.5), Vector3D(1, 0, 0), Vector3D(0, 1, 0), Vector3D(0, 0, 1),
                RGB_Color(200, 60, 40))
    {
    }
    void draw(GRenderer& renderer, RendererType) override
    {
        static const int edges[12][2] = {{0, 1}, {1, 2}, {2, 3}, {3, 0}, {4, 5}, {5, 6},
                                         {6, 7}, {7, 4}, {0, 4}, {1, 5}, {2, 6}, {3, 7}};
        const GBox box = bounding_box();
        for (const auto& e : edges)
            renderer.putLine(box.get_vertex(e[0]), box.get_vertex(e[1]));
    }
};

inline constexpr double kPixel = 0.1;
inline constexpr int kWidth = 400, kHeight = 300;

/// A top view of 400 x 300 pixels on the scene, the contexts collected, and
/// the labels of the commands known.
struct Tool : SceneFixture
{
    const NamesMapper::Tables namesBefore = NamesMapper::Current();
    Tool() : Tool(RUNTIME_CLASS(TestScene)) {}
    /// With a document of that class (a scene document class).
    explicit Tool(CRuntimeClass* documentClass) : SceneFixture(documentClass)
    {
        NamesMapper::Reset();
        NamesMapper::InitializeFromMXM(g_hAppModule, IDS_NAMES_TABLE_VIEWPORTS);
        contexts.Init();
        frame = Open(WorldViewPort::WVP_Top, SIZE{kWidth + 40, kHeight + 60});
        port = frame ? frame->get_viewport() : nullptr;
        if (!port)
            return;
        port->set_renderer_type(RendererType::Wireframe);
        port->draw_grid(false);
        port->draw_axes(false);
        port->set_resolution(GPoint(kWidth, kHeight), true);
        port->setCameraInfo(CameraParameters_Info(Vector3D(0, 0, 100), Vector3D(0, 0, -1),
                                                  Vector3D(0, 1, 0), float(kHeight * kPixel),
                                                  0.0f));
    }
    ~Tool() override { NamesMapper::Restore(namesBefore); }

    /// A cube of side 1 (10 pixels) centred at the point.
    G3D_Object* Add(const Vector3D& c, G3D_Object* into = nullptr)
    {
        return Place(new Cube, c, into);
    }
    /// The object moved to the point, in the scene or in `into`.
    G3D_Object* Place(G3D_Object* box, const Vector3D& c, G3D_Object* into = nullptr)
    {
        box->set_loc_matr(Matrix3D::shift(c));
        if (into)
            into->insert(box);
        else
            doc->insert(box);
        return box;
    }
    void Draw()
    {
        port->reset_rendering_list(true);
        port->mask_redraw(0x100);
    }
    /// The pixel of a world point.
    GPoint Pixel(const Vector3D& world) const
    {
        return port->getPixel(port->pointFromWorldToLocal(world));
    }
    void Press(GPoint p) { contexts.onLButtonDown(MK_LBUTTON, p, port); }
    void Move(GPoint p) { contexts.onMouseMove(MK_LBUTTON, p, port); }
    void Release(GPoint p) { contexts.onLButtonUp(0, p, port); }
    void Click(GPoint p)
    {
        Draw();
        Press(p);
        Release(p);
    }
    void Drag(GPoint from, GPoint to)
    {
        Draw();
        Press(from);
        Move(GPoint((from.x + to.x) / 2, (from.y + to.y) / 2));
        Move(to);
        Release(to);
    }
    void Key(unsigned vk) { contexts.onKeyDown(vk, 1, 0, port); }
    void Select(std::initializer_list<G3D_Object*> objects)
    {
        G3D_Object_List list;
        for (G3D_Object* o : objects)
            list.insert(o);
        auto* command = new SelectionCommand;
        command->Set(list, SelectionCommand::NewSelection);
        command->Do();
    }
    bool IsSelected(G3D_Object* o) { return CreateObjectSelectorItemFor(o)->isSelected(); }
    long Selected() { return selector.count_selected(false); }
    void UseTool(const char* name) { contexts.activate_context(GString(name), true); }
    const char* Current() const
    {
        AbstractContext* c = ContextManager::GetCurrentContext();
        return c ? c->getMetaClass()->getName() : "";
    }
    static Vector3D Shift(G3D_Object* o) { return o->make_global().get_shift(); }

    GProjection* frame = nullptr;
    WorldViewPort* port = nullptr;
};

inline void ExpectNear(const Vector3D& a, const Vector3D& b, double eps = 1e-9)
{
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

/// Keeps the modifier keys down while it lives. The keys' messages are taken
/// off the queue at once, so the thread's key state follows them and no
/// stray release reaches a later menu's loop.
struct Held
{
    explicit Held(std::initializer_list<unsigned> keys) : keys(keys)
    {
        for (unsigned k : keys)
            MrvInjectKey(k, TRUE);
        TakeKeys();
    }
    ~Held()
    {
        for (unsigned k : keys)
            MrvInjectKey(k, FALSE);
        TakeKeys();
    }
    static void TakeKeys()
    {
        MSG m;
        while (::PeekMessageA(&m, nullptr, WM_KEYFIRST, WM_KEYLAST, PM_REMOVE))
        {
        }
    }
    std::vector<unsigned> keys;
};
} // namespace manipulationtest
