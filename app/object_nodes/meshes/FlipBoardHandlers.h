// The nodes of a flip board: the board with its manipulator (no pivot
// page), its type and size, the picture made from the view port or an
// object, the picture loaded from files, and the conversion between the
// board's own picture and a texture among its shaders. Every change is an
// undoable step (the page controls' commands or FlipBoardCommands.h).
//
// A flip board's node (`app/object_nodes/meshes/FlipBoardHandlers.h`) gives every board a material
// root shader, replaces the manipulator with one without pivot page, and adds "Type and Size",
// "Create Map", "Load Map" and "Map Conversion". Their changes are the flip-board commands
// (`app/object_nodes/meshes/FlipBoardCommands.h`):.
#pragma once

#include "app/controls/TablePages.h"
#include "app/editor/GEditorHandler.h"
#include "app/editor/PEPage.h"
#include "app/module/Forward.h"
#include "app/object_nodes/ObjectHandlers.h"
#include "app/shader_nodes/TextureHandlers.h"
#include "app/viewports/ManipulatorHandlers.h"
#include "gui/dialogs/GPixelMapView.h"
#include "gui/responders/GWndDropTarget.h"
#include "scene3d/module/Forward.h"

class GMover;

class GFlipBoardEditorHandler : public RenderableColorObjectHandler
{
public:
    /// A board without shaders gets a material root shader.
    void set_object(GObject* object) override;
    /// The base's nodes with the board's manipulator, then the four pages.
    void collect_subnodes(GEditorHandlerCollection& children) override;
    G_DECLARE_META()
};

/// The manipulator of a board: no pivot page.
class GFlipBoardManipulatorHandler : public ManipulatorHandler
{
public:
    void set_object(GObject* object) override;
    void collect_subnodes(GEditorHandlerCollection& children) override;
    G_DECLARE_META()
};

/// Dialog 14186.
class FlipBoardParameterPage : public TablePEPage
{
    DECLARE_DYNAMIC(FlipBoardParameterPage)
    DECLARE_MESSAGE_MAP()
public:
    explicit FlipBoardParameterPage(CWnd* parent);
    static PageTable& Table();
    static PEPage* Make(CWnd* parent);

    FlipBoard* board = nullptr;
    /// Widens the board to the first view port's proportions, one step.
    void OnLikeViewport();
};

class GFlipBoardParameterHandler : public GEditorHandler, public PageTableBinder
{
public:
    const PageTable& page_table() const override;
    const std::vector<PageBinding>& bindings() const override;
    PEPage* get_editor(CWnd* parent) override;
    /// Orientation and flags; then the board's centre again. The size is
    /// never read back.
    int get_data(PEPage& page) override;
    void set_data(PEPage& page) override;
    void set_object(GObject* object) override;
    G_DECLARE_META()
};

/// Dialog 14183: the board's picture, made from the view port or an object
/// (also one dropped on the page).
class FlipBoardStaticMapPage : public PEPage, public GWndDropTarget
{
    DECLARE_DYNAMIC(FlipBoardStaticMapPage)
    DECLARE_MESSAGE_MAP()
public:
    explicit FlipBoardStaticMapPage(CWnd* parent);
    ~FlipBoardStaticMapPage() override;

    FlipBoard* board = nullptr;

    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;
    /// The picture fitted into the page below the buttons.
    void refresh_preview();
    void OnFromViewport();
    void OnFromObject();

    /// Refused for a drag of this page or without a scene object.
    DROPEFFECT accepts(const GMover* mover) const;
    /// The first renderable scene object becomes the picture, as one step;
    /// false, with nothing changed, when none qualifies.
    bool drop(const GMover* mover);

    DROPEFFECT OnDragEnter(COleDataObject* data, DWORD keyState, CPoint point) override;
    DROPEFFECT OnDragOver(COleDataObject* data, DWORD keyState, CPoint point) override;
    BOOL OnDrop(COleDataObject* data, DROPEFFECT effect, CPoint point) override;

    GPixelMapView& view() { return m_view; }

private:
    GPixelMapView m_view;
};

class GFlipBoardStaticMapHandler : public GEditorHandler
{
public:
    PEPage* get_editor(CWnd* parent) override;
    int get_data(PEPage& page) override;
    void set_data(PEPage& page) override;
    void set_object(GObject* object) override;
    G_DECLARE_META()
};

/// The picture loaded from files, with its alpha switches.
class GFlipBoardAnimatedMapHandler : public GEditorHandler
{
public:
    PEPage* get_editor(CWnd* parent) override;
    /// The picture, its alpha flags, and a looping or linear interpolator
    /// of the board's picture track by "Loop".
    int get_data(PEPage& page) override;
    void set_data(PEPage& page) override;
    void set_object(GObject* object) override;
    /// The file name marks and keys the picture track.
    void map_controls_to_tracks(PEPage& page) override;
    G_DECLARE_META()
};

/// Dialog 15001.
class MapTypeConversionPage : public PEPage
{
    DECLARE_DYNAMIC(MapTypeConversionPage)
    DECLARE_MESSAGE_MAP()
public:
    MapTypeConversionPage(MapTypeConversionHandler* handler, CWnd* parent);
    void DoDataExchange(CDataExchange* dx) override;
    void OnToTexture();
    void OnToInherent();

private:
    MapTypeConversionHandler* m_handler;
};

class MapTypeConversionHandler : public GEditorHandler
{
public:
    PEPage* get_editor(CWnd* parent) override;
    int get_data(PEPage& page) override;
    void set_data(PEPage& page) override;
    void set_object(GObject* object) override;
    /// The board, when it has shaders.
    FlipBoard* board() const;
    /// Runs the conversion and rebuilds the board's nodes.
    void convert(bool toTexture);
    G_DECLARE_META()
};
