// The material editor's nodes: the root of the editor's own tree (the
// current material's handlers and the settings node), a whole document as
// an object (its list page, then one node per set), a set (one node per
// material) and the settings page (preview size, lighting colours).
#pragma once

#include "app/controls/PageControls.h"
#include "app/editor/GEditorHandler.h"
#include "app/editor/PEPage.h"
#include "app/module/Forward.h"
#include "app/shader_nodes/Material3DSPages.h"
#include "gui/dialogs/GNumEdit.h"
#include "image/Colors.h"
#include "platform/mfc/afxctrl.h"

/// Dialog 15006: the preview size (20 to 400) and the three light colours.
class MaterialEditorSettingsPage : public PEPage
{
public:
    explicit MaterialEditorSettingsPage(CWnd* parent);
    void DoDataExchange(CDataExchange* dx) override;

    static constexpr int kMinPreviewSize = 20;
    static constexpr int kMaxPreviewSize = 400;

    GDouble m_previewSize{90.0};
    RGB_Color m_ambient, m_mainLight, m_backLight;
    GNumEditCtrl m_sizeEdit;
    GColorButtonCtrl m_ambientButton, m_mainLightButton, m_backLightButton;
};

class MERootHandler : public GEditorHandler
{
public:
    /// `root`: the tree's root (as the class builder makes it), else the
    /// settings node.
    explicit MERootHandler(bool root = true);
    ~MERootHandler() override;

    void collect_subnodes(GEditorHandlerCollection& children) override;
    PEPage* get_editor(CWnd* parent) override;
    int get_data(PEPage& page) override;
    void set_data(PEPage& page) override;
    void catchdrag(GMover& mover) override;
    GEditorHandler* candrop(DraggedObjectsIterator& dragged) override;
    int catchdrop(const GMover* mover) override;
    bool is_root() const { return m_root; }

    G_DECLARE_META()

private:
    bool m_root;
};

class MEObjectHandler : public GEditorHandler
{
public:
    void set_object(GObject* object) override;
    void collect_subnodes(GEditorHandlerCollection& children) override;
    G_DECLARE_META()
};

class MEObjectEditorHandler : public GEditorHandler
{
public:
    void set_object(GObject* object) override;
    PEPage* get_editor(CWnd* parent) override;
    void set_data(PEPage& page) override;
    void catchdrag(GMover& mover) override;
    G_DECLARE_META()
};

class MaterialSetEditorHandler : public GEditorHandler
{
public:
    void set_object(GObject* object) override;
    void collect_subnodes(GEditorHandlerCollection& children) override;
    PEPage* get_editor(CWnd* parent) override;
    void modify_caption(CString& caption) override;
    void set_data(PEPage& page) override;
    void catchdrag(GMover& mover) override;
    G_DECLARE_META()
};
