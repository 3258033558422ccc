#include "plugins/Archive/ArchiveExportImport.h"

#include "app/external/ImportReport.h"
#include "base/GFile.h"
#include "base/RedirectionFile.h"
#include "base/zpstream.h"
#include "gui/GLongTask.h"
#include "gui/dialogs/GFileDialog.h"
#include "gui/dialogs/MsgBox.h"
#include "gui/objectdb/ODBAttributes.h"
#include "gui/objectdb/ObjectDatabase.h"
#include "image/PixelMapSequence.h"
#include "plugins/Archive/ArchiveExtract.h"
#include "plugins/Archive/ArchiveFiles.h"
#include "plugins/Archive/ArchiveModule.h"
#include "plugins/Archive/ArchivePacking.h"
#include "plugins/Archive/ArchivePlaces.h"
#include "plugins/Archive/ArchiveResource.h"
#include "scene3d/G3D_Scene.h"
#include "scene3d/document/CScene.h"

#include <filesystem>
#include <memory>
#include <string>

G_IMPLEMENT_META(ArchiveExportImportModule::ArchiveExporter, G3D_Exporter, &g_hArchiveModule)
G_IMPLEMENT_META(ArchiveExportImportModule::ArchiveImporter, G3D_Importer, &g_hArchiveModule)

namespace ArchiveExportImportModule
{
namespace
{
constexpr unsigned kExportDialog = 101;
constexpr int kIncludeCheck = 1001;
constexpr int kArchiveRadio = 1002;
const char* const kScene = "Scene";
/// A refusal's box: a warning with OK.
constexpr unsigned long kRefusalFlags = MB_OK | MB_ICONEXCLAMATION;
const char* const kPlaceType = "PlaceType";

CScene* Document()
{
    return dynamic_cast<CScene*>(G3D_Object::Scene());
}

/// The third segment of string 1 without "*.": "mrp".
std::string ArchiveExtension()
{
    const std::string filter = ArchiveText(IDS_ARCHIVE_FILTER).c_str();
    const size_t mask = filter.rfind('|');
    const std::string pattern = mask == std::string::npos ? filter : filter.substr(mask + 1);
    const size_t dot = pattern.rfind('.');
    return dot == std::string::npos ? pattern : pattern.substr(dot + 1);
}

std::string Joined(const std::string& folder, const std::string& name)
{
    return folder.empty() || folder.back() == '/' ? folder + name : folder + "/" + name;
}

/// The folder's own name.
std::string LastName(std::string folder)
{
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    const size_t slash = folder.rfind('/');
    return slash == std::string::npos ? folder : folder.substr(slash + 1);
}

void CantOpen(const char* path)
{
    GMessageBox(MB_OK, g_hArchiveModule, IDS_ARCHIVE_CANT_OPEN, path);
}

/// The folder box with its title, starting at `start` (a folder, chosen
/// unless the user picks another) when given.
bool ChooseFolder(unsigned title, std::string& folder, const std::string& start = std::string())
{
    GDirectoryDialog dialog("", 0);
    dialog.SetTitle(ArchiveText(title).c_str());
    if (!start.empty())
    {
        const std::filesystem::path at(start);
        dialog.SetInitialDir(at.parent_path().string().c_str());
        dialog.SetInitialName(at.filename().string().c_str());
    }
    if (dialog.DoModal() != IDOK)
        return false;
    folder = static_cast<const char*>(dialog.GetPathName());
    return !folder.empty();
}

/// The open project's file, or empty.
std::string OpenProject()
{
    const CScene* document = Document();
    return document ? std::string(document->GetPathName()) : std::string();
}

/// Whether the folder is refused for the use; the message says why.
bool Refused(const std::string& folder, FolderUse use)
{
    const GString refused = RefusedTargetFolder(folder.c_str(), OpenProject().c_str(), use);
    if (refused.isEmpty())
        return false;
    MsgBox::message_box(refused.c_str(), kRefusalFlags);
    return true;
}

/// The folder box, asked again while the folder chosen holds a project.
bool ChooseTargetFolder(unsigned title, FolderUse use, std::string& folder,
                        const std::string& start = std::string())
{
    while (ChooseFolder(title, folder, start))
        if (!Refused(folder, use))
            return true;
    return false;
}

std::vector<GObjectPlace> StoredPlaces(ResourceFile& archive)
{
    std::unique_ptr<GStreamable> read;
    try
    {
        read.reset(archive.get(GResourceFullName(GResourcePath(), "Objects", kPlaceType)));
    }
    catch (const GException&)
    {
        return {};
    }
    auto* list = g_cast<GObjectPlaceArray>(read.get());
    return list ? list->places : std::vector<GObjectPlace>();
}

/// One pass of the extraction: the stored places copied, and every live
/// place equal to one rebound to its copy.
void ExtractPlaces(ObjectDatabase& archive, ObjectDatabase& database, ArchiveFileNamer& namer)
{
    std::vector<GObjectPlace> stored = StoredPlaces(archive);
    if (stored.empty())
        return;
    Extraction plan = PlanExtraction(stored, archive.get_filename().c_str(),
                                     database.get_filename().c_str(), namer);
    CopyPlaces(plan.sources, plan.targets, IDS_ARCHIVE_EXTRACTING_OBJECT);
    // Places that were not extracted keep their archive place.
    for (size_t i = 0; i < plan.targets.size(); ++i)
        if (plan.targets[i].is_empty())
            plan.targets[i] = plan.sources[i];
    RebindPlaces(stored, plan.targets);
    database.pack();
}

template <class T> T* StoredList(ResourceFile& archive, const char* name, const char* type)
{
    try
    {
        return g_cast<T>(archive.get(GResourceFullName(GResourcePath(), name, type)));
    }
    catch (const GException&)
    {
        return nullptr;
    }
}

/// The movies: their places copied, and every location that plays one
/// rebound to its copy.
void ExtractMovies(ObjectDatabase& archive, ObjectDatabase& database, ArchiveFileNamer& namer)
{
    std::unique_ptr<GObjectPlaceArray> places(
        StoredList<GObjectPlaceArray>(archive, "Movies", kPlaceType));
    std::unique_ptr<PixelMapLocationArray> locations(
        StoredList<PixelMapLocationArray>(archive, "Movies", "MovieType"));
    if (!places || !locations || places->places.size() != locations->locations.size())
        return;
    Extraction plan = PlanExtraction(places->places, archive.get_filename().c_str(),
                                     database.get_filename().c_str(), namer);
    CopyPlaces(plan.sources, plan.targets, IDS_ARCHIVE_EXTRACTING_MOVIE);
    std::vector<GString> files(plan.targets.size());
    for (size_t i = 0; i < plan.targets.size(); ++i)
    {
        GObjectPlacement* target = plan.targets[i].get_placement();
        if (auto* resource = g_cast<ResourceObjectPlacement>(target))
            files[i] = ODB_MovieAttribute::BuildMovieName(resource->get_filename(),
                                                          resource->get_resource_name());
        else if (target)
            files[i] = target->get_filename().c_str();
        else
        {
            // Not extracted: the movie keeps playing from the archive.
            TGVector<GFile> kept;
            locations->locations[i].collect_all_files(kept);
            files[i] = kept.getCount() > 0 ? GString(kept[0].c_str()) : GString();
        }
    }
    RebindLocations(locations->locations, files);
    database.pack();
}

/// The archived scene, read with the checks of a project file; null when
/// it is missing or does not read.
G3D_Scene* ReadScene(const char* path, ObjectDatabase& archive)
{
    const ResourceBlock block = archive.get_resource_block(kScene, kScene);
    if (!block.present || block.length <= 0)
        return nullptr;
    try
    {
        izpstream is(path, IO_Read);
        if (!is.good())
            return nullptr;
        is.seekg(block.start);
        auto* scene = is.readOwnedPointer<G3D_Scene>();
        is.check();
        return scene;
    }
    catch (const GException&)
    {
        return nullptr;
    }
}
} // namespace

void RegisterArchiveExtension()
{
    ODB_MovieAttribute::RegisterIOProc(ArchiveExtension().c_str());
}

// --- the export -----------------------------------------------------------------------

ArchiveExportDialog::ArchiveExportDialog(CWnd* parent)
    : GDialog(g_hArchiveModule, kExportDialog, parent)
{
}

void ArchiveExportDialog::DoDataExchange(CDataExchange* dx)
{
    GDialog::DoDataExchange(dx);
    DDX_Check(dx, kIncludeCheck, m_include);
    DDX_Radio(dx, kArchiveRadio, m_mode);
}

void ArchiveExporter::file_filter(GString& filter) const
{
    load_string(filter, IDS_ARCHIVE_FILTER);
}

void ArchiveExporter::export_it()
{
    ArchiveChoices& choices = Choices();
    choices.importing = false;
    if (CScene* document = Document(); document && !document->SaveModified())
        return;
    ArchiveExportDialog dialog;
    dialog.m_include = choices.include_standard_libraries ? 1 : 0;
    dialog.m_mode = choices.archive_mode;
    if (dialog.DoModal() != IDOK)
        return;
    choices.include_standard_libraries = dialog.m_include != 0;
    choices.archive_mode = dialog.m_mode;
    if (choices.archive_mode == 0)
    {
        G3D_Exporter::export_it();
        return;
    }
    // A folder that holds a project is refused, and the box asks again.
    std::string folder;
    if (ChooseTargetFolder(IDS_ARCHIVE_SELECT_FOLDER, FolderUse::Export, folder))
        export_objects(folder.c_str());
}

void ArchiveExporter::export_objects(const char* path)
{
    const bool folderMode = Choices().archive_mode == 1;
    if (folderMode && (Refused(path ? path : "", FolderUse::Export) || !EmptyTargetFolder(path)))
        return;
    RegisterArchiveExtension();
    ArchiveFileNamer namer(path);
    std::string databasePath = path, projectPath = path;
    if (folderMode)
    {
        const std::string name = LastName(path);
        databasePath = namer.unique((name + ".odb").c_str()).c_str();
        projectPath = namer.unique((name + ".mrv").c_str()).c_str();
    }
    ObjectDatabase database(databasePath.c_str(), IO_ReadWrite);
    if (!(database.io_mode() & IO_Write))
    {
        CantOpen(databasePath.c_str());
        return;
    }
    GWaitCursor wait;
    PackedMovies movies = ArchiveMovies(database, namer, folderMode);
    PackedObjects packed = ArchiveObjects(database, namer, folderMode, movies.kept_files);
    // The scene refers to the archive (or the folder) only while it is saved.
    if (folderMode)
    {
        if (CScene* document = Document())
        {
            ofpstream os(projectPath.c_str(), IO_Write | IO_Create);
            if (os.good())
                document->saveProjectToStream(os);
        }
    }
    else if (G3D_Scene* scene = G3D_Object::Scene())
        database.put(scene, kScene, kScene, false);
    RebindPlaces(packed.targets, packed.originals);
    RebindLocations(movies.fresh, movies.kept_files);
    database.pack();
    database.close();
}

// --- the import -----------------------------------------------------------------------

void ArchiveImporter::file_filter(GString& filter) const
{
    load_string(filter, IDS_ARCHIVE_FILTER);
}

void ArchiveImporter::import_it()
{
    Choices().importing = true;
    if (CScene* document = Document(); document && !document->SaveModified())
        return;
    G3D_Importer::import_it();
}

void ArchiveImporter::import_objects(const char* path, G3D_Object_List&)
{
    RegisterArchiveExtension();
    // The box starts at a new empty folder beside the archive; a folder
    // that holds a project is refused, and the box asks again.
    const std::string proposed = ProposedExtractionFolder(path);
    std::string folder;
    const bool chosen =
        ChooseTargetFolder(IDS_ARCHIVE_EXTRACT_FOLDER, FolderUse::Extraction, folder, proposed);
    // The proposed folder goes again when it was not taken and stayed empty.
    std::error_code error;
    if (!proposed.empty() && !(chosen && std::filesystem::equivalent(folder, proposed, error)) &&
        std::filesystem::is_empty(proposed, error) && !error)
        std::filesystem::remove(proposed, error);
    if (!chosen || !EmptyTargetFolder(folder.c_str()))
        return;
    ExtractArchive(path, folder.c_str());
}

bool ExtractArchive(const char* path, const char* folder)
{
    ObjectDatabase archive(path, IO_Read);
    if (!archive.is_open())
    {
        CantOpen(path);
        return false;
    }
    // Every place counts as one to copy while the archive is extracted.
    Choices().importing = true;
    GWaitCursor wait;
    GFile name(path);
    std::string stem = name.get_name().c_str();
    stem = stem.substr(0, stem.size() - std::string(name.get_extension().c_str()).size());
    ArchiveFileNamer namer(folder);
    const std::string databasePath = namer.unique((stem + ".odb").c_str()).c_str();
    ObjectDatabase database(databasePath.c_str(), IO_ReadWrite);
    // Names of archive files resolve beside the archive and every other
    // name in the folder, for this session only.
    if (RedirectionFile* redirection = fpbase::GetRedirectionFile())
    {
        redirection->update_redirection(("*." + ArchiveExtension()).c_str(),
                                        name.get_directory().c_str(), false);
        redirection->update_redirection("*.*", folder, false);
    }
    ExtractPlaces(archive, database, namer);
    ExtractMovies(archive, database, namer);
    std::unique_ptr<G3D_Scene> scene(ReadScene(path, archive));
    if (scene)
    {
        // The places and movies the scene just read are bound to the copies
        // too; the files are there already and are not written again.
        ArchiveFileNamer again(folder);
        ExtractPlaces(archive, database, again);
        ExtractMovies(archive, database, again);
        // What the program does not keep is put right and told, as any
        // import's objects are.
        ImportReport::Current().check(*scene);
        if (G3D_Scene* current = G3D_Object::Scene())
            current->assign_scene(scene.get(), false);
    }
    Choices().importing = false;
    return true;
}
} // namespace ArchiveExportImportModule
