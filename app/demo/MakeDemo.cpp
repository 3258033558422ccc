// Makes the demo project and its render job from the project's own classes:
// a hilly height-field terrain with two painted areas, grass (a noise
// deviation that follows the height: green meadows low, brown and pale rock
// up the hills) and, south-east of the middle, grey rock with a soft border, under
// a sky with clouds, three coloured blocks (polygon meshes, which the final
// rendering draws) casting shadows through the sun's shadow map, a fog that
// hides the far terrain in haze, a few small trees of stumps and leaves
// standing on the grass, and a camera marked for final rendering that flies
// over them, 320 x 240, JPEG when the codec is there, else BMP.
//
//   morvane_demo FOLDER [FRAMES [WIDTHxHEIGHT]]
//
// writes FOLDER/demo.mrv, FOLDER/demo.job (frames 1 to FRAMES, 4 by
// default; the project named relative to the job) and makes FOLDER/frames/,
// where the pictures go. A smaller picture size serves tests whose job is
// the frames' order, not their look.
#include "animation/GVector3DAnimation.h"
#include "app/demo/DemoBlock.h"
#include "app/shell/CMRVScene.h"
#include "base/GDynamicLinkLibrary.h"
#include "base/GException.h"
#include "base/GFile.h"
#include "base/pstream.h"
#include "image/BMPReaderWriter.h"
#include "image/ColorCollections.h"
#include "image/ImageReaderWriter.h"
#include "math/Matrix3D.h"
#include "platform/fileapi.h"
#include "platform/module.h"
#include "scene3d/areas/Area.h"
#include "scene3d/areas/AreaEditBehaviour.h"
#include "scene3d/areas/FloraContents.h"
#include "scene3d/cameras/Camera.h"
#include "scene3d/cameras/CameraOutputFormat.h"
#include "scene3d/document/JobFile.h"
#include "scene3d/lights/ShadowMap.h"
#include "scene3d/lights/UniformLightSource3D.h"
#include "scene3d/lines/GPolyline.h"
#include "scene3d/meshes/MaterialsTable.h"
#include "scene3d/meshes/MeshAreaHooks.h"
#include "scene3d/meshes/poly/PolyMesh.h"
#include "scene3d/meshes/water/WaterSurface.h"
#include "scene3d/shaders/ColorDeviation.h"
#include "scene3d/shaders/EnvironMapShader.h"
#include "scene3d/shaders/FogShaders.h"
#include "scene3d/shaders/NewNoiseData.h"
#include "scene3d/shaders/NoiseFunction.h"
#include "scene3d/shaders/NoisyShaders.h"
#include "scene3d/shaders/StockShaders.h"
#include "scene3d/sky/NewSkyWithClouds.h"
#include "scene3d/terrain/ZMatrix.h"
#include "scene3d/vegetation/CellSuite.h"
#include "scene3d/vegetation/HermitLeaf.h"
#include "scene3d/vegetation/JumpCell.h"
#include "scene3d/vegetation/Plant.h"
#include "scene3d/vegetation/StumpCell.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <numbers>

namespace
{
/// The program's folder, with its separator.
GString ProgramFolder()
{
    char path[260] = {0};
    ::GetModuleFileNameA(nullptr, path, sizeof path);
    return GFile(path).get_directory();
}

/// The height of the ground's hills at (x, y).
double GroundHeight(double x, double y)
{
    const auto hill = [x, y](double cx, double cy, double height, double spread)
    { return height * std::exp(-((x - cx) * (x - cx) + (y - cy) * (y - cy)) / spread); };
    // A hill among the blocks, two higher ones in the distance and gentle
    // ripples that fade away from the middle, none below height 0 (there
    // the height map shows water).
    return hill(10, 5, 9, 500) + hill(80, 75, 22, 1800) + hill(-40, 95, 16, 1400) +
           (1 + std::sin(x / 9) * std::cos(y / 11)) * std::exp(-(x * x + y * y) / 6000);
}

/// The camera's picture unless another size is asked for.
constexpr int kPictureWidth = 320, kPictureHeight = 240;

/// The terrain's grid: 2^7 + 1 nodes a side over 256 x 256 around the
/// origin, so that its far edge is lost in the fog.
constexpr unsigned short kGroundPower = 7;
constexpr float kGroundSize = 256;

/// Paints the ground: its material becomes the contents of the area
/// "Grass" over the whole chart; the area "Rock" south-east of the middle holds
/// grey rock that fades into the grass over a fifth of its width.
void PaintAreas(ZMatrix* ground)
{
    MeshAreaHooks::convert_into_areaeditable(ground);
    AreaCollection* areas = AreaEditBehaviour::Of(ground)->get_areas();
    Area* grass = areas->area_at(0);
    grass->set_name("Grass");
    if (G3D_Object* line = grass->get_area_boundary())
        line->set_label(grass->get_name().c_str());
    auto* rockMaterial = new Shader(Shader::MaterialShader, "Rock");
    rockMaterial->insert(new ConstantColorShader(RGB_Color(150, 144, 136)));
    rockMaterial->insert(new PhongPhotometricShader(0.8f, 0.6f, 0.1f, 12.0f));
    auto* rock = new FloraContents("Rock");
    Shader* empty = rock->get_material();
    rock->set_material(rockMaterial);
    GStreamable::destroy(empty);
    auto* region = new Polyangle(RGB_Color(255, 255, 255), 0);
    for (const Vector2D& p : {Vector2D(0.45, 0.25), Vector2D(0.66, 0.3), Vector2D(0.64, 0.45),
                              Vector2D(0.5, 0.48), Vector2D(0.42, 0.38)})
        region->add_point_data(p);
    auto* area = new Area(rock, region);
    area->set_name("Rock");
    area->set_area_transition_rate(0.2);
    areas->insert_area(area);
    MeshAreaHooks::make_area_boundary(ground, area);
}

/// A height-field terrain of gentle hills. Its heights are the ones set
/// here: the terrain is told never to rebuild them from skeleton lines.
ZMatrix* MakeGround()
{
    const int n = (1 << kGroundPower) + 1;
    const float step = kGroundSize / float(n - 1);
    auto* ground = new ZMatrix(kGroundPower, -kGroundSize / 2, -kGroundSize / 2, step, step);
    ground->set_option_rebuild_skin(0);
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j)
        {
            const double x = -kGroundSize / 2 + i * step, y = -kGroundSize / 2 + j * step;
            ground->set(i, j, float(GroundHeight(x, y)));
        }
    ground->set_label("Ground");
    // Its colour: a 3-D noise that changes fast with the height and slowly
    // across the land, through a gradient from meadow green to brown earth
    // and pale rock.
    auto* colours = new NoisyTexture3D("Terrain colours");
    NewColorDeviation2D* deviation = colours->get_deviation();
    OrderedColorCollection& gradient = *deviation->get_color_data();
    gradient.free_all();
    gradient.insert(new OrderedColor(RGB_Color(96, 150, 60), 0.0));
    gradient.insert(new OrderedColor(RGB_Color(70, 118, 48), 0.3));
    gradient.insert(new OrderedColor(RGB_Color(140, 118, 72), 0.6));
    gradient.insert(new OrderedColor(RGB_Color(206, 200, 188), 1.0));
    if (auto* noise = dynamic_cast<NewNoiseData3D*>(deviation->get_noise_data()->get_parameters()))
    {
        noise->m_x_frequency = noise->m_y_frequency = 0.04f;
        noise->m_z_frequency = 0.12f;
        noise->m_octaves = 3;
    }
    ground->attach(colours);
    ground->attach(new PhongPhotometricShader(0.8f, 0.6f, 0.05f, 8.0f));
    PaintAreas(ground);
    return ground;
}

/// A block standing on the ground at (x, y), w wide and h high.
PolyMesh* MakeBlock(const char* label, double x, double y, double w, double h,
                    const RGB_Color& color, const RGB_Color& lines)
{
    // Sunk a little, so that no gap shows on a slope.
    return demo::MakeBlock(label, x, y, GroundHeight(x, y) - 1, w, h, color, lines);
}

/// The lake: a square of water in the dip south-west of the middle hill,
/// a little above the ground there, so that the rising ground towards the
/// hill and the red block makes its shore. Its water mirrors them and the
/// sky in a plane map made for every frame, over a faint colour of its own.
constexpr unsigned short kLakePower = 4;
constexpr float kLakeSize = 24.0f;
const Vector3D kLakeCentre(-28, -18, 1.3);
/// The water's own colour, faint under the mirrored scene.
const RGB_Color kLakeColour(60, 90, 120);
constexpr float kLakeAmbient = 0.15f, kLakeMirror = 0.85f;

WaterSurface* MakeLake()
{
    auto* lake = new WaterSurface("Lake", kLakePower, kLakeSize);
    lake->set_loc_matr(Matrix3D::shift(kLakeCentre));
    lake->attach(new ConstantColorShader(kLakeColour));
    auto* mirror = new EnvironMapShader;
    mirror->SetType(EnvironMapShader::PlaneMap);
    mirror->SetGenerate(EnvironMapShader::EveryFrame);
    mirror->SetKa(kLakeAmbient);
    mirror->SetKd(0);
    mirror->SetKs(kLakeMirror);
    lake->attach(mirror);
    return lake;
}

/// The trees: a trunk of stumps tapering upwards, a branch on each of its
/// upper stumps turning round the trunk, leaves in a crown on the branches
/// and at the top. Sizes in scene units; the materials by their index.
constexpr int kTrunkStumps = 4;
constexpr double kTrunkLength = 1.8, kTrunkFoot = 0.45, kTrunkTaper = 0.75;
constexpr double kBranchLength = 1.5, kBranchRadius = 0.14, kBranchRise = 0.6;
constexpr int kLeavesPerBranch = 12, kLeavesAtTop = 16;
constexpr double kLeafSize = 2.2;
constexpr int32_t kBarkMaterial = 0, kLeafMaterial = 1;

/// A cell's frame: X along the direction (unit), Y and Z across it,
/// `radius` long.
CellData TreeFrame(const Vector3D& along, double radius, int32_t material)
{
    const Vector3D x = along.normalized();
    const Vector3D side = std::fabs(x.z) > 0.99 ? Vector3D(1, 0, 0) : Vector3D(0, 0, 1) * x;
    const Vector3D y = side.normalized();
    CellData d;
    d.axes.x = x;
    d.axes.y = y * radius;
    d.axes.z = (x * y).normalized() * radius;
    d.rest_axes = d.axes;
    d.material = material;
    return d;
}

/// The direction at azimuth `a` and elevation `e`, in radians.
Vector3D TreeDirection(double a, double e)
{
    return Vector3D(std::cos(e) * std::cos(a), std::cos(e) * std::sin(a), std::sin(e));
}

/// `count` leaves from the end of the branch before, spread round it, each
/// on a branch of its own carried by a jump of no length.
void TreeLeaves(CellSuite& suite, double azimuth, double elevation, int count)
{
    for (int i = 0; i < count; ++i)
    {
        const double a = azimuth + 2 * std::numbers::pi * i / count;
        const double e = elevation + 0.35 * std::sin(3.0 * i);
        const Vector3D along = TreeDirection(a, e), side(-std::sin(a), std::cos(a), 0);
        CellData d;
        d.axes.x = along * kLeafSize;
        d.axes.y = side * kLeafSize;
        d.axes.z = (along * side).normalized();
        d.rest_axes = d.axes;
        d.material = kLeafMaterial;
        auto* leaf = new HermitLeaf(d);
        leaf->Tx = 1, leaf->Vox = leaf->Vtx = 1, leaf->Woy = 1.2f, leaf->Wty = -1.2f;
        auto* carrier = new JumpCell(CellData(), 0);
        carrier->branch = new CellSuite;
        carrier->branch->insert(leaf);
        suite.insert(carrier);
    }
}

/// A material of one colour, lit as the blocks are.
Shader* TreeMaterial(const char* name, const RGB_Color& colour)
{
    auto* s = new Shader(Shader::MaterialShader, name);
    s->insert(new ConstantColorShader(colour));
    s->insert(new PhongPhotometricShader(0.7f, 0.7f, 0.1f, 8.0f));
    return s;
}

/// A small tree about 7 high standing on the ground at (x, y), turned by
/// `turn` radians.
Plant* MakeTree(const char* label, double x, double y, double turn)
{
    auto* plant = new Plant;
    plant->set_label(label);
    auto* table = new MaterialsTable;
    table->insert(TreeMaterial("Bark", RGB_Color(110, 80, 55)));
    table->insert(TreeMaterial("Leaves", RGB_Color(70, 150, 50)));
    plant->set_materials(table);
    plant->root = new CellSuite;
    double radius = kTrunkFoot;
    for (int i = 0; i < kTrunkStumps; ++i, radius *= kTrunkTaper)
    {
        auto* stump =
            new StumpCell(TreeFrame(Vector3D(0, 0, 1), radius, kBarkMaterial), kTrunkLength, 1);
        plant->root->insert(stump);
        if (i == 0)
            continue;
        const double a = turn + 2.1 * i;
        auto* branch = new CellSuite;
        branch->insert(
            new StumpCell(TreeFrame(TreeDirection(a, kBranchRise), kBranchRadius, kBarkMaterial),
                          kBranchLength, 1));
        TreeLeaves(*branch, a, kBranchRise, kLeavesPerBranch);
        stump->branch = branch;
    }
    TreeLeaves(*plant->root, turn, 1.0, kLeavesAtTop);
    // Its foot a little in the ground, so that no gap shows on a slope.
    plant->set_loc_matr(Matrix3D::shift(Vector3D(x, y, GroundHeight(x, y) - 0.2)));
    plant->need_rebuild_box(true);
    plant->prepare_cell_materials();
    return plant;
}

/// The camera's writer: JPEG when the codec module loads, else BMP.
AbstractImageReaderWriter* MakeWriter(const char*& extension)
{
    static std::unique_ptr<GDynamicLinkLibrary> codec(
        new GDynamicLinkLibrary(GFile(ProgramFolder().c_str(), "Jpegcodec.mxi").c_str()));
    if (codec->getHandle())
        if (AbstractImageReaderWriter* jpeg = AbstractImageReaderWriter::GetWriter(GFile("x.jpg")))
        {
            extension = ".jpg";
            return jpeg;
        }
    extension = ".bmp";
    return new BMPReaderWriter;
}
} // namespace

int main(int argc, char** argv)
{
    MrvInitModules();
    if (argc < 2)
    {
        std::fprintf(stderr, "usage: morvane_demo FOLDER [FRAMES [WIDTHxHEIGHT]]\n");
        return 2;
    }
    const long frames = argc > 2 ? std::strtol(argv[2], nullptr, 10) : 4;
    if (frames < 1 || frames > 10000)
    {
        std::fprintf(stderr, "morvane_demo: FRAMES must be 1 to 10000\n");
        return 2;
    }
    int width = kPictureWidth, height = kPictureHeight;
    if (argc > 3)
    {
        char rest = 0;
        if (std::sscanf(argv[3], "%dx%d%c", &width, &height, &rest) != 2 || width < 8 ||
            height < 8 || width > kPictureWidth * 8 || height > kPictureHeight * 8)
        {
            std::fprintf(stderr,
                         "morvane_demo: the picture size must be WIDTHxHEIGHT, 8x8 "
                         "to %dx%d\n",
                         kPictureWidth * 8, kPictureHeight * 8);
            return 2;
        }
    }
    GFile folder(argv[1]);
    folder.expand();
    ::CreateDirectoryA(folder.c_str(), nullptr);
    const GFile pictures(folder.c_str(), "frames");
    ::CreateDirectoryA(pictures.c_str(), nullptr);
    const GFile project(folder.c_str(), "demo.mrv"), jobPath(folder.c_str(), "demo.job");

    try
    {
        CMRVScene scene;
        scene.insert(MakeGround());
        scene.insert(MakeBlock("Red block", -15, -10, 8, 14, RGB_Color(200, 60, 40),
                               RGB_Color(255, 72, 56)));
        scene.insert(MakeBlock("Yellow block", 12, -18, 6, 9, RGB_Color(220, 190, 60),
                               RGB_Color(255, 232, 64)));
        scene.insert(MakeBlock("Blue block", 5, 20, 10, 6, RGB_Color(50, 90, 200),
                               RGB_Color(160, 176, 255)));
        scene.insert(MakeLake());
        // Small trees on the grass among the blocks and north of the lake.
        scene.insert(MakeTree("Tree 1", -4, -2, 0.0));
        scene.insert(MakeTree("Tree 2", 20, 0, 1.0));
        scene.insert(MakeTree("Tree 3", -32, 8, 2.0));
        scene.insert(MakeTree("Tree 4", -22, 16, 3.0));
        // Clouds low enough to show over the hills.
        scene.insert(new NewSkyWithClouds(1000.0f, 90.0f));
        // A fog whose haze is full 300 units away: the far terrain fades
        // into it; the sky, farther than 5000, keeps its colours.
        Shader::InsertGlobalShader(new FogShader(300.0, 5000.0, GFColor(0.78f, 0.82f, 0.88f)));
        scene.get_controller().setFrameRange(1, frames, false);
        // A warm parallel sun low in the east-north-east with a shadow
        // map: the blocks' shadows fall towards the camera. The ambient
        // light keeps the shaded sides readable.
        auto* sun = new UniformLightSource3D(UniformLightSource3D::Parallel, Vector3D(80, 40, 45),
                                             Vector3D(0, 0, 0), RGB_Color(255, 244, 220), 1.0);
        sun->set_label("Sun");
        sun->shadowOn(true);
        scene.insert(sun);
        // The sun's shadow map looks over the whole scene.
        if (auto* map = dynamic_cast<ShadowMap*>(sun->shadowMap(0)))
            map->initial_view(map->getProjector().getCameraInfo());
        scene.set_ambient_color(GFColor(0.3f, 0.33f, 0.38f));
        scene.set_background_color(GFColor(0.45f, 0.62f, 0.85f));

        auto* camera =
            new Camera(Vector3D(-70, -60, 35), Vector3D(0, 0, 14), 0, 0.9f, 0.1f, width, height);
        camera->set_label("Demo camera");
        const char* extension = ".bmp";
        CameraOutputFormatList outputs;
        auto* output = new CameraOutputFormat(MakeWriter(extension));
        output->set_filename(GFile(pictures.c_str(), (GString("demo") + extension).c_str()), false);
        outputs.insert(output);
        camera->set_output_formats(outputs);
        camera->set_output_overwrite(true);
        camera->set_viewport_rendering_type(5);
        // The camera flies along the ground from frame 1 to the last.
        camera->center_track().insert_key(
            new GVector3DAnimatableParameter(1, Vector3D(-70, -60, 35)));
        camera->center_track().insert_key(
            new GVector3DAnimatableParameter(frames, Vector3D(-40, -75, 25)));
        scene.insert(camera);

        ofpstream os(project.c_str(), IO_Write | IO_Create);
        // The pictures are named relative to the project.
        const CameraOutputFormat::ProjectFolder beside(folder.c_str());
        scene.save_desktop(os);
        os.flush();
        if (!os.good())
        {
            std::fprintf(stderr, "morvane_demo: %s can't be written\n", project.c_str());
            return 1;
        }
    }
    catch (const GLibraryException& e)
    {
        std::fprintf(stderr, "morvane_demo: %s\n", e.what());
        return 1;
    }

    ::DeleteFileA(jobPath.c_str());
    JobFile job;
    if (!job.open(jobPath, true))
    {
        std::fprintf(stderr, "morvane_demo: %s can't be made\n", jobPath.c_str());
        return 1;
    }
    job.set_desktop_file("demo.mrv");
    job.set_frame_range(1, frames, JobFileFrame::Free);
    const bool saved = job.save();
    job.close();
    if (!saved)
    {
        std::fprintf(stderr, "morvane_demo: %s can't be written\n", jobPath.c_str());
        return 1;
    }
    std::printf("%s\n%s\n%s\n", project.c_str(), jobPath.c_str(), pictures.c_str());
    return 0;
}
