/*
 * Describes the controls of three 3DS material dialogs as tables of fields, with their ranges,
 * conversions and enabling rules, and builds pages on them. TablePEPage carries values between the
 * table's fields and the controls; the overrides here run after it and add what a table entry does
 * not express, such as swapping two controls or enabling by the kind of map. That extra work is
 * done when the screen is filled, and for the map source page again after a click. Two further
 * pages have no table: one adds no exchange of its own, the other attaches a list box.
 */
#include "app/shader_nodes/Material3DSPages.h"

#include "app/AppResource.h"

#include <cstdint>

namespace
{
constexpr double kDegreesPerRadian = 57.29577951308232;
constexpr double kRadiansPerDegree = 0.017453292519943295;
constexpr double kPercent = 100.0;
constexpr double kMaxPlacement = 10000.0;
constexpr double kMaxHalfTurn = 180.0;
constexpr double kMaxPyramidScale = 1000.0;

double RadiansToDegrees(double v)
{
    return v * kDegreesPerRadian;
}

double DegreesToRadians(double v)
{
    return v * kRadiansPerDegree;
}

/// A 16-bit record value.
PageField Short(unsigned id, double min = INT16_MIN, double max = INT16_MAX)
{
    return WholeNumber(id, min, max);
}

PageField Check(unsigned id)
{
    return {PageField::Check, id};
}

PageField Colour(unsigned id)
{
    return {PageField::Color, id};
}

// The limit is given once and used on both sides of zero: 10000 allows -10000 to 10000.
PageField Placement(unsigned id, double limit)
{
    return {PageField::Number, id, -limit, limit};
}

// A control the dialog lacks is skipped, so callers need not test for it.
void Show(CWnd& page, unsigned id, bool on)
{
    if (CWnd* control = page.GetDlgItem(int(id)))
        control->ShowWindow(on ? SW_SHOW : SW_HIDE);
}

void Enable(CWnd& page, unsigned id, bool on)
{
    if (CWnd* control = page.GetDlgItem(int(id)))
        control->EnableWindow(on);
}

// A missing control counts as unchecked, and so does a box in the indeterminate state, which is
// not BST_CHECKED.
bool IsChecked(CWnd& page, unsigned id)
{
    CWnd* control = page.GetDlgItem(int(id));
    return control && control->SendMessage(BM_GETCHECK, 0, 0) == BST_CHECKED;
}

// Reads the control's own WS_VISIBLE bit. IsWindowVisible() would also depend on the parents, and
// would answer no while the page itself is hidden.
bool IsShown(CWnd& page, unsigned id)
{
    CWnd* control = page.GetDlgItem(int(id));
    return control && (control->GetStyle() & WS_VISIBLE) != 0;
}

// The self-illumination number and colour have no enabling rule here because they are swapped, not
// greyed; show_self_illumination() does that.
const PageTable kMatEntryTable{
    "MatEntryPEPage",
    IDD_MAT_ENTRY_PAGE,
    {Short(IDC_M3DS_SHININESS),
     Short(IDC_M3DS_GLOSSINESS),
     Short(IDC_M3DS_TRANSPARENCY, 0, kPercent),
     Check(IDC_M3DS_SELF_ILLUM_COLOR_ON),
     Check(IDC_M3DS_WIRE),
     Check(IDC_M3DS_TWO_SIDED),
     Short(IDC_M3DS_SELF_ILLUM, 0, kPercent),
     Short(IDC_M3DS_FALLOFF),
     Check(IDC_M3DS_FALLOFF_ON),
     {PageField::Combo, IDC_M3DS_SHADING},
     Check(IDC_M3DS_LOCK_AMBIENT),
     Check(IDC_M3DS_LOCK_AMBIENT_MAP),
     Check(IDC_M3DS_LOCK_SPECULAR),
     Check(IDC_M3DS_LOCK_SPECULAR_MAP),
     Colour(IDC_M3DS_AMBIENT),
     Colour(IDC_M3DS_DIFFUSE),
     Colour(IDC_M3DS_SPECULAR),
     Colour(IDC_M3DS_SELF_ILLUM_COLOR)},
    {{IDC_M3DS_FALLOFF, IDC_M3DS_FALLOFF_ON, PageEnableRule::WhenChecked, PageEnableRule::BothWays},
     {IDC_M3DS_AMBIENT, IDC_M3DS_LOCK_AMBIENT, PageEnableRule::WhenUnchecked,
      PageEnableRule::BothWays},
     {IDC_M3DS_SPECULAR, IDC_M3DS_LOCK_SPECULAR, PageEnableRule::WhenUnchecked,
      PageEnableRule::BothWays}}};

// Rotation is the one field with converters: the edit works in degrees and the value is kept in
// radians.
const PageTable kMapParTable{"MapPar3DSPEPage",
                             IDD_MAP_PAR_3DS_PAGE,
                             {{PageField::Number, IDC_M3DS_BLUR, 0.0, kPercent},
                              Check(IDC_M3DS_DECAL),
                              Check(IDC_M3DS_TILE),
                              Check(IDC_M3DS_MIRROR),
                              Placement(IDC_M3DS_OFFSET_U, kMaxPlacement),
                              Placement(IDC_M3DS_SCALE_U, kMaxPlacement),
                              Placement(IDC_M3DS_OFFSET_V, kMaxPlacement),
                              Placement(IDC_M3DS_SCALE_V, kMaxPlacement),
                              {PageField::Number, IDC_M3DS_ROTATE, -kMaxHalfTurn, kMaxHalfTurn,
                               &RadiansToDegrees, &DegreesToRadians},
                              Check(IDC_M3DS_IMPROVED)},
                             {}};

// No enabling rules are listed, because the state depends on map_kind as well as on the buttons;
// enable_by_kind() works it out.
const PageTable kMapSrcTable{"MapSrc3DSPEPage",
                             IDD_MAP_SRC_3DS_PAGE,
                             {{PageField::Radio, IDC_M3DS_PYRAMIDAL},
                              {PageField::Number, IDC_M3DS_PYR_SCALE, 0.0, kMaxPyramidScale},
                              Check(IDC_M3DS_MIX_ON),
                              Check(IDC_M3DS_TINT_ON),
                              Check(IDC_M3DS_INVERT),
                              Colour(IDC_M3DS_MIX_C1),
                              Colour(IDC_M3DS_MIX_C2),
                              Colour(IDC_M3DS_TINT_R),
                              Colour(IDC_M3DS_TINT_G),
                              Colour(IDC_M3DS_TINT_B)},
                             {}};
} // namespace

// ---- MatEntryPEPage ----------------------------------------------------------------------------

IMPLEMENT_DYNAMIC(MatEntryPEPage, TablePEPage)
MRV_EMPTY_MESSAGE_MAP(MatEntryPEPage, TablePEPage)

MatEntryPEPage::MatEntryPEPage(MatEntryHandler* handler, CWnd* parent)
    : TablePEPage(Table(), parent), m_handler(handler)
{
}

// The registrator below calls this during static initialisation. kMatEntryTable is defined earlier
// in the same source file, so it is ready to be copied by then.
PageTable& MatEntryPEPage::Table()
{
    static PageTable table = kMatEntryTable;
    return table;
}

PEPage* MatEntryPEPage::Make(MatEntryHandler* handler, CWnd* parent)
{
    auto* page = new MatEntryPEPage(handler, parent);
    // A page that gets no window is deleted here, so the caller receives a created page or null
    // and has nothing to clean up.
    if (!page->CreatePage(parent))
    {
        delete page;
        return nullptr;
    }
    return page;
}

namespace
{
// The registered maker is given a parent and nothing else, so a page made this way has a null
// handler().
PEPage* MakeMatEntryPage(CWnd* parent)
{
    return MatEntryPEPage::Make(nullptr, parent);
}
const PageTableRegistrator gMatEntryPage(MatEntryPEPage::Table(), &MakeMatEntryPage);
} // namespace

BOOL MatEntryPEPage::OnInitDialog()
{
    TablePEPage::OnInitDialog();
    // FALSE tells the dialog manager not to set the default focus; the base class's own answer is
    // dropped.
    return FALSE;
}

void MatEntryPEPage::DoDataExchange(CDataExchange* dx)
{
    TablePEPage::DoDataExchange(dx);
    if (!dx->m_bSaveAndValidate)
        show_self_illumination();
}

void MatEntryPEPage::show_self_illumination()
{
    if (!GetSafeHwnd())
        return;
    const bool colour = value_of(IDC_M3DS_SELF_ILLUM_COLOR_ON)->number != 0;
    // Must be worked out before the two Show() calls, which alter what it reads. With the colour
    // wanted, an edit still visible or a colour button still hidden is a change; if both are
    // already right, the repaint and its flicker are spared.
    const bool changed = IsShown(*this, IDC_M3DS_SELF_ILLUM) == colour ||
                         IsShown(*this, IDC_M3DS_SELF_ILLUM_COLOR) != colour;
    Show(*this, IDC_M3DS_SELF_ILLUM, !colour);
    Show(*this, IDC_M3DS_SELF_ILLUM_COLOR, colour);
    if (changed)
        RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
}

// ---- MapPar3DSPEPage ---------------------------------------------------------------------------

IMPLEMENT_DYNAMIC(MapPar3DSPEPage, TablePEPage)
MRV_EMPTY_MESSAGE_MAP(MapPar3DSPEPage, TablePEPage)

MapPar3DSPEPage::MapPar3DSPEPage(CWnd* parent) : TablePEPage(Table(), parent)
{
    value_of(IDC_M3DS_IMPROVED)->number = 1;
}

MRV_IMPLEMENT_TABLE_PAGE_MAKER(MapPar3DSPEPage, kMapParTable)

// ---- MapSrc3DSPEPage ---------------------------------------------------------------------------

IMPLEMENT_DYNAMIC(MapSrc3DSPEPage, TablePEPage)
MRV_EMPTY_MESSAGE_MAP(MapSrc3DSPEPage, TablePEPage)

MapSrc3DSPEPage::MapSrc3DSPEPage(CWnd* parent) : TablePEPage(Table(), parent)
{
    // -1 lies outside the Filtering indices 0 to 2, so a new page names no filtering until it is
    // given one.
    value_of(IDC_M3DS_PYRAMIDAL)->number = -1;
    value_of(IDC_M3DS_PYR_SCALE)->number = 1;
}

MRV_IMPLEMENT_TABLE_PAGE_MAKER(MapSrc3DSPEPage, kMapSrcTable)

void MapSrc3DSPEPage::DoDataExchange(CDataExchange* dx)
{
    // enable_by_kind() reads the buttons from the screen, so the base has to fill them first.
    TablePEPage::DoDataExchange(dx);
    if (!dx->m_bSaveAndValidate)
        enable_by_kind();
}

BOOL MapSrc3DSPEPage::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const BOOL handled = TablePEPage::OnCommand(wParam, lParam);
    // BN_CLICKED is 0, which menu commands carry too; for those the state is simply worked out
    // again.
    if (HIWORD(wParam) == BN_CLICKED && GetSafeHwnd())
        enable_by_kind();
    return handled;
}

// For a texture with mixing checked and tinting not, the two mix colours are enabled and the three
// tint colours disabled. For a mask, inversion is enabled but mixing and tinting are not.
void MapSrc3DSPEPage::enable_by_kind()
{
    if (!GetSafeHwnd())
        return;
    const bool texture = map_kind == TextureMap;
    Enable(*this, IDC_M3DS_PYR_SCALE, IsChecked(*this, IDC_M3DS_PYRAMIDAL));
    // Relies on the order of MapKind: masks (1) and textures (2) can be inverted, a plain map (0)
    // cannot.
    Enable(*this, IDC_M3DS_INVERT, map_kind > PlainMap);
    Enable(*this, IDC_M3DS_MIX_ON, texture);
    Enable(*this, IDC_M3DS_TINT_ON, texture);
    // The kind is tested as well as the box, so a box left checked on a plain or mask map does not
    // enable its colours.
    const bool mix = texture && IsChecked(*this, IDC_M3DS_MIX_ON);
    const bool tint = texture && IsChecked(*this, IDC_M3DS_TINT_ON);
    for (unsigned id : {IDC_M3DS_MIX_C1, IDC_M3DS_MIX_C2})
        Enable(*this, id, mix);
    for (unsigned id : {IDC_M3DS_TINT_R, IDC_M3DS_TINT_G, IDC_M3DS_TINT_B})
        Enable(*this, id, tint);
}

// ---- MaskSrc3DSPEPage --------------------------------------------------------------------------

IMPLEMENT_DYNAMIC(MaskSrc3DSPEPage, PEPage)
MRV_EMPTY_MESSAGE_MAP(MaskSrc3DSPEPage, PEPage)

MaskSrc3DSPEPage::MaskSrc3DSPEPage(CWnd* parent) : PEPage(IDD_MASK_SRC_3DS_PAGE, parent) {}

// ---- MaterialsListPage -------------------------------------------------------------------------

MaterialsListPage::MaterialsListPage(CWnd* parent) : PEPage(IDD_ME_MATERIALS_LIST, parent) {}

void MaterialsListPage::DoDataExchange(CDataExchange* dx)
{
    PEPage::DoDataExchange(dx);
    // The list is attached on the first exchange; on later ones it already has its window.
    if (!m_list.GetSafeHwnd())
        DDX_Control(dx, IDC_ME_MATERIALS_LIST, m_list);
}
