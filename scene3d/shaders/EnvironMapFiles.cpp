// The map files of an environment-map shader: a cube description file
// naming six face pictures beside it, a panorama strip, a plane picture.
#include "scene3d/shaders/EnvironMapShader.h"

#include "base/GException.h"
#include "base/GFile.h"
#include "gui/dialogs/MsgBox.h"
#include "gui/pickers/GStandardDialog.h"
#include "image/ImageReaderWriter.h"
#include "image/PixelMap.h"
#include "scene3d/module/Scene3DModule.h"

#include <array>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace
{
namespace fs = std::filesystem;

// "Can't load file %s ."
constexpr unsigned kCantLoad = 12086;
// "Line %d wasn't read." ... "Line %d image different size -- %s"
constexpr unsigned kLineNotRead = 12087;
constexpr unsigned kBadLocation = 12088;
constexpr unsigned kBadFileName = 12089;
constexpr unsigned kUnknownLocation = 12090;
constexpr unsigned kCantLoadImage = 12091;
constexpr unsigned kNotSquare = 12092;
constexpr unsigned kOtherSize = 12093;
// "Error in .CUB File %s\n%s\n%s"
constexpr unsigned kCubeFileError = 12094;
// "Error loading %s."
constexpr unsigned kErrorLoading = 12095;
// "Can't save file %s."
constexpr unsigned kCantSave = 12096;

constexpr size_t kLongestLine = 255;
// Six characters of the description's name plus the two letters of a face ending make an
// eight-character file name.
constexpr size_t kPrefixLength = 6;
constexpr int kCrossColumns = 4, kCrossRows = 3, kStripFaces = 4;

/// The location words of the description, in the order of the faces.
const std::array<const char*, EnvironMapShader::kFaces> kLocations = {"UP",    "DOWN",  "BACK",
                                                                      "FRONT", "RIGHT", "LEFT"};
/// The labels and face-name endings of a written description.
const std::array<const char*, EnvironMapShader::kFaces> kWrittenLabels = {
    "UP    = ", "DOWN  = ", "BACK  = ", "FRONT = ", "RIGHT = ", "LEFT  = "};
// Indexed by face like the two tables above; an entry moved in one table must move in all three,
// or pictures are saved under the wrong location.
const std::array<const char*, EnvironMapShader::kFaces> kFaceEndings = {
    "UP.TGA", "DN.TGA", "BK.TGA", "FT.TGA", "RT.TGA", "LF.TGA"};

// The first snprintf only measures; the second needs room for the closing zero, which the resize
// then cuts off. A negative count, meaning a formatting error, gives an empty text.
std::string Format(unsigned id, const char* a = "", const char* b = "", const char* c = "")
{
    const GString format(g_h3DModule, id);
    const int n = std::snprintf(nullptr, 0, format.c_str(), a, b, c);
    std::string text(size_t(n > 0 ? n : 0) + 1, '\0');
    std::snprintf(text.data(), text.size(), format.c_str(), a, b, c);
    text.resize(size_t(n > 0 ? n : 0));
    return text;
}

// The line number comes first, so the message must have its %d before any %s. A message without a
// %s simply ignores the path.
std::string FormatLine(unsigned id, int line, const char* path = "")
{
    const GString format(g_h3DModule, id);
    const int n = std::snprintf(nullptr, 0, format.c_str(), line, path);
    std::string text(size_t(n > 0 ? n : 0) + 1, '\0');
    std::snprintf(text.data(), text.size(), format.c_str(), line, path);
    text.resize(size_t(n > 0 ? n : 0));
    return text;
}

void Show(const std::string& text)
{
    MsgBox::message_box(text.c_str(), 1);
}

/// The last part of a name written with either separator, so that a face
/// never lies outside the description's folder.
std::string BaseName(const std::string& name)
{
    const size_t slash = name.find_last_of("/\\");
    return slash == std::string::npos ? name : name.substr(slash + 1);
}

// Callers join a file name straight onto this text and add no separator of their own.
std::string Folder(const GFile& file)
{
    return std::string(file.get_directory().c_str());
}

/// A four-channel picture read from the file, or null.
std::unique_ptr<PixelMap> ReadPicture(const std::string& path)
{
    // A GException and a picture without pixels both end as null, so callers have a single failure
    // to report.
    try
    {
        auto picture = std::make_unique<PixelMap>(path.c_str(), AbstractImage::RGBAlpha);
        if (picture->has_pixels())
            return picture;
    }
    catch (const GException&)
    {
    }
    return nullptr;
}

// Copies without scaling or clipping: the target must have room for the whole source at (x0, y0).
void CopyInto(PixelMap& target, const PixelMap& source, int x0, int y0)
{
    for (int y = 0; y < source.get_height(); ++y)
        for (int x = 0; x < source.get_width(); ++x)
            target.set_pixel(x0 + x, y0 + y, source.get_rgba(x, y));
}

/// A file beside the target that keeps its extension, for the codec.
std::string TemporaryBeside(const std::string& folder, const std::string& name)
{
    // Staying in the same folder lets ReplaceAll put the file in place by a plain rename.
    return folder + ".~" + name;
}

/// Puts each new file in the place of its target. The old targets are
/// moved aside first and put back when any step fails, so that either all
/// files are new or none is; the new files are removed on failure.
bool ReplaceAll(const std::vector<std::pair<std::string, std::string>>& files)
{
    // The first code decides between success and rollback; the second takes the results of checks
    // and cleanup, which must not overwrite it.
    std::error_code failed, ignored;
    std::vector<std::pair<std::string, std::string>> aside; // target, old copy
    size_t placed = 0;
    for (const auto& [temporary, target] : files)
    {
        // A target that does not exist yet has nothing to keep, and so nothing to put back later.
        if (!fs::exists(target, ignored))
            continue;
        const fs::path path(target);
        const std::string old =
            (path.parent_path() / (".~old~" + path.filename().string())).string();
        fs::rename(target, old, failed);
        // The code stays set after the break, so the placing loop is skipped and the rollback runs
        // with placed at 0.
        if (failed)
            break;
        aside.emplace_back(target, old);
    }
    if (!failed)
        for (const auto& [temporary, target] : files)
        {
            fs::rename(temporary, target, failed);
            if (failed)
                break;
            ++placed;
        }
    if (failed)
    {
        // Entries before placed now sit under their target names, the rest still under their
        // temporary ones. If the third of seven renames fails, placed is 2: targets 0 and 1 are
        // removed, then temporaries 2 to 6.
        for (size_t k = 0; k < placed; ++k)
            fs::remove(files[k].second, ignored);
        for (size_t k = placed; k < files.size(); ++k)
            fs::remove(files[k].first, ignored);
        // Runs after the new files are gone, so that the target names are free again.
        for (const auto& [target, old] : aside)
            fs::rename(old, target, ignored);
        return false;
    }
    // The old copies are given up only once all new files are in place; one that cannot be deleted
    // does not turn the result into a failure.
    for (const auto& [target, old] : aside)
        fs::remove(old, ignored);
    return true;
}
} // namespace

// The result is false in all cases, so a caller can report and leave in one return statement.
bool EnvironMapShader::cube_error(const GFile& file, unsigned text_id, int line, const char* detail,
                                  const char* line_text)
{
    const std::string error = FormatLine(text_id, line, detail);
    Show(Format(kCubeFileError, file.c_str(), error.c_str(), line_text));
    return false;
}

// Reads one line per face, each with a location word and a picture name. After a failure the faces
// set by earlier lines are still there; LoadMap clears them.
bool EnvironMapShader::LoadCubeMap(GFile& file)
{
    DeleteCube();
    // Binary mode keeps the carriage return of a CR LF line end on some platforms, hence the
    // pop_back below.
    std::ifstream in(file.c_str(), std::ios::binary);
    if (!in)
    {
        Show(Format(kCantLoad, file.c_str()));
        return false;
    }
    const std::string folder = Folder(file);
    // Zero means that no picture has been read yet; the first one sets the side that the others
    // must match.
    int side = 0;
    for (int line = 0; line < kFaces; ++line)
    {
        std::string text;
        if (!std::getline(in, text))
            return cube_error(file, kLineNotRead, line, "", "");
        if (!text.empty() && text.back() == '\r')
            text.pop_back();
        if (text.size() > kLongestLine)
            text.resize(kLongestLine);
        // The equals sign counts as a blank, so "UP = a.tga" and "UP a.tga" read alike.
        const auto separator = [](char c) { return c == ' ' || c == '\t' || c == '='; };
        size_t at = 0;
        // Moves at past the word it returns, and returns an empty text when only separators are
        // left. In "UP    = skyUP.TGA" the first call stops at 2, the second skips to 8 and takes
        // the name.
        const auto next_word = [&]
        {
            while (at < text.size() && separator(text[at]))
                ++at;
            const size_t start = at;
            while (at < text.size() && !separator(text[at]))
                ++at;
            return text.substr(start, at - start);
        };
        std::string location = next_word();
        if (location.empty())
            return cube_error(file, kBadLocation, line, "", text.c_str());
        const std::string name = BaseName(next_word());
        if (name.empty())
            return cube_error(file, kBadFileName, line, "", text.c_str());
        // Location words match in either case. The cast is needed because toupper is undefined for
        // a negative char.
        for (char& c : location)
            c = char(std::toupper(static_cast<unsigned char>(c)));
        int face = -1;
        for (int k = 0; k < kFaces; ++k)
            if (location == kLocations[size_t(k)])
                face = k;
        if (face < 0)
            return cube_error(file, kUnknownLocation, line, "", text.c_str());
        const std::string path = folder + name;
        std::unique_ptr<PixelMap> picture = ReadPicture(path);
        if (!picture)
            return cube_error(file, kCantLoadImage, line, path.c_str(), text.c_str());
        if (picture->get_width() != picture->get_height())
            return cube_error(file, kNotSquare, line, path.c_str(), text.c_str());
        if (side == 0)
            side = picture->get_width();
        else if (picture->get_width() != side)
            return cube_error(file, kOtherSize, line, path.c_str(), text.c_str());
        // The face gives up its unique_ptr only here, after all checks, so a refused picture is
        // freed on return.
        SetFace(face, picture.release());
    }
    return true;
}

// The single picture goes into slot 0, where SaveMap and SavePlaneMap look for it. It need not be
// square.
bool EnvironMapShader::LoadPlaneMap(GFile& file)
{
    DeleteCube();
    std::unique_ptr<PixelMap> picture = ReadPicture(file.c_str());
    if (!picture)
    {
        Show(Format(kErrorLoading, file.c_str()));
        return false;
    }
    SetFace(0, picture.release());
    return true;
}

// A null picture counts as a failed save, which lets SavePlaneMap pass its slot unchecked.
bool EnvironMapShader::SavePixelMap(PixelMap* picture, GFile& file)
{
    return picture && AbstractImageReaderWriter::WriteFile(file.c_str(), *picture, false);
}

bool EnvironMapShader::SaveCubeMap(GFile& file)
{
    for (const PixelMap* map : m_maps)
        if (!map)
            return false;
    const std::string folder = Folder(file);
    const GString name = file.get_name();
    // The extension's length includes its dot: "mountains.cub" gives the stem "mountains", the
    // prefix "mounta" and faces such as "mountaUP.TGA".
    const std::string stem(name.c_str(), name.length() - file.get_extension().length());
    const std::string prefix = stem.substr(0, kPrefixLength);

    // Everything goes to files beside the targets first; only when all
    // seven are written do they replace the old ones.
    std::vector<std::pair<std::string, std::string>> written;
    // Returns false so that a failing step can end with return discard().
    const auto discard = [&]
    {
        std::error_code ignored;
        for (const auto& [temporary, target] : written)
            fs::remove(temporary, ignored);
        return false;
    };
    std::string description;
    for (int face = 0; face < kFaces; ++face)
    {
        const std::string face_name = prefix + kFaceEndings[size_t(face)];
        // The description lists the final names, not the temporary ones, since it is read after
        // the replacement.
        description += std::string(kWrittenLabels[size_t(face)]) + face_name + "\n";
        const std::string temporary = TemporaryBeside(folder, face_name);
        // Entered before the picture is written, so that discard also removes a half-written file.
        written.emplace_back(temporary, folder + face_name);
        GFile target(temporary);
        if (!SavePixelMap(m_maps[size_t(face)], target))
            return discard();
    }
    const std::string temporary = TemporaryBeside(folder, std::string(name.c_str()));
    written.emplace_back(temporary, std::string(file.c_str()));
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out << description;
        // Closing flushes the buffer, so a write error may show up only now; the test must come
        // after it. The file also has to be closed before it is renamed.
        out.close();
        if (!out)
        {
            discard();
            Show(Format(kCantSave, file.c_str()));
            return false;
        }
    }
    if (!ReplaceAll(written))
    {
        Show(Format(kCantSave, file.c_str()));
        return false;
    }
    return true;
}

// Joins the four side faces from left to right; UP and DOWN are not part of a strip and may be
// missing.
bool EnvironMapShader::SavePanoramicMap(GFile& file)
{
    const PixelMap* back = m_maps[BACK];
    if (!back || !m_maps[RIGHT] || !m_maps[FRONT] || !m_maps[LEFT])
        return false;
    // The back face sets the size for all four, which must share its side: with 256 the strip is
    // 1024 by 256 and FRONT starts at x = 512.
    const int side = back->get_width();
    PixelMap strip(kStripFaces * side, side, AbstractImage::RGBAlpha);
    const int order[kStripFaces] = {BACK, RIGHT, FRONT, LEFT};
    for (int k = 0; k < kStripFaces; ++k)
        CopyInto(strip, *m_maps[size_t(order[k])], k * side, 0);
    return SavePixelMap(&strip, file);
}

bool EnvironMapShader::SavePlaneMap(GFile& file)
{
    return SavePixelMap(m_maps[0], file);
}

PixelMap* EnvironMapShader::DisplayMap() const
{
    // UP is required because the size of the whole cross is taken from it; other faces may be
    // missing and are skipped.
    if (m_map_type != CubeMap || !m_maps[UP])
        return nullptr;
    const int side = m_maps[UP]->get_width();
    // The caller owns the new picture. The middle row of the cross runs BACK, RIGHT, FRONT, LEFT,
    // the same order as the panorama strip, with UP and DOWN above and below RIGHT.
    auto* cross = new PixelMap(kCrossColumns * side, kCrossRows * side, AbstractImage::RGBAlpha);
    // Column and row of each face in the cross.
    const int place[kFaces][2] = {{1, 0}, {1, 2}, {0, 1}, {2, 1}, {1, 1}, {3, 1}};
    for (int face = 0; face < kFaces; ++face)
        if (const PixelMap* map = m_maps[size_t(face)])
            CopyInto(*cross, *map, place[face][0] * side, place[face][1] * side);
    return cross;
}

namespace
{
// "Cube Map", "Plane Map", "Load:", "Save:"
constexpr unsigned kCubeMapTitle = 12081, kPlaneMapTitle = 12082;
constexpr unsigned kLoadTitle = 12083, kSaveTitle = 12084;
/// The pictures a map may be kept in; those no codec handles are left out.
const std::array<const char*, 5> kMapPictureExtensions = {".tga", ".bmp", ".jpg", ".tif", ".pict"};

// Asks the installed codecs in turn whether one of their filters accepts a made-up file name with
// this extension; the file itself need not exist.
bool CodecHandlesEnvironMapExtension(const char* extension, bool load)
{
    ImageReaderWriterList codecs;
    AbstractImageReaderWriter::GetAllInfo(
        codecs, load ? AbstractImageReaderWriter::CanRead : AbstractImageReaderWriter::CanWrite, 0);
    const GFile probe((std::string("map") + extension).c_str());
    for (long i = 0; i < codecs.getCount(); ++i)
    {
        ImageFileFilter filter;
        codecs.at(i)->file_name_filter(filter);
        if (AbstractImageReaderWriter::CompareExtensions(probe, filter))
            return true;
    }
    return false;
}
} // namespace

bool EnvironMapShader::PromptLoadSave(GFile& file, bool load, int type)
{
    std::string title = GString(g_h3DModule, load ? kLoadTitle : kSaveTitle).c_str();
    title += GString(g_h3DModule, type == PlaneMap ? kPlaneMapTitle : kCubeMapTitle).c_str();
    std::string filter;
    // The filter is a chain of label and pattern pairs, each part closed by a bar, with one more
    // bar at the end.
    if (type != PlaneMap)
        filter += "*.cub|*.cub|";
    // Picture types are offered for a cube only when saving, where they select the panorama strip;
    // a cube is loaded from a description alone.
    if (type == PlaneMap || !load)
        for (const char* extension : kMapPictureExtensions)
            if (CodecHandlesEnvironMapExtension(extension, load))
                filter += std::string("*") + extension + "|*" + extension + "|";
    filter += "|";
    return GStandardDialog::ChooseFile(title.c_str(), filter.c_str(), load, file);
}

bool EnvironMapShader::LoadMap(int type)
{
    GFile file;
    // Cancelling leaves the present map untouched, as the faces are first deleted inside the
    // loaders.
    if (!PromptLoadSave(file, true, type))
        return false;
    const bool loaded = type == CubeMap    ? LoadCubeMap(file)
                        : type == PlaneMap ? LoadPlaneMap(file)
                                           : false;
    // The generate mode changes only after a full success; otherwise a partly loaded cube is
    // dropped.
    if (loaded)
        m_generate = Never;
    else
        DeleteCube();
    return loaded;
}

bool EnvironMapShader::SaveMap()
{
    // Slot 0 holds either the plane picture or the UP face, so one test covers both kinds before
    // the dialog opens.
    if (!m_maps[0])
        return false;
    GFile file;
    if (!PromptLoadSave(file, false, m_map_type))
        return false;
    if (m_map_type != CubeMap)
        return SavePlaneMap(file);
    // Lower case makes ".CUB" count as a description too. Any other extension saves the side faces
    // as one strip.
    std::string extension = file.get_extension().c_str();
    for (char& c : extension)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return extension == ".cub" ? SaveCubeMap(file) : SavePanoramicMap(file);
}
