// The excluded-object lists: the light's page without the hidden-objects
// switch and the shadow map's and environment map's with it, a list of
// nothing checked stored as an empty list, a point light's maps given one
// list and switch, and the switch as the negation of drawing hidden
// objects.
#include "app/object_nodes/ExcludeObjectsHandlers.h"
#include "app/object_nodes/lights/LightHandlers.h"
#include "app/object_nodes/lights/ShadowHandlers.h"
#include "app/object_nodes/tests/EditorPageFixture.h"

#include "app/AppModule.h"
#include "app/AppResource.h"
#include "scene3d/G3D_Group.h"
#include "scene3d/G3D_Object.h"
#include "scene3d/lights/ShadowMaskCommon.h"
#include "scene3d/lights/UniformLightSource3D.h"
#include "scene3d/shaders/EnvironMapShader.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using editorpages::EditorPages;

namespace
{
// Sets marks on the object-selection page and checks the excluded lists that reach lights, shadow
// maps and the environment shader. Data takes one path: a vector becomes a list with Listed, Apply
// marks it on the current page, and the handler's get_data stores it in its object; Of reads a
// map's list back. Two labelled objects in the document serve as candidates in the tests. Show
// must come before Apply, which works on the page then on display.
struct ExcludedObjects : EditorPages
{
    ExcludedObjects()
    {
        // Taken by reference to the pointer, so each new object is also kept in the array for the
        // tests to name.
        for (G3D_Object*& object : objects)
        {
            object = new G3D_Object;
            doc->insert(object);
        }
        objects[0]->set_label("rock");
        objects[1]->set_label("tree");
    }
    // Makes a white, untargeted light at height 10 over the origin and puts it into the document.
    // The type decides how many shadow maps there are to edit: the tests count on more than one
    // for a point light.
    UniformLightSource3D* Add(UniformLightSource3D::LightType type)
    {
        auto* light = new UniformLightSource3D(type, Vector3D(0, 0, 10), Vector3D(0, 0, 0),
                                               RGB_Color(255, 255, 255), 1.0);
        light->set_targeted(false);
        doc->insert(light);
        return light;
    }
    // Keeps the order of the vector; an empty vector gives an empty list, which is how a test
    // clears all marks.
    static G3D_Object_List Listed(std::vector<G3D_Object*> chosen)
    {
        G3D_Object_List list;
        for (G3D_Object* o : chosen)
            list.insert(o);
        return list;
    }
    // Copied into a vector so that whole lists can be compared with ==, which checks members,
    // count and order together.
    static std::vector<G3D_Object*> Of(ShadowMaskCommon& map)
    {
        G3D_Object_List list;
        map.getExcludedObjects(list);
        std::vector<G3D_Object*> out;
        for (long i = 0; i < list.getCount(); ++i)
            out.push_back(list.at(i));
        return out;
    }
    /// The page's marks set to `chosen` and applied through its handler.
    int Apply(GEditorHandler& handler, std::vector<G3D_Object*> chosen)
    {
        // Marking alone changes just the page; the handler's object is written by get_data, whose
        // result of 1 the callers check.
        GSelectObjectHandler::set_list(Page(), Listed(chosen));
        return handler.get_data(*Page());
    }
    G3D_Object* objects[2] = {};
};
} // namespace

TEST_F(ExcludedObjects, OnlyMapsOfferTheHiddenObjectsSwitch)
{
    UniformLightSource3D* light = Add(UniformLightSource3D::Spot);
    Show(*light, GLightExcludeObjectsHandler::gMetaClass_);
    EXPECT_TRUE(Visible(IDC_SELECT_OBJECT_CAPTION));
    EXPECT_EQ(Text(IDC_SELECT_OBJECT_CAPTION), "Select Objects");
    EXPECT_FALSE(Visible(IDC_SELECT_OBJECT_EXCLUDE));
    Show(*light, GShadowExcludeObjectsHandler::gMetaClass_);
    EXPECT_TRUE(Visible(IDC_SELECT_OBJECT_EXCLUDE));
    EXPECT_FALSE(Visible(IDC_SELECT_OBJECT_CAPTION));

    EnvironMapShader shader;
    shader.draw_hidden_object(true);
    // This handler and its page are made by hand and are not the editor's current ones, so the
    // controls are fetched from the page itself and not through the fixture's helpers.
    EnvironmentExcludeObjectsHandler environment;
    environment.set_object(&shader);
    std::unique_ptr<PEPage> page(environment.get_editor(&editor));
    ASSERT_NE(page, nullptr);
    environment.set_data(*page);
    CWnd* check = page->GetDlgItem(IDC_SELECT_OBJECT_EXCLUDE);
    EXPECT_TRUE(check->GetStyle() & WS_VISIBLE);
    // The shader draws hidden objects, so the box, which excludes them, is clear.
    EXPECT_EQ(static_cast<CButton*>(check)->GetCheck(), 0);
    // SetCheck sends no click to the page, so the shader is not touched until get_data below takes
    // the switch and the list together.
    static_cast<CButton*>(check)->SetCheck(1);
    GSelectObjectHandler::set_list(page.get(), Listed({objects[1]}));
    ASSERT_EQ(environment.get_data(*page), 1);
    EXPECT_FALSE(shader.draw_hidden_object());
    GCollection excluded(0, 4, false);
    shader.get_excluded_objects(&excluded);
    ASSERT_EQ(excluded.getCount(), 1);
    // The collection holds base pointers, hence the cast before the addresses are compared.
    EXPECT_EQ(excluded.at(0), static_cast<GObject*>(objects[1]));
    page->DestroyWindow();
}

TEST_F(ExcludedObjects, ALightsListFollowsTheMarksDownToNone)
{
    UniformLightSource3D* light = Add(UniformLightSource3D::Spot);
    GEditorHandler* node = Show(*light, GLightExcludeObjectsHandler::gMetaClass_);
    ASSERT_NE(node, nullptr);
    ASSERT_EQ(Apply(*node, {objects[0], objects[1]}), 1);
    EXPECT_EQ(light->get_excluded_objects(), (std::vector<G3D_Object*>{objects[0], objects[1]}));
    // The page shows the list again.
    node = Show(*light, GLightExcludeObjectsHandler::gMetaClass_);
    G3D_Object_List shown;
    ASSERT_EQ(GSelectObjectHandler::get_list(Page(), shown), 1);
    EXPECT_EQ(shown.getCount(), 2);
    // No marks is still a change to apply: get_data returns 1 and the stored list is emptied, not
    // left at its two objects.
    ASSERT_EQ(Apply(*node, {}), 1);
    EXPECT_TRUE(light->get_excluded_objects().empty());
}

TEST_F(ExcludedObjects, APointLightShowsItsFirstMapAndGivesEveryMapTheList)
{
    UniformLightSource3D* light = Add(UniformLightSource3D::Point);
    ShadowsCollection& maps = light->get_shadows();
    // With a single map the test could not tell "the first map" from "every map".
    ASSERT_GT(maps.getCount(), 1);
    // Only the first map is given a list and a switch, so whatever the page shows below must have
    // been read from it.
    maps.at(0)->setExcludedObjects(Listed({objects[0]}));
    maps.at(0)->draw_hidden_object(true);
    GEditorHandler* node = Show(*light, GOmniShadowExcludeObjectsHandler::gMetaClass_);
    ASSERT_NE(node, nullptr);
    G3D_Object_List shown;
    GSelectObjectHandler::get_list(Page(), shown);
    ASSERT_EQ(shown.getCount(), 1);
    EXPECT_EQ(shown.at(0), objects[0]);
    EXPECT_EQ(Checked(IDC_SELECT_OBJECT_EXCLUDE), 0);
    static_cast<CButton*>(Control(IDC_SELECT_OBJECT_EXCLUDE))->SetCheck(1);
    ASSERT_EQ(Apply(*node, {objects[1]}), 1);
    // The new list replaces the old one in each map: the first map loses objects[0] and is not
    // left with both. The switch goes to all of them in the same way.
    for (long i = 0; i < maps.getCount(); ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(Of(*maps.at(i)), (std::vector<G3D_Object*>{objects[1]}));
        EXPECT_FALSE(maps.at(i)->draw_hidden_object());
    }
}

TEST_F(ExcludedObjects, TheSwitchIsTheNegationOfDrawingHiddenObjects)
{
    UniformLightSource3D* light = Add(UniformLightSource3D::Parallel);
    ShadowMaskCommon& map = *light->shadowMap(0);
    // Drawing is on at the start, so the first click checks the box and turns it off, and the
    // second clears the box and turns it on again: false, then true.
    map.draw_hidden_object(true);
    for (bool drawn : {false, true})
    {
        SCOPED_TRACE(drawn);
        // The page is shown afresh for each round, so that the click starts from the map's present
        // state.
        Show(*light, GShadowExcludeObjectsHandler::gMetaClass_);
        const int steps = Steps();
        Click(IDC_SELECT_OBJECT_EXCLUDE);
        EXPECT_EQ(map.draw_hidden_object(), drawn);
        EXPECT_EQ(Steps(), steps + 1);
    }
}
