// Cube description files with their face pictures, panorama strips and
// plane pictures, read back by our readers and by ImageMagick.
#include "scene3d/shaders/EnvironMapShader.h"

#include "base/GDynamicLinkLibrary.h"
#include "base/GFile.h"
#include "gui/pickers/GStandardDialog.h"
#include "image/PixelMap.h"
#include "platform/dlgs.h"
#include "platform/program/DialogUser.h"
#include "platform/program/MessageBoxAnswer.h"
#include "platform/program/ScreenComparison.h"
#include "platform/program/TestSupport.h"
#include "scene3d/tests/SceneTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace
{
namespace fs = std::filesystem;

// These endings follow the base name of the description. The picture of the lower face ends in DN,
// although its location word in the description is DOWN.
const char* const kFaceFiles[EnvironMapShader::kFaces] = {"UP.TGA", "DN.TGA", "BK.TGA",
                                                          "FT.TGA", "RT.TGA", "LF.TGA"};

/// A face whose pixels differ from those of every other face.
PixelMap* Face(int face, int side = 64)
{
    // Red carries the column, green the row and blue the face, so a misplaced, flipped or swapped
    // picture shows up in a single pixel. With 64 pixels a side the largest value is 63 * 4 = 252;
    // from 65 on the byte would wrap and columns would repeat. The caller receives the new map and
    // must pass it on or delete it.
    auto* map = new PixelMap(side, side, AbstractImage::RGBAlpha);
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x)
            map->set_pixel(x, y,
                           RGBA_Color(uint8_t(x * 4), uint8_t(y * 4), uint8_t(face * 40), 255));
    return map;
}

void FillCube(EnvironMapShader& shader, int side = 64)
{
    // Each face gets a map of its own, which the tests do not delete after handing it to the
    // shader.
    for (int face = 0; face < EnvironMapShader::kFaces; ++face)
        shader.SetFace(face, Face(face, side));
}

bool SamePixels(const PixelMap& a, const PixelMap& b)
{
    // The sizes are compared first because the loops below take their bounds from the first map
    // and use them on both.
    if (a.get_width() != b.get_width() || a.get_height() != b.get_height())
        return false;
    for (int y = 0; y < a.get_height(); ++y)
        for (int x = 0; x < a.get_width(); ++x)
            if (!(a.get_pixel(x, y) == b.get_pixel(x, y)))
                return false;
    return true;
}

std::map<std::string, std::vector<unsigned char>> FolderBytes(const std::string& folder)
{
    // Keyed by file name, so the order in which the directory is walked does not matter and two
    // snapshots can be compared with ==. Each entry is read as a file, so a folder among them must
    // be removed first.
    std::map<std::string, std::vector<unsigned char>> files;
    for (const auto& entry : fs::directory_iterator(folder))
        files[entry.path().filename().string()] = mrvtest::ReadBytes(entry.path().string());
    return files;
}
} // namespace

TEST(EnvironMapFiles, SavedCubeIsReadByIdentifyAndLoadsBackTheSamePixels)
{
    mrvtest::ScratchFolder folder;
    // Must exist before the first call that could show a message: it stands in for the user and
    // collects the texts, which are expected to be none at the end.
    mrvtest::MessageBoxAnswer boxes;
    EnvironMapShader shader;
    FillCube(shader);
    GFile description(folder.file("sky.cub"));
    ASSERT_TRUE(shader.SaveCubeMap(description));
    // The location words are padded to five letters so that the equals signs line up, and the
    // pictures are named without a folder.
    EXPECT_EQ(mrvtest::ReadText(folder.file("sky.cub")),
              "UP    = skyUP.TGA\nDOWN  = skyDN.TGA\nBACK  = skyBK.TGA\n"
              "FRONT = skyFT.TGA\nRIGHT = skyRT.TGA\nLEFT  = skyLF.TGA\n");
    // ImageMagick is an outside check of the files' format and size; on a machine without it this
    // part is left out and the rest still runs.
    if (mrvtest::HaveTool("identify"))
        for (const char* ending : kFaceFiles)
            EXPECT_EQ(
                mrvtest::IdentifyPicture(folder.file(std::string("sky") + ending), "%m %w %h"),
                "TGA 64 64")
                << ending;
    // Nothing but the seven files is left in the folder.
    EXPECT_EQ(FolderBytes(folder.path()).size(), 7u);

    // A fresh shader, so every face it shows must have come from the files.
    EnvironMapShader loaded;
    ASSERT_TRUE(loaded.LoadCubeMap(description));
    for (int face = 0; face < EnvironMapShader::kFaces; ++face)
    {
        ASSERT_NE(loaded.GetFace(face), nullptr) << face;
        EXPECT_TRUE(SamePixels(*loaded.GetFace(face), *shader.GetFace(face))) << face;
    }
    // A second save under another name, read back once more, shows that pixels do not drift from
    // one generation to the next.
    GFile again(folder.file("again.cub"));
    ASSERT_TRUE(loaded.SaveCubeMap(again));
    EnvironMapShader twice;
    ASSERT_TRUE(twice.LoadCubeMap(again));
    for (int face = 0; face < EnvironMapShader::kFaces; ++face)
        EXPECT_TRUE(SamePixels(*twice.GetFace(face), *shader.GetFace(face))) << face;
    EXPECT_TRUE(boxes.texts().empty());
}

TEST(EnvironMapFiles, LongNamesGiveASixLetterPrefix)
{
    mrvtest::ScratchFolder folder;
    EnvironMapShader shader;
    FillCube(shader, 16);
    GFile description(folder.file("landscape.cub"));
    ASSERT_TRUE(shader.SaveCubeMap(description));
    const std::string text = mrvtest::ReadText(folder.file("landscape.cub"));
    // Six letters of the name and the two of the face make eight, as in "landscUP.TGA". The
    // description itself keeps its full name.
    EXPECT_EQ(text.substr(0, text.find('\n')), "UP    = landscUP.TGA");
    EXPECT_TRUE(fs::exists(folder.file("landscLF.TGA")));
}

TEST(EnvironMapFiles, BadDescriptionsStopAtTheirLine)
{
    mrvtest::ScratchFolder folder;
    {
        // The shader and the pictures live just long enough to write the files; the cases below
        // work from the folder alone.
        EnvironMapShader shader;
        FillCube(shader, 16);
        GFile description(folder.file("cube.cub"));
        ASSERT_TRUE(shader.SaveCubeMap(description));
        // The map stays with the test here: SavePixelMap is given a plain pointer, and the
        // unique_ptr deletes the map.
        std::unique_ptr<PixelMap> big(Face(0, 32));
        GFile other(folder.file("big.tga"));
        ASSERT_TRUE(EnvironMapShader::SavePixelMap(big.get(), other));
        // Twice as wide as high, for the check that faces are square.
        PixelMap wide(32, 16, AbstractImage::RGBAlpha);
        GFile wide_file(folder.file("wide.tga"));
        ASSERT_TRUE(EnvironMapShader::SavePixelMap(&wide, wide_file));
    }
    const std::string good = mrvtest::ReadText(folder.file("cube.cub"));
    // Returns line n, counted from 0, with its newline. Each step moves just past the next
    // newline, so line(1) skips one and returns "DOWN  = cubeDN.TGA" and its line end.
    const auto line = [&](int n)
    {
        size_t at = 0;
        for (int k = 0; k < n; ++k)
            at = good.find('\n', at) + 1;
        return good.substr(at, good.find('\n', at) - at + 1);
    };
    const std::string first_three = line(0) + line(1) + line(2);
    const struct
    {
        std::string text, error;
    } cases[] = {
        {first_three + "FRONT = big.tga\n" + line(4) + line(5), "Line 3 image different size -- "},
        {first_three + line(3) + "RIGHT wide.tga\n" + line(5), "Line 4 image not square -- "},
        {line(0) + "SIDEWAYS = cubeDN.TGA\n", "Line 1 unrecognized location --"},
        {line(0) + "DOWN\n", "Line 1 filename is bad --"},
        {line(0) + "=\n", "Line 1 location is bad -- "},
        {line(0) + line(1), "Line 2 wasn't read."},
        {line(0) + "down=missing.tga\n", "Line 1 couldn't load image -- "},
    };
    for (const auto& c : cases)
    {
        mrvtest::WriteText(folder.file("bad.cub"), c.text);
        // A new collector for each case, so the count below covers this load alone.
        mrvtest::MessageBoxAnswer boxes;
        EnvironMapShader shader;
        GFile bad(folder.file("bad.cub"));
        EXPECT_FALSE(shader.LoadCubeMap(bad)) << c.error;
        const auto texts = boxes.texts();
        // Has to be an ASSERT, since the first text is used right after it.
        ASSERT_EQ(texts.size(), 1u) << c.error;
        // rfind with position 0 can match at the start only, so this tests the beginning of the
        // message and leaves open what follows it.
        EXPECT_EQ(
            texts[0].rfind("Error in .CUB File " + folder.file("bad.cub") + "\n" + c.error, 0), 0u)
            << texts[0];
    }
}

TEST(EnvironMapFiles, FacesAreTakenFromTheDescriptionsFolderOnly)
{
    // Old descriptions name faces with folders; only the base name counts,
    // in any case of the location word, and a later line for a face wins.
    mrvtest::ScratchFolder folder;
    // The cube lies one folder down, so that "../skyDN.TGA" would point to a place that holds no
    // such picture if its folder were followed.
    fs::create_directory(folder.file("cubes"));
    EnvironMapShader saved;
    FillCube(saved, 16);
    GFile description(folder.file("cubes/sky.cub"));
    ASSERT_TRUE(saved.SaveCubeMap(description));
    // Six lines ending in CR LF, but five different faces: UP is named twice and LEFT not at all.
    mrvtest::WriteText(folder.file("cubes/old.cub"),
                       "up = C:\\maps\\skyUP.TGA\r\nDown=../skyDN.TGA\r\nback = skyBK.TGA\r\n"
                       "Front = skyFT.TGA\r\nright = skyRT.TGA\r\nUP = skyLF.TGA\r\n");
    mrvtest::MessageBoxAnswer boxes;
    EnvironMapShader shader;
    GFile old(folder.file("cubes/old.cub"));
    ASSERT_TRUE(shader.LoadCubeMap(old)) << (boxes.texts().empty() ? "" : boxes.texts()[0]);
    // The first line gave UP its own picture; the sixth replaced it with the one saved for LEFT.
    EXPECT_TRUE(
        SamePixels(*shader.GetFace(EnvironMapShader::UP), *saved.GetFace(EnvironMapShader::LEFT)));
    EXPECT_TRUE(SamePixels(*shader.GetFace(EnvironMapShader::DOWN),
                           *saved.GetFace(EnvironMapShader::DOWN)));
    // The load succeeded although this face was never named, so six good lines are enough and a
    // missing face stays null.
    EXPECT_EQ(shader.GetFace(EnvironMapShader::LEFT), nullptr);
}

TEST(EnvironMapFiles, FailedSaveLeavesTheOldCubeUntouched)
{
    mrvtest::ScratchFolder folder;
    EnvironMapShader first;
    FillCube(first, 16);
    GFile description(folder.file("sky.cub"));
    ASSERT_TRUE(first.SaveCubeMap(description));
    // Taken before the failing save; names and contents must both match afterwards.
    const auto before = FolderBytes(folder.path());

    // The last face cannot be written: a folder stands where it would go.
    fs::create_directory(folder.file(".~skyLF.TGA"));
    // Its faces are 32 pixels wide instead of 16, so any old picture replaced by a new one would
    // change the bytes.
    EnvironMapShader second;
    FillCube(second, 32);
    mrvtest::MessageBoxAnswer boxes;
    // The faces before the last one can be written, so a failure at the end must also clear away
    // what was already prepared.
    EXPECT_FALSE(second.SaveCubeMap(description));
    // The obstacle goes first, because FolderBytes reads every entry as a file and the earlier
    // snapshot did not contain it.
    fs::remove(folder.file(".~skyLF.TGA"));
    EXPECT_EQ(FolderBytes(folder.path()), before);

    // A cube without all faces saves nothing.
    EnvironMapShader partial;
    // One face of six; the check for completeness has to come before anything is written.
    partial.SetFace(0, Face(0, 16));
    EXPECT_FALSE(partial.SaveCubeMap(description));
    EXPECT_EQ(FolderBytes(folder.path()), before);
}

TEST(EnvironMapFiles, PanoramaAndCrossLayTheFacesOut)
{
    mrvtest::ScratchFolder folder;
    EnvironMapShader shader;
    FillCube(shader, 16);
    GFile strip_file(folder.file("strip.bmp"));
    ASSERT_TRUE(shader.SavePanoramicMap(strip_file));
    PixelMap strip(folder.file("strip.bmp").c_str(), AbstractImage::RGBAlpha);
    // Four faces of 16 pixels side by side. The upper and lower faces have no place in the strip.
    ASSERT_EQ(strip.get_width(), 64);
    ASSERT_EQ(strip.get_height(), 16);
    const int order[] = {EnvironMapShader::BACK, EnvironMapShader::RIGHT, EnvironMapShader::FRONT,
                         EnvironMapShader::LEFT};
    // Pixel (5, 7) holds 20 and 28 in red and green and the face in blue, so both the order and
    // the position inside each face are checked.
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(strip.get_pixel(k * 16 + 5, 7), shader.GetFace(order[k])->get_pixel(5, 7)) << k;

    // DisplayMap hands its picture over to the caller, who deletes it through the unique_ptr.
    std::unique_ptr<PixelMap> cross(shader.DisplayMap());
    ASSERT_NE(cross, nullptr);
    EXPECT_EQ(cross->get_width(), 64);
    EXPECT_EQ(cross->get_height(), 48);
    // Each row holds a face, its column and its row in a grid of four by three cells. DOWN in
    // column 1, row 2 puts its pixel (3, 9) at (16 + 3, 32 + 9) = (19, 41).
    const int place[][3] = {{EnvironMapShader::UP, 1, 0},    {EnvironMapShader::DOWN, 1, 2},
                            {EnvironMapShader::BACK, 0, 1},  {EnvironMapShader::RIGHT, 1, 1},
                            {EnvironMapShader::FRONT, 2, 1}, {EnvironMapShader::LEFT, 3, 1}};
    for (const auto& p : place)
        EXPECT_EQ(cross->get_pixel(p[1] * 16 + 3, p[2] * 16 + 9),
                  shader.GetFace(p[0])->get_pixel(3, 9))
            << p[0];

    // A plane map goes to one picture and comes back.
    EnvironMapShader plane;
    plane.SetType(EnvironMapShader::PlaneMap);
    // A plane map uses the first slot. The picture is drawn as face 2, which gives a blue of 80,
    // so an empty or default picture would not pass.
    plane.SetFace(0, Face(2, 16));
    GFile plane_file(folder.file("plane.tga"));
    ASSERT_TRUE(plane.SavePlaneMap(plane_file));
    EnvironMapShader read;
    ASSERT_TRUE(read.LoadPlaneMap(plane_file));
    EXPECT_TRUE(SamePixels(*read.GetMap(), *plane.GetMap()));
    mrvtest::MessageBoxAnswer boxes;
    GFile missing(folder.file("missing.tga"));
    EXPECT_FALSE(read.LoadPlaneMap(missing));
    // A failed load does not keep the picture read just before; the map is gone.
    EXPECT_EQ(read.GetMap(), nullptr);
    ASSERT_EQ(boxes.texts().size(), 1u);
    EXPECT_EQ(boxes.texts()[0], "Error loading " + folder.file("missing.tga") + ".");
}

namespace
{
/// Answers the file box with a path (empty: cancelled) and keeps what it
/// was shown.
struct EnvironMapFileBox
{
    // Sends the program's file dialog to Answer for as long as the object lives; the destructor
    // puts the earlier function back.
    EnvironMapFileBox() { GStandardDialog::ChooseFile = &Answer; }
    ~EnvironMapFileBox() { GStandardDialog::ChooseFile = saved; }
    static bool Answer(const char* title, const char* filter, bool, GFile& file)
    {
        titles.push_back(title);
        filters.push_back(filter);
        // On a cancel the file argument is left as it was.
        if (answer.empty())
            return false;
        file = GFile(answer.c_str());
        return true;
    }
    // Member initializers run before the constructor's body, so this still catches the original
    // function before Answer takes its place.
    decltype(GStandardDialog::ChooseFile) saved = GStandardDialog::ChooseFile;
    // Answer is called through a plain function pointer and has no object to work with, so its
    // data is static. It therefore outlives the box, and titles and filters keep growing from one
    // call to the next.
    static inline std::string answer;
    static inline std::vector<std::string> titles, filters;
};
} // namespace

// The file box offers the cube files and, to save, the pictures a codec
// writes, never "*.pict"; the chosen ".cub" is written and loads back, and
// a cancelled box changes nothing.
TEST(EnvironMapFiles, TheFileBoxOffersWhatCodecsHandleAndSavesAndLoadsTheChosenCube)
{
    mrvtest::ScratchFolder scratch("mrv_envbox");
    EnvironMapFileBox box;
    EnvironMapShader saved;
    FillCube(saved);
    // The answer has to be set before each call that opens the box.
    EnvironMapFileBox::answer = scratch.file("sky.cub");
    ASSERT_TRUE(saved.SaveMap());
    ASSERT_EQ(EnvironMapFileBox::filters.size(), 1u);
    EXPECT_EQ(EnvironMapFileBox::titles.back(), "Save:Cube Map");
    // A reference into a vector that grows with each box, so it may be used only up to the next
    // call that opens one.
    const std::string& offered = EnvironMapFileBox::filters.back();
    for (const char* pattern : {"*.cub", "*.tga", "*.bmp"})
        EXPECT_NE(offered.find(pattern), std::string::npos) << pattern << " in " << offered;
    EXPECT_EQ(offered.find("*.pict"), std::string::npos) << offered;
    EXPECT_TRUE(fs::exists(scratch.file("skyUP.TGA")));

    EnvironMapShader loaded;
    // Set to something other than what a load leaves behind, so that a cancelled load can be seen
    // to change nothing.
    loaded.SetGenerate(EnvironMapShader::EveryFrame);
    EnvironMapFileBox::answer.clear();
    EXPECT_FALSE(loaded.LoadMap(EnvironMapShader::CubeMap));
    EXPECT_EQ(loaded.GetGenerate(), EnvironMapShader::EveryFrame);
    EnvironMapFileBox::answer = scratch.file("sky.cub");
    ASSERT_TRUE(loaded.LoadMap(EnvironMapShader::CubeMap));
    // A successful load switches generation off, so the loaded pictures are not replaced by
    // generated ones.
    EXPECT_EQ(loaded.GetGenerate(), EnvironMapShader::Never);
    EXPECT_EQ(EnvironMapFileBox::titles.back(), "Load:Cube Map");
    // A cube is loaded through its description, so single pictures are not offered, unlike when
    // saving.
    EXPECT_EQ(EnvironMapFileBox::filters.back().find("*.tga"), std::string::npos);
    for (int face = 0; face < EnvironMapShader::kFaces; ++face)
        EXPECT_TRUE(SamePixels(*loaded.GetFace(face), *saved.GetFace(face))) << face;
}

namespace
{
// The timer procedure below is a lambda turned into a plain function pointer and can capture
// nothing, so its result travels through this static flag.
bool& EnvironMapSaveBoxKept()
{
    static bool kept = false;
    return kept;
}
} // namespace

// The program's own "Save:" file box of a cube map lists the cube files and
// the pictures a codec writes, JPEG with its plug-in, never "*.pict"; it is
// kept as envmap-save.png and cancelled.
TEST(EnvironMapFiles, TheSaveFileBoxListsTheWritablePicturesAndIsKept)
{
    // Loads the plug-in before the box is opened, since "*.jpg" is listed only with it.
    ASSERT_NE(scenetest::JpegCodec().getHandle(), nullptr) << "the JPEG plug-in";
    EnvironMapShader shader;
    FillCube(shader);
    std::vector<std::string> types;
    std::string caption;
    // The flag survives from one run of the test to the next within a process, so it is cleared
    // first.
    EnvironMapSaveBoxKept() = false;
    // The second function opens the box and blocks until it closes; the first is run with the
    // box's window and reads what it offers.
    const mrvtest::DialogRun run = mrvtest::ActInDialog(
        [&](HWND box)
        {
            char text[128] = {};
            GetWindowTextA(box, text, sizeof text);
            caption = text;
            // cmb1 is the file type list of the Windows common dialog.
            const int rows = int(SendDlgItemMessageA(box, cmb1, CB_GETCOUNT, 0, 0));
            for (int row = 0; row < rows; ++row)
            {
                char type[128] = {};
                SendDlgItemMessageA(box, cmb1, CB_GETLBTEXT, WPARAM(row), LPARAM(type));
                types.emplace_back(type);
            }
            // Taken from the box's own loop, once it is shown.
            SetTimer(box, 1, 1,
                     [](HWND shown, UINT, UINT_PTR timer, DWORD)
                     {
                         // A window timer repeats until it is killed; stopping it first keeps the
                         // procedure from being entered again while the picture is taken.
                         KillTimer(shown, timer);
                         EnvironMapSaveBoxKept() =
                             mrvtest::KeepWindowScreenshot(shown, "envmap-save.png");
                         // Posted and not sent, so this procedure returns before the box begins to
                         // close.
                         PostMessageA(shown, WM_COMMAND, IDCANCEL, 0);
                     });
        },
        [&] { return shader.SaveMap(); });
    // Checked first, because the caption and the types are filled in only if the box appeared.
    ASSERT_TRUE(run.opened) << "the file box never opened";
    EXPECT_FALSE(run.result) << "cancelled";
    EXPECT_TRUE(EnvironMapSaveBoxKept());
    EXPECT_EQ(caption, "Save:Cube Map");
    // Compares whole entries, so each row of the list must be the bare pattern with no description
    // around it.
    auto lists = [&](const std::string& pattern)
    { return std::find(types.begin(), types.end(), pattern) != types.end(); };
    for (const char* pattern : {"*.cub", "*.tga", "*.bmp", "*.jpg"})
        EXPECT_TRUE(lists(pattern)) << pattern;
    EXPECT_FALSE(lists("*.pict"));
}
