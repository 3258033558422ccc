// The nodes of a landscape picture profile: the heights taken as typed,
// the 16-bit switch adding and dropping the grey child after the delayed
// rebuild, the grey of the red component, the placement without filtering,
// and a half black, half white picture written by ImageMagick shaping a
// terrain between the typed heights.
#include "app/object_nodes/terrain/PictureProfileHandlers.h"
#include "app/object_nodes/tests/EditorPageFixture.h"

#include "app/AppResource.h"
#include "app/pages/ImageLocationPage.h"
#include "image/PixelMap.h"
#include "image/PixelMapSequence.h"
#include "platform/program/MessagePump.h"
#include "platform/program/TestSupport.h"
#include "scene3d/shaders/AdvancedTextureShader.h"
#include "scene3d/terrain/LandscapePictureProfile.h"
#include "scene3d/terrain/ZMatrix.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace
{
struct PictureProfile : editorpages::EditorPages
{
    // The terrain and the profile are made by their member initialisers, so both exist when this
    // body runs. The profile is attached to a terrain already in the document.
    PictureProfile()
    {
        doc->insert(terrain);
        terrain->attach_behaviour(profile);
    }
    // Empties the editor while the profile and the document still exist; the base fixture is
    // destroyed after this.
    ~PictureProfile() override { editor.set_new_object(nullptr, false, true); }
    GEditorHandler* ShowNode(const GMetaClass& cls) { return Show(*profile, cls); }
    /// Whether the picture's node has the grey child once the queued
    /// rebuilds ran and the node is opened.
    bool GreyUnderPicture()
    {
        // The condition is never true, so the messages are pumped for the full 100 ms. The rebuild
        // after the switch is queued and would not have run yet without this.
        mrvtest::PumpMessagesUntil([] { return false; }, std::chrono::milliseconds(100));
        GEditorHandler* picture = Node(PixelMapLocationHandler::gMetaClass_);
        EXPECT_NE(picture, nullptr);
        if (!picture)
            return false;
        // Filled explicitly, as the children are read right afterwards. A null collection counts
        // as having no children.
        picture->fill_subnodes();
        GEditorHandlerCollection* children = picture->get_subnodes();
        for (long i = 0; children && i < children->getCount(); ++i)
            if (children->at(i)->isKindOf("GrayScaleHandler"))
                return true;
        return false;
    }

    /// 33 x 33 points, flat.
    ZMatrix* terrain = new ZMatrix(5, 0, 0, 1, 1);
    // The starting heights of 0 and 100 are what the tests see before they type their own.
    LandscapePictureProfile* profile = new LandscapePictureProfile(PixelMapLocation(), 0, 100);
};

/// A picture of one colour, in memory.
PixelMapLocation PlainPicture(const RGB_Color& colour)
{
    // One colour throughout, so any pixel can stand for the picture. The pixel map goes to the
    // sequence and is not deleted here.
    auto* picture = new PixelMap(4, 3, AbstractImage::RGBAlpha);
    for (int x = 0; x < 4; ++x)
        for (int y = 0; y < 3; ++y)
            picture->set_pixel(x, y, colour);
    return PixelMapLocation(new MemoryPMSequence(picture));
}

// Controls the grey preview must keep disabled, both with a picture and without one.
constexpr unsigned kGreyedPictureControls[] = {IDC_IMAGE_FILE,   IDC_IMAGE_RELOAD, IDC_IMAGE_REMOVE,
                                               IDC_IMAGE_SAVE,   IDC_IMAGE_LOOP,   IDC_IMAGE_NAME,
                                               IDC_IMAGE_SCROLL, IDC_IMAGE_INDEX,  IDC_IMAGE_COUNT};
} // namespace

TEST_F(PictureProfile, TheHeightsAreTakenAsTypedAndRefusedEntriesChangeNothing)
{
    ASSERT_NE(ShowNode(LandscapePictureProfileHandler::gMetaClass_), nullptr);
    ASSERT_NE(dynamic_cast<HeightsRangePage*>(Page()), nullptr);
    EXPECT_EQ(Number(IDC_HR_MAX_HEIGHT), 100);
    // 250 lies above the maximum of 100 and is still taken: neither height limits the other.
    ASSERT_TRUE(Enter(IDC_HR_MIN_HEIGHT, "250"));
    EXPECT_DOUBLE_EQ(profile->get_minHeight(), 250) << "no order between the two";
    EXPECT_DOUBLE_EQ(profile->get_maxHeight(), 100);
    // Reset here so that the one prompt counted below belongs to the entry that is not a number.
    editorpages::Prompts() = 0;
    const int steps = Steps();
    EXPECT_FALSE(Enter(IDC_HR_MAX_HEIGHT, "high"));
    EXPECT_EQ(editorpages::Prompts(), 1);
    EXPECT_DOUBLE_EQ(profile->get_maxHeight(), 100);
    EXPECT_EQ(Steps(), steps);
}

TEST_F(PictureProfile, The16BitSwitchAddsAndDropsTheGreyNodeUnderThePicture)
{
    ASSERT_NE(ShowNode(LandscapePictureProfileHandler::gMetaClass_), nullptr);
    EXPECT_EQ(Node(GrayScaleHandler::gMetaClass_), nullptr);
    // The click below needs the profile's own page, so the profile is shown again after the lookup
    // of the grey node.
    ShowNode(LandscapePictureProfileHandler::gMetaClass_);
    const int steps = Steps();
    Click(IDC_HR_16_BITS);
    EXPECT_TRUE(profile->get_use_16_bits());
    EXPECT_EQ(Steps(), steps) << "set at once, no undo step";
    // The switch itself takes effect at once, but the child appears only after the queued rebuild,
    // which this helper lets run first.
    EXPECT_TRUE(GreyUnderPicture());

    // The second click on the same box turns it off, and the next rebuild must take the child
    // away.
    ShowNode(LandscapePictureProfileHandler::gMetaClass_);
    Click(IDC_HR_16_BITS);
    EXPECT_FALSE(profile->get_use_16_bits());
    EXPECT_FALSE(GreyUnderPicture());
}

TEST_F(PictureProfile, TheGreyPreviewShowsTheRedOfEachPixelWithItsControlsGreyed)
{
    // Set directly on the profile, since the grey node exists only while the 16-bit switch is on.
    profile->set_use_16_bits(true);
    // The picture comes first and the empty location second, so a preview that kept the former
    // picture would fail the null check.
    for (const bool withPicture : {true, false})
    {
        profile->set_map_location(withPicture ? PlainPicture(RGB_Color(200, 10, 3))
                                              : PixelMapLocation());
        ASSERT_NE(ShowNode(GrayScaleHandler::gMetaClass_), nullptr) << withPicture;
        auto* page = dynamic_cast<ImageLocationPEPage*>(Page());
        ASSERT_NE(page, nullptr);
        const PixelMap* shown = page->get_map_location().get_map();
        if (withPicture)
        {
            ASSERT_NE(shown, nullptr);
            EXPECT_EQ(shown->get_width(), 4);
            // The three components are far apart on purpose: their average would be 71, so 200 in
            // all three can only come from the red.
            const RGB_Color grey = shown->get_pixel(2, 1);
            EXPECT_EQ(grey.red, 200);
            EXPECT_EQ(grey.green, 200);
            EXPECT_EQ(grey.blue, 200);
        }
        else
            EXPECT_EQ(shown, nullptr);
        for (unsigned id : kGreyedPictureControls)
            EXPECT_FALSE(Enabled(id)) << id << " " << withPicture;
    }
}

TEST_F(PictureProfile, OpeningThePlacementSwitchesTheFilteringOff)
{
    AdvancedTextureShader* texture = profile->get_aux_shader();
    // Set to 1 first, so that the -1 found afterwards is the work of opening the node.
    texture->set_filtering_method(1);
    ASSERT_NE(ShowNode(SimplifiedMappingHandler::gMetaClass_), nullptr);
    EXPECT_EQ(int(texture->get_filtering_method()), -1);
    for (unsigned id : {IDC_MAP_PYRAMIDAL, IDC_MAP_SUPER_SAMPLING, IDC_MAP_CUBE,
                        IDC_MAP_MAX_SAMPLES, IDC_MAP_SAMPLING_RATE, IDC_MAP_PYR_SCALE})
        EXPECT_FALSE(Enabled(id)) << id;
    // The tiling stays usable: opening the placement greys the filtering controls, not the whole
    // page.
    EXPECT_TRUE(Enabled(IDC_MAP_TILING_X));
}

TEST_F(PictureProfile, AHalfBlackHalfWhitePictureShapesTheTerrainBetweenTheTypedHeights)
{
    if (!mrvtest::HaveTool("convert"))
        MRV_SKIP_UNLESS_CI("ImageMagick is not installed");
    mrvtest::ScratchFolder folder;
    const std::string file = folder.path() + "/halves.bmp";
    // Two pieces of 8 x 16 are joined side by side, black on the left and white on the right,
    // giving the 16 x 16 checked next.
    ASSERT_TRUE(mrvtest::RunCommand("convert -size 8x16 xc:black -size 8x16 xc:white +append "
                                    "-type Grayscale BMP3:" +
                                    mrvtest::QuoteArgument(file)));
    ASSERT_EQ(mrvtest::IdentifyPicture(file), "16 16");

    ASSERT_NE(ShowNode(PixelMapLocationHandler::gMetaClass_), nullptr);
    auto* picture = dynamic_cast<ImageLocationPEPage*>(Page());
    ASSERT_NE(picture, nullptr);
    ASSERT_TRUE(picture->change_location(
        PixelMapLocation(new DiskPMSequence(GObjectPlace(file.c_str(), 1))), -1));
    ASSERT_NE(profile->getImage(), nullptr);

    ASSERT_NE(ShowNode(LandscapePictureProfileHandler::gMetaClass_), nullptr);
    // Black is to give -12.5 and white 40. Both differ from the starting 0 and 100, so heights
    // that ignored the typed values would fail.
    ASSERT_TRUE(Enter(IDC_HR_MIN_HEIGHT, "-12.5"));
    ASSERT_TRUE(Enter(IDC_HR_MAX_HEIGHT, "40"));

    // Rebuilt explicitly, so the points read below have taken the picture and the new heights.
    terrain->rebuild_skin();
    // Only the extremes over the whole grid are compared, so the test does not depend on which
    // side of the terrain is low or how the step between the halves is smoothed.
    float lowest = terrain->get_z(0, 0), highest = lowest;
    for (unsigned short u = 0; u < terrain->get_nu(); ++u)
        for (unsigned short v = 0; v < terrain->get_nv(); ++v)
        {
            lowest = std::min(lowest, float(terrain->get_z(u, v)));
            highest = std::max(highest, float(terrain->get_z(u, v)));
        }
    EXPECT_NEAR(lowest, -12.5f, 1e-3);
    EXPECT_NEAR(highest, 40.0f, 1e-3);
}
