// The material editor's commands: the document ones (reset, load, save,
// undo and redo of the editor's own buffer) and those of its sets and
// materials (create, delete, duplicate, select). The undoable ones run in
// the editor's undo buffer and refresh the editor (mask 0x80000), except
// the selection, which refreshes only when it changed something. They reach
// the editor window through MaterialEditorHost, which the window installs.
//
// The editor's Undo and Redo (`UndoMECommand`, `RedoMECommand`) act on its buffer only; its Save
// clears that buffer only once the file is written. The main frame makes the editor's window hidden
// when it is made (`FrameEditorMaker`, registered by the editor when the library loads), shows it
// through its tool-window entry and asks it to save when it saves its window state; the default
// file "MaterialEditor.med" lies in the UI folder ("Styles" beside the program) and is read at the
// first showing into a fresh document, written over only when it was shown and read (or absent) in
// that run. The `*.med` reader admits only the model's classes and the parts of shaders and
// pictures (`PStreamClassGate` of the base library's streams).
#pragma once

#include "app/commands/PropertyCommands.h"
#include "app/commands/UndoCommands.h"
#include "app/module/Forward.h"
#include "scene3d/module/Forward.h"

/// What the commands ask of the material editor window.
class MaterialEditorHost
{
public:
    virtual ~MaterialEditorHost() = default;
    /// The window's document; never null while the window lives.
    virtual MaterialEditorObject* get_me_object() = 0;
    /// Installs a document; answers the one before (not deleted).
    virtual MaterialEditorObject* set_me_object(MaterialEditorObject* object) = 0;
    /// The window's own undo buffer.
    virtual UndoBuffer* getUndoBuffer() = 0;
    /// Writes the document to the file; false when that failed.
    virtual bool Save(const char* path) = 0;
    /// Renders the current material's icon when `force` or auto-update
    /// asks.
    virtual void UpdateCurrentMap(bool force) = 0;
    /// The list shows the material's label anew.
    virtual void UpdateMaterialName(Shader* shader) = 0;

    /// The installed host (null: none); Set answers the one before.
    static MaterialEditorHost* Get();
    static MaterialEditorHost* Set(MaterialEditorHost* host);
    /// The host's buffer, null without a host.
    static UndoBuffer* HostUndoBuffer();
    /// The host's document, null without a host.
    static MaterialEditorObject* Document();
};

/// Installs a new document (a fresh empty one unless one was given).
class NewMECommand : public GeneralCommand
{
public:
    NewMECommand();
    /// Deletes the document it holds: the old one while done, else the new.
    ~NewMECommand() override;
    /// The document to install (taken over).
    void set_editor_object(MaterialEditorObject* object);
    bool isEnable() override;
    bool execute_command() override;
    bool Undo() override;
    bool Redo() override;

    APP_ACTION_FRAME_WITH_HELP()

protected:
    bool install();
    MaterialEditorObject* m_new = nullptr;
    MaterialEditorObject* m_old = nullptr;
};

/// Asks for a "*.med" file and installs what it holds; fails on cancel or
/// a file that cannot be read, leaving the document as it was.
class LoadMECommand : public NewMECommand
{
public:
    LoadMECommand();
    ~LoadMECommand() override;
    bool execute_command() override;
    /// The path asked for (the file dialog); empty on cancel.
    virtual GString ask_path();

    APP_ACTION_FRAME_WITH_HELP()
};

/// Asks for a file and writes the document to it; only a written file
/// clears the editor's undo history, a failure is reported.
class SaveMECommand : public GeneralCommand
{
public:
    SaveMECommand();
    ~SaveMECommand() override;
    bool isEnable() override;
    bool execute_command() override;
    virtual GString ask_path();

    APP_ACTION_FRAME_WITH_HELP()
};

class UndoMECommand : public UndoCommand
{
public:
    UndoMECommand();
    ~UndoMECommand() override;
    UndoBuffer* GetUndoBuffer() override;
    APP_ACTION_FRAME_WITH_HELP()
};

class RedoMECommand : public RedoCommand
{
public:
    RedoMECommand();
    ~RedoMECommand() override;
    UndoBuffer* GetUndoBuffer() override;
    APP_ACTION_FRAME_WITH_HELP()
};

/// A set into the set collection or out of it; the set becomes current
/// when it goes in, the set current before comes back when it goes out.
class AddRemoveMaterialSetCommand : public AddRemovePropertyCommand
{
public:
    explicit AddRemoveMaterialSetCommand(bool add = true);
    ~AddRemoveMaterialSetCommand() override;
    bool execute_command() override;
    APP_ACTION_FRAME()

protected:
    int add_property() override;
    int remove_property() override;
    long m_at = -1;
    int32_t m_previous = -1;
};

class CreateMaterialSetMECommand : public AddRemoveMaterialSetCommand
{
public:
    CreateMaterialSetMECommand();
    ~CreateMaterialSetMECommand() override;
    bool isEnable() override;
    bool execute_command() override;
    APP_ACTION_FRAME_WITH_HELP()
};

class DeleteMaterialSetMECommand : public AddRemoveMaterialSetCommand
{
public:
    DeleteMaterialSetMECommand();
    ~DeleteMaterialSetMECommand() override;
    bool isEnable() override;
    bool execute_command() override;
    APP_ACTION_FRAME_WITH_HELP()
};

/// A material's item into a set or out of it (the property is the item's
/// material); the command owns the item while it is out.
class AddRemoveMaterialItemCommand : public AddRemovePropertyCommand
{
public:
    explicit AddRemoveMaterialItemCommand(bool add = true);
    ~AddRemoveMaterialItemCommand() override;
    void set_mat_item(MaterialItem* item) { m_item = item; }
    bool execute_command() override;
    APP_ACTION_FRAME()

protected:
    int add_property() override;
    int remove_property() override;
    MaterialItem* m_item = nullptr;
    long m_at = -1;
    int32_t m_previous = -1;
};

/// A new material (Phong lighting and a light grey) at the end of the
/// current set.
class CreateMaterialMECommand : public AddRemoveMaterialItemCommand
{
public:
    CreateMaterialMECommand();
    ~CreateMaterialMECommand() override;
    bool isEnable() override;
    bool execute_command() override;
    /// The material a new item holds: a material shader without a label,
    /// with Phong lighting and the constant colour (200, 200, 200).
    static Shader* NewMaterial();
    APP_ACTION_FRAME_WITH_HELP()
};

/// A copy of the current material at the end of its set.
class DuplicateMaterialMECommand : public AddRemoveMaterialItemCommand
{
public:
    DuplicateMaterialMECommand();
    ~DuplicateMaterialMECommand() override;
    bool isEnable() override;
    bool execute_command() override;
    APP_ACTION_FRAME_WITH_HELP()
};

class DeleteMaterialMECommand : public AddRemoveMaterialItemCommand
{
public:
    DeleteMaterialMECommand();
    ~DeleteMaterialMECommand() override;
    bool isEnable() override;
    bool execute_command() override;
    APP_ACTION_FRAME_WITH_HELP()
};

/// A change of the current material (or set) as an undo step; with the
/// execute flag off the caller has made the change and it is recorded only.
class SelectMECommand : public GeneralCommand
{
public:
    explicit SelectMECommand(bool selectMaterial = true);
    ~SelectMECommand() override;
    void set_index(int index) { m_index = index; }
    void set_prev_index(int index) { m_previous = index; }
    void select_mat(bool on) { m_material = on; }
    void select_set(bool on) { m_material = !on; }
    void enable_execute(bool on) { m_execute = on; }
    bool execute_command() override;
    bool Undo() override;
    bool Redo() override;
    APP_ACTION_FRAME()

protected:
    /// Stores the index where the flag says; false when there is no place.
    bool store(int index);
    int32_t m_index = -1;
    int32_t m_previous = -1;
    bool m_material = true;
    bool m_execute = false;
};

/// Deselects the current material, so that the tree shows the editor's
/// own settings.
class ShowPropertiesMECommand : public SelectMECommand
{
public:
    ShowPropertiesMECommand();
    ~ShowPropertiesMECommand() override;
    bool isEnable() override;
    bool execute_command() override;
    APP_ACTION_FRAME_WITH_HELP()
};

/// The preview switches of the editor's tool bars: each press changes the
/// document at once (nothing to undo) and renders the current icon again
/// as its switch asks. All are disabled without a current material.
class PreviewMECommand : public GeneralCommand
{
public:
    PreviewMECommand();
    ~PreviewMECommand() override;
    bool isEnable() override;
    /// The current set's current item with its material; null without.
    static MaterialItem* CurrentItem();
    APP_ACTION_FRAME()
};

/// "Refresh": renders the current icon whatever auto-update says.
class UpdatePreviewMECommand : public PreviewMECommand
{
public:
    UpdatePreviewMECommand();
    ~UpdatePreviewMECommand() override;
    bool execute_command() override;
    APP_ACTION_FRAME_WITH_HELP()
};

/// "Auto-Refresh": switches auto-update; switching it on renders at once.
class AutoUpdatePreviewMECommand : public PreviewMECommand
{
public:
    AutoUpdatePreviewMECommand();
    ~AutoUpdatePreviewMECommand() override;
    bool getCheck() override;
    bool execute_command() override;
    APP_ACTION_FRAME_WITH_HELP()
};

/// "Checkerboard Background" of the current material.
class PreviewBgMapMECommand : public PreviewMECommand
{
public:
    PreviewBgMapMECommand();
    ~PreviewBgMapMECommand() override;
    bool getCheck() override;
    bool execute_command() override;
    APP_ACTION_FRAME_WITH_HELP()
};

/// "Scene Lighting" of the current material.
class PreviewSceneLtMECommand : public PreviewMECommand
{
public:
    PreviewSceneLtMECommand();
    ~PreviewSceneLtMECommand() override;
    bool getCheck() override;
    bool execute_command() override;
    APP_ACTION_FRAME_WITH_HELP()
};

/// "Back Light" of the current material; disabled while the scene lights
/// it, its flag kept for when the editor's lights return.
class PreviewBackLtMECommand : public PreviewMECommand
{
public:
    PreviewBackLtMECommand();
    ~PreviewBackLtMECommand() override;
    bool isEnable() override;
    bool getCheck() override;
    bool execute_command() override;
    APP_ACTION_FRAME_WITH_HELP()
};
