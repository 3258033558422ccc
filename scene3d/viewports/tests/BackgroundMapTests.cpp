// The view port's background map: only pictures are built from a file.
#include "scene3d/viewports/WorldViewPort.h"

#include "base/GObjectPlace.h"
#include "image/PixelMap.h"
#include "scene3d/SimpleObjects.h"
#include "scene3d/module/Scene3DModule.h"

#include "platform/program/MessageBoxAnswer.h"
#include "platform/windows.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
// A scene object that counts its builds.
int gBuilt = 0;
class CountedBox : public Box3D
{
public:
    CountedBox() { ++gBuilt; }
    // Reading a box from a stream would come through here, so a build by the loader counts just
    // like one made directly.
    explicit CountedBox(StreamableInit init) : Box3D(init) { ++gBuilt; }
    G_DECLARE_META()
};
} // namespace

G_IMPLEMENT_META(CountedBox, Box3D, &g_h3DModule)

namespace
{
TEST(BackgroundMap, OnlyPictureFilesAreBuilt)
{
    const std::string dir = testing::TempDir();
    const std::string picture = dir + "/wvp_map.mxo", other = dir + "/wvp_box.mxo";
    PixelMap source(4, 3);
    ASSERT_TRUE(GObjectFileFormat::DefaultFormat().write_object(picture.c_str(), &source));
    CountedBox box;
    // This file is well formed but holds a box, so its refusal below turns on the class of the
    // object, not on a damaged file.
    ASSERT_TRUE(GObjectFileFormat::DefaultFormat().write_object(other.c_str(), &box));

    mrvtest::MessageBoxAnswer boxes(IDOK);
    WorldViewPort view;
    EXPECT_TRUE(view.set_background_map(picture.c_str()));
    ASSERT_TRUE(view.get_background_map());
    EXPECT_EQ(view.get_background_map()->get_width(), 4);
    // Kept as an address, so the later check shows that the same map object stays, not an equal
    // one loaded again.
    const PixelMap* kept = view.get_background_map();

    // Making the local box already raised the count to 1; without this reset the check for 0 would
    // fail.
    gBuilt = 0;
    boxes.clear();
    EXPECT_FALSE(view.set_background_map(other.c_str()));
    EXPECT_EQ(gBuilt, 0); // refused before anything was built
    EXPECT_EQ(boxes.texts(), std::vector<std::string>{"Can't load map from\n'" + other + "'."});
    EXPECT_EQ(view.get_background_map(), kept);
    EXPECT_EQ(view.get_background_place(), GObjectPlace(picture.c_str(), 1));

    boxes.clear();
    EXPECT_FALSE(view.set_background_map((dir + "/no_such_file.mxo").c_str()));
    EXPECT_GT(boxes.count(), 0u);
    // A null name succeeds and removes the map, whereas a missing file fails with a message.
    EXPECT_TRUE(view.set_background_map(static_cast<const char*>(nullptr)));
    EXPECT_EQ(view.get_background_map(), nullptr);
}
} // namespace
