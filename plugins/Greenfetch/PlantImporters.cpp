#include "plugins/Greenfetch/PlantImporters.h"

#include "app/AppModule.h"
#include "app/AppResource.h"
#include "app/browsers/GLibraryWindows.h"
#include "app/browsers/GObjectLibraryViewer.h"
#include "app/external/ImportReport.h"
#include "app/frame/MainFrame.h"
#include "base/GFile.h"
#include "base/ResourceFile.h"
#include "base/ScopeExit.h"
#include "base/pstream.h"
#include "gui/GLongTask.h"
#include "gui/application/ScriptConsent.h"
#include "gui/dialogs/GFileDialog.h"
#include "gui/dialogs/MsgBox.h"
#include "gui/objectdb/ObjectDatabase.h"
#include "image/PixelMap.h"
#include "plugins/Greenfetch/GreenfetchModule.h"
#include "plugins/Greenfetch/GreenfetchResource.h"
#include "plugins/Greenfetch/PlantEngine/PlantEngine.h"
#include "plugins/Greenfetch/PlantEngine/PlantFile.h"
#include "plugins/Greenfetch/PlantEngine/PlantGeom.h"
#include "plugins/Greenfetch/PlantObject.h"
#include "scene3d/G3D_Group.h"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>

G_IMPLEMENT_META(PyGreenfetcher, G3D_Importer, &g_hGreenfetchModule)
G_IMPLEMENT_META(PyPlantLibraryImporter, PyGreenfetcher, &g_hGreenfetchModule)

namespace
{
// Error reports of the engine name this file.
constexpr const char* kImportCompileName = "err";
// The file dialog's flags, for opening and for saving, and its name buffer.
constexpr unsigned long kPlantOpenFlags = 0x20180C;
constexpr unsigned long kPlantSaveFlags = 0x20080E;
constexpr unsigned long kPlantMultiFlag = 0x200;
constexpr unsigned long kPlantNameBuffer = 0xFC00;

// The segment of a "text|type|patterns" filter.
std::string FilterSegment(const std::string& filter, int index)
{
    size_t start = 0;
    for (int i = 0; i < index && start != std::string::npos; ++i)
    {
        start = filter.find('|', start);
        if (start != std::string::npos)
            ++start;
    }
    if (start == std::string::npos)
        return std::string();
    return filter.substr(start, filter.find('|', start) - start);
}

// The file dialog of the library import: the filter after its first bar,
// starting in the redirected folder of its mask.
bool ChoosePlantFiles(bool open, bool multi, const GString& title, const GString& filter,
                      std::vector<GString>& chosen)
{
    const std::string whole = filter.str();
    const size_t bar = whole.find('|');
    const std::string offered = (bar == std::string::npos ? whole : whole.substr(bar + 1)) + "||";
    std::string mask = FilterSegment(whole, 2);
    mask = mask.substr(0, mask.find(';'));
    const size_t dot = mask.rfind('.');
    const std::string extension = dot == std::string::npos ? "" : mask.substr(dot + 1);
    const unsigned long flags =
        (open ? kPlantOpenFlags : kPlantSaveFlags) | (multi ? kPlantMultiFlag : 0);
    GFileDialog dialog(open, extension.c_str(), nullptr, flags, offered.c_str(), AfxGetMainWnd());
    dialog.SetBufferSize(kPlantNameBuffer);
    dialog.SetInitialDir(
        GFile(fpbase::redirected_name(mask.c_str()).c_str()).get_directory().c_str());
    dialog.SetTitle(title.c_str());
    if (dialog.DoModal() != IDOK)
        return false;
    for (POSITION at = dialog.GetStartPosition(); at;)
        chosen.push_back(GString(static_cast<const char*>(dialog.GetNextPathName(at))));
    return true;
}

// The engine's thumbnail as a picture: the lowest byte of a pixel is red.
PixelMap* PlantThumbnailPicture(IPlantEngine& engine)
{
    IPlantThumbnail* thumbnail = engine.getThumbnail();
    if (!thumbnail || thumbnail->width() <= 0 || thumbnail->height() <= 0)
        return nullptr;
    auto* picture = new PixelMap(thumbnail->width(), thumbnail->height(), AbstractImage::RGBAlpha);
    for (int row = 0; row < thumbnail->height(); ++row)
        for (int column = 0; column < thumbnail->width(); ++column)
        {
            uint8_t pixel[4] = {};
            thumbnail->getPixel(pixel, column, row);
            picture->set_pixel(column, row, RGB_Color(pixel[0], pixel[1], pixel[2]));
        }
    return picture;
}

// The library window shows the library at its plant folder.
void ShowPlantLibrary(const char* library, const GResourcePath& folder)
{
    ToolWindowEntry* entry = CMainFrame::ToolWindows::Get(CMainFrame::LibraryWindow);
    if (!entry)
        return;
    if (!entry->is_visible())
        entry->show();
    auto* window = dynamic_cast<GLibraryWindow*>(entry->child());
    GObjectLibraryViewer* viewer =
        window ? window->openODBFile(library, IO_ReadWrite, false, false) : nullptr;
    if (viewer && viewer->directory_exists(folder))
    {
        viewer->set_current_directory(folder);
        viewer->reread();
    }
}

// The bytes of a file, for a plant of geometry alone, whose file is its
// block; null when it does not read.
char* PlantFileBytes(const char* path, int32_t& size)
{
    std::ifstream in(path, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (!in.good() && !in.eof())
        return nullptr;
    size = int32_t(bytes.size());
    auto* block = new char[bytes.size() ? bytes.size() : 1];
    std::copy(bytes.begin(), bytes.end(), block);
    return block;
}
/// Whether every point of the plant lies where the scene keeps points. Its
/// points are made again from its block whenever it builds, so a plant
/// with one beyond is not imported rather than put right.
bool PointsKept(PlantGeom& geometry)
{
    auto kept = [](const PlantVertex* v, int n)
    {
        for (int i = 0; i < n; ++i)
            if (!ImportReport::Kept(PyPlantObject::engine_to_scene(v[i].x, v[i].y, v[i].z)))
                return false;
        return true;
    };
    if (!kept(geometry.getVertices(), geometry.getVertexCount()))
        return false;
    for (int m = 0; m < geometry.getMeshCount(); ++m)
        if (IPlantMesh* mesh = geometry.getMesh(m);
            mesh && !kept(mesh->getVertices(), mesh->getVertexCount()))
            return false;
    return true;
}
} // namespace

PyGreenfetcher::PyGreenfetcher() : m_engine(thePlantEngine()) {}

PyGreenfetcher::~PyGreenfetcher() = default;

void PyGreenfetcher::file_filter(GString& filter) const
{
    filter = GString(g_hGreenfetchModule, IDS_PLANT_IMPORT_FILTER);
}

void PyGreenfetcher::import_objects(const char* path, G3D_Object_List& objects)
{
    GWaitCursor wait;
    greenfetch::EngineUse use;
    greenfetch::EngineUse::SetHolder(nullptr);
    ifpstream in(path, IO_Read | IO_MustExist);
    if (!m_engine->load(in, kPlantDefaultKey))
        return;
    const GString folder = greenfetch::EngineFolder();
    if (!folder.length())
        return;
    const std::string script = m_engine->getScript();
    const bool geometryOnly = script.empty();
    // The plant's script is a program: it runs only when trusted or when
    // the user agrees now.
    if (!geometryOnly &&
        !ScriptConsent::Approve(GString(m_engine->getName()), GString(path), GString(script)))
        return;
    m_engine->setSearchPath(folder.str());
    PlantGeom* geometry = nullptr;
    try
    {
        if (!m_engine->compile(kImportCompileName) || !m_engine->build(nullptr, true))
            return;
        geometry = m_engine->takeGeometry(true);
    }
    catch (const VerifyException&)
    {
        // The engine recorded the failure.
        return;
    }
    if (!geometry)
        return;
    if (!PointsKept(*geometry))
    {
        geometry->release();
        ImportReport::Current().nothing_imported(
            GString(g_hGreenfetchModule, IDS_PLANT_POINTS_OUT_OF_RANGE).c_str());
        return;
    }
    auto plant = std::make_unique<PyPlantObject>();
    plant->set_geometry(geometry);
    geometry->clearMeshes();
    if (geometryOnly)
    {
        int32_t size = 0;
        if (char* block = PlantFileBytes(path, size))
            plant->set_plant_data(block, size);
    }
    const std::string name = m_engine->getName();
    if (!name.empty())
        G3D_Creator::SetUniqueLabel(*plant, name.c_str());
    else
    {
        GFile file(path);
        G3D_Creator::SetUniqueLabel(*plant,
                                    GFile(file.just_name().c_str()).remove_extension().c_str());
    }
    objects.insert(plant.release());
}

// --- the library import -------------------------------------------------------------------

PyPlantLibraryImporter::PyPlantLibraryImporter() = default;

PyPlantLibraryImporter::~PyPlantLibraryImporter() = default;

void PyPlantLibraryImporter::file_filter(GString& filter) const
{
    filter = GString(g_hGreenfetchModule, IDS_PLANT_LIBRARY_FILTER);
}

bool PyPlantLibraryImporter::LibraryWritable(const char* library)
{
    if (std::FILE* file = std::fopen(library, "r+b"))
    {
        std::fclose(file);
        return true;
    }
    MsgBox::message_box(GString(g_hGreenfetchModule, IDS_PLANT_LIBRARY_READ_ONLY).c_str(), 0);
    return false;
}

void PyPlantLibraryImporter::import_it()
{
    std::vector<GString> libraries;
    const GString libraryFilter = "|" + GString(g_hAppModule, IDS_LIBRARY_FILES_FILTER);
    if (!ChoosePlantFiles(true, false, GString(g_hAppModule, IDS_SELECT_LIBRARY_FILE),
                          libraryFilter, libraries) ||
        libraries.empty())
        return;
    if (!LibraryWritable(libraries[0].c_str()))
        return;
    GString filter;
    file_filter(filter);
    std::vector<GString> files;
    if (!ChoosePlantFiles(true, true, GString(g_hAppModule, IDS_IMPORT_TITLE), filter, files))
        return;
    import_into(libraries[0].c_str(), files);
}

int PyPlantLibraryImporter::import_into(const char* library, const std::vector<GString>& files)
{
    if (!LibraryWritable(library))
        return 0;
    int stored = 0;
    {
        ObjectDatabase database(library, IO_ReadWrite);
        const GResourcePath folder(GString(g_hGreenfetchModule, IDS_PLANT_LIBRARY_FOLDER).c_str());
        if (!database.directory_exists(folder))
            database.create_subdirectory(folder);
        database.set_current_directory(folder);
        for (size_t i = 0; i < files.size(); ++i)
        {
            // Each file says what its import put right or why it was not
            // imported, as an import into the scene does.
            ImportReport report(files[i].c_str());
            GScopeExit shown([&report] { report.show(); });
            MsgBox::PutInfo(IDS_IMPORTING_FROM, files[i].c_str());
            G3D_Object_List list;
            import_objects(files[i].c_str(), list);
            report.check(list);
            if (list.getCount() == 0)
                continue;
            G3D_Object* plant = list.at(0);
            const GString label(plant->get_label() ? plant->get_label() : "");
            database.append_object(plant, label.c_str(), nullptr);
            ODB_Mediator* entry = database.get_mediator(folder, label.c_str());
            PixelMap* picture = PlantThumbnailPicture(*m_engine);
            if (entry && picture)
                entry->set_icon(picture);
            else
                delete picture;
            ++stored;
            MsgBox::PutInfo(IDS_IMPORTED_OBJECTS, int(i + 1));
            // The plant lives on in the library only.
            GStreamable::destroy(plant);
        }
    }
    ShowPlantLibrary(library,
                     GResourcePath(GString(g_hGreenfetchModule, IDS_PLANT_LIBRARY_FOLDER).c_str()));
    MsgBox::PutInfo();
    return stored;
}
