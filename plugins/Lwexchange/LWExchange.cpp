// The LightWave menu entries (see LWExchange.h).
#include "plugins/Lwexchange/LWExchange.h"

#include "animation/MovieController.h"
#include "app/external/ImportReport.h"
#include "app/preferences/UnitsPreference.h"
#include "base/GFile.h"
#include "base/GSUSInfo.h"
#include "gui/GLongTask.h"
#include "gui/dialogs/MsgBox.h"
#include "platform/mfc/afxctrl.h"
#include "plugins/Lwexchange/LWOConverter.h"
#include "plugins/Lwexchange/LWSConverter.h"
#include "plugins/Lwexchange/LwexchangeModule.h"
#include "plugins/Lwexchange/LwexchangeResource.h"
#include "scene3d/G3D_Group.h"
#include "scene3d/G3D_Scene.h"
#include "scene3d/meshes/3ds/Emulated3DSMesh.h"
#include "scene3d/meshes/3ds/GCreating3DSMeshRenderer.h"
#include "scene3d/selection/ObjectSelector.h"

#include "animation/GMatrix3DAnimation.h"
#include "animation/GVector3DAnimation.h"

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <strings.h>
#include <vector>

G_IMPLEMENT_META(LightWave::LWOExporter, G3D_Exporter, &g_hLwexchangeModule)
G_IMPLEMENT_META(LightWave::LWSExporter, G3D_Exporter, &g_hLwexchangeModule)
G_IMPLEMENT_META(LightWave::MOTExporter, G3D_Exporter, &g_hLwexchangeModule)
G_IMPLEMENT_META(LightWave::LWOImporter, G3D_Importer, &g_hLwexchangeModule)
G_IMPLEMENT_META(LightWave::LWSImporter, G3D_Importer, &g_hLwexchangeModule)
G_IMPLEMENT_META(LightWave::MOTImporter, G3D_Importer, &g_hLwexchangeModule)

namespace LightWave
{
namespace
{
/// A message box with OK, and a question with Yes and No.
constexpr unsigned long kErrorOK = 1;
constexpr unsigned long kYesNoQuestion = 771;

/// The input scale as it was found, given back on every path out.
class KeptInputScale : public GInputScaleScope
{
public:
    // The scale is read when the object is made, so it must stand before AskUnitRatio(), which
    // overwrites the input scale. Every import and export here keeps that order.
    KeptInputScale() : GInputScaleScope(GSUSInfo::InputScale() * GSUSInfo::Scale()) {}
};

/// Asks for the unit ratio and sets the input scale to it; false when the
/// question was cancelled.
bool AskUnitRatio()
{
    // On cancel the input scale hasn't been touched yet, and the callers leave without doing
    // anything further.
    double ratio = 1.0;
    if (!GSUSImportExportDialog::GetImportExportRatio(ratio))
        return false;
    GSUSInfo::InputScale(ratio);
    return true;
}

/// The file's name without its folder and extension.
std::string DisplayName(const char* file)
{
    std::string name = file;
    // Where the platform doesn't take a backslash as a separator, std::filesystem would see
    // "C:\scenes\ship.lwo" as one long name. With slashes the stem is "ship". Only the last
    // extension goes, so "ship.v2.lwo" gives "ship.v2".
    std::replace(name.begin(), name.end(), '\\', '/');
    return std::filesystem::path(name).stem().string();
}

/// Copies the keys of a track into another, emptied, with an interpolator.
void CopyKeys(GAnimationTrack& from, GAnimationTrack& to, GAnimationInterpolator* interpolator)
{
    // The target's own keys go first, so that only those of the source remain. Each key is copied,
    // so the two tracks share none, and the interpolator is one made for this track alone.
    to.free_all();
    to.set_interpolator(interpolator);
    for (long i = 0; i < from.getCount(); ++i)
        to.insert_key(from.key_at(i)->copy());
}
} // namespace

G3D_Object* MotionSubject()
{
    ObjectSelector* selector = ObjectSelector::Get();
    GObject* selected = selector ? selector->get_selected_object(true) : nullptr;
    // A missing selector, an empty selection and a selected thing that is no G3D_Object all end up
    // as null here.
    auto* object = dynamic_cast<G3D_Object*>(selected);
    return object && object != G3D_Object::Scene() ? object : nullptr;
}

// ---- dialogs ----------------------------------------------------------------------------

LWSLoadDialog::LWSLoadDialog() : GDialog(g_hLwexchangeModule, IDD_LWS_LOAD, nullptr)
{
    // The dialog opens with the choices of the last OK, or with the defaults of Options the first
    // time.
    m_options = Kept();
}

LWSLoadDialog::Options& LWSLoadDialog::Kept()
{
    // One copy for the whole run, made on the first call. Nothing writes it to disk.
    static Options kept;
    return kept;
}

void LWSLoadDialog::DoDataExchange(CDataExchange* dx)
{
    GDialog::DoDataExchange(dx);
    DDX_Check(dx, IDC_LWS_OBJECTS, m_options.objects);
    DDX_Check(dx, IDC_LWS_BONES, m_options.bones);
    DDX_Check(dx, IDC_LWS_LIGHTS, m_options.lights);
    DDX_Check(dx, IDC_LWS_CAMERAS, m_options.cameras);
    DDX_Check(dx, IDC_LWS_AMBIENT, m_options.ambient);
    DDX_Check(dx, IDC_LWS_FRAME_RANGE, m_options.frame_range);
    DDX_Check(dx, IDC_LWS_EVERY_FRAME, m_options.every_frame);
    // The exchange runs both ways: once to fill the boxes from m_options, and with this flag set
    // to read them back. Keeping the options only then means that Cancel leaves the earlier
    // choices as they were.
    if (dx->m_bSaveAndValidate)
        Kept() = m_options;
}

LWSSaveDialog::LWSSaveDialog() : GDialog(g_hLwexchangeModule, IDD_LWS_SAVE, nullptr)
{
    m_options = Kept();
}

LWSSaveDialog::Options& LWSSaveDialog::Kept()
{
    // Separate from the import's choices, so "every frame" can differ between the two dialogs.
    static Options kept;
    return kept;
}

void LWSSaveDialog::DoDataExchange(CDataExchange* dx)
{
    GDialog::DoDataExchange(dx);
    DDX_Check(dx, IDC_LWS_VERSION_1, m_options.version_1);
    DDX_Check(dx, IDC_LWS_EVERY_FRAME, m_options.every_frame);
    if (dx->m_bSaveAndValidate)
        Kept() = m_options;
}

// ---- objects ----------------------------------------------------------------------------

void LWOExporter::file_filter(GString& filter) const
{
    load_string(filter, IDS_LW_OBJECT_FILTER);
}

std::vector<std::string> ObjectFileNames(const std::string& chosen,
                                         const std::vector<std::string>& labels)
{
    // A single mesh goes to the chosen file exactly as named; its label isn't looked at.
    if (labels.size() == 1)
        return {chosen};
    const std::filesystem::path path(chosen);
    const std::string extension = path.extension().string();
    std::vector<std::string> files, taken;
    for (const std::string& label : labels)
    {
        // A mesh without a label takes the chosen file's stem. For "/out/ship.lwo" and the labels
        // "Hull", "hull" and an empty one, the files are Hull.lwo, hull_1.lwo and ship.lwo in
        // /out, provided SafeFileName() leaves these names as they are.
        const std::string base =
            LWSConverter::SafeFileName(label.empty() ? path.stem().string() : label);
        std::string name = base;
        // The name is held by reference, so the test sees each new candidate of the loop below.
        // Case is ignored because "Hull" and "hull" would be one file on a file system that
        // doesn't tell them apart, and the second mesh would replace the first.
        const auto same = [&name](const std::string& other)
        { return strcasecmp(other.c_str(), name.c_str()) == 0; };
        // Each candidate is checked against all names given so far, not just against its base: the
        // labels "a", "a_1", "a" end as "a", "a_1", "a_2".
        for (int n = 1; std::any_of(taken.begin(), taken.end(), same); ++n)
            name = base + "_" + std::to_string(n);
        taken.push_back(name);
        files.push_back((path.parent_path() / (name + extension)).string());
    }
    return files;
}

void LWOExporter::export_objects_list(const char* file, const G3D_Object_List& objects)
{
    KeptInputScale kept;
    if (!AskUnitRatio())
        return;
    GWaitCursor wait;
    GCreating3DSMeshRenderer renderer(true);
    const G3D_Object_List trees = G3DTools::CollectTrees(objects);
    for (long i = 0; i < trees.getCount(); ++i)
        renderer.put_object(*trees.at(i));
    // Labels, targets and meshes run in parallel: targets[i] is the file for mesh_at(i). A mesh
    // without a label must therefore still add an empty entry, or the later files would get the
    // wrong meshes.
    std::vector<std::string> labels;
    for (int i = 0; i < renderer.meshes_count(); ++i)
    {
        const char* label = renderer.mesh_at(i)->get_label();
        labels.emplace_back(label ? label : "");
    }
    const std::vector<std::string> targets = ObjectFileNames(file, labels);
    // The chosen file was confirmed in its dialog; other files that would
    // be replaced are asked for once.
    std::string existing;
    // With an error code exists() doesn't throw; a path that can't be checked counts as not there.
    std::error_code error;
    for (const std::string& target : targets)
        if (target != file && std::filesystem::exists(target, error))
            existing += target + "\n";
    // This is asked before the first write, so an answer other than Yes leaves every file
    // untouched, the chosen one included.
    if (!existing.empty() && GMessageBox(kYesNoQuestion, g_hLwexchangeModule,
                                         IDS_LW_REPLACE_OBJECT_FILES, existing.c_str()) != IDYES)
        return;
    LWOConverter lwo;
    // Exports use the reciprocal of the factor that the scene and motion imports use: an
    // InputScale() of 0.01 makes this 100, so lengths go out by the inverse of the way they come
    // in.
    lwo.scale = 1 / GSUSInfo::InputScale();
    lwo.world_place = true;
    for (size_t i = 0; i < targets.size(); ++i)
        lwo.write_object(targets[i].c_str(), *renderer.mesh_at(int(i)));
}

void LWOImporter::file_filter(GString& filter) const
{
    load_string(filter, IDS_LW_OBJECT_FILTER);
}

void LWOImporter::import_objects(const char* file, G3D_Object_List& objects)
{
    KeptInputScale kept;
    if (!AskUnitRatio())
        return;
    GWaitCursor wait;
    LWOConverter lwo;
    // A file that can't be read adds nothing to the objects.
    if (!lwo.read_objects(file, LWOConverter::AllLayers))
        return;
    if (lwo.object_count() == 0)
        ImportReport::Current().nothing_imported(
            GString(g_hLwexchangeModule, IDS_LW_NO_POLYGONS).c_str());
    const std::string name = DisplayName(file);
    // A mesh takes its layer's name, else the file's, as it stands when no
    // other object of the scene or of the file has it, else numbered.
    std::set<std::string> given;
    G3D_Object* scene = G3D_Object::Scene();
    // The meshes of this import aren't looked up in the scene, so names already handed out are
    // kept in the set; without it two layers of one name would both get it. An empty label counts
    // as used, which forces a number.
    const auto unused = [&](const std::string& label)
    {
        return !label.empty() && !given.count(label) &&
               !(scene && scene->find_sub_object(label.c_str()));
    };
    // Worked out before the loop, because taking objects from index 0 uses up the converter's list
    // and changes its count.
    const bool alone = lwo.object_count() == 1;
    while (Emulated3DSMesh* mesh = lwo.take_object(0, true))
    {
        const std::string own = mesh->get_label() ? mesh->get_label() : "";
        // Two unnamed meshes of ship.lwo start with an empty label and become "ship0" and "ship1".
        // A lone unnamed mesh is "ship" if that is free. Of two layers called "Hull" the second
        // becomes "Hull0".
        std::string label = !own.empty() ? own : alone ? name : std::string();
        const std::string base = label.empty() ? name : label;
        for (unsigned long n = 0; !unused(label); ++n)
            label = base + std::to_string(n);
        given.insert(label);
        mesh->set_label(label.c_str());
        objects.insert(mesh);
    }
}

// ---- scenes -----------------------------------------------------------------------------

void LWSExporter::file_filter(GString& filter) const
{
    load_string(filter, IDS_LW_SCENE_FILTER);
}

void LWSExporter::export_objects_list(const char* file, const G3D_Object_List& objects)
{
    KeptInputScale kept;
    if (!AskUnitRatio())
        return;
    // The dialog comes after the unit ratio. Cancelling it ends the export with nothing written,
    // and the kept scale is given back on the way out.
    LWSSaveDialog dialog;
    if (dialog.DoModal() != IDOK)
        return;
    const LWSSaveDialog::Options options = dialog.m_options;
    GWaitCursor wait;
    GCreating3DSMeshRenderer renderer(true);
    LWSConverter lws;
    const G3D_Object_List trees = G3DTools::CollectTrees(objects);
    for (long i = trees.getCount(); i-- > 0;)
    {
        G3D_Object* object = trees.at(i);
        // Meshes that are already Emulated3DSMesh and objects that can't be drawn go to the
        // converter as they are. The mesh test comes first so that such a mesh isn't copied
        // through the renderer; anything else that can be drawn is.
        if (dynamic_cast<Emulated3DSMesh*>(object) || !dynamic_cast<RenderableObject*>(object))
            lws.result.insert(object);
        else
            renderer.put_object(*object);
    }
    // A drawn object goes as its mesh copy, which stands where it stands;
    // of a mesh drawn in pieces, the first piece holds its children.
    for (int i = renderer.meshes_count(); i-- > 0;)
    {
        Emulated3DSMesh* copy = renderer.mesh_at(i);
        G3D_Object* source = renderer.source_at(i);
        // Pieces without a mesh or a source are passed over here and in the loop below, so both
        // loops cover the same pairs.
        if (!copy || !source)
            continue;
        // The copy needs the source's matrix and both its tracks, or it would be written without
        // the source's place and motion.
        copy->set_loc_matr(source->get_loc_matr());
        CopyKeys(source->get_rot_scale_track(), copy->get_rot_scale_track(),
                 new GHermitSplineMatrix3DInterpolator);
        CopyKeys(source->get_position_track(), copy->get_position_track(),
                 new GHermitSplineVector3DInterpolator);
        lws.result.insert(copy);
    }
    // This loop runs forward, unlike the one above, so the pieces of one source enter stand_ins in
    // mesh order, its first piece first.
    for (int i = 0; i < renderer.meshes_count(); ++i)
        if (renderer.mesh_at(i) && renderer.source_at(i))
            lws.stand_ins.emplace_back(renderer.mesh_at(i), renderer.source_at(i));
    lws.write_version = options.version_1 ? 1 : 3;
    lws.every_frame = options.every_frame != 0;
    lws.scale = 1 / GSUSInfo::InputScale();
    lws.write_lws(file);
    // The list held objects of the scene and meshes of the renderer, lent for the writing only. It
    // is emptied before the converter goes out of scope.
    lws.result.remove_all();
}

void LWSImporter::file_filter(GString& filter) const
{
    load_string(filter, IDS_LW_SCENE_FILTER);
}

void LWSImporter::import_objects(const char* file, G3D_Object_List& objects)
{
    KeptInputScale kept;
    if (!AskUnitRatio())
        return;
    LWSLoadDialog dialog;
    if (dialog.DoModal() != IDOK)
        return;
    const LWSLoadDialog::Options options = dialog.m_options;
    GWaitCursor wait;
    LWSConverter lws;
    // Ambient light and frame range aren't set on the converter; they are applied from it at the
    // end, once the file has been read.
    lws.make_objects = options.objects != 0;
    lws.make_lights = options.lights != 0;
    lws.make_cameras = options.cameras != 0;
    lws.make_bones = options.bones != 0;
    lws.every_frame = options.every_frame != 0;
    lws.scale = GSUSInfo::InputScale();
    if (!lws.read_lws(file))
        return;
    // An empty result is reported but doesn't end the import, since the ambient light and the
    // frame range can still be wanted from a scene without items.
    if (lws.result.getCount() == 0)
        ImportReport::Current().nothing_imported(
            GString(g_hLwexchangeModule, IDS_LW_NO_ITEMS).c_str());
    MovieController* controller = MovieController::Get();
    for (long i = 0; i < lws.result.getCount(); ++i)
    {
        G3D_Object* object = lws.result.at(i);
        // Brings the object to the frame and field the program stands at, so it enters the list in
        // the state that belongs to the current time. Without a controller it goes in as read.
        if (controller)
            MovieController::GuardedGoToFrame(*object, controller->getCurrentFrame(),
                                              controller->getCurrentField());
        objects.insert(object);
    }
    // The objects now belong to the caller's list. The converter lets go of them after the loop,
    // because the loop counts and indexes that same list.
    lws.result.remove_all();
    if (options.ambient && G3D_Object::Scene())
        lws.apply_ambient(*G3D_Object::Scene());
    if (options.frame_range && controller)
        lws.apply_frame_range(*controller);
}

// ---- motions ----------------------------------------------------------------------------

void MOTExporter::file_filter(GString& filter) const
{
    load_string(filter, IDS_LW_MOTION_FILTER);
}

bool MOTExporter::accepts_objects(const G3D_Object_List& objects)
{
    if (objects.getCount() == 1)
        return true;
    GMessageBox(kErrorOK, g_hLwexchangeModule, IDS_LW_ONE_OBJECT_PER_MOTION);
    return false;
}

void MOTExporter::export_objects_list(const char* file, const G3D_Object_List& objects)
{
    // Checked again here because at(0) below needs a list with an object in it, whichever way the
    // call came.
    if (!accepts_objects(objects))
        return;
    KeptInputScale kept;
    if (!AskUnitRatio())
        return;
    // No doesn't cancel: the motion is still written, with every_frame off.
    const bool every =
        GMessageBox(kYesNoQuestion, g_hLwexchangeModule, IDS_LW_SAVE_EVERY_FRAME) == IDYES;
    GWaitCursor wait;
    LWSConverter lws;
    lws.write_version = 1;
    lws.every_frame = every;
    lws.scale = 1 / GSUSInfo::InputScale();
    // The object stays where it is in the scene; the converter only borrows it until remove_all()
    // below.
    lws.result.insert(objects.at(0));
    lws.write_mot(file);
    lws.result.remove_all();
}

void MOTImporter::file_filter(GString& filter) const
{
    load_string(filter, IDS_LW_MOTION_FILTER);
}

void MOTImporter::import_it()
{
    // Asked before the base class starts the import, so the user isn't led through it only to be
    // refused at the end.
    if (!MotionSubject())
    {
        GMessageBox(kErrorOK, g_hLwexchangeModule, IDS_LW_SELECT_OBJECT_FOR_MOTION);
        return;
    }
    G3D_Importer::import_it();
}

void MOTImporter::import_objects(const char* file, G3D_Object_List&)
{
    // The subject is fetched once, before the questions, and this pointer is used to the end.
    // Should nothing be selected by now, the import stops without a message.
    G3D_Object* subject = MotionSubject();
    if (!subject)
        return;
    KeptInputScale kept;
    if (!AskUnitRatio())
        return;
    const bool every =
        GMessageBox(kYesNoQuestion, g_hLwexchangeModule, IDS_LW_TAKE_EVERY_FRAME) == IDYES;
    GWaitCursor wait;
    LWSConverter lws;
    lws.every_frame = every;
    lws.scale = GSUSInfo::InputScale();
    // The converter's list serves as the target here: read_mot() finds the subject in it and
    // changes it. It must come out again afterwards, as it was in the scene before the import and
    // remains there.
    lws.result.insert(subject);
    lws.read_mot(file);
    lws.result.remove_all();
    // The import checks the objects it gives; this one it changed in place.
    ImportReport::Current().check(*subject);
}
} // namespace LightWave
