// The landscape's node and its settings node.
//
//   handler                        object    children after its base's
//   ZMatrixEditorHandler           ZMatrix   settings, one node per mesh shader
//   ZMatrixSettingsEditorHandler   ZMatrix   -
//
// The landscape's tool bar and its commands start classes that plug-ins
// register by name: "MakeSkinCommand" and "AreaCreationContext"; without
// them the commands do nothing and the area command is greyed.
#pragma once

#include "app/handlers/ObjectHandlers.h"

class ZMatrix;

class ZMatrixEditorHandler : public ManipulatableColorObjectHandler
{
public:
    /// The landscape tool bar (57351).
    void load_toolbar(GToolBarLoader& loader) override;
    void set_object(GObject* object) override;
    /// Landscapes only: the common nodes, the settings, then every mesh
    /// shader of the shader root.
    void collect_subnodes(GEditorHandlerCollection& children) override;

    void OnMakeSkin();
    void OnClear();
    void OnSmooth();
    void OnCreateArea();
    void OnUpdateMakeSkin(CCmdUI* ui);
    /// Clear and smooth: landscapes of 2^n + 1 points per side.
    void OnUpdateSmooth(CCmdUI* ui);
    void OnUpdateCreateArea(CCmdUI* ui);

    G_DECLARE_META()
    DECLARE_MESSAGE_MAP()

private:
    ZMatrix* terrain() const;
    /// A landscape of 2^n + 1 points per side.
    ZMatrix* square_terrain() const;
};

/// Grid size, draw options and lines detail, on dialog 14040.
class ZMatrixSettingsEditorHandler : public GEditorHandler
{
public:
    PEPage* get_editor(CWnd* parent) override;
    /// Copy and paste (14029).
    unsigned get_menu_idr() override;
    int get_data(PEPage& page) override;
    void set_data(PEPage& page) override;
    void map_controls_to_tracks(PEPage& page) override;
    G_DECLARE_META()

private:
    ZMatrix* terrain() const;
};
