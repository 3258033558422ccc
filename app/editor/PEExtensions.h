// Property editor extensions: what makes an editor react to events that
// happen elsewhere. Every editor builds one object of each class derived
// from PE_Extension found in the meta-class registry (so a plug-in adds a
// kind by defining a class); each kind subscribes to one source's
// call-backs while it lives and turns the events into the editor's own
// actions: show the new selection, refresh the page at the new frame, or
// apply the pending edits before a view port draws, a project is saved or
// a camera renders.
//
// Sources may call back on other threads: an extension touches its editor
// there only by posting messages (1225, 1125). Applying directly happens
// only on the editor window's own thread.
//
// Every editor builds one `PE_Extension` of each class derived from it (`editor/PEExtensions.h`,
// found by derivation, so a plug-in adds kinds): selection, frame, view-port drawing, project
// saving and a camera's output check become a rebuild after the message, a page update, or an apply
// (a queued page update run now, else the modifiers of the nearest scene object; at most once per
// message turn, until 1226). Extensions called on other threads only post.
#pragma once

#include "app/module/Forward.h"
#include "base/GRTTIObject.h"

class PE_Extension : public GRTTIObject
{
public:
    PE_Extension() = default;
    ~PE_Extension() override;

    virtual void attached_to_property_editor(PropertiesEditor* editor) { m_editor = editor; }
    PropertiesEditor* get_editor() const { return m_editor; }
    /// Posts the page update (1225 with this extension) when the editor
    /// has a window; the current handler's check_before_update decides.
    void need_update_page();

    /// The editor when it has a window, else null.
    PropertiesEditor* live_editor() const;
    /// The call-back runs on the thread of the editor's window.
    bool on_editor_thread() const;

    G_DECLARE_META()

private:
    PropertiesEditor* m_editor = nullptr;
};

/// The selection changed: the editor shows it after the current message.
class Object3D_PE_Extension : public PE_Extension
{
public:
    Object3D_PE_Extension();
    ~Object3D_PE_Extension() override;
    G_DECLARE_META()
};

/// The current frame moved: the page shows the values at the new frame.
class MovieController_PE_Extension : public PE_Extension
{
public:
    MovieController_PE_Extension();
    ~MovieController_PE_Extension() override;
    G_DECLARE_META()
};

/// A view port is about to draw (the edits are applied first, on the
/// editor's thread) or finished a rendering of an automatic-redraw type
/// (the editing state and the page are refreshed).
class Viewport_PE_Extension : public PE_Extension
{
public:
    Viewport_PE_Extension();
    ~Viewport_PE_Extension() override;
    G_DECLARE_META()
};

/// The project is about to be written: the edits are applied first.
class SceneSave_PE_Extension : public PE_Extension
{
public:
    SceneSave_PE_Extension();
    ~SceneSave_PE_Extension() override;
    G_DECLARE_META()
};

/// A camera checks its output paths before it renders: the edits are
/// applied first.
class Camera_PE_Extension : public PE_Extension
{
public:
    Camera_PE_Extension();
    ~Camera_PE_Extension() override;
    G_DECLARE_META()
};
