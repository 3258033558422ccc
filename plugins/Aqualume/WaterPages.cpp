/*
 * Connects the water shader's values to pages of the property editor and to the tracks of the
 * curve editor. A handler finds its shader through WaterOf; set_data copies the shader's values
 * into the page's fields, DoDataExchange moves them between fields and controls, and get_data
 * writes them back and asks for a new preview. The handlers share the shader itself, which
 * collect_subnodes gives to a child before the child joins the collection. With no shader, or with
 * a page of another class, the transfers leave the shader's values as they are.
 */
#include "plugins/Aqualume/WaterPages.h"
#include "plugins/Aqualume/AqualumeModule.h"
#include "plugins/Aqualume/WaterPhotometryShader.h"

#include "app/AppModule.h"
#include "app/AppResource.h"
#include "app/animation/GCurveEditor.h"
#include "app/animation/TrackDividers.h"
#include "app/animation/TrackService.h"
#include "base/GString.h"

#include <functional>

namespace
{
// The IDC_MIX ids belong to the mixing dialog and the IDC_SHALLOW ids to the shallows dialog; they
// must agree with the dialog templates in the module's resources.
enum WaterPageControl : int
{
    IDC_MIX_REFLECTION = 1113,
    IDC_MIX_POLARIZATION = 1114,
    IDC_MIX_SNELL = 1115,
    IDC_MIX_PHONG = 1116,
    IDC_MIX_VALUE = 1117,
    IDC_MIX_SATURATION = 1118,
    IDC_SHALLOW_ENABLE = 1004,
    IDC_SHALLOW_COLOR = 1006,
};
constexpr unsigned IDD_COMPONENTS_MIXING = 14371;
constexpr unsigned IDD_SHALLOW_LIGHTING = 14372;
// These ids are looked up in this module. The captions for saturation, value and the colour
// channels come from the application module instead.
enum WaterPageString : unsigned
{
    IDS_WATER_PHONG = 66,
    IDS_WATER_REFLECTION = 67,
    IDS_WATER_POLARIZATION = 68,
    IDS_WATER_SNELL = 69,
    IDS_WATER_SURFACE_COLOR = 70,
    IDS_WATER_DEEP_COLOR = 71,
    IDS_WATER_DEEP_AT = 72,
};
/// The ranges of the weights and of the refraction index.
constexpr double kWaterMaxWeight = 10.0, kWaterMaxPolarization = 1.0;
// The index stays above zero because getReflectionIntensity divides by it.
constexpr double kWaterMinSnell = 0.01;
/// The curve editor's range of the deep depth.
constexpr double kWaterMaxDeepAt = 10000.0;

// Builds a page in two steps, first the object and then its window. If the window cannot be
// created the page is deleted and the caller gets null, so a page that failed to open never leaves
// this function.
template <class Page> PEPage* WaterPageOn(HINSTANCE module, unsigned dialog, CWnd* parent)
{
    auto* page = new Page(parent);
    if (!page->Create(module, dialog, parent))
    {
        delete page;
        return nullptr;
    }
    return page;
}

void WaterNumberExchange(CDataExchange* dx, int id, GNumEditCtrl& edit, GDouble& value, double lo,
                         double hi)
{
    // The exchange comes before the checks because double(value) must be read after DDX_Double has
    // stored what was typed. A polarization of 1.5, for example, is stored first and then fails
    // the check against 0 to 1.
    DDX_Double(dx, id, value);
    DDV_MinMaxNumEdit(dx, edit, lo, hi);
    DDV_MinMaxDouble(dx, double(value), lo, hi);
}

// Callers test the result for null, since a handler can be without a water shader.
WaterPhotometryShader* WaterOf(const GEditorHandler& handler)
{
    return HandledObject<WaterPhotometryShader>(handler);
}

// A string id has a meaning only within its module, so the module passed must be the one that
// defines the id.
GString WaterString(HINSTANCE module, unsigned id)
{
    GString text;
    text.loadString(module, id);
    return text;
}
} // namespace

// ---------------------------------------------------------------- pages

ComponentsMixingPage::ComponentsMixingPage(CWnd* parent) : PEPage(IDD_COMPONENTS_MIXING, parent) {}

// Maps a control id to its edit member, and an unknown id to null. DoDataExchange and
// map_controls_to_tracks dereference the result directly, so an id added there needs a case here
// too.
GNumEditCtrl* ComponentsMixingPage::edit(int id)
{
    switch (id)
    {
    case IDC_MIX_PHONG:
        return &m_phongEdit;
    case IDC_MIX_REFLECTION:
        return &m_reflectionEdit;
    case IDC_MIX_POLARIZATION:
        return &m_polarizationEdit;
    case IDC_MIX_SATURATION:
        return &m_saturationEdit;
    case IDC_MIX_VALUE:
        return &m_valueEdit;
    case IDC_MIX_SNELL:
        return &m_snellEdit;
    default:
        return nullptr;
    }
}

void ComponentsMixingPage::DoDataExchange(CDataExchange* dx)
{
    PEPage::DoDataExchange(dx);
    // The six edits are attached before the first number is exchanged, because the range checks
    // work on the edit objects.
    for (int id : {IDC_MIX_PHONG, IDC_MIX_REFLECTION, IDC_MIX_POLARIZATION, IDC_MIX_SATURATION,
                   IDC_MIX_VALUE, IDC_MIX_SNELL})
        DDX_Control(dx, id, *edit(id));
    WaterNumberExchange(dx, IDC_MIX_PHONG, m_phongEdit, m_phong, 0, kWaterMaxWeight);
    WaterNumberExchange(dx, IDC_MIX_REFLECTION, m_reflectionEdit, m_reflection, 0, kWaterMaxWeight);
    // Polarization ends at 1 and not at 10 because the shader uses it as a blend, P of one
    // reflectance and 1 - P of the other.
    WaterNumberExchange(dx, IDC_MIX_POLARIZATION, m_polarizationEdit, m_polarization, 0,
                        kWaterMaxPolarization);
    WaterNumberExchange(dx, IDC_MIX_SATURATION, m_saturationEdit, m_saturation, 0, kWaterMaxWeight);
    WaterNumberExchange(dx, IDC_MIX_VALUE, m_valueEdit, m_value, 0, kWaterMaxWeight);
    WaterNumberExchange(dx, IDC_MIX_SNELL, m_snellEdit, m_snell, kWaterMinSnell, kWaterMaxWeight);
}

ShallowLightingPage::ShallowLightingPage(CWnd* parent) : PEPage(IDD_SHALLOW_LIGHTING, parent) {}

void ShallowLightingPage::DoDataExchange(CDataExchange* dx)
{
    PEPage::DoDataExchange(dx);
    DDX_Control(dx, IDC_SHALLOW_ENABLE, m_enableBox);
    // The exchange runs in both directions and more than once; the button is attached only while
    // it has no window yet.
    if (!m_colorButton.GetSafeHwnd())
        DDX_Control(dx, IDC_SHALLOW_COLOR, m_colorButton);
    DDX_Check(dx, IDC_SHALLOW_ENABLE, m_enable);
    // The colour is moved by hand in the direction of the exchange: from button to field when
    // saving, from field to button when loading.
    if (dx->m_bSaveAndValidate)
        m_color = m_colorButton.get_color();
    else
        m_colorButton.set_color(m_color);
}

// ---------------------------------------------------------------- Fresnel water

BEGIN_MESSAGE_MAP(FrenselWaterHandler, EnvironmentMapHandler)
ON_COMMAND(ID_PE_SHOW_PREVIEW, OnPreview)
END_MESSAGE_MAP()

void FrenselWaterHandler::set_object(GObject* object)
{
    EnvironmentMapHandler::set_object(g_cast<WaterPhotometryShader>(object));
}

void FrenselWaterHandler::collect_subnodes(GEditorHandlerCollection& children)
{
    // The base class runs first, so the environment map's own children stay ahead of the two added
    // below, and they are collected even without a water shader.
    EnvironmentMapHandler::collect_subnodes(children);
    WaterPhotometryShader* water = WaterOf(*this);
    if (!water)
        return;
    auto* mixing = new WaterPhotometryHandler;
    mixing->set_object(water);
    children.insert(mixing);
    auto* colours = new WaterColorsHandler;
    colours->set_object(water);
    children.insert(colours);
}

void FrenselWaterHandler::OnPreview()
{
    // True lets the preview open when needed; the get_data methods pass false after a change.
    preview(true);
}

// ---------------------------------------------------------------- components mixing

void WaterPhotometryHandler::set_object(GObject* object)
{
    GEditorHandler::set_object(g_cast<WaterPhotometryShader>(object));
}

PEPage* WaterPhotometryHandler::get_editor(CWnd* parent)
{
    return WaterPageOn<ComponentsMixingPage>(g_hAqualumeModule, IDD_COMPONENTS_MIXING, parent);
}

unsigned WaterPhotometryHandler::get_menu_idr()
{
    return IDR_PE_SHADER_NODE_MENU;
}

void WaterPhotometryHandler::collect_subnodes(GEditorHandlerCollection& children)
{
    if (WaterPhotometryShader* water = WaterOf(*this))
    {
        auto* shallows = new ShallowLightingHandler;
        shallows->set_object(water);
        children.insert(shallows);
    }
}

// The fields are filled before the base class sees the page, so it works with the shader's current
// values. get_data goes the other way round, with the base class first.
void WaterPhotometryHandler::set_data(PEPage& page)
{
    auto* values = dynamic_cast<ComponentsMixingPage*>(&page);
    WaterPhotometryShader* water = WaterOf(*this);
    if (values && water)
    {
        values->m_phong = water->getPhongCoeff();
        values->m_reflection = water->getReflectionCoeff();
        values->m_polarization = water->getPolarization();
        values->m_saturation = water->getSaturation();
        values->m_value = water->getValue();
        values->m_snell = water->getSnellCoeff();
    }
    AdjustWaterShadersPreviewHandler::set_data(page);
}

int WaterPhotometryHandler::get_data(PEPage& page)
{
    auto* values = dynamic_cast<ComponentsMixingPage*>(&page);
    WaterPhotometryShader* water = WaterOf(*this);
    // The order of the tests matters: the base class is asked only once page and shader are known
    // to fit, and if it returns 0 no setter below has run.
    if (!values || !water || !AdjustWaterShadersPreviewHandler::get_data(page))
        return 0;
    water->setPhongCoeff(values->m_phong);
    water->setReflectionCoeff(values->m_reflection);
    water->setPolarization(values->m_polarization);
    water->setSaturation(values->m_saturation);
    water->setValue(values->m_value);
    water->setSnellCoeff(values->m_snell);
    // The preview comes after the last setter, so one redraw shows all six values together.
    preview(false);
    return 1;
}

// Pairs each edit with the track of the same value, so that an animated value and its control
// belong together. A new weight needs a line here as well as in set_data, get_data and the table
// of map_tracks_to_dividers.
void WaterPhotometryHandler::map_controls_to_tracks(PEPage& page)
{
    auto* values = dynamic_cast<ComponentsMixingPage*>(&page);
    WaterPhotometryShader* water = WaterOf(*this);
    if (!values || !water)
        return;
    page.wnd_track_pair(*values->edit(IDC_MIX_PHONG), water->phong_coeff_track());
    page.wnd_track_pair(*values->edit(IDC_MIX_REFLECTION), water->reflection_coeff_track());
    page.wnd_track_pair(*values->edit(IDC_MIX_POLARIZATION), water->polarization_track());
    page.wnd_track_pair(*values->edit(IDC_MIX_SATURATION), water->saturation_track());
    page.wnd_track_pair(*values->edit(IDC_MIX_VALUE), water->value_track());
    page.wnd_track_pair(*values->edit(IDC_MIX_SNELL), water->snell_coeff_track());
}

void WaterPhotometryHandler::map_tracks_to_dividers(TrackServiceCollection* tracks)
{
    WaterPhotometryShader* water = WaterOf(*this);
    if (!tracks || !water)
        return;
    // The limits repeat those of the dialog, so curve and edit field cover the same range. The
    // label's module stands in each row because saturation and value take their captions from the
    // application.
    const struct
    {
        GAnimationTrack& track;
        HINSTANCE module;
        unsigned label;
        double minimum, maximum;
    } items[] = {
        {water->phong_coeff_track(), g_hAqualumeModule, IDS_WATER_PHONG, 0, kWaterMaxWeight},
        {water->reflection_coeff_track(), g_hAqualumeModule, IDS_WATER_REFLECTION, 0,
         kWaterMaxWeight},
        {water->polarization_track(), g_hAqualumeModule, IDS_WATER_POLARIZATION, 0,
         kWaterMaxPolarization},
        {water->saturation_track(), g_hAppModule, IDS_CURVE_SATURATION, 0, kWaterMaxWeight},
        {water->value_track(), g_hAppModule, IDS_CURVE_VALUE, 0, kWaterMaxWeight},
        {water->snell_coeff_track(), g_hAqualumeModule, IDS_WATER_SNELL, kWaterMinSnell,
         kWaterMaxWeight},
    };
    // The table is local, but item.track is a reference, so &item.track is the address of the
    // track itself and does not point into the table.
    for (const auto& item : items)
        tracks->append(
            new TrackServiceItem(&item.track, new DoubleTrackDivider(item.minimum, item.maximum),
                                 WaterString(item.module, item.label), GCurveEditor::getDColor()));
}

// ---------------------------------------------------------------- colours and depth

void WaterColorsHandler::set_object(GObject* object)
{
    GEditorHandler::set_object(g_cast<WaterPhotometryShader>(object));
}

PEPage* WaterColorsHandler::get_editor(CWnd* parent)
{
    // Unlike the other two pages, this one lives in the application's resources, so the
    // application's module handle goes with its dialog id.
    return WaterPageOn<WaterColors>(g_hAppModule, IDD_WATER_COLORS_PAGE, parent);
}

unsigned WaterColorsHandler::get_menu_idr()
{
    return IDR_PE_SHADER_NODE_MENU;
}

void WaterColorsHandler::set_data(PEPage& page)
{
    auto* values = dynamic_cast<WaterColors*>(&page);
    WaterPhotometryShader* water = WaterOf(*this);
    if (values && water)
    {
        values->m_surface = RGB_Color(water->getSurfaceColor());
        values->m_deep = RGB_Color(water->getDeepColor());
        values->m_depth = GDouble(water->getDepth());
        // Repainted after the three assignments, so that the page's preview can show the new
        // colours and depth.
        values->repaint_preview();
    }
    AdjustWaterShadersPreviewHandler::set_data(page);
}

int WaterColorsHandler::get_data(PEPage& page)
{
    auto* values = dynamic_cast<WaterColors*>(&page);
    WaterPhotometryShader* water = WaterOf(*this);
    // As in the mixing handler, a refusal by the base class returns before the shader is touched.
    if (!values || !water || !AdjustWaterShadersPreviewHandler::get_data(page))
        return 0;
    water->setSurfaceColor(GFColor(values->m_surface));
    water->setDeepColor(GFColor(values->m_deep));
    water->setDepth(double(values->m_depth));
    preview(false);
    return 1;
}

void WaterColorsHandler::map_controls_to_tracks(PEPage& page)
{
    auto* values = dynamic_cast<WaterColors*>(&page);
    WaterPhotometryShader* water = WaterOf(*this);
    if (!values || !water)
        return;
    // A colour button is paired with the whole colour track; only the curve editor splits it into
    // channels.
    page.wnd_track_pair(values->surface_button(), water->surface_color_track());
    page.wnd_track_pair(values->deep_button(), water->deep_color_track());
    page.wnd_track_pair(values->depth_edit(), water->deep_depth_track());
}

void WaterColorsHandler::map_tracks_to_dividers(TrackServiceCollection* tracks)
{
    WaterPhotometryShader* water = WaterOf(*this);
    if (!tracks || !water)
        return;
    // Each row holds a function and not a finished divider, because the row is used once for each
    // of the two colours and every item makes its own call.
    const struct
    {
        unsigned name;
        std::function<TrackDivider*()> divider;
        RGB_Color colour;
    } channels[] = {
        {IDS_CURVE_RED, [] { return ColorTrackDivider::getRed(); }, GCurveEditor::getRColor()},
        {IDS_CURVE_GREEN, [] { return ColorTrackDivider::getGreen(); }, GCurveEditor::getGColor()},
        {IDS_CURVE_BLUE, [] { return ColorTrackDivider::getBlue(); }, GCurveEditor::getBColor()},
    };
    const struct
    {
        GAnimationTrack& track;
        unsigned prefix;
    } colours[] = {{water->surface_color_track(), IDS_WATER_SURFACE_COLOR},
                   {water->deep_color_track(), IDS_WATER_DEEP_COLOR}};
    // Two colours by three channels give six items, red, green and blue of the surface first and
    // then of the deep colour. The three items of one colour share its track and differ in their
    // divider.
    for (const auto& colour : colours)
        for (const auto& channel : channels)
        {
            // The caption is joined from two modules: the colour's name from this one and the
            // channel's name from the application.
            GString caption = WaterString(g_hAqualumeModule, colour.prefix);
            caption += WaterString(g_hAppModule, channel.name);
            tracks->append(
                new TrackServiceItem(&colour.track, channel.divider(), caption, channel.colour));
        }
    // The depth follows as the seventh item. It is a length, which the shader rescales on reading,
    // and gets a SUSDoubleTrackDivider where the plain weights have a DoubleTrackDivider.
    tracks->append(new TrackServiceItem(
        &water->deep_depth_track(), new SUSDoubleTrackDivider(0, kWaterMaxDeepAt),
        WaterString(g_hAqualumeModule, IDS_WATER_DEEP_AT), GCurveEditor::getDColor()));
}

// ---------------------------------------------------------------- shallows

void ShallowLightingHandler::set_object(GObject* object)
{
    GEditorHandler::set_object(g_cast<WaterPhotometryShader>(object));
}

PEPage* ShallowLightingHandler::get_editor(CWnd* parent)
{
    return WaterPageOn<ShallowLightingPage>(g_hAqualumeModule, IDD_SHALLOW_LIGHTING, parent);
}

void ShallowLightingHandler::set_data(PEPage& page)
{
    auto* values = dynamic_cast<ShallowLightingPage*>(&page);
    WaterPhotometryShader* water = WaterOf(*this);
    if (values && water)
    {
        // The shader's switch is reduced to 1 or 0 for the check box; get_data takes any value
        // other than 0 as on.
        values->m_enable = water->getShallowLighting() ? 1 : 0;
        values->m_color = RGB_Color(water->getShallowColorAmplitude());
    }
    AdjustWaterShadersPreviewHandler::set_data(page);
}

int ShallowLightingHandler::get_data(PEPage& page)
{
    auto* values = dynamic_cast<ShallowLightingPage*>(&page);
    WaterPhotometryShader* water = WaterOf(*this);
    // The switch and the colour are written only after the base class has accepted the page.
    // Neither has a track, so this handler maps none.
    if (!values || !water || !AdjustWaterShadersPreviewHandler::get_data(page))
        return 0;
    water->setShallowLighting(values->m_enable != 0);
    water->setShallowColorAmplitude(GFColor(values->m_color));
    preview(false);
    return 1;
}
