/*
 * Runs the material editor window over a document of material sets, with a list of previews, a
 * property tree and three tool bars. It has its own undo buffer, made current around the commands
 * it runs; the refresh target then brings their effects back to the controls. The default document
 * is loaded at the first show, and set_me_object swaps documents after clearing list and tree,
 * which hold raw pointers into them. List selection changes are posted and folded into one
 * undoable step. A preview lends the item's material to a sample object, renders it in a hidden
 * child view, copies the picture to the item's map and puts materials and lights back.
 */
#include "app/material_editor/MaterialEditor.h"

#include "app/AppModule.h"
#include "app/AppResource.h"
#include "app/commands/CommandRefresh.h"
#include "app/commands/PropertyCommands.h"
#include "app/controls/ControlCommands.h"
#include "app/editor/GEditorHandler.h"
#include "app/editor/PreviewViewPort.h"
#include "app/frame/ActionToolBar.h"
#include "app/frame/MainFrame.h"
#include "app/materials/MaterialEditorModel.h"
#include "app/materials/PreviewSamples.h"
#include "base/GObjectPlace.h"
#include "base/Geometry.h"
#include "gui/GLongTask.h"
#include "gui/responders/GMover.h"
#include "image/PixelMap.h"
#include "math/Matrix3D.h"
#include "math/ViewportRecords.h"
#include "platform/mfc/afxcmd.h"
#include "platform/mfc/afxgdi.h"
#include "scene3d/G3D_Group.h"
#include "scene3d/actions/AbstractCtrlOwner.h"
#include "scene3d/actions/ContextManager.h"
#include "scene3d/actions/UndoBuffer.h"
#include "scene3d/areas/Area.h"
#include "scene3d/areas/FloraContents.h"
#include "scene3d/lights/UniformLightSource3D.h"
#include "scene3d/meshes/MaterialsTable.h"
#include "scene3d/shaders/Shader.h"
#include "scene3d/vegetation/Plant.h"
#include "scene3d/viewbase/ViewPortSettings.h"
#include "scene3d/viewports/ViewPortDocuments.h"

#include <algorithm>
#include <memory>
#include <numbers>
#include <vector>

G_IMPLEMENT_RTTI(MaterialEditor, PropertiesEditor)
const GMetaClass MaterialEditor::gMetaClass_(&g_hAppModule, MaterialEditor::gTypeInfo_,
                                             "MaterialEditor", &GDefaultBuilder<MaterialEditor>,
                                             &GDefaultDestroyer<MaterialEditor>,
                                             &GObject::gMetaClass_);
const GMetaClass* MaterialEditor::getMetaClass() const
{
    return &gMetaClass_;
}

BEGIN_MESSAGE_MAP(MaterialEditor, PropertiesEditor)
ON_MESSAGE(PropertiesEditor::kSetNewObjectMessage, OnSetNewObject)
ON_MESSAGE(MaterialEditor::kSelectMaterialMessage, OnSelectMaterial)
ON_WM_SHOWWINDOW()
ON_WM_CLOSE()
ON_WM_SIZE()
ON_WM_GETMINMAXINFO()
ON_NOTIFY(LVN_ITEMCHANGED, IDC_ME_MATERIAL_LIST, OnItemchangedMaterialList)
ON_NOTIFY(LVN_BEGINLABELEDIT, IDC_ME_MATERIAL_LIST, OnBeginlabeleditMaterialList)
ON_NOTIFY(LVN_ENDLABELEDIT, IDC_ME_MATERIAL_LIST, OnEndlabeleditMaterialList)
ON_NOTIFY(LVN_BEGINDRAG, IDC_ME_MATERIAL_LIST, OnBegindragMaterialList)
ON_NOTIFY(NM_CUSTOMDRAW, IDC_ME_MATERIAL_LIST, OnCustomDrawMaterialList)
ON_COMMAND_RANGE(2024, 4072, OnProcessContext)
ON_UPDATE_COMMAND_UI_RANGE(2024, 4072, OnUpdateContext)
END_MESSAGE_MAP()

namespace
{
// A function-local static, so it is initialised on first use whatever the order of the static
// objects. The reference lets the constructor, the destructor and Set write it.
MaterialEditor*& Instance()
{
    static MaterialEditor* editor = nullptr;
    return editor;
}

const char kUnnamedMaterial[] = "Material";
constexpr DROPEFFECT kMaterialDragEffects = DROPEFFECT_COPY | DROPEFFECT_MOVE | DROPEFFECT_LINK;

/// The current undo buffer for a scope, back again however it ends.
class CurrentUndoBuffer
{
public:
    // UndoBuffer::Set returns the buffer that was current, and the destructor puts it back, so
    // nested scopes unwind in the right order. A copy would restore twice, which is why copying is
    // deleted.
    explicit CurrentUndoBuffer(UndoBuffer* buffer) : m_before(UndoBuffer::Set(buffer)) {}
    ~CurrentUndoBuffer() { UndoBuffer::Set(m_before); }
    CurrentUndoBuffer(const CurrentUndoBuffer&) = delete;
    CurrentUndoBuffer& operator=(const CurrentUndoBuffer&) = delete;

private:
    UndoBuffer* m_before;
};

/// Suspends the question for missing files for a scope.
class NoFileQuestion
{
public:
    // Installs no question function and remembers the one that was there, so a load inside the
    // scope raises no dialog for a missing file. An early return restores it as well.
    NoFileQuestion() : m_before(GObjectFilePlacement::SetAskUserForFileNameFunction(nullptr)) {}
    ~NoFileQuestion() { GObjectFilePlacement::SetAskUserForFileNameFunction(m_before); }
    NoFileQuestion(const NoFileQuestion&) = delete;
    NoFileQuestion& operator=(const NoFileQuestion&) = delete;

private:
    GObjectFilePlacement::AskFunction m_before;
};

/// An add command for a copy of a material, with its item.
AddRemoveMaterialItemCommand* AddCopyOf(const Shader& material, MaterialSet& set, const char* label)
{
    // The command gets a clone, so the dragged material stays with its owner. A null or empty
    // `label` leaves the clone's own label as it is.
    auto* copy = static_cast<Shader*>(material.clone(true));
    if (label && *label)
        copy->set_label(label);
    auto* command = new AddRemoveMaterialItemCommand(true);
    command->set_object(&set);
    command->set_property(copy);
    command->set_mat_item(new MaterialItem(copy, nullptr));
    return command;
}

/// The material of flora contents worth adding: one with children.
Shader* ContentsMaterial(const FloraContents& contents)
{
    // A material without children counts as empty and gives null, as does a missing one.
    Shader* material = contents.get_material();
    return material && material->getCount() > 0 ? material : nullptr;
}

/// A page control's change or a property added or removed, itself or
/// among its parts: the current material may look different.
bool ChangesMaterial(AbstractCommand& command)
{
    if (dynamic_cast<GeneralControlCommand*>(&command) ||
        dynamic_cast<AddRemovePropertyCommand*>(&command))
        return true;
    // Looks at the direct parts of a composite command, and there only for added or removed
    // properties. A composite that merely groups other commands leaves the preview alone.
    for (int i = 0; i < command.getCount(); ++i)
        if (dynamic_cast<AddRemovePropertyCommand*>(command.at(i)))
            return true;
    return false;
}

/// The editor's refresh after commands of its buffer and of mask 0x80000.
class MaterialEditorRefresh : public CommandRefreshTarget
{
public:
    // The editor is looked up at each call, so this target may stay registered while the instance
    // changes. False means there was no editor to refresh.
    bool refresh(unsigned long mask, AbstractCommand* command) override
    {
        MaterialEditor* editor = MaterialEditor::Get();
        if (!editor)
            return false;
        editor->updateByCommand(mask, command);
        return true;
    }
    bool owns(const AbstractCommand& command) override
    {
        // A command belongs to the editor when it was recorded in the editor's undo buffer. With
        // no editor there is no buffer and nothing is owned.
        UndoBuffer* buffer = MaterialEditor::GetUndoBuffer();
        return buffer && command.getUndoBuffer() == buffer;
    }
};

MaterialEditorRefresh gMaterialEditorRefresh;

// The editor's three tool bars, in place of their placeholders.
const char kTopToolBar[] =
    "METopToolbar;NewMECommand;LoadMECommand;SaveMECommand;0;UndoMECommand;RedoMECommand;0;"
    "ShowPropertiesMECommand;0;MaterialSetMECtrlOwner;CreateMaterialSetMECommand;"
    "DeleteMaterialSetMECommand;0;CreateMaterialMECommand;DeleteMaterialMECommand;"
    "DuplicateMaterialMECommand;";
const char kMiddleToolBar[] =
    "MEMiddleToolbar;PreviewRenderTypeMECtrlOwner;PreviewSampleMECtrlOwner;10;"
    "PreviewBgColorMECtrlOwner;PreviewBgMapMECommand;10;PreviewBackLtMECommand;"
    "PreviewSceneLtMECommand;10;";
const char kUpdateToolBar[] = "MEUpdateToolbar;UpdatePreviewMECommand;AutoUpdatePreviewMECommand;";
// Runs in parallel with kToolBarPlaces: index i gives a bar's string and the control it replaces.
// OnInitDialog relies on index 1 being the middle bar, so a new order has to be carried through in
// all of these places.
const char* const kToolBarStrings[] = {kTopToolBar, kMiddleToolBar, kUpdateToolBar};
const unsigned kToolBarPlaces[] = {IDC_ME_TOP_TOOLBAR, IDC_ME_MIDDLE_TOOLBAR,
                                   IDC_ME_UPDATE_TOOLBAR};
constexpr int kMEButtonWidth = 16, kMEButtonHeight = 15;
/// The middle bar's controls stand closer than the default gap.
constexpr int kMiddleControlGap = 5;

// The images are registered with the same string constants that OnInitDialog passes to
// LoadToolBar, so editing a constant changes both together.
GToolBarIL gMETopToolBarImages(&g_hAppModule, GString(kTopToolBar),
                               GToolBarImages(kMEButtonWidth, kMEButtonHeight, IDB_ME_TOP_TOOLBAR));
GToolBarIL gMEMiddleToolBarImages(&g_hAppModule, GString(kMiddleToolBar),
                                  GToolBarImages(kMEButtonWidth, kMEButtonHeight,
                                                 IDB_ME_MIDDLE_TOOLBAR));
GToolBarIL gMEUpdateToolBarImages(&g_hAppModule, GString(kUpdateToolBar),
                                  GToolBarImages(kMEButtonWidth, kMEButtonHeight,
                                                 IDB_ME_UPDATE_TOOLBAR, IDB_ME_UPDATE_TOOLBAR_HOT));

/// The window's visibility as the main frame's commands reach it.
class MaterialEditorEntry : public ToolWindowEntry
{
public:
    // False also when the editor exists but has no window yet. The entry looks the editor up each
    // time and stores no pointer to it.
    bool is_visible() override
    {
        MaterialEditor* editor = MaterialEditor::Get();
        return editor && editor->GetSafeHwnd() && editor->IsWindowVisible();
    }
    void show() override
    {
        if (MaterialEditor* editor = MaterialEditor::Get(); editor && editor->GetSafeHwnd())
            editor->ShowWindow(SW_SHOW);
    }
    void hide() override
    {
        if (MaterialEditor* editor = MaterialEditor::Get(); editor && editor->GetSafeHwnd())
            editor->ShowWindow(SW_HIDE);
    }
};

/// The main frame's material editor: made with the frame, saved at close.
class MaterialEditorMaker : public FrameEditorMaker
{
public:
    // May be called again: an existing editor object is kept, and an existing window makes the
    // call do nothing. The entry is installed only once the window has been made, so after a
    // failure a later call can try again with the same object.
    void create(CWnd* frame) override
    {
        if (!m_editor)
            m_editor = std::make_unique<MaterialEditor>();
        if (!m_editor->GetSafeHwnd() && m_editor->CreateEditorWindow(frame))
            CMainFrame::ToolWindows::Install(CMainFrame::MaterialEditor, &m_entry);
    }
    void save() override
    {
        if (m_editor)
            m_editor->Save();
    }
    void destroy() override
    {
        // The entry is withdrawn first, and only if it is still this one, so the frame cannot
        // reach a window that is going away. The window is then destroyed while the editor object
        // is still complete, and the object goes last.
        if (CMainFrame::ToolWindows::Get(CMainFrame::MaterialEditor) == &m_entry)
            CMainFrame::ToolWindows::Install(CMainFrame::MaterialEditor, nullptr);
        if (m_editor && m_editor->GetSafeHwnd())
            m_editor->DestroyWindow();
        m_editor.reset();
    }
    CWnd* window() override { return m_editor.get(); }

private:
    std::unique_ptr<MaterialEditor> m_editor;
    MaterialEditorEntry m_entry;
};

// A static object of this type installs the maker while the module's statics are initialised, so
// the main frame reaches the editor through the maker and needs no direct call to it.
struct MaterialEditorAtLoad
{
    MaterialEditorAtLoad() { CMainFrame::MaterialEditorMaker::Install(&maker); }
    ~MaterialEditorAtLoad()
    {
        if (CMainFrame::MaterialEditorMaker::Install(nullptr) != &maker)
            CMainFrame::MaterialEditorMaker::Install(nullptr);
    }
    MaterialEditorMaker maker;
} gMaterialEditorAtLoad;
} // namespace

MaterialEditor::MaterialEditor()
    : PropertiesEditor(IDD_MATERIAL_EDITOR), m_document(new MaterialEditorObject),
      m_undo(new UndoBuffer)
{
    drop_extensions();
    // The scene's property editor stays the main one.
    if (PropertiesEditor::get_editor() == this)
        PropertiesEditor::set_editor(nullptr);
    // The first editor made becomes the instance and registers itself with the host and the
    // command refresh. A second one leaves all three alone.
    if (!Instance())
    {
        Instance() = this;
        MaterialEditorHost::Set(this);
        CommandRefresh::Register(CommandRefresh::MaterialEditor, &gMaterialEditorRefresh);
    }
}

MaterialEditor::~MaterialEditor()
{
    // Undoes what the constructor registered, and each entry only if it still points here, so a
    // replacement set in the meantime survives.
    if (Instance() == this)
    {
        Instance() = nullptr;
        if (MaterialEditorHost::Get() == this)
            MaterialEditorHost::Set(nullptr);
        if (CommandRefresh::Get(CommandRefresh::MaterialEditor) == &gMaterialEditorRefresh)
            CommandRefresh::Register(CommandRefresh::MaterialEditor, nullptr);
    }
    // The tree's handlers may hold the document's materials.
    set_root_handler(nullptr);
    set_current(nullptr, nullptr);
    // Handlers and the current object were dropped just above, so nothing in the tree refers to
    // the document's materials when it is destroyed.
    if (m_document)
        GStreamable::destroy(m_document);
    m_document = nullptr;
    delete m_undo;
    if (m_backgroundMap)
        GStreamable::destroy(m_backgroundMap);
    DestroySampleObjects();
    for (UniformLightSource3D* light : {m_mainLight, m_backLight})
        if (light)
            GStreamable::Destroy(static_cast<Projector_Manager*>(light));
    // The preview window is a child of the list. preview_viewport gives null if it has already
    // gone, so the stored pointer is not used blindly.
    if (PreviewViewPort* port = preview_viewport())
        port->DestroyWindow();
}

MaterialEditor* MaterialEditor::Get()
{
    return Instance();
}

// Returns the editor that was set before. The refresh registration needs no change, because its
// target asks for the instance at each call.
MaterialEditor* MaterialEditor::Set(MaterialEditor* editor)
{
    MaterialEditor* before = Instance();
    Instance() = editor;
    MaterialEditorHost::Set(editor);
    return before;
}

UndoBuffer* MaterialEditor::GetUndoBuffer()
{
    return Instance() ? Instance()->getUndoBuffer() : nullptr;
}

UndoBuffer* MaterialEditor::getUndoBuffer()
{
    return m_undo;
}

// Returns the previous document without destroying it; that is up to the caller. Null or the
// document already in use changes nothing, and then the returned pointer is still the current
// document. Callers therefore compare it with m_document before destroying it. The controls are
// not refilled here, so ResetAllCtrls has to follow.
MaterialEditorObject* MaterialEditor::set_me_object(MaterialEditorObject* object)
{
    MaterialEditorObject* before = m_document;
    if (object && object != before)
    {
        // No node keeps a material of the document that leaves.
        set_current(nullptr, nullptr);
        set_root_handler(nullptr);
        if (handler_tree().GetSafeHwnd())
            handler_tree().DeleteAllItems();
        if (m_list.GetSafeHwnd())
            m_list.DeleteAllItems();
        m_document = object;
    }
    return before;
}

bool MaterialEditor::CreateEditorWindow(CWnd* parent)
{
    return PropertiesEditor::CreateEditorWindow(parent);
}

MaterialSet* MaterialEditor::current_set() const
{
    return m_document ? m_document->getMaterialSets()->getMaterialSet() : nullptr;
}

// ---------------------------------------------------------------- files

bool MaterialEditor::Load()
{
    const GString path = MaterialEditorObject::DefaultFilePath();
    GWaitCursor wait;
    NoFileQuestion noQuestion;
    // The new document is read completely before the current one is touched, so a failed load
    // leaves the editor as it was.
    auto fresh = std::make_unique<MaterialEditorObject>();
    if (!fresh->FileLoad(path, false))
    {
        // One that is there but cannot be read is kept as it is.
        m_defaultUnreadable = GFile(path).exists();
        // release() takes the object away from the unique_ptr, because documents are given up
        // through GStreamable::destroy and not with a plain delete.
        GStreamable::destroy(fresh.release());
        return false;
    }
    m_defaultUnreadable = false;
    MaterialEditorObject* before = set_me_object(fresh.release());
    if (before && before != m_document)
        GStreamable::destroy(before);
    ResetAllCtrls();
    return true;
}

bool MaterialEditor::Save()
{
    // Nothing is written before the first show has tried to load, or when the default file exists
    // but could not be read. In both cases the document in memory does not come from that file,
    // and saving would overwrite its contents.
    if (!m_loaded || m_defaultUnreadable)
        return false;
    return Save(MaterialEditorObject::DefaultFilePath());
}

bool MaterialEditor::Load(const char* path)
{
    GWaitCursor wait;
    NoFileQuestion noQuestion;
    auto fresh = std::make_unique<MaterialEditorObject>();
    if (!fresh->FileLoad(path, true))
    {
        GStreamable::destroy(fresh.release());
        return false;
    }
    // Same swap as for the default file. m_defaultUnreadable keeps its value, since it speaks only
    // of the default path.
    MaterialEditorObject* before = set_me_object(fresh.release());
    if (before && before != m_document)
        GStreamable::destroy(before);
    ResetAllCtrls();
    return true;
}

bool MaterialEditor::Save(const char* path)
{
    GWaitCursor wait;
    return m_document && m_document->FileSave(path);
}

// ---------------------------------------------------------------- controls

void MaterialEditor::ResetAllCtrls()
{
    ResetMaterialSetCombo();
    ResetMaterialList();
    ResetMaterialCtrls();
}

void MaterialEditor::ResetMaterialSetCombo()
{
    AbstractCtrlOwner::UpdateByName(GString("MaterialSetMECtrlOwner"), true);
}

void MaterialEditor::ResetMaterialCtrls()
{
    for (const char* owner :
         {"PreviewSampleMECtrlOwner", "PreviewRenderTypeMECtrlOwner", "PreviewBgColorMECtrlOwner"})
        AbstractCtrlOwner::UpdateByName(GString(owner), false);
    ResetPropertiesTree();
}

GActionToolBarCtrl* MaterialEditor::toolbar(int index) const
{
    // Null for an index out of range and also for a bar that could not be created.
    return index >= 0 && index < kToolBars ? m_bars[index].get() : nullptr;
}

void MaterialEditor::ResetPropertiesTree()
{
    set_new_object(this, true, false);
}

void MaterialEditor::ResetCurrentObject()
{
    if (GEditorHandler* root = get_root_handler())
        root->set_object(this);
}

// Rebuilds all rows from the current set. Each row's item data is the MaterialItem pointer that
// the other list methods read back, so the list has to be rebuilt when items leave the set.
// Without a set it ends up empty.
void MaterialEditor::ResetMaterialList()
{
    if (!m_list.GetSafeHwnd() || !m_document)
        return;
    MaterialSet* set = current_set();
    MaterialItem* current = set ? set->getMaterialItem() : nullptr;
    m_list.SendMessage(WM_SETREDRAW, FALSE, 0);
    m_list.DeleteAllItems();
    // The icon size is applied while the list is empty, so the rows are inserted at the right
    // size.
    if (m_list.getIconSize() != m_document->getIconSize())
        m_list.setIconSize(m_document->getIconSize());
    for (long i = 0; set && i < set->getCount(); ++i)
    {
        MaterialItem* item = set->item(i);
        const GString label = item ? item->getLabel() : GString();
        const int at =
            m_list.InsertItem(int(i), label.isEmpty() ? kUnnamedMaterial : label.c_str(), int(i));
        m_list.SetItemData(at, DWORD_PTR(item));
    }
    for (int i = 0; i < m_list.GetItemCount(); ++i)
    {
        const bool chosen =
            current && reinterpret_cast<MaterialItem*>(m_list.GetItemData(i)) == current;
        // Sets the state on the current row and clears it on the others. Each change of selection
        // raises LVN_ITEMCHANGED, whose handler posts a selection message; the last call of this
        // method removes those messages.
        m_list.SetItemState(i, chosen ? LVIS_SELECTED | LVIS_FOCUSED : 0,
                            LVIS_SELECTED | LVIS_FOCUSED);
        if (chosen)
            m_list.EnsureVisible(i, FALSE);
    }
    m_list.SendMessage(WM_SETREDRAW, TRUE, 0);
    m_list.Invalidate();
    // The selection set here is the document's own: no selection step.
    DropQueuedSelections();
}

void MaterialEditor::UpdateMaterialName(Shader* shader)
{
    if (!m_list.GetSafeHwnd())
        return;
    // Rows are matched by their material pointer. An empty label is shown as "Material", the same
    // fallback the full rebuild uses, and the item itself keeps its empty label.
    const GString label = shader ? shader->get_label() : GString();
    for (int i = 0; i < m_list.GetItemCount(); ++i)
        if (auto* item = reinterpret_cast<MaterialItem*>(m_list.GetItemData(i));
            item && item->material == shader)
            m_list.SetItemText(i, 0, label.isEmpty() ? kUnnamedMaterial : label.c_str());
}

MaterialItem* MaterialEditor::getSelectedMaterialItem(int* index)
{
    // `index` receives -1 when nothing is selected or the list has no window, and the result is
    // then null.
    const int selected = m_list.GetSafeHwnd() ? m_list.GetNextItem(-1, LVNI_SELECTED) : -1;
    if (index)
        *index = selected;
    return selected < 0 ? nullptr : reinterpret_cast<MaterialItem*>(m_list.GetItemData(selected));
}

Shader* MaterialEditor::getSelectedMaterial(int* index)
{
    MaterialItem* item = getSelectedMaterialItem(index);
    return item ? item->material : nullptr;
}

// ---------------------------------------------------------------- previews

namespace
{
/// How each sample kind stands before its view: turned about x, then z
/// (in turns of pi), and the view's height factor.
struct SamplePose
{
    // When false, the sample keeps its own centre and matrix, and the two turns are not used.
    bool centred;
    double xTurn, zTurn;
    double viewFactor;
};
// One row for each sample kind, in kind order; the assertion below catches a missing or extra row.
// Row 1, for example, turns the sample by 0.1 pi, which is 18 degrees, about x and by -18 degrees
// about z, and views it with 1.4 times its mean size.
constexpr SamplePose kSamplePoses[] = {
    {false, 0.0, 0.0, 1.0}, {true, 0.1, -0.1, 1.4}, {false, 0.0, 0.0, 1.0},
    {true, 0.3, 0.2, 1.1},  {true, 0.1, -0.2, 1.0}, {true, 0.3, 0.2, 0.6},
};
static_assert(std::size(kSamplePoses) == PreviewSamples::KindCount);

const Vector3D kMainLightPlace(-2, -2, 2), kBackLightPlace(2, 2, -2);

/// The visibility of every switched-on scene light, given back exactly.
class SceneLightsState
{
public:
    SceneLightsState()
    {
        for (ShadingLight* light : ShadingLight::gList)
            m_lights.emplace_back(light, light->isVisible());
    }
    void restore() const
    {
        // Each light is looked up in the list again, because one may have gone since the snapshot.
        // Its pointer is then only compared and never followed.
        for (const auto& [light, visible] : m_lights)
            if (std::find(ShadingLight::gList.begin(), ShadingLight::gList.end(), light) !=
                ShadingLight::gList.end())
                light->set_visibility(visible ? 1 : 0);
    }

private:
    std::vector<std::pair<ShadingLight*, bool>> m_lights;
};
} // namespace

// Makes one sample and one view for each kind, after freeing those from an earlier call. A kind
// that cannot be made keeps null for both, and its previews are then not rendered.
void MaterialEditor::CreateSampleObjects()
{
    DestroySampleObjects();
    for (int kind = 0; kind < kSampleKinds; ++kind)
    {
        Shader* placeholder = nullptr;
        // Plants are made with a placeholder material. UpdatePreviewWVP puts the item's material
        // in at index 0 of the plant's table for the length of a rendering.
        if (PreviewSamples::IsPlant(kind))
        {
            placeholder = new Shader;
            placeholder->setType(Shader::MaterialShader);
        }
        RenderableObject* sample = PreviewSamples::Make(kind, placeholder);
        // Stored before the view is computed, since look_at_sample finds the sample through this
        // array.
        m_samples[kind] = sample;
        if (!sample)
            continue;
        const SamplePose& pose = kSamplePoses[kind];
        if (pose.centred)
        {
            // The centre is moved to the middle of the box before the matrix is set, so the sample
            // turns about its middle.
            sample->set_center(sample->bounding_box().getCenter());
            sample->set_loc_matr(Matrix3D::rot(Vector3D(1, 0, 0), pose.xTurn * std::numbers::pi) *
                                 Matrix3D::rot(Vector3D(0, 0, 1), pose.zTurn * std::numbers::pi));
        }
        m_views[kind] = look_at_sample(kind);
    }
}

void MaterialEditor::DestroySampleObjects()
{
    for (int kind = 0; kind < kSampleKinds; ++kind)
    {
        if (m_samples[kind])
            GStreamable::Destroy(m_samples[kind]);
        // Cleared at once, so a second call finds nothing left to free.
        m_samples[kind] = nullptr;
        delete m_views[kind];
        m_views[kind] = nullptr;
    }
}

RenderableObject* MaterialEditor::getSampleObject(int kind) const
{
    return kind >= 0 && kind < kSampleKinds ? m_samples[kind] : nullptr;
}

RenderableObject* MaterialEditor::getCurrentSample() const
{
    MaterialItem* item = m_document ? m_document->getCurrentItem() : nullptr;
    return item ? getSampleObject(item->sample) : nullptr;
}

// The caller owns the result. The box is taken after the sample's global transform, so a turned
// sample is framed as it stands. A box of 2 by 4 by 6 has a mean size of 4: the view point lies 4
// units before the centre along negative y, looking along positive y with z up, and a factor of
// 1.4 gives 5.6.
CameraParameters_Info* MaterialEditor::look_at_sample(int kind) const
{
    RenderableObject* sample = getSampleObject(kind);
    if (!sample)
        return nullptr;
    GBox box = sample->bounding_box();
    box.modify(sample->make_global());
    const double size = (box.getXlen() + box.getYlen() + box.getZlen()) / 3.0;
    return new CameraParameters_Info(box.getCenter() - Vector3D(0, size, 0), Vector3D(0, 1, 0),
                                     Vector3D(0, 0, 1), float(kSamplePoses[kind].viewFactor * size),
                                     0.0f);
}

// A repeated call replaces both lights. Their places mirror each other through the origin, so the
// back light comes from the side opposite the main one. They stay switched off except while
// UpdatePreviewWVP renders, so they add nothing to the scene's own views.
void MaterialEditor::CreateLightSources()
{
    const RGB_Color white(255, 255, 255);
    for (UniformLightSource3D** light : {&m_mainLight, &m_backLight})
    {
        if (*light)
            GStreamable::Destroy(static_cast<Projector_Manager*>(*light));
        *light = new UniformLightSource3D(UniformLightSource3D::Parallel,
                                          light == &m_mainLight ? kMainLightPlace : kBackLightPlace,
                                          Vector3D(0, 0, 0), white, 1.0);
        (*light)->powerOn(false);
    }
}

// The port may be deleted along with its window, which leaves m_previewPort dangling. It is
// therefore returned only if the stored handle is still a window and MFC still maps that handle to
// this pointer. The handle test alone would not do, since Windows can reuse handles. The pointer
// is compared here, not followed.
PreviewViewPort* MaterialEditor::preview_viewport() const
{
    if (!m_previewWindow || !::IsWindow(m_previewWindow) ||
        CWnd::FromHandlePermanent(m_previewWindow) != m_previewPort)
        return nullptr;
    return m_previewPort;
}

void MaterialEditor::CreatePreviewWVP()
{
    if (PreviewViewPort* old = preview_viewport())
        old->DestroyWindow();
    // Both fields are cleared before anything can fail, so each early return leaves a consistent
    // "no preview" state.
    m_previewPort = nullptr;
    m_previewWindow = nullptr;
    if (!m_list.GetSafeHwnd())
        return;
    CCreateContext context;
    context.m_pNewViewClass = RUNTIME_CLASS(PreviewViewPort);
    // The view needs the document of the scene, found among the open documents of the native
    // template. If there is none, the context goes without a document.
    if (ViewPortDocuments* documents = ViewPortDocuments::Get())
        if (CDocTemplate* tmpl = documents->native_template())
            for (CDocument* d : tmpl->Documents())
                if (documents->scene_document(d))
                {
                    context.m_pCurrentDoc = d;
                    break;
                }
    auto* port = new PreviewViewPort;
    // Made without WS_VISIBLE: the view stays hidden in the list until a rendering shows it for a
    // moment.
    if (!port->Create(nullptr, nullptr, WS_CHILD, CRect(0, 0, 90, 90), &m_list,
                      IDC_ME_PREVIEW_VIEWPORT, &context))
    {
        // A view whose window never came is not deleted by it.
        delete port;
        return;
    }
    // Called by hand because no frame window creates this view, and it is normally the frame that
    // triggers the initial update.
    port->OnInitialUpdate();
    port->pass_events_to_objects(false);
    port->draw_background_color(true);
    m_previewPort = port;
    m_previewWindow = port->GetSafeHwnd();
}

// Renders one item into `port` and undoes its changes to the lights and the sample. The tests at
// the top return false before anything is altered. Past them there must be no early return, or the
// scene's lights would stay off and the sample would keep a material it does not own.
bool MaterialEditor::UpdatePreviewWVP(WorldViewPort* port, MaterialEditorObject* document,
                                      MaterialItem* item)
{
    RenderableObject* sample = item ? getSampleObject(item->sample) : nullptr;
    if (!sample || !port || !document)
        return false;
    // A plant takes its material from its table, so the item's goes in at index 0 and shifts the
    // others up. Samples without such a table borrow the shader directly. The end of the method
    // reverses whichever of the two was done.
    auto* plant = g_cast<Plant>(sample);
    MaterialsTable* table = plant ? plant->get_materials() : nullptr;
    if (table)
        table->at_insert(0, item->material);
    else
        sample->borrow_shaders(item->material);

    const GFColor ambient = ShadingLight::Ambient();
    // Recorded before the lights are changed, together with the ambient colour above. With scene
    // lighting on, neither is used.
    const SceneLightsState sceneLights;
    const bool ownLights = !item->scene_lighting;
    if (ownLights)
    {
        // Hides the scene's lights so that the document's light colours alone shape the preview.
        // The back light joins in only if the item asks for it.
        ShadingLight::SetAllVisibility(false);
        ShadingLight::Ambient(document->getAmbientColor());
        if (m_mainLight)
        {
            m_mainLight->setLightColor(document->getMainLtColor());
            m_mainLight->powerOn(true);
        }
        if (item->back_light && m_backLight)
        {
            m_backLight->setLightColor(document->getBackLtColor());
            m_backLight->powerOn(true);
        }
    }

    const GPoint& iconSize = document->getIconSize();
    // A resize is spared when the port already has the icon size, and a locked resolution is
    // respected.
    if (!port->resolution_locked() && port->get_resolution() != iconSize)
        port->resize_viewport(iconSize, false);
    G3D_ObjectListToRender list;
    list.insert(sample);
    port->set_rendering_list(list);
    // The stored view frames the sample the same way each time; looking at the object is the
    // fallback for a kind without one.
    if (const CameraParameters_Info* view = m_views[item->sample])
        port->new_viewport_parameters(*view);
    else
        port->look_at_object(sample, false, false);

    if (item->checkerboard)
    {
        // The checkerboard is made anew only when the icon size has changed. The port receives a
        // copy, so deleting its background later does not touch the cached m_backgroundMap.
        PixelMap* background = port->get_background_map();
        if (!background || background->get_width() != iconSize.x ||
            background->get_height() != iconSize.y)
        {
            if (!m_backgroundMap || m_backgroundMap->get_width() != iconSize.x ||
                m_backgroundMap->get_height() != iconSize.y)
                CreateBackgroundMap(iconSize);
            port->set_background_map(new PixelMap(*m_backgroundMap));
        }
    }
    else if (port->get_background_map())
        port->delete_background_map();
    port->draw_background_map(item->checkerboard);
    port->draw_background_color(true);
    port->set_background_color(item->background);

    // Both tests rely on the numeric order of the render types: those above DraftPreview use the
    // A-buffer, those above Preview use anti-aliasing.
    port->UseABuffer(item->render_type > MaterialItem::DraftPreview);
    port->UseAntiAliasing(item->render_type > MaterialItem::Preview);
    port->set_renderer_type(RendererType::SoftwarePixel);
    if (port->GetSafeHwnd())
    {
        // SendMessage returns after the redraw request has been handled, and wait_rendering then
        // holds until the picture is done. Without that wait the lights and the material would be
        // put back while the rendering still reads them. SW_SHOWNA shows the window without
        // activating it.
        port->SendMessage(WorldViewPort::kRedrawMessage, 0, 0);
        port->ShowWindow(SW_SHOWNA);
        port->wait_rendering();
        port->ShowWindow(SW_HIDE);
    }

    if (ownLights)
    {
        // The editor's own lights go off before the scene's visibility and ambient colour come
        // back, so the two sets are not lit together.
        for (UniformLightSource3D* light : {m_mainLight, m_backLight})
            if (light)
                light->powerOn(false);
        sceneLights.restore();
        ShadingLight::Ambient(ambient);
    }
    if (table)
        table->at_remove(0);
    else
        sample->borrow_shaders(nullptr);
    // An empty list, so that the port keeps no pointer to the sample between previews.
    port->set_rendering_list(G3D_ObjectListToRender());
    return true;
}

// Renders the current item's picture into its map and redraws its row. `force` overrides only the
// automatic update setting: a missing item, a material of another type or a rendering in progress
// still ends the call.
void MaterialEditor::UpdateCurrentMap(bool force)
{
    MaterialItem* item = m_document ? m_document->getCurrentItem() : nullptr;
    if (!item || !item->material || item->material->getType() != Shader::MaterialShader)
        return;
    if (!force && !m_document->getAutoUpdate())
        return;
    // The scene's lights are never changed under a running rendering.
    if (ViewPortSettings::RenderingRunning())
        return;
    const GPoint& size = m_document->getIconSize();
    // The map has to match the icon size. After a change of that size the old one is destroyed and
    // an empty one of the new size takes its place.
    if (!item->map || item->map->get_width() != size.x || item->map->get_height() != size.y)
    {
        if (item->map)
            GStreamable::destroy(item->map);
        item->map = new PixelMap(int(size.x), int(size.y), AbstractImage::RGB);
    }
    // The port is made when first needed and again if its window has gone. If that fails, `port`
    // is null and UpdatePreviewWVP returns false.
    if (!preview_viewport())
        CreatePreviewWVP();
    PreviewViewPort* port = preview_viewport();
    int index = -1;
    for (int i = 0; i < (m_list.GetSafeHwnd() ? m_list.GetItemCount() : 0); ++i)
        if (reinterpret_cast<MaterialItem*>(m_list.GetItemData(i)) == item)
            index = i;
    CRect icon;
    // The hidden port is laid over the item's icon, so the rendering appears in place when it is
    // shown. If the row is not found, it stays where it was.
    if (port && index >= 0 && m_list.GetIconRect(index, icon))
        port->SetWindowPos(nullptr, icon.left, icon.top, icon.Width(), icon.Height(),
                           SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOREDRAW);
    // Paints what is pending now, because the rendering below keeps this thread waiting.
    if (GetSafeHwnd())
        UpdateWindow();
    if (!UpdatePreviewWVP(port, m_document, item))
        return;
    // Without a picture from the port the material draws its own representation into the map.
    if (PixelMap* picture = port->get_picture(false))
        item->map->copy(*picture);
    else
        item->material->represent(*item->map, 50.0f);
    if (index >= 0)
        m_list.RedrawItems(index, index);
}

// Fills the map white and blackens the cells whose column and row are both even or both odd. At 90
// by 90 a cell is 18 wide: pixel (0, 0) lies in cell 0, 0 and turns black, (18, 0) lies in cell 1,
// 0 and stays white. At 92 the last two columns and rows stay white. A side below five gives cells
// of size 0; the loop bounds are then 0 too, so the divisions are never reached.
void MaterialEditor::CreateBackgroundMap(const GPoint& size)
{
    constexpr int kCheckerCells = 5;
    const RGB_Color white(255, 255, 255), black(0, 0, 0);
    if (m_backgroundMap)
        GStreamable::destroy(m_backgroundMap);
    const int width = std::max(0, static_cast<int>(size.x));
    const int height = std::max(0, static_cast<int>(size.y));
    m_backgroundMap = new PixelMap(width, height, AbstractImage::RGB);
    m_backgroundMap->full_fill(white);
    const int cellWidth = width / kCheckerCells, cellHeight = height / kCheckerCells;
    for (int y = 0; y < cellHeight * kCheckerCells; ++y)
        for (int x = 0; x < cellWidth * kCheckerCells; ++x)
            if ((x / cellWidth) % 2 == (y / cellHeight) % 2)
                m_backgroundMap->set_pixel(x, y, black);
}

// ---------------------------------------------------------------- drops

bool MaterialEditor::addMaterials(GObject* object)
{
    // Finds the object's class by trying casts one after another and runs the matching command
    // with the editor's undo buffer as the current one. False means the object was not taken or
    // its command failed.
    if (!object || !m_document)
        return false;
    CurrentUndoBuffer current(getUndoBuffer());
    if (auto* document = g_cast<MaterialEditorObject>(object))
    {
        // A dropped document goes in as a clone through the command for a new document, so the
        // source keeps its own.
        auto* command = new NewMECommand;
        command->set_editor_object(static_cast<MaterialEditorObject*>(document->clone(true)));
        return command->Do();
    }
    if (auto* set = g_cast<MaterialSet>(object))
    {
        auto* command = new AddRemoveMaterialSetCommand(true);
        command->set_object(m_document->getMaterialSets());
        command->set_property(static_cast<MaterialSet*>(set->clone(true)));
        return command->Do();
    }
    // The kinds below add single materials and need a current set to receive them. A document or a
    // whole set, handled above, does not.
    MaterialSet* target = current_set();
    if (!target)
        return false;
    if (auto* material = g_cast<Shader>(object))
    {
        if (material->getType() != Shader::MaterialShader)
            return false;
        return AddCopyOf(*material, *target, nullptr)->Do();
    }
    if (auto* contents = g_cast<FloraContents>(object))
    {
        Shader* material = contents->get_material();
        if (!material)
            return false;
        return AddCopyOf(*material, *target, contents->get_name().c_str())->Do();
    }
    if (auto* area = g_cast<Area>(object))
    {
        // The commands are collected first and then run as parts of one step, so one undo takes
        // back all materials of the area. Contents without a usable material are passed over, and
        // if none remains no step is made.
        std::vector<AddRemoveMaterialItemCommand*> adds;
        for (long i = 0; i < area->get_contents_count(); ++i)
            if (auto* contents = g_cast<FloraContents>(area->get_contents(int(i))))
                if (Shader* material = ContentsMaterial(*contents))
                    adds.push_back(AddCopyOf(*material, *target, contents->get_name().c_str()));
        if (adds.empty())
            return false;
        auto* step = new GeneralCommand;
        // The mask makes updateByCommand rebuild all controls after the step, which the new rows
        // in the list need.
        step->setUndoBuffer(getUndoBuffer());
        step->set_mask(GeneralCommand::MaterialEditor);
        for (AddRemoveMaterialItemCommand* add : adds)
            step->insert(add);
        return step->Do();
    }
    return false;
}

DROPEFFECT MaterialEditor::OnDragEnter(COleDataObject* data, DWORD keyState, CPoint point)
{
    return OnDragOver(data, keyState, point);
}

DROPEFFECT MaterialEditor::OnDragOver(COleDataObject* data, DWORD, CPoint)
{
    // No mover means the data was not dragged from this program's own objects. Drags that started
    // in the editor or its list are refused, so a material cannot be dropped back where it came
    // from.
    GMover* mover = GMover::GetMover(data);
    if (!mover || mover->get_sender() == this || mover->get_sender() == &m_list)
        return DROPEFFECT_NONE;
    const bool setCurrent = current_set() != nullptr;
    for (DraggedObjectsIterator it(data); it; ++it)
    {
        if (it.isKindOf(&MaterialEditorObject::gMetaClass_))
            return DROPEFFECT_COPY;
        if (it.isKindOf(&MaterialSet::gMetaClass_) && m_document)
            return DROPEFFECT_COPY;
        if (setCurrent &&
            (it.isKindOf(&FloraContents::gMetaClass_) || it.isKindOf(&Area::gMetaClass_)))
            return DROPEFFECT_COPY;
        // The class alone does not settle it for a shader: the object itself is fetched because
        // only materials are accepted, the same test addMaterials makes.
        if (setCurrent && it.isKindOf(&Shader::gMetaClass_))
            if (auto* shader = g_cast<Shader>(it.get(false)))
                if (shader->getType() == Shader::MaterialShader)
                    return DROPEFFECT_COPY;
    }
    return DROPEFFECT_NONE;
}

BOOL MaterialEditor::OnDrop(COleDataObject* data, DROPEFFECT, CPoint point)
{
    // Asks the same question as during the drag, so the drop is refused wherever the cursor showed
    // no effect.
    if (OnDragOver(data, 0, point) == DROPEFFECT_NONE)
        return FALSE;
    CurrentUndoBuffer current(getUndoBuffer());
    // The first object that can be added ends the drop; those after it are not added.
    for (DraggedObjectsIterator it(data); it; ++it)
        if (addMaterials(it.get(false)))
            return TRUE;
    return FALSE;
}

// ---------------------------------------------------------------- commands

void MaterialEditor::updateByCommand(unsigned long mask, AbstractCommand* command)
{
    // Such commands can change sets or items, so the list's pointers may be out of date and
    // everything is rebuilt, with no further update by the base class.
    if (mask & GeneralCommand::MaterialEditor)
    {
        ResetAllCtrls();
        return;
    }
    // Commands of the scene do not reach the editor's own document.
    if (!command || command->getUndoBuffer() != m_undo)
        return;
    // Passes false, so with automatic updating off the old picture stays until an update is
    // forced.
    if (ChangesMaterial(*command))
        UpdateCurrentMap(false);
    PropertiesEditor::updateByCommand(mask, command);
}

// Deliberately empty: a caption passed in here has no effect on this window's title.
void MaterialEditor::set_caption(const char*) {}

void MaterialEditor::reset_object()
{
    set_new_object(this, true, false);
}

// The editor itself is the object shown in its tree. Null and `this` both lead to that, and any
// other object is ignored. Drawing of the tree is off during the change to avoid flicker.
void MaterialEditor::set_new_object(GObject* object, bool reset, bool now)
{
    if (object && object != this)
        return;
    if (handler_tree().GetSafeHwnd())
        handler_tree().SendMessage(WM_SETREDRAW, FALSE, 0);
    PropertiesEditor::set_new_object(this, reset, now);
    if (handler_tree().GetSafeHwnd())
        handler_tree().SendMessage(WM_SETREDRAW, TRUE, 0);
}

LRESULT MaterialEditor::OnSetNewObject(WPARAM wp, LPARAM lp)
{
    // The base class does its part first. The root handler is then pointed at the editor again, so
    // that the tree reads the current item's values, and the tree is repainted.
    PropertiesEditor::OnSetNewObject(wp, lp);
    ResetCurrentObject();
    if (handler_tree().GetSafeHwnd())
        handler_tree().Invalidate();
    return 0;
}

// Removes the selection messages still queued for this window. PeekMessage does the work in the
// condition, so the loop body is empty; other messages stay in the queue.
void MaterialEditor::DropQueuedSelections()
{
    MSG msg;
    while (GetSafeHwnd() &&
           ::PeekMessage(&msg, m_hWnd, kSelectMaterialMessage, kSelectMaterialMessage, PM_REMOVE))
    {
    }
}

// Moving the selection raises one notice for the row that loses it and one for the row that gains
// it, so two messages can be queued. The rest are dropped and the list is read as it stands now,
// which turns one click into one step.
LRESULT MaterialEditor::OnSelectMaterial(WPARAM, LPARAM)
{
    DropQueuedSelections();
    MaterialSet* set = current_set();
    if (!set)
        return 0;
    int index = -1;
    Shader* selected = getSelectedMaterial(&index);
    // Nothing to record if the set already has this material, as after a click on the selected
    // row.
    if (set->getMaterial() == selected)
        return 0;
    // Read before the index changes, since undo needs it. Going from row 0 to row 2 records 0 as
    // the previous index and 2 as the new one; an empty selection records -1.
    const int previous = set->getMaterialIndex();
    set->setMaterialIndex(selected ? int(set->v_index_of(selected)) : -1);
    ResetMaterialCtrls();
    CurrentUndoBuffer current(getUndoBuffer());
    auto* step = new SelectMECommand(true);
    step->set_prev_index(previous);
    step->set_index(set->getMaterialIndex());
    step->Do();
    return 0;
}

void MaterialEditor::OnProcessContext(UINT id)
{
    PreProcessContext(id);
    if (ContextManager* manager = ContextManager::Get())
    {
        // Commands started from the tool bars or menus find the editor's buffer as the current
        // one, so their undo steps do not mix with those of the scene.
        CurrentUndoBuffer current(getUndoBuffer());
        manager->ProcessCommand(id);
    }
}

void MaterialEditor::OnUpdateContext(CCmdUI* ui)
{
    if (ContextManager* manager = ContextManager::Get())
        manager->UpdateCommand(ui);
}

// ---------------------------------------------------------------- window

void MaterialEditor::DoDataExchange(CDataExchange* dx)
{
    PropertiesEditor::DoDataExchange(dx);
    // Data exchange may run many times, but the list control may be attached only once.
    if (!m_list.GetSafeHwnd())
        DDX_Control(dx, IDC_ME_MATERIAL_LIST, m_list);
}

BOOL MaterialEditor::OnInitDialog()
{
    PropertiesEditor::OnInitDialog();
    if (HICON icon = ::LoadIconA(g_hAppModule, MAKEINTRESOURCE(IDR_MAINFRAME)))
    {
        SetIcon(icon, TRUE);
        SetIcon(icon, FALSE);
    }
    CRect window;
    GetWindowRect(&window);
    // The size from the template becomes the smallest size and the fixed width in OnGetMinMaxInfo,
    // and the start value for the height differences in OnSize.
    m_initialWidth = m_currentWidth = window.Width();
    m_initialHeight = m_currentHeight = window.Height();
    // Set once the sizes are known. Size messages that arrive earlier, while the dialog is being
    // created, are thereby ignored.
    m_initialised = true;
    CreateSampleObjects();
    CreateLightSources();
    for (int i = 0; i < kToolBars; ++i)
    {
        auto bar = std::make_unique<GActionToolBarCtrl>();
        // A bar that cannot be made leaves its slot empty, and the others are still created.
        if (!bar->Create(this, kToolBarPlaces[i]))
            continue;
        bar->DisableButtonWhenNoHandler(TRUE);
        (*bar)->setSizes(SIZE{kMEButtonWidth, kMEButtonHeight},
                         SIZE{kMEButtonWidth, kMEButtonHeight});
        if (i == 1)
            bar->getActionLoader()->setControlGap(kMiddleControlGap);
        (*bar)->LoadToolBar(g_hAppModule, GString(kToolBarStrings[i]), 0);
        bar->SentMessagesTo(this);
        m_bars[i] = std::move(bar);
    }
    Register(this);
    set_new_object(this, true, false);
    ResetMaterialSetCombo();
    ResetMaterialList();
    return TRUE;
}

BOOL MaterialEditor::PreTranslateMessage(MSG* msg)
{
    // Calls GDialog's version directly, so message handling that PropertiesEditor may add does not
    // apply to this window.
    return GDialog::PreTranslateMessage(msg);
}

void MaterialEditor::OnShowWindow(BOOL show, UINT status)
{
    if (show && !m_loaded)
    {
        // Set before the load and whatever its outcome, so the default file is tried only once. It
        // also allows Save() from now on.
        m_loaded = true;
        if (!Load())
        {
            // A first set with a first material, not to be undone.
            CurrentUndoBuffer current(getUndoBuffer());
            auto* start = new GeneralCommand;
            start->SetEnableUndo(false);
            start->setUndoBuffer(getUndoBuffer());
            // The set has to come before the material, which needs a current set to go into.
            start->insert(new CreateMaterialSetMECommand);
            start->insert(new CreateMaterialMECommand);
            start->Do();
        }
    }
    PropertiesEditor::OnShowWindow(show, status);
}

void MaterialEditor::OnClose()
{
    OnOK();
}

// Closing only hides the window. The document, the undo steps and the previews live on, and the
// next show does not load again.
void MaterialEditor::OnOK()
{
    ShowWindow(SW_HIDE);
}

void MaterialEditor::OnGetMinMaxInfo(MINMAXINFO* info)
{
    PropertiesEditor::OnGetMinMaxInfo(info);
    if (!m_initialised || !info)
        return;
    // The smallest and largest width are the same, so the window can grow only in height.
    info->ptMinTrackSize = POINT{m_initialWidth, m_initialHeight};
    info->ptMaxTrackSize.x = m_initialWidth;
}

void MaterialEditor::OnSize(UINT type, int cx, int cy)
{
    GDialog::OnSize(type, cx, cy);
    // A minimised window is skipped, so m_currentHeight keeps the last real height and restoring
    // the window does not shift the controls.
    if (type == SIZE_MINIMIZED || !m_initialised)
        return;
    CRect window;
    GetWindowRect(&window);
    // The change since the last size message. Growing from 600 to 640 gives 40: the list becomes
    // 40 taller and the other controls move down by 40.
    const int dy = window.Height() - m_currentHeight;
    m_currentWidth = window.Width();
    m_currentHeight = window.Height();
    if (dy != 0)
        move_children(dy);
}

void MaterialEditor::move_children(int dy)
{
    CWnd* top = GetDlgItem(IDC_ME_TOP_TOOLBAR);
    for (CWnd* child = GetWindow(GW_CHILD); child; child = child->GetWindow(GW_HWNDNEXT))
    {
        // The top bar keeps its place. The list is stretched by `dy`, the remaining direct
        // children are moved by it, and the page area below follows, so that property pages open
        // in the right place.
        if (child == top || child->GetParent() != this)
            continue;
        CRect r;
        child->GetWindowRect(&r);
        ScreenToClient(&r);
        if (child == &m_list)
            child->SetWindowPos(nullptr, 0, 0, r.Width(), r.Height() + dy,
                                SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        else
            child->SetWindowPos(nullptr, r.left, r.top + dy, 0, 0,
                                SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    page_area().OffsetRect(0, dy);
}

// ---------------------------------------------------------------- list

void MaterialEditor::OnItemchangedMaterialList(NMHDR* notice, LRESULT* result)
{
    *result = 0;
    auto* change = reinterpret_cast<NMLISTVIEW*>(notice);
    // Changes of focus alone are ignored. The message is posted and not sent, so the list finishes
    // its own change before the selection is read.
    if ((change->uOldState & LVIS_SELECTED) != (change->uNewState & LVIS_SELECTED))
        PostMessage(kSelectMaterialMessage, 0, 0);
}

void MaterialEditor::OnBeginlabeleditMaterialList(NMHDR* notice, LRESULT* result)
{
    *result = 0;
    auto* info = reinterpret_cast<NMLVDISPINFO*>(notice);
    auto* item = reinterpret_cast<MaterialItem*>(m_list.GetItemData(info->item.iItem));
    // The edit field starts with the item's real label. An unnamed item shown as "Material"
    // therefore starts with an empty field.
    if (CEdit* edit = m_list.GetEditControl(); edit && item)
        edit->SetWindowText(item->getLabel().c_str());
}

// The result stays 0, so the control does not take over the typed text by itself;
// UpdateMaterialName writes it once it is accepted. A null text means the user cancelled, and an
// unchanged label needs nothing.
void MaterialEditor::OnEndlabeleditMaterialList(NMHDR* notice, LRESULT* result)
{
    *result = 0;
    auto* info = reinterpret_cast<NMLVDISPINFO*>(notice);
    const int index = info->item.iItem;
    auto* item = index >= 0 ? reinterpret_cast<MaterialItem*>(m_list.GetItemData(index)) : nullptr;
    const char* text = info->item.pszText;
    if (!item || !text || item->getLabel() == text)
        return;
    MaterialSet* set = current_set();
    // An empty name counts as taken. The item itself is left out of the comparison, so only other
    // items of the set can block a name.
    bool taken = *text == '\0';
    for (long i = 0; set && i < set->getCount() && !taken; ++i)
        taken = set->item(i) != item && set->item(i)->getLabel() == text;
    if (taken)
    {
        // The label stays; the user edits it again.
        m_list.SetFocus();
        // Posted, because the list is still ending the current edit when this notice arrives.
        m_list.PostMessage(LVM_EDITLABELA, WPARAM(index), 0);
        return;
    }
    item->setLabel(text);
    UpdateMaterialName(item->material);
    ResetPropertiesTree();
}

void MaterialEditor::OnBegindragMaterialList(NMHDR* notice, LRESULT* result)
{
    *result = 0;
    auto* start = reinterpret_cast<NMLISTVIEW*>(notice);
    auto* item = reinterpret_cast<MaterialItem*>(m_list.GetItemData(start->iItem));
    // An empty material has nothing to give and is not dragged.
    if (!item || !item->material || item->material->getCount() == 0)
        return;
    // The editor is named as the sender, which is how OnDragOver recognises its own drags and
    // refuses them.
    GMover mover(this);
    auto* dragged = new StreamableDraggedObject(item->material);
    mover.add_dragged_object(dragged);
    mover.do_dragdrop(kMaterialDragEffects);
}

void MaterialEditor::OnCustomDrawMaterialList(NMHDR* notice, LRESULT* result)
{
    auto* draw = reinterpret_cast<NMLVCUSTOMDRAW*>(notice);
    // Answering CDRF_NOTIFYITEMDRAW here is what makes the list ask again for each item. At that
    // second stage DrawItem paints the row, and CDRF_SKIPDEFAULT keeps the control from painting
    // over it.
    if (draw->nmcd.dwDrawStage == CDDS_PREPAINT)
    {
        *result = CDRF_NOTIFYITEMDRAW;
        return;
    }
    if (draw->nmcd.dwDrawStage == CDDS_ITEMPREPAINT)
    {
        m_list.DrawItem(CDC::FromHandle(draw->nmcd.hdc), int(draw->nmcd.dwItemSpec));
        *result = CDRF_SKIPDEFAULT;
        return;
    }
    *result = CDRF_DODEFAULT;
}
