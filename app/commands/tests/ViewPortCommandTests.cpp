// The commands that change what a view port shows: a standard view turns
// the camera to its direction and detaches the camera the view port looked
// through, attaching moves a camera between view ports, and each is one
// step of the view port's own buffer, never of the scene's; a background
// picture made by ImageMagick loads with its pixels, at the view port's
// size unless the user lets the view port take the picture's.
#include "app/commands/ViewPortCommands.h"
#include "app/commands/tests/CommandTestScene.h"
#include "base/GSUSInfo.h"
#include "gui/pickers/GStandardDialog.h"
#include "image/ImageReaderWriter.h"
#include "image/PixelMap.h"
#include "platform/program/DialogUser.h"
#include "platform/program/MessageBoxAnswer.h"
#include "platform/program/TestSupport.h"
#include "scene3d/cameras/Camera.h"
#include "scene3d/viewbase/RendererType.h"
#include "scene3d/viewports/GProjection.h"
#include "scene3d/viewports/WorldViewPort.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>

#include <memory>
#include <optional>
#include <string>
#include <vector>

using commandtest::SceneFixture;

namespace
{
/// Two wire-frame view ports (top, then front: the active one) over a scene
/// of one object, and a camera.
struct Ports : SceneFixture
{
    Ports()
    {
        doc->insert(new G3D_Object);
        for (int type : {WorldViewPort::WVP_Top, WorldViewPort::WVP_Front})
            if (GProjection* frame = Open(type))
                if (WorldViewPort* port = frame->get_viewport())
                {
                    port->set_renderer_type(RendererType::Wireframe);
                    port->need_redraw_scene(false);
                    ports.push_back(port);
                }
        camera->set_center(Vector3D(300, -400, 200));
    }
    ~Ports() override { camera->AttachWVP(nullptr); }
    /// Runs the class as the view port frame's menu does: by name, undo on.
    static bool Run(const char* name) { return AbstractCommand::Execute(GString(name), true); }
    std::vector<WorldViewPort*> ports;
    std::unique_ptr<Camera, GStreamableDestroyer> camera{new Camera};
};

void ExpectNear(const Vector3D& got, const Vector3D& want)
{
    EXPECT_NEAR(got.x, want.x, 1e-9);
    EXPECT_NEAR(got.y, want.y, 1e-9);
    EXPECT_NEAR(got.z, want.z, 1e-9);
}
} // namespace

TEST_F(Ports, EachStandardViewLooksItsWayAndIsOneStepOfTheViewPortsBuffer)
{
    ASSERT_EQ(ports.size(), 2u);
    WorldViewPort* port = ports[1];
    ASSERT_EQ(WorldViewPort::GetFirst(), port);
    // Directions and up vectors in a world with Z up.
    const struct
    {
        const char* name;
        Vector3D direction, up;
    } views[] = {
        {"SetAsFrontWVPCommand", {0, 1, 0}, {0, 0, 1}},
        {"SetAsBackWVPCommand", {0, -1, 0}, {0, 0, 1}},
        {"SetAsLeftWVPCommand", {1, 0, 0}, {0, 0, 1}},
        {"SetAsRightWVPCommand", {-1, 0, 0}, {0, 0, 1}},
        {"SetAsTopWVPCommand", {0, 0, -1}, {0, 1, 0}},
        {"SetAsBottomWVPCommand", {0, 0, 1}, {0, 1, 0}},
    };
    int steps = -1;
    for (const auto& view : views)
    {
        SCOPED_TRACE(view.name);
        const CameraParameters_Info before = port->getCameraInfo();
        ASSERT_TRUE(Run(view.name));
        EXPECT_EQ(port->undo_buffer().get_current(), ++steps);
        const CameraParameters_Info set = port->getCameraInfo();
        ExpectNear(set.normal, view.direction);
        ExpectNear(set.up, view.up);
        EXPECT_EQ(set.angle, 0.0f);
        port->undo_buffer().Undo();
        EXPECT_EQ(port->getCameraInfo().normal, before.normal);
        EXPECT_EQ(port->getCameraInfo().up, before.up);
        port->undo_buffer().Redo();
        ExpectNear(port->getCameraInfo().normal, view.direction);
    }
    // The perspective view looks from its eye point towards the origin.
    ASSERT_TRUE(Run("SetAsPerspectiveWVPCommand"));
    const CameraParameters_Info perspective = port->getCameraInfo();
    EXPECT_GT(perspective.angle, 0.0f);
    ExpectNear(perspective.normal, -Vector3D(900, -1500, 450).normalized());
    // The plain class keeps the direction and shows it in parallel.
    ASSERT_TRUE(Run("SetAsWVPCommand"));
    ExpectNear(port->getCameraInfo().normal, perspective.normal);
    EXPECT_EQ(port->getCameraInfo().angle, 0.0f);
    EXPECT_EQ(port->undo_buffer().get_current(), steps + 2);
    EXPECT_EQ(undo.get_current(), -1);
}

TEST_F(Ports, GivenParametersAreSetExactlyAndANullAddressKeepsTheViewType)
{
    ASSERT_EQ(ports.size(), 2u);
    WorldViewPort* port = ports[1];
    CameraParameters_Info given = port->getCameraInfo();
    given.position = Vector3D(12, 34, 56);
    given.normal = Vector3D(0, 0, -1);
    given.up = Vector3D(1, 0, 0);
    given.height = 321;
    given.angle = 0;
    const unsigned long address = static_cast<unsigned long>(reinterpret_cast<uintptr_t>(&given));
    ASSERT_TRUE(AbstractCommand::Execute(GString("SetAsWVPCommand"), address, true));
    const CameraParameters_Info set = port->getCameraInfo();
    // A parallel view stands back along its direction only.
    EXPECT_EQ(set.position.x, given.position.x);
    EXPECT_EQ(set.position.y, given.position.y);
    ExpectNear(set.normal, given.normal);
    ExpectNear(set.up, given.up);
    EXPECT_EQ(set.height, given.height);

    SetAsWVPCommand none;
    EXPECT_TRUE(none.SetAbstractInfo(0));
    EXPECT_TRUE(none.get_use_type());
    EXPECT_EQ(none.get_type(), WorldViewPort::WVP_User);
}

TEST_F(Ports, AStandardViewDetachesTheCameraAndUndoAttachesItAgain)
{
    ASSERT_EQ(ports.size(), 2u);
    WorldViewPort* port = ports[1];
    ASSERT_TRUE(port->draw_axes());
    // The view port keeps its raster through the camera, also as the
    // camera moves: the whole view shows what the camera sees.
    const GPoint raster = port->get_resolution();
    ASSERT_NE(raster, camera->GetParameters(0, 0).getResolution());
    camera->AttachWVP(port);
    ASSERT_EQ(port->get_owner(), camera.get());
    EXPECT_FALSE(port->draw_axes());
    EXPECT_EQ(port->get_resolution(), raster);
    camera->set_center(Vector3D(310, -400, 200));
    EXPECT_EQ(port->get_resolution(), raster);
    ExpectNear(port->getCameraInfo().position,
               CameraParameters_Info(camera->GetParameters(0, 0)).position);
    const CameraParameters_Info through = port->getCameraInfo();

    ASSERT_TRUE(Run("SetAsTopWVPCommand"));
    EXPECT_EQ(port->get_owner(), nullptr);
    EXPECT_EQ(camera->GetWVP(1), nullptr);
    EXPECT_TRUE(port->draw_axes()); // its own setting back
    ExpectNear(port->getCameraInfo().normal, Vector3D(0, 0, -1));
    EXPECT_EQ(port->undo_buffer().get_current(), 0);
    EXPECT_EQ(undo.get_current(), -1);

    port->undo_buffer().Undo();
    EXPECT_EQ(port->get_owner(), camera.get());
    EXPECT_EQ(camera->GetWVP(1), port);
    EXPECT_EQ(port->getCameraInfo().position, through.position);
    EXPECT_EQ(undo.get_current(), -1);
    port->undo_buffer().Redo();
    EXPECT_EQ(port->get_owner(), nullptr);
}

TEST_F(Ports, AttachingACameraShownElsewhereMovesItAndUndoMovesItBack)
{
    ASSERT_EQ(ports.size(), 2u);
    WorldViewPort* first = ports[0];
    WorldViewPort* active = ports[1];
    camera->AttachWVP(first);
    // The view as it stands once drawn (a drawing stands a parallel view
    // back before the scene).
    active->draw_scene(true);
    const CameraParameters_Info own = active->getCameraInfo();

    auto* attach = new AttachWVPToObjectCommand;
    ASSERT_EQ(attach->get_WVP(), active);
    attach->set_owner(camera.get());
    ASSERT_TRUE(attach->isEnable());
    ASSERT_TRUE(attach->Do());
    EXPECT_EQ(first->get_owner(), nullptr);
    EXPECT_EQ(active->get_owner(), camera.get());
    EXPECT_EQ(camera->GetWVP(1), active);
    EXPECT_EQ(active->undo_buffer().get_current(), 0);
    EXPECT_EQ(undo.get_current(), -1);

    active->undo_buffer().Undo();
    EXPECT_EQ(first->get_owner(), camera.get());
    EXPECT_EQ(active->get_owner(), nullptr);
    EXPECT_EQ(active->getCameraInfo().position, own.position);
    active->undo_buffer().Redo();
    EXPECT_EQ(active->get_owner(), camera.get());
    EXPECT_EQ(first->get_owner(), nullptr);

    // Only cameras and shadow maps are attached.
    G3D_Object plain;
    auto* other = new AttachWVPToObjectCommand;
    other->set_owner(&plain);
    active->set_owner(&plain);
    EXPECT_FALSE(other->isEnable());
    delete other;
    active->set_owner(nullptr);
}

TEST_F(Ports, DisablingTurnsOverAndLocksTheViewCommands)
{
    ASSERT_EQ(ports.size(), 2u);
    WorldViewPort* port = ports[1];
    DisableWVPCommand check;
    for (bool disabled : {true, false})
    {
        SCOPED_TRACE(disabled);
        ASSERT_TRUE(Run("DisableWVPCommand"));
        EXPECT_EQ(port->viewport_disabled(), disabled);
        EXPECT_EQ(check.getCheck(), disabled);
        EXPECT_TRUE(check.isEnable());
        SetAsTopWVPCommand top;
        EXPECT_EQ(top.isEnable(), !disabled);
    }
    // Locked: neither the switch nor a view.
    port->lock_viewport(true);
    EXPECT_FALSE(check.isEnable());
    const CameraParameters_Info before = port->getCameraInfo();
    EXPECT_FALSE(Run("SetAsTopWVPCommand"));
    EXPECT_EQ(port->getCameraInfo().normal, before.normal);
    port->lock_viewport(false);
    // Run by name with undo on, the switch lands in the scene's buffer as
    // steps that change nothing when undone.
    EXPECT_EQ(undo.get_current(), 1);
    undo.Undo();
    EXPECT_FALSE(port->viewport_disabled());
}

namespace
{
/// A picture of the size with its top-left quadrant blue, the rest red,
/// written by ImageMagick in the format of the name's extension.
std::string Picture(const std::string& folder, const char* name, int w, int h)
{
    const std::string path = folder + "/" + name;
    const std::string quadrant =
        "rectangle 0,0," + std::to_string(w / 2 - 1) + "," + std::to_string(h / 2 - 1);
    const std::string command =
        mrvtest::FindTool("convert") + " -size " + std::to_string(w) + "x" + std::to_string(h) +
        " xc:red -fill blue -draw " + mrvtest::QuoteArgument(quadrant) + " -type TrueColor " +
        mrvtest::QuoteArgument(std::string(name).ends_with(".bmp") ? "BMP3:" + path : path);
    return mrvtest::RunCommand(command) ? path : std::string();
}
} // namespace

TEST_F(Ports, APictureLoadsAtTheViewSizeUnlessTheViewPortMayTakeItsOwn)
{
    if (!mrvtest::HaveTool("convert"))
        MRV_SKIP_UNLESS_CI("ImageMagick is not installed");
    ASSERT_EQ(ports.size(), 2u);
    WorldViewPort* port = ports[1];
    const GPoint view = port->get_resolution();
    const std::string folder = mrvtest::MakeUniqueFolder("vp-picture");
    const std::string same = Picture(folder, "same.bmp", view.x, view.y);
    const std::string large = Picture(folder, "large.bmp", view.x * 2, view.y * 2);
    const std::string small = Picture(folder, "small.bmp", view.x / 2, view.y / 2);
    ASSERT_FALSE(same.empty() || large.empty() || small.empty());
    const GPoint big(view.x * 2, view.y * 2), half(view.x / 2, view.y / 2);
    const struct
    {
        const char* what;
        const std::string& file;
        bool locked;
        int answer;
        size_t boxes;
        GPoint map, resolution;
        bool partial; ///< only the picture's blue quadrant is read
    } cases[] = {
        {"the view's size asks nothing", same, false, IDYES, 0, view, view, false},
        {"locked: a warning, read at the view's size", large, true, IDYES, 1, view, view, true},
        {"No: read at the view's size", large, false, IDNO, 1, view, view, true},
        {"Yes: the view port takes the picture's size", large, false, IDYES, 1, big, big, false},
        {"a smaller picture is read whole", small, false, IDNO, 1, half, big, false},
    };
    int answer = IDNO;
    std::optional<mrvtest::MessageBoxAnswer> boxes;
    boxes.emplace([&answer](const mrvtest::MessageBoxSeen&) { return answer; });
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        boxes->clear();
        answer = c.answer;
        port->lock_resolution(c.locked);
        ViewportLoadPictureCommand::LoadInto(*port, c.file.c_str());
        const std::vector<std::string> shown = boxes->texts();
        ASSERT_EQ(shown.size(), c.boxes);
        if (c.boxes)
        {
            // Both sizes are named.
            EXPECT_NE(shown[0].find("(" + std::to_string(port->get_resolution().x) + ","),
                      std::string::npos);
        }
        EXPECT_EQ(port->get_resolution(), c.resolution);
        PixelMap* map = port->get_background_map();
        ASSERT_NE(map, nullptr);
        EXPECT_EQ(GPoint(map->get_width(), map->get_height()), c.map);
        const RGB_Color corner = map->get_pixel(2, 2),
                        far = map->get_pixel(c.map.x - 3, c.map.y - 3);
        EXPECT_EQ(corner.blue, 255);
        EXPECT_EQ(corner.red, 0);
        EXPECT_EQ(far.red, c.partial ? 0 : 255);
        EXPECT_EQ(far.blue, c.partial ? 255 : 0);
    }
    // A file no reader takes sets nothing and says so.
    const std::string text = folder + "/not-a-picture.bmp";
    mrvtest::WriteText(text, "not a picture");
    boxes->clear();
    PixelMap* kept = port->get_background_map();
    ViewportLoadPictureCommand::LoadInto(*port, text.c_str());
    EXPECT_EQ(port->get_background_map(), kept);
    const std::vector<std::string> unread = boxes->texts();
    ASSERT_EQ(unread.size(), 1u);
    EXPECT_NE(unread[0].find("could not be read"), std::string::npos);
    boxes.reset();
    port->lock_resolution(false);

    // The command itself: a cancelled file dialog loads nothing.
    auto* saved = GStandardDialog::ChooseFile;
    GStandardDialog::ChooseFile = [](const char*, const char*, bool, GFile&) { return false; };
    ViewportLoadPictureCommand load;
    EXPECT_TRUE(load.isEnable());
    EXPECT_FALSE(load.execute_command());
    GStandardDialog::ChooseFile = saved;
}

namespace
{
/// A reader of the tests whose 8 by 8 pictures honour the import scale:
/// "SCLP" first. It keeps the scale it last read with.
class ScaledPictureReader : public AbstractImageReaderWriter
{
public:
    static inline double lastScale = 0.0;
    unsigned int can_do() const override { return CanRead | CanReadPart | CanScale; }
    void file_name_filter(ImageFileFilter& f) const override { f = "Scaled test|*.sclp|"; }
    bool is(ipstream& s) override
    {
        char magic[4] = {};
        s.readBytes(magic, 4);
        return std::string(magic, 4) == "SCLP";
    }
    FileImageInfo* read_info(ipstream&) override
    {
        return new FileImageInfo(kSide, kSide, AbstractImage::RGB, nullptr);
    }
    bool read_part(ipstream&, AbstractImage&, const GPoint&, const GPoint&) override
    {
        lastScale = get_scale();
        return true;
    }
    static constexpr int kSide = 8;
    G_DECLARE_META()
};
} // namespace

G_IMPLEMENT_META(ScaledPictureReader, AbstractImageReaderWriter, nullptr)

TEST_F(Ports, APictureWhoseReaderHonoursTheImportScaleAsksForIt)
{
    WorldViewPort* port = ports[1];
    port->resize_viewport(GPoint(ScaledPictureReader::kSide, ScaledPictureReader::kSide), true);
    mrvtest::ScratchFolder folder("mrv_vp_scale");
    const std::string scaled = folder.path() + "/scaled.sclp";
    std::ofstream(scaled, std::ios::binary) << "SCLP and its pixels";
    static std::string chosen;
    auto* saved = GStandardDialog::ChooseFile;
    GStandardDialog::ChooseFile = [](const char*, const char*, bool, GFile& file)
    {
        file = GFile(chosen.c_str());
        return true;
    };
    const struct
    {
        const char* what;
        UINT press; ///< in the units dialog
        double scale;
    } cases[] = {{"OK takes the chosen unit's scale", IDOK, GSUSInfo::ImportScale()},
                 {"cancelled: 1", IDCANCEL, 1.0}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        chosen = scaled;
        ScaledPictureReader::lastScale = 0.0;
        const UINT press = c.press;
        const mrvtest::DialogRun run =
            mrvtest::ActInDialogs({[press](HWND box) { PostMessageA(box, WM_COMMAND, press, 0); }},
                                  [] { return ViewportLoadPictureCommand().execute_command(); });
        EXPECT_TRUE(run.opened) << "the units dialog";
        EXPECT_TRUE(run.result);
        EXPECT_EQ(ScaledPictureReader::lastScale, c.scale);
    }
    GStandardDialog::ChooseFile = saved;
}
