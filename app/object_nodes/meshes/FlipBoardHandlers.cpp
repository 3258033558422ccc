/*
 * Connects a FlipBoard in the scene with its nodes in the editor tree and the dialogs behind them.
 * The main node builds the child nodes and passes the board to those that have pages; such a node
 * creates its page in get_editor, fills it in set_data and writes it back in get_data. Page
 * buttons take a shorter path: they run a command on the board at once, without waiting for the
 * page to be applied. Pages and nodes share the board through plain pointers, which are null when
 * the edited object is no FlipBoard, so the button handlers test for that first.
 */
#include "app/object_nodes/meshes/FlipBoardHandlers.h"

#include "app/AppModule.h"
#include "app/AppResource.h"
#include "app/object_nodes/meshes/FlipBoardCommands.h"
#include "app/pages/ImageLocationPage.h"
#include "app/viewports/PivotPages.h"
#include "base/GSUSInfo.h"
#include "gui/GLongTask.h"
#include "gui/responders/GMover.h"
#include "image/PixelMap.h"
#include "image/PixelMapSequence.h"
#include "image/PixelMapTools.h"
#include "scene3d/meshes/flipboards/FlipBoard.h"
#include "scene3d/shaders/TextureShader.h"
#include "scene3d/viewports/WorldViewPort.h"

#include <cmath>

// The second argument names the parent in the meta-class chain that isKindOf follows. Keep it
// equal to the C++ base: FirstChildOf finds nodes through this chain, so a wrong parent would hide
// a node from it.
G_IMPLEMENT_META(GFlipBoardEditorHandler, RenderableColorObjectHandler, &g_hAppModule)
G_IMPLEMENT_META(GFlipBoardManipulatorHandler, ManipulatorHandler, &g_hAppModule)
G_IMPLEMENT_META(GFlipBoardParameterHandler, GEditorHandler, &g_hAppModule)
G_IMPLEMENT_META(GFlipBoardStaticMapHandler, GEditorHandler, &g_hAppModule)
G_IMPLEMENT_META(GFlipBoardAnimatedMapHandler, GEditorHandler, &g_hAppModule)
G_IMPLEMENT_META(MapTypeConversionHandler, GEditorHandler, &g_hAppModule)

namespace
{
// The constructor of this file-scope object does the registration, pairing the handler class with
// FlipBoard. No other code here names the object, yet removing it would drop the pairing.
const GEditorRegistrator gFlipBoardEditor(&GFlipBoardEditorHandler::gMetaClass_,
                                          &FlipBoard::gMetaClass_);

// Gives null for an object of another class. The set_object methods below rely on that: an
// unsuitable object leaves the node with no object rather than with one of the wrong type.
FlipBoard* Board(GObject* object)
{
    return g_cast<FlipBoard>(object);
}

/// The first child of the class (and its derived ones), or -1.
long FirstChildOf(GEditorHandlerCollection& children, const GMetaClass& cls)
{
    // Empty slots are skipped and the first match wins, so with matches at 2 and 5 the result is
    // 2. The callers use the index at once, because a later insert or removal could shift it.
    for (long i = 0; i < children.getCount(); ++i)
        if (children.at(i) && children.at(i)->getMetaClass()->isKindOf(&cls))
            return i;
    return -1;
}

template <class Node> void AddPage(GEditorHandlerCollection& children, GObject* object)
{
    // The object is set before the insert, so the collection receives a node that already knows
    // its board. Nothing here deletes the node afterwards.
    auto* node = new Node;
    node->set_object(object);
    children.insert(node);
}

/// Gap between the group of buttons and the picture, in pixels.
constexpr int kPreviewGap = 3;
} // namespace

// ---- GFlipBoardEditorHandler -------------------------------------------------------------------

void GFlipBoardEditorHandler::set_object(GObject* object)
{
    FlipBoard* board = Board(object);
    RenderableColorObjectHandler::set_object(board);
    // Tested on each call, but a board that already has a shader root keeps it.
    // MapTypeConversionHandler::board() gives null without a root, so the conversion page depends
    // on this step.
    if (board && !board->get_shaders())
        board->new_shaders(new Shader(Shader::MaterialShader), true);
}

void GFlipBoardEditorHandler::collect_subnodes(GEditorHandlerCollection& children)
{
    // Without a board no node is added, not even those of the base.
    if (!Board(get_object()))
        return;
    RenderableColorObjectHandler::collect_subnodes(children);
    // The swap keeps the index, so the new manipulator stands where the base put its own. The old
    // node leaves the collection before it is deleted, or the collection would hold a dangling
    // pointer. With no manipulator among the children the result is -1 and the swap is skipped.
    const long at = FirstChildOf(children, ManipulatorHandler::gMetaClass_);
    if (at >= 0)
    {
        GEditorHandler* old = children.at(at);
        children.at_remove(at);
        delete old;
        children.at_insert(at, new GFlipBoardManipulatorHandler);
    }
    AddPage<GFlipBoardParameterHandler>(children, get_object());
    AddPage<GFlipBoardStaticMapHandler>(children, get_object());
    AddPage<GFlipBoardAnimatedMapHandler>(children, get_object());
    AddPage<MapTypeConversionHandler>(children, get_object());
}

// ---- GFlipBoardManipulatorHandler --------------------------------------------------------------

void GFlipBoardManipulatorHandler::set_object(GObject* object)
{
    ManipulatorHandler::set_object(object);
}

void GFlipBoardManipulatorHandler::collect_subnodes(GEditorHandlerCollection& children)
{
    // The base has to run first, since the node to drop is one that it adds. Its other nodes stay
    // as they are.
    ManipulatorHandler::collect_subnodes(children);
    const long at = FirstChildOf(children, SetCenterHandler::gMetaClass_);
    if (at < 0)
        return;
    GEditorHandler* pivot = children.at(at);
    children.at_remove(at);
    delete pivot;
}

// ---- FlipBoardParameterPage --------------------------------------------------------------------

namespace
{
// The rows tie dialog controls to the page values that value_of finds by control id. The bindings
// of GFlipBoardParameterHandler use the same ids, so a control added here also needs a binding
// there to be filled from the board.
const PageTable kFlipBoardParameterTable{"FlipBoardParameterPage",
                                         IDD_FLIP_BOARD_PARAMETERS,
                                         {{PageField::Radio, IDC_FB_CONSTANT_Z},
                                          {PageField::Check, IDC_FB_APPLY_SHADERS},
                                          {PageField::Check, IDC_FB_FILTER},
                                          {PageField::Number, IDC_FB_HEIGHT},
                                          {PageField::Number, IDC_FB_WIDTH}},
                                         {}};
} // namespace

IMPLEMENT_DYNAMIC(FlipBoardParameterPage, TablePEPage)

BEGIN_MESSAGE_MAP(FlipBoardParameterPage, TablePEPage)
ON_BN_CLICKED(IDC_FB_LIKE_VIEWPORT, OnLikeViewport)
END_MESSAGE_MAP()

MRV_IMPLEMENT_TABLE_PAGE_KIND(FlipBoardParameterPage, kFlipBoardParameterTable)

void FlipBoardParameterPage::OnLikeViewport()
{
    // GetFirst may give null when there is no view port, and the page's board is null until
    // get_editor has set it; in both cases the click does nothing.
    WorldViewPort* port = WorldViewPort::GetFirst();
    if (!port || !board)
        return;
    const auto resolution = port->get_resolution();
    const Vector3D s = board->get_loc_matr().get_scale();
    // A minimised view port or a flat board gives no proportions.
    if (resolution.y <= 0 || resolution.x <= 0 || s.x == 0 || s.y == 0)
        return;
    // The casts keep the fraction that an integer division would drop. A view port of 1600 by 800
    // gives 2, and a shown height of 50 then makes the shown width 100. The height is the fixed
    // side: it is read from the page and never changed.
    const double a = double(resolution.x) / double(resolution.y);
    PageValue* height = value_of(IDC_FB_HEIGHT);
    PageValue* width = value_of(IDC_FB_WIDTH);
    width->number = height->number * a;
    // Both factors aim at the z scale times the ratio. With scales (1, 4, 3) and a ratio of 2 the
    // aim is 6, so kx is 6 / 1 = 6 and ky is 6 / 4 = 1.5. The divisions are the reason why a zero
    // x or y scale was turned away above.
    const double kx = s.z * a / s.x, ky = s.z * a / s.y;
    const Vector3D c = board->get_center();
    const Matrix3D r = Matrix3D::shift(c) * Matrix3D::scale(kx, ky, 1.0) * Matrix3D::shift(-c);
    // The matrix reaches the board through a command rather than a direct call, so that the change
    // can be undone.
    auto* command = new FBAdjustSizeCommand(board);
    command->set_new_matrix(board->get_loc_matr() * r);
    command->Do();
    // The width has no setter among the bindings and does not travel through the page exchange
    // here, so the new number is put into the control by hand.
    if (GetDlgItem(IDC_FB_WIDTH))
        GNumEdit::set_double(*GetDlgItem(IDC_FB_WIDTH), width->number);
}

// ---- GFlipBoardParameterHandler ----------------------------------------------------------------

void GFlipBoardParameterHandler::set_object(GObject* object)
{
    GEditorHandler::set_object(Board(object));
}

const PageTable& GFlipBoardParameterHandler::page_table() const
{
    return FlipBoardParameterPage::Table();
}

const std::vector<PageBinding>& GFlipBoardParameterHandler::bindings() const
{
    // Built once, on the first call, and shared by the nodes of this class: the lambdas capture
    // nothing and receive the object as an argument. They use Board(&o) without a null test, so
    // the list may be run on a FlipBoard only.
    static const std::vector<PageBinding> list = []
    {
        PageBinding orientation{IDC_FB_CONSTANT_Z};
        // The radio value is 0 or 1: a facing mode other than 0 reads as 1, and storing writes 0
        // or 1.
        orientation.get = [](GObject& o) { return Board(&o)->get_facing_mode() != 0 ? 1.0 : 0.0; };
        orientation.set = [](GObject& o, double v) { Board(&o)->set_facing_mode(v != 0 ? 1 : 0); };
        PageBinding shaders{IDC_FB_APPLY_SHADERS};
        shaders.get = [](GObject& o) { return Board(&o)->get_apply_shaders() ? 1.0 : 0.0; };
        shaders.set = [](GObject& o, double v) { Board(&o)->set_apply_shaders(v != 0); };
        PageBinding filter{IDC_FB_FILTER};
        filter.get = [](GObject& o) { return Board(&o)->GetUseFiltering() ? 1.0 : 0.0; };
        filter.set = [](GObject& o, double v) { Board(&o)->SetUseFiltering(v != 0); };
        // Shown only: the sizes come from the board and its matrix.
        PageBinding height{IDC_FB_HEIGHT};
        // The height goes with the z scale and the width below with the y scale, both divided by
        // the view scale. A height of 100 with a z scale of 2 and a view scale of 4 shows as 50.
        height.get = [](GObject& o)
        {
            FlipBoard* b = Board(&o);
            return b->get_height() * b->get_loc_matr().get_scale().z / GSUSInfo::GetViewScale();
        };
        PageBinding width{IDC_FB_WIDTH};
        width.get = [](GObject& o)
        {
            FlipBoard* b = Board(&o);
            return b->get_width() * b->get_loc_matr().get_scale().y / GSUSInfo::GetViewScale();
        };
        return std::vector<PageBinding>{orientation, shaders, filter, height, width};
    }();
    return list;
}

PEPage* GFlipBoardParameterHandler::get_editor(CWnd* parent)
{
    // Besides the table values the page needs the board itself, for its view port button. A failed
    // Make gives null, which is passed on to the caller.
    auto* page = static_cast<FlipBoardParameterPage*>(FlipBoardParameterPage::Make(parent));
    if (page)
        page->board = Board(get_object());
    return page;
}

int GFlipBoardParameterHandler::get_data(PEPage& page)
{
    FlipBoard* board = Board(get_object());
    // The tests run from left to right, so the table is read only for a board and a page of the
    // right class. The centre is set after that, when the new orientation is already stored.
    if (!board || !dynamic_cast<FlipBoardParameterPage*>(&page) || !table_get_data(board, page))
        return 0;
    board->SetFBCenter();
    return 1;
}

void GFlipBoardParameterHandler::set_data(PEPage& page)
{
    table_set_data(Board(get_object()), page);
}

// ---- FlipBoardStaticMapPage --------------------------------------------------------------------

IMPLEMENT_DYNAMIC(FlipBoardStaticMapPage, PEPage)

BEGIN_MESSAGE_MAP(FlipBoardStaticMapPage, PEPage)
ON_BN_CLICKED(IDC_FB_FROM_VIEWPORT, OnFromViewport)
ON_BN_CLICKED(IDC_FB_FROM_OBJECT, OnFromObject)
END_MESSAGE_MAP()

FlipBoardStaticMapPage::FlipBoardStaticMapPage(CWnd* parent)
    : PEPage(IDD_FLIP_BOARD_STATIC_MAP, parent)
{
}

FlipBoardStaticMapPage::~FlipBoardStaticMapPage()
{
    // The drop target registered in OnInitDialog is revoked, then m_view is detached from its
    // control. Without the detach, the destructor of m_view would still find a handle and destroy
    // a window that belongs to the dialog.
    Revoke();
    if (m_view.m_hWnd)
        m_view.UnsubclassWindow();
}

BOOL FlipBoardStaticMapPage::OnInitDialog()
{
    const BOOL result = PEPage::OnInitDialog();
    // Registration needs the page's window, which exists by now but not yet in the constructor.
    Register(this);
    return result;
}

void FlipBoardStaticMapPage::DoDataExchange(CDataExchange* dx)
{
    PEPage::DoDataExchange(dx);
    // The control is subclassed on the first exchange; later ones find the handle and skip it.
    // refresh_preview tests the same handle and does nothing until then.
    if (!m_view.GetSafeHwnd())
        DDX_Control(dx, IDC_FB_MAP_VIEW, m_view);
}

void FlipBoardStaticMapPage::refresh_preview()
{
    if (!m_view.GetSafeHwnd())
        return;
    // A missing board, a picture without a map and a map with an empty side are treated alike: the
    // view is cleared, so that no stale picture remains. The test also keeps the ratio below from
    // dividing by zero.
    const PixelMap* picture = board ? board->get_picture().get_map() : nullptr;
    if (!picture || picture->get_width() <= 0 || picture->get_height() <= 0)
    {
        m_view.set_map(nullptr, false);
        m_view.Invalidate();
        return;
    }
    CRect client, group;
    GetClientRect(&client);
    int top = kPreviewGap;
    if (CWnd* box = GetDlgItem(IDC_FB_MAP_GROUP))
    {
        box->GetClientRect(&group);
        top += group.Height();
    }
    // A group box 40 pixels high puts the top at 43, and a client area of 300 by 143 then leaves
    // 300 by 100 for the picture. When nothing is left, the view stays as it was.
    const int w = client.Width(), available = client.Height() - top;
    if (w <= 0 || available <= 0)
        return;
    // The picture keeps its proportions and is centred along the side with room to spare. In 300
    // by 100, a 200 by 100 picture has ratio 2; as 3 > 2 the height decides, giving a width of 200
    // at x = 50. A 400 by 100 picture has ratio 4, so the width decides: the height is 75,
    // starting 12 pixels below the top.
    const double aspect = double(picture->get_width()) / double(picture->get_height());
    CRect place;
    if (double(w) / double(available) > aspect)
    {
        const int width = int(std::trunc(available * aspect));
        place = CRect(CPoint((w - width) / 2, top), CSize(width, available));
    }
    else
    {
        const int height = int(std::trunc(w / aspect));
        place = CRect(CPoint(0, top + (available - height) / 2), CSize(w, height));
    }
    // The view is moved first and measured afterwards, because the map is resized to its client
    // area, which a border can make smaller than the rectangle it was given.
    m_view.MoveWindow(&place);
    CRect shown;
    m_view.GetClientRect(&shown);
    if (shown.Width() > 0 && shown.Height() > 0)
        m_view.set_map(PixelMapTools::Resize(*picture, shown.Width(), shown.Height(), true), true);
    m_view.Invalidate();
}

void FlipBoardStaticMapPage::OnFromViewport()
{
    if (!board)
        return;
    (new FBMapFromViewportCommand(board))->Do();
    // The preview is taken from the board's picture, so it is refreshed after the command has run.
    refresh_preview();
}

void FlipBoardStaticMapPage::OnFromObject()
{
    if (!board)
        return;
    (new FBMapFromObjectCommand(board))->Do();
    refresh_preview();
}

DROPEFFECT FlipBoardStaticMapPage::accepts(const GMover* mover) const
{
    // OnDragOver and OnDrop pass on whatever GetMover gives them, so null has to be handled here.
    if (!mover || mover->get_sender() == this)
        return DROPEFFECT_NONE;
    for (int i = 0; i < mover->get_dragged_object_count(); ++i)
    {
        // Looks at the class id alone. drop is stricter and asks for a RenderableObject, so a drag
        // can show the copy cursor and still be refused when it is dropped.
        const GMetaClass* cls = mover->dragged_object(i)->get_object_class_id();
        if (cls && cls->isKindOf(&G3D_Object::gMetaClass_))
            return DROPEFFECT_COPY;
    }
    return DROPEFFECT_NONE;
}

bool FlipBoardStaticMapPage::drop(const GMover* mover)
{
    if (!board || accepts(mover) == DROPEFFECT_NONE)
        return false;
    GWaitCursor wait;
    // Unsuitable objects are passed over, and the first renderable one ends the loop whether its
    // command succeeds or not. With one unsuitable object followed by two renderable ones, the
    // second is used and the third ignored.
    for (int i = 0; i < mover->get_dragged_object_count(); ++i)
    {
        GObject* object = mover->dragged_object(i)->get_object(false);
        auto* renderable = g_cast<RenderableObject>(object);
        if (!renderable)
            continue;
        auto* command = new FBMapFromObjectCommand(board);
        command->set_object(renderable);
        const bool done = command->Do();
        refresh_preview();
        return done;
    }
    return false;
}

DROPEFFECT FlipBoardStaticMapPage::OnDragEnter(COleDataObject* data, DWORD keyState, CPoint point)
{
    return OnDragOver(data, keyState, point);
}

DROPEFFECT FlipBoardStaticMapPage::OnDragOver(COleDataObject* data, DWORD, CPoint)
{
    return accepts(GMover::GetMover(data));
}

BOOL FlipBoardStaticMapPage::OnDrop(COleDataObject* data, DROPEFFECT, CPoint)
{
    return drop(GMover::GetMover(data)) ? TRUE : FALSE;
}

// ---- GFlipBoardStaticMapHandler ----------------------------------------------------------------

void GFlipBoardStaticMapHandler::set_object(GObject* object)
{
    GEditorHandler::set_object(Board(object));
}

PEPage* GFlipBoardStaticMapHandler::get_editor(CWnd* parent)
{
    auto* page = new FlipBoardStaticMapPage(parent);
    page->board = Board(get_object());
    // Until the window exists the page belongs to this method alone, so a failed Create has to
    // delete it here.
    if (!page->Create(IDD_FLIP_BOARD_STATIC_MAP, parent))
    {
        delete page;
        return nullptr;
    }
    return page;
}

int GFlipBoardStaticMapHandler::get_data(PEPage& page)
{
    // There are no page values to store: the buttons have already changed the board through their
    // commands. What remains is the base's part.
    return Board(get_object()) && GEditorHandler::get_data(page) ? 1 : 0;
}

void GFlipBoardStaticMapHandler::set_data(PEPage& base)
{
    auto* page = dynamic_cast<FlipBoardStaticMapPage*>(&base);
    if (!page || !Board(get_object()))
        return;
    page->refresh_preview();
    GEditorHandler::set_data(base);
}

// ---- GFlipBoardAnimatedMapHandler --------------------------------------------------------------

void GFlipBoardAnimatedMapHandler::set_object(GObject* object)
{
    GEditorHandler::set_object(Board(object));
}

PEPage* GFlipBoardAnimatedMapHandler::get_editor(CWnd* parent)
{
    ImageLocationPEPage* page = ImageLocationPEPage::Make(parent);
    // The alpha controls are switched on because get_data and set_data below exchange their flags
    // with the board.
    if (page)
        page->show_alpha_ctrls(true);
    return page;
}

int GFlipBoardAnimatedMapHandler::get_data(PEPage& base)
{
    auto* page = dynamic_cast<ImageLocationPEPage*>(&base);
    FlipBoard* board = Board(get_object());
    // The base runs first and the page members are copied to the board afterwards. set_data keeps
    // the reverse order, with the members first and the base last.
    if (!page || !board || !GEditorHandler::get_data(base))
        return 0;
    board->set_picture_location(page->get_map_location());
    board->SetUseAlpha(page->m_useAlpha != 0);
    board->SetInvertAlpha(page->m_invertAlpha != 0);
    page->from_dialog_to_track(board->picture_track());
    return 1;
}

void GFlipBoardAnimatedMapHandler::set_data(PEPage& base)
{
    auto* page = dynamic_cast<ImageLocationPEPage*>(&base);
    FlipBoard* board = Board(get_object());
    if (!page || !board)
        return;
    page->set_map_location(board->get_picture());
    page->m_useAlpha = board->GetUseAlpha() ? 1 : 0;
    page->m_invertAlpha = board->GetInvertAlpha() ? 1 : 0;
    page->from_track_to_dialog(board->picture_track());
    GEditorHandler::set_data(base);
}

void GFlipBoardAnimatedMapHandler::map_controls_to_tracks(PEPage& base)
{
    auto* page = dynamic_cast<ImageLocationPEPage*>(&base);
    FlipBoard* board = Board(get_object());
    // Pairing the edit with the picture track needs its window, so nothing is linked before the
    // control has a handle.
    if (page && board && page->name_edit().GetSafeHwnd())
        page->wnd_track_pair(page->name_edit(), board->picture_track());
}

// ---- MapTypeConversionPage ---------------------------------------------------------------------

IMPLEMENT_DYNAMIC(MapTypeConversionPage, PEPage)

BEGIN_MESSAGE_MAP(MapTypeConversionPage, PEPage)
ON_BN_CLICKED(IDC_FB_TO_TEXTURE, OnToTexture)
ON_BN_CLICKED(IDC_FB_TO_INHERENT, OnToInherent)
END_MESSAGE_MAP()

MapTypeConversionPage::MapTypeConversionPage(MapTypeConversionHandler* handler, CWnd* parent)
    : PEPage(IDD_FLIP_BOARD_CONVERSION, parent), m_handler(handler)
{
}

void MapTypeConversionPage::DoDataExchange(CDataExchange* dx)
{
    PEPage::DoDataExchange(dx);
    FlipBoard* board = m_handler ? m_handler->board() : nullptr;
    // The buttons are set when the page is loaded and left alone when it is saved. board() also
    // gives null for a board without shaders, which is what allows root to be used below without a
    // test.
    if (dx->m_bSaveAndValidate || !board)
        return;
    bool texture = false;
    Shader* root = board->get_shaders();
    for (long i = 0; i < root->getCount() && !texture; ++i)
        texture = g_cast<TextureShader>(root->at(i)) != nullptr;
    // At most one button ends up enabled. A TextureShader directly under the root allows the way
    // back to the board's own map; without one, a picture held by a DiskPMSequence allows the way
    // to a texture. With neither, both are disabled.
    const bool disk = dynamic_cast<DiskPMSequence*>(board->get_picture().get_sequence()) != nullptr;
    if (CWnd* button = GetDlgItem(IDC_FB_TO_INHERENT))
        button->EnableWindow(texture);
    if (CWnd* button = GetDlgItem(IDC_FB_TO_TEXTURE))
        button->EnableWindow(!texture && disk);
}

void MapTypeConversionPage::OnToTexture()
{
    if (m_handler)
        m_handler->convert(true);
}

void MapTypeConversionPage::OnToInherent()
{
    if (m_handler)
        m_handler->convert(false);
}

// ---- MapTypeConversionHandler ------------------------------------------------------------------

void MapTypeConversionHandler::set_object(GObject* object)
{
    GEditorHandler::set_object(Board(object));
}

FlipBoard* MapTypeConversionHandler::board() const
{
    // get_data and set_data test the plain cast instead, so the page of a board without shaders is
    // still loaded and saved; only the conversion is closed to it.
    FlipBoard* board = Board(get_object());
    return board && board->get_shaders() ? board : nullptr;
}

PEPage* MapTypeConversionHandler::get_editor(CWnd* parent)
{
    // The page keeps a pointer to this node, not to the board, and asks board() anew on each load,
    // so it follows a change of the node's object.
    auto* page = new MapTypeConversionPage(this, parent);
    if (!page->Create(IDD_FLIP_BOARD_CONVERSION, parent))
    {
        delete page;
        return nullptr;
    }
    return page;
}

int MapTypeConversionHandler::get_data(PEPage& page)
{
    return Board(get_object()) && GEditorHandler::get_data(page) ? 1 : 0;
}

void MapTypeConversionHandler::set_data(PEPage& page)
{
    if (Board(get_object()))
        GEditorHandler::set_data(page);
}

void MapTypeConversionHandler::convert(bool toTexture)
{
    FlipBoard* flipBoard = board();
    if (!flipBoard)
        return;
    GeneralCommand* command = toTexture ? new FBInherentMapToTextureCommand(flipBoard)
                                        : new FBTextureToInherentMapCommand(flipBoard);
    command->set_mask(0);
    command->Do();
    // The nodes to rebuild hang below the parent, this one among them. A button of this node's own
    // page leads here, so the delayed refresh is used while that call is still running.
    if (GEditorHandler* parent = get_parent())
        parent->delayed_refresh_subtree();
}
