// The node of a mesh shader, the shader that applies the contents of a
// terrain's painted areas: its page chooses how terrains draw their map in
// skeleton mode and at which resolution, saves and loads the map picture
// and area lists, and opens the "Contents Viewer". The node hides or shows
// all areas at once, deletes an area as one undo step and keeps the viewer
// on the area current in the property editor. load_area_editor is the one
// place where the viewer is opened, pointed elsewhere or replaced.
#pragma once

#include "app/controls/PageControls.h"
#include "app/editor/PEPage.h"
#include "app/module/Forward.h"
#include "app/shader_nodes/ShaderHandlers.h"
#include "gui/dialogs/GNumEdit.h"
#include "scene3d/module/Forward.h"

/// Dialog 14018.
class MeshShaderDialog : public PEPage
{
    DECLARE_MESSAGE_MAP()
public:
    /// The map resolution's range and first value.
    static constexpr double kMinResolution = 64, kMaxResolution = 2048, kFirstResolution = 256;

    MeshShaderDialog(MeshShader* shader, CWnd* parent);
    ~MeshShaderDialog() override;

    GDouble resolution = kFirstResolution;
    int scheme = -1; ///< the radio index: the colour scheme + 1

    void DoDataExchange(CDataExchange* dx) override;
    void OnContentsViewer();
    void OnSaveAreas();
    void OnLoadAreas();
    void OnSaveMap();
    void OnLoadMap();

private:
    MeshShader* m_shader;
    GRadioButtonCtrl m_none, m_height, m_grey, m_phong;
    GNumEditCtrl m_resolutionEdit;
};

class MeshShaderEditorHandler : public ShaderEditorHandler
{
public:
    MeshShaderEditorHandler();
    ~MeshShaderEditorHandler() override;

    MeshShader* shader() const;

    PEPage* get_editor(CWnd* parent) override;
    /// Keeps a mesh shader; one of a terrain in the scene points the open
    /// viewer at its areas.
    void set_object(GObject* object) override;
    int get_data(PEPage& page) override;
    void set_data(PEPage& page) override;
    unsigned get_menu_idr() override;
    /// The areas, only for a terrain outside the scene (those of a
    /// terrain in the scene are in the viewer).
    void collect_subnodes(GEditorHandlerCollection& children) override;
    /// -2 without areas, -1 while one is shown, 2 when all are hidden.
    int turn_off(int mode) override;

    void update_contents_list_view();
    Area* get_current_area();
    ContentsList* get_contents_list();
    static CAreaEditorWindow* get_areaeditor();
    /// Opens (`open`), points elsewhere or replaces the viewer for the
    /// shader's behaviour; see the class comment.
    static void load_area_editor(MeshShader* shader, bool open);

    void OnHideAllAreas();
    void OnUpdateHideAllAreas(CCmdUI* ui);
    void OnSelectionChanged();
    void OnDeleteArea();
    void OnUpdateDeleteArea(CCmdUI* ui);

    G_DECLARE_META()
    DECLARE_MESSAGE_MAP()
};
