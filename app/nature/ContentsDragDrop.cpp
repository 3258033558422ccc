/*
 * Judges whether dragged objects may enter the current area and puts them there through undoable
 * commands. The question is query_drop; the deed is dropped, which wraps drop_each in one
 * ContentsDropStep. There an area is unpacked into copies, a contents is added whole, and other
 * objects pass through drop_into_contents or create_new_contents_for_object, both of which rely on
 * do_drop. The target is carried from one object to the next, so the order of the dragged objects
 * matters. set_current_area has to name a live area first, or both entry points answer 0.
 */
#include "app/nature/ContentsDragDrop.h"

#include "app/commands/PropertyCommands.h"
#include "base/GObjectPlace.h"
#include "gui/dialogs/MsgBox.h"
#include "gui/dialogs/PickClassNamesDialog.h"
#include "gui/responders/GMover.h"
#include "scene3d/actions/ContentsDropObjectDialog.h"
#include "scene3d/actions/ContextManager.h"
#include "scene3d/areas/Area.h"
#include "scene3d/areas/Contents.h"
#include "scene3d/areas/TextureContents.h"
#include "scene3d/module/Scene3DModule.h"
#include "scene3d/module/Scene3DResource.h"
#include "scene3d/shaders/Shader.h"
#include "scene3d/terrain/ObjectSetContents.h"

#include <cstring>
#include <functional>
#include <utility>

namespace
{
// The dragged form of one contents of an area: never dropped on contents.
const char kDraggedContentsType[] = "ContentsDraggedObject";
// The first radio button of the add or replace question.
const int kDropIntoContents = 0;
const unsigned long kDropMessageStyle = 0;

bool IsDraggedContents(const DraggedObject& dragged)
{
    // Matched by the type's name, so the class itself need not be known here; a class derived from
    // it under another name would not match.
    return std::strcmp(dragged.getTypeInfo_().name(), kDraggedContentsType) == 0;
}

bool DropTargetTakes(const Contents* target, const GMetaClass* meta)
{
    return target && target->can_accept_drop(meta);
}

bool IsContentsOrArea(const GMetaClass* meta)
{
    // A null class answers false, so query_drop can pass on the class of an object that has none.
    return meta && (meta->isKindOf(Contents::gMetaClass_) || meta->isKindOf(Area::gMetaClass_));
}

/// The command a drop runs: only a registered property command.
AddRemovePropertyCommand* BuildDropCommand(const GString& name)
{
    // An empty name, an unregistered one and a class of another kind all give null, which do_drop
    // treats as a refusal.
    if (name.isEmpty())
        return nullptr;
    const GMetaClass* meta = GMetaClass::FindByName(name.c_str());
    if (!meta || !meta->isKindOf(AddRemovePropertyCommand::gMetaClass_))
        return nullptr;
    GRTTIObject* built = meta->buildObject();
    auto* command = g_cast<AddRemovePropertyCommand>(built);
    // An object that fails the cast goes back through the metaclass that built it, or it would
    // leak.
    if (!command && built)
        meta->destroyObject(built);
    return command;
}
/// The dragged shader, built from the drag; null (and nothing kept) for
/// anything else.
Shader* TakeDraggedShader(DraggedObject& dragged)
{
    GObject* taken = dragged.get_object(true);
    auto* shader = g_cast<Shader>(taken);
    if (!shader && taken)
        ContentsDragDrop::FreeTaken(taken);
    return shader;
}
} // namespace

// Streamable objects end through their own destroy, all others through delete. Null is harmless:
// the cast yields null and delete ignores it, so callers can pass on whatever the drag gave them.
void ContentsDragDrop::FreeTaken(GObject* taken)
{
    if (auto* streamable = dynamic_cast<GStreamable*>(taken))
        GStreamable::destroy(streamable);
    else
        delete taken;
}

Shader* ContentsDragDrop::MaterialOf(Contents* contents)
{
    auto* texture = g_cast<TextureContents>(contents);
    if (!texture)
        return nullptr;
    // Asking is not neutral: a texture without a material gets a fresh one here. The answer is
    // read back from the texture, so the caller works on the material that the texture really
    // holds.
    if (!texture->get_material())
        texture->set_material(new Shader(Shader::MaterialShader, nullptr));
    return texture->get_material();
}

ContentsDragDrop::ContentsDragDrop() = default;
ContentsDragDrop::ContentsDragDrop(const ContentsDragDrop& other) = default;
ContentsDragDrop& ContentsDragDrop::operator=(const ContentsDragDrop& other) = default;
ContentsDragDrop::~ContentsDragDrop() = default;

void ContentsDragDrop::set_current_area(Area* area)
{
    m_area = area;
    m_given = area;
    // The raw pointer is kept only if the weak reference took hold of the area; m_given keeps it
    // in either case and is not used for access here.
    m_current = !area || m_area.get() ? area : nullptr;
}

Area* ContentsDragDrop::get_current_area() const
{
    // The weak reference is asked on each call, since m_current would still hold the old address
    // after the area's end.
    return m_area.get() ? m_current : nullptr;
}

bool ContentsDragDrop::add_contents(Area* area, Contents* contents)
{
    auto* command = new AddRemoveContentsCommand(true);
    command->set_object(area);
    command->set_property(contents);
    return command->Do();
}

bool ContentsDragDrop::remove_contents(Area* area, Contents* contents)
{
    auto* command = new AddRemoveContentsCommand(false);
    command->set_object(area);
    command->set_property(contents);
    return command->Do();
}

bool ContentsDragDrop::replace_contents(Area* area, Contents* old, Contents* contents)
{
    auto* out = new AddRemoveContentsCommand(false);
    out->set_object(area);
    out->set_property(old);
    auto* in = new AddRemoveContentsCommand(true);
    in->set_object(area);
    in->set_property(contents);
    // Both commands become children of one GeneralCommand, so a single undo brings the old
    // contents back and takes the new one out.
    auto* step = new GeneralCommand;
    step->insert(out);
    step->insert(in);
    return step->Do();
}

int& ContentsDragDrop::LastDropChoice()
{
    // Returned by reference because drop_into_contents both presets its dialog from it and writes
    // the confirmed choice back.
    static int choice = kDropIntoContents;
    return choice;
}

// The first object that decides settles the answer for the whole drag: with allow_new, a leading
// contents gives 1 whatever follows it. Null entries and objects that neither the target nor new
// contents would take leave the question to the next object.
unsigned long ContentsDragDrop::query_drop(GMover* mover, Contents* target, bool allow_new)
{
    if (!mover || !get_current_area())
        return 0;
    for (int i = 0; i < mover->get_dragged_object_count(); ++i)
    {
        DraggedObject* dragged = mover->dragged_object(i);
        if (!dragged)
            continue;
        if (IsDraggedContents(*dragged))
            return 0;
        const GMetaClass* meta = dragged->get_object_class_id();
        if (allow_new && IsContentsOrArea(meta))
            return 1;
        // Without a place there is nothing that do_drop could hand over, so the whole drag is
        // refused.
        if (!dragged->get_object_place())
            return 0;
        if (DropTargetTakes(target, meta))
            return 1;
        if (allow_new)
        {
            // Only the number of accepting classes counts here; which of them is used is settled
            // at the drop.
            GClassDictionary classes;
            Contents::GetCanAcceptDrop(meta, classes, false, false);
            if (classes.getCount() > 0)
                return 1;
        }
    }
    return 0;
}

// The steps run from question to deed: type and place are checked, the contents is asked to add
// the object, and then the command it names is built and run. A false at any step means that no
// command has run.
bool ContentsDragDrop::do_drop(DraggedObject& dragged, Contents* contents)
{
    if (!contents || !contents->valid_type(dragged) || !dragged.get_object_place())
        return false;
    const GObjectPlace& place = *dragged.get_object_place();
    if (!contents->add_object(place, dragged.get_icon()))
        return false;
    AddRemovePropertyCommand* command = BuildDropCommand(contents->get_drop_command_name(dragged));
    if (!command)
        return false;
    // Shader commands differ in both operands: the object is the texture's material, made on
    // demand, and the property is the shader taken out of the drag.
    if (g_cast<AddRemoveShaderCommand>(command))
    {
        // A layer goes into the texture's material, not into the contents.
        command->set_object(MaterialOf(contents));
        command->set_property(TakeDraggedShader(dragged));
    }
    else
    {
        command->set_object(contents);
        // The command gets its own copy of the place, as the original belongs to the dragged
        // object.
        command->set_property(new GObjectPlace(place));
    }
    return command->Do();
}

bool ContentsDragDrop::add_new_contents(Contents* contents, const char* name)
{
    // A null or empty name leaves the contents with the name it already has.
    if (name && *name)
        contents->set_name(name);
    return add_contents(get_current_area(), contents);
}

Contents* ContentsDragDrop::drop_into_contents(Contents* contents, DraggedObject& dragged)
{
    GClassDictionary classes;
    Contents::GetCanAcceptDrop(dragged.get_object_class_id(), classes, false, true);
    // With no class on offer there is no choice to put to the user, so the object goes straight
    // into the given contents.
    if (classes.getCount() == 0)
    {
        do_drop(dragged, contents);
        return contents;
    }
    // A texture never takes a second object.
    if (g_cast<TextureContents>(contents))
        return create_new_contents_for_object(classes, dragged);
    ContentsDropObjectDialog question(g_cast<ObjectSetContents>(contents) ? IDD_CONTENTS_DROP
                                                                          : IDD_CONTENTS_REPLACE);
    question.m_choice = LastDropChoice();
    // Cancelling adds nothing, keeps the remembered choice and hands back the same target for the
    // objects that follow.
    if (question.DoModal() != IDOK)
        return contents;
    LastDropChoice() = question.m_choice;
    if (question.m_choice != kDropIntoContents)
        return create_new_contents_for_object(classes, dragged);
    do_drop(dragged, contents);
    return contents;
}

Contents* ContentsDragDrop::create_new_contents_for_object(DraggedObject& dragged)
{
    GClassDictionary classes;
    Contents::GetCanAcceptDrop(dragged.get_object_class_id(), classes, false, true);
    return create_new_contents_for_object(classes, dragged);
}

Contents* ContentsDragDrop::create_new_contents_for_object(const GClassDictionary& classes,
                                                           DraggedObject& dragged)
{
    const GMetaClass* kind = nullptr;
    // One class is taken without asking, several open the picker, and none leaves kind null, as
    // does a cancelled picker; the result is then null.
    if (classes.getCount() == 1)
        kind = classes.at(0);
    else if (classes.getCount() > 1)
    {
        PickClassNamesDialog picker(classes, 1, nullptr);
        if (picker.DoModal() == IDOK && picker.m_classes.getCount() > 0)
            kind = picker.m_classes.at(0);
    }
    GRTTIObject* built = kind ? kind->buildObject() : nullptr;
    auto* contents = g_cast<Contents>(built);
    if (!contents)
    {
        if (built)
            kind->destroyObject(built);
        return nullptr;
    }
    // Seeded only when it holds the object; else never added.
    if (do_drop(dragged, contents) && add_new_contents(contents, dragged.get_object_name().c_str()))
        return contents;
    // Reached when the object was refused or the area did not take the contents; it is destroyed
    // by the metaclass that built it.
    kind->destroyObject(built);
    return nullptr;
}

namespace
{
/// A drop as one undo step: the commands of its additions become its
/// children, undone and redone together.
class ContentsDropStep : public GeneralCommand
{
public:
    // The callable given by dropped captures its arguments by reference, so it may run only while
    // that call is still active.
    explicit ContentsDropStep(std::function<bool()> drop) : m_drop(std::move(drop)) {}

protected:
    bool execute_command() override { return m_drop(); }

private:
    std::function<bool()> m_drop;
};
} // namespace

int ContentsDragDrop::dropped(GMover* mover, Contents* target, bool allow_new)
{
    if (!mover || !get_current_area())
        return 0;
    // An empty drag counts as a success, and no command is made for it.
    if (mover->get_dragged_object_count() == 0)
        return 1;
    auto* step = new ContentsDropStep([&] { return drop_each(mover, target, allow_new) != 0; });
    return step->Do() ? 1 : 0;
}

// Handles the objects in order while target moves along. For a drag of a contents C and then an
// object O, C is added and becomes the target, and O is then offered to C. A return of 0 makes the
// whole step report failure, even if earlier objects went in.
int ContentsDragDrop::drop_each(GMover* mover, Contents* target, bool allow_new)
{
    bool done = false;
    for (int i = 0; i < mover->get_dragged_object_count(); ++i)
    {
        DraggedObject* dragged = mover->dragged_object(i);
        const GMetaClass* meta = dragged ? dragged->get_object_class_id() : nullptr;
        if (!meta || IsDraggedContents(*dragged))
            continue;
        // An area is unpacked only while there is no target; with one, it is treated like any
        // other object.
        if (allow_new && !target && meta->isKindOf(Area::gMetaClass_))
        {
            GObject* taken = dragged->get_object(true);
            auto* from = g_cast<Area>(taken);
            // Something that is no area, or an area without contents, ends the drop; what was
            // taken is freed first.
            if (!from || from->get_contents_count() == 0)
            {
                FreeTaken(taken);
                return 0;
            }
            for (long c = 0; c < from->get_contents_count(); ++c)
            {
                Contents* own = from->get_contents(int(c));
                // The call stands left of the || so that it runs for each copy. Written the other
                // way round, the first success would skip the rest: of three contents just one
                // would arrive.
                if (Contents* copy = own->Clone())
                    done = add_new_contents(copy, own->get_name().c_str()) || done;
            }
            FreeTaken(taken);
            continue;
        }
        if (allow_new && meta->isKindOf(Contents::gMetaClass_))
        {
            GObject* taken = dragged->get_object(true);
            auto* contents = g_cast<Contents>(taken);
            if (!contents)
            {
                FreeTaken(taken);
                GMessageBox(kDropMessageStyle, g_h3DModule, IDS_CANT_GET_CONTENTS);
                return 0;
            }
            // Set even before the adding is known to have worked; the next objects are offered to
            // this contents.
            target = contents;
            done = add_new_contents(contents, dragged->get_object_name().c_str()) || done;
            continue;
        }
        if (DropTargetTakes(target, meta))
        {
            if (!dragged->get_object_place())
                return 0;
            // With allow_new the user may divert the object into new contents, which then become
            // the target. Without it the object goes into the target or the drop fails.
            if (allow_new)
                target = drop_into_contents(target, *dragged);
            else if (!do_drop(*dragged, target))
                return 0;
            done = true;
            continue;
        }
        if (allow_new)
        {
            // The target is replaced even by null, so after a cancelled picker the next object
            // starts without one; done keeps its earlier value.
            target = create_new_contents_for_object(*dragged);
            done = target || done;
        }
    }
    return done ? 1 : 0;
}
