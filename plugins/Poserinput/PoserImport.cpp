/*
 * Builds one animated mesh out of a numbered run of OBJ files. FindSeries orders the files by
 * frame; parse gives the first to the inherited OBJ parse, which yields the mesh, and takes only
 * positions and normals from the rest. The mesh doubles as the working buffer: each later file
 * overwrites its arrays and store_key must save that shape before the next file replaces it.
 * read_frame fills the two member vectors that parse checks and copies, so they hold one file at a
 * time.
 */
#include "plugins/Poserinput/PoserImport.h"

#include "animation/MovieController.h"
#include "app/AppResource.h"
#include "app/external/ImportReport.h"
#include "base/FileFind.h"
#include "base/GFile.h"
#include "base/GSUSInfo.h"
#include "gui/dialogs/MsgBox.h"
#include "plugins/Poserinput/PoserMesh.h"
#include "plugins/Poserinput/PoserModule.h"
#include "plugins/Poserinput/PoserResource.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <limits>
#include <string>

G_IMPLEMENT_META(Poser::Poserinput, G3D_Importer, &g_hPoserinputModule)

namespace Poser
{
namespace
{
/// The boxes of the import's messages: an error with OK, and one with OK
/// and Cancel.
constexpr unsigned long kErrorBox = 1, kGoOnBox = 0xC01;
/// The last frame a key carries (its frame is 32-bit).
constexpr long kLastFrame = std::numeric_limits<int32_t>::max();

// True for empty text too, which lets a name without a number through as frame 0. The cast is
// needed because isdigit is undefined for negative char values.
bool AllDigits(const std::string& text)
{
    return std::all_of(text.begin(), text.end(),
                       [](char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; });
}
} // namespace

// Choosing "walk012.obj" gives the prefix "walk": "walk.obj" becomes frame 0 and "walk7.obj" frame
// 7, while "walk_b.obj" is left out. A null or empty path gives an empty map.
std::map<long, std::string> FindSeries(const char* path)
{
    std::map<long, std::string> series;
    if (!path || !*path)
        return series;
    const GFile chosen(path);
    const std::string extension = chosen.get_extension().c_str();
    std::string prefix = GFile(path).remove_extension().get_name().c_str();
    // A name made of digits alone leaves an empty prefix, so the series is then the digit-only
    // names of the folder.
    while (!prefix.empty() && std::isdigit(static_cast<unsigned char>(prefix.back())))
        prefix.pop_back();
    GFile mask((std::string(chosen.get_directory().c_str()) + prefix + "*").c_str());
    if (!extension.empty())
        mask.add_extension(extension.c_str());
    std::vector<std::string> names;
    FileFind find(mask.c_str(), FileFind::Files, true);
    for (GString name; find.next(name);)
        names.emplace_back(name.c_str());
    std::sort(names.begin(), names.end());
    names.erase(std::unique(names.begin(), names.end()), names.end());
    // Runs backwards because emplace keeps the entry already there: of "walk01.obj" and
    // "walk1.obj" the second sorts last, is met first and holds frame 1.
    for (size_t i = names.size(); i-- > 0;)
    {
        const std::string stem = GFile(names[i].c_str()).remove_extension().get_name().c_str();
        // substr throws when its start lies past the end, so shorter names must go first.
        if (stem.size() < prefix.size())
            continue;
        const std::string number = stem.substr(prefix.size());
        if (!AllDigits(number))
            continue;
        // A number past the frames a key can carry names no frame.
        long frame = 0;
        // from_chars reports an error for empty text as well and leaves frame at 0, hence the test
        // for emptiness below. 2147483648 is dropped either by that error, where long has 32 bits,
        // or by the comparison with kLastFrame.
        const std::errc error =
            std::from_chars(number.data(), number.data() + number.size(), frame).ec;
        if (!number.empty() && (error != std::errc() || frame > kLastFrame))
            continue;
        series.emplace(frame, names[i]);
    }
    return series;
}

// parse casts the first mesh back to PoserMesh, so a mesh of another type made here would end the
// import with false.
Emulated3DSMesh* PoserOBJFile::create_mesh()
{
    return new PoserMesh;
}

bool PoserOBJFile::read_frame(const char* path)
{
    free();
    m_frameVertices.clear();
    m_frameNormals.clear();
    const double scale = GSUSInfo::InputScale();
    // Values out of range are told under the frame's file.
    const std::string frame = std::filesystem::path(path).filename().string();
    // The input scale goes on positions only, not on normals. Any end of reading other than
    // NotOpened counts as success; the count checks in parse then decide whether the file fits.
    return read_statements(path,
                           [&](char** tokens, int count)
                           {
                               ImportReport& report = ImportReport::Current();
                               if (std::strcmp(tokens[0], "v") == 0)
                                   m_frameVertices.push_back(report.coordinates(
                                       numbers(tokens, count, 0) * scale, frame));
                               else if (std::strcmp(tokens[0], "vn") == 0)
                                   m_frameNormals.push_back(
                                       report.coordinates(numbers(tokens, count, 1.0), frame));
                               return true;
                           }) != ReadEnd::NotOpened;
}

// A key without a data block counts as refused. Any answer but Cancel returns true, and the series
// goes on to its next file.
bool PoserOBJFile::store_key(PoserMesh& mesh, long frame)
{
    auto* key = static_cast<GIOAnimatableParameter*>(mesh.track().set_key_from_object(frame));
    if (key && key->get_location())
        return true;
    return GMessageBox(kGoOnBox, g_hPoserinputModule, IDS_POSER_KEY_REFUSED) != IDCANCEL;
}

bool PoserOBJFile::parse(const char* path)
{
    const std::map<long, std::string> series = FindSeries(path);
    if (series.empty())
    {
        GMessageBox(kErrorBox, g_hPoserinputModule, IDS_POSER_NO_SEQUENCE, path ? path : "");
        return false;
    }
    m_dialog.DisableControls(OBJExportImport::GOBJImportDlg::MultipleObjects, true);
    m_dialog.m_fanOut = 1;
    const auto first = series.begin();
    if (!GOBJFile::parse(first->second.c_str()))
        return false;
    auto* mesh = dynamic_cast<PoserMesh*>(getMesh(0, false));
    if (!mesh)
        return false;
    PoserMeshTrack& track = mesh->track();
    // A series that starts later also holds the first shape at frame 0.
    if (first->first != 0)
        track.keep_object_value();
    bool going = store_key(*mesh, first->first);
    const OBJExportImport::GOBJImportDlg& o = m_dialog;
    // An unreadable or mismatched file is reported and skipped, leaving its frame without a key;
    // only a cancelled store_key ends the loop early.
    for (auto file = std::next(first); going && file != series.end(); ++file)
    {
        const char* name = file->second.c_str();
        MsgBox::PutInfo(IDS_IMPORTING_FROM, name);
        if (!read_frame(name))
        {
            GMessageBox(kErrorBox, g_hPoserinputModule, IDS_POSER_CANT_OPEN, name);
            continue;
        }
        // Both counts are checked before the mesh is touched: the copy loops index by the file's
        // sizes, and a skipped file must not leave a half-changed shape.
        if (long(m_frameVertices.size()) != mesh->n_vertices())
        {
            GMessageBox(kErrorBox, g_hPoserinputModule, IDS_POSER_VERTEX_COUNT, name);
            continue;
        }
        // Slot 0 of the mesh's normals takes no value from the file, so 8 "vn" statements need 9
        // slots and fill 1 to 8. Without the dialog's normals option the count does not matter.
        if (o.m_normals && long(m_frameNormals.size()) + 1 != mesh->get_normals_count())
        {
            GMessageBox(kErrorBox, g_hPoserinputModule, IDS_POSER_NORMAL_COUNT, name);
            continue;
        }
        for (size_t v = 0; v < m_frameVertices.size(); ++v)
            mesh->ivector(long(v)) = placed_vertex(m_frameVertices[v]);
        for (size_t n = 0; o.m_normals && n < m_frameNormals.size(); ++n)
            mesh->set_vnormal(long(n) + 1, placed_normal(m_frameNormals[n]));
        going = store_key(*mesh, file->first);
    }
    free();
    m_frameVertices.clear();
    m_frameNormals.clear();
    if (!going)
        return false;
    // The arrays were last filled from the last file that fitted, so the mesh is brought to the
    // controller's current frame, if there is a controller.
    if (MovieController* controller = MovieController::Get())
        MovieController::GuardedGoToFrame(*mesh, controller->getCurrentFrame(),
                                          GAnimationTrack::first_field);
    return true;
}

void Poserinput::file_filter(GString& filter) const
{
    load_string(filter, IDS_POSER_FILTER);
}

void Poserinput::import_objects(const char* path, G3D_Object_List& objects)
{
    // A new reader for each import, so no frame vectors carry over from an earlier one.
    PoserOBJFile().import_into(path, objects);
}
} // namespace Poser
