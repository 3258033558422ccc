// Writes the stored-file fixture with today's classes: projects of every
// kind of scene object, a job file, depth-buffer streams. Runs only while
// MRV_WRITE_STORED names the folder (scripts/write-stored-files.sh); the
// comparison (StoredFilesTests.cpp) reads the committed files.
#include "scene3d/tests/SceneTestSupport.h"
#include "scene3d/tests/StoredFiles.h"

#include "animation/GDoubleAnimation.h"
#include "animation/GFColorAnimation.h"
#include "animation/GMatrix3DAnimation.h"
#include "animation/GVector3DAnimation.h"
#include "image/BMPReaderWriter.h"
#include "math/FMatrix.h"
#include "platform/program/TestSupport.h"
#include "render/Pyramidal_Z_Buffer.h"
#include "render/Z_Buffer.h"
#include "scene3d/ExternalObjectModifier.h"
#include "scene3d/SimpleObjects.h"
#include "scene3d/cameras/Camera.h"
#include "scene3d/cameras/CameraFocusEffectFilter.h"
#include "scene3d/cameras/CameraOutputFormat.h"
#include "scene3d/document/CScene.h"
#include "scene3d/document/JobFile.h"
#include "scene3d/filters/SceneFilters.h"
#include "scene3d/lights/ShadowMap.h"
#include "scene3d/lights/ShadowMaskCommon.h"
#include "scene3d/lights/SpotLightSource3D.h"
#include "scene3d/lights/UniformLightSource3D.h"
#include "scene3d/lines/BrokenLine3D.h"
#include "scene3d/lines/ProjectableBrokenLine3D.h"
#include "scene3d/meshes/BilinearMesh.h"
#include "scene3d/meshes/ProjectableMesh.h"
#include "scene3d/meshes/forests/Forester.h"
#include "scene3d/shaders/AdvancedTextureShader.h"
#include "scene3d/shaders/EnvironMapShader.h"
#include "scene3d/shaders/FogShaders.h"
#include "scene3d/shaders/Shader.h"
#include "scene3d/shaders/StockShaders.h"
#include "scene3d/sky/Clouds.h"
#include "scene3d/sky/NewSkyWithClouds.h"
#include "scene3d/terrain/MeshModifierShader.h"
#include "scene3d/terrain/ZMatrix.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
// The length is passed explicitly because the stream is binary and may hold zero bytes, at which a
// plain C string would end.
std::string StoredFilesWriterBytes(const ompstream& os)
{
    return std::string(os.buffer(), size_t(os.length()));
}

// Saves the document as it stands, together with the global shaders set at that moment, so it must
// run before those are cleared.
std::string StoredFilesWriterProject(CScene& doc)
{
    ompstream os;
    doc.save_desktop(os);
    return StoredFilesWriterBytes(os);
}

/// Keys on both placement tracks of an object, so that it moves.
void Animate(G3D_Object& o, double phase)
{
    // With a phase of 0.3, t is 0.3, 0.55 and 1.2 at frames 0, 25 and 90. The last key then turns
    // by 1.2, stretches x by 2.2 and places the object at (12, -3.6, 1.44).
    for (long f : {0L, 25L, 90L})
    {
        const double t = double(f) * 0.01 + phase;
        // The axis (0, 1, 0.5) is longer than 1, so it is normalized before it is used for the
        // rotation.
        o.get_rot_scale_track().insert_key(new GMatrix3DAnimatableParameter(
            f, Matrix3D::rot(Vector3D(0, 1, 0.5).normalized(), t) * Matrix3D::scale(1 + t, 1, 1)));
        o.get_position_track().insert_key(
            new GVector3DAnimatableParameter(f, Vector3D(10 * t, -3 * t, t * t)));
    }
}

/// A small renderable object for shaders: a flat bilinear sheet (the
/// renderable bases are not classes a record can name).
BilinearMesh* Sheet(const char* label, double z)
{
    // Four vertices make a unit square from (0, 0) to (1, 1) at height z.
    auto* sheet = new BilinearMesh(2, 2);
    for (unsigned short u = 0; u < 2; ++u)
        for (unsigned short v = 0; v < 2; ++v)
            sheet->set_vertex(u, v, Vector3D(u, v, z));
    // Called once all vertices are in place, because the triangles are built from them.
    sheet->collect_triangles();
    sheet->set_label(label);
    return sheet;
}

/// Groups two deep, simple objects, a renderable object, a modifier, every
/// scene filter, both colour tracks with keys, a frame range and the
/// scene's global shaders.
void Objects(CScene& doc)
{
    // The tree is Group, holding Inner and the box, with Inner holding the point and the line.
    // Only the outer group gets placement keys.
    auto* group = new G3D_Group;
    group->set_label("Group");
    group->set_loc_matr(Matrix3D::shift(Vector3D(5, 0, 0)));
    Animate(*group, 0.3);
    doc.insert(group);
    auto* inner = new G3D_Group;
    inner->set_label("Inner");
    group->insert_before(inner, nullptr);
    auto* point = new Point3D(Vector3D(0, 1, 0), RGB_Color(255, 0, 0));
    // The centre differs from the position (0, 1, 0), so a reader or writer that mixed up the two
    // would change the bytes.
    point->set_center(Vector3D(0.5, 1, 0));
    point->attach_modifier(new ExternalObjectModifier);
    inner->insert_before(point, nullptr);
    auto* line = new Line3D(Vector3D(0, 0, 0), Vector3D(1, 1, 1), RGB_Color(0, 255, 0));
    // Only the second end has a key, so the line's record covers a filled track and an empty one.
    line->get_v1_track().insert_key(new GVector3DAnimatableParameter(9, Vector3D(2, 0, 2)));
    inner->insert_before(line, nullptr);
    group->insert_before(new Box3D(Vector3D(1, 1, 1), Vector3D(2, 0, 0), Vector3D(0, 3, 0),
                                   Vector3D(0, 0, 4), RGB_Color(7, 8, 9)),
                         nullptr);
    doc.insert(new Disturber1);
    doc.insert(new Forester);
    auto* renderable = Sheet("Renderable", 0);
    renderable->attach(new ConstantColorShader(RGB_Color(10, 20, 30)));
    doc.insert(renderable);

    doc.get_filters().insert(new FogRFilter(40.0, GFColor(0.7f, 0.8f, 0.9f), 10000.0));
    doc.get_filters().insert(new TwoColorFogRFilter(200.0, 5.0, 0.2, 0.9, 30.0, 1.0,
                                                    GFColor(0.9f, 0.9f, 1.0f),
                                                    GFColor(0.5f, 0.5f, 0.6f), 5000.0));
    doc.get_filters().insert(new BackgroundFilter);
    auto* focus = new CameraFocusEffectFilter;
    focus->m_ignoreMaxDistance = 1;
    // The tracks are reached through their base class, so each makes a key of its own type with
    // new_key_at_frame. The places 0 and 5 depend on the order of the filter's track list:
    // reordering it would key other tracks.
    for (GAnimationTrack* t : {focus->track_list().at(0), focus->track_list().at(5)})
        t->insert_key(t->new_key_at_frame(12));
    doc.get_filters().insert(focus);

    // The colour parts here and below are 0.125, 0.25, 0.5 and 0.75, which a float holds exactly,
    // so no rounding enters these values.
    doc.get_ambient_color_track().insert_key(
        new GFColorAnimatableParameter(3, GFColor(0.25f, 0.5f, 0.75f)));
    doc.get_background_color_track().insert_key(
        new GFColorAnimatableParameter(8, GFColor(0.125f, 0.25f, 0.5f)));
    // The current colour is set to the same value as the key at frame 8, so the track and the
    // document agree.
    doc.set_background_color(GFColor(0.125f, 0.25f, 0.5f));
    doc.get_controller().setFrameRange(10, 250, false);

    // These two settings are static and do not belong to `doc`. They outlive it, so the caller has
    // to clear them after saving. The first is a shader with a child, the second a single shader
    // without a parent.
    auto* pre = new Shader(0, "Before");
    pre->insert(new TuneHSVShader(1.1f, 0.9f, 1.0f));
    Shader::SetPreprocessShaders(pre);
    Shader::SetPostprocessShaders(new ConstantOpacityShader(0.5f));
}

/// A camera with two outputs, an input picture and keys, and a plain
/// projector.
void Cameras(CScene& doc)
{
    auto* camera = new Camera(Vector3D(-70, -60, 35), Vector3D(0, 0, 4), 0, 0.9f, 0.1f, 320, 240);
    camera->set_label("Camera");
    // The list is filled completely before it is handed to the camera, so both outputs are part of
    // what the camera receives.
    CameraOutputFormatList outputs;
    for (const char* path : {"out/frame.bmp", "out/copy.bmp"})
    {
        auto* output = new CameraOutputFormat(new BMPReaderWriter);
        output->set_filename(GFile(path), false);
        outputs.insert(output);
    }
    camera->set_output_formats(outputs);
    camera->set_output_overwrite(true);
    camera->set_input_bitmap_path("in/background.bmp");
    camera->set_input_bitmap_type(Camera::StaticInputBitmap);
    camera->set_input_bitmap_scale(0.5);
    camera->set_viewport_rendering_type(5);
    // The first key repeats the constructor's position, so the move to (-40, -75, 25) at frame 40
    // starts where the camera already stands.
    camera->center_track().insert_key(new GVector3DAnimatableParameter(1, Vector3D(-70, -60, 35)));
    camera->center_track().insert_key(new GVector3DAnimatableParameter(40, Vector3D(-40, -75, 25)));
    doc.insert(camera);
    // This one gets neither keys nor outputs, so its record shows a projector with its constructed
    // settings and a label.
    auto* projector = new Projector_Manager(Vector3D(5, 5, 5), Vector3D(0, 0, 0), 0.1f, 0.8f, 0.1f);
    projector->set_label("Projector");
    doc.insert(projector);
}

/// Every light class with its shadow maps, one with a kept depth map, and
/// a box they shine on.
void Lights(CScene& doc)
{
    doc.insert(new Box3D(Vector3D(-2, -2, 0), Vector3D(4, 0, 0), Vector3D(0, 4, 0),
                         Vector3D(0, 0, 3), RGB_Color(200, 200, 200)));
    // The lights made from this table share position, target, colour and keys. Their records
    // therefore differ only by type, by label and by what the type brings with it.
    const struct
    {
        UniformLightSource3D::LightType type;
        const char* label;
    } kinds[] = {{UniformLightSource3D::Point, "Point"},
                 {UniformLightSource3D::Parallel, "Parallel"},
                 {UniformLightSource3D::Spot, "Spot"},
                 {UniformLightSource3D::Volumetric, "Volumetric"}};
    UniformLightSource3D* kept = nullptr;
    for (const auto& k : kinds)
    {
        auto* light = new UniformLightSource3D(k.type, Vector3D(8, -10, 25), Vector3D(0, 0, 0),
                                               RGB_Color(255, 240, 200), 1.25);
        light->set_label(k.label);
        light->setShadowColor(RGB_Color(10, 20, 30));
        light->intensity_track().insert_key(new GDoubleAnimatableParameter(20, 0.5));
        doc.insert(light);
        // The Spot row must stay in the table: `kept` is set only here and is used after the loop
        // without a null check.
        if (k.type == UniformLightSource3D::Spot)
            kept = light;
    }
    // shadowMap returns a more general type, and the calls below need a ShadowMap. If the cast
    // gives null, the block is skipped and the project is written without a kept depth map, with
    // no test failing here.
    if (auto* map = dynamic_cast<ShadowMap*>(kept->shadowMap(0)))
    {
        map->size(4);
        // The matrix has the size just given to the map, 4 by 4. All 16 depths are 7.5, which a
        // float holds exactly. The pointer is handed to the map and not deleted here.
        auto* depths = new FMatrix(4, 4);
        *depths = 7.5f;
        map->setDepthBuffer(depths);
        map->setGenerateMap(ShadowMaskCommon::KeepMap);
    }
    // Shared by the two older spot lights below, so both have the same cone.
    const double cone = 0.6, delta = 0.1;
    auto* spot =
        new SpotLightSource3D(Vector3D(16, 12, 10), Vector3D(0, 0, 0), RGB_Color(255, 255, 255),
                              1.0, cone, delta, 100.0, 0.0, 0.1, 0.0);
    spot->set_label("Old spot");
    doc.insert(spot);
    auto* shadowed = new LightWithShadow(Vector3D(8, -10, 25), Vector3D(0, 0, 0),
                                         RGB_Color(0, 0, 255), 1.5, cone, delta, 100.0, 0.0);
    shadowed->set_label("Shadowed spot");
    shadowed->setShadowColor(RGB_Color(255, 0, 0));
    shadowed->setShadowIntensity(0.5);
    doc.insert(shadowed);
}

/// Every stock shader on renderable objects (a material tree among them),
/// the fogs, the sky with clouds and the cloud layer.
void Shaders(CScene& doc)
{
    // Four shaders hang under one parent, and only that parent is attached to the sheet. This
    // stores a tree, where the next sheet stores several shaders side by side.
    auto* material = new Shader(0, "Stone");
    material->insert(new PhongPhotometricShader(0.5f, 0.6f, 0.3f, 20.0f));
    material->insert(new ConstantColorShader(RGB_Color(10, 20, 30)));
    material->insert(new TuneHSVShader(1.5f, 0.5f, 2.0f));
    material->insert(new ConstantOpacityShader(0.25f));
    auto* stone = Sheet("Stone", 0);
    stone->attach(material);
    doc.insert(stone);

    // The three sheets lie at heights 0, 1 and 2, so they do not coincide.
    auto* surfaces = Sheet("Surfaces", 1);
    surfaces->attach(new PictureOpacityShader);
    surfaces->attach(new EnvironMapShader);
    surfaces->attach(new MeshModifierShader);
    doc.insert(surfaces);

    // Fogs attached to an object as shaders, unlike the fog filters in Objects, which belong to
    // the document's filter list.
    auto* fogs = Sheet("Fogs", 2);
    fogs->attach(new FogShader(50.0, 900.0, GFColor(0.5f, 0.6f, 0.7f)));
    fogs->attach(new TwoColorFog(300.0, 10.0, 0.1, 0.8, 40.0, 0.0, GFColor(1, 1, 1),
                                 GFColor(0.4f, 0.4f, 0.5f), 8000.0));
    doc.insert(fogs);

    // The sky and the cloud layer are scene objects themselves, so they need no sheet to carry
    // them.
    doc.insert(new NewSkyWithClouds(1000.0f, 90.0f));
    doc.insert(new Clouds);
}

/// A height grid, a bilinear mesh, both broken lines (one a skeleton line
/// with its modificator) and a terrain the skeleton line shapes.
void Meshes(CScene& doc)
{
    auto* grid = new ProjectableMesh(3, 4, -1, 2, 0.5f, 0.25f);
    // Counting from zero, (2, 3) is the far corner of the 3 by 4 grid. Swapping the two sizes
    // would put it out of range.
    grid->set(2, 3, 1.5f);
    grid->set_calculate_shielding(true);
    // The key takes its value from the object, so shielding has to be switched on before this
    // call.
    grid->get_shielding_track().set_key_from_object(3);
    doc.insert(grid);

    auto* sheet = new BilinearMesh(3, 3);
    // The height (u * v) % 2 is 1 only at u = v = 1, because the other products are 0, 2 or 4. The
    // sheet is flat with a single peak in the middle.
    for (unsigned short u = 0; u < 3; ++u)
        for (unsigned short v = 0; v < 3; ++v)
            sheet->set_vertex(u, v, Vector3D(u, v, (u * v) % 2));
    sheet->collect_triangles();
    sheet->attach(new ConstantColorShader(RGB_Color(96, 140, 64)));
    doc.insert(sheet);

    auto* terrain = new ZMatrix(2, 0, 0, 1, 1);
    terrain->set_label("Hills");
    terrain->set(1, 1, 2);
    doc.insert(terrain);

    auto* path = new BrokenLine3D;
    path->set_label("Path");
    // The points zigzag: x runs from 0 to 3 while y alternates between 0 and 1, all at height 0.5.
    for (int i = 0; i < 4; ++i)
        path->insert_last(Vector3D(i, i % 2, 0.5));
    doc.insert(path);

    auto* ridge = new ProjectableBrokenLine3D(0, RGB_Color(1, 2, 3), RGB_Color(4, 5, 6), 1, 1);
    ridge->set_label("Ridge");
    // The heights rise 1, 2, 3 along x at y = 1, so the line is sloped and not level.
    for (int i = 0; i < 3; ++i)
        ridge->insert_last(Vector3D(i, 1, 1 + i));
    doc.insert(ridge);
}

/// Frames free, in work and done, as the versions before the frame count
/// and the failure lines wrote them.
std::string EarlierJobText()
{
    // The first line is the quoted scene, then one line for each frame, ended by a tab. The letter
    // before the number gives the state: none for free (1 to 3), w for in work (4 and 5), d for
    // done (6 to 8). The w lines carry no claim text after the tab.
    return "\"demo.mrv\"\n1\t\n2\t\n3\t\nw4\t\nw5\t\nd6\t\nd7\t\nd8\t\n";
}

/// Frames free, in work (by another computer) and done, with a camera file.
std::string JobText()
{
    // The first line holds a second quoted name, the camera file. Frame 3 is in work and names its
    // claim after the tab, while the free and done frames have nothing there. The literals join
    // into one text, so each needs its own line ends.
    return "\"scenes/valley.mrv\" \"cameras.vsq\"\n"
           "1\t\n2\t\n"
           "w3\tcomputer : 'hall' user : 'ann' process : 4242 since 991\n"
           "d4\t\nd5\t\n";
}

// Builds a 4 by 3 buffer in which each pixel has its own colour, so values stored under swapped or
// shifted coordinates would show.
std::unique_ptr<Z_Buffer> DepthBuffer()
{
    std::unique_ptr<Z_Buffer> z(new Z_Buffer(4, 3));
    for (long x = 0; x < 4; ++x)
        for (long y = 0; y < 3; ++y)
        {
            // Depths run from 0.5 at (0, 0) to 3 + 4 + 0.5 = 7.5 at (3, 2).
            z->SetDepth(x, y, float(x + 2 * y) + 0.5f);
            // The largest parts are 3 * 60 = 180 and 2 * 80 = 160, which fit a byte. A wider
            // buffer would wrap: x = 5 gives 300, stored as 44.
            z->SetPixel(x, y, RGB_Color(uint8_t(x * 60), uint8_t(y * 80), 7));
        }
    // Below the smallest depth of 0.5, so every depth set above lies within the allowed range.
    z->set_min_allowed_depth(0.25f);
    return z;
}
} // namespace

TEST(StoredFilesWriter, ProjectsJobFilesAndDepthBuffers)
{
    if (storedfiles::FolderToWrite().empty())
        GTEST_SKIP() << "MRV_WRITE_STORED names no folder";

    // A new project needs a function that fills a document and a row here. The name must end in
    // ".mrv" for Keep to find the project reader.
    const struct
    {
        const char* name;
        void (*fill)(CScene&);
    } projects[] = {{"project-objects.mrv", &Objects},
                    {"project-cameras.mrv", &Cameras},
                    {"project-lights.mrv", &Lights},
                    {"project-shaders.mrv", &Shaders},
                    {"project-meshes.mrv", &Meshes}};
    for (const auto& p : projects)
    {
        std::string bytes;
        {
            // The scope ends the document before Keep reads the bytes into a CScene of its own.
            // The shaders are cleared after the save, which needs them, and before Keep, which
            // would otherwise start with them still set.
            CScene doc;
            p.fill(doc);
            bytes = StoredFilesWriterProject(doc);
            Shader::SetPreprocessShaders(nullptr);
            Shader::SetPostprocessShaders(nullptr);
        }
        storedfiles::Keep(p.name, bytes);
    }

    storedfiles::Keep("job-by-hand.job", JobText());
    storedfiles::Keep("job-frames.job", EarlierJobText());
    {
        // A job as the renderers of a farm leave it: frames free, claimed
        // (one claim renewed), done, failed once and given up.
        mrvtest::ScratchFolder folder("mrv-stored-");
        const std::string path = folder.file("farm.job");
        JobFile job;
        // The scratch folder holds no such file yet, so open gets true here, where reading back an
        // existing job passes false.
        ASSERT_TRUE(job.open(path.c_str(), true));
        job.set_desktop_file("demo.mrv");
        // At the end, frames 1 and 2 are done, 3 is claimed and renewed, 4 has failed once, 5 is
        // given up and 6 to 8 were never handed out.
        job.set_frame_range(1, 8, JobFileFrame::Free);
        for (long frame = 1; frame <= 5; ++frame)
            ASSERT_EQ(job.get_frame(), frame);
        job.delete_frame(1);
        job.delete_frame(2);
        ASSERT_TRUE(job.renew(3));
        // Each failure but the last frees frame 5, and get_frame must hand it out again before it
        // can fail once more. After failure number MaxFailures it is given up, so it is not asked
        // for again.
        for (int failure = 1; failure <= JobFile::MaxFailures; ++failure)
        {
            job.fail_frame(5, "a plant script ran out of time");
            if (failure < JobFile::MaxFailures)
                ASSERT_EQ(job.get_frame(), 5);
        }
        // Frame 4 fails only after the loop. Freed earlier, it would be the lowest free frame, and
        // get_frame would return 4 where the loop expects 5.
        job.fail_frame(4, "the picture could not be written: No space left on device");
        // Saved and closed before the bytes are read, so the file on disk is complete.
        ASSERT_TRUE(job.save());
        job.close();
        const std::vector<unsigned char> bytes = mrvtest::ReadBytes(path);
        storedfiles::Keep("job-farm.job", std::string(bytes.begin(), bytes.end()));
    }

    std::unique_ptr<Z_Buffer> z = DepthBuffer();
    ompstream plain;
    z->write(plain);
    storedfiles::Keep("depth-buffer.zbuf", StoredFilesWriterBytes(plain));
    // Built from the same buffer, so the plain and the pyramidal stream start from the same
    // depths.
    Pyramidal_Z_Buffer pyramid(*z);
    ompstream pyramidal;
    pyramid.write(pyramidal);
    storedfiles::Keep("depth-buffer.pzbuf", StoredFilesWriterBytes(pyramidal));
    std::string packed(size_t(z->SizeOf()), '\0');
    // Cut to the length Pack reports. The write-back check wants Unpack to take every byte, so
    // filler left at the end would count against the file.
    packed.resize(size_t(z->Pack(packed.data())));
    storedfiles::Keep("depth-buffer.zpack", packed);
}
