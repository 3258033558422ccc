// The landing page: an object's height above the zero level, which the user
// types, and its height above the chosen lands, which the page computes
// from the highest of them under the object.
#pragma once

#include "app/controls/PageControls.h"
#include "app/editor/PEPage.h"
#include "app/object_nodes/LandsCollection.h"
#include "gui/dialogs/GNumEdit.h"
#include "scene3d/module/Forward.h"

class LandingHandlerDlg : public PEPage, public LandsCollectionRepresentation
{
    DECLARE_MESSAGE_MAP()
public:
    /// The range of the typed height.
    static constexpr double kMinHeight = -10000;
    static constexpr double kMaxHeight = 10000;

    /// A page on the landing dialog that the caller creates.
    LandingHandlerDlg(GEditorHandler* handler, CWnd* parent);
    ~LandingHandlerDlg() override;

    CListBox* get_list_box() override { return &m_lands; }
    /// The owning handler while it exists.
    GEditorHandler* get_handler() override;
    /// The handler's object, else its parent handler's, when it is a scene
    /// object.
    G3D_Object* get_object();
    /// The object's Z less the highest surface of the chosen lands under it
    /// (0 where none covers it); 0 without an object.
    double get_height_above_surface();
    /// Refills the lands and shows the height computed again.
    void update_all() override;
    void OnSelchangeLandscapesList();

    GDouble height_above_zero = 0;
    double height_above_surface = 0;

protected:
    void DoDataExchange(CDataExchange* dx) override;
    void PostNcDestroy() override;

private:
    TGPointer<GEditorHandler> m_owner;
    GListBoxCtrl m_lands;
    CStatic m_label;
    GNumEditCtrl m_height;
    CEdit m_result;
};
