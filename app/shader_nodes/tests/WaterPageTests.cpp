// The water preview and the water pages on a lake the creation command
// makes: the preview opens only when asked, renders the rest of the scene
// only when its camera moved, and shows the last area's water; a
// photometry change redraws it. The water node's children, the ripples
// page's units, the refraction table's entry, the colours page's gradient
// as painted and its curves; the environment map's loading and saving; the
// ripples and the wind in the grass played.
#include "app/editor/GEditorHandler.h"
#include "app/object_nodes/tests/EditorPageFixture.h"

#include "app/AppResource.h"
#include "app/animation/CAnimationPlayer.h"
#include "app/animation/TrackDividers.h"
#include "app/animation/TrackService.h"
#include "app/object_nodes/ExcludeObjectsHandlers.h"
#include "app/object_nodes/materials/EnvironmentMapHandlers.h"
#include "app/object_nodes/materials/WaterShaderHandler.h"
#include "app/shader_nodes/WaterShaderPages.h"
#include "app/viewports/ObjectCreationCommands.h"
#include "base/GFile.h"
#include "base/GString.h"
#include "gui/NamesMapper.h"
#include "gui/pickers/GStandardDialog.h"
#include "image/PixelMap.h"
#include "platform/program/MessagePump.h"
#include "platform/program/TestSupport.h"
#include "scene3d/areas/Area.h"
#include "scene3d/areas/FloraContents.h"
#include "scene3d/lines/GPolyline.h"
#include "scene3d/meshes/Cube.h"
#include "scene3d/meshes/RenderableMesh.h"
#include "scene3d/meshes/shader/AbstractLineOnMesh.h"
#include "scene3d/shaders/RipplesShader.h"
#include "scene3d/shaders/StockShaders.h"
#include "scene3d/shaders/WaterShader.h"
#include "scene3d/vegetation/GrassDialogData.h"
#include "scene3d/vegetation/MeadowContents.h"
#include "scene3d/vegetation/WindInTheGrass.h"
#include "scene3d/viewports/GProjection.h"
#include "scene3d/viewports/WorldViewPort.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

using editorpages::Prompts;

namespace
{
/// The preview's steps, reachable.
struct WaterProbe : AdjustWaterShadersPreviewHandler
{
    using AdjustWaterShadersPreviewHandler::get_water_shader;
    using AdjustWaterShadersPreviewHandler::preview;
};

// Path that ChooseMapFile hands out, held in a global because the dialog hook is a plain function
// pointer and can't carry state. Empty acts as a cancelled dialog.
std::string gMapFile;
bool ChooseMapFile(const char*, const char*, bool, GFile& file)
{
    // A cancelled choice leaves the caller's file untouched.
    if (gMapFile.empty())
        return false;
    file = GFile(gMapFile.c_str());
    return true;
}

// Movie paths passed to the viewer hook, in call order. It outlives a single test, so a test that
// reads it clears it first.
std::vector<std::string> gWaterMovies;
void NoteWaterMovie(const char* path)
{
    gWaterMovies.emplace_back(path);
}

// Answer of the replacement example chooser. A test sets it before clicking the button that asks
// for an example.
int gExample = -1;
int ChooseExample(CWnd*)
{
    return gExample;
}

// Fixture that swaps the file and example dialogs for canned answers and can build a lake with a
// preview probe attached. The dialog hooks are process-wide, so the destructor has to put them
// back for later tests.
struct WaterPages : editorpages::EditorPages
{
    WaterPages()
    {
        chooseBefore = GStandardDialog::ChooseFile;
        GStandardDialog::ChooseFile = &ChooseMapFile;
        exampleBefore = WaterRefraction::SetExampleChooser(&ChooseExample);
    }
    ~WaterPages() override
    {
        // The player is dropped before the preview window goes, so none stays installed that might
        // still draw into it.
        CAnimationPlayer::SetAnimationPlayer(nullptr);
        if (GProjection* frame = AdjustWaterShadersPreviewHandler::get_preview_window())
            frame->DestroyWindow();
        // Destroying the frame does not rely on the handler forgetting it: the static pointer is
        // cleared here, so the next test starts with no preview open.
        AdjustWaterShadersPreviewHandler::set_preview_window(nullptr);
        GStandardDialog::ChooseFile = chooseBefore;
        WaterRefraction::SetExampleChooser(exampleBefore);
    }
    /// A lake of the creation command: its surface, its shore line under
    /// the preview probe, the water of its area.
    bool MakeLake()
    {
        if (!(new CreateLakeCommand)->DoCreate(nullptr, nullptr))
            return false;
        // Relies on the lake's surface being the first object in the scene, so call MakeLake
        // before inserting anything else. If the object is of another class, surface is null and
        // the result is false.
        surface = g_cast<RenderableMesh>(G3D_Object::Scene()->at(0));
        // There is no break, so with several lines on the mesh the last one becomes the shore.
        for (long i = 0; surface && i < surface->getCount(); ++i)
            if (auto* line = g_cast<AbstractLineOnMesh>(surface->at(i)))
                shore = line;
        water = shore ? WaterOf(*shore->get_area()) : nullptr;
        shoreNode.set_object(shore);
        // The probe is given no object of its own. Its parent node, which holds the shore line, is
        // its one link to the lake.
        probe.set_parent(&shoreNode);
        return water != nullptr;
    }
    // First water shader in the material of the area's first contents. Null when those contents
    // are not flora, have no material, or the material holds no water.
    static WaterShader* WaterOf(const Area& area)
    {
        auto* flora = g_cast<FloraContents>(area.get_contents(0));
        Shader* material = flora ? flora->get_material() : nullptr;
        for (long k = 0; material && k < material->getCount(); ++k)
            if (auto* water = g_cast<WaterShader>(material->at(k)))
                return water;
        return nullptr;
    }
    // The same walk as WaterOf, looking for the ripples shader among the material's children.
    static RipplesShader* RipplesOf(const Area& area)
    {
        auto* flora = g_cast<FloraContents>(area.get_contents(0));
        Shader* material = flora ? flora->get_material() : nullptr;
        for (long k = 0; material && k < material->getCount(); ++k)
            if (auto* ripples = g_cast<RipplesShader>(material->at(k)))
                return ripples;
        return nullptr;
    }
    // View port of the open preview, or null while none is open. It is looked up again at each
    // call because a preview can open or close between steps.
    static WorldViewPort* Port()
    {
        GProjection* frame = AdjustWaterShadersPreviewHandler::get_preview_window();
        return frame ? frame->get_viewport() : nullptr;
    }
    /// The pixels of the stored background that are the cube's red.
    static long RedInBackground()
    {
        WorldViewPort* port = Port();
        // With no preview or no stored map the count is 0, the same as for a map without red.
        // Tests therefore first assert a count above 0 before they rely on a 0.
        const PixelMap* map = port ? port->get_background_map() : nullptr;
        long count = 0;
        for (int y = 0; map && y < map->get_height(); ++y)
            for (int x = 0; x < map->get_width(); ++x)
            {
                const RGB_Color c = map->get_pixel(x, y);
                // The comparison adds 1 or 0. The limits leave room for shading: (180, 20, 20)
                // still counts as red, while the recoloured cube's (0, 0, 255) does not.
                count += c.red > 150 && c.green < 80 && c.blue < 80;
            }
        return count;
    }
    // Shifts the preview camera along x by the given distance. A preview must be open, since
    // Port() is dereferenced, and the caller asks for the redraw itself.
    static void MoveCamera(double by)
    {
        CameraParameters_Info camera = Port()->getCameraInfo();
        camera.position.x += by;
        Port()->setCameraInfo(camera);
    }
    /// The colour of a pixel of the window as painted.
    static RGB_Color Painted(CWnd& window, int x, int y)
    {
        // Pending paints are flushed first, so the capture shows the finished window and not an
        // older state.
        MrvPaintPendingWindows();
        HBITMAP shot = MrvCaptureWindow(window.m_hWnd);
        DIBSECTION ds{};
        // Returned when the capture fails or the point lies outside it. No test expects (1, 2, 3),
        // so such a failure shows up as a colour mismatch.
        RGB_Color colour(1, 2, 3);
        if (shot && GetObject(shot, sizeof ds, &ds) && ds.dsBm.bmBitsPixel == 32 &&
            x < ds.dsBm.bmWidth && y < ds.dsBm.bmHeight)
        {
            // Rows are bmWidthBytes apart and pixels 4 bytes wide: with a row of 400 bytes, pixel
            // (10, 2) starts at 2 * 400 + 10 * 4 = 840. The bytes lie in the order blue, green,
            // red, hence the reversed indices below.
            const auto* p = static_cast<const unsigned char*>(ds.dsBm.bmBits) +
                            size_t(y) * ds.dsBm.bmWidthBytes + size_t(x) * 4;
            colour = RGB_Color(p[2], p[1], p[0]);
        }
        // The bitmap belongs to this function, so it is freed even when its format or size was
        // refused above.
        if (shot)
            DeleteObject(shot);
        return colour;
    }

    // These three point into the scene's lake and stay null until MakeLake has found them. The
    // fixture does not delete them.
    RenderableMesh* surface = nullptr;
    AbstractLineOnMesh* shore = nullptr;
    WaterShader* water = nullptr;
    GEditorHandler shoreNode;
    // Declared after shoreNode, its parent, and therefore destroyed before it.
    WaterProbe probe;
    mrvtest::ScratchFolder scratch{"mrv_water_pages"};
    bool (*chooseBefore)(const char*, const char*, bool, GFile&) = nullptr;
    WaterRefraction::ExampleChooser exampleBefore = nullptr;
};

/// Every pixel of the map.
std::vector<RGB_Color> MapPixels(const PixelMap* map)
{
    // Pixels are listed row by row from the top index, so equal lists of equally sized maps mean
    // equal pictures. A null map gives an empty list.
    std::vector<RGB_Color> out;
    for (int y = 0; map && y < map->get_height(); ++y)
        for (int x = 0; x < map->get_width(); ++x)
            out.push_back(map->get_pixel(x, y));
    return out;
}
} // namespace

TEST_F(WaterPages, ThePreviewOpensWhenAskedAndRendersTheSceneAgainOnlyAfterTheCameraMoved)
{
    ASSERT_TRUE(MakeLake());
    auto* cube = new Cube(GBox(Vector3D(-100, -100, 0), Vector3D(200, 0, 0), Vector3D(0, 200, 0),
                               Vector3D(0, 0, 200)));
    // The shader is kept at hand so the cube can change colour later without the camera moving,
    // which separates a redraw of the water from a redraw of the scene.
    auto* red = new ConstantColorShader(RGB_Color(255, 0, 0));
    cube->attach_shader(red);
    G3D_Object::Scene()->insert(cube);

    // A call with false opens no window, yet the water and its mesh can already be looked up.
    probe.preview(false);
    EXPECT_EQ(AdjustWaterShadersPreviewHandler::get_preview_window(), nullptr);
    EXPECT_EQ(probe.get_water_shader(), water);
    EXPECT_EQ(probe.previewed_mesh(), surface);

    probe.preview(true);
    WorldViewPort* port = Port();
    ASSERT_NE(port, nullptr);
    CRect client;
    port->GetClientRect(&client);
    EXPECT_EQ(client.Width(), AdjustWaterShadersPreviewHandler::kPreviewWidth);
    EXPECT_EQ(client.Height(), AdjustWaterShadersPreviewHandler::kPreviewHeight);
    const long shown = RedInBackground();
    ASSERT_GT(shown, 0) << "the cube is in the stored background";

    // The cube turns blue: the water alone is drawn, over the red cube.
    red->set_color(RGB_Color(0, 0, 255));
    probe.preview(false);
    // An unchanged count proves the scene was not rendered again: a fresh background would show
    // the cube blue.
    EXPECT_EQ(RedInBackground(), shown);
    // The tolerance for a moved camera is probed from both sides: a shift of 0.5e-6 keeps the
    // stored background, the further shift of 2e-6 replaces it.
    MoveCamera(0.5e-6);
    probe.preview(false);
    EXPECT_EQ(RedInBackground(), shown);
    MoveCamera(2e-6);
    probe.preview(false);
    EXPECT_EQ(RedInBackground(), 0);
}

TEST_F(WaterPages, ThePreviewShowsTheLastAreasWaterAndAPhotometryChangeRedrawsIt)
{
    ASSERT_TRUE(MakeLake());
    auto* second = new WaterShader;
    auto* contents = new FloraContents("Deep");
    contents->add_shader(second);
    auto* outline = new Polyangle(RGB_Color(255, 255, 255), 0);
    for (const Vector2D& corner :
         {Vector2D(0, 0), Vector2D(0, 0.5), Vector2D(0.5, 0.5), Vector2D(0.5, 0)})
        outline->add_point_data(corner);
    // The new area is added after the lake's own, so from here the lookup must give its shader
    // instead of the fixture's water.
    surface->get_areas_list()->insert_area(new Area(contents, outline));
    EXPECT_EQ(probe.get_water_shader(), second);

    // A photometry change redraws an open preview and opens none.
    EnvironmentPhotometryHandler photometry;
    photometry.set_parent(&shoreNode);
    // The page edits the lake's first water, not the shader the preview shows, so the redraw must
    // follow from the change itself.
    photometry.set_object(water);
    std::unique_ptr<PEPage> page(photometry.get_editor(&editor));
    ASSERT_NE(page, nullptr);
    // The page is filled from the shader first, so the ambient value typed next is the one
    // difference when get_data reads the page back.
    photometry.set_data(*page);
    page->SetDlgItemText(IDC_PHONG_AMBIENT, "0.5");
    ASSERT_TRUE(photometry.get_data(*page));
    EXPECT_FLOAT_EQ(water->GetKa(), 0.5f);
    EXPECT_EQ(AdjustWaterShadersPreviewHandler::get_preview_window(), nullptr);
    probe.preview(true);
    ASSERT_NE(Port(), nullptr);
    PixelMap* picture = Port()->get_picture(false);
    ASSERT_NE(picture, nullptr);
    const RGB_Color marker(255, 0, 255);
    // A magenta pixel is planted in the finished picture. A redraw paints over it, so its absence
    // afterwards proves the picture was rendered again.
    picture->set_pixel(0, 0, marker);
    // This differs from the 0.5 already stored, so there is a real change to apply.
    page->SetDlgItemText(IDC_PHONG_AMBIENT, "0.25");
    ASSERT_TRUE(photometry.get_data(*page));
    // The picture is fetched anew because the redraw may have replaced the map that the earlier
    // pointer refers to.
    ASSERT_NE(Port()->get_picture(false), nullptr);
    EXPECT_NE(Port()->get_picture(false)->get_pixel(0, 0), marker);
    page->DestroyWindow();
}

TEST_F(WaterPages, TheWaterNodeHoldsItsChildrenAndTheRipplesPageItsUnits)
{
    GString names;
    // Node texts come from the names table, so it is loaded before the node is built and its texts
    // are compared.
    ASSERT_TRUE(names.loadString(g_hAppModule, IDS_NAMES_TABLE_SHADER_PAGES));
    NamesMapper::Initialize(CString(names.c_str()));
    WaterShader shader;
    GEditorHandler* node = Show(shader, WaterShaderHandler::gMetaClass_);
    ASSERT_NE(node, nullptr);
    GEditorHandlerCollection* children = node->get_subnodes();
    ASSERT_NE(children, nullptr);
    ASSERT_EQ(children->getCount(), 4);
    EXPECT_EQ(children->at(0)->getMetaClass(), &EnvironmentPhotometryHandler::gMetaClass_);
    EXPECT_EQ(children->at(1)->getMetaClass(), &EnvironmentExcludeObjectsHandler::gMetaClass_);
    // The null entry skips the text check for the second child, which is identified by its class
    // alone.
    const char* texts[] = {"Phong Photometry", nullptr, "Refraction", "Colors"};
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ(children->at(i)->get_object(), &shader) << i;
        if (texts[i])
            EXPECT_STREQ((const char*)children->at(i)->get_node_text(), texts[i]);
    }
    EXPECT_STREQ((const char*)node->get_node_text(), "Water");
    // Rebuilt three times and closed: each child freed once.
    for (int i = 0; i < 3; ++i)
        node->fill_subnodes();
    ASSERT_EQ(node->get_subnodes()->getCount(), 4);

    RipplesShader ripples;
    ASSERT_NE(Show(ripples, RipplesEditorHandler::gMetaClass_), nullptr);
    EXPECT_DOUBLE_EQ(Number(IDC_RIPPLES_PERIOD), 37.5);
    // Each row types a value in the page's units and reads back what the shader stores: a period
    // of 15 becomes velocity 1, an amplitude of 2 becomes 0.0002, a length of 4 becomes 0.004.
    // Seeds are cut toward zero, so -3.7 gives -3 and not -4, and 1e30 stops at LONG_MAX, since
    // converting an out-of-range double to long is undefined.
    const struct
    {
        unsigned id;
        const char* typed;
        // Lambdas without captures convert to this plain function pointer.
        double (*stored)(const RipplesShader&);
        double expected;
    } entries[] = {
        {IDC_RIPPLES_PERIOD, "15", [](const RipplesShader& r) { return r.get_velocity(); }, 1.0},
        {IDC_RIPPLES_AMPLITUDE, "2", [](const RipplesShader& r) { return r.get_magnitude(); },
         0.0002},
        {IDC_RIPPLES_LENGTH, "4", [](const RipplesShader& r) { return r.get_length(); }, 0.004},
        {IDC_RIPPLES_SEED, "12.9", [](const RipplesShader& r) { return double(r.get_seed()); }, 12},
        {IDC_RIPPLES_SEED, "-3.7", [](const RipplesShader& r) { return double(r.get_seed()); }, -3},
        {IDC_RIPPLES_SEED, "1e30", [](const RipplesShader& r) { return double(r.get_seed()); },
         double(LONG_MAX)},
    };
    for (const auto& e : entries)
    {
        EXPECT_TRUE(Enter(e.id, e.typed)) << e.typed;
        EXPECT_DOUBLE_EQ(e.stored(ripples), e.expected) << e.typed;
    }
    // A period of 0 would divide by zero: refused.
    const int steps = Steps();
    // Reset so that the count below covers just the prompts raised by the refused entry.
    Prompts() = 0;
    EXPECT_FALSE(Enter(IDC_RIPPLES_PERIOD, "0"));
    EXPECT_GE(Prompts(), 1);
    EXPECT_EQ(Steps(), steps);
    // Still the velocity that the first table row stored with a period of 15.
    EXPECT_DOUBLE_EQ(ripples.get_velocity(), 1.0);
}

TEST_F(WaterPages, DiamondIsATypedEntryAndTheGradientRunsFromSurfaceToDeep)
{
    WaterShader shader;
    ASSERT_NE(Show(shader, WaterRefractionHandler::gMetaClass_), nullptr);
    gExample = 1;
    Click(IDC_REFRACTION_SAMPLES);
    // FromHandlePermanent returns the control object the page itself attached. A temporary wrapper
    // would be a bare CWnd and the cast to the edit class would fail.
    auto* edit = dynamic_cast<GNumEditCtrl*>(
        CWnd::FromHandlePermanent(Control(IDC_REFRACTION_VALUE)->m_hWnd));
    ASSERT_NE(edit, nullptr);
    EXPECT_NEAR(Number(IDC_REFRACTION_VALUE), 2.417, 1e-9);
    EXPECT_TRUE(edit->is_modified());
    // Choosing an example fills the edit and marks it modified, but the shader keeps its 4/3 until
    // the edit's command is executed, as for a typed number.
    EXPECT_FLOAT_EQ(shader.GetCRefraction(), 4.0f / 3.0f);
    EXPECT_TRUE(edit->execute_command(false));
    EXPECT_FLOAT_EQ(shader.GetCRefraction(), 2.417f);
    EXPECT_FALSE(edit->is_modified());

    // The colours are set before the page is shown, so its first paint already uses them.
    shader.SetWaterSurfaceColor(RGB_Color(200, 180, 40));
    shader.SetWaterDeepColor(RGB_Color(10, 30, 90));
    ASSERT_NE(Show(shader, WaterColorHandler::gMetaClass_), nullptr);
    auto* colours = dynamic_cast<WaterColors*>(Page());
    ASSERT_NE(colours, nullptr);
    CRect area;
    colours->gradient().GetClientRect(&area);
    // Guards the two samples below: with more than two rows, the first and last rows are different
    // ones.
    ASSERT_GT(area.Height(), 2);
    EXPECT_EQ(Painted(colours->gradient(), area.Width() / 2, 0), RGB_Color(200, 180, 40));
    EXPECT_EQ(Painted(colours->gradient(), area.Width() / 2, area.Height() - 1),
              RGB_Color(10, 30, 90));

    TrackServiceCollection items;
    editor.get_current_handler()->map_tracks_to_dividers(&items);
    // The three channels of a colour are separate named curves over one shared track, so each
    // colour's track is expected three times. Water Depth has a track to itself.
    const struct
    {
        const char* name;
        GAnimationTrack* track;
    } expected[] = {{"Surface Red", &shader.surface_color_track()},
                    {"Surface Green", &shader.surface_color_track()},
                    {"Surface Blue", &shader.surface_color_track()},
                    {"Deep Red", &shader.deep_color_track()},
                    {"Deep Green", &shader.deep_color_track()},
                    {"Deep Blue", &shader.deep_color_track()},
                    {"Water Depth", &shader.depth_track()}};
    // Checked before the loop, because the item index is also used on the expected table.
    ASSERT_EQ(items.getCount(), long(std::size(expected)));
    for (long i = 0; i < items.getCount(); ++i)
    {
        EXPECT_STREQ((const char*)items.at(i)->get_name(), expected[i].name);
        EXPECT_EQ(items.at(i)->get_track(), expected[i].track) << expected[i].name;
    }
}

TEST_F(WaterPages, AMapSavedLoadsBackAndOnlyALoadedMapCanBeSaved)
{
    EnvironMapShader shader;
    shader.SetType(EnvironMapShader::CubeMap);
    for (int face = 0; face < EnvironMapShader::kFaces; ++face)
    {
        auto* picture = new PixelMap(8, 8, AbstractImage::RGB);
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x)
                picture->set_pixel(x, y,
                                   RGB_Color(static_cast<unsigned char>(face * 40),
                                             static_cast<unsigned char>(x * 30),
                                             static_cast<unsigned char>(y * 30)));
        shader.SetFace(face, picture);
    }
    gMapFile = scratch.path() + "/lake.cub";
    ASSERT_NE(Show(shader, EnvironmentMapHandler::gMetaClass_), nullptr);
    ASSERT_TRUE(Enabled(IDC_ENV_SAVE_MAP));
    Click(IDC_ENV_SAVE_MAP);
    ASSERT_TRUE(GFile(gMapFile.c_str()).exists());

    EnvironMapShader loaded;
    loaded.SetType(EnvironMapShader::CubeMap);
    ASSERT_NE(Show(loaded, EnvironmentMapHandler::gMetaClass_), nullptr);
    EXPECT_FALSE(Enabled(IDC_ENV_SAVE_MAP));
    const std::string saved = gMapFile;
    // The chooser accepts this path, but no such file exists. The failed load must leave Save
    // greyed.
    gMapFile = scratch.path() + "/missing.cub";
    Click(IDC_ENV_LOAD_MAP);
    EXPECT_FALSE(Enabled(IDC_ENV_SAVE_MAP));
    gMapFile = saved;
    // Taken after the failed attempt, so the later comparison shows that a successful load adds no
    // step.
    const int steps = Steps();
    Click(IDC_ENV_LOAD_MAP);
    EXPECT_TRUE(Enabled(IDC_ENV_SAVE_MAP));
    EXPECT_EQ(Checked(IDC_ENV_NEVER), BST_CHECKED);
    EXPECT_EQ(Steps(), steps);
    // The source faces hold 64 pixels each, so a face that failed to load gives an empty list and
    // can't pass as equal.
    for (int face = 0; face < EnvironMapShader::kFaces; ++face)
        EXPECT_EQ(MapPixels(loaded.GetFace(face)), MapPixels(shader.GetFace(face))) << face;
}

TEST_F(WaterPages, TheRipplesPreviewRendersTheStillPreviewFirstThenPlaysIntoAMovie)
{
    ASSERT_TRUE(MakeLake());
    RipplesShader* ripples = RipplesOf(*shore->get_area());
    ASSERT_NE(ripples, nullptr);
    // Copied into a string at once, since the pointer from getenv may not survive the change of
    // the variable.
    const std::string oldTemp = getenv("TMPDIR") ? getenv("TMPDIR") : "";
    SetEnvironmentVariableA("TMPDIR", scratch.path().c_str());
    gWaterMovies.clear();
    CAnimatedPreviewPlayer::SetMovieViewer(&NoteWaterMovie);

    RipplesEditorHandler node;
    node.set_parent(&shoreNode);
    node.set_object(ripples);
    node.OnPePreview();
    ASSERT_NE(Port(), nullptr);
    // The background is there as soon as OnPePreview returns, before any message is pumped for the
    // player.
    EXPECT_NE(Port()->get_background_map(), nullptr);
    RipplesPreviewPlayer* player = nullptr;
    // The player advances while messages are dispatched, so the test pumps them until frame 2 is
    // reached. The cast gives null until a ripples player is installed, which keeps the wait
    // going.
    const bool played = mrvtest::PumpMessagesUntil(
        [&]
        {
            player = dynamic_cast<RipplesPreviewPlayer*>(CAnimationPlayer::GetAnimationPlayer());
            return player && player->frame() >= 2;
        });
    ASSERT_TRUE(played);
    // The ripples' own time is switched off while the preview plays, and must be back on once the
    // run is stopped.
    EXPECT_FALSE(ripples->get_own_time());
    EXPECT_TRUE(player->recording());
    CAnimationPlayer::StopRun();
    ASSERT_FALSE(CAnimationPlayer::IsRunning());
    EXPECT_TRUE(ripples->get_own_time());
    const int recorded = player->recorded_frames();
    // Frames count from 0: stopped at frame 2, the run has recorded three.
    EXPECT_EQ(recorded, player->frame() + 1);
    // The path is read while TMPDIR still names the scratch folder.
    const std::string movie = CAnimatedPreviewPlayer::MoviePath().c_str();
    CAnimatedPreviewPlayer::SetMovieViewer(nullptr);
    // A null value removes the variable.
    SetEnvironmentVariableA("TMPDIR", oldTemp.empty() ? nullptr : oldTemp.c_str());
    // Comparing the whole list also proves that the viewer was called exactly once.
    EXPECT_EQ(gWaterMovies, std::vector<std::string>{movie});

    const std::string ffprobe = mrvtest::FindTool("ffprobe");
    if (ffprobe.empty())
        MRV_SKIP_UNLESS_CI("ffprobe is not installed");
    std::string out;
    // With -count_frames the tool decodes the video stream and prints how many frames it read, a
    // count independent of the player's own.
    ASSERT_TRUE(mrvtest::RunCommand(mrvtest::QuoteArgument(ffprobe) +
                                        " -v error -count_frames -select_streams v:0"
                                        " -show_entries stream=nb_read_frames -of csv=p=0 " +
                                        mrvtest::QuoteArgument(movie),
                                    &out));
    // stoi stops at the first character that is not a digit, so the newline after the number does
    // no harm.
    EXPECT_EQ(std::stoi(out), recorded);
}

TEST_F(WaterPages, TheGrassPreviewPlaysTheWindsLocalTimeWhileItsGlobalTimeIsOff)
{
    MeadowContents meadow;
    // A wind is supplied if the meadow comes without one, since the player and the checks below
    // need it.
    if (!meadow.get_grass().get_wind())
        meadow.get_grass().set_wind(new WindInTheGrass);
    WindInTheGrass* wind = meadow.get_grass().get_wind();
    // The starting state is pinned down, so the switch seen during the run is the player's doing
    // and the one after StopRun is its restoring.
    ASSERT_TRUE(wind->uses_global_time());
    // A movie the run may record goes to the scratch folder.
    const std::string oldTemp = getenv("TMPDIR") ? getenv("TMPDIR") : "";
    SetEnvironmentVariableA("TMPDIR", scratch.path().c_str());
    GProjection* window = GEditorHandler::GetPreviewWnd(1);
    ASSERT_NE(window, nullptr);
    auto* player = new BlowingGrassPreviewPlayer(&meadow, wind, window);
    player->start();
    ASSERT_TRUE(mrvtest::PumpMessagesUntil([&] { return player->frame() >= 2; }));
    EXPECT_FALSE(wind->uses_global_time());
    CAnimationPlayer::StopRun();
    ASSERT_FALSE(CAnimationPlayer::IsRunning());
    EXPECT_TRUE(wind->uses_global_time());
    // The local time followed the frames (no controller: scale 1, shift 0).
    EXPECT_EQ(wind->local_time_value(), double(player->frame()));
    window->DestroyWindow();
    SetEnvironmentVariableA("TMPDIR", oldTemp.empty() ? nullptr : oldTemp.c_str());
}
