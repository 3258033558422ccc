// The road template line's path page in the property editor: the line's
// nodes and trade-off shown, and "Build NEW road!" starting a road along
// the line as a child of it, one undo step each press.
#include "app/object_editors/tests/EditorPageFixture.h"
#include "app/object_handlers/RoadHandlers.h"

#include "app/AppResource.h"
#include "scene3d/terrain/RoadTemplateLine.h"
#include "scene3d/vegetation/Road.h"

#include <gtest/gtest.h>

namespace
{
struct RoadPathPage : editorpages::EditorPages
{
    RoadPathPage()
    {
        for (double x : {0.0, 10.0, 20.0})
            line->insert_last(Vector3D(x, 0, 1));
        line->set_lambda(0.25);
        doc->insert(line);
    }
    ~RoadPathPage() override { editor.set_new_object(nullptr, false, true); }
    int Roads()
    {
        // The line's children, not its vertices.
        G3D_Object& object = *line;
        int roads = 0;
        for (long i = 0; i < object.getCount(); ++i)
            roads += g_cast<Road>(object.G3D_Object::at(i)) != nullptr;
        return roads;
    }
    RoadTemplateLine* line = new RoadTemplateLine;
};
} // namespace

TEST_F(RoadPathPage, BuildNewRoadStartsARoadAlongThePathOneStepAPress)
{
    ASSERT_NE(Show(*line, PedestrianGeodesicCurveHandler::gMetaClass_), nullptr);
    ASSERT_NE(dynamic_cast<PedestrianGeodesicCurvePage*>(Page()), nullptr);
    EXPECT_EQ(Number(IDC_PATH_CURRENT), 3);
    EXPECT_DOUBLE_EQ(Number(IDC_PATH_LAMBDA), 0.25);
    const int steps = Steps();
    for (int pressed = 1; pressed <= 2; ++pressed)
    {
        SCOPED_TRACE(pressed);
        Click(IDC_PATH_NEW_ROAD);
        EXPECT_EQ(Roads(), pressed);
        EXPECT_EQ(Steps(), steps + pressed);
    }
    undo.Undo();
    EXPECT_EQ(Roads(), 1);
}
