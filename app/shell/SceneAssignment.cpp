// A whole scene dropped on the project: it replaces the project's scene or
// joins it, as one undo step. A drop that fails on the way leaves the
// project as it was and says why.
#include "app/shell/CMRVScene.h"

#include "app/commands/ObjectLabels.h"
#include "app/commands/PropertyCommands.h"
#include "app/commands/ViewCommands.h"
#include "app/viewports/CreationCommands.h"
#include "app/viewports/SceneCommands.h"
#include "app/viewports/SelectionCommands.h"
#include "base/GString.h"
#include "base/pstream.h"
#include "gui/dialogs/MsgBox.h"

#include <exception>
#include <string>
#include <vector>

namespace
{
/// The refresh of a drop once done: the scene tree, the property editor and
/// every view port.
constexpr unsigned long kDroppedSceneMask = 0x303D;

/// What a scene has beside its objects: its two colour tracks, its
/// background, its frame range and current frame, its auxiliary
/// animation and the global variables.
class SceneSettings
{
public:
    /// The settings of the project's scene as they are; the globals only
    /// when asked.
    static SceneSettings Of(G3D_Scene& scene, bool globals)
    {
        ompstream os;
        MovieController& movie = scene.get_controller();
        Write(os, scene, movie.getCurrentFrame(), movie.get_AuxiliaryAnimation());
        os << globals;
        if (globals)
            scene.write_global_variables(os);
        return SceneSettings(os, globals);
    }
    /// The settings a dropped scene brings: its frame range from frame 0, no
    /// auxiliary animation, and the globals it was read with, if any.
    static SceneSettings Dropped(G3D_Scene& dropped)
    {
        ompstream os;
        Write(os, dropped, 0, nullptr);
        const G3D_Scene_GlobalVariables* read = dropped.get_read_global_variables();
        os << (read != nullptr);
        if (read)
            read->write(os);
        return SceneSettings(os, read != nullptr);
    }
    bool has_globals() const { return m_globals; }

    void apply_to(G3D_Scene& scene) const
    {
        impstream is(m_bytes.data(), long(m_bytes.size()));
        scene.get_ambient_color_track().remove_all_keys();
        scene.get_background_color_track().remove_all_keys();
        is.readStreamable(&scene.get_ambient_color_track());
        is.readStreamable(&scene.get_background_color_track());
        GFColor background;
        is >> background;
        scene.set_background_color(background);
        int first = 0, count = 0, current = 0;
        is >> first >> count >> current;
        GAuxiliaryAnimation* auxiliary = is.readOwnedPointer<GAuxiliaryAnimation>();
        is.check();
        MovieController& movie = scene.get_controller();
        movie.set_AuxiliaryAnimation(auxiliary);
        movie.setFrameRange(first, first + count - 1, false);
        movie.setCurrentFrame(current, GAnimationTrack::first_field);
        bool globals = false;
        is >> globals;
        if (!globals)
            return;
        scene.read_global_variables(is);
        scene.assign_read_global_variables();
    }

private:
    SceneSettings(ompstream& written, bool globals)
        : m_bytes(written.buffer(), size_t(written.length())), m_globals(globals)
    {
    }

    static void Write(opstream& os, G3D_Scene& scene, long current,
                      const GAuxiliaryAnimation* auxiliary)
    {
        os.writeStreamable(&scene.get_ambient_color_track());
        os.writeStreamable(&scene.get_background_color_track());
        os << scene.get_background_color();
        const MovieController& movie = scene.get_controller();
        os << int(movie.getFirstFrame()) << int(movie.getFrameCount()) << int(current);
        os.writeStreamablePointer(auxiliary, true);
    }

    std::string m_bytes;
    bool m_globals;
};

/// Puts the project's scene settings to those of the dropped scene, and
/// back on undo.
class SceneSettingsCommand : public GeneralCommand
{
public:
    SceneSettingsCommand(G3D_Scene& scene, SceneSettings after)
        : m_scene(scene), m_before(SceneSettings::Of(scene, after.has_globals())),
          m_after(std::move(after))
    {
    }
    bool execute_command() override { return apply(m_after); }
    bool Undo() override { return apply(m_before); }
    bool Redo() override { return apply(m_after); }

private:
    bool apply(const SceneSettings& settings)
    {
        settings.apply_to(m_scene);
        return true;
    }
    G3D_Scene& m_scene;
    SceneSettings m_before;
    SceneSettings m_after;
};

/// The steps that take the project's own objects and filters out.
void AddClearing(GeneralCommand& step, G3D_Scene& scene)
{
    G3D_Object_List objects;
    for (long i = 0; i < scene.getCount(); ++i)
        objects.insert(scene.at(i));
    if (objects.getCount() > 0)
    {
        auto* remove = new DeleteCommand;
        remove->Set(objects, SelectionCommand::NewSelection);
        step.insert(remove);
    }
    GRenderingFilterList& filters = scene.get_filters();
    for (long i = filters.getCount() - 1; i >= 0; --i)
    {
        auto* out = new AddRemoveFilterCommand(false);
        out->set_object(&filters);
        out->set_property(filters.at(i));
        step.insert(out);
    }
}

/// The steps that bring the dropped scene's objects and filters in; each
/// object taken out of the dropped scene is listed.
void AddTaking(GeneralCommand& step, G3D_Scene& scene, G3D_Scene& dropped, bool join,
               std::vector<GPointer>& taken)
{
    for (long i = dropped.getCount() - 1; i >= 0; --i)
    {
        G3D_Object* object = dropped.at(i);
        dropped.remove(object);
        taken.emplace_back(object);
        const char* label = object->get_label();
        if (join && label && *label && scene.find_sub_object(label))
            ObjectLabels::SetUniqueLabel(*object, label);
        auto* create = new CreateObjectCommand;
        create->set_object(object);
        create->set_parent_object(&scene);
        step.insert(create);
    }
    GRenderingFilterList& from = dropped.get_filters();
    for (long i = 0; i < from.getCount(); ++i)
    {
        auto* in = new AddRemoveFilterCommand(true);
        in->set_object(&scene.get_filters());
        in->set_property(from.at(i));
        step.insert(in);
    }
    for (long i = from.getCount() - 1; i >= 0; --i)
    {
        GRenderingFilter* filter = from.at(i);
        from.remove(filter);
        filter->RemoveShadik();
    }
}

/// Gives the dropped scene back what lives and no step holds any more,
/// also an object a failed step left in the project.
void GiveBack(G3D_Scene& scene, G3D_Scene& dropped, const std::vector<GPointer>& taken)
{
    for (const GPointer& held : taken)
    {
        auto* object = g_cast<G3D_Object>(held.get());
        if (!object)
            continue;
        if (object->get_owner() == &scene)
            scene.remove(object);
        if (!object->get_owner())
            dropped.insert(object);
    }
}

void SayDropFailed(const char* why)
{
    GString text("The scene was not dropped; the project stays as it was.");
    if (why && *why)
        text = GString::Format("%s\n%s", text.c_str(), why);
    MsgBox::message_box(text.c_str(), MsgBox::ErrorFlags);
}
} // namespace

void CMRVScene::assign_scene(G3D_Scene* other, bool join)
{
    if (!other || other == this)
        return;
    auto* step = new GeneralCommand;
    std::vector<GPointer> taken;
    bool done = false;
    try
    {
        if (!join)
        {
            AddClearing(*step, *this);
            step->insert(new SceneSettingsCommand(*this, SceneSettings::Dropped(*other)));
        }
        AddTaking(*step, *this, *other, join, taken);
        auto* select = new SelectionCommand;
        G3D_Object* self = this;
        select->Set(self, SelectionCommand::NewSelection);
        step->insert(select);
        step->set_mask(0);
        step->EnableOverrideMask(true);
        // Done, the step belongs to the undo buffer; failed, it is gone.
        done = step->Do();
        if (done)
            step->set_mask(kDroppedSceneMask);
    }
    catch (const std::exception& e)
    {
        // The steps that ran are taken back; the step is still ours.
        GiveBack(*this, *other, taken);
        step->condemn();
        SayDropFailed(e.what());
        return;
    }
    if (!done)
    {
        GiveBack(*this, *other, taken);
        SayDropFailed(nullptr);
        return;
    }
    auto* look = new LookAtSceneAllCommand;
    look->set_mask(kDroppedSceneMask);
    look->Do();
}
