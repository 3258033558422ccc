// Heights, height ranges and normals of a terrain that rises along x.
#include "plugins/Growscript/tests/ScriptTestSupport.h"

#include "math/FMatrix.h"
#include "scene3d/G3D_Scene.h"
#include "scene3d/SimpleObjects.h"
#include "scene3d/terrain/ZMatrix.h"

#include <string>

namespace
{
class ScriptSurfaces : public scripttest::ScriptScene
{
protected:
    ScriptSurfaces()
    {
        // 5 x 5 vertices over (0, 0) .. (4, 4), the height equal to x.
        auto* land = new ZMatrix(2, 0, 0, 1, 1);
        FMatrix heights(5, 5);
        for (int u = 0; u < 5; ++u)
            for (int v = 0; v < 5; ++v)
                heights.at(u, v) = float(u);
        *land = heights;
        land->set_label("land");
        G3D_Object::Scene()->insert(land);
    }
    /// A box of side 1 whose middle is at p.
    void AddMarker(const char* label, const Vector3D& p)
    {
        auto* box = new Box3D(p - Vector3D(0.5, 0.5, 0.5), Vector3D(1, 0, 0), Vector3D(0, 1, 0),
                              Vector3D(0, 0, 1), RGB_Color(1, 0, 0));
        box->set_label(label);
        G3D_Object::Scene()->insert(box);
    }
    std::string Values(const std::string& body, const std::string& values, int count)
    {
        std::string format = "%f";
        for (int i = 1; i < count; ++i)
            format += " %f";
        const scripttest::ScriptResult run =
            RunWriting("VAR l = HANDLE(\"land\"); " + body + " WRITELN id = f, string = FORMAT(\"" +
                       format + "\", " + values + ");");
        EXPECT_TRUE(run.ran) << run.error_message;
        std::string written = Written();
        if (!written.empty() && written.back() == '\n')
            written.pop_back();
        return written;
    }
};

TEST_F(ScriptSurfaces, AltitudesAreMeasuredFromTheSurfaceAndZeroBeyondIt)
{
    AddMarker("above", Vector3D(2.5, 2, 12.5));
    AddMarker("below", Vector3D(3, 2, 1));
    AddMarker("beyond", Vector3D(20, 20, 15));
    EXPECT_EQ(Values("VAR s = NEW(\"Skeleton\");",
                     "ALTITUDE_AT(l, 1.5, 2), ALTITUDE_AT(l, 9, 2), "
                     "ALTITUDE_OF(HANDLE(\"above\"), l), ALTITUDE_OF(HANDLE(\"below\"), l), "
                     "ALTITUDE_OF(HANDLE(\"beyond\"), l), ALTITUDE_OF(HANDLE(\"above\"), s), "
                     "ALTITUDE_AT(s, 1, 1)",
                     7),
              "1.500000 0.000000 10.000000 -2.000000 15.000000 0.000000 0.000000");
}

TEST_F(ScriptSurfaces, HeightRangesAreKeptPerOccurrenceAndNormalsTilt)
{
    // One occurrence of each, called with the land and then with -1.
    EXPECT_EQ(Values("VAR lo = 0, hi = 0, h = l, a = 0, b = 0; FOR i = 1, 2 DO "
                     "a = MIN_H(h); b = MAX_H(h); lo = lo + a; hi = hi + b; h = -1; END",
                     "lo, hi", 2),
              "0.000000 8.000000");
    const std::string normal = "NORMAL.x, NORMAL.y, NORMAL.z";
    EXPECT_EQ(Values("NORMAL land = l, atX = 2, atY = 2;", normal, 3),
              "-0.707107 0.000000 0.707107");
    for (const char* call : {"NORMAL land = l, atX = 9, atY = 2;", "NORMAL land = -1;"})
        EXPECT_EQ(Values(call, normal, 3), "0.000000 0.000000 1.000000") << call;
}
} // namespace
