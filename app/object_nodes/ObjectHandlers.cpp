/*
 * Gives scene objects their editing commands: move, rotate, scale, duplicate, delete and editing
 * of the position track. ModifyObjectHandler carries out the commands; the derived handlers mainly
 * add child nodes, each also calling its base so that the nodes add up along the chain. The three
 * transform commands and a finished duplicate meet in begin_manipulation, which clears the
 * manipulators already in the tree before it inserts a new one. Duplicate and delete fetch the
 * object again after their box closes, since it may be gone by then.
 */
#include "app/object_nodes/ObjectHandlers.h"

#include "app/AppModule.h"
#include "app/AppResource.h"
#include "app/object_nodes/ExternalModifierHandlers.h"
#include "app/viewports/EditColorHandler.h"
#include "app/viewports/ManipulatorHandlers.h"
#include "app/viewports/SceneCommands.h"
#include "base/GRTTIObject.h"
#include "gui/GMfcHelpers.h"
#include "gui/dialogs/MsgBox.h"
#include "platform/mfc/afxwin.h"
#include "scene3d/ExternalObjectModifier.h"
#include "scene3d/G3D_Object.h"
#include "scene3d/G3D_Scene.h"
#include "scene3d/RenderableObject.h"
#include "scene3d/editing/Manipulator.h"
#include "scene3d/editing/VectorTrackEditor.h"
#include "scene3d/shaders/Shader.h"

#include <string>
#include <vector>

G_IMPLEMENT_META(ModifyObjectHandler, GEditorHandler, &g_hAppModule)
G_IMPLEMENT_META(ManipulatableObjectHandler, ModifyObjectHandler, &g_hAppModule)
G_IMPLEMENT_META(ManipulatableColorObjectHandler, ManipulatableObjectHandler, &g_hAppModule)
G_IMPLEMENT_META(RenderableObjectEditorHandler, ManipulatableObjectHandler, &g_hAppModule)
G_IMPLEMENT_META(RenderableColorObjectHandler, RenderableObjectEditorHandler, &g_hAppModule)

BEGIN_MESSAGE_MAP(ModifyObjectHandler, GEditorHandler)
ON_COMMAND(ID_OBJECT_DUPLICATE, On3DOCopy)
ON_COMMAND(ID_OBJECT_DELETE, On3DODelete)
ON_COMMAND(ID_MANIP_MOVE, On3DOMove)
ON_COMMAND(ID_MANIP_ROTATE, On3DORotate)
ON_COMMAND(ID_MANIP_SCALE, On3DOScale)
ON_COMMAND(ID_OBJECT_TRAJECTORY_EDIT, OnPositionTrackEdit)
ON_UPDATE_COMMAND_UI(ID_OBJECT_DUPLICATE, OnUpdateModificationCommands)
ON_UPDATE_COMMAND_UI(ID_OBJECT_DELETE, OnUpdateModificationCommands)
ON_UPDATE_COMMAND_UI(ID_MANIP_MOVE, OnUpdateModificationCommands)
ON_UPDATE_COMMAND_UI(ID_MANIP_ROTATE, OnUpdateModificationCommands)
ON_UPDATE_COMMAND_UI(ID_MANIP_SCALE, OnUpdateModificationCommands)
ON_UPDATE_COMMAND_UI(ID_OBJECT_TRAJECTORY_EDIT, OnUpdatePositionTrackEdit)
END_MESSAGE_MAP()

namespace
{
// Nothing refers to these two objects by name; their constructors tie a handler class to an object
// class when the module loads.
const GEditorRegistrator gObjectEditor(&ManipulatableColorObjectHandler::gMetaClass_,
                                       &G3D_Object::gMetaClass_);
const GEditorRegistrator gRenderableEditor(&RenderableObjectEditorHandler::gMetaClass_,
                                           &RenderableObject::gMetaClass_);

bool IsDecimalDigit(char c)
{
    // Unlike isdigit, this does not depend on the locale and accepts negative char values.
    return c >= '0' && c <= '9';
}

/// The digits counted up by one as text; "9...9" becomes "10...0".
void CountUpDigits(std::string& digits)
{
    // Works from the last digit and carries over nines: "129" becomes "130", while "99" becomes
    // "00" and then gets a 1 in front. Being text, the number can have any length without
    // overflowing.
    for (size_t i = digits.size(); i-- > 0;)
    {
        if (digits[i] != '9')
        {
            ++digits[i];
            return;
        }
        digits[i] = '0';
    }
    digits.insert(digits.begin(), '1');
}
} // namespace

// Splits the label into a base and its trailing digits, then counts up until `taken` no longer
// objects. "Lamp" gives "Lamp1", "Lamp09" gives "Lamp10", and "Lamp7" gives "Lamp9" if "Lamp8" is
// taken. A null label gives "1". The count rises before the first test, so the result always
// differs from the label; an empty `taken` accepts the first candidate.
GString ProposedCopyName(const char* label, const std::function<bool(const char*)>& taken)
{
    const std::string text = label ? label : "";
    size_t start = text.size();
    while (start > 0 && IsDecimalDigit(text[start - 1]))
        --start;
    const std::string base = text.substr(0, start);
    // No digits count from 0; a plain run loses no leading zeros since
    // it has none, and a padded run keeps its width by counting as text.
    std::string digits = start == text.size() ? std::string("0") : text.substr(start);
    std::string candidate;
    do
    {
        CountUpDigits(digits);
        candidate = base + digits;
    } while (taken && taken(candidate.c_str()));
    return GString(candidate.c_str());
}

// ---- ModifyObjectHandler -----------------------------------------------------------------

G3D_Object* ModifyObjectHandler::scene_object() const
{
    return g_cast<G3D_Object>(get_object());
}

void ModifyObjectHandler::set_object(GObject* object)
{
    GEditorHandler::set_object(g_cast<G3D_Object>(object) ? object : nullptr);
}

void ModifyObjectHandler::collect_subnodes(GEditorHandlerCollection& children)
{
    G3D_Object* object = scene_object();
    if (!object)
        return;
    // Only the yes or no matters here; ExternalModifiersHandler collects the classes again when
    // the user adds one.
    GClassDictionary offered;
    if (ExternalObjectModifier::SelectModifiersListFor(object->getMetaClass(), offered))
        children.insert(new ExternalModifiersHandler);
}

Manipulator* ModifyObjectHandler::construct_Manip(G3D_Object* object)
{
    return new Manipulator(object, false);
}

void ModifyObjectHandler::begin_manipulation(G3D_Object* object, unsigned long regime)
{
    if (!object)
        return;
    // Climbs to the top of the tree so that manipulators on other objects are found too, not just
    // those near this one.
    GResponder* root = object;
    while (root->get_owner())
        root = root->get_owner();
    // The walk only notes the manipulators; they go once it is over, so
    // the traverser never stands on a destroyed responder.
    std::vector<Manipulator*> met;
    for (GResponder_Traverser walk(root, true); walk(); ++walk)
        if (auto* manipulator = dynamic_cast<Manipulator*>(walk.object()))
            met.push_back(manipulator);
    for (Manipulator* manipulator : met)
        GStreamable::Destroy(manipulator);

    // The manipulator is inserted beside the object, under the same owner, so an object without an
    // owner cannot get one.
    GResponder* parent = object->get_owner();
    if (!parent)
        return;
    Manipulator* manipulator = construct_Manip(object);
    if (!manipulator)
        return;
    if (!parent->insert(manipulator))
    {
        // A refused insert leaves the manipulator without an owner, so it is destroyed here.
        GStreamable::Destroy(manipulator);
        return;
    }
    manipulator->change_regime(regime);
    manipulator->select();
}

void ModifyObjectHandler::On3DOMove()
{
    begin_manipulation(scene_object(), Manipulator::MoveRegime);
}

void ModifyObjectHandler::On3DORotate()
{
    begin_manipulation(scene_object(), Manipulator::RotateRegime);
}

void ModifyObjectHandler::On3DOScale()
{
    begin_manipulation(scene_object(), Manipulator::ScaleRegime);
}

void ModifyObjectHandler::On3DOCopy()
{
    G3D_Object* object = scene_object();
    if (!object || !object->get_owner())
        return;
    GResponder* root = object;
    while (root->get_owner())
        root = root->get_owner();
    // The search starts at the root, so the proposed name is free in the whole tree and not just
    // among the object's siblings.
    GString name = ProposedCopyName(object->get_label(), [root](const char* candidate)
                                    { return root->find_sub_object(candidate) != nullptr; });
    if (MsgBox::InputBox(IDS_NEW_OBJECT_NAME, name, unsigned(-1)) != 1)
        return;
    // The object may have gone while the box was up.
    object = scene_object();
    if (!object || !object->get_owner())
        return;
    auto* copy = dynamic_cast<G3D_Object*>(object->clone(true));
    if (!copy)
        return;
    copy->set_label(name.c_str());
    // The copy becomes a sibling of the original. Until the insert succeeds this method owns it
    // and must destroy it on failure.
    if (!object->get_owner()->insert(copy))
    {
        GStreamable::Destroy(copy);
        return;
    }
    // The user can place the copy at once, but only while the Move command itself is enabled. The
    // handler goes on holding the original.
    if (GMfcCommandEnabled(*this, ID_MANIP_MOVE))
        begin_manipulation(copy, Manipulator::MoveRegime);
}

void ModifyObjectHandler::On3DODelete()
{
    G3D_Object* object = scene_object();
    if (!object)
        return;
    const char* label = object->get_label();
    // The question is formatted with the label, so a null one is replaced by an empty string.
    if (GMessageBox(kDeleteQuestionFlags, g_hAppModule, IDS_DELETE_OBJECT_QUESTION,
                    label ? label : "") != IDYES)
        return;
    object = scene_object();
    if (!object)
        return;
    auto* command = new DeleteCommand;
    command->Set(object, SelectionCommand::NewSelection);
    command->Do();
}

void ModifyObjectHandler::OnPositionTrackEdit()
{
    G3D_Object* object = scene_object();
    G3D_Scene* scene = G3D_Object::Scene();
    if (!object || !scene)
        return;
    // The editor gets the address of the object's own track, not a copy. It is inserted into the
    // scene itself, whereas a manipulator goes under the object's owner.
    auto* editor = new VectorTrackEditor(object, &object->get_position_track(), false);
    if (!scene->insert(editor))
    {
        GStreamable::Destroy(editor);
        return;
    }
    editor->select();
}

void ModifyObjectHandler::OnUpdateModificationCommands(CCmdUI* ui)
{
    // Serves duplicate, delete, move, rotate and scale: all five are greyed while something has
    // grabbed the input, for example in the middle of a drag.
    ui->Enable(G3D_Object::InputGrabbedBy() == nullptr);
}

void ModifyObjectHandler::OnUpdatePositionTrackEdit(CCmdUI* ui)
{
    ui->Enable(TRUE);
}

// ---- the derived bases -------------------------------------------------------------------

void ManipulatableObjectHandler::set_object(GObject* object)
{
    // The base would replace a wrong object with null; here the call is dropped and the object
    // held before stays.
    if (!g_cast<G3D_Object>(object))
        return;
    ModifyObjectHandler::set_object(object);
}

void ManipulatableObjectHandler::collect_subnodes(GEditorHandlerCollection& children)
{
    children.insert(new ManipulatorHandler);
    ModifyObjectHandler::collect_subnodes(children);
}

void ManipulatableColorObjectHandler::collect_subnodes(GEditorHandlerCollection& children)
{
    // Each level inserts its own node before or after calling its base, and that sets the order:
    // here colour, then manipulator, then external modifiers.
    children.insert(new GObjectColorHandler);
    ManipulatableObjectHandler::collect_subnodes(children);
}

unsigned RenderableObjectEditorHandler::get_menu_idr()
{
    return IDR_PE_OBJECT_MENU;
}

void RenderableObjectEditorHandler::collect_subnodes(GEditorHandlerCollection& children)
{
    // The base goes first, so the shaders' node follows the manipulator and the external
    // modifiers. A renderable without shaders gets no such node.
    ManipulatableObjectHandler::collect_subnodes(children);
    auto* renderable = g_cast<RenderableObject>(get_object());
    if (renderable && renderable->get_shaders())
        children.insert(GEditorHandler::CreateEditorHandlerFor(renderable->get_shaders()));
}

void RenderableColorObjectHandler::collect_subnodes(GEditorHandlerCollection& children)
{
    // The resulting order is colour, manipulator, external modifiers, shaders, the last three
    // coming from the base.
    children.insert(new GObjectColorHandler);
    RenderableObjectEditorHandler::collect_subnodes(children);
}
