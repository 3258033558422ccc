// The material editor: the one floating window in which the user keeps a
// private library of materials, grouped in named sets, outside the scene.
// It is a property editor of its own document and its own undo buffer: the
// list shows the current set's materials, the tree the current material's
// handlers and the editor's settings node. Drops of documents, sets,
// materials, flora contents and areas add to the document undoably, under
// the editor's buffer. The document lives from run to run in the default
// file, read when the window is first shown and written when the main
// window closes; a default file that could not be read is never written
// over. Messages 1228 (rebuild the tree) and 1229 (the list's selection
// changed) coalesce.
//
// `MaterialEditor` is the one floating window of a private library of materials: a
// `PropertiesEditor` on dialog 14768 whose tree shows the current material's handlers and the
// settings node (`MERootHandler`), over the list of the current set (`CMaterialListCtrl`, list
// 10007, drawn by the editor through the list view's custom drawing).
//
// The material editor window (`MaterialEditor`, a property editor on its own document and undo
// buffer: the list, label edits, drops, the default file, the sizing) and its entry on the main
// frame.
#pragma once

#include "app/editor/PropertiesEditor.h"
#include "app/materials/MaterialEditorCommands.h"
#include "app/materials/MaterialListCtrl.h"
#include "app/module/Forward.h"
#include "gui/responders/GWndDropTarget.h"
#include "scene3d/module/Forward.h"

#include <memory>

class GPoint;
class PixelMap;
struct CameraParameters_Info;

class MaterialEditor : public PropertiesEditor, public GWndDropTarget, public MaterialEditorHost
{
public:
    /// On dialog 14768; the first editor made is the instance.
    MaterialEditor();
    ~MaterialEditor() override;

    static MaterialEditor* Get();
    /// Replaces the instance; answers the one before.
    static MaterialEditor* Set(MaterialEditor* editor);
    /// The instance's buffer; null without an instance.
    static UndoBuffer* GetUndoBuffer();

    UndoBuffer* getUndoBuffer() override;
    MaterialEditorObject* get_me_object() override { return m_document; }
    MaterialEditorObject* set_me_object(MaterialEditorObject* object) override;
    CMaterialListCtrl& material_list() { return m_list; }

    /// The default file without messages: false when it is missing or
    /// cannot be read (the document is then left as it was).
    bool Load();
    /// Writes the default file, only once the window was shown in this run
    /// and never over a default file that could not be read.
    bool Save();
    bool Load(const char* path);
    bool Save(const char* path) override;
    bool was_loaded() const { return m_loaded; }

    void ResetAllCtrls();
    /// Refills the set boxes.
    void ResetMaterialSetCombo();
    /// Updates the preview boxes and the colour button, then the tree.
    void ResetMaterialCtrls();
    /// The top, middle and update tool bars (0 to 2); null before the
    /// window or when one could not be made.
    GActionToolBarCtrl* toolbar(int index) const;
    void ResetPropertiesTree();
    /// Gives the tree's root the editor as its object.
    void ResetCurrentObject();
    void ResetMaterialList();
    /// Every item of the material gets its label ("Material" when empty).
    void UpdateMaterialName(Shader* shader) override;
    MaterialItem* getSelectedMaterialItem(int* index = nullptr);
    Shader* getSelectedMaterial(int* index = nullptr);
    /// Renders the current material's icon when `force` or auto-update
    /// asks; never while a view port renders (the icon keeps its picture).
    void UpdateCurrentMap(bool force) override;
    /// Replaces the checkerboard of the previews' background: 5 x 5 cells,
    /// black where column and row are both even or both odd, white beyond.
    void CreateBackgroundMap(const GPoint& size);
    PixelMap* getBackgroundMap() const { return m_backgroundMap; }

    /// The six samples in kind order, each with its view.
    void CreateSampleObjects();
    void DestroySampleObjects();
    /// Null for a kind outside 0 to 5.
    RenderableObject* getSampleObject(int kind) const;
    /// The sample of the current material's kind; null without one.
    RenderableObject* getCurrentSample() const;
    /// A new view of the sample from the front (owned by the caller): a
    /// parallel view whose height is the mean edge of the sample's box
    /// times the kind's factor; null without the sample.
    CameraParameters_Info* look_at_sample(int kind) const;
    /// The main and the back light: white, parallel, switched off.
    void CreateLightSources();
    UniformLightSource3D* main_light() const { return m_mainLight; }
    UniformLightSource3D* back_light() const { return m_backLight; }
    /// A new hidden preview view port in the list (id 121).
    void CreatePreviewWVP();
    /// Null once its window is gone.
    PreviewViewPort* preview_viewport() const;
    /// Renders the item's material on its sample in the view port, lit by
    /// the editor's lights or the scene's; every scene light's visibility
    /// and the ambient colour are as before afterwards. False when the
    /// item's kind has no sample.
    bool UpdatePreviewWVP(WorldViewPort* port, MaterialEditorObject* document, MaterialItem* item);
    /// Adds what a dropped object carries, undoably; whether it added.
    bool addMaterials(GObject* object);

    void updateByCommand(unsigned long mask, AbstractCommand* command) override;
    /// The title stays "Material Editor".
    void set_caption(const char* text) override;
    void reset_object() override;
    /// Only the editor itself (or null) is shown.
    void set_new_object(GObject* object, bool reset, bool now) override;

    /// The window as a child of `parent`, hidden.
    bool CreateEditorWindow(CWnd* parent);

    static const UINT kSelectMaterialMessage = 1229;
    LRESULT OnSetNewObject(WPARAM = 0, LPARAM = 0);
    LRESULT OnSelectMaterial(WPARAM = 0, LPARAM = 0);

    DROPEFFECT OnDragEnter(COleDataObject* data, DWORD keyState, CPoint point) override;
    DROPEFFECT OnDragOver(COleDataObject* data, DWORD keyState, CPoint point) override;
    BOOL OnDrop(COleDataObject* data, DROPEFFECT effect, CPoint point) override;

    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;
    BOOL PreTranslateMessage(MSG* msg) override;
    void OnShowWindow(BOOL show, UINT status);
    void OnClose();
    void OnOK() override;
    void OnSize(UINT type, int cx, int cy);
    void OnGetMinMaxInfo(MINMAXINFO* info);
    void OnItemchangedMaterialList(NMHDR* notice, LRESULT* result);
    void OnBeginlabeleditMaterialList(NMHDR* notice, LRESULT* result);
    void OnEndlabeleditMaterialList(NMHDR* notice, LRESULT* result);
    void OnBegindragMaterialList(NMHDR* notice, LRESULT* result);
    void OnCustomDrawMaterialList(NMHDR* notice, LRESULT* result);
    void OnProcessContext(UINT id);
    void OnUpdateContext(CCmdUI* ui);

    G_DECLARE_META()
    DECLARE_MESSAGE_MAP()

protected:
    /// The editor lays out its children itself (OnSize).
    void layout(int, int) override {}

private:
    MaterialSet* current_set() const;
    /// Moves every child but the top tool bar place and the list down by
    /// `dy`; the list grows by it.
    void move_children(int dy);
    /// Removes the queued 1229 messages.
    void DropQueuedSelections();

    CMaterialListCtrl m_list;
    MaterialEditorObject* m_document = nullptr;
    int m_initialWidth = 0, m_initialHeight = 0;
    int m_currentWidth = 0, m_currentHeight = 0;
    bool m_initialised = false;
    bool m_loaded = false;
    /// The default file existed but could not be read in this run.
    bool m_defaultUnreadable = false;
    UndoBuffer* m_undo = nullptr;
    PixelMap* m_backgroundMap = nullptr;
    static constexpr int kToolBars = 3;
    std::unique_ptr<GActionToolBarCtrl> m_bars[kToolBars];
    static constexpr int kSampleKinds = 6;
    RenderableObject* m_samples[kSampleKinds] = {};
    CameraParameters_Info* m_views[kSampleKinds] = {};
    UniformLightSource3D* m_mainLight = nullptr;
    UniformLightSource3D* m_backLight = nullptr;
    /// A child window of the list; it deletes itself with its window.
    PreviewViewPort* m_previewPort = nullptr;
    HWND m_previewWindow = nullptr;
};
