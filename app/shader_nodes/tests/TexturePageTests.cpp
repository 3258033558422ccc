// The picture, mapping, photometry, bump, picture-profile and noise nodes:
// what a texture page's edits do to the picture track, the kept pictures
// and the pyramid; the mapping page's default placement, ranges, units and
// curves; the pages' ranges against their curves; the fixed-border flags;
// the noise pages and the bump amplitude in thousandths; a JPEG picture on
// the page and in the mapping preview. Refused entries
// prompt and leave the object and the undo buffer as they were.
#include "app/editor/GEditorHandler.h"
#include "app/object_nodes/tests/EditorPageFixture.h"

#include "animation/PixelMapLocationAnimation.h"
#include "app/AppResource.h"
#include "app/animation/TrackDividers.h"
#include "app/animation/TrackService.h"
#include "app/editor/ObjectRepresentation.h"
#include "app/editor/PreviewViewPort.h"
#include "app/pages/ImageLocationPage.h"
#include "app/shader_nodes/NoiseHandlers.h"
#include "app/shader_nodes/PhotometryHandlers.h"
#include "app/shader_nodes/TextureHandlers.h"
#include "base/GDynamicLinkLibrary.h"
#include "gui/dialogs/GNumEdit.h"
#include "image/PixelMap.h"
#include "image/PixelMapSequence.h"
#include "platform/program/TestSupport.h"
#include "scene3d/areas/FloraContents.h"
#include "scene3d/shaders/AdvancedTextureShader.h"
#include "scene3d/shaders/BumpShaders.h"
#include "scene3d/shaders/MappingParameters.h"
#include "scene3d/shaders/NoisyShaders.h"
#include "scene3d/shaders/PictureProfileShader.h"
#include "scene3d/shaders/StockShaders.h"
#include "scene3d/viewports/GProjection.h"
#include "scene3d/viewports/WorldViewPort.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using editorpages::Prompts;

namespace
{
// The scratch folder belongs to the fixture, so the picture files exist for as long as a test's
// shaders may read them.
struct TexturePages : editorpages::EditorPages
{
    /// An 8 x 6 picture of one colour written by ImageMagick as BMP.
    PixelMapLocation Picture(const std::string& name, const char* colour)
    {
        // The location returned refers to the file by its path. The file is made by an outside
        // tool, so tests that call this first check that the tool is there.
        const std::string path = scratch.path() + "/" + name + ".bmp";
        const std::string command = mrvtest::QuoteArgument(mrvtest::FindTool("convert")) +
                                    " -size 8x6 " +
                                    mrvtest::QuoteArgument(std::string("xc:") + colour) +
                                    " -type TrueColor " + mrvtest::QuoteArgument("BMP3:" + path);
        EXPECT_TRUE(mrvtest::RunCommand(command)) << command;
        return PixelMapLocation(new DiskPMSequence(GObjectPlace(path.c_str(), 1)));
    }
    // Attaches a small picture to the object, and Kept tells whether it is still there. Together
    // they show which edits throw an object's picture away.
    static void Keep(const GObject* object)
    {
        set_object_representation(object, new PixelMap(4, 4, AbstractImage::RGB));
    }
    static bool Kept(const GObject* object) { return get_object_representation(object) != nullptr; }
    /// The curve items of the current node.
    std::vector<TrackServiceItem*> Curves(TrackServiceCollection& items)
    {
        // The returned pointers refer to items inside the caller's collection, so that collection
        // must live as long as the list is used.
        editor.get_current_handler()->map_tracks_to_dividers(&items);
        std::vector<TrackServiceItem*> list;
        for (long i = 0; i < items.getCount(); ++i)
            list.push_back(items.at(i));
        return list;
    }
    /// The value a curve item keeps when `value` is set through it.
    static double ThroughCurve(TrackServiceItem& item, double value)
    {
        // A key at time 0 is made first, so that set_value has something to change. Reading back
        // shows the limits of the curve: 5 set on "Shift X" comes back as 1.
        item.get_track()->set_key_from_object(0);
        item.get_divider()->set_value(item.get_track(), 0, value);
        return item.get_divider()->get_value(item.get_track(), 0);
    }
    /// A refused entry: a prompt, no step.
    void ExpectRefused(unsigned id, const char* text)
    {
        const int steps = Steps();
        // Prompts gives a reference to a shared counter, so it is cleared here to count this entry
        // alone.
        Prompts() = 0;
        EXPECT_FALSE(Enter(id, text)) << id << " " << text;
        EXPECT_GE(Prompts(), 1) << id;
        EXPECT_EQ(Steps(), steps) << id;
        // The page shows the object's values again.
        editor.get_current_handler()->set_data(*Page());
    }

    mrvtest::ScratchFolder scratch{"mrv_texture_pages"};
};
} // namespace

TEST_F(TexturePages, LoopPictureAndInversionEachDoOnlyTheirPart)
{
    if (!mrvtest::HaveTool("convert"))
        MRV_SKIP_UNLESS_CI("ImageMagick is not installed");
    Shader material(Shader::MaterialShader, "Tiles");
    auto* texture = new AdvancedTextureShader(Picture("red", "red"), nullptr);
    material.insert(texture);
    GEditorHandler* node = Show(material, TextureEditorHandler::gMetaClass_);
    ASSERT_NE(node, nullptr);
    auto* page = dynamic_cast<ImageLocationPEPage*>(Page());
    ASSERT_NE(page, nullptr);
    EXPECT_TRUE(page->show_alpha_ctrls());
    // Both the texture and its material get a picture, as a change of the shader also makes the
    // look of the material out of date.
    Keep(texture);
    Keep(&material);

    // Only the loop: a new interpolator, the pictures stay.
    page->CheckDlgButton(IDC_IMAGE_LOOP, BST_CHECKED);
    // The page is read through the node directly, so one change at a time reaches the texture and
    // each check below belongs to a single edit.
    ASSERT_TRUE(node->get_data(*page));
    EXPECT_NE(dynamic_cast<GLoopPixelMapLocationInterpolator*>(
                  texture->map_location_track().get_interpolator()),
              nullptr);
    EXPECT_TRUE(Kept(texture));
    EXPECT_TRUE(Kept(&material));

    // The inversion drops the pyramid once; the same page again keeps it.
    texture->set_filtering_method(TextureShader::Pyramidal);
    // The pyramid has to be built before the inversion is changed; otherwise finding none
    // afterwards would prove nothing.
    texture->update_filter();
    ASSERT_NE(texture->get_pyramid(), nullptr);
    page->CheckDlgButton(IDC_IMAGE_INVERT_ALPHA, BST_CHECKED);
    ASSERT_TRUE(node->get_data(*page));
    EXPECT_TRUE(texture->get_invert_alpha());
    EXPECT_EQ(texture->get_pyramid(), nullptr);
    // The pyramid is rebuilt and the unchanged page applied again. It must survive, so the node
    // may drop it only when the inversion really differs from the stored one.
    texture->update_filter();
    ASSERT_TRUE(node->get_data(*page));
    EXPECT_NE(texture->get_pyramid(), nullptr);

    // Another picture: the shader's and the material's pictures are stale.
    page->set_map_location(Picture("green", "lime"));
    ASSERT_TRUE(node->get_data(*page));
    EXPECT_FALSE(Kept(texture));
    EXPECT_FALSE(Kept(&material));
    EXPECT_EQ(texture->get_map_location(), page->get_map_location());

    // Under a contents its pictures go as well.
    FloraContents contents("Meadow");
    contents.set_representation_map(new PixelMap(4, 4, AbstractImage::RGB));
    // This small chain of nodes is made by hand. The texture is not inserted in the contents, so
    // the parent node is the only way for the handler to find the contents whose picture it must
    // drop.
    GEditorHandler owner;
    owner.set_object(&contents);
    AdvancedTextureShader other(Picture("blue", "blue"), nullptr);
    TextureEditorHandler handler;
    handler.set_parent(&owner);
    handler.set_object(&other);
    std::unique_ptr<PEPage> second(handler.get_editor(&editor));
    ASSERT_NE(second, nullptr);
    handler.set_data(*second);
    static_cast<ImageLocationPEPage&>(*second).set_map_location(Picture("white", "white"));
    ASSERT_TRUE(handler.get_data(*second));
    EXPECT_EQ(contents.get_representation_map(), nullptr);
    // The window is destroyed while the page object still exists; the unique_ptr deletes the
    // object afterwards.
    second->DestroyWindow();
}

TEST_F(TexturePages, TheMappingPageKeepsTheStoredPlacementUntilAPlacementIsEdited)
{
    AdvancedTextureShader texture;
    // A reference to the texture's own mapping, so the checks below see the page's edits without
    // fetching it again.
    MappingParameters& m = *texture.get_mapping();
    m.set_x_scale(3.0f);
    m.set_x_shift(0.25f);
    // The default placement is switched on although a scale of 3 and a shift of 0.25 are stored.
    // The page must show the stored numbers beside the check, and applying it unedited must not
    // clear the flag.
    m.set_default_mapping(true);
    GEditorHandler* node = Show(texture, MappingEditorHandler::gMetaClass_);
    ASSERT_NE(node, nullptr);
    ASSERT_NE(dynamic_cast<MappingPEPage*>(Page()), nullptr);
    EXPECT_DOUBLE_EQ(Number(IDC_MAP_TILING_X), 3.0);
    EXPECT_DOUBLE_EQ(Number(IDC_MAP_SHIFT_X), 0.25);
    EXPECT_EQ(Checked(IDC_MAP_DEFAULT), BST_CHECKED);
    ASSERT_TRUE(node->get_data(*Page()));
    EXPECT_TRUE(m.default_mapping_used());

    // A shift of 1.5 and a tiling of 0 are outside the page's ranges. A refused placement edit
    // must not switch the default placement off either.
    ExpectRefused(IDC_MAP_SHIFT_X, "1.5");
    ExpectRefused(IDC_MAP_TILING_X, "0");
    EXPECT_TRUE(m.default_mapping_used());

    // The first accepted placement edit ends the default placement, in the mapping and in the
    // check on the page.
    EXPECT_TRUE(Enter(IDC_MAP_TILING_X, "2"));
    EXPECT_FALSE(m.default_mapping_used());
    EXPECT_FLOAT_EQ(m.get_x_scale(), 2.0f);
    EXPECT_EQ(Checked(IDC_MAP_DEFAULT), BST_UNCHECKED);
    // The page takes the sampling rate in percent, so 50 is stored as 0.5.
    EXPECT_TRUE(Enter(IDC_MAP_SAMPLING_RATE, "50"));
    EXPECT_DOUBLE_EQ(texture.get_supersampling(), 0.5);

    // A mirror is a placement edit as well.
    m.set_default_mapping(true);
    node->set_data(*Page());
    Click(IDC_MAP_MIRROR_X);
    EXPECT_TRUE(m.mirror_x());
    EXPECT_FALSE(m.default_mapping_used());

    // The sampling edits follow "Super Sampling", the scale "Pyramidal".
    Click(IDC_MAP_SUPER_SAMPLING);
    // Called by hand to bring the edits' enabled state up to date after the click, before it is
    // checked.
    static_cast<MappingPEPage*>(Page())->idle();
    EXPECT_TRUE(Enabled(IDC_MAP_SAMPLING_RATE));
    EXPECT_FALSE(Enabled(IDC_MAP_PYR_SCALE));

    TrackServiceCollection items;
    const std::vector<TrackServiceItem*> curves = Curves(items);
    // The order matters as well as the names: index 2 is used below as "Shift X". The trailing
    // spaces are part of the names, and "Rotate" has none.
    const char* names[] = {"Tiling X ", "Tiling Y ", "Shift X ", "Shift Y ", "Rotate"};
    ASSERT_EQ(curves.size(), std::size(names));
    for (size_t i = 0; i < curves.size(); ++i)
        EXPECT_STREQ((const char*)curves[i]->get_name(), names[i]);
    // The curve limits a value where the page refuses it: 5 becomes 1 and -5 becomes -1, without a
    // prompt.
    EXPECT_DOUBLE_EQ(ThroughCurve(*curves[2], 5.0), 1.0);
    EXPECT_DOUBLE_EQ(ThroughCurve(*curves[2], -5.0), -1.0);

    // A picture profile uses the same mapping node, but its page offers no pyramidal filtering
    // while super sampling stays available.
    PictureProfileShader profile;
    ASSERT_NE(Show(profile, MappingEditorHandler::gMetaClass_), nullptr);
    EXPECT_FALSE(Enabled(IDC_MAP_PYRAMIDAL));
    EXPECT_TRUE(Enabled(IDC_MAP_SUPER_SAMPLING));
}

TEST_F(TexturePages, PhotometryAndAmplitudePagesAcceptMoreThanTheirCurves)
{
    PhongPhotometricShader phong;
    // Shown with the digits of the dialog preference, not the float's own.
    const CString format = GDouble::DefaultFormat;
    GDouble::DefaultFormat = "%.2lf";
    // With two decimals 0.123 is shown as 0.12, and 0.7 as 0.7 and not 0.70, since trailing zeros
    // are dropped.
    phong.set_ka(0.7f);
    phong.set_kd(0.123f);
    ASSERT_NE(Show(phong, PhotometryEditorHandler::gMetaClass_), nullptr);
    ASSERT_NE(dynamic_cast<PhotometryPEPage*>(Page()), nullptr);
    EXPECT_EQ(Text(IDC_PHONG_AMBIENT), "0.7");
    EXPECT_EQ(Text(IDC_PHONG_DIFFUSE), "0.12");
    GDouble::DefaultFormat = format;
    EXPECT_FLOAT_EQ(phong.get_kd(), 0.123f) << "a number not edited is kept as it was";
    const float power = phong.get_n();
    // The limit of the power lies between the two entries: 1500 is refused and keeps the old
    // value, 900 is stored.
    ExpectRefused(IDC_PHONG_POWER, "1500");
    EXPECT_FLOAT_EQ(phong.get_n(), power);
    EXPECT_TRUE(Enter(IDC_PHONG_POWER, "900"));
    EXPECT_FLOAT_EQ(phong.get_n(), 900.0f);

    // The bump and the picture profile: the mapping, then the amplitude.
    AdvancedBumpingShader bump;
    PictureProfileShader profile;
    // Both shaders are expected to have the same tree, so one loop checks them. The table holds
    // references, and the shaders are declared before it.
    const struct
    {
        GObject& shader;
        const GMetaClass& node;
        const GMetaClass& amplitude;
    } parents[] = {
        {bump, BumpingEditorHandler::gMetaClass_, BumpingAmplitudeEditorHandler::gMetaClass_},
        {profile, PictureProfileHandler::gMetaClass_, PictureProfileAmplitudeHandler::gMetaClass_}};
    for (const auto& p : parents)
    {
        GEditorHandler* node = Show(p.shader, p.node);
        ASSERT_NE(node, nullptr) << p.node.getName();
        EXPECT_FALSE(static_cast<ImageLocationPEPage*>(Page())->show_alpha_ctrls());
        GEditorHandlerCollection* children = node->get_subnodes();
        ASSERT_NE(children, nullptr);
        ASSERT_EQ(children->getCount(), 2);
        EXPECT_EQ(children->at(0)->getMetaClass(), &MappingEditorHandler::gMetaClass_);
        EXPECT_EQ(children->at(1)->getMetaClass(), &p.amplitude);
        // The amplitude node has no object of its own: it edits the same shader as its parent.
        EXPECT_EQ(children->at(1)->get_object(), &p.shader);
    }

    ASSERT_NE(Show(bump, BumpingAmplitudeEditorHandler::gMetaClass_), nullptr);
    // The page stores 2 as it is typed, while the amplitude curve below brings the same 2 down to
    // 1.
    EXPECT_TRUE(Enter(IDC_BUMP_AMPLITUDE, "2"));
    EXPECT_DOUBLE_EQ(bump.get_bump_value(), 2.0);
    TrackServiceCollection items;
    const std::vector<TrackServiceItem*> curves = Curves(items);
    ASSERT_EQ(curves.size(), 1u);
    EXPECT_STREQ((const char*)curves[0]->get_name(), "Amplitude");
    EXPECT_DOUBLE_EQ(ThroughCurve(*curves[0], 2.0), 1.0);
}

TEST_F(TexturePages, TheProfilesFixedBordersAreOneByteRebuiltFromItsChecks)
{
    PictureProfileShader profile;
    // Bottom and left, and bits no check stands for.
    profile.set_border_fades(uint8_t(1 | 4 | 16 | 64));
    ASSERT_NE(Show(profile, PictureProfileAmplitudeHandler::gMetaClass_), nullptr);
    const struct
    {
        unsigned id;
        int checked;
    } shown[] = {{IDC_PP_BOTTOM, 1}, {IDC_PP_TOP, 0}, {IDC_PP_LEFT, 1}, {IDC_PP_RIGHT, 0}};
    for (const auto& s : shown)
        EXPECT_EQ(Checked(s.id), s.checked) << s.id;
    Click(IDC_PP_BOTTOM);
    Click(IDC_PP_LEFT);
    // Clearing the two checks gives 0 and not 80: the byte is put together from the four checks
    // alone, so the other bits are lost with the first edit.
    EXPECT_EQ(profile.get_border_fades(), 0);
    Click(IDC_PP_TOP);
    Click(IDC_PP_RIGHT);
    // The other two checks together give 10, with nothing left of the bits cleared before.
    EXPECT_EQ(profile.get_border_fades(), 10);

    const float distance = profile.get_delta_s0();
    ExpectRefused(IDC_PP_BOTTOM_DISTANCE, "1.5");
    EXPECT_FLOAT_EQ(profile.get_delta_s0(), distance);
    // Unlike the border distance, both amplitudes may be negative, and they are stored in the
    // units typed.
    EXPECT_TRUE(Enter(IDC_PP_SURFACE, "-3"));
    EXPECT_TRUE(Enter(IDC_PP_NORMAL, "-250"));
    EXPECT_FLOAT_EQ(profile.get_amplitude(), -3.0f);
    EXPECT_FLOAT_EQ(profile.get_normal_amplitude(), -250.0f);

    // The handler built by name takes a profile shader only, and has no curves.
    const GMetaClass* meta = GMetaClass::FindByName("PictureProfileShaderHandler");
    ASSERT_NE(meta, nullptr);
    std::unique_ptr<GEditorHandler> plain(dynamic_cast<GEditorHandler*>(meta->buildObject()));
    ASSERT_NE(plain, nullptr);
    // A shader of another kind must leave the handler without an object. The profile offered next
    // shows that the refusal does not spoil the handler for later use.
    PhongPhotometricShader phong;
    plain->set_object(&phong);
    EXPECT_EQ(plain->get_object(), nullptr);
    plain->set_object(&profile);
    EXPECT_EQ(plain->get_object(), &profile);
    TrackServiceCollection items;
    plain->map_tracks_to_dividers(&items);
    EXPECT_EQ(items.getCount(), 0);
}

TEST_F(TexturePages, NoisePagesShowTheirShadersSettings)
{
    NoisyTexture2D texture("");
    NoisyOpacity2D opacity("");
    ASSERT_NE(Show(texture, GNoisyTexture2DHandler::gMetaClass_), nullptr);
    ASSERT_NE(dynamic_cast<NoisyTexturePEPage*>(Page()), nullptr);
    // The tree of one object goes when another is shown: count at once.
    const auto childCount = [this]
    {
        // A node may have no collection of children at all; that counts as 0 instead of being
        // followed as a null pointer.
        GEditorHandlerCollection* children = editor.get_current_handler()->get_subnodes();
        return children ? children->getCount() : 0;
    };
    const long textureChildren = childCount();
    ASSERT_NE(Show(opacity, GNoisyOpacity2DHandler::gMetaClass_), nullptr);
    EXPECT_NE(dynamic_cast<NoisyTexturePEPage*>(Page()), nullptr);
    EXPECT_EQ(textureChildren, childCount());
    // The noise and its gradient, from the nature editors.
    EXPECT_EQ(textureChildren, 2);

    NoisyBumping2D bump("");
    // This page works in thousandths: 0.0025 is shown as 2.5, and 40 typed is stored as 0.04.
    bump.set_bump_value(0.0025);
    GEditorHandler* node = Show(bump, GNoisyBumping2DHandler::gMetaClass_);
    ASSERT_NE(node, nullptr);
    EXPECT_NE(dynamic_cast<NoisyBumpingPEPage*>(Page()), nullptr);
    // The amplitude is on a child node, so that node is fetched before its number is read and
    // edited.
    ASSERT_NE(Node(NoisyBumpingAmplitudeHandler::gMetaClass_), nullptr);
    EXPECT_DOUBLE_EQ(Number(IDC_BUMP_AMPLITUDE), 2.5);
    EXPECT_TRUE(Enter(IDC_BUMP_AMPLITUDE, "40"));
    EXPECT_DOUBLE_EQ(bump.get_bump_value(), 0.04);
    TrackServiceCollection items;
    const std::vector<TrackServiceItem*> curves = Curves(items);
    ASSERT_EQ(curves.size(), 1u);
    // The noise amplitude's curve keeps 7 unchanged, whereas the curve of the ordinary bump limits
    // its value to 1.
    EXPECT_DOUBLE_EQ(ThroughCurve(*curves[0], 7.0), 7.0);

    LocationDisturber disturber;
    // The two checks stand for one setting, so starting from the texture shake a click on the
    // other check must replace it and not add to it.
    disturber.set_shake_type(LocationDisturber::TextureShake);
    ASSERT_NE(Show(disturber, GLocationDisturberHandler::gMetaClass_), nullptr);
    EXPECT_EQ(Checked(IDC_LD_PARAMETRIC), BST_CHECKED);
    EXPECT_EQ(Checked(IDC_LD_3D), BST_UNCHECKED);
    Click(IDC_LD_3D);
    EXPECT_EQ(disturber.get_shake_type(), LocationDisturber::LocationShake);
}

TEST_F(TexturePages, AJpegPictureIsShownOnThePageAndInTheMappingPreview)
{
    if (!mrvtest::HaveTool("convert"))
        MRV_SKIP_UNLESS_CI("ImageMagick is not installed");
    // Static, so the codec is loaded once and stays loaded after the test, when objects that use
    // its code may still be around.
    static GDynamicLinkLibrary codec(mrvtest::InProgramFolder("Jpegcodec.mxi").c_str());
    if (!codec.isLoaded())
        MRV_SKIP_UNLESS_CI("the JPEG codec is not built");
    // Width and height differ, so the size checks below would notice if they were exchanged.
    const std::string jpeg = scratch.path() + "/orange.jpg";
    ASSERT_TRUE(mrvtest::RunCommand(mrvtest::QuoteArgument(mrvtest::FindTool("convert")) +
                                    " -size 24x16 xc:orange " + mrvtest::QuoteArgument(jpeg)));
    AdvancedTextureShader texture(
        PixelMapLocation(new DiskPMSequence(GObjectPlace(jpeg.c_str(), 1))), nullptr);
    ASSERT_NE(Show(texture, TextureEditorHandler::gMetaClass_), nullptr);
    auto* page = dynamic_cast<ImageLocationPEPage*>(Page());
    ASSERT_NE(page, nullptr);
    const PixelMap* shown = page->get_map_location().get_map();
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->get_width(), 24);
    EXPECT_EQ(shown->get_height(), 16);

    // The render type is a default shared by all previews. It is changed before the preview window
    // is opened and put back at the end, so other tests find it as it was.
    const int renderTypeBefore = PreviewViewPort::GetDefaultRenderType();
    PreviewViewPort::SetDefaultRenderType(PreviewViewPort::Production);
    GEditorHandler* mapping = Node(MappingEditorHandler::gMetaClass_);
    ASSERT_NE(mapping, nullptr);
    // The command goes to the mapping node, yet the preview must show the picture of the texture
    // that this node belongs to.
    Command(*mapping, ID_PE_SHOW_PREVIEW);
    GProjection* window = GEditorHandler::GetPreviewWnd(0);
    ASSERT_NE(window, nullptr);
    WorldViewPort* port = window->get_viewport();
    ASSERT_NE(port, nullptr);
    // The drawing it asked for, waited for.
    mapping->draw_preview(true);
    const PixelMap* picture = port->get_picture(false);
    ASSERT_NE(picture, nullptr);
    // The orange written to the file is 255, 165, 0. The limits leave room for shading and JPEG
    // loss, for instance 125 to 205 for green, but a plain grey or an empty preview would fail at
    // least one of them.
    const RGB_Color centre =
        picture->get_pixel(picture->get_width() / 2, picture->get_height() / 2);
    EXPECT_GT(centre.red, 200) << int(centre.red) << " " << int(centre.green) << " "
                               << int(centre.blue);
    EXPECT_NEAR(centre.green, 165, 40);
    EXPECT_LT(centre.blue, 70);
    window->DestroyWindow();
    PreviewViewPort::SetDefaultRenderType(renderTypeBefore);
}
