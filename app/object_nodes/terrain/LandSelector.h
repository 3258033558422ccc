// The node "Landscapes to Align With" of a road template line: every land
// of the scene in a list, the chosen ones being those the line's roads
// align with. A click in the list is the framework's undoable list command,
// which applies the page.
#pragma once

#include "app/controls/PageControls.h"
#include "app/editor/GEditorHandler.h"
#include "app/editor/PEPage.h"
#include "app/object_nodes/LandsCollection.h"
#include "scene3d/module/Forward.h"

class LandSelectorHandler : public GEditorHandler
{
public:
    /// Keeps road template lines only.
    void set_object(GObject* object) override;
    PEPage* get_editor(CWnd* parent) override;
    /// The chosen lands still in the scene, kept by the line in reverse
    /// list order.
    int get_data(PEPage& page) override;
    /// Every land of the scene, the line's own selected.
    void set_data(PEPage& page) override;
    RoadTemplateLine* line() const;
    G_DECLARE_META()
};

/// Dialog 14088.
class LandsSelectorDialog : public PEPage, public LandsCollectionRepresentation
{
public:
    LandsSelectorDialog(LandSelectorHandler* handler, CWnd* parent);
    CListBox* get_list_box() override { return &m_lands; }
    GEditorHandler* get_handler() override { return m_owner.get(); }
    void DoDataExchange(CDataExchange* dx) override;

private:
    TGPointer<GEditorHandler> m_owner;
    GListBoxCtrl m_lands;
};
