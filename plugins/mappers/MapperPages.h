// The pages of the mapping shaders and of the UV modifier shader in the
// property editor.
//
// The mapping shaders' page (dialog 102) edits the centre mode, the
// direction and the shift, the edits bound to the two tracks. The UV
// modifier shader's page (dialog 101) edits its projection, follows its
// two check boxes in what it enables, forgets the captured view when the
// frame is edited by hand, copies the projection from the first view port
// ("Set UV Mapping") and opens a view port along it ("Get Mapping View").
// It finds its mesh through the line on a mesh whose area holds the
// shader: the nearest handler above whose object is such a line. Both
// pages refuse a direction of length zero.
//
// The pages (`MapperPages.h`): `MapperHandler` and its three subclasses edit the mapping shaders on
// page 102 (direction and shift bound to their tracks); `UVModifierShaderHandler` (Copy/Paste menu)
// edits the UV shader on page 101, enabling by its two check boxes, deleting the captured view when
// the frame is edited by hand, and through the line on a mesh above it "Set UV Mapping" (the first
// view port's projection) and "Get Mapping View"; a zero direction is refused on both pages.
// `mapper_pages_app` shows dialog 14069, page 101 and extrude's page on an Xvfb screen
// (`mappers-parametric-dialog.png`, `mappers-uv-page.png`, `extrude-page.png`); a rendering on
// three threads shows the checker placed by the three mapping shaders and extrude's raised disc
// (`mappers-mapping.png`).
#pragma once

#include "app/controls/PageControls.h"
#include "app/editor/GEditorHandler.h"
#include "app/editor/PEPage.h"

class RenderableObject;
class UVModifierShaderHandler;
class WorldViewPort;

class MapperPage : public PEPage
{
public:
    explicit MapperPage(CWnd* parent);

    /// -1 until filled: no button checked.
    int m_center_mode = -1;
    double m_dir[3] = {0.0, 0.0, 1.0};
    double m_shift[3] = {0.0, 0.0, 0.0};

    GNumEditCtrl& dir_edit(int i) { return m_dirEdits[i]; }
    GNumEditCtrl& shift_edit(int i) { return m_shiftEdits[i]; }

protected:
    void DoDataExchange(CDataExchange* dx) override;

private:
    GNumEditCtrl m_dirEdits[3], m_shiftEdits[3];
};

/// The handler of every mapping shader's page.
class MapperHandler : public GEditorHandler
{
public:
    PEPage* get_editor(CWnd* parent) override;
    /// The centre mode, the shift and the normalised direction; 0 for
    /// another page or object, a refused entry or a zero direction.
    int get_data(PEPage& page) override;
    void set_data(PEPage& page) override;
    /// The direction edits to the direction track, the shift edits to the
    /// shift track.
    void map_controls_to_tracks(PEPage& page) override;
    G_DECLARE_META()
};

class PlanarMapHandler : public MapperHandler
{
public:
    G_DECLARE_META()
};

class CylinderMapHandler : public MapperHandler
{
public:
    G_DECLARE_META()
};

class SphericalMapHandler : public MapperHandler
{
public:
    G_DECLARE_META()
};

class UVModifierShaderPage : public PEPage
{
public:
    UVModifierShaderPage(UVModifierShaderHandler& handler, CWnd* parent);

    int m_use_st_coord = 0;
    int m_use_curr_viewport = 0;
    /// -1 until filled.
    int m_mapping_type = -1;
    double m_dir[3] = {0.0, 0.0, 1.0};
    double m_center[3] = {0.0, 0.0, 0.0};

    /// Enables the controls by the two check boxes as they stand.
    void follow_checks();

protected:
    void DoDataExchange(CDataExchange* dx) override;
    void OnFrameEdited();
    void OnSetUVMapping();
    void OnGetMappingView();
    DECLARE_MESSAGE_MAP()

private:
    UVModifierShaderHandler& m_handler;
    GNumEditCtrl m_dirEdits[3], m_centerEdits[3];
};

class UVModifierShaderHandler : public CopyPasteHandler
{
public:
    PEPage* get_editor(CWnd* parent) override;
    /// The two flags, the type, the normalised direction and the centre;
    /// 0 for another page or object, a refused entry or a zero direction.
    int get_data(PEPage& page) override;
    /// Fills the controls and enables them by the two check boxes.
    void set_data(PEPage& page) override;
    /// Keeps only UV modifier shaders; another object leaves it as it was.
    void set_object(GObject* object) override;

    /// The mesh of the line on a mesh nearest above; null without one.
    RenderableObject* find_mesh() const;
    /// Applies the page, then takes the projection from the first view
    /// port: its axis through the point nearest the mesh's box centre, the
    /// view's size and axes and the view itself. False when the page is
    /// refused or the shader, the mesh or the view port is missing.
    bool set_uv_mapping(PEPage& page);
    /// Opens a view port along the projection on the mesh; null without.
    WorldViewPort* get_mapping_view();

    G_DECLARE_META()
};
