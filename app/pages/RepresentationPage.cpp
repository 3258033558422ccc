/*
 * Shows an object's representation picture in an owner-drawn button and sets the backgrounds of a
 * preview view port. The picture is looked up through the handler's object at each use and not
 * kept in the page, so without a handler there is none to read or store. A click leads through
 * update_representation, which tries the preview's rendering first, then a deriving page's
 * render_new_representation, and ends in a repaint that reaches OnDrawItem. The background
 * functions work on the port alone and need no page.
 */
#include "app/pages/RepresentationPage.h"

#include "app/AppResource.h"
#include "app/editor/GEditorHandler.h"
#include "app/editor/ObjectRepresentation.h"
#include "gui/NamesMapper.h"
#include "image/PixelMap.h"
#include "image/PixelMapTools.h"
#include "platform/mfc/afxwin.h"
#include "scene3d/viewports/GProjection.h"
#include "scene3d/viewports/WorldViewPort.h"

#include <memory>

IMPLEMENT_DYNAMIC(PEPageWithRepresentation, PEPage)
G_IMPLEMENT_RTTI(PEPageWithRepresentation, PEPage)

BEGIN_MESSAGE_MAP(PEPageWithRepresentation, PEPage)
ON_WM_DRAWITEM()
ON_BN_CLICKED(IDC_REPRESENTATION_PICTURE, OnPixelmap)
END_MESSAGE_MAP()

PEPageWithRepresentation::PEPageWithRepresentation(GEditorHandler* handler, CWnd* parent)
    : PEPageWithRepresentation(IDD_PE_REPRESENTATION, handler, parent)
{
}

PEPageWithRepresentation::PEPageWithRepresentation(unsigned dialogId, GEditorHandler* handler,
                                                   CWnd* parent)
    : PEPage(dialogId, parent), m_owner(handler)
{
    // The name is taken once, here; without a handler or an object it stays empty.
    if (handler && handler->get_object())
        m_className = NamesMapper::user_name_for(handler->get_object()->getMetaClass());
}

PEPageWithRepresentation::~PEPageWithRepresentation()
{
    // The controls go with the page's window.
    for (CWnd* control : {static_cast<CWnd*>(&m_nameEdit), static_cast<CWnd*>(&m_useBackgroundBox),
                          static_cast<CWnd*>(&m_background)})
        if (control->m_hWnd)
            control->UnsubclassWindow();
    if (GProjection* window = GEditorHandler::GetPreviewWnd(0))
        if (WorldViewPort* port = window->get_viewport())
            port->delete_background_map();
}

PixelMap* PEPageWithRepresentation::get_representation() const
{
    return m_owner ? get_object_representation(m_owner->get_object()) : nullptr;
}

void PEPageWithRepresentation::set_representation(PixelMap* picture)
{
    if (!m_owner)
    {
        // The caller has given the picture away, so with no handler to store it for, it is deleted
        // here.
        delete picture;
        return;
    }
    set_object_representation(m_owner->get_object(), picture);
}

void PEPageWithRepresentation::invalidate_representation()
{
    if (CWnd* button = GetSafeHwnd() ? GetDlgItem(IDC_REPRESENTATION_PICTURE) : nullptr)
        button->InvalidateRect(nullptr, FALSE);
}

bool PEPageWithRepresentation::picture_size(GPoint& size)
{
    CWnd* button = GetSafeHwnd() ? GetDlgItem(IDC_REPRESENTATION_PICTURE) : nullptr;
    if (!button)
        return false;
    CRect rect;
    button->GetClientRect(&rect);
    size = GPoint(rect.Width(), rect.Height());
    return true;
}

// A picture that can be grabbed from the preview wins over the stored one. With nothing to grab
// and a picture already stored, nothing is rendered and the button is merely repainted;
// renderNewRepresentation is the call that renders regardless.
void PEPageWithRepresentation::update_representation()
{
    if (!try_get_new_representation() && !get_representation())
    {
        GPoint size;
        if (picture_size(size))
            render_new_representation(size);
    }
    invalidate_representation();
}

void PEPageWithRepresentation::render_new_representation(const GPoint&) {}

void PEPageWithRepresentation::renderNewRepresentation()
{
    GPoint size;
    if (picture_size(size))
        render_new_representation(size);
}

int PEPageWithRepresentation::try_get_new_representation()
{
    // The preview's conditions are those of every grabbed picture.
    return m_owner && grab_preview_representation(m_owner->get_object()) ? 1 : 0;
}

void PEPageWithRepresentation::DoDataExchange(CDataExchange* dx)
{
    PEPage::DoDataExchange(dx);
    // The controls are attached once, on the first exchange; later ones move values alone.
    if (!m_bound)
    {
        DDX_Control(dx, IDC_REPRESENTATION_NAME, m_nameEdit);
        DDX_Control(dx, IDC_REPRESENTATION_USE_BACKGROUND, m_useBackgroundBox);
        DDX_Control(dx, IDC_REPRESENTATION_BACKGROUND, m_background);
        m_bound = true;
    }
    DDX_Text(dx, IDC_REPRESENTATION_NAME, m_className);
    DDX_Check(dx, IDC_REPRESENTATION_USE_BACKGROUND, m_useBackground);
}

void PEPageWithRepresentation::OnDrawItem(int id, LPDRAWITEMSTRUCT item)
{
    if (id != IDC_REPRESENTATION_PICTURE || !item)
    {
        PEPage::OnDrawItem(id, item);
        return;
    }
    PixelMap* picture = get_representation();
    if (!picture)
        return;
    const RECT& r = item->rcItem;
    const int width = r.right - r.left, height = r.bottom - r.top;
    // At the button's own size the stored picture is drawn directly; otherwise a resized copy is
    // drawn and freed on return, which leaves the stored one unchanged.
    if (picture->get_width() == width && picture->get_height() == height)
    {
        picture->stretch(item->hDC, r.left, r.top, width, height);
        return;
    }
    std::unique_ptr<PixelMap> sized(PixelMapTools::Resize(*picture, width, height, false));
    if (sized)
        sized->stretch(item->hDC, r.left, r.top, width, height);
}

void PEPageWithRepresentation::OnPixelmap()
{
    update_representation();
}

// ---- preview backgrounds -----------------------------------------------------------------------

namespace
{
// The map is handed to the port, and its drawing is switched on as well because
// reset_preview_background switches it off.
void ShowPreviewBackground(WorldViewPort& port, PixelMap* picture)
{
    port.set_background_map(picture);
    port.draw_background_map(true);
}
} // namespace

void set_checkered_preview_background(WorldViewPort& port)
{
    const int width = port.get_resolution().x, height = port.get_resolution().y;
    auto* picture = new PixelMap(width, height, AbstractImage::RGB);
    picture->full_fill(RGB_Color(255, 255, 255));
    // Whole-number division: a width of 203 gives cells of 40, the last ending at column 199, with
    // columns 200 to 202 left white. Below 5 pixels a cell's size is 0, and the loop then draws
    // none.
    const int cellWidth = width / PEPageWithRepresentation::kCheckerCells;
    const int cellHeight = height / PEPageWithRepresentation::kCheckerCells;
    const RGB_Color black(0, 0, 0);
    // Equal parity of column and row makes a cell black: 13 of the 25, the four corners among
    // them.
    for (int c = 0; c < PEPageWithRepresentation::kCheckerCells; ++c)
        for (int r = 0; r < PEPageWithRepresentation::kCheckerCells; ++r)
            if (c % 2 == r % 2 && cellWidth > 0 && cellHeight > 0)
                // bar takes its last column and row: a cell is exactly its size.
                picture->bar(c * cellWidth, r * cellHeight, (c + 1) * cellWidth - 1,
                             (r + 1) * cellHeight - 1, black, 0);
    ShowPreviewBackground(port, picture);
}

void set_preview_background_color(WorldViewPort& port, const RGB_Color& colour)
{
    auto* picture =
        new PixelMap(port.get_resolution().x, port.get_resolution().y, AbstractImage::RGB);
    picture->full_fill(colour);
    ShowPreviewBackground(port, picture);
}

void reset_preview_background(WorldViewPort& port)
{
    port.delete_background_map();
    port.draw_background_map(false);
    port.draw_background_color(true);
}
