// Cube environment picture names: face suffixes, frame numbers read and
// removed, base names, finding a set of faces on disk, and the save dialog.
#include "scene3d/meshes/CubeEnvironmentIO.h"

#include "gui/pickers/GStandardDialog.h"
#include "platform/program/TestSupport.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

// A face suffix or frame number goes before the extension. Frames are padded to four digits but
// not cut: 12 gives 0012 and 12345 stays whole. Names that do not fit the pattern come back
// unchanged.
TEST(CubeEnvironmentIO, NamesOfFacesAndFrames)
{
    struct Case
    {
        const char* what;
        // Filled while the table is initialised, so the loop below merely compares.
        GFile result;
        const char* expected;
    } const cases[] = {
        {"front face", CubeEnvironmentIO::file_name_for_face(2, GFile("c:/p/sky.tif")),
         "c:/p/sky_FT.tif"},
        {"left face, no extension", CubeEnvironmentIO::file_name_for_face(5, GFile("a/sky")),
         "a/sky_LF"},
        {"empty name", CubeEnvironmentIO::file_name_for_face(0, GFile("c:/p/")), "c:/p/"},
        {"no such face", CubeEnvironmentIO::file_name_for_face(6, GFile("sky.tif")), "sky.tif"},
        {"frame 12", CubeEnvironmentIO::file_name_for_frame(12, GFile("sky_BK.jpg")),
         "sky_BK0012.jpg"},
        {"frame 12345", CubeEnvironmentIO::file_name_for_frame(12345, GFile("sky_BK.jpg")),
         "sky_BK12345.jpg"},
        {"number removed", CubeEnvironmentIO::remove_num_faces(GFile("d/sky_UP0005.jpg")),
         "d/sky_UP.jpg"},
        {"not a number", CubeEnvironmentIO::remove_num_faces(GFile("sky_UPx005.jpg")),
         "sky_UPx005.jpg"},
        {"short name", CubeEnvironmentIO::remove_num_faces(GFile("a0005.jpg")), "a0005.jpg"},
        {"base of a face", CubeEnvironmentIO::base_file_name_toload_faces(GFile("p/sky_DN.bmp")),
         "p/sky.bmp"},
        {"base, lower case", CubeEnvironmentIO::base_file_name_toload_faces(GFile("sky_rt.bmp")),
         "sky.bmp"},
        {"base without a suffix",
         CubeEnvironmentIO::base_file_name_toload_faces(GFile("p/sky.bmp")), "p/sky.bmp"},
    };
    for (const Case& c : cases)
        EXPECT_STREQ(c.result.c_str(), c.expected) << c.what;

    // The number is read from the last four characters before the extension, sign included: -005
    // gives -5. Since negative frames are valid, INT_MIN marks a name without one. Digits in a
    // folder name do not count.
    struct Frame
    {
        const char* name;
        int number;
    } const frames[] = {
        {"sky_UP0005.jpg", 5},           {"sky_UP-005.jpg", -5}, {"p/sky_UP1234", 1234},
        {"sky_UP.jpg", INT_MIN},         {"a0005.jpg", INT_MIN}, {"sky_UP0x05.jpg", INT_MIN},
        {"folder0005/sky.jpg", INT_MIN},
    };
    for (const Frame& f : frames)
        EXPECT_EQ(CubeEnvironmentIO::get_num_of_frame(GFile(f.name)), f.number) << f.name;
}

TEST(CubeEnvironmentIO, FindsFacesAndAsksWhereToSave)
{
    mrvtest::ScratchFolder dir("mrv_cube");
    GFile base(dir.file("sky.bmp").c_str());
    EXPECT_EQ(CubeEnvironmentIO::file_exist(base), 0);
    mrvtest::WriteText(dir.file("sky_DN.bmp"), "x");
    // A single face on disk is enough, although sky.bmp itself does not exist.
    EXPECT_EQ(CubeEnvironmentIO::file_exist(base), 1);
    EXPECT_STREQ(base.c_str(), dir.file("sky.bmp").c_str()) << "the argument is kept";

    // Static, because the lambda below captures nothing and can reach these variables only if they
    // have static storage.
    static GFile chosen;
    static std::string title;
    // The dialog hook is shared by the whole program; it is kept here and put back after the loop,
    // or later code would get this fake dialog.
    auto* saved = GStandardDialog::ChooseFile;
    GStandardDialog::ChooseFile = [](const char* t, const char*, bool, GFile& file)
    {
        title = t;
        // An empty choice plays the user cancelling: the answer is false and the file is not
        // touched.
        if (chosen.is_empty())
            return false;
        file = chosen;
        return true;
    };
    // Cancelling gives 0 and keeps the caller's name. An extension with no picture writer is
    // replaced, so pano.nowriter becomes pano.bmp.
    struct Case
    {
        const char* chosen;
        int answer;
        const char* file;
    } const cases[] = {
        {"", 0, "keep.tif"},
        {"out/pano.bmp", 1, "out/pano.bmp"},
        {"out/pano.nowriter", 1, "out/pano.bmp"},
    };
    for (const Case& c : cases)
    {
        chosen = GFile(c.chosen);
        GFile file("keep.tif");
        EXPECT_EQ(CubeEnvironmentIO::file_name_to_save(file), c.answer) << c.chosen;
        EXPECT_STREQ(file.c_str(), c.file) << c.chosen;
    }
    GStandardDialog::ChooseFile = saved;
    // Holds the title passed by the last call of the loop.
    EXPECT_EQ(title, "Save Dereroze to...");
}
