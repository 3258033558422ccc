// The grass of a meadow in the property editor: the meadow's node and its
// nine children, the preview that renders a copy of the grass (the eye
// behind the patch, fresh copies each time, the contents never touched,
// no picture taken while the view port still renders), and the blades,
// clumps, patches and colours pages typed into, whose values convert into
// the grass block and back; zero divisors and counts out of range are
// refused with the block unchanged.
#include "app/object_nodes/nature/BlowingGrassHandlers.h"
#include "app/object_nodes/nature/ContentsEditorHandlers.h"
#include "app/object_nodes/nature/ContentsPageHandlers.h"
#include "app/object_nodes/nature/GrassPages.h"

#include "app/AppResource.h"
#include "app/animation/TrackService.h"
#include "app/object_nodes/tests/EditorPageFixture.h"
#include "base/GSUSInfo.h"
#include "base/pstream.h"
#include "image/PixelMap.h"
#include "scene3d/areas/FloraContents.h"
#include "scene3d/shaders/StockShaders.h"
#include "scene3d/terrain/RenderableObjectContents.h"
#include "scene3d/terrain/ZMatrix.h"
#include "scene3d/vegetation/GrassDialogData.h"
#include "scene3d/vegetation/Meadow.h"
#include "scene3d/vegetation/MeadowContents.h"
#include "scene3d/vegetation/TreeContents.h"
#include "scene3d/viewports/GProjection.h"
#include "scene3d/viewports/WorldViewPort.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace
{
/// A meadow whose seeding flag a test may clear.
class TestMeadow : public MeadowContents
{
public:
    // Lowers the flag that get_dirty() reads, so a test can start from a meadow that counts as
    // seeded. When the flag is up again later, something done after this call has raised it.
    void seeded() { clear_dirty(); }
    G_DECLARE_META()
};
} // namespace

G_IMPLEMENT_META(TestMeadow, MeadowContents, nullptr)

namespace
{
// Writes the whole block into memory, so that one string comparison covers each value that write()
// puts out. A value that write() leaves out would change unnoticed here. The length is passed to
// the string because the stream is binary and a zero byte in it would otherwise end the text
// early.
std::string GrassBytes(GrassDialogData& grass)
{
    ompstream out;
    grass.write(out);
    return std::string(out.buffer(), size_t(out.length()));
}

/// The preview's background is a grey of 0x42 or more; the unlit blades
/// are darker.
constexpr int kGrassPreviewBackground = 0x40;

// Counts the pixels whose green lies below the limit; each comparison adds 1 or 0. A green of 0x3F
// counts as a blade, 0x40 does not. The result serves to compare two pictures of the same view,
// not as a number of blades.
int BladePixels(const PixelMap& picture)
{
    int blades = 0;
    for (int y = 0; y < picture.get_height(); ++y)
        for (int x = 0; x < picture.get_width(); ++x)
            blades += picture.get_pixel(x, y).green < kGrassPreviewBackground;
    return blades;
}

// The editor fixture with a meadow of its own. The tests reach the same grass block in two ways,
// through the page fields with Enter() and directly through grass(), and compare the one with the
// other.
struct GrassNodes : editorpages::EditorPages
{
    // The body runs before the members are destroyed, so the meadow still exists while the editor
    // and the preview let go of it. The preview is reached through static functions and does not
    // belong to the fixture; left open, it would carry over into the next test.
    ~GrassNodes() override
    {
        // The editor drops its object first, since the meadow it shows is a member of this fixture
        // and dies right after this body.
        editor.set_new_object(nullptr, false, true);
        GrassEditorHandler::ReleasePreview();
        // A test that opened no preview has no window here, hence the check for null.
        if (GProjection* window = GEditorHandler::GetPreviewWnd(0))
            window->DestroyWindow();
    }
    GEditorHandler* ShowNode(const GMetaClass& cls) { return Show(meadow, cls); }
    // A reference into the meadow, not a copy: a value set through it bypasses the page, its range
    // checks and its conversions.
    GrassDialogData& grass() { return meadow.get_grass(); }
    WorldViewPort* PreviewPort()
    {
        GProjection* window = GEditorHandler::GetPreviewWnd(0);
        return window ? window->get_viewport() : nullptr;
    }
    /// The meadow the preview renders, or null.
    Meadow* PreviewMeadow()
    {
        WorldViewPort* port = PreviewPort();
        // Exactly one object has to be in the list. An empty list gives null, and so does a second
        // meadow left beside the first, so the callers' checks for null also catch previews that
        // pile up.
        if (!port || port->rendering_list().getCount() != 1)
            return nullptr;
        return dynamic_cast<Meadow*>(port->rendering_list().at(0));
    }

    TestMeadow meadow;
};

TEST_F(GrassNodes, AMeadowShowsTheGrassHelpAndNineChildrenInOrderAndOtherContentsNever)
{
    GEditorHandler* root = ShowNode(GrassEditorHandler::gMetaClass_);
    ASSERT_NE(root, nullptr);
    ASSERT_NE(Page(), nullptr);
    EXPECT_EQ(Page()->m_nIDHelp, unsigned(IDH_GRASS_CONTENTS));
    // The order matters: the tests below the count compare by position, and positions 0, 4 and 5
    // are used again for the blades, the photometry and the placing conditions.
    const std::vector<const GMetaClass*> expected = {
        &BladesEditorHandler::gMetaClass_,          &ClumpsEditorHandler::gMetaClass_,
        &PatchesEditorHandler::gMetaClass_,         &GrassColorsEditorHandler::gMetaClass_,
        &GrassPhotometryEditorHandler::gMetaClass_, &PlacingConditionsEditorHandler::gMetaClass_,
        &DistribCondEditorHandler::gMetaClass_,     &CastShadowEditorHandler::gMetaClass_,
        &BlowingGrassEditorHandler::gMetaClass_};
    GEditorHandlerCollection* children = root->get_subnodes();
    ASSERT_NE(children, nullptr);
    // Stops the test on a different count, because the loop reads the collection at each expected
    // position.
    ASSERT_EQ(children->getCount(), long(expected.size()));
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(children->at(long(i))->getMetaClass(), expected[i]) << i;
    // The embedded parts are the nodes' objects; the pages edit the meadow.
    EXPECT_EQ(children->at(4)->get_object(), static_cast<GObject*>(grass().get_phong()));
    EXPECT_EQ(children->at(5)->get_object(), &grass().get_placing_conditions());
    EXPECT_EQ(children->at(0)->get_object(), &meadow);
    EXPECT_EQ(children->at(4)->get_menu_idr(), unsigned(IDR_PE_COPY_PASTE_MENU));

    // Asks in the other direction: the class the editor would pick for each of these contents must
    // not be the grass handler.
    for (const GMetaClass* other :
         {&FloraContents::gMetaClass_, &RenderableObjectContents::gMetaClass_,
          &TreeContents::gMetaClass_, &Contents::gMetaClass_})
        EXPECT_NE(GEditorHandler::SelectEditorClassFor(other), &GrassEditorHandler::gMetaClass_)
            << other->getName();
    FloraContents flora("Clover");
    GrassEditorHandler handler;
    handler.set_object(&flora);
    // The handler also guards itself: given contents of another type directly, without the
    // selection above, it ends up with no object.
    EXPECT_EQ(handler.get_object(), nullptr);
}

TEST_F(GrassNodes, ThePreviewLooksAtTheOriginFromBehindAndAboveACopyOfTheGrass)
{
    // The radius fixes the distance of the eye checked below: with 10 it stands at x = -11, one
    // unit outside the edge of the patch.
    meadow.set_patch_radius(10.0);
    // Ground under the contents' grass makes the difference visible: the block keeps its mesh
    // while the copy in the preview must have none.
    ZMatrix ground(2, 0, 0, 1, 1);
    grass().set_mesh(&ground);
    // The preview's picture becomes the contents' picture, which is the
    // grass's icon: the rest of the grass is compared.
    auto withoutIcon = [this]
    {
        // The icon is duplicated before it is taken out, so what goes back in afterwards is a
        // separate picture and not the pointer that set_icon(nullptr) has just removed. A block
        // without an icon gets null back. The bytes are written in between, while no icon is set.
        PixelMap* icon = grass().get_icon();
        PixelMap* kept = icon ? new PixelMap(*icon) : nullptr;
        grass().set_icon(nullptr);
        const std::string bytes = GrassBytes(grass());
        grass().set_icon(kept);
        return bytes;
    };
    // Taken before the node is shown, so a change made by opening the page would be noticed as
    // well as one made by the preview.
    const std::string before = withoutIcon();
    GEditorHandler* root = ShowNode(GrassEditorHandler::gMetaClass_);
    ASSERT_NE(root, nullptr);
    Command(*root, ID_PE_SHOW_PREVIEW);
    WorldViewPort* port = PreviewPort();
    ASSERT_NE(port, nullptr);
    Meadow* shown = PreviewMeadow();
    ASSERT_NE(shown, nullptr);
    EXPECT_NE(shown->get_block(), &grass()) << "a copy";
    EXPECT_EQ(shown->get_block()->get_mesh(), nullptr) << "on flat ground";
    EXPECT_EQ(grass().get_mesh(), &ground);
    EXPECT_EQ(withoutIcon(), before) << "the contents' grass is untouched";

    // The height is asked of the copy, as that is the grass the camera looks at. It must be above
    // 0, or the eye would lie on the ground and the checks of its height and tilt would say
    // little.
    const double h = shown->get_block()->compute_mean_height();
    ASSERT_GT(h, 0.0);
    const CameraParameters_Info camera = port->getCameraInfo();
    EXPECT_NEAR(camera.position.x, -11.0, 1e-9);
    EXPECT_NEAR(camera.position.y, 0.0, 1e-9);
    EXPECT_NEAR(camera.position.z, 5.0 * h, 1e-5);
    // From the eye at (-11, 0, 5h) this vector leads to (0, 0, -5): -11 + 11 = 0 and 5h - 5 - 5h =
    // -5. The line of sight therefore tilts further down as the grass gets taller.
    const Vector3D towards = Vector3D(11.0, 0.0, -5.0 - 5.0 * h).normalized();
    // The operator & is the dot product here; for two unit vectors it is 1 only when they point
    // the same way.
    EXPECT_NEAR((camera.normal & towards), 1.0, 1e-9) << "down at the origin";
    EXPECT_GT(camera.up.z, 0.0);
    // The up vector stands at a right angle to the line of sight, and the check before it rules
    // out a camera hanging upside down.
    EXPECT_NEAR((camera.up & camera.normal), 0.0, 1e-9);
    EXPECT_EQ(port->get_renderer_type(), RendererType::SoftwarePixel);
    // The ground is a local of this test and the meadow a member of the fixture that outlives it,
    // so the block must not keep the pointer.
    grass().set_mesh(nullptr);
}

TEST_F(GrassNodes, EachPreviewRendersAFreshCopySoEditsBetweenThemShowAndTheContentsKeepsThePicture)
{
    // A small patch of tall, wide, dense grass fills the preview.
    meadow.set_patch_radius(3.0);
    grass().VVelocity = 1.5f;
    grass().bladesWidth = 0.05f;
    grass().clumpNBlades = 2;
    grass().clumpDeltaNBlades = 0;
    GEditorHandler* root = ShowNode(GrassEditorHandler::gMetaClass_);
    ASSERT_NE(root, nullptr);
    Command(*root, ID_PE_SHOW_PREVIEW);
    Meadow* first = PreviewMeadow();
    ASSERT_NE(first, nullptr);
    ASSERT_NE(meadow.get_representation_map(), nullptr) << "the preview became the icon";
    // Counted at once, because the next preview replaces the picture this number comes from.
    const int sparse = BladePixels(*meadow.get_representation_map());

    // Set in the block directly, with no page involved. The meadow in the preview holds its own
    // copy, so the new number can only show once the command makes another copy.
    grass().clumpNBlades = 40;
    Command(*root, ID_PE_SHOW_PREVIEW);
    Meadow* second = PreviewMeadow();
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->get_block()->clumpNBlades, 40);
    ASSERT_NE(meadow.get_representation_map(), nullptr);
    // With 500 dark pixels in the first picture the second needs more than 1100. The added 100
    // keeps the check meaningful when the first picture has hardly any, as twice 0 would be passed
    // by a single pixel.
    EXPECT_GT(BladePixels(*meadow.get_representation_map()), 2 * sparse + 100) << "more blades";

    // While the view port still renders no picture is taken.
    auto* node = dynamic_cast<GrassEditorHandler*>(root);
    ASSERT_NE(node, nullptr);
    // Emptied first, so that a picture found afterwards must have been taken by the calls below.
    meadow.clear_representation_map();
    WorldViewPort* port = PreviewPort();
    port->rendering_running(true);
    node->keep_preview_representation();
    EXPECT_EQ(meadow.get_representation_map(), nullptr);
    // The same call with the flag lowered does take the picture, which shows that the flag alone
    // held it back.
    port->rendering_running(false);
    node->keep_preview_representation();
    EXPECT_NE(meadow.get_representation_map(), nullptr);
}

TEST_F(GrassNodes, BladesConvertIntoTheBlockAndReadBackAsTyped)
{
    ASSERT_NE(ShowNode(BladesEditorHandler::gMetaClass_), nullptr);
    ASSERT_NE(dynamic_cast<BladesPage*>(Page()), nullptr);
    ASSERT_TRUE(Enter(IDC_BLADES_AVERAGE_HEIGHT, "50"));
    ASSERT_TRUE(Enter(IDC_BLADES_MAX_LENGTH, "30"));
    ASSERT_TRUE(Enter(IDC_BLADES_MIN_LENGTH, "10"));
    ASSERT_TRUE(Enter(IDC_BLADES_MIN_ANGLE, "45"));
    ASSERT_TRUE(Enter(IDC_BLADES_WIDTH, "40"));
    // The block holds other quantities than the page: height 50 is kept as 10, width 40 as 0.4,
    // and an angle of 45 as 1. The checks wait until all five fields are entered, since a stored
    // value may depend on more than one of them.
    EXPECT_FLOAT_EQ(grass().VVelocity, 10.0f);
    EXPECT_NEAR(grass().deltaHVelocity, 1.0, 1e-6);
    EXPECT_FLOAT_EQ(grass().HVelocity, 200.0f);
    EXPECT_FLOAT_EQ(grass().HVelocitySpread, 1.0f);
    EXPECT_FLOAT_EQ(grass().bladesWidth, 0.4f);

    struct Shown
    {
        unsigned id;
        double value;
    } shown[] = {{IDC_BLADES_AVERAGE_HEIGHT, 50},
                 {IDC_BLADES_MAX_LENGTH, 30},
                 {IDC_BLADES_MIN_LENGTH, 10},
                 {IDC_BLADES_MIN_ANGLE, 45},
                 {IDC_BLADES_WIDTH, 40}};
    // Showing the node again fills the page from the block, so the numbers read below have gone
    // through both conversions and are not the typed texts still standing in the fields.
    ASSERT_NE(ShowNode(BladesEditorHandler::gMetaClass_), nullptr);
    for (const Shown& s : shown)
        EXPECT_NEAR(Number(s.id), s.value, 1e-4) << s.id;

    // The upper end of the range is accepted: 45 gave 1 and 90 gives 0, as a cotangent does. An
    // angle of 0 has no finite cotangent, which is why the next test expects it to be refused.
    ASSERT_TRUE(Enter(IDC_BLADES_MIN_ANGLE, "90"));
    EXPECT_NEAR(grass().deltaHVelocity, 0.0, 1e-6);
    ASSERT_NE(ShowNode(BladesEditorHandler::gMetaClass_), nullptr);
    EXPECT_NEAR(Number(IDC_BLADES_MIN_ANGLE), 90.0, 1e-4);
}

TEST_F(GrassNodes, ZeroDivisorsAndCountsOutOfRangeAreRefusedWithTheBlockUnchanged)
{
    ASSERT_NE(ShowNode(BladesEditorHandler::gMetaClass_), nullptr);
    // One reference serves all rows, so a refused value that slipped into the block would fail its
    // own row and the ones after it.
    const std::string before = GrassBytes(grass());
    // The values lie at or just past an edge: 91 follows the accepted 90, 1001 the accepted 1000,
    // and the two zeros would end up as divisors.
    struct Refused
    {
        const GMetaClass* node;
        unsigned id;
        const char* text;
    } refused[] = {{&BladesEditorHandler::gMetaClass_, IDC_BLADES_MIN_ANGLE, "0"},
                   {&BladesEditorHandler::gMetaClass_, IDC_BLADES_MIN_ANGLE, "91"},
                   {&ClumpsEditorHandler::gMetaClass_, IDC_CLUMPS_DISTANCE, "0"},
                   {&ClumpsEditorHandler::gMetaClass_, IDC_CLUMPS_BLADES, "1001"},
                   {&GrassColorsEditorHandler::gMetaClass_, IDC_GRASS_MIXING_RATIO, "1.5"}};
    for (const Refused& r : refused)
    {
        SCOPED_TRACE(std::string(r.node->getName()) + " " + r.text);
        // The page is opened anew for each row, so the refused text of the row before is not still
        // in a field when the next one is applied.
        ASSERT_NE(ShowNode(*r.node), nullptr);
        const int prompts = editorpages::Prompts();
        Enter(r.id, r.text);
        EXPECT_EQ(editorpages::Prompts(), prompts + 1) << "the range prompt";
        EXPECT_EQ(GrassBytes(grass()), before);
    }
    // A division by zero in floating point gives infinity without any error, so the two quotients
    // are checked for it explicitly.
    EXPECT_TRUE(std::isfinite(grass().deltaHVelocity));
    EXPECT_TRUE(std::isfinite(grass().clumpsDensity));

    // No height leaves no lengths to spread.
    ASSERT_NE(ShowNode(BladesEditorHandler::gMetaClass_), nullptr);
    ASSERT_TRUE(Enter(IDC_BLADES_AVERAGE_HEIGHT, "0"));
    EXPECT_EQ(grass().HVelocitySpread, 0.0f);
    // With a height above 0 again, a spread of 0 must now come from the two lengths of 0, whose
    // quotient would otherwise be 0 / 0.
    ASSERT_TRUE(Enter(IDC_BLADES_AVERAGE_HEIGHT, "20"));
    ASSERT_TRUE(Enter(IDC_BLADES_MAX_LENGTH, "0"));
    ASSERT_TRUE(Enter(IDC_BLADES_MIN_LENGTH, "0"));
    EXPECT_EQ(grass().HVelocitySpread, 0.0f);
}

TEST_F(GrassNodes, ClumpDistanceIsKeptAsADensityAndPatchesSeedAgainOnAnyAcceptedChange)
{
    // Lengths typed into the pages are multiplied by the view scale before they are stored, so the
    // expected values carry it too.
    const double scale = GSUSInfo::GetViewScale();
    meadow.seeded();
    ASSERT_NE(ShowNode(ClumpsEditorHandler::gMetaClass_), nullptr);
    ASSERT_TRUE(Enter(IDC_CLUMPS_DISTANCE, "2"));
    // The density is one over the square of the distance: for 2 that is 1 / (2 * scale)^2 = 0.25 /
    // scale^2. A distance of 0 would have no density.
    EXPECT_NEAR(grass().clumpsDensity, 0.25 / (scale * scale), 1e-6);
    ASSERT_TRUE(Enter(IDC_CLUMPS_BLADES, "1000"));
    EXPECT_EQ(grass().clumpNBlades, 1000);
    ASSERT_NE(ShowNode(ClumpsEditorHandler::gMetaClass_), nullptr);
    EXPECT_NEAR(Number(IDC_CLUMPS_DISTANCE), 2.0, 1e-4);
    EXPECT_FALSE(meadow.get_dirty()) << "clumps do not seed again";

    GEditorHandler* patches = ShowNode(PatchesEditorHandler::gMetaClass_);
    ASSERT_NE(patches, nullptr);
    // Applies the page as it was filled, with nothing typed. Accepting it is enough to raise the
    // flag; the values are not compared with the old ones.
    ASSERT_EQ(patches->get_data(*Page()), 1);
    EXPECT_TRUE(meadow.get_dirty()) << "the same values again";
    meadow.seeded();
    ASSERT_TRUE(Enter(IDC_PATCHES_RADIUS, "12"));
    EXPECT_NEAR(meadow.get_patch_radius(), 12.0 * scale, 1e-9);
    EXPECT_TRUE(meadow.get_dirty());
    // Lowered again, so that the flag after the refused distance tells about that entry only.
    meadow.seeded();
    EXPECT_FALSE(Enter(IDC_PATCHES_DISTANCE, "10001"));
    EXPECT_FALSE(meadow.get_dirty()) << "refused";
}

TEST_F(GrassNodes, TheColoursListElevenCurvesComponentsFirstThenRatioAndVariance)
{
    GEditorHandler* node = ShowNode(GrassColorsEditorHandler::gMetaClass_);
    ASSERT_NE(node, nullptr);
    TrackServiceCollection tracks;
    node->map_tracks_to_dividers(&tracks);
    // Compared letter for letter, so the spelling counts, as does the missing space between the
    // name of a colour and its component.
    const std::vector<std::string> names = {
        "Top Color 1Red",   "Top Color 1Green", "Top Color 1Blue",     "Top Color 2Red",
        "Top Color 2Green", "Top Color 2Blue",  "Root Color Red",      "Root Color Green",
        "Root Color Blue",  "Mixing Ratio",     "Rndom Color Variance"};
    // Three items in a row share one track, as a colour is a single track with three components;
    // ratio and variance have one each. That makes 3 * 3 + 2 = 11.
    const std::vector<GAnimationTrack*> owners = {
        &grass().green_color_track(),   &grass().green_color_track(),
        &grass().green_color_track(),   &grass().yellow_color_track(),
        &grass().yellow_color_track(),  &grass().yellow_color_track(),
        &grass().soil_color_track(),    &grass().soil_color_track(),
        &grass().soil_color_track(),    &grass().color_ratio_track(),
        &grass().color_variance_track()};
    ASSERT_EQ(tracks.getCount(), long(names.size()));
    for (size_t i = 0; i < names.size(); ++i)
    {
        EXPECT_EQ(std::string(tracks.at(long(i))->get_name().c_str()), names[i]) << i;
        EXPECT_EQ(tracks.at(long(i))->get_track(), owners[i]) << i;
    }
}
} // namespace
