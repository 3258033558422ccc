// The pages of clouds, their shader and cloud contents, driven through
// their controls in a scene document: values typed in and stored, ranges
// refused with the object kept, the drift switch, and the pages of cloud
// contents with and without a prototype.
#include "plugins/Cloudform/CloudContents.h"
#include "plugins/Cloudform/CloudPages.h"
#include "plugins/Cloudform/CloudformResource.h"
#include "plugins/Cloudform/CloudsShader.h"
#include "plugins/Cloudform/G3DCloud.h"
#include "plugins/Scatterer/ScattererPages.h"
#include "plugins/testsupport/PageStage.h"

#include "app/AppResource.h"
#include "app/commands/tests/CommandTestScene.h"
#include "app/editor/GEditorHandler.h"
#include "platform/program/MessageBoxAnswer.h"
#include "platform/program/ScreenComparison.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <numbers>
#include <string>
#include <typeinfo>
#include <vector>

using commandtest::SceneFixture;

namespace
{
/// A host window for the page of one handler at a time.
struct CloudPageStage : pagetest::PageStage
{
    CloudPageStage() : PageStage(480, 400) {}
};
} // namespace

// The rows share the objects declared here and run in order, so a row sees what earlier ones
// stored. The refused 101 clusters, for instance, must leave the 12 of the row before it.
TEST_F(CloudPageStage, TypedValuesAreStoredAndValuesOutOfRangeRefused)
{
    G3DCloud cloud;
    CloudsShader shader;
    CloudContents contents;
    G3DCloudHandler options;
    GCloudformClustersHandler contrast;
    CloudsShaderEditorHandler shading;
    G3DCloudContentsBlowingHandler drift;
    G3DCloudBlowingHandler blowing;
    const double pi = std::numbers::pi;
    struct Case
    {
        const char* what;
        GEditorHandler* handler;
        GObject* object;
        unsigned id;
        const char* text;
        // What get_data returns: 1 when the typed text was stored, 0 when it was refused.
        int answer;
        // Checks the object after the page was read. The lambdas capture the locals by reference,
        // so they see the current values and not those at the time the table was built.
        std::function<bool()> holds;
    };
    // Some rows show more than a range. One typed frequency goes to both the x and the y sum, 2.9
    // terms are cut to 2, and a new greatest contrast leaves the least one at 4. The two speeds
    // are not checked against each other: a least speed of 9 is stored beside a most of 5.
    const Case cases[] = {
        {"12 clusters", &options, &cloud, IDC_CLOUDFORM_CLUSTERS, "12", 1,
         [&] { return cloud.m_clusters == 12; }},
        {"more clusters than a cloud grows", &options, &cloud, IDC_CLOUDFORM_CLUSTERS, "101", 0,
         [&] { return cloud.m_clusters == 12; }},
        {"details 4", &options, &cloud, IDC_CLOUDFORM_DETAILS, "4", 0,
         [&] { return cloud.m_details == 1; }},
        {"details 3", &options, &cloud, IDC_CLOUDFORM_DETAILS, "3", 1,
         [&] { return cloud.m_details == 3; }},
        {"a density of 0", &options, &cloud, IDC_CLOUDFORM_DENSITY, "0", 0,
         [&] { return cloud.m_density == 25; }},
        {"a spread", &options, &cloud, IDC_CLOUDFORM_SPREAD_Z, "0.25", 1,
         [&] { return cloud.m_spread_z == 0.25; }},
        {"a seed", &options, &cloud, IDC_CLOUDFORM_SEED, "-77", 1,
         [&] { return cloud.m_seed == -77; }},
        {"a contrast", &contrast, &cloud, IDC_CLOUDFORM_MAX_CONTRAST, "7.5", 1,
         [&] { return cloud.m_max_contrast == 7.5 && cloud.m_min_contrast == 4; }},
        {"details of the texture", &shading, &shader, IDC_CLOUDFORM_FREQUENCY, "0.05", 1,
         [&] { return shader.m_frequency_x == 0.05 && shader.m_frequency_y == 0.05; }},
        {"2.9 obertones", &shading, &shader, IDC_CLOUDFORM_TERMS, "2.9", 1,
         [&] { return shader.m_terms == 2; }},
        {"more obertones than a record holds", &shading, &shader, IDC_CLOUDFORM_TERMS, "65", 0,
         [&] { return shader.m_terms == 2; }},
        {"a border blur", &shading, &shader, IDC_CLOUDFORM_BORDER_BLUR, "30", 1,
         [&] { return shader.m_border_blur == 30; }},
        {"a cloud's azimuth of 90 degrees", &blowing, &cloud, IDC_CLOUDS_BLOWING_AZIMUTH, "90", 1,
         [&]
         {
             // The page takes degrees and the cloud keeps radians, so 90 is stored as pi / 2. The
             // direction is then (-1, 0), which makes d.x + 1 about 0.
             const Vector3D d = cloud.drift_direction();
             return std::abs(cloud.m_azimuth - pi / 2) < 1e-12 && std::abs(d.x + 1) < 1e-12 &&
                    std::abs(d.y) < 1e-12;
         }},
        {"a cloud's azimuth of 400 degrees", &blowing, &cloud, IDC_CLOUDS_BLOWING_AZIMUTH, "400", 0,
         [&] { return std::abs(cloud.m_azimuth - pi / 2) < 1e-12; }},
        {"a cloud's velocity", &blowing, &cloud, IDC_CLOUDS_BLOWING_VELOCITY, "7.5", 1,
         [&] { return cloud.m_velocity == 7.5; }},
        {"an azimuth of 90 degrees", &drift, &contents, IDC_CLOUDFORM_AZIMUTH, "90", 1,
         [&]
         {
             // The contents keep no azimuth of their own here: the drift page writes it to the
             // cloud that serves as their prototype.
             const Vector3D d = contents.prototype()->drift_direction();
             return std::abs(contents.prototype()->m_azimuth - pi / 2) < 1e-12 &&
                    std::abs(d.x + 1) < 1e-12 && std::abs(d.y) < 1e-12;
         }},
        {"an azimuth of 400 degrees", &drift, &contents, IDC_CLOUDFORM_AZIMUTH, "400", 0,
         [&] { return std::abs(contents.prototype()->m_azimuth - pi / 2) < 1e-12; }},
        {"a least speed above the most", &drift, &contents, IDC_CLOUDFORM_MIN_VELOCITY, "9", 1,
         [&] { return contents.m_min_velocity == 9 && contents.m_max_velocity == 5; }},
        {"a negative speed", &drift, &contents, IDC_CLOUDFORM_MAX_VELOCITY, "-1", 0,
         [&] { return contents.m_max_velocity == 5; }},
    };
    // Lives through the whole loop and answers message boxes with OK, so that a refused value does
    // not leave the test waiting for a user.
    mrvtest::MessageBoxAnswer boxes(IDOK);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Opens a new page for each row. It has to be an ASSERT because the next lines use the
        // page.
        ASSERT_NE(Open(*c.handler, c.object), nullptr);
        page->SetDlgItemText(int(c.id), c.text);
        // Only this call carries the typed text from the control to the object; setting the text
        // alone stores nothing.
        EXPECT_EQ(c.handler->get_data(*page), c.answer);
        EXPECT_TRUE(c.holds());
    }
}

namespace
{
/// The classes of the handler's pages, without the empty entries the
/// editor drops.
std::vector<std::string> CloudPageNames(GEditorHandler& handler)
{
    // Filled by the handler in the order in which the pages appear, which the comparisons of the
    // name lists depend on.
    GEditorHandlerCollection children(true);
    handler.collect_subnodes(children);
    std::vector<std::string> names;
    for (long i = 0; i < children.getCount(); ++i)
        if (GEditorHandler* child = children.at(i))
            names.push_back(child->getMetaClass()->getName());
    return names;
}
} // namespace

TEST_F(CloudPageStage, ACloudsEditorGivesTheObjectPagesThenOptionsAndDrift)
{
    G3DCloud cloud;
    std::unique_ptr<GEditorHandler> editor(GEditorHandler::CreateEditorHandlerFor(&cloud));
    ASSERT_NE(editor, nullptr);
    EXPECT_STREQ(editor->getMetaClass()->getName(), "G3DCloudEditorHandler");
    editor->set_object(&cloud);
    // The expected list starts with what the plain handler gives for the same cloud, so the test
    // does not spell out the stock pages and keeps working when they change.
    RenderableObjectEditorHandler stock;
    stock.set_object(&cloud);
    std::vector<std::string> expected = CloudPageNames(stock);
    // With an empty stock list the comparison below would no longer show that the stock pages come
    // first.
    EXPECT_FALSE(expected.empty());
    expected.insert(expected.end(), {"G3DCloudHandler", "G3DCloudBlowingHandler"});
    EXPECT_EQ(CloudPageNames(*editor), expected);
    // The stock material node holds the page of the cloud's own shader.
    {
        GEditorHandlerCollection children(true);
        editor->collect_subnodes(children);
        // Set to a handler held by the inner collection, so it is used only while that collection
        // lives. After the loop it is merely compared with null.
        GEditorHandler* shading = nullptr;
        for (long i = 0; i < children.getCount() && !shading; ++i)
            if (GEditorHandler* child = children.at(i);
                child && child->get_object() == cloud.get_shaders())
            {
                GEditorHandlerCollection parts(true);
                child->collect_subnodes(parts);
                for (long k = 0; k < parts.getCount() && !shading; ++k)
                    if (g_cast<CloudsShaderEditorHandler>(parts.at(k)))
                        shading = parts.at(k);
                if (shading)
                {
                    // The cast is good because the handler was found by its type, and the check
                    // below ties the object to the first entry of the cloud's own shader tree.
                    auto* shader = static_cast<CloudsShader*>(shading->get_object());
                    ASSERT_EQ(shader, cloud.get_shaders()->at(0));
                    ASSERT_NE(Open(*shading, shader), nullptr);
                    page->SetDlgItemText(int(IDC_CLOUDFORM_BORDER_BLUR), "45");
                    EXPECT_EQ(shading->get_data(*page), 1);
                    EXPECT_EQ(shader->m_border_blur, 45);
                    // Closes the page while the handler it was opened with is still there; the
                    // collections go at the end of their blocks.
                    page.reset();
                }
            }
        EXPECT_NE(shading, nullptr) << "no shader page under the cloud";
    }
    // Another object is not taken: nothing to collect.
    CloudsShader shader;
    G3DCloudEditorHandler other;
    other.set_object(&shader);
    // set_object leaves the object null when it is given something that is not a cloud, and
    // without an object no pages are collected.
    EXPECT_EQ(other.get_object(), nullptr);
    EXPECT_TRUE(CloudPageNames(other).empty());

    // "Cloud drift": a cloud does not deform, and "Disable" switches the
    // drift over, asking changes nothing.
    G3DCloudBlowingHandler drift;
    ASSERT_NE(Open(drift, &cloud), nullptr);
    // A drifting cloud uses azimuth and velocity only, so these two controls are live while
    // amplitude, frequency and tiling are greyed out.
    for (unsigned id : {IDC_CLOUDS_BLOWING_AZIMUTH, IDC_CLOUDS_BLOWING_VELOCITY})
        EXPECT_TRUE(page->GetDlgItem(int(id))->IsWindowEnabled()) << id;
    for (unsigned id :
         {IDC_CLOUDS_BLOWING_AMPLITUDE, IDC_CLOUDS_BLOWING_FREQUENCY, IDC_CLOUDS_BLOWING_TILING})
        EXPECT_FALSE(page->GetDlgItem(int(id))->IsWindowEnabled()) << id;
    EXPECT_EQ(drift.get_menu_idr(), unsigned(IDR_CLOUDFORM_DRIFT_MENU));
    // Remembered so that the checks hold whichever way a new cloud starts.
    const bool was = cloud.m_drift;
    // With 1 the call only reports whether the drift is disabled: 0 for a drifting cloud, 1 for
    // one at rest.
    EXPECT_EQ(drift.turn_off(1), was ? 0 : 1);
    EXPECT_EQ(cloud.m_drift, was);
    // With 0 the call flips the switch and reports the new state. A cloud that was drifting is now
    // disabled, so the answer is 1.
    EXPECT_EQ(drift.turn_off(0), was ? 1 : 0);
    EXPECT_EQ(cloud.m_drift, !was);
}

TEST_F(CloudPageStage, TheDriftSwitchOfContentsAndItsPagesWithAndWithoutAPrototype)
{
    CloudsArrayContents contents;
    G3DCloudContentsBlowingHandler drift;
    drift.set_object(static_cast<CloudContents*>(&contents));
    EXPECT_EQ(drift.turn_off(1), 1) << "asking changes nothing";
    // The contents start with the drift off, as the query above shows. The first switch turns it
    // on and answers 0, the second turns it off again and answers 1.
    EXPECT_EQ(drift.turn_off(0), 0);
    EXPECT_TRUE(contents.prototype()->m_drift);
    EXPECT_EQ(drift.turn_off(0), 1);
    EXPECT_FALSE(contents.prototype()->m_drift);
    EXPECT_EQ(drift.get_menu_idr(), unsigned(IDR_CLOUDFORM_DRIFT_MENU));

    // Makes a new handler on each call, so the list reflects the contents as they are at that
    // moment, with or without a prototype.
    auto pagesOf = [&]
    {
        CloudsArrayEditorHandler handler;
        handler.set_object(static_cast<CloudContents*>(&contents));
        GEditorHandlerCollection children(true);
        handler.collect_subnodes(children);
        std::vector<std::string> names;
        for (long i = 0; i < children.getCount(); ++i)
            names.push_back(children.at(i)->getMetaClass()->getName());
        return names;
    };
    // The shader page and the cloud options page edit the prototype and go with it; the scatterer
    // page and the drift page stay because they also hold values of the contents themselves.
    EXPECT_EQ(pagesOf(),
              (std::vector<std::string>{"ScattererHandler", "CloudsShaderEditorHandler",
                                        "G3DCloudHandler", "G3DCloudContentsBlowingHandler"}));
    contents.set_prototype(nullptr); // as an undone drop leaves them
    EXPECT_EQ(pagesOf(),
              (std::vector<std::string>{"ScattererHandler", "G3DCloudContentsBlowingHandler"}));
    // The drift page without a prototype: its azimuth shows 0 and is not
    // stored, the speeds are.
    ASSERT_NE(Open(drift, static_cast<CloudContents*>(&contents)), nullptr);
    // The speed belongs to the contents, so get_data has something to store and answers 1 even
    // though there is no cloud to take the azimuth.
    page->SetDlgItemText(int(IDC_CLOUDFORM_MAX_VELOCITY), "12");
    EXPECT_EQ(drift.get_data(*page), 1);
    EXPECT_EQ(contents.m_max_velocity, 12);
    // Without a prototype there is nothing to switch, so the drift counts as disabled even after a
    // call that would otherwise flip it.
    EXPECT_EQ(drift.turn_off(0), 1);
}

TEST_F(CloudPageStage, TheCloudOptionsPageIsKeptAsAPicture)
{
    G3DCloud cloud;
    G3DCloudHandler options;
    ASSERT_NE(Open(options, &cloud), nullptr);
    // Moves the page to the corner of its host and leaves its size and stacking order alone.
    page->SetWindowPos(nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    page->ShowWindow(SW_SHOW);
    CString clusters;
    page->GetDlgItemText(int(IDC_CLOUDFORM_CLUSTERS), clusters);
    // The text comes from the object: opening the page has filled the control with the 7 clusters
    // of a new cloud.
    EXPECT_EQ(std::string(clusters), "7");
    // The picture is taken of the host window, so the page must be placed and shown in it before
    // this call.
    EXPECT_TRUE(mrvtest::KeepWindowScreenshot(host.GetSafeHwnd(), "cloud-page.png"));
}
