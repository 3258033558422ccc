// The vista point's nodes:
//
//   handler                    page
//   VistaPointHandler          none; moves and turns about the vertical only
//     VPRenderingOutputHandler "Rendering Output" (14074): the round view's file,
//                              renderer and active sector; "Render!"
//     VPProjectionHandler      "Projection & View" (14076): sectors, size, focal distance
//     VPNewCameraHandler       "Make Camera" (14078): a camera for the active sector
//     VPRoadTemplateHandler    "Road Template" (14080): the scene's vista points
//
// A change of the active sector or of the sector count redraws the view
// ports, which draw the vista point with it.
#pragma once

#include "app/controls/PageControls.h"
#include "app/editor/PEPage.h"
#include "app/object_nodes/ObjectHandlers.h"
#include "app/shader_nodes/ShaderHandlers.h"
#include "base/CallBack.h"
#include "gui/dialogs/GNumEdit.h"
#include "scene3d/module/Forward.h"

class VistaPointHandler : public ManipulatableColorObjectHandler
{
public:
    void set_object(GObject* object) override;
    /// The common nodes, then the four pages.
    void collect_subnodes(GEditorHandlerCollection& children) override;
    TessinVistaPoint* vista_point() const;
    /// Moving along the three axes and turning about the vertical.
    static constexpr uint16_t kModifications = 0x27;
    /// The view ports' manipulator of the object (the caller's).
    Manipulator* make_manipulator(G3D_Object* object);
    G_DECLARE_META()

protected:
    Manipulator* construct_Manip(G3D_Object* object) override;
};

/// The base of the four pages' handlers: a vista point or nothing.
class VPPageHandler : public ShaderPropertyEditorHandler
{
public:
    void set_object(GObject* object) override;
    TessinVistaPoint* vista_point() const;
    G_DECLARE_META()
};

class VPRenderingOutputHandler : public VPPageHandler
{
public:
    PEPage* get_editor(CWnd* parent) override;
    int get_data(PEPage& page) override;
    void set_data(PEPage& page) override;
    G_DECLARE_META()
};

class VPProjectionHandler : public VPPageHandler
{
public:
    PEPage* get_editor(CWnd* parent) override;
    int get_data(PEPage& page) override;
    void set_data(PEPage& page) override;
    G_DECLARE_META()
};

class VPNewCameraHandler : public VPPageHandler
{
public:
    PEPage* get_editor(CWnd* parent) override;
    int get_data(PEPage& page) override;
    void set_data(PEPage& page) override;
    G_DECLARE_META()
};

class VPRoadTemplateHandler : public VPPageHandler
{
public:
    PEPage* get_editor(CWnd* parent) override;
    int get_data(PEPage& page) override;
    /// Every vista point of the scene, "==>" before the edited one.
    void set_data(PEPage& page) override;
    G_DECLARE_META()
};

/// Dialog 14074.
class VPRenderingOutputPage : public PEPage
{
    DECLARE_MESSAGE_MAP()
public:
    /// The rows of the renderer box: renderer type and quality.
    struct Renderer
    {
        const char* text;
        int32_t type, quality;
    };
    static const Renderer kRenderers[7];
    /// The row of a renderer type and quality (0 for any other).
    static int RowOf(int32_t type, int32_t quality);

    VPRenderingOutputPage(VPRenderingOutputHandler* handler, CWnd* parent);
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;
    /// Renders the round view; shows it in the application's picture
    /// viewer when asked to and it was written.
    void OnRender();
    /// The picture-file chooser, the choice one undoable step.
    void OnChooseFile();
    void OnViewportDisplay();
    void OnAntialiasing();

    int antialias = 0, supersampling = 0;
    CString output_file;
    int cylinder = 0, replace = 0, display = 0, active_sector = 0, renderer = 0;
    /// The upper bound of the active sector (1-based).
    int sectors = 100;

private:
    GCheckBoxCtrl m_antialias, m_cylinder, m_replace, m_display;
    GNumEditCtrl m_sector, m_supersampling;
    GComboBoxCtrl m_renderer;
    VPRenderingOutputHandler* m_handler;
};

/// Dialog 14076.
class VPProjectionPage : public PEPage
{
    DECLARE_MESSAGE_MAP()
public:
    explicit VPProjectionPage(CWnd* parent);
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;
    void OnHScroll(UINT code, UINT position, CScrollBar* bar);
    /// The sector count and angle from the slider, shown at once.
    void slider_update();
    GSliderCtrl& slider() { return m_slider; }

    GDouble focal, angle;
    unsigned sectors = 0, picture_height = 0, sector_width = 0;

private:
    GNumEditCtrl m_focal, m_height, m_width;
    GSliderCtrl m_slider;
    CEdit m_sectorsShown, m_angleShown;
};

/// Dialog 14078.
class VPNewCameraPage : public PEPage
{
    DECLARE_MESSAGE_MAP()
public:
    VPNewCameraPage(VPNewCameraHandler* handler, CWnd* parent);
    void DoDataExchange(CDataExchange* dx) override;
    /// A camera and its target for the active sector, one undo step;
    /// nothing when the active sector is none of the sectors.
    void OnNewCamera();

    unsigned height = 0, width = 0, sector = 1;
    unsigned sectors = 100;

private:
    VPNewCameraHandler* m_handler;
    GNumEditCtrl m_sector, m_width, m_height;
};

/// Dialog 14080; follows vista points as they come and go.
class VPRoadTemplatePage : public PEPage
{
    DECLARE_MESSAGE_MAP()
public:
    VPRoadTemplatePage(VPRoadTemplateHandler* handler, CWnd* parent);
    ~VPRoadTemplatePage() override;
    void DoDataExchange(CDataExchange* dx) override;
    /// A road template towards the selected vista point.
    void OnCreateTemplate();
    GListBoxCtrl& list() { return m_list; }
    /// The list filled again, once a vista point's change is done.
    LRESULT OnVistaPointsChanged(WPARAM, LPARAM);
    static constexpr UINT kRefreshMessage = WM_USER + 177;

private:
    static void VistaPointsChanged(GCallBackReason reason, void* info, void* data);

    VPRoadTemplateHandler* m_handler;
    GListBoxCtrl m_list;
};
