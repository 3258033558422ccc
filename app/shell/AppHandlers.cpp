// The application object's own commands: the three lights, the view-port
// undo and the flushing of the undo buffer, the design history, the help
// contexts of menu commands and the companion programs.
#include "app/shell/CMrv20App.h"
#include "app/shell/GFlashPlayer.h"

#include "app/AppModule.h"
#include "app/AppResource.h"
#include "app/external/MenuBasedClasses.h"
#include "app/object_nodes/cameras/CameraEditGuard.h"
#include "app/rendering/RenderOptionsDialog.h"

#include "base/FileSystem.h"
#include "base/GFile.h"
#include "base/GObjectPlace.h"
#include "base/ScopeExit.h"
#include "gui/dialogs/MsgBox.h"
#include "gui/pickers/GStandardDialog.h"
#include "platform/processes.h"
#include "platform/shellapi.h"
#include "scene3d/G3D_Group.h"
#include "scene3d/G3D_Scene.h"
#include "scene3d/RenderableObject.h"
#include "scene3d/actions/ContextManager.h"
#include "scene3d/actions/UndoBuffer.h"
#include "scene3d/areas/Area.h"
#include "scene3d/areas/AreaEditBehaviour.h"
#include "scene3d/areas/FloraContents.h"
#include "scene3d/cameras/Camera.h"
#include "scene3d/document/GRecorder.h"
#include "scene3d/lights/UniformLightSource3D.h"
#include "scene3d/lines/GPolyline.h"
#include "scene3d/meshes/flipboards/FlipBoard.h"
#include "scene3d/meshes/forests/Forester.h"
#include "scene3d/meshes/shader/MeshAreaBehaviour.h"
#include "scene3d/meshes/shader/MeshShader.h"
#include "scene3d/meshes/water/WaterSurface.h"
#include "scene3d/shaders/RipplesShader.h"
#include "scene3d/shaders/StockShaders.h"
#include "scene3d/sky/Clouds.h"
#include "scene3d/sky/NewSkyWithClouds.h"
#include "scene3d/terrain/MeshModifierShader.h"
#include "scene3d/terrain/ZMatrix.h"
#include "scene3d/vegetation/RoadCommands.h"
#include "scene3d/viewbase/ViewPortSettings.h"
#include "scene3d/viewports/WorldViewPort.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>

namespace
{
// The kinds of help that name a context.
constexpr UINT kHelpContext = 1;
constexpr UINT kHelpContextPopup = 8;
/// A menu command's help context is this plus its id.
constexpr DWORD kMenuHelpBase = 0x10000;
// Exclusive end: command ids are below 0x10000, so base plus id stays below this value.
constexpr DWORD kMenuHelpEnd = 0x20000;

/// First ids of the generated ranges whose commands share the first one's
/// help (importers, exporters, libraries, camera renderings, camera
/// windows and the last range).
constexpr UINT kSharedHelpRanges[] = {G3D_MenuBasedClass::kImportersFirstId,
                                      G3D_MenuBasedClass::kExportersFirstId,
                                      37911,
                                      38427,
                                      38943,
                                      39199};

const RGB_Color kWhite(255, 255, 255);
// The sky the create command makes: its clouds' altitude and angle.
constexpr float kCloudsAltitude = 1000.0f;
constexpr float kCloudsAngle = 90.0f;
/// The flag of an error box.
constexpr unsigned long kErrorBox = 1;

/// One argument for the desktop system's command-line rules: quoted, with
/// quotes and the backslashes before them escaped.
std::string Quoted(const std::string& argument)
{
    // Backslashes are counted and held back until the next other character shows whether they need
    // doubling, since they are special only in front of a quote.
    std::string out = "\"";
    size_t slashes = 0;
    for (char c : argument)
    {
        if (c == '\\')
        {
            ++slashes;
            continue;
        }
        // Each held backslash is doubled and one more escapes the quote itself: one backslash and
        // a quote come out as three backslashes and a quote. In front of other characters the
        // backslashes go out unchanged.
        if (c == '"')
            out.append(slashes * 2 + 1, '\\');
        else
            out.append(slashes, '\\');
        slashes = 0;
        out += c;
    }
    // Trailing backslashes would stand in front of the closing quote and escape it, so they are
    // doubled: a folder ending in one backslash ends in two inside the quotes.
    out.append(slashes * 2, '\\');
    return out + "\"";
}

/// The file of that program name in the folder, with or without ".EXE".
std::string FindProgram(const GString& folder, const char* name)
{
    namespace fs = std::filesystem;
    // The search goes from strict to loose: the exact name, the name without its ending, then
    // either of them in any letter case. For RASTERLOOK.EXE a file named rasterlook is found by
    // the last step.
    const fs::path dir(folder.c_str());
    std::string bare = name;
    const size_t dot = bare.rfind('.');
    if (dot != std::string::npos)
    {
        std::string ending = bare.substr(dot);
        for (char& c : ending)
            c = char(std::toupper(static_cast<unsigned char>(c)));
        // Only an .exe ending is dropped; with any other ending both candidates are the same
        // string and the second test merely repeats the first.
        if (ending == ".EXE")
            bare.resize(dot);
    }
    // With an error code, a folder that is missing or can't be opened gives an empty listing
    // instead of an exception.
    std::error_code error;
    for (const std::string& candidate : {std::string(name), bare})
        if (fs::is_regular_file(dir / candidate, error))
            return (dir / candidate).string();
    // Names differing in case only, as the desktop system finds them.
    for (const auto& entry : fs::directory_iterator(dir, error))
    {
        const std::string file = entry.path().filename().string();
        for (const std::string& candidate : {std::string(name), bare})
            if (file.size() == candidate.size() &&
                std::equal(file.begin(), file.end(), candidate.begin(),
                           [](char a, char b)
                           {
                               return std::tolower(static_cast<unsigned char>(a)) ==
                                      std::tolower(static_cast<unsigned char>(b));
                           }))
                return entry.path().string();
    }
    // Nothing matched: the plain path is returned all the same, so that starting it fails and the
    // error box can name the program.
    return (dir / name).string();
}

// One step of the design history for an object and everything below it. Forward hides skies,
// clouds, renderable objects and the two kinds known by class name; backward shows them. Other
// objects stay as they are, but their children are still visited.
void Visit(G3D_Object& object, bool forward)
{
    if (g_cast<NewSkyWithClouds>(&object) || g_cast<Clouds>(&object))
        forward ? object.hide() : object.show();
    else if (auto* terrain = g_cast<ZMatrix>(&object))
    {
        // A terrain isn't hidden like the others: its visible and invisible flags are set as
        // opposites, and each area of its area editors is hidden and locked going forward, then
        // shown and unlocked going backward.
        terrain->set_visible(!forward);
        terrain->set_invisible(forward);
        for (GBehaviour* b = terrain->get_behaviours(); b; b = b->get_next())
            if (auto* editing = g_cast<AreaEditBehaviour>(b))
                if (AreaCollection* areas = editing->get_areas())
                    for (long i = 0; i < areas->getCount(); ++i)
                    {
                        areas->area_at(int(i))->set_hidden(forward);
                        areas->area_at(int(i))->set_locked(forward);
                    }
    }
    else if (g_cast<RenderableObject>(&object) || object.isKindOf("PyPlantObject") ||
             object.isKindOf("Cumulonimbus"))
        forward ? object.hide() : object.show();
    // Runs for every kind of object, also for those just hidden, so nested objects get the same
    // state as their parents.
    for (long i = 0; i < object.getCount(); ++i)
        if (auto* child = g_cast<G3D_Object>(object.at(i)))
            Visit(*child, forward);
}
} // namespace

// --- lights ---------------------------------------------------------------------------

UniformLightSource3D* CMrv20App::MakeLight(int type)
{
    // These values serve when no view port exists: a light at (0, 0, 1) aimed at the origin.
    // Otherwise the light takes the first view port's camera position and aims one camera normal
    // ahead of it. The caller owns the result.
    Vector3D place(0, 0, 1), target(0, 0, 0);
    if (WorldViewPort* first = WorldViewPort::GetFirst())
    {
        const CameraParameters_Info camera = first->getCameraInfo();
        place = camera.position;
        target = camera.position + camera.normal;
    }
    const Vector3D none(0, 0, 0);
    switch (type)
    {
    // A parallel light placed at the origin would have a zero vector, so the reversed target
    // replaces it. With the camera at (0, 0, 0) and its normal (0, 0, -1), the target is (0, 0,
    // -1) and the light gets (0, 0, 1).
    case UniformLightSource3D::Parallel:
        return new UniformLightSource3D(UniformLightSource3D::Parallel,
                                        place == none ? Vector3D(-target) : place, none, kWhite,
                                        1.0);
    case UniformLightSource3D::Spot:
        return new UniformLightSource3D(UniformLightSource3D::Spot, place, target, kWhite, 1.0);
    // Any type other than parallel and spot ends up as a point light.
    default:
        return new UniformLightSource3D(UniformLightSource3D::Point, place, none, kWhite, 1.0);
    }
}

namespace
{
// Label 0 means no name from the resources: SetUniqueLabel then gets a null base, as it does for
// the spot light.
void InsertLight(int type, unsigned label)
{
    UniformLightSource3D* light = CMrv20App::MakeLight(type);
    GString base;
    if (label)
        base.loadString(g_hAppModule, label);
    G3D_Creator::SetUniqueLabel(*light, label ? base.c_str() : nullptr);
    // The scene takes the light over; without a scene nobody else would own it, so it is destroyed
    // here.
    if (G3D_Object* scene = G3D_Object::Scene())
        scene->insert(light);
    else
        GStreamable::destroy(light);
}
} // namespace

void CMrv20App::OnCreateLightParallel()
{
    InsertLight(UniformLightSource3D::Parallel, IDS_PARALLEL_LIGHT);
}

void CMrv20App::OnCreateLightPoint()
{
    InsertLight(UniformLightSource3D::Point, IDS_POINT_LIGHT);
}

void CMrv20App::OnCreateLightSpot()
{
    InsertLight(UniformLightSource3D::Spot, 0);
}

void CMrv20App::OnCreateCamera()
{
    // The scene is tested before the camera is made, so no object is left without an owner. The
    // sky, water, flip board and clouds commands keep the same order.
    if (G3D_Object* scene = G3D_Object::Scene())
        scene->insert(new Camera);
}

void CMrv20App::OnCreateSky()
{
    G3D_Object* scene = G3D_Object::Scene();
    if (!scene)
        return;
    auto* sky = new NewSkyWithClouds(kCloudsAltitude, kCloudsAngle);
    sky->set_options(1, true);
    scene->insert(sky);
}

namespace
{
/// The water surface of the water command: 2^5 cells a side over its size,
/// with the stock ripples (19 sources, wave length 0.007, velocity 1.3,
/// magnitude 0.001).
constexpr unsigned short kWaterPower = 5;
constexpr float kWaterSize = 30.30303f;
constexpr int kWaterRippleSources = 19;
constexpr float kWaterRippleLength = 0.007f, kWaterRippleVelocity = 1.3f,
                kWaterRippleMagnitude = 0.001f;
} // namespace

void CMrv20App::OnCreateWater()
{
    G3D_Object* scene = G3D_Object::Scene();
    if (!scene)
        return;
    // The mesh has 2^5 = 32 cells a side over 30.30303 units, about 0.947 units for each cell.
    auto* water = new WaterSurface(nullptr, kWaterPower, kWaterSize, 0.0f);
    water->attach(new RipplesShader(kWaterRippleSources, kWaterRippleLength, kWaterRippleVelocity,
                                    kWaterRippleMagnitude));
    scene->insert(water);
}

void CMrv20App::OnCreateFlipboard()
{
    G3D_Object* scene = G3D_Object::Scene();
    if (!scene)
        return;
    auto* board = new FlipBoard;
    G3D_Creator::SetUniqueLabel(*board, nullptr);
    scene->insert(board);
}

void CMrv20App::OnCreateCloudsLayer()
{
    G3D_Object* scene = G3D_Object::Scene();
    if (!scene)
        return;
    auto* layer = new Clouds;
    G3D_Creator::SetUniqueLabel(*layer, nullptr);
    scene->insert(layer);
}

namespace
{
// The default terrain: 2^6 cells a side, from (-500, -500), 15.625 apart.
constexpr unsigned short kLandscapePower = 6;
constexpr float kLandscapeOrigin = -500.0f;
// 64 cells of 15.625 make 1000 units, so the terrain runs from -500 to 500 and is centred on the
// origin. A change of power, origin or step needs the others adjusted to keep it centred.
constexpr float kLandscapeStep = 15.625f;
const RGB_Color kDefaultMaterialGrey(128, 128, 128);

GString AppText(unsigned id)
{
    GString text;
    text.loadString(g_hAppModule, id);
    return text;
}
} // namespace

// Builds the terrain with its shaders, its area behaviour and one first area holding the default
// material. It isn't put into the scene: the caller must insert or destroy it.
ZMatrix* CMrv20App::MakeLandscape()
{
    auto* terrain = new ZMatrix(kLandscapePower, kLandscapeOrigin, kLandscapeOrigin, kLandscapeStep,
                                kLandscapeStep);
    G3D_Creator::SetUniqueLabel(*terrain, nullptr);
    terrain->attach(new MeshShader(AppText(IDS_AREA_EDITOR).c_str()));
    terrain->attach(new MeshModifierShader);
    auto* behaviour = new MeshAreaBehaviour;
    terrain->attach_behaviour(behaviour);
    const GString material = AppText(IDS_DEFAULT_MATERIAL);
    auto* contents = new FloraContents(material.c_str());
    contents->set_name(material.c_str());
    // The default material consists of two shaders, added in this order: the Phong one, then the
    // constant grey.
    contents->add_shader(new PhongPhotometricShader);
    contents->add_shader(new ConstantColorShader(kDefaultMaterialGrey));
    // The area's outline is the unit square, its corners given in order around the edge.
    auto* region = new Polyangle(kWhite, 0);
    for (const Vector2D& p : {Vector2D(0, 0), Vector2D(0, 1), Vector2D(1, 1), Vector2D(1, 0)})
        region->add_point_data(p);
    auto* area = new Area(contents, region);
    area->set_name(AppText(IDS_FIRST_AREA).c_str());
    behaviour->get_areas()->insert_area(area);
    // The terrain may have made its forester itself: one draws the areas'
    // objects, a second would draw them again.
    if (!terrain->get_forester())
        terrain->insert(new Forester);
    return terrain;
}

void CMrv20App::OnCreateLandscape()
{
    // The terrain is made before the scene is looked up, hence the branch that destroys it when
    // there is no scene to take it.
    ZMatrix* terrain = MakeLandscape();
    if (G3D_Object* scene = G3D_Object::Scene())
        scene->insert(terrain);
    else
        GStreamable::destroy(terrain);
}

void CMrv20App::OnCreateRoadTemplate()
{
    CreateNewRoadTemplate();
}

void CMrv20App::OnUpdateCreateCommands(CCmdUI* cmd)
{
    cmd->Enable(!ViewPortSettings::RenderingRunning());
}

void CMrv20App::OnUpdateRenderCamera(CCmdUI* cmd)
{
    // The list is gathered anew at each update, so the entries follow cameras that are added,
    // removed or marked.
    GCollection cameras(10, 10, false);
    Camera::GetCameraList(cameras);
    // The command's distance from the first id is the camera's place in the list: the first id
    // plus 2 stands for the third camera.
    const long index = long(cmd->m_nID - ID_CAMERA_RENDER_FIRST);
    // With no cameras at all the command stays enabled. Otherwise the index must lie inside the
    // list and that camera must be marked for rendering; the bounds test comes first and guards
    // the access.
    const bool marked = cameras.getCount() == 0 ||
                        (index < cameras.getCount() &&
                         static_cast<Camera*>(cameras.at(index))->get_state(kMarkedForRendering));
    cmd->Enable(!ViewPortSettings::RenderingRunning() && marked);
}

void CMrv20App::OnUpdateMRUList(CCmdUI* cmd)
{
    // The framework's own handler goes first, since it fills the menu with the recent files; the
    // states set below apply to the items it has put there.
    OnUpdateRecentFileMenu(cmd);
    CRecentFileList* list = m_pRecentFileList;
    // The first entry stands for the whole list: if it is empty, there is nothing to open.
    if (!list || list->GetSize() == 0 || (*list)[0].IsEmpty())
    {
        cmd->Enable(FALSE);
        return;
    }
    // Without a menu, as for a tool-bar button, there are no single file items to set and the
    // command's own state is enough.
    if (!cmd->m_pMenu)
    {
        cmd->Enable(!ViewPortSettings::RenderingRunning());
        return;
    }
    // The list has one item per file, so each is set by its own id: the third file has m_nStart +
    // 2. Empty slots have no item and are passed over.
    const UINT state = ViewPortSettings::RenderingRunning() ? MF_GRAYED : MF_ENABLED;
    for (int i = 0; i < list->GetSize(); ++i)
        if (!(*list)[i].IsEmpty())
            cmd->m_pMenu->EnableMenuItem(list->m_nStart + UINT(i), MF_BYCOMMAND | state);
}

// --- undo -----------------------------------------------------------------------------

void CMrv20App::OnViewportUndo()
{
    // Only the first view port is undone, and its state is tested again here, so the command does
    // nothing when there is no step to take back.
    if (WorldViewPort* first = WorldViewPort::GetFirst())
        if (first->canUndo())
            first->Undo();
}

void CMrv20App::OnUpdateViewportUndo(CCmdUI* cmd)
{
    WorldViewPort* first = WorldViewPort::GetFirst();
    cmd->Enable(first && first->canUndo());
}

void CMrv20App::OnToolsFlushUndo()
{
    if (UndoBuffer* buffer = UndoBuffer::Get())
        buffer->flush();
}

void CMrv20App::OnUpdateToolsFlushUndo(CCmdUI* cmd)
{
    UndoBuffer* buffer = UndoBuffer::Get();
    // Redo steps count as well, because the buffer can still hold something to flush after every
    // step has been undone.
    cmd->Enable(!ViewPortSettings::RenderingRunning() && buffer &&
                (buffer->canUndo() || buffer->canRedo()));
}

// --- the design history ---------------------------------------------------------------

void CMrv20App::IncrementalDesign(bool forward)
{
    // Camera pages write nothing while the step walks the scene.
    set_incremental_design_value(0);
    // Restores the value on every way out, including the early return without a scene.
    GScopeExit allowAgain([] { set_incremental_design_value(1); });
    for (WorldViewPort_Iterator view(true); view(); ++view)
    {
        WorldViewPort* port = view.viewport();
        // View ports without a depth buffer are left alone, keeping both their background and
        // their renderer.
        if (!port->get_depth_buffer())
            continue;
        // Forward refreshes the background map and backward removes it; the switch to the skeleton
        // renderer that follows is the same in both directions.
        if (forward)
            port->update_background_map_in_memory();
        else
            port->set_background_map(static_cast<PixelMap*>(nullptr));
        port->set_renderer_type(RendererType::Skeleton);
    }
    G3D_Object* scene = G3D_Object::Scene();
    if (!scene)
        return;
    // The scene stays hidden while its objects are switched one by one and is shown again at the
    // end. Visit is called for its children, not for the scene itself, so the scene's final state
    // doesn't depend on the direction.
    scene->hide();
    for (long i = 0; i < scene->getCount(); ++i)
        if (auto* child = g_cast<G3D_Object>(scene->at(i)))
            Visit(*child, forward);
    scene->show();
}

void CMrv20App::OnIncrementalDesignForward()
{
    IncrementalDesign(true);
}

void CMrv20App::OnIncrementalDesignBackward()
{
    IncrementalDesign(false);
}

// --- help -----------------------------------------------------------------------------

bool CMrv20App::TranslateHelpData(DWORD& data, UINT command,
                                  const std::vector<G3D_Creator*>& creators)
{
    // Only the two context kinds of help, with data strictly between the base and its end, carry a
    // menu command. Anything else returns false with data untouched; 0x10000 itself would mean
    // command id 0 and is refused too.
    if ((command != kHelpContext && command != kHelpContextPopup) || data <= kMenuHelpBase ||
        data >= kMenuHelpEnd)
        return false;
    const UINT id = UINT(data - kMenuHelpBase);
    // The difference is unsigned: an id below the first one wraps round to a huge number, so the
    // single comparison with kFamilySize checks both ends of the range.
    const UINT creator = id - G3D_MenuBasedClass::kCreatorsFirstId;
    if (creator < G3D_MenuBasedClass::kFamilySize)
    {
        // An id inside the creators' range but beyond the list keeps its own context, and the
        // answer is still true.
        if (creator < creators.size())
            data = DWORD(creators[creator]->GetHelpID()) + kMenuHelpBase;
        return true;
    }
    // Every command of such a range gets the context of its first id: for the range at 37911 that
    // is 37911 + 65536 = 103447. Id 37910 less 37911 wraps to 4294967295 and so doesn't match.
    for (UINT first : kSharedHelpRanges)
        if (id - first < G3D_MenuBasedClass::kFamilySize)
        {
            data = first + kMenuHelpBase;
            return true;
        }
    // For the remaining ids the action registered for the id supplies the help number. Without a
    // manager or an action the id itself stays, which leaves data as it came.
    ContextManager* manager = ContextManager::Get();
    AbstractAction* action = manager ? manager->get_action_for_id(id) : nullptr;
    data = (action ? DWORD(action->GetHelpID()) : DWORD(id)) + kMenuHelpBase;
    return true;
}

void CMrv20App::WinHelp(DWORD_PTR data, UINT command)
{
    // Works on a 32-bit copy, and data is replaced only after a translation, so other kinds of
    // help pass on their full value.
    DWORD translated = DWORD(data);
    if (TranslateHelpData(translated, command, m_creators))
        data = translated;
    GWinApp::WinHelp(data, command);
}

// --- object files ---------------------------------------------------------------------

namespace
{
const char* const kObjectFiles = "Morvane objects (*.3oz)|*.3oz||";

void CantLoad(const char* path)
{
    GString format;
    format.loadString(g_hAppModule, IDS_CANT_LOAD_OBJECT);
    std::string text = format.c_str();
    // The path is put in by plain text replacement, not by a printf call, so percent signs in a
    // path do no harm. A text without the marker is shown as it is.
    const size_t at = text.find("%s");
    if (at != std::string::npos)
        text.replace(at, 2, path);
    MsgBox::message_box(text.c_str(), kErrorBox);
}
} // namespace

G3D_Object* CMrv20App::ReadObjectFile(const char* path)
{
    // Returns null after telling the user, for a file that can't be used; otherwise the caller
    // owns the object and must insert or destroy it.
    GObjectPlace place(path, 1);
    const GMetaClass* stored = place.get_class();
    // The stored class is tested before anything is read in: it must be a 3D object but not a
    // whole scene, which would otherwise end up inside the current one.
    if (!stored || !stored->isKindOf(&G3D_Object::gMetaClass_) ||
        stored->isKindOf(&G3D_Scene::gMetaClass_))
    {
        CantLoad(path);
        return nullptr;
    }
    MsgBox::PutInfo(IDS_LOADING_OBJECTS);
    GObject* read = place.get(false);
    MsgBox::PutInfo();
    auto* object = g_cast<G3D_Object>(read);
    // Reading can still fail after the class test. Whatever did come back is disposed of in the
    // way its type needs, and a null result is covered by the plain delete.
    if (!object)
    {
        if (auto* streamable = g_cast<GStreamable>(read))
            GStreamable::destroy(streamable);
        else
            delete read;
        CantLoad(path);
    }
    return object;
}

bool CMrv20App::WriteObjectFile(const char* path, G3D_Object& object)
{
    GObjectPlace place(path, 1);
    return place.put(&object, false);
}

void CMrv20App::OnObjectLoad()
{
    GString title;
    title.loadString(g_hAppModule, IDS_LOAD_OBJECT_TITLE);
    GFile file;
    if (MsgBox::FileBox(kObjectFiles, title.c_str(), file, FALSE) != IDOK)
        return;
    G3D_Object* object = ReadObjectFile(file.c_str());
    G3D_Object* scene = G3D_Object::Scene();
    if (!object)
        return;
    // The object has been read by now, so without a scene it must be destroyed here.
    if (!scene)
    {
        GStreamable::destroy(object);
        return;
    }
    scene->hide();
    scene->insert(object);
    scene->show();
}

void CMrv20App::OnObjectSave()
{
    GString title;
    title.loadString(g_hAppModule, IDS_SAVE_OBJECT_TITLE);
    GFile file;
    if (MsgBox::FileBox(kObjectFiles, title.c_str(), file, TRUE) != IDOK)
        return;
    G3D_Object* scene = G3D_Object::Scene();
    // The scene's topmost object is the one that is saved. When that is missing or is the scene
    // itself there is no object to write, and a message says so.
    auto* current = scene ? g_cast<G3D_Object>(scene->topmost()) : nullptr;
    if (!current || current == scene)
    {
        GString text;
        text.loadString(g_hAppModule, IDS_NO_OBJECTS_TO_SAVE);
        MsgBox::message_box(text.c_str(), kErrorBox);
        return;
    }
    WriteObjectFile(file.c_str(), *current);
}

// --- the last rendering, the movie maker, the tutorials -------------------------------

namespace
{
constexpr unsigned long kSecondsPerMinute = 60, kSecondsPerHour = 3600;
// The tutorials' help contexts.
constexpr DWORD kGettingStartedHelp = 145428;
// Both tutorial contexts lie above kMenuHelpEnd (131072), so TranslateHelpData leaves them alone
// and they reach the help unchanged.
constexpr DWORD kNewFeaturesHelp = 145427;
/// The flag of an information box.
constexpr unsigned long kInformationBox = 2;
} // namespace

GString CMrv20App::RenderingTimeText(unsigned long rendering, unsigned long recording)
{
    GString format;
    format.loadString(g_hAppModule, IDS_RENDERING_TIME);
    char text[512] = {};
    // The resource text must take eight unsigned long values in this order: hours, minutes,
    // seconds and total seconds of the rendering, then the same four of the recording. For 3725
    // seconds these are 1, 2, 5 and 3725. A longer result is cut to 511 characters.
    std::snprintf(text, sizeof text, format.c_str(), rendering / kSecondsPerHour,
                  rendering % kSecondsPerHour / kSecondsPerMinute, rendering % kSecondsPerMinute,
                  rendering, recording / kSecondsPerHour,
                  recording % kSecondsPerHour / kSecondsPerMinute, recording % kSecondsPerMinute,
                  recording);
    return GString(text);
}

void CMrv20App::OnShowLastRenderingTime()
{
    MsgBox::message_box(
        RenderingTimeText(ViewPortSettings::LastRenderingTime(), GRecorder::LastRecordingTime())
            .c_str(),
        kInformationBox);
}

namespace
{
// Asked at every menu update: makes no folder before a picture is kept.
bool LastPictureShown()
{
    // All three must hold: a name is known, keeping the picture is switched on, and the file is
    // still on the disk.
    const GString name = WorldViewPort::PeekLastRenderedPictureFileName();
    return !name.isEmpty() && ViewPortSettings::NeedSaveLastRenderedPicture() &&
           GFile(name.c_str()).exists();
}
} // namespace

void CMrv20App::OnViewLastrenderedpicture()
{
    const GString name = WorldViewPort::PeekLastRenderedPictureFileName();
    if (!name.isEmpty())
        doViewPicture(name.c_str());
}

void CMrv20App::OnUpdateViewLastrenderedpicture(CCmdUI* cmd)
{
    cmd->Enable(LastPictureShown());
}

void CMrv20App::OnToolsClipforge()
{
    MakeMovie();
}

void CMrv20App::OnWindowViewPicture()
{
    ViewFile();
}

void CMrv20App::OnWindowViewpanorama()
{
    ViewPanorama();
}

namespace
{
/// Set by tests: where the companion programs are found.
GString& CompanionFolderSet()
{
    // Kept inside the function, so it exists at its first use whatever the order of start-up.
    // Empty means that no folder was set and CompanionFolder answers with the program's own.
    static GString folder;
    return folder;
}

/// The system's player shows the movie.
void PlayMovie(const char* path)
{
    ::ShellExecuteA(nullptr, "open", path, nullptr, nullptr, SW_SHOWDEFAULT);
}
} // namespace

GString CMrv20App::CompanionFolder()
{
    return CompanionFolderSet().isEmpty() ? ProgramFolder() : CompanionFolderSet();
}

void CMrv20App::SetCompanionFolder(const GString& folder)
{
    CompanionFolderSet() = folder;
}

bool CMrv20App::IsMovie(const char* path)
{
    // Lower case first, so that a file ending in .AVI counts as well. The extension is compared
    // with its dot, and a file without one is no movie.
    std::string extension = GFile(path).get_extension().c_str();
    for (char& c : extension)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return extension == ".avi" || extension == ".fli" || extension == ".flc";
}

void CMrv20App::doViewPicture(const char* path)
{
    // Silent on a null path, on a file that is gone and in unattended runs, where no other program
    // should open.
    if (!path || !FileSystem::Exists(path) || MrvIsUnattended())
        return;
    // Movies go to the system's player. Other files go to the picture viewer, with the picture's
    // own folder as its working folder.
    if (IsMovie(path))
        PlayMovie(path);
    else
        StartCompanion(CompanionFolder(), "RASTERLOOK.EXE", {"1", path},
                       GFile(path).get_directory().c_str());
}

void CMrv20App::MakeMovie()
{
    const GString folder = CompanionFolder();
    StartCompanion(folder, "CLIPFORGE.EXE", {}, folder.c_str());
}

void CMrv20App::ViewFile()
{
    GFile file;
    // Cancelling the dialog and choosing a file that doesn't exist both end here without a
    // message.
    if (!GStandardDialog::SelectViewFile(GString(g_hAppModule, IDS_SELECT_FILE_TO_VIEW).c_str(),
                                         file) ||
        !file.exists())
        return;
    // Files other than movies aren't handed to a companion program: the application opens them
    // itself as documents.
    if (IsMovie(file.c_str()))
        PlayMovie(file.c_str());
    else if (CWinApp* app = AfxGetApp())
        app->OpenDocumentFile(file.c_str());
}

void CMrv20App::ViewPanorama()
{
    GFile file;
    if (!GStandardDialog::SelectPixelMapFile(GString(g_hAppModule, IDS_SELECT_FILE_TO_VIEW).c_str(),
                                             file, true))
        return;
    StartCompanion(CompanionFolder(), "SKYBOWL.EXE", {"1", file.c_str()},
                   file.get_directory().c_str());
}

namespace
{
/// The help movies of commands 15005 to 15009 (15006 has none).
struct HelpMovie
{
    UINT id;
    const char* title;
    const char* movie;
    bool shortcuts;
};
// Only the shortcuts movie has the flag that OnHelpMovie passes on to SetNeedShortcuts.
constexpr HelpMovie kHelpMovies[] = {
    {15005, "Shortcuts", "mvshortcuts.swf", true},
    {15007, "What's new", "mvwhatsnew.swf", false},
    {15008, "Getting started", "mvgettingstarted.swf", false},
    {15009, "Features list", "mvfeatureslist.swf", false},
};

/// The player of the help movies, made on first use, until program end.
GFlashPlayer& HelpMoviePlayer()
{
    static GFlashPlayer player;
    return player;
}
} // namespace

void CMrv20App::OnHelpMovie(UINT id)
{
    // An id that isn't in the table, such as 15006, matches nothing and the call does nothing.
    for (const HelpMovie& movie : kHelpMovies)
        if (movie.id == id)
        {
            GFlashPlayer& player = HelpMoviePlayer();
            // One player object serves all the movies, so a window left from an earlier movie must
            // go before ShowHelp is called again.
            if (player.GetSafeHwnd())
                player.DestroyWindow();
            // Set at every call, for false as well, because the shared player would otherwise keep
            // the value of the movie before it.
            player.SetNeedShortcuts(movie.shortcuts);
            player.ShowHelp(GString(movie.title), GString(movie.movie));
        }
}

void CMrv20App::OnHelpGettingstarted()
{
    WinHelp(kGettingStartedHelp, kHelpContext);
}

void CMrv20App::OnHelpNewfeaturestutorial()
{
    WinHelp(kNewFeaturesHelp, kHelpContext);
}

// --- companion programs ---------------------------------------------------------------

bool CMrv20App::StartCompanion(const GString& folder, const char* name,
                               const std::vector<std::string>& arguments, const char* workdir)
{
    // Starts the program and doesn't wait for it. True means that it was started; on failure a box
    // names the path that was tried.
    const std::string program = FindProgram(folder, name);
    // By convention the command line begins with the program itself. Quoting each part keeps paths
    // with spaces in one piece: a picture in "My Files" arrives as one argument.
    std::string line = Quoted(program);
    for (const std::string& argument : arguments)
        line += " " + Quoted(argument);
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    // The command line is passed as a writable buffer, hence line.data(). An empty working folder
    // becomes null, which lets the new program inherit the current folder of this one.
    if (!::CreateProcessA(program.c_str(), line.data(), nullptr, nullptr, FALSE, 0, nullptr,
                          workdir && *workdir ? workdir : nullptr, &startup, &process))
    {
        GString format;
        format.loadString(g_hAppModule, IDS_CANT_START);
        std::string text = format.c_str();
        const size_t at = text.find("%s");
        if (at != std::string::npos)
            text.replace(at, 2, program);
        MsgBox::message_box(text.c_str(), kErrorBox);
        return false;
    }
    ::CloseHandle(process.hProcess);
    // The handles belong to this process and would stay open until its end. Closing them doesn't
    // stop the started program.
    if (process.hThread)
        ::CloseHandle(process.hThread);
    return true;
}
