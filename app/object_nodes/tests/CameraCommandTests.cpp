// The undoable camera commands: each applies its values, records an undo
// step only where a change can be undone, and undo and redo put the old
// and the new values back; a camera that is gone fails the command. "Open
// Camera View" opens the window of the selected camera or of the camera
// whose target is selected, and of nothing else.
#include "app/commands/tests/CommandTestScene.h"
#include "app/rendering/CameraCommands.h"
#include "app/viewports/SelectionCommands.h"
#include "base/Geometry.h"
#include "base/pstream.h"
#include "image/ImageReaderWriter.h"
#include "scene3d/cameras/Camera.h"
#include "scene3d/lights/UniformLightSource3D.h"
#include "scene3d/projection/ViewTarget.h"
#include "scene3d/selection/ObjectSelector.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using commandtest::SceneFixture;

namespace
{
/// A writer of the tests with an option of its own, kept in its record.
class CamCmdOptionWriter : public AbstractImageReaderWriter
{
public:
    unsigned int can_do() const override { return CanWrite; }
    void file_name_filter(ImageFileFilter& f) const override { f = "Option test|*.opt|"; }
    void write(opstream& os) override
    {
        AbstractImageReaderWriter::write(os);
        os.writeByte(option);
    }
    void read(ipstream& is) override
    {
        AbstractImageReaderWriter::read(is);
        option = is.readByte();
    }
    uint8_t option = 0;
    G_DECLARE_META()
};
} // namespace

G_IMPLEMENT_META(CamCmdOptionWriter, AbstractImageReaderWriter, nullptr)

namespace
{
/// The camera's settings the commands change, as one line.
std::string Settings(const Camera& c)
{
    unsigned long w = 0, h = 0;
    c.get_viewport_resolution(&w, &h);
    std::string files;
    for (long i = 0; i < c.output_formats().getCount(); ++i)
        files += std::string(" ") + c.output_formats().item(i)->get_filename().c_str() +
                 (c.output_formats().item(i)->get_writer() ? "+w" : "");
    return std::to_string(w) + "x" + std::to_string(h) + " aspect " +
           std::to_string(c.get_aspect_ratio()) + " aa " + std::to_string(c.get_anti_alias()) +
           "/" + std::to_string(c.get_anti_alias_resize()) + " flags " +
           std::to_string(c.get_use_framenumber_as_extension()) +
           std::to_string(c.get_output_overwrite()) + std::to_string(c.get_field_rendering()) +
           " type " + std::to_string(c.get_viewport_rendering_type()) + " split " +
           std::to_string(c.get_viewport_parts_by_x()) + "x" +
           std::to_string(c.get_viewport_parts_by_y()) + " input " +
           std::to_string(c.get_input_bitmap_scale()) + " files" + files;
}

TGVector<GFile> Paths(std::initializer_list<const char*> names)
{
    TGVector<GFile> v;
    for (const char* n : names)
        v.append(GFile(n));
    return v;
}
} // namespace

TEST_F(SceneFixture, CameraCommandsApplyAndUndoTheirValues)
{
    Camera camera;
    camera.set_viewport_resolution(320, 240);
    const struct
    {
        const char* what;
        std::function<CameraCommand*(Camera*)> make;
        bool step; ///< an undo step is recorded
    } cases[] = {
        {"new size",
         [](Camera* c)
         {
             auto* k = new CameraResolutionCommand;
             k->Set(c, GPoint(640, 480));
             return k;
         },
         true},
        {"the same size",
         [](Camera* c)
         {
             auto* k = new CameraResolutionCommand;
             unsigned long w = 0, h = 0;
             c->get_viewport_resolution(&w, &h);
             k->Set(c, GPoint(int(w), int(h)));
             return k;
         },
         false},
        {"new aspect",
         [](Camera* c)
         {
             auto* k = new CameraAspectRatioCommand;
             k->Set(c, 0.5f);
             return k;
         },
         true},
        {"the same aspect",
         [](Camera* c)
         {
             auto* k = new CameraAspectRatioCommand;
             k->Set(c, c->get_aspect_ratio());
             return k;
         },
         false},
        {"anti-aliasing, even unchanged",
         [](Camera* c)
         {
             auto* k = new CameraAntiAliasingCommand;
             k->Set(c, c->get_anti_alias_resize(), c->get_anti_alias());
             return k;
         },
         true},
        {"anti-aliasing on at 3",
         [](Camera* c)
         {
             auto* k = new CameraAntiAliasingCommand;
             k->Set(c, 3, true);
             return k;
         },
         true},
        {"output flags",
         [](Camera* c)
         {
             auto* k = new CameraOutputFlagsCommand;
             k->Set(c, true, true, true, 2);
             return k;
         },
         true},
        {"split",
         [](Camera* c)
         {
             auto* k = new CameraSplitCommand;
             k->set_split(c, 2, 3);
             return k;
         },
         true},
        {"input-picture scale, even unchanged",
         [](Camera* c)
         {
             auto* k = new CameraInputBitmapScaleCommand;
             k->set_scale(c, c->get_input_bitmap_scale());
             return k;
         },
         true},
        {"input-picture scale 2.5",
         [](Camera* c)
         {
             auto* k = new CameraInputBitmapScaleCommand;
             k->set_scale(c, 2.5);
             return k;
         },
         true},
        {"two output files",
         [](Camera* c)
         {
             auto* k = new CameraOutputFileCommand;
             k->Set(c, Paths({"/tmp/a.bmp", "/tmp/b.xyz"}));
             return k;
         },
         true},
        {"the same files",
         [](Camera* c)
         {
             auto* k = new CameraOutputFileCommand;
             TGVector<GFile> same;
             for (long i = 0; i < c->output_formats().getCount(); ++i)
                 same.append(c->output_formats().item(i)->get_filename());
             return k->Set(c, same), k;
         },
         false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        const std::string before = Settings(camera);
        const int steps = undo.getCount();
        ASSERT_TRUE(c.make(&camera)->Do());
        const std::string after = Settings(camera);
        EXPECT_EQ(undo.getCount(), steps + (c.step ? 1 : 0));
        if (!c.step)
        {
            EXPECT_EQ(after, before);
            continue;
        }
        undo.Undo();
        EXPECT_EQ(Settings(camera), before);
        undo.Redo();
        EXPECT_EQ(Settings(camera), after);
    }
    // The files' writers follow their extensions: BMP has one, ".xyz" none.
    EXPECT_NE(Settings(camera).find("/tmp/a.bmp+w /tmp/b.xyz"), std::string::npos)
        << Settings(camera);
    EXPECT_EQ(Settings(camera).find("b.xyz+w"), std::string::npos);
    undo.flush();
}

TEST_F(SceneFixture, UndoOfNewOutputFilesGivesTheFormerFormatsBackWithTheirCodecOptions)
{
    // One format with options of its writer; then also one whose extension
    // no writer knows, which is copied without a writer.
    for (bool unknownToo : {false, true})
    {
        SCOPED_TRACE(unknownToo);
        Camera camera;
        CameraOutputFormatList formats;
        auto* writer = new CamCmdOptionWriter;
        writer->option = 77;
        auto* former = new CameraOutputFormat(writer);
        former->set_filename(GFile("/tmp/former.opt"), false);
        formats.insert(former);
        if (unknownToo)
        {
            auto* unknown = new CameraOutputFormat(nullptr);
            unknown->set_filename(GFile("/tmp/former.xyz"), false);
            formats.insert(unknown);
        }
        camera.set_output_formats(formats);

        auto* files = new CameraOutputFileCommand;
        files->Set(&camera, Paths({"/tmp/a.bmp", "/tmp/b.bmp"}));
        ASSERT_TRUE(files->Do());
        ASSERT_EQ(camera.output_formats().getCount(), 2);
        undo.Undo();
        ASSERT_EQ(camera.output_formats().getCount(), unknownToo ? 2 : 1);
        const CameraOutputFormat& back = *camera.output_formats().item(0);
        EXPECT_STREQ(back.get_filename().c_str(), "/tmp/former.opt");
        auto* kept = dynamic_cast<CamCmdOptionWriter*>(back.get_writer());
        ASSERT_NE(kept, nullptr);
        EXPECT_EQ(kept->option, 77);
        if (unknownToo)
        {
            EXPECT_STREQ(camera.output_formats().item(1)->get_filename().c_str(),
                         "/tmp/former.xyz");
            EXPECT_EQ(camera.output_formats().item(1)->get_writer(), nullptr);
        }
        undo.Redo();
        EXPECT_STREQ(camera.output_formats().item(1)->get_filename().c_str(), "/tmp/b.bmp");
        undo.flush();
    }
}

TEST_F(SceneFixture, ACameraCommandWithoutItsCameraFails)
{
    auto* none = new CameraSplitCommand;
    none->set_split(nullptr, 2, 2);
    EXPECT_FALSE(none->Do());

    auto* camera = new Camera;
    auto* gone = new CameraResolutionCommand;
    gone->Set(camera, GPoint(100, 100));
    GStreamable::destroy(camera);
    EXPECT_FALSE(gone->Do());
    EXPECT_EQ(undo.getCount(), 0);
}

TEST_F(SceneFixture, OpenCameraViewOpensTheWindowOfTheSelectedCameraOrOfItsTarget)
{
    auto* camera = new Camera;
    auto* other = new Camera;
    auto* light = new UniformLightSource3D(UniformLightSource3D::Spot, Vector3D(0, 0, 5),
                                           Vector3D(0, 0, 0), RGB_Color(255, 255, 255), 1.0);
    for (G3D_Object* o : std::initializer_list<G3D_Object*>{camera, other, light})
        doc->insert(o);
    const struct
    {
        const char* what;
        std::vector<G3D_Object*> selected;
        Camera* opened; ///< whose window opens; null: the command fails
    } cases[] = {
        {"the camera", {camera}, camera},
        {"its target", {camera->target()}, camera},
        {"a spot light", {light}, nullptr},
        {"the light's target", {light->target()}, nullptr},
        {"two cameras", {camera, other}, nullptr},
        {"nothing", {}, nullptr},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        G3D_Object_List list;
        for (G3D_Object* o : c.selected)
            list.insert(o);
        auto* select = new SelectionCommand;
        select->Set(list, c.selected.empty() ? SelectionCommand::DropSelection
                                             : SelectionCommand::NewSelection);
        select->Do();
        const int steps = undo.getCount();
        auto* open = new CameraViewportCreationCommand;
        EXPECT_EQ(open->Do(), c.opened != nullptr);
        EXPECT_EQ(undo.getCount(), steps) << "never an undo step";
        for (Camera* k : {camera, other})
        {
            EXPECT_EQ(k->GetViewportFrame() != nullptr, k == c.opened);
            k->CloseViewportFrame();
        }
    }
    undo.flush();
}
