// The object places of object-set contents: the list of the objects the
// contents scatter, their removal, drops of new objects from the library,
// "Draw as flipboards", the scattered objects turned into scene objects,
// and their export through a scene exporter.
//
// The object list of object-set contents (`ObjectListEditorHandler`, `ObjectListPEPage` 14165): one
// line per place ("(?) " before a missing one), Delete as one step, Select All, "Draw as
// flipboards" (off while a place holds a flip board), drops from the library (the first objects of
// empty contents give them their picture), the scattered objects gathered from the garden of the
// area's line on its mesh, put into the scene with the line hidden, or exported through every
// `G3D_Exporter` whose first pattern matches the chosen file's extension in letter case; a child of
// the renderable-object contents' node of the nature editors, made by class name, after the cast
// shadow.
#pragma once

#include "app/controls/PageControls.h"
#include "app/editor/PEPage.h"
#include "app/shader_nodes/ShaderHandlers.h"
#include "base/CallBack.h"
#include "base/GFile.h"
#include "gui/responders/GWndDropTarget.h"
#include "scene3d/module/Forward.h"

class GMover;

/// The node of the contents' object list (menu 14029).
class ObjectListEditorHandler : public ShaderPropertyEditorHandler
{
public:
    /// Keeps object-set contents only.
    void set_object(GObject* object) override;
    /// The object-list page (dialog 14165).
    PEPage* get_editor(CWnd* parent) override;
    /// The page takes the contents' class and flip-board switch and lists
    /// the places, then the controls are loaded.
    void set_data(PEPage& page) override;
    /// The flip-board switch into the contents; tree contents left with no
    /// places under a parent node lose their materials.
    int get_data(PEPage& page) override;
    /// Under the contents' node the preview shows the first selected
    /// line's object, and the command goes on to that node; elsewhere it
    /// stops here.
    BOOL OnPePreview(UINT id);

    ObjectSetContents* contents() const;

    G_DECLARE_META()
    DECLARE_MESSAGE_MAP()
};

/// Dialog 14165.
class ObjectListPEPage : public PEPage, public GWndDropTarget
{
    DECLARE_DYNAMIC(ObjectListPEPage)
    DECLARE_MESSAGE_MAP()
public:
    ObjectListPEPage(ObjectListEditorHandler* handler, CWnd* parent);
    ~ObjectListPEPage() override;

    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;
    INT_PTR OnToolHitTest(CPoint point, TOOLINFOA* info) const override;

    /// One line per place, "(?) " before the places that do not exist.
    void refresh_list();
    /// Every button needs a place; "Draw as flipboards" no flip board.
    void refresh_buttons();

    void OnDelete();
    void OnSelectAll();
    void OnSceneObjects();
    void OnExport();

    DROPEFFECT OnDragOver(COleDataObject* data, DWORD keyState, CPoint point) override;
    BOOL OnDrop(COleDataObject* data, DROPEFFECT effect, CPoint point) override;
    /// Copy when some dragged entry with a place suits the contents.
    DROPEFFECT query_drop(GMover& mover);
    /// The suitable entries into the contents; true when they gained
    /// places. The first objects of empty contents give them their picture.
    bool drop(GMover& mover);

    /// The objects the contents place on the mesh of their area's line, and
    /// that line last when asked; false (and nothing in `objects`) unless
    /// there are two entries or more.
    bool gather(G3D_Object_List& objects, bool withLine);

    /// Asks for the file to export to: the filter, first folder and
    /// default extension; false when cancelled. Tests put their own here.
    static bool (*ChooseExportFile)(const char* filter, const char* folder, const char* extension,
                                    GFile& file);

    const GMetaClass* m_contentsClass = nullptr;
    int m_drawAsFlipboards = 0;

private:
    ObjectSetContents* alive_contents() const;
    static void OnAreaContents(GCallBackReason reason, void* info, void* data);
    BOOL OnToolTipText(UINT id, NMHDR* notice, LRESULT* result);

    TGPointer<ObjectListEditorHandler> m_handlerRef;
    ObjectListEditorHandler* m_handler;
    bool m_busy = false;
    CListBox m_list;
    GCheckBoxCtrl m_flipboards;
    CString m_tip;
};
