// Scripted objects in a view port's software rendering: their drawing
// services run on the strips' threads, and a picture drawn on eight strips
// is the picture drawn on one. A service that does not parse is logged
// once for the whole rendering. The picture of a scene of scripted objects
// (coloured polygons, lines and the pixels of a depth map read back) is
// kept as build/screenshots/growscript-scripted-objects.png.
#include "plugins/Growscript/tests/RenderableScriptSupport.h"

#include "plugins/Growscript/RenderableScripts.h"
#include "plugins/Growscript/ScriptObjects.h"

#include "base/CLog.h"
#include "image/GTools.h"
#include "platform/program/ScreenComparison.h"
#include "scene3d/G3D_Scene.h"
#include "scene3d/shaders/ShadingLight.h"
#include "scene3d/viewbase/GForkRendering.h"
#include "scene3d/viewbase/ViewPortSettings.h"
#include "scene3d/viewports/WorldViewPort.h"
#include "scene3d/viewports/tests/PortRendering.h"

#include <fstream>
#include <memory>
#include <vector>

namespace
{
constexpr int kShotW = 320, kShotH = 240;
const RGB_Color kDusk(24, 28, 44);

/// A drawing service of a grid cell: a triangle in its own colour, a
/// shaded quad of the object's first material and its outline.
std::string CellService(int i)
{
    const std::string r = std::to_string((i * 37 % 64) / 63.0),
                      g = std::to_string((i * 11 % 64) / 63.0), b = std::to_string(i / 63.0);
    return "PUT_TRIANGLE x0 = 0, y0 = 0, z0 = 0.2, x1 = 1.6, y1 = 0, z1 = 0.2, x2 = 0, y2 = 1.6,"
           " z2 = 0.2, r = " +
           r + ", g = " + g + ", b = " + b +
           ";"
           "VAR p = NEW(\"PolygonHandle\", 4);"
           "SET_POLYGON_VERTEX poly = p, vertex = 0, x = 0.4, y = 0.4, z = 0.5;"
           "SET_POLYGON_VERTEX poly = p, vertex = 1, x = 1.8, y = 0.4, z = 0.5;"
           "SET_POLYGON_VERTEX poly = p, vertex = 2, x = 1.8, y = 1.8, z = 0.5;"
           "SET_POLYGON_VERTEX poly = p, vertex = 3, x = 0.4, y = 1.8, z = 0.5;"
           "FOR k = 0, 3 DO SET_POLYGON_VERTEX poly = p, component = 1, vertex = k, x = 0, y = 0,"
           " z = 1; END "
           "RENDER_POLYGON poly = p, material = 0, clip = 1, backFaces = 1;"
           "PUT_LINE x0 = 0, y0 = 1.9, z0 = 0.6, x1 = 1.9, y1 = 1.9, z1 = 0.6, r = 1, g = 1,"
           " b = 0.2;";
}

/// A service that fills a depth map and puts its pixels back as points.
const char kDepthMapService[] =
    "VAR d = NEW(\"Z_Buffer\", 24, 24);"
    "FOR j = 0, 23 DO FOR i = 0, 23 DO SET_PIXEL bitmap = d, x = i, y = j, r = i / 23,"
    " g = j / 23, b = 0.6, a = 1, z = 1 + i; END END "
    "FOR j = 0, 23 DO FOR i = 0, 23 DO GET_PIXEL bitmap = d, x = i, y = j;"
    " PUT_VECTOR x0 = i * 0.15, y0 = j * 0.15, z0 = GET_PIXEL.z * 0.01, r = GET_PIXEL.r,"
    " g = GET_PIXEL.g, b = GET_PIXEL.b; END END";

class ScriptedObjectThreads : public scripttest::ScriptedObjects
{
protected:
    ScriptedObjectThreads()
    {
        // The default materials are lit by the ambient light alone.
        ShadingLight::Ambient(GFColor(1, 1, 1));
        G3D_Object::WhatAutomaticRedraw(RendererType::OpenGL);
        ViewPortSettings::NeedSaveLastRenderedPicture(false);
    }
    ~ScriptedObjectThreads() override
    {
        ShadingLight::Ambient(m_ambient);
        GForkRendering::m_CPUNumber = m_cpu;
        G3D_Object::WhatAutomaticRedraw(m_automatic);
        ViewPortSettings::NeedSaveLastRenderedPicture(true);
        GTools::ResetInterrupt();
    }

    /// 64 cells of the grid, each its own object with its service.
    void AddGrid()
    {
        for (int i = 0; i < 64; ++i)
        {
            LSProceduralObject* object = AddObject();
            object->set_size(Vector3D(2, 2, 1));
            object->set_loc_matr(Matrix3D::shift(Vector3D(-8 + 2 * (i % 8), -8 + 2 * (i / 8), 0)));
            Serve(object, CellService(i));
            m_objects.push_back(object);
        }
    }

    /// The objects rendered through a view port's strips on this many
    /// threads; an RGB copy of the picture.
    std::unique_ptr<PixelMap> Render(int threads)
    {
        WorldViewPort port;
        const Vector3D eye(0, -6, 30), forward = (Vector3D(0, 0, 0) - eye).normalized();
        const Vector3D up = (Vector3D(0, 0, 1) - forward * forward.z).normalized();
        GViewportInfo v(GViewportPlaneInfo(eye, forward, up),
                        GViewportWindowInfo(Vector2D(-10, -7.5), Vector2D(20, 15)), 0, 0.0f);
        v.setEyePosition(Vector3D(0, 0, 1));
        port.setProjectorInfo(ProjectorInfo(v, GPoint(kShotW, kShotH)));
        port.set_renderer_type(RendererType::SoftwarePixel);
        port.set_background_color(kDusk);
        port.draw_background_color(true);
        const PixelMap* picture = porttest::RenderObjects(port, m_objects, threads);
        if (!picture)
            return nullptr;
        auto copy = std::make_unique<PixelMap>(kShotW, kShotH, AbstractImage::RGB);
        for (int y = 0; y < kShotH; ++y)
            for (int x = 0; x < kShotW; ++x)
                copy->set_pixel(x, y, picture->get_pixel(x, y));
        return copy;
    }

    std::vector<G3D_Object*> m_objects;

private:
    int m_cpu = GForkRendering::m_CPUNumber;
    GFColor m_ambient = ShadingLight::Ambient();
    RendererType m_automatic = G3D_Object::WhatAutomaticRedraw();
};

long DifferingPixels(const PixelMap& a, const PixelMap& b)
{
    long n = 0;
    for (int y = 0; y < a.get_height(); ++y)
        for (int x = 0; x < a.get_width(); ++x)
            n += !(a.get_pixel(x, y) == b.get_pixel(x, y));
    return n;
}

TEST_F(ScriptedObjectThreads, EightStripsDrawThePictureOfOne)
{
    AddGrid();
    LSProceduralObject* broken = AddObject();
    broken->set_label("broken");
    broken->set_size(Vector3D(20, 20, 1));
    broken->set_origin(Vector3D(-10, -10, 0));
    Serve(broken, "PUT_VECTOR x0 = ;");
    m_objects.push_back(broken);

    const std::string log = File("log.txt");
    CLog::setPath(log.c_str());
    const bool logging = CLog::getEnabled();
    CLog::setEnabled(true);
    std::unique_ptr<PixelMap> eight = Render(8);
    CLog::close();
    CLog::setEnabled(logging);
    CLog::setPath("");
    std::unique_ptr<PixelMap> one = Render(1);
    ASSERT_NE(one, nullptr);
    ASSERT_NE(eight, nullptr);
    long drawn = 0;
    for (int y = 0; y < kShotH; ++y)
        for (int x = 0; x < kShotW; ++x)
            drawn += !(one->get_pixel(x, y) == kDusk);
    EXPECT_GT(drawn, kShotW * kShotH / 4);
    EXPECT_EQ(DifferingPixels(*one, *eight), 0);

    std::ifstream in(log);
    int errors = 0;
    for (std::string line; std::getline(in, line);)
        errors += line.find("There are errors in script: broken|") != std::string::npos;
    EXPECT_EQ(errors, 1) << "once for the whole rendering of eight strips";
}

TEST_F(ScriptedObjectThreads, TheSceneOfScriptedObjectsIsKeptAsAPicture)
{
    AddGrid();
    LSProceduralObject* depths = AddObject();
    depths->set_size(Vector3D(4, 4, 1));
    depths->set_loc_matr(Matrix3D::shift(Vector3D(6, 2, 1)));
    Serve(depths, kDepthMapService);
    m_objects.push_back(depths);
    std::unique_ptr<PixelMap> picture = Render(4);
    ASSERT_NE(picture, nullptr);
    // The depth map's corner pixels: blue and no red, then red and green.
    long readBack = 0;
    for (int y = 0; y < kShotH; ++y)
        for (int x = 0; x < kShotW; ++x)
            readBack += picture->get_pixel(x, y).blue == 153;
    EXPECT_GT(readBack, 100);
    EXPECT_TRUE(mrvtest::KeepPictureScreenshot(*picture, "growscript-scripted-objects"));
}
} // namespace
