/*
 * Builds and takes apart picture names by cutting a name into folder, stem and extension and
 * joining the pieces again. A full name is stem, face suffix, then frame number, so names are
 * built face first and frame second, and taken apart in the opposite order: remove_num_faces, then
 * base_file_name_toload_faces. The functions keep no state; they differ only in what they do to
 * the stem. The file system is asked in file_exist, the user in file_name_to_save.
 */
#include "scene3d/meshes/CubeEnvironmentIO.h"

#include "gui/pickers/GStandardDialog.h"
#include "image/ImageReaderWriter.h"
#include "scene3d/module/Scene3DModule.h"

#include <cctype>
#include <cstdio>
#include <memory>

namespace
{
// The position in this table is the face number, so a change of order renames the pictures of
// every face.
const char* const kFaceSuffix[CubeEnvironmentIO::kFaces] = {"_UP", "_DN", "_FT",
                                                            "_BK", "_RT", "_LF"};
// A frame number is the last four characters of a name longer than six.
constexpr size_t kFrameDigits = 4;
constexpr size_t kShortestNumbered = 7;
// "Save Dereroze to..."
constexpr unsigned kSaveTitle = 12080;

/// The name without its extension.
GString Stem(const GFile& file)
{
    const GString name = file.get_name();
    return name.left(name.length() - file.get_extension().length());
}

/// The folder, a new stem, the old extension.
GFile WithStem(const GFile& file, const GString& stem)
{
    // No dot is added here: the stem is cut by the length of get_extension, so the same two pieces
    // join back without loss.
    return GFile(file.get_directory() + stem + file.get_extension());
}

bool IsNumberCharacter(char c)
{
    // The cast matters: isdigit is undefined for a negative char, which an accented letter can be.
    return std::isdigit(static_cast<unsigned char>(c)) || c == '-';
}
} // namespace

GFile CubeEnvironmentIO::file_name_for_face(int face, GFile file)
{
    if (face < 0 || face >= kFaces || file.get_name().isEmpty())
        return file;
    return WithStem(file, Stem(file) + kFaceSuffix[face]);
}

GFile CubeEnvironmentIO::file_name_for_frame(int frame, GFile file)
{
    const GString stem = Stem(file);
    // The first call only measures; its result leaves out the closing zero, hence the extra
    // character that the resize drops again. The width of four counts the sign: frame 5 turns
    // "sky_UP" into "sky_UP0005", frame -5 into "sky_UP-005".
    const int n = std::snprintf(nullptr, 0, "%s%04ld", stem.c_str(), long(frame));
    std::string text(size_t(n) + 1, '\0');
    std::snprintf(text.data(), text.size(), "%s%04ld", stem.c_str(), long(frame));
    text.resize(size_t(n));
    return WithStem(file, GString(text));
}

int CubeEnvironmentIO::file_exist(GFile& file)
{
    if (file.exists())
        return 1;
    for (int face = 0; face < kFaces; ++face)
        if (file_name_for_face(face, file).exists())
            return 1;
    return 0;
}

int CubeEnvironmentIO::get_num_of_frame(const GFile& file)
{
    const GString stem = Stem(file);
    if (stem.length() < kShortestNumbered)
        return kNoFrame;
    int value = 0, place = 1;
    for (size_t k = 0; k < kFrameDigits; ++k)
    {
        // Reads from the last character backwards, so place grows from 1 to 1000. "sky_UP0012"
        // gives 2 + 1 * 10 = 12; "sky_UP-012" gives 12 before the '-' is met and answers -12.
        const char c = stem[stem.length() - 1 - k];
        if (c == '-')
            return -value;
        if (!std::isdigit(static_cast<unsigned char>(c)))
            return kNoFrame;
        value += (c - '0') * place;
        place *= 10;
    }
    return value;
}

GFile CubeEnvironmentIO::remove_num_faces(const GFile& file)
{
    const GString stem = Stem(file);
    if (stem.length() < kShortestNumbered)
        return file;
    for (size_t k = 0; k < kFrameDigits; ++k)
        if (!IsNumberCharacter(stem[stem.length() - 1 - k]))
            return file;
    return WithStem(file, stem.left(stem.length() - kFrameDigits));
}

GFile CubeEnvironmentIO::base_file_name_toload_faces(GFile file)
{
    const GString stem = Stem(file);
    for (const char* suffix : kFaceSuffix)
    {
        // The suffix is matched in either case and only at the very end, so "sky_up" gives "sky"
        // while "sky_UP0005" stays whole until its number is removed. A name that is nothing but a
        // suffix is kept, since an empty stem would be left.
        const GString tail = stem.right(3);
        if (stem.length() > 3 && tail.compareNoCase(suffix) == 0)
            return WithStem(file, stem.left(stem.length() - 3));
    }
    return file;
}

int CubeEnvironmentIO::file_name_to_save(GFile& file)
{
    if (!GStandardDialog::SelectPixelMapFile(GString(g_h3DModule, kSaveTitle).c_str(), file, false))
        return 0;
    // The writer is created only to learn whether one exists for this extension, and is deleted on
    // return.
    std::unique_ptr<AbstractImageReaderWriter> writer(AbstractImageReaderWriter::GetWriter(file));
    if (!writer)
        file.replace_extension("bmp");
    return 1;
}
