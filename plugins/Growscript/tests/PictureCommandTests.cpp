// Pictures and depth maps of scripts: their pixels, sizes and files, their
// mixing by weights, the camera's motion blur and copies between them.
#include "plugins/Growscript/tests/RenderableScriptSupport.h"

#include "base/GDynamicLinkLibrary.h"
#include "image/PixelMap.h"
#include "platform/program/TestSupport.h"
#include "scene3d/G3D_Scene.h"
#include "scene3d/cameras/Camera.h"

#include <cstdlib>
#include <filesystem>
#include <limits>

namespace
{
using scripttest::Numbers;

// Run reports a failed script with EXPECT, so the test goes on and the comparison of the written
// text fails as well, with the script's error message printed beside it. The expected strings hold
// just the lines of the latest run, which lets one test call Run many times.
class ScriptPictures : public scripttest::ScriptedObjects
{
protected:
    /// The lines the body writes, each value as "%f".
    std::string Run(const std::string& body)
    {
        const scripttest::ScriptResult run = RunWriting(body);
        EXPECT_TRUE(run.ran) << run.error_message;
        return Written();
    }
    /// A script string of a scratch file's path.
    std::string Quoted(const std::string& name) const { return "\"" + File(name) + "\""; }
};

/// GET_PIXEL's five values as whole bytes (colour and alpha) and the depth.
const char kReadPixel[] = " WRITELN id = f, string = FORMAT(\"%d %d %d %d %f\", GET_PIXEL.r * "
                          "255 + 0.5, GET_PIXEL.g * 255 + 0.5, GET_PIXEL.b * 255 + 0.5, "
                          "GET_PIXEL.a * 255 + 0.5, GET_PIXEL.z);";

TEST_F(ScriptPictures, SetPixelClampsChannelsAndWritesAlphaOnlyAboveZero)
{
    // The first case names no colour and leaves the black, clear pixel of a new picture. The third
    // and fourth go past both ends of the range: r = 2 gives 255 and r = -3 gives 0. In the last,
    // x = 4 is one past the columns 0 to 3, and the pixel set before it must survive.
    const struct
    {
        const char* set;
        const char* bytes;
    } cases[] = {
        {"SET_PIXEL bitmap = m, x = 1, y = 1;", "0 0 0 0"},
        {"SET_PIXEL bitmap = m, x = 1, y = 1, r = 1, g = 1, b = 1, a = 0.5;", "255 255 255 127"},
        {"SET_PIXEL bitmap = m, x = 1, y = 1, r = 2, g = 0.5, b = 0, a = 1;", "255 127 0 255"},
        {"SET_PIXEL bitmap = m, x = 1, y = 1, r = -3, g = 1, b = 0, a = 1;", "0 255 0 255"},
        // Outside the picture nothing is written.
        {"SET_PIXEL bitmap = m, x = 1, y = 1, r = 1, a = 1; SET_PIXEL bitmap = m, x = 4, y = 1;",
         "255 0 0 255"},
    };
    // Every case makes its own picture, so no pixel carries over to the next. The depth reads -1
    // in all of them because a PixelMap holds no depths.
    for (const auto& c : cases)
        EXPECT_EQ(Run("VAR m = NEW(\"PixelMap\", 4, 3);" + std::string(c.set) +
                      "GET_PIXEL bitmap = m, x = 1, y = 1;" + kReadPixel),
                  std::string(c.bytes) + " -1.000000\n")
            << c.set;
}

// The first two reads take opposite corners of the 4 x 3 map, so the whole map has to be filled at
// creation. Then z = 0 writes the red but leaves the depth far, while z = 7.5 without a colour
// changes the depth and leaves the red in place.
TEST_F(ScriptPictures, DepthMapsStartBlackAndFarAndKeepDepthsNotAbovePositive)
{
    // The largest float goes through the same number formatting as the script's own output, so the
    // long decimal text matches digit for digit.
    const std::string far = Numbers({double(std::numeric_limits<float>::max())});
    EXPECT_EQ(Run("VAR d = NEW(\"Z_Buffer\", 4, 3);"
                  "GET_PIXEL bitmap = d, x = 0, y = 0;" +
                  std::string(kReadPixel) + "GET_PIXEL bitmap = d, x = 3, y = 2;" + kReadPixel +
                  "SET_PIXEL bitmap = d, x = 2, y = 1, r = 1, a = 1, z = 0;"
                  "GET_PIXEL bitmap = d, x = 2, y = 1;" +
                  kReadPixel +
                  "SET_PIXEL bitmap = d, x = 2, y = 1, z = 7.5;"
                  "GET_PIXEL bitmap = d, x = 2, y = 1;" +
                  kReadPixel),
              // A 24-bit picture reads alpha 0.
              "0 0 0 0 " + far + "\n0 0 0 0 " + far + "\n255 0 0 0 " + far + "\n255 0 0 0 " +
                  Numbers({7.5}) + "\n");
}

TEST_F(ScriptPictures, ReadsOutsideOrOfNothingLeaveTheMarkers)
{
    // The read at x = 4 is one past the last column. It passes r = 5 and a = 5 to show that a
    // failed read overwrites the arguments with -1, so a script can't take its own input for a
    // colour. Handle 99 stands for no object and must turn x = 5, y = 5 into -1 in the same way.
    const std::string markers =
        "GET_PIXEL bitmap = m, x = 4, y = 0, r = 5, a = 5;" +
        WriteLine("GET_PIXEL.r", "GET_PIXEL.g", "GET_PIXEL.b", "GET_PIXEL.a", "GET_PIXEL.z") +
        "GET_RESOLUTION bitmap = 99, x = 5, y = 5;" +
        WriteLine("GET_RESOLUTION.x", "GET_RESOLUTION.y") + "GET_RESOLUTION bitmap = m;" +
        WriteLine("GET_RESOLUTION.x", "GET_RESOLUTION.y");
    // The closing 4 and 3 prove that m is a working picture, so the -1 values before them come
    // from the coordinates and the bad handle.
    EXPECT_EQ(Run("VAR m = NEW(\"PixelMap\", 4, 3);" + markers), Numbers({-1, -1, -1, -1, -1}) +
                                                                     "\n" + Numbers({-1, -1}) +
                                                                     "\n" + Numbers({4, 3}) + "\n");
    // Sizes no picture can have make none.
    EXPECT_EQ(Run("VAR m = NEW(\"PixelMap\", -4, 3); VAR n = NEW(\"Z_Buffer\", 100000, 100000);" +
                  WriteLine("m", "n")),
              Numbers({-1, -1}) + "\n");
}

TEST_F(ScriptPictures, SavedPicturesAreReadBackAtTheirSize)
{
    // The library has to be loaded before the script saves wide.jpg. Being static, it stays loaded
    // until the program ends instead of going away when the test returns.
    static GDynamicLinkLibrary codec(mrvtest::InProgramFolder("Jpegcodec.mxi").c_str());
    // An outside program measures the files, so a mistake shared by our own writer and reader
    // can't hide itself.
    if (!mrvtest::HaveTool("identify"))
        MRV_SKIP_UNLESS_CI("ImageMagick is not installed");
    ASSERT_TRUE(codec.isLoaded());
    // The first SAVE_PICTURE has no file name and must write nothing. The second gives no size and
    // gets the picture's own 6 x 4; the other two are saved at the sizes they ask for.
    Run("VAR m = NEW(\"PixelMap\", 6, 4); SET_PIXEL bitmap = m, x = 1, y = 1, r = 1, a = 1;"
        "SAVE_PICTURE view = m; SAVE_PICTURE view = m, file = " +
        Quoted("own.bmp") + "; SAVE_PICTURE view = m, file = " + Quoted("wide.bmp") +
        ", sizeX = 12, sizeY = 5; SAVE_PICTURE view = m, file = " + Quoted("wide.jpg") +
        ", sizeX = 9, sizeY = 7;");
    EXPECT_EQ(mrvtest::IdentifyPicture(File("own.bmp")), "6 4");
    EXPECT_EQ(mrvtest::IdentifyPicture(File("wide.bmp")), "12 5");
    EXPECT_EQ(mrvtest::IdentifyPicture(File("wide.jpg")), "9 7");
    // Counting the folder catches a file that the nameless save might have left there: the total
    // would then be 5.
    size_t files = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder.path()))
        ++files;
    EXPECT_EQ(files, 4u) << "the script's own output and the three pictures";
}

TEST_F(ScriptPictures, ComposedPicturesAreTheWeightedMeanClamped)
{
    if (!mrvtest::HaveTool("convert"))
        MRV_SKIP_UNLESS_CI("ImageMagick is not installed");
    const std::string convert = mrvtest::QuoteArgument(mrvtest::FindTool("convert"));
    // A row of 7 pixels at 24 bits takes 21 bytes, which BMP pads to 24, so a mix that ignored the
    // padding would shift the rows. TrueColor keeps the grey checkerboard from being stored with a
    // palette.
    ASSERT_TRUE(mrvtest::RunCommand(convert + " -size 7x5 gradient:red-navy -type TrueColor " +
                                    File("a.bmp")));
    ASSERT_TRUE(mrvtest::RunCommand(convert + " -size 7x5 pattern:checkerboard -type TrueColor " +
                                    File("b.bmp")));
    // ImageMagick works out the same mean on its own, as the reference for COMPOSE_MAPS with two
    // weights of 0.5.
    ASSERT_TRUE(mrvtest::RunCommand(convert + " " + File("a.bmp") + " " + File("b.bmp") +
                                    " -evaluate-sequence mean -type TrueColor " + File("m.bmp")));
    Run("VAR a = NEW(\"PixelMap\", " + Quoted("a.bmp") + "); VAR b = NEW(\"PixelMap\", " +
        Quoted("b.bmp") +
        "); SAVE_PICTURE view = COMPOSE_MAPS(a, 0.5, b, 0.5), file = " + Quoted("c.bmp") + ";");
    const PixelMap ours(File("c.bmp").c_str(), AbstractImage::RGB);
    const PixelMap mean(File("m.bmp").c_str(), AbstractImage::RGB);
    ASSERT_EQ(ours.get_width(), 7);
    ASSERT_EQ(mean.get_height(), 5);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 7; ++x)
        {
            // The mean of 255 and 0 is 127.5, which one program may round up and the other down,
            // so a difference of 1 is allowed.
            const RGB_Color o = ours.get_pixel(x, y), m = mean.get_pixel(x, y);
            EXPECT_LE(std::abs(o.red - m.red), 1) << x << "," << y;
            EXPECT_LE(std::abs(o.green - m.green), 1) << x << "," << y;
            EXPECT_LE(std::abs(o.blue - m.blue), 1) << x << "," << y;
        }

    // Weights clamp; failures answer their codes and leave nothing.
    const std::string pictures =
        "VAR grey = NEW(\"PixelMap\", 5, 4); VAR white = NEW(\"PixelMap\", 5, 4);"
        "VAR empty = NEW(\"PixelMap\", 0, 0); VAR small = NEW(\"PixelMap\", 3, 3);"
        "FOR j = 0, 3 DO FOR i = 0, 4 DO"
        " SET_PIXEL bitmap = grey, x = i, y = j, r = 0.51, g = 0.51, b = 0.51, a = 1;"
        " SET_PIXEL bitmap = white, x = i, y = j, r = 1, g = 1, b = 1, a = 1;"
        " END END ";
    // The sum is clamped, not the single weight: 0.51 is stored as 130, and 130 * 2 = 260 becomes
    // 255. Likewise 0.7 + 0.7 of white is 357 and becomes 255, and -1 gives 0. The empty picture
    // adds nothing, which leaves 255 * 0.5 = 127.5, rounded to 128. Alpha is 0 although the
    // sources were written with alpha 1.
    const struct
    {
        const char* compose;
        const char* written;
    } cases[] = {
        {"VAR c = COMPOSE_MAPS(grey, 2);", "255 255 255 0 -1.000000"},
        {"VAR c = COMPOSE_MAPS(white, 0.7, white, 0.7);", "255 255 255 0 -1.000000"},
        {"VAR c = COMPOSE_MAPS(white, -1);", "0 0 0 0 -1.000000"},
        {"VAR c = COMPOSE_MAPS(empty, 1, white, 0.5);", "128 128 128 0 -1.000000"},
    };
    // Pixel (4, 3) is the last one of a 5 x 4 picture, so the read also shows that the result has
    // the full size, even when the first source is empty.
    for (const auto& c : cases)
        EXPECT_EQ(Run(pictures + c.compose + "GET_PIXEL bitmap = c, x = 4, y = 3;" + kReadPixel),
                  std::string(c.written) + "\n")
            << c.compose;
    // The scene takes the camera, and the scripts find it there by its label through
    // HANDLE("cam").
    auto* camera = new Camera(Vector3D(0, -10, 2), Vector3D(0, 0, 0), 0.0f, 0.8f, 1.0f, 4, 3);
    camera->set_label("cam");
    G3D_Object::Scene()->insert(camera);
    // In order: sizes that differ (5 x 4 against 3 x 3), a mesh instead of a picture, a light
    // instead of a camera, a picture without depths, and a proper depth map and camera with both
    // numbers 0.
    EXPECT_EQ(Run(pictures + "VAR mesh = NEW(\"Mesh\", 2, 2); VAR d = NEW(\"Z_Buffer\", 4, 3);" +
                  WriteLine("COMPOSE_MAPS(white, 1, small, 1)", "COMPOSE_MAPS(white, 1, mesh, 1)",
                            "APPLY_CAMERA_MOTION_BLUR(d, NEW(\"Light\", 1), 0.5, 0.5)",
                            "APPLY_CAMERA_MOTION_BLUR(white, HANDLE(\"cam\"), 0.5, 0.5)",
                            "APPLY_CAMERA_MOTION_BLUR(d, HANDLE(\"cam\"), 0, 0)")),
              Numbers({-4, -3, -2, -1, -1}) + "\n");
    // Arguments come in pairs of picture and weight. The third one here has no weight, which stops
    // the script instead of giving a code.
    EXPECT_FALSE(RunBody("VAR c = COMPOSE_MAPS(1, 2, 3);").ran);
}

// Bit 1 copies the colour and bit 4 the depth, so 5 copies both. Depth sent to a PixelMap has
// nowhere to go and changes nothing. The last check gives no mask and copies 10 x 10 into 4 x 4:
// green from (3, 3) must arrive at (3, 3), which a scaled copy or one shifted by a pixel would
// miss.
TEST_F(ScriptPictures, CopiesTakeTheChannelsTheMaskNames)
{
    const std::string rasters =
        "VAR za = NEW(\"Z_Buffer\", 3, 3); VAR zb = NEW(\"Z_Buffer\", 3, 3);"
        "VAR p = NEW(\"PixelMap\", 3, 3);"
        "SET_PIXEL bitmap = za, x = 1, y = 1, r = 1, a = 1, z = 4;";
    const struct
    {
        const char* copy;
        const char* read;
        std::string written;
    } cases[] = {
        {"COPY_PIXEL_MAP source = za, destination = zb, channels = 5;", "zb",
         "255 0 0 0 " + Numbers({4})},
        {"COPY_PIXEL_MAP source = za, destination = zb, channels = 1;", "zb",
         "255 0 0 0 " + Numbers({double(std::numeric_limits<float>::max())})},
        {"COPY_PIXEL_MAP source = za, destination = zb, channels = 4;", "zb",
         "0 0 0 0 " + Numbers({4})},
        {"COPY_PIXEL_MAP source = za, destination = p, channels = 4;", "p", "0 0 0 0 -1.000000"},
        {"COPY_PIXEL_MAP source = za, destination = zb, channels = 2;", "zb",
         "0 0 0 0 " + Numbers({double(std::numeric_limits<float>::max())})},
        {"COPY_PIXEL_MAP source = za, destination = zb, channels = 256;", "zb",
         "0 0 0 0 " + Numbers({double(std::numeric_limits<float>::max())})},
    };
    // The rasters are made anew for each case, so a channel copied by one mask can't show up under
    // the next.
    for (const auto& c : cases)
        EXPECT_EQ(
            Run(rasters + c.copy + "GET_PIXEL bitmap = " + c.read + ", x = 1, y = 1;" + kReadPixel),
            c.written + "\n")
            << c.copy;
    // The top-left block of a larger picture.
    EXPECT_EQ(Run("VAR big = NEW(\"PixelMap\", 10, 10); VAR small = NEW(\"PixelMap\", 4, 4);"
                  "SET_PIXEL bitmap = big, x = 3, y = 3, g = 1, a = 1;"
                  "SET_PIXEL bitmap = big, x = 4, y = 4, b = 1, a = 1;"
                  "COPY_PIXEL_MAP source = big, destination = small;"
                  "GET_PIXEL bitmap = small, x = 3, y = 3;" +
                  std::string(kReadPixel)),
              "0 255 0 255 -1.000000\n");
}
} // namespace
