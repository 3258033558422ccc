/*
 * Runs the import and export of 3DS files and the import of VSQ files. The 3DS import turns the
 * dialog's options into flags for Reader3DS, adjusts the meshes while the reader still holds them,
 * takes the objects out of it and only then links children to parents. The export flattens the
 * object trees, splits off the cameras and lets Writer3DS fill a temporary file. The operations
 * share the global input scale: each one saves it before asking for the unit ratio, and work that
 * depends on the ratio has to end before the scale is put back.
 */
#include "plugins/3dsexchange/Exchange3DS.h"

#include "animation/MovieController.h"
#include "app/external/ImportReport.h"
#include "app/preferences/UnitsPreference.h"
#include "app/shader_nodes/SecureLogDlg.h"
#include "base/FileSystem.h"
#include "base/GSUSInfo.h"
#include "gui/GLongTask.h"
#include "gui/dialogs/MsgBox.h"
#include "plugins/3dsexchange/3ds/Keyframer3DS.h"
#include "plugins/3dsexchange/3ds/Reader3DS.h"
#include "plugins/3dsexchange/3ds/Writer3DS.h"
#include "plugins/3dsexchange/ExchangeModule.h"
#include "plugins/3dsexchange/ExchangeResource.h"
#include "plugins/3dsexchange/VSQAnimation.h"
#include "scene3d/G3D_Group.h"
#include "scene3d/G3D_Scene.h"
#include "scene3d/areas/AreaEditBehaviour.h"
#include "scene3d/cameras/Camera.h"
#include "scene3d/lights/LightSource.h"
#include "scene3d/lights/UniformLightSource3D.h"
#include "scene3d/meshes/3ds/Emulated3DSMesh.h"
#include "scene3d/projection/ViewTarget.h"
#include "scene3d/viewports/GPicking.h"

#include <algorithm>
#include <cstdio>
#include <exception>
#include <sstream>
#include <string>

G_IMPLEMENT_META(_3DSExportImport::_3DSExporter, G3D_Exporter, &g_h3DSExchangeModule)
G_IMPLEMENT_META(_3DSExportImport::_3DSImporter, G3D_Importer, &g_h3DSExchangeModule)
G_IMPLEMENT_META(_3DSExportImport::VSQImporter, G3D_Importer, &g_h3DSExchangeModule)

namespace _3DSExportImport
{
namespace
{
/// The answers of the materials question.
constexpr unsigned long kYesNoCancelQuestion = 2819;

/// Gives the input scale back as it was found, on every path out.
class InputScaleKept
{
public:
    InputScaleKept() : m_scale(GSUSInfo::InputScale()) {}
    ~InputScaleKept() { GSUSInfo::InputScale(m_scale * GSUSInfo::Scale()); }
    InputScaleKept(const InputScaleKept&) = delete;
    InputScaleKept& operator=(const InputScaleKept&) = delete;

private:
    double m_scale;
};

/// Asks for the unit ratio and sets the input scale to it; false when the
/// question was cancelled.
bool AskUnitRatio()
{
    double ratio = 1.0;
    if (!GSUSImportExportDialog::GetImportExportRatio(ratio))
        return false;
    // Reached only after an accepted answer, so a cancelled question leaves the input scale
    // untouched.
    GSUSInfo::InputScale(ratio);
    return true;
}

/// Whether `object` is `ancestor` or lies below it.
bool IsWithin(const GResponder* object, const GResponder* ancestor)
{
    // Climbs the owner chain starting with the object itself, so an object counts as within
    // itself. A null object gives false.
    for (; object; object = object->get_owner())
        if (object == ancestor)
            return true;
    return false;
}

/// Why a read gave nothing: how the file is damaged, else that it holds
/// nothing of the kinds chosen.
std::string NothingRead(const Reader3DS::Walk& walk)
{
    const auto text = [](unsigned id) { return GString(g_h3DSExchangeModule, id); };
    if (!walk.opened)
        return text(IDS_3DS_NOT_OPENED).c_str();
    // The first test that fits decides the message. An empty file has no main chunk either, so its
    // size is looked at before that.
    if (walk.size == 0)
        return text(IDS_3DS_EMPTY_FILE).c_str();
    if (!walk.main_chunk)
        return text(IDS_3DS_NOT_3DS).c_str();
    // A main chunk that claims 5,000 bytes in a file of 3,000 gives the cut-short message with
    // both numbers, even when a damaged place was noted too.
    if (walk.main_length > walk.size)
        return GString::Format(text(IDS_3DS_CUT_SHORT).c_str(), (unsigned long)walk.size,
                               (unsigned long)walk.main_length)
            .c_str();
    if (walk.damaged_at != Reader3DS::Walk::NoDamage)
        return GString::Format(text(IDS_3DS_DAMAGED_AT).c_str(), (unsigned long)walk.damaged_at)
            .c_str();
    return text(IDS_3DS_NONE_CHOSEN).c_str();
}

/// Moves the mesh onto the surface above it (below 0) or below it.
void PlaceOnSurface(G3D_Object& mesh)
{
    G3D_Object* scene = G3D_Object::Scene();
    if (!scene)
        return;
    const Vector3D origin = mesh.location();
    // An origin at height -2 looks up, one at 0 or 5 looks down. Without a hit the mesh stays
    // where it is.
    const Vector3D direction(0, 0, origin.z < 0.0 ? 1.0 : -1.0);
    Vector3D hit(0, 0, 0);
    if (GPicking::Intersection(*scene, origin, direction, hit))
        mesh.locate(hit, Vector3D(0, 0, 1));
}
} // namespace

// --- the dialogs ---------------------------------------------------------------------

Load3DSDialog::Load3DSDialog()
    : GDialog(g_h3DSExchangeModule, IDD_LOAD_3DS, nullptr), m_options(Kept())
{
}

Load3DSDialog::Options& Load3DSDialog::Kept()
{
    // One set serves all dialogs of the run. Each dialog works on its own copy, so boxes changed
    // before a cancel leave this set alone.
    static Options kept;
    return kept;
}

uint32_t Load3DSDialog::ReaderFlags(const Options& o)
{
    // place_on_surface has no flag, since the importer moves the meshes itself after the read.
    uint32_t flags = 0;
    flags |= o.meshes ? Reader3DS::Meshes : 0;
    flags |= o.materials ? Reader3DS::Materials : 0;
    flags |= o.lights ? Reader3DS::LightSources : 0;
    flags |= o.cameras ? Reader3DS::Cameras : 0;
    flags |= o.keyframes ? Reader3DS::Keyframes : 0;
    flags |= o.frame_count ? Reader3DS::FrameCount : 0;
    flags |= o.ambient ? Reader3DS::Ambient : 0;
    return flags;
}

void Load3DSDialog::DoDataExchange(CDataExchange* dx)
{
    GDialog::DoDataExchange(dx);
    DDX_Check(dx, IDC_3DS_MESHES, m_options.meshes);
    DDX_Check(dx, IDC_3DS_MATERIALS, m_options.materials);
    DDX_Check(dx, IDC_3DS_LIGHTS, m_options.lights);
    DDX_Check(dx, IDC_3DS_CAMERAS, m_options.cameras);
    DDX_Check(dx, IDC_3DS_KEYFRAMES, m_options.keyframes);
    DDX_Check(dx, IDC_3DS_FRAME_COUNT, m_options.frame_count);
    DDX_Check(dx, IDC_3DS_AMBIENT, m_options.ambient);
    DDX_Check(dx, IDC_3DS_PLACE, m_options.place_on_surface);
    if (dx->m_bSaveAndValidate)
        Kept() = m_options;
}

NoMappingWarningDialog::NoMappingWarningDialog()
    : GDialog(g_h3DSExchangeModule, IDD_3DS_NO_MAPPING, nullptr)
{
}

void NoMappingWarningDialog::DoDataExchange(CDataExchange* dx)
{
    GDialog::DoDataExchange(dx);
    DDX_Control(dx, IDC_3DS_NO_MAPPING_LIST, m_list);
    if (dx->m_bSaveAndValidate || !m_meshes)
        return;
    // The importer collects these meshes from last to first, so going backwards here adds the
    // labels in the reader's order. A mesh without a label is left out of the list.
    for (size_t i = m_meshes->size(); i-- > 0;)
        if (const char* label = (*m_meshes)[i]->get_label())
            m_list.AddString(label);
}

// --- the exporter --------------------------------------------------------------------

void _3DSExporter::file_filter(GString& filter) const
{
    load_string(filter, IDS_3DS_FILTER);
}

void _3DSExporter::export_objects_list(const char* file, const G3D_Object_List& objects)
{
    const unsigned long answer =
        GMessageBox(kYesNoCancelQuestion, g_h3DSExchangeModule, IDS_3DS_SAVE_MATERIALS);
    if (answer != IDYES && answer != IDNO)
        return;
    const bool with_materials = answer == IDYES;

    // Every object below the listed ones goes too, cameras as camera
    // records wherever they hang.
    const G3D_Object_List trees = G3DTools::CollectTrees(objects);
    G3D_Object_List working;
    std::vector<Camera3DS> cameras;
    for (long i = 0; i < trees.getCount(); ++i)
    {
        G3D_Object* object = trees.at(i);
        if (auto* camera = g_cast<Camera>(object))
            cameras.push_back(camera->GetCamera3DS());
        else
            working.insert(object);
    }

    // Has to stand before the question, which overwrites the scale. As a local it then restores
    // the scale on cancel, on failure and at the normal end.
    InputScaleKept scale;
    if (!AskUnitRatio())
        return;

    // The file is written beside the target and replaces it only once it
    // is whole: a failed export leaves the target as it was, and a file
    // that stands beside it already is left alone.
    const std::string target = file;
    std::string partial = target + ".part";
    // For model.3ds the names tried are model.3ds.part, model.3ds.part1, model.3ds.part2 and so on
    // until one is free.
    for (int n = 1; FileSystem::Exists(partial.c_str()); ++n)
        partial = target + ".part" + std::to_string(n);
    std::ostringstream log;
    bool written = false;
    try
    {
        GWaitCursor wait;
        Writer3DS writer(partial.c_str(), &log);
        // The writer multiplies its points by this, so it gets the reciprocal: at an input scale
        // of 0.5 a coordinate of 3 is written as 6.
        writer.m_scale = 1.0 / GSUSInfo::InputScale();
        writer.write(working, cameras, with_materials);
        // Closed here rather than left to the destructor, so that an exception while the file is
        // being finished reaches the handler below and written stays false.
        writer.close();
        written = true;
    }
    catch (const std::exception&)
    {
        written = false;
    }
    if (!written || std::rename(partial.c_str(), target.c_str()) != 0)
    {
        // The writer was local to the try block and is gone by now, so its stream no longer holds
        // the file. If the file was never made, the call fails and its result is ignored.
        std::remove(partial.c_str());
        GMessageBox(k3DSExchangeErrorBox, "Can't write %s", target.c_str());
        return;
    }
    if (!log.str().empty())
    {
        SecureLogDlg dialog(CString(log.str().c_str()), nullptr);
        dialog.DoModal();
    }
}

// --- the importer --------------------------------------------------------------------

void _3DSImporter::file_filter(GString& filter) const
{
    load_string(filter, IDS_3DS_FILTER);
}

void _3DSImporter::import_objects(const char* file, G3D_Object_List& out)
{
    InputScaleKept scale;
    if (!AskUnitRatio())
        return;
    Load3DSDialog dialog;
    if (dialog.DoModal() != IDOK)
        return;
    const Load3DSDialog::Options options = dialog.m_options;
    GWaitCursor wait;
    Reader3DS reader(file, Load3DSDialog::ReaderFlags(options));

    if (options.ambient && reader.m_ambient.red >= 0.0f)
        LightSource::Ambient(reader.m_ambient);

    if (options.meshes)
    {
        for (int i = 0; i < reader.mesh_count(); ++i)
        {
            Emulated3DSMesh* mesh = reader.mesh(i);
            AreaEditBehaviour::convert_into_areaeditable(mesh);
            if (options.place_on_surface)
                PlaceOnSurface(*mesh);
        }
        std::vector<Emulated3DSMesh*> unmapped;
        for (int i = reader.mesh_count(); i-- > 0;)
            if (!reader.mesh(i)->has_parametric_coordinates())
                unmapped.push_back(reader.mesh(i));
        if (!unmapped.empty())
        {
            NoMappingWarningDialog warning;
            warning.m_meshes = &unmapped;
            warning.DoModal();
        }
        // Passing true takes the mesh out of the reader and the next one moves to index 0, so the
        // loop ends when none is left. Whatever goes through reader.mesh has to be done before
        // this. Lights and cameras are emptied out the same way.
        while (reader.mesh_count() > 0)
            out.insert(reader.mesh(0, true));
    }
    if (options.lights)
        while (reader.light_count() > 0)
        {
            UniformLightSource3D* light = reader.light(0, true);
            out.insert(light);
            if (light->getLightType() == UniformLightSource3D::Spot && light->target())
                out.insert(light->target());
        }
    if (options.cameras)
        while (reader.camera_count() > 0)
        {
            Camera* camera = reader.camera(0, true);
            out.insert(camera);
            if (camera->target())
                out.insert(camera->target());
        }

    // Linked children reach the scene inside their parents (for a mesh the
    // nearest node above that binds an object: those between place it); a
    // parent that is the child or lies below it is refused, so no cycle is
    // made.
    const G3D_Object_List imported(out);
    // Membership is checked against the copy because out shrinks as children move. With C under B
    // under A, B may already have left out for A and must still be accepted as the parent of C.
    for (int i = 0; i < reader.node_count(); ++i)
    {
        const KeyframerNode* node = reader.node(i);
        G3D_Object* child = node->m_object;
        G3D_Object* parent = nullptr;
        int steps = 0;
        // A mesh below an objectless node that hangs under mesh A gets A as its parent. For other
        // kinds the loop ends after the direct parent, so a light below such a node stays at the
        // top level. The step limit ends the climb if the parent links form a ring.
        for (const KeyframerNode* p = node->m_parent; p && !parent && steps <= reader.node_count();
             p = node->m_kind == KeyframerNode::Object ? p->m_parent : nullptr, ++steps)
            parent = p->m_object;
        if (!child || !parent || child == parent || !imported.contains(child) ||
            !imported.contains(parent) || IsWithin(parent, child))
            continue;
        // The child leaves the list only once the parent has taken it, so a refused child stays at
        // the top level instead of being lost.
        if (parent->insert_before(child, nullptr))
            out.remove(child);
    }

    if (out.getCount() == 0)
        ImportReport::Current().nothing_imported(NothingRead(reader.walk()));
    // Points no face used are said only when they would have stretched a
    // mesh's box.
    if (options.meshes && reader.m_far_unused_points)
        ImportReport::Current().counted(
            reader.m_unused_points, GString(g_h3DSExchangeModule, IDS_3DS_UNUSED_POINT).c_str(),
            GString(g_h3DSExchangeModule, IDS_3DS_UNUSED_POINTS).c_str());

    if (MovieController* controller = MovieController::Get())
    {
        // A negative length means there is no range to apply. In that case, or when the option is
        // off, the range stays, and an import of keys sets the current frame to the number it
        // already has.
        if (options.frame_count && reader.m_animation_length >= 0)
        {
            controller->setFrameRange(0, reader.m_animation_length, false);
            controller->setCurrentFrame(reader.m_current_frame, GAnimationTrack::first_field, true);
        }
        else if (options.keyframes)
            controller->setCurrentFrame(controller->getCurrentFrame(), GAnimationTrack::first_field,
                                        true);
    }
}

// --- the VSQ importer ----------------------------------------------------------------

void VSQImporter::file_filter(GString& filter) const
{
    load_string(filter, IDS_VSQ_FILTER);
}

void VSQImporter::import_objects(const char* file, G3D_Object_List&)
{
    MovieController* controller = MovieController::Get();
    if (!controller)
        return;
    InputScaleKept scale;
    if (!AskUnitRatio())
        return;
    // The controller holds the animation from the next line on, and the pointer is used here only
    // to load it. The load has to happen in this function, because the parser multiplies points by
    // the input scale, which goes back on return.
    auto* animation = new VSQFileAnimation(GString(file));
    controller->set_AuxiliaryAnimation(animation);
    animation->load();
}
} // namespace _3DSExportImport
