// The bases of every scene object's handler, which the object handlers of
// the application and of the plug-ins derive from. Each gives its object
// the object commands (Duplicate, Delete, Move, Rotate, Scale, Trajectory
// Edit), the one manipulator of the view ports, and child nodes in a fixed
// order:
//
//   handler                          child nodes
//   ModifyObjectHandler              external modifiers (when the class has any)
//   ManipulatableObjectHandler       manipulator, external modifiers
//   ManipulatableColorObjectHandler  edit colour, manipulator, external modifiers
//   RenderableObjectEditorHandler    manipulator, external modifiers, material
//   RenderableColorObjectHandler     edit colour, then the renderable order
//
// ManipulatableColorObjectHandler edits every scene object without a more
// specific handler; RenderableObjectEditorHandler every renderable one.
#pragma once

#include "app/editor/GEditorHandler.h"
#include "base/GString.h"
#include "scene3d/module/Forward.h"

#include <functional>

/// The name proposed for a copy of an object labelled `label`: its trailing
/// run of digits counted up as text (the carry runs through the digits, a
/// zero-padded run keeps its width, a run of nines grows by one digit; a
/// label without digits gets "1"), again and again while `taken` answers
/// true for the candidate.
GString ProposedCopyName(const char* label, const std::function<bool(const char*)>& taken);

class ModifyObjectHandler : public GEditorHandler
{
public:
    /// The object when it is a scene object, else none.
    void set_object(GObject* object) override;
    /// The external-modifier node when modifiers exist for the class.
    void collect_subnodes(GEditorHandlerCollection& children) override;

    /// Asks for the copy's name and puts a deep copy beside the object,
    /// then starts moving it; not an undo step.
    void On3DOCopy();
    /// Asks, then deletes the object in one undo step.
    void On3DODelete();
    void On3DOMove();
    void On3DORotate();
    void On3DOScale();
    /// A track editor for the object's position track, in the scene.
    void OnPositionTrackEdit();
    /// Enabled while no object holds the input grab.
    void OnUpdateModificationCommands(CCmdUI* ui);
    void OnUpdatePositionTrackEdit(CCmdUI* ui);

    /// The question before a deletion: Yes and No, warning.
    static constexpr unsigned long kDeleteQuestionFlags = 0x300;

    G_DECLARE_META()
    DECLARE_MESSAGE_MAP()

protected:
    /// The view ports' manipulator of the object (new, the caller's).
    virtual Manipulator* construct_Manip(G3D_Object* object);
    /// Every manipulator of the object's tree goes (after the walk); a new
    /// one for the object comes in, in `regime`, selected.
    void begin_manipulation(G3D_Object* object, unsigned long regime);
    /// The edited scene object, or null.
    G3D_Object* scene_object() const;
};

class ManipulatableObjectHandler : public ModifyObjectHandler
{
public:
    /// Ignores null and objects that are no scene objects.
    void set_object(GObject* object) override;
    void collect_subnodes(GEditorHandlerCollection& children) override;
    G_DECLARE_META()
};

class ManipulatableColorObjectHandler : public ManipulatableObjectHandler
{
public:
    void collect_subnodes(GEditorHandlerCollection& children) override;
    G_DECLARE_META()
};

class RenderableObjectEditorHandler : public ManipulatableObjectHandler
{
public:
    /// Menu 14024: add, delete, copy, paste.
    unsigned get_menu_idr() override;
    /// The manipulatable order, then the handler of the object's shaders.
    void collect_subnodes(GEditorHandlerCollection& children) override;
    G_DECLARE_META()
};

class RenderableColorObjectHandler : public RenderableObjectEditorHandler
{
public:
    void collect_subnodes(GEditorHandlerCollection& children) override;
    G_DECLARE_META()
};
