#include "app/materials/MaterialEditorCommands.h"

#include "app/materials/MaterialEditorModel.h"
#include "gui/dialogs/MsgBox.h"
#include "platform/commdlg.h"
#include "platform/mfc/afxdlgs.h"
#include "scene3d/actions/UndoBuffer.h"
#include "scene3d/shaders/StockShaders.h"

#include <memory>

APP_ACTION_IMPLEMENT(NewMECommand, GeneralCommand)
APP_ACTION_IMPLEMENT_HELP(NewMECommand, 40062)
APP_ACTION_IMPLEMENT(LoadMECommand, NewMECommand)
APP_ACTION_IMPLEMENT_HELP(LoadMECommand, 40063)
APP_ACTION_IMPLEMENT(SaveMECommand, GeneralCommand)
APP_ACTION_IMPLEMENT_HELP(SaveMECommand, 40064)
APP_ACTION_IMPLEMENT(UndoMECommand, UndoCommand)
APP_ACTION_IMPLEMENT_HELP(UndoMECommand, 40065)
APP_ACTION_IMPLEMENT(RedoMECommand, RedoCommand)
APP_ACTION_IMPLEMENT_HELP(RedoMECommand, 40066)
APP_ACTION_IMPLEMENT(AddRemoveMaterialSetCommand, AddRemovePropertyCommand)
APP_ACTION_IMPLEMENT(CreateMaterialSetMECommand, AddRemoveMaterialSetCommand)
APP_ACTION_IMPLEMENT_HELP(CreateMaterialSetMECommand, 40067)
APP_ACTION_IMPLEMENT(DeleteMaterialSetMECommand, AddRemoveMaterialSetCommand)
APP_ACTION_IMPLEMENT_HELP(DeleteMaterialSetMECommand, 40068)
APP_ACTION_IMPLEMENT(AddRemoveMaterialItemCommand, AddRemovePropertyCommand)
APP_ACTION_IMPLEMENT(CreateMaterialMECommand, AddRemoveMaterialItemCommand)
APP_ACTION_IMPLEMENT_HELP(CreateMaterialMECommand, 40069)
APP_ACTION_IMPLEMENT(DuplicateMaterialMECommand, AddRemoveMaterialItemCommand)
APP_ACTION_IMPLEMENT_HELP(DuplicateMaterialMECommand, 40070)
APP_ACTION_IMPLEMENT(DeleteMaterialMECommand, AddRemoveMaterialItemCommand)
APP_ACTION_IMPLEMENT_HELP(DeleteMaterialMECommand, 40071)
APP_ACTION_IMPLEMENT(SelectMECommand, GeneralCommand)
APP_ACTION_IMPLEMENT(ShowPropertiesMECommand, SelectMECommand)
APP_ACTION_IMPLEMENT_HELP(ShowPropertiesMECommand, 40072)
APP_ACTION_IMPLEMENT(PreviewMECommand, GeneralCommand)
APP_ACTION_IMPLEMENT(UpdatePreviewMECommand, PreviewMECommand)
APP_ACTION_IMPLEMENT_HELP(UpdatePreviewMECommand, 40076)
APP_ACTION_IMPLEMENT(AutoUpdatePreviewMECommand, PreviewMECommand)
APP_ACTION_IMPLEMENT_HELP(AutoUpdatePreviewMECommand, 40077)
APP_ACTION_IMPLEMENT(PreviewBgMapMECommand, PreviewMECommand)
APP_ACTION_IMPLEMENT_HELP(PreviewBgMapMECommand, 40078)
APP_ACTION_IMPLEMENT(PreviewSceneLtMECommand, PreviewMECommand)
APP_ACTION_IMPLEMENT_HELP(PreviewSceneLtMECommand, 40079)
APP_ACTION_IMPLEMENT(PreviewBackLtMECommand, PreviewMECommand)
APP_ACTION_IMPLEMENT_HELP(PreviewBackLtMECommand, 40080)

namespace
{
MaterialEditorHost*& TheHost()
{
    static MaterialEditorHost* host = nullptr;
    return host;
}

const char kMedExtension[] = "med";
const char kMedFileName[] = "MaterialEditor.med";
const char kMedFilter[] = "Material Editor Files (*.med)|*.med|All Files (*.*)|*.*||";
const RGB_Color kNewMaterialColor(200, 200, 200);

MaterialSetCollection* EditedSets()
{
    MaterialEditorObject* document = MaterialEditorHost::Document();
    return document ? document->getMaterialSets() : nullptr;
}

MaterialSet* CurrentSet()
{
    MaterialSetCollection* sets = EditedSets();
    return sets ? sets->getMaterialSet() : nullptr;
}

MaterialItem* CurrentItem()
{
    MaterialSet* set = CurrentSet();
    MaterialItem* item = set ? set->getMaterialItem() : nullptr;
    return item && item->material ? item : nullptr;
}

/// The current index as a removal restores it: an empty container's is 0,
/// so that undoing the first addition brings its index back.
int32_t PreviousIndex(int clamped, long count)
{
    return count == 0 ? 0 : int32_t(clamped);
}

void DestroyDocument(MaterialEditorObject* object)
{
    if (object)
        GStreamable::destroy(object);
}

GString AskMedPath(bool open)
{
    const DWORD flags =
        open ? OFN_EXPLORER | OFN_FILEMUSTEXIST | OFN_HIDEREADONLY
             : OFN_EXPLORER | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT;
    CFileDialog dialog(open ? TRUE : FALSE, kMedExtension, kMedFileName, flags, kMedFilter,
                       nullptr);
    if (dialog.DoModal() != IDOK)
        return GString();
    return GString(LPCSTR(dialog.GetPathName()));
}
} // namespace

// ---------------------------------------------------------------- host

MaterialEditorHost* MaterialEditorHost::Get()
{
    return TheHost();
}

MaterialEditorHost* MaterialEditorHost::Set(MaterialEditorHost* host)
{
    MaterialEditorHost* before = TheHost();
    TheHost() = host;
    return before;
}

UndoBuffer* MaterialEditorHost::HostUndoBuffer()
{
    return TheHost() ? TheHost()->getUndoBuffer() : nullptr;
}

MaterialEditorObject* MaterialEditorHost::Document()
{
    return TheHost() ? TheHost()->get_me_object() : nullptr;
}

// ---------------------------------------------------------------- document

NewMECommand::NewMECommand()
{
    setUndoBuffer(MaterialEditorHost::HostUndoBuffer());
    set_mask(MaterialEditor);
}

NewMECommand::~NewMECommand()
{
    DestroyDocument(isDone() ? m_old : m_new);
}

void NewMECommand::set_editor_object(MaterialEditorObject* object)
{
    if (object != m_new)
        DestroyDocument(m_new);
    m_new = object;
}

bool NewMECommand::isEnable()
{
    return MaterialEditorHost::Get() != nullptr;
}

bool NewMECommand::install()
{
    MaterialEditorHost* host = MaterialEditorHost::Get();
    if (!host)
        return false;
    if (!m_new)
        m_new = new MaterialEditorObject;
    m_old = host->set_me_object(m_new);
    return true;
}

bool NewMECommand::execute_command()
{
    return install();
}

bool NewMECommand::Undo()
{
    MaterialEditorHost* host = MaterialEditorHost::Get();
    if (!host || !m_old)
        return false;
    host->set_me_object(m_old);
    return true;
}

bool NewMECommand::Redo()
{
    MaterialEditorHost* host = MaterialEditorHost::Get();
    if (!host || !m_new)
        return false;
    host->set_me_object(m_new);
    return true;
}

LoadMECommand::LoadMECommand() = default;
LoadMECommand::~LoadMECommand() = default;

GString LoadMECommand::ask_path()
{
    return AskMedPath(true);
}

bool LoadMECommand::execute_command()
{
    if (!MaterialEditorHost::Get())
        return false;
    const GString path = ask_path();
    if (path.isEmpty())
        return false;
    // A fresh document: a file that cannot be read leaves the editor's.
    set_editor_object(new MaterialEditorObject);
    if (!m_new->FileLoad(path, true))
        return false;
    return install();
}

SaveMECommand::SaveMECommand()
{
    SetEnableUndo(false);
    set_mask(0);
}

SaveMECommand::~SaveMECommand() = default;

bool SaveMECommand::isEnable()
{
    return MaterialEditorHost::Get() != nullptr;
}

GString SaveMECommand::ask_path()
{
    return AskMedPath(false);
}

bool SaveMECommand::execute_command()
{
    MaterialEditorHost* host = MaterialEditorHost::Get();
    if (!host)
        return false;
    const GString path = ask_path();
    if (path.isEmpty())
        return false;
    if (!host->Save(path))
    {
        // The history stays: nothing of it is in a file.
        MsgBox::message_box(MsgBox::ErrorFlags,
                            "The material editor's state could not be saved to\n%s", path.c_str());
        return true;
    }
    if (UndoBuffer* buffer = host->getUndoBuffer())
        buffer->flush();
    return true;
}

UndoMECommand::UndoMECommand() = default;
UndoMECommand::~UndoMECommand() = default;

UndoBuffer* UndoMECommand::GetUndoBuffer()
{
    return MaterialEditorHost::HostUndoBuffer();
}

RedoMECommand::RedoMECommand() = default;
RedoMECommand::~RedoMECommand() = default;

UndoBuffer* RedoMECommand::GetUndoBuffer()
{
    return MaterialEditorHost::HostUndoBuffer();
}

// ---------------------------------------------------------------- sets

AddRemoveMaterialSetCommand::AddRemoveMaterialSetCommand(bool add) : AddRemovePropertyCommand(add)
{
    setUndoBuffer(MaterialEditorHost::HostUndoBuffer());
    set_mask(MaterialEditor);
}

AddRemoveMaterialSetCommand::~AddRemoveMaterialSetCommand() = default;

bool AddRemoveMaterialSetCommand::execute_command()
{
    auto* sets = g_cast<MaterialSetCollection>(get_object());
    auto* set = g_cast<MaterialSet>(get_property());
    if (!sets || !set)
        return false;
    m_at = add ? sets->getCount() : sets->indexOf(set);
    m_previous = PreviousIndex(sets->getMaterialSetIndex(), sets->getCount());
    if (m_at < 0)
        return false;
    return AddRemovePropertyCommand::execute_command();
}

int AddRemoveMaterialSetCommand::add_property()
{
    auto* sets = g_cast<MaterialSetCollection>(get_object());
    auto* set = g_cast<MaterialSet>(get_property());
    if (!sets || !set || m_at < 0 || m_at > sets->getCount())
        return kFailed;
    sets->at_insert(m_at, set);
    sets->setMaterialSetIndex(int(m_at));
    return int(m_at);
}

int AddRemoveMaterialSetCommand::remove_property()
{
    auto* sets = g_cast<MaterialSetCollection>(get_object());
    auto* set = g_cast<MaterialSet>(get_property());
    if (!sets || !set || m_at < 0 || m_at >= sets->getCount() || sets->at(m_at) != set)
        return kFailed;
    sets->at_remove(m_at);
    sets->setMaterialSetIndex(m_previous);
    return int(m_at);
}

CreateMaterialSetMECommand::CreateMaterialSetMECommand() = default;
CreateMaterialSetMECommand::~CreateMaterialSetMECommand() = default;

bool CreateMaterialSetMECommand::isEnable()
{
    return EditedSets() != nullptr;
}

bool CreateMaterialSetMECommand::execute_command()
{
    MaterialSetCollection* sets = EditedSets();
    if (!sets)
        return false;
    auto* set = new MaterialSet;
    set->setLabel(sets->getMaterialSetLabel());
    add = true;
    in_place = false; // the command owns the set until it is in
    set_object(sets);
    set_property(set);
    return AddRemoveMaterialSetCommand::execute_command();
}

DeleteMaterialSetMECommand::DeleteMaterialSetMECommand() = default;
DeleteMaterialSetMECommand::~DeleteMaterialSetMECommand() = default;

bool DeleteMaterialSetMECommand::isEnable()
{
    return CurrentSet() != nullptr;
}

bool DeleteMaterialSetMECommand::execute_command()
{
    MaterialSet* set = CurrentSet();
    if (!set)
        return false;
    add = false;
    in_place = true;
    set_object(EditedSets());
    set_property(set);
    return AddRemoveMaterialSetCommand::execute_command();
}

// ---------------------------------------------------------------- materials

AddRemoveMaterialItemCommand::AddRemoveMaterialItemCommand(bool add) : AddRemovePropertyCommand(add)
{
    setUndoBuffer(MaterialEditorHost::HostUndoBuffer());
    set_mask(MaterialEditor);
}

AddRemoveMaterialItemCommand::~AddRemoveMaterialItemCommand()
{
    // The item holds the material: it goes with the item, not on its own.
    if (!in_place)
        delete m_item;
    m_item = nullptr;
    property_ref.reset();
}

bool AddRemoveMaterialItemCommand::execute_command()
{
    auto* set = g_cast<MaterialSet>(get_object());
    if (!set || !m_item || !m_item->material || m_item->material != get_property())
        return false;
    m_at = add ? set->getCount() : set->v_index_of(m_item);
    m_previous = PreviousIndex(set->getMaterialIndex(), set->getCount());
    if (m_at < 0)
        return false;
    return AddRemovePropertyCommand::execute_command();
}

int AddRemoveMaterialItemCommand::add_property()
{
    auto* set = g_cast<MaterialSet>(get_object());
    if (!set || !m_item || m_at < 0 || m_at > set->getCount())
        return kFailed;
    set->at_insert(m_at, m_item);
    set->setMaterialIndex(int(m_at));
    return int(m_at);
}

int AddRemoveMaterialItemCommand::remove_property()
{
    auto* set = g_cast<MaterialSet>(get_object());
    if (!set || !m_item || m_at < 0 || m_at >= set->getCount() || set->mat(m_at) != get_property())
        return kFailed;
    set->at_remove(m_at);
    set->setMaterialIndex(m_previous);
    return int(m_at);
}

CreateMaterialMECommand::CreateMaterialMECommand() = default;
CreateMaterialMECommand::~CreateMaterialMECommand() = default;

bool CreateMaterialMECommand::isEnable()
{
    return CurrentSet() != nullptr;
}

Shader* CreateMaterialMECommand::NewMaterial()
{
    auto* material = new Shader(Shader::MaterialShader);
    material->insert(new PhongPhotometricShader);
    material->insert(new ConstantColorShader(kNewMaterialColor));
    return material;
}

bool CreateMaterialMECommand::execute_command()
{
    MaterialSet* set = CurrentSet();
    if (!set)
        return false;
    // The preview picture comes with the rendered previews; until then
    // the item has none.
    auto* item = new MaterialItem(NewMaterial(), nullptr);
    item->setLabel(set->getMaterialLabel());
    add = true;
    in_place = false;
    set_object(set);
    set_property(item->material);
    set_mat_item(item);
    return AddRemoveMaterialItemCommand::execute_command();
}

DuplicateMaterialMECommand::DuplicateMaterialMECommand() = default;
DuplicateMaterialMECommand::~DuplicateMaterialMECommand() = default;

bool DuplicateMaterialMECommand::isEnable()
{
    return CurrentItem() != nullptr;
}

bool DuplicateMaterialMECommand::execute_command()
{
    MaterialItem* current = CurrentItem();
    if (!current)
        return false;
    MaterialItem* copy = current->clone();
    add = true;
    in_place = false;
    set_object(CurrentSet());
    set_property(copy->material);
    set_mat_item(copy);
    return AddRemoveMaterialItemCommand::execute_command();
}

DeleteMaterialMECommand::DeleteMaterialMECommand() = default;
DeleteMaterialMECommand::~DeleteMaterialMECommand() = default;

bool DeleteMaterialMECommand::isEnable()
{
    return CurrentItem() != nullptr;
}

bool DeleteMaterialMECommand::execute_command()
{
    MaterialItem* current = CurrentItem();
    if (!current)
        return false;
    add = false;
    in_place = true;
    set_object(CurrentSet());
    set_property(current->material);
    set_mat_item(current);
    return AddRemoveMaterialItemCommand::execute_command();
}

// ---------------------------------------------------------------- selection

SelectMECommand::SelectMECommand(bool selectMaterial) : m_material(selectMaterial)
{
    setUndoBuffer(MaterialEditorHost::HostUndoBuffer());
    set_mask(0);
}

SelectMECommand::~SelectMECommand() = default;

bool SelectMECommand::store(int index)
{
    MaterialSetCollection* sets = EditedSets();
    if (!sets)
        return false;
    if (m_material)
    {
        MaterialSet* set = sets->getMaterialSet();
        if (!set)
            return false;
        set->setMaterialIndex(index);
    }
    else
        sets->setMaterialSetIndex(index);
    set_mask(MaterialEditor);
    return true;
}

bool SelectMECommand::execute_command()
{
    MaterialSetCollection* sets = EditedSets();
    if (!sets)
        return false;
    MaterialSet* set = sets->getMaterialSet();
    if (m_material && !set)
        return false;
    if (m_previous == -1)
        m_previous = m_material ? set->getMaterialIndex() : sets->getMaterialSetIndex();
    if (m_index == m_previous)
        return false;
    if (!m_execute)
        return true;
    return store(m_index);
}

bool SelectMECommand::Undo()
{
    return store(m_previous);
}

bool SelectMECommand::Redo()
{
    return store(m_index);
}

ShowPropertiesMECommand::ShowPropertiesMECommand() : SelectMECommand(true)
{
    enable_execute(true);
}

ShowPropertiesMECommand::~ShowPropertiesMECommand() = default;

bool ShowPropertiesMECommand::isEnable()
{
    return EditedSets() != nullptr;
}

bool ShowPropertiesMECommand::execute_command()
{
    set_index(-1);
    return SelectMECommand::execute_command();
}

// ---------------------------------------------------------------- previews

namespace
{
void RenderCurrentIcon(bool force)
{
    if (MaterialEditorHost* host = MaterialEditorHost::Get())
        host->UpdateCurrentMap(force);
}

/// Switches one flag of the current item and renders as auto-update asks.
bool ToggleCurrentFlag(bool MaterialItem::*flag)
{
    MaterialItem* item = PreviewMECommand::CurrentItem();
    if (!item)
        return false;
    item->*flag = !(item->*flag);
    RenderCurrentIcon(false);
    return true;
}
} // namespace

PreviewMECommand::PreviewMECommand()
{
    SetEnableUndo(false);
}

PreviewMECommand::~PreviewMECommand() = default;

bool PreviewMECommand::isEnable()
{
    return CurrentItem() != nullptr;
}

MaterialItem* PreviewMECommand::CurrentItem()
{
    return ::CurrentItem();
}

UpdatePreviewMECommand::UpdatePreviewMECommand() = default;
UpdatePreviewMECommand::~UpdatePreviewMECommand() = default;

bool UpdatePreviewMECommand::execute_command()
{
    RenderCurrentIcon(true);
    return true;
}

AutoUpdatePreviewMECommand::AutoUpdatePreviewMECommand() = default;
AutoUpdatePreviewMECommand::~AutoUpdatePreviewMECommand() = default;

bool AutoUpdatePreviewMECommand::getCheck()
{
    MaterialEditorObject* document = MaterialEditorHost::Document();
    return document && document->getAutoUpdate();
}

bool AutoUpdatePreviewMECommand::execute_command()
{
    MaterialEditorObject* document = MaterialEditorHost::Document();
    if (!document)
        return false;
    const bool wasOn = document->getAutoUpdate();
    document->setAutoUpdate(!wasOn);
    if (!wasOn)
        RenderCurrentIcon(false);
    return true;
}

PreviewBgMapMECommand::PreviewBgMapMECommand() = default;
PreviewBgMapMECommand::~PreviewBgMapMECommand() = default;

bool PreviewBgMapMECommand::getCheck()
{
    MaterialItem* item = CurrentItem();
    return item && item->checkerboard;
}

bool PreviewBgMapMECommand::execute_command()
{
    return ToggleCurrentFlag(&MaterialItem::checkerboard);
}

PreviewSceneLtMECommand::PreviewSceneLtMECommand() = default;
PreviewSceneLtMECommand::~PreviewSceneLtMECommand() = default;

bool PreviewSceneLtMECommand::getCheck()
{
    MaterialItem* item = CurrentItem();
    return item && item->scene_lighting;
}

bool PreviewSceneLtMECommand::execute_command()
{
    return ToggleCurrentFlag(&MaterialItem::scene_lighting);
}

PreviewBackLtMECommand::PreviewBackLtMECommand() = default;
PreviewBackLtMECommand::~PreviewBackLtMECommand() = default;

bool PreviewBackLtMECommand::isEnable()
{
    MaterialItem* item = CurrentItem();
    return item && !item->scene_lighting;
}

bool PreviewBackLtMECommand::getCheck()
{
    MaterialItem* item = CurrentItem();
    return item && item->back_light;
}

bool PreviewBackLtMECommand::execute_command()
{
    MaterialItem* item = CurrentItem();
    if (!item)
        return false;
    item->back_light = !item->back_light;
    // Under the scene's lights the back light changes nothing to see.
    if (!item->scene_lighting)
        RenderCurrentIcon(false);
    return true;
}
