/*
 * Edits shader colours as red, green and blue numbers from 0 to 255, and hue, saturation and value
 * factors as plain numbers. The colour page keeps its numbers and its pick button in step by
 * remembering the colour it last painted: a button showing another colour holds a new pick, which
 * then replaces the numbers. The handlers describe each number by a binding, which reads and
 * writes the edited shader and names its animation track, and they build the curves from the same
 * tracks. Static objects register the colour page and pair the handlers with their shader classes.
 */
#include "app/shader_nodes/ColorPages.h"

#include "app/AppModule.h"
#include "app/AppResource.h"
#include "app/animation/TrackDividers.h"
#include "app/animation/TrackService.h"
#include "platform/mfc/afxdlg.h"
#include "scene3d/shaders/StockShaders.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr double kColourNumberMax = 255.0;
// The lower limit lies above zero, so neither distance edit accepts 0.
constexpr double kColourPageShortestDistance = 0.001;
constexpr double kColourPageLongestDistance = 1e38;
constexpr double kColourPageDistanceAtStart = 1000.0;
// Limits both the page's edits and the curves of the HSV factors, so the two ranges stay equal.
constexpr double kHSVFactorMax = 10000.0;

// The page looks its values up by control id, so the order of the rows does not matter to the
// colour code below. The pick button has no row; ColorPEPage attaches and exchanges it itself.
const PageTable kColorPageTable{"ColorPEPage",
                                IDD_COLOR_PAGE,
                                {{PageField::Number, IDC_COLOR_BLUE, 0.0, kColourNumberMax},
                                 {PageField::Number, IDC_COLOR_GREEN, 0.0, kColourNumberMax},
                                 {PageField::Number, IDC_COLOR_RED, 0.0, kColourNumberMax},
                                 {PageField::Number, IDC_COLOR_MAX_DISTANCE,
                                  kColourPageShortestDistance, kColourPageLongestDistance},
                                 {PageField::Number, IDC_COLOR_DISTANCE,
                                  kColourPageShortestDistance, kColourPageLongestDistance}},
                                {}};

const PageTable kTuneHSVTable{"TuneHSVPEPage",
                              IDD_TUNE_HSV_PAGE,
                              {{PageField::Number, IDC_HSV_HUE, 0.0, kHSVFactorMax},
                               {PageField::Number, IDC_HSV_SATURATION, 0.0, kHSVFactorMax},
                               {PageField::Number, IDC_HSV_VALUE, 0.0, kHSVFactorMax}},
                              {}};

/// A number of the colour page as a byte, the way an 8-bit colour takes
/// a float component (rounded).
unsigned char ColourNumberToByte(double number)
{
    // Out-of-range numbers are clamped before the conversion: 300 becomes 1.0 and -5 becomes 0.0.
    // The result then travels through the red channel alone, whichever component it is meant for.
    const double unit = std::clamp(number / kColourNumberMax, 0.0, 1.0);
    return RGB_Color(GFColor(float(unit), 0.0f, 0.0f)).red;
}

/// Sets one component (0 red, 1 green, 2 blue) of an 8-bit colour.
void SetColourPageByte(RGB_Color& colour, int component, unsigned char value)
{
    (component == 0 ? colour.red : component == 1 ? colour.green : colour.blue) = value;
}

// Returns a reference into the given colour, so a caller can assign through it. The component
// numbers are those of SetColourPageByte.
float& ColourPageComponent(GFColor& colour, int component)
{
    return component == 0 ? colour.red : component == 1 ? colour.green : colour.blue;
}

// The position in this array is the component number the helpers above take: 0 red, 1 green, 2
// blue. Reordering it would swap channels in the page and in the bindings.
const unsigned kColourNumberIds[] = {IDC_COLOR_RED, IDC_COLOR_GREEN, IDC_COLOR_BLUE};

/// Registers the colour page's table like MRV_IMPLEMENT_TABLE_PAGE does.
const PageTableRegistrator gColorPageRegistration(ColorPEPage::Table(), &ColorPEPage::Make);
} // namespace

// ---- ColorPEPage -------------------------------------------------------------------------------

IMPLEMENT_DYNAMIC(ColorPEPage, TablePEPage)
MRV_EMPTY_MESSAGE_MAP(ColorPEPage, TablePEPage)

ColorPEPage::ColorPEPage(CWnd* parent) : TablePEPage(Table(), parent)
{
    // Both distances start at 1000, inside the range the table allows, which 0 would not be.
    value_of(IDC_COLOR_MAX_DISTANCE)->number = kColourPageDistanceAtStart;
    value_of(IDC_COLOR_DISTANCE)->number = kColourPageDistanceAtStart;
}

PageTable& ColorPEPage::Table()
{
    // One table, copied on the first call and shared by all colour pages. The registration above
    // makes such a call during static initialisation, which works because kColorPageTable is
    // defined earlier in this file.
    static PageTable table = kColorPageTable;
    return table;
}

PEPage* ColorPEPage::Make(CWnd* parent)
{
    // The caller receives either a page whose window exists or null; a page that could not be
    // created is deleted here.
    auto* page = new ColorPEPage(parent);
    if (!page->CreatePage(parent))
    {
        delete page;
        return nullptr;
    }
    return page;
}

// Shows both distance edits with their labels without activating them. A control the dialog lacks
// is skipped.
void ColorPEPage::show_distances()
{
    for (unsigned id : {IDC_COLOR_MAX_DISTANCE_LABEL, IDC_COLOR_MAX_DISTANCE,
                        IDC_COLOR_DISTANCE_LABEL, IDC_COLOR_DISTANCE})
        if (CWnd* control = GetDlgItem(int(id)))
            control->ShowWindow(SW_SHOWNA);
}

// Builds the colour from the stored numbers, not from the text in the edits, so after typing the
// page has to be saved first.
RGB_Color ColorPEPage::numbers_colour()
{
    RGB_Color colour;
    for (int c = 0; c < 3; ++c)
        SetColourPageByte(colour, c, ColourNumberToByte(value_of(kColourNumberIds[c])->number));
    return colour;
}

void ColorPEPage::paint_button(const RGB_Color& colour)
{
    // Remembered even while the button has no window yet. The button itself is set only if its
    // colour differs.
    m_painted = colour;
    if (m_pick.GetSafeHwnd() && m_pick.get_color() != colour)
        m_pick.set_color(colour);
}

void ColorPEPage::DoDataExchange(CDataExchange* dx)
{
    // The button's own notices while the page is exchanged are not edits.
    struct Exchanging
    {
        // The destructor restores the earlier value on every way out, including the exception a
        // failed validation throws. Restoring it rather than clearing it keeps a nested exchange
        // from ending the outer one's protection.
        bool& flag;
        bool before;
        ~Exchanging() { flag = before; }
    } exchanging{m_exchanging, m_exchanging};
    m_exchanging = true;
    if (!m_pick.GetSafeHwnd())
        DDX_Control(dx, IDC_COLOR_PICK, m_pick);
    // The edits are exchanged first, so that when saving, a picked colour can overwrite the
    // numbers just read from them.
    TablePEPage::DoDataExchange(dx);
    if (dx->m_bSaveAndValidate)
    {
        // A colour picked (or put back by undo) since the numbers painted
        // the button: the numbers take it.
        const RGB_Color shown = m_pick.get_color();
        // With (10, 20, 30) painted and (200, 20, 30) picked, the red edit still says 10, but the
        // number becomes 200. The painted colour stays unchanged here; the next load writes 200
        // into the edit and updates it. Loading before saving would put the button back to the old
        // numbers and lose the pick.
        if (shown != m_painted)
        {
            value_of(IDC_COLOR_RED)->number = shown.red;
            value_of(IDC_COLOR_GREEN)->number = shown.green;
            value_of(IDC_COLOR_BLUE)->number = shown.blue;
        }
    }
    else
        paint_button(numbers_colour());
}

// Brings the other half of the page up to date when a colour is picked or a number typed, then
// passes the notice on to the base class. Notices that arrive during an exchange skip the update,
// since writing to the edits can itself raise EN_CHANGE and would start another exchange.
BOOL ColorPEPage::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const unsigned id = LOWORD(wParam);
    const unsigned code = HIWORD(wParam);
    if (!m_exchanging && GetSafeHwnd())
    {
        const bool number = id == IDC_COLOR_RED || id == IDC_COLOR_GREEN || id == IDC_COLOR_BLUE;
        if (id == IDC_COLOR_PICK && code == BN_CLICKED && m_pick.get_color() != m_painted)
        {
            // Saving moves the picked colour into the numbers; loading then shows them in the
            // edits and records the colour as painted. If validation fails, nothing is loaded.
            if (UpdateData(TRUE))
                UpdateData(FALSE);
        }
        else if (number && code == EN_CHANGE && UpdateData(TRUE))
        {
            // The button still shows the painted colour at this point, so the save has kept the
            // typed numbers, and the button now follows them.
            paint_button(numbers_colour());
            UpdateData(FALSE);
        }
    }
    return TablePEPage::OnCommand(wParam, lParam);
}

// This page needs no code of its own: its three factors do not depend on each other or on another
// control.
MRV_IMPLEMENT_TABLE_PAGE(TuneHSVPEPage, kTuneHSVTable)

// ---- shared bindings and curves --------------------------------------------------------------

std::vector<PageBinding> FloatColourBindings(std::function<GFColor(GObject&)> get,
                                             std::function<void(GObject&, const GFColor&)> set,
                                             std::function<GAnimationTrack*(GObject&)> track)
{
    std::vector<PageBinding> list;
    for (int c = 0; c < 3; ++c)
    {
        // One binding per component. The getter and setter are copied into the closures, so the
        // bindings stay usable after this function returns.
        PageBinding binding{kColourNumberIds[c]};
        binding.get = [get, c](GObject& o)
        {
            GFColor colour = get(o);
            // The fraction is cut off, not rounded: a component of 0.5 gives 127.5 and is shown as
            // 127.
            return std::trunc(double(ColourPageComponent(colour, c)) * kColourNumberMax);
        };
        binding.set = [get, set, c](GObject& o, double v)
        {
            // Reads the whole colour and replaces one component, so the other two keep their exact
            // float values instead of the truncated ones shown.
            GFColor colour = get(o);
            ColourPageComponent(colour, c) = float(v / kColourNumberMax);
            set(o, colour);
        };
        // All three numbers share the colour's single track.
        binding.track = track;
        list.push_back(binding);
    }
    return list;
}

std::vector<PageCurve> ColourCurves(std::function<GAnimationTrack*(GObject&)> track,
                                    unsigned prefixId)
{
    // With a prefix the colour's name is the second string.
    auto named = [prefixId](unsigned nameId, std::function<TrackDivider*()> divider,
                            const RGB_Color& colour,
                            const std::function<GAnimationTrack*(GObject&)>& t)
    {
        // Without a prefix the red curve gets IDS_CURVE_RED and 0; with one it gets the prefix
        // first and IDS_CURVE_RED second.
        PageCurve curve{t, std::move(divider), prefixId ? prefixId : nameId, prefixId ? nameId : 0u,
                        colour};
        return curve;
    };
    // The three curves run on the same track; their dividers tell the red, green and blue parts
    // apart.
    return {named(
                IDS_CURVE_RED, [] { return ColorTrackDivider::getRed(); },
                GCurveEditor::getRColor(), track),
            named(
                IDS_CURVE_GREEN, [] { return ColorTrackDivider::getGreen(); },
                GCurveEditor::getGColor(), track),
            named(
                IDS_CURVE_BLUE, [] { return ColorTrackDivider::getBlue(); },
                GCurveEditor::getBColor(), track)};
}

// ---- ConstantColorEditorHandler
// ------------------------------------------------------------------

G_IMPLEMENT_META(ConstantColorEditorHandler, GEditorHandler, &g_hAppModule)

namespace
{
GAnimationTrack* ConstantColourTrack(GObject& o)
{
    return &ConstantColorEditorHandler::Edited(o).color_track();
}
} // namespace

const PageTable& ConstantColorEditorHandler::page_table() const
{
    return ColorPEPage::Table();
}

const std::vector<PageBinding>& ConstantColorEditorHandler::bindings() const
{
    // Built once and shared by all handlers of this class. That works because the closures capture
    // just the component number and receive the object to edit with each call.
    static const std::vector<PageBinding> list = []
    {
        std::vector<PageBinding> b;
        for (int c = 0; c < 3; ++c)
        {
            PageBinding binding{kColourNumberIds[c]};
            // The 8-bit components are the numbers shown, exactly.
            binding.get = [c](GObject& o)
            {
                const RGB_Color colour = Edited(o).get_color();
                return double(c == 0 ? colour.red : c == 1 ? colour.green : colour.blue);
            };
            binding.set = [c](GObject& o, double v)
            {
                // Changes one byte of the current colour and writes the whole colour back. A
                // number above 255 is stored as 255.
                ConstantColorShader& shader = Edited(o);
                RGB_Color colour = shader.get_color();
                SetColourPageByte(colour, c, ColourNumberToByte(v));
                shader.set_color(colour);
            };
            binding.track = &ConstantColourTrack;
            b.push_back(binding);
        }
        return b;
    }();
    return list;
}

std::vector<PageCurve> ConstantColorEditorHandler::curves() const
{
    return ColourCurves(&ConstantColourTrack);
}

void ConstantColorEditorHandler::map_controls_to_tracks(PEPage& page)
{
    // The base class goes first; the pick button is then paired separately, because it has no row
    // in the page table.
    TableObjectHandler::map_controls_to_tracks(page);
    auto* colour = dynamic_cast<ColorPEPage*>(&page);
    // The button has a window only after the page's first exchange, so before that no pair is
    // made.
    if (GObject* object = edited(); colour && object && colour->pick_button().GetSafeHwnd())
        colour->wnd_track_pair(colour->pick_button(), *ConstantColourTrack(*object));
}

// ---- TuneHSVEditorHandler
// ------------------------------------------------------------------------

G_IMPLEMENT_META(TuneHSVEditorHandler, ShaderEditorHandler, &g_hAppModule)

const PageTable& TuneHSVEditorHandler::page_table() const
{
    return TuneHSVPEPage::Table();
}

const std::vector<PageBinding>& TuneHSVEditorHandler::bindings() const
{
    static const std::vector<PageBinding> list = []
    {
        // The order hue, saturation, value is a contract with curves(), which takes the tracks by
        // index. The factors pass through unscaled, apart from the conversion between float and
        // double.
        std::vector<PageBinding> b(3);
        b[0].controlId = IDC_HSV_HUE;
        b[0].get = [](GObject& o) { return double(Edited(o).get_hue()); };
        b[0].set = [](GObject& o, double v) { Edited(o).set_hue(float(v)); };
        b[0].track = [](GObject& o) { return &Edited(o).hue_track(); };
        b[1].controlId = IDC_HSV_SATURATION;
        b[1].get = [](GObject& o) { return double(Edited(o).get_saturation()); };
        b[1].set = [](GObject& o, double v) { Edited(o).set_saturation(float(v)); };
        b[1].track = [](GObject& o) { return &Edited(o).saturation_track(); };
        b[2].controlId = IDC_HSV_VALUE;
        b[2].get = [](GObject& o) { return double(Edited(o).get_value()); };
        b[2].set = [](GObject& o, double v) { Edited(o).set_value(float(v)); };
        b[2].track = [](GObject& o) { return &Edited(o).value_track(); };
        return b;
    }();
    return list;
}

std::vector<PageCurve> TuneHSVEditorHandler::curves() const
{
    // Each call creates a new divider, so the curves do not share one. Its first two arguments are
    // the limits of the page's edits.
    auto factor = [] { return new DoubleTrackDivider(0.0, kHSVFactorMax, 1.0, 0.0); };
    const std::vector<PageBinding>& b = bindings();
    return {{b[0].track, factor, IDS_CURVE_HUE, 0, GCurveEditor::getRColor()},
            {b[1].track, factor, IDS_CURVE_SATURATION, 0, GCurveEditor::getGColor()},
            {b[2].track, factor, IDS_CURVE_VALUE, 0, GCurveEditor::getBColor()}};
}

namespace
{
// These objects register the pairs as they are constructed, before any code here calls on them:
// one handler class for each shader class.
const GEditorRegistrator gConstantColorRegistration(&ConstantColorEditorHandler::gMetaClass_,
                                                    &ConstantColorShader::gMetaClass_);
const GEditorRegistrator gTuneHSVRegistration(&TuneHSVEditorHandler::gMetaClass_,
                                              &TuneHSVShader::gMetaClass_);
} // namespace
