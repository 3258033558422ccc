/*
 * Links events from other parts of the program to one properties editor. A concrete extension
 * registers a free function in its constructor, with itself as the user data, and unregisters the
 * same reason, function and pointer in its destructor, so the registration lasts as long as the
 * object. The function casts that pointer back and asks it for the editor, which is null until
 * attached_to_property_editor has run. It then either acts on the editor at once or posts a
 * message to its window.
 */
#include "app/editor/PEExtensions.h"

#include "animation/MovieController.h"
#include "app/AppModule.h"
#include "app/editor/PropertiesEditor.h"
#include "scene3d/G3D_Object.h"
#include "scene3d/document/CScene.h"
#include "scene3d/projection/Projector_Manager.h"
#include "scene3d/selection/ObjectSelector.h"
#include "scene3d/viewbase/ViewPortSettings.h"

G_IMPLEMENT_ABSTRACT_META(PE_Extension, GRTTIObject, &::g_hAppModule)
G_IMPLEMENT_META(Object3D_PE_Extension, PE_Extension, &::g_hAppModule)
G_IMPLEMENT_META(MovieController_PE_Extension, PE_Extension, &::g_hAppModule)
G_IMPLEMENT_META(Viewport_PE_Extension, PE_Extension, &::g_hAppModule)
G_IMPLEMENT_META(SceneSave_PE_Extension, PE_Extension, &::g_hAppModule)
G_IMPLEMENT_META(Camera_PE_Extension, PE_Extension, &::g_hAppModule)

namespace
{
// The constructors hand over `this` as a plain void pointer, so this cast needs PE_Extension to
// sit at the very start of each derived object. A kind with another base in front would have to
// convert to PE_Extension* before it registers.
PE_Extension* ExtensionOf(void* data)
{
    return static_cast<PE_Extension*>(data);
}

void OnFocusChanged(GCallBackReason, void*, void* data)
{
    if (PropertiesEditor* editor = ExtensionOf(data)->get_editor())
        if (editor->GetSafeHwnd())
            editor->set_new_object(nullptr, true, false);
}

void OnFrameChanged(GCallBackReason, void*, void* data)
{
    ExtensionOf(data)->need_update_page();
}

/// The pending edits reach the objects before they are used.
void ApplyFirst(GCallBackReason, void*, void* data)
{
    // The apply is a direct call because the caller goes on to use the objects as soon as this
    // returns; a posted apply would come too late.
    if (PropertiesEditor* editor = ExtensionOf(data)->get_editor())
        if (editor->GetSafeHwnd())
            editor->DoApply(nullptr);
}

void OnViewport(GCallBackReason reason, void* info, void* data)
{
    PE_Extension* self = ExtensionOf(data);
    PropertiesEditor* editor = self->live_editor();
    const int why = int(reason);
    // The registration is for every reason, so the unwanted ones are dropped here.
    if (!editor ||
        (why != ViewPortSettings::Reason_DrawBegins && why != ViewPortSettings::Reason_DrawEnded))
        return;
    if (why == ViewPortSettings::Reason_DrawBegins && self->on_editor_thread())
        editor->DoApply(nullptr);
    const auto* base = static_cast<const ViewPortSettings::Reason_BaseInfo*>(info);
    // Both reasons get this far, the start of a drawing as well as its end. The renderer type must
    // be strictly above the automatic one: an equal or lower type posts nothing, and neither does
    // a call without info.
    if (base && int(base->renderer_type) > int(G3D_Object::WhatAutomaticRedraw()))
    {
        editor->PostMessage(PropertiesEditor::kDetermineEditingStateMessage, 0, 0);
        self->need_update_page();
    }
}
} // namespace

PE_Extension::~PE_Extension() = default;

PropertiesEditor* PE_Extension::live_editor() const
{
    return m_editor && m_editor->GetSafeHwnd() ? m_editor : nullptr;
}

bool PE_Extension::on_editor_thread() const
{
    // Without a live window there is no thread to compare, and the answer is false.
    PropertiesEditor* editor = live_editor();
    return editor && ::GetWindowThreadProcessId(editor->m_hWnd, nullptr) == ::GetCurrentThreadId();
}

void PE_Extension::need_update_page()
{
    // The message carries a bare pointer to this extension, so the extension must still exist when
    // the editor handles it.
    if (PropertiesEditor* editor = live_editor())
        editor->PostMessage(PropertiesEditor::kUpdatePageMessage, 0, LPARAM(this));
}

Object3D_PE_Extension::Object3D_PE_Extension()
{
    ObjectSelector::RegisterCallback(ObjectSelector::Reason_FocusChanged, &OnFocusChanged, this);
}

Object3D_PE_Extension::~Object3D_PE_Extension()
{
    ObjectSelector::UnRegisterCallback(ObjectSelector::Reason_FocusChanged, &OnFocusChanged, this);
}

MovieController_PE_Extension::MovieController_PE_Extension()
{
    MovieController::RegisterCallback(MovieController::frame_changed, &OnFrameChanged, this);
}

MovieController_PE_Extension::~MovieController_PE_Extension()
{
    MovieController::UnRegisterCallback(MovieController::frame_changed, &OnFrameChanged, this);
}

Viewport_PE_Extension::Viewport_PE_Extension()
{
    ViewPortSettings::RegisterCallback(GAnyReason, &OnViewport, this);
}

Viewport_PE_Extension::~Viewport_PE_Extension()
{
    ViewPortSettings::UnRegisterCallback(GAnyReason, &OnViewport, this);
}

SceneSave_PE_Extension::SceneSave_PE_Extension()
{
    CScene::RegisterCallback(CScene::project_saving, &ApplyFirst, this);
}

SceneSave_PE_Extension::~SceneSave_PE_Extension()
{
    CScene::UnRegisterCallback(CScene::project_saving, &ApplyFirst, this);
}

Camera_PE_Extension::Camera_PE_Extension()
{
    Projector_Manager::RegisterCallback(Projector_Manager::outputs_checking, &ApplyFirst, this);
}

Camera_PE_Extension::~Camera_PE_Extension()
{
    Projector_Manager::UnRegisterCallback(Projector_Manager::outputs_checking, &ApplyFirst, this);
}
