/*
 * Connects the plug-in's shaders to their property pages. For most of them a static table
 * describes the controls, with ranges, conversions and enabling rules, and a list of bindings says
 * how each control reads and writes the object and which track it edits; table and bindings meet
 * through the control id. The handlers filter the edited object by class, hand out these two lists
 * and add what a table cannot express: the indicator's method names and ordered bounds, and
 * fitting cracks to an object. The compound material has a plain page instead and shows its three
 * parts as child nodes.
 */
#include "plugins/Patterna/PatternaHandlers.h"

#include "plugins/Patterna/CompoundMaterial.h"
#include "plugins/Patterna/ExposureShader.h"
#include "plugins/Patterna/Indicators.h"
#include "plugins/Patterna/PatternaModule.h"
#include "plugins/Patterna/Photometries.h"
#include "plugins/Patterna/PlanarCracks.h"

#include "base/GString.h"
#include "gui/responders/GMover.h"
#include "scene3d/RenderableObject.h"

#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <limits>

namespace
{
// Dialog template numbers looked up in the plug-in's own module, so they must agree with its
// resources.
enum PatternaPageId : unsigned
{
    IDD_PATTERNA_CRACKS = 101,
    IDD_PATTERNA_RGB_PHONG = 104,
    IDD_PATTERNA_INDICATOR = 105,
    IDD_PATTERNA_LAMBERT = 108,
    IDD_PATTERNA_EXPOSURE = 110,
    IDD_PATTERNA_COMPOUND = 113,
};

// Control numbers are unique within one page but not across pages: 1020 is the indicator's lower
// bound and also the cracks' fractal amplitude. A control id therefore means something only
// together with its page table.
enum PatternaControlId : unsigned
{
    // film response
    IDC_EXPOSURE_AMPLITUDE = 1022,
    IDC_EXPOSURE_FILTER = 1023,
    IDC_EXPOSURE_CONTRAST = 1024,
    // indicators
    IDC_INDICATOR_METHOD = 1013,
    IDC_INDICATOR_LCS = 1014,
    IDC_INDICATOR_X = 1015,
    IDC_INDICATOR_Y = 1016,
    IDC_INDICATOR_Z = 1017,
    IDC_INDICATOR_SHIFT = 1018,
    IDC_INDICATOR_SCALE = 1019,
    IDC_INDICATOR_MIN = 1020,
    IDC_INDICATOR_MAX = 1021,
    // planar cracks
    IDC_CRACKS_COUNT = 1000,
    IDC_CRACKS_AMPLITUDE = 1001,
    IDC_CRACKS_FADING = 1002,
    IDC_CRACKS_ORIGIN_X = 1003,
    IDC_CRACKS_ORIGIN_Y = 1004,
    IDC_CRACKS_ORIGIN_Z = 1005,
    IDC_CRACKS_SIZE = 1006,
    IDC_CRACKS_FIT = 1008,
    IDC_CRACKS_TYPE = 1009,
    IDC_CRACKS_SEED = 1010,
    IDC_CRACKS_WIDTH = 1011,
    IDC_CRACKS_FRACTAL_AMPLITUDE = 1020,
    IDC_CRACKS_FRACTAL_SCALE = 1021,
    IDC_CRACKS_FRACTAL_DETAILS = 1022,
    // RGB Phong
    IDC_RGB_PHONG_POWER = 1007,
    IDC_RGB_PHONG_AMBIENT_COLOR = 1012,
    IDC_RGB_PHONG_DIFFUSE_COLOR = 1013,
    IDC_RGB_PHONG_SPECULAR_COLOR = 1014,
    IDC_RGB_PHONG_AMBIENT = 1035,
    IDC_RGB_PHONG_DIFFUSE = 1036,
    IDC_RGB_PHONG_SPECULAR = 1081,
    // simplified Lambert
    IDC_LAMBERT_IGNORE_NORMAL = 1024,
    IDC_LAMBERT_AMBIENT = 1075,
    IDC_LAMBERT_WEIGHT = 1076,
    IDC_LAMBERT_DIFFUSE = 1079,
};

enum PatternaStringId : unsigned
{
    IDS_PATTERNA_SELECTOR = 1,
    IDS_PATTERNA_COMPONENT_A = 2,
    IDS_PATTERNA_COMPONENT_B = 3,
    // First of a run of consecutive strings, one per indicator method: set_data() adds the method
    // number to it, so 4, 5 and 6 stand for methods 0, 1 and 2. A string placed between them would
    // shift the names.
    IDS_PATTERNA_OVERWRITE = 4,
};
// Must equal the number of values in ExposureIndicator::Method, as it bounds the loop that fills
// the method list.
constexpr int kPatternaIndicatorMethods = 3;

// Limits for the number fields, in the units shown on the page rather than the stored ones where
// the two differ.
constexpr double kPatternaLeastExposure = 0.0001, kPatternaMostExposure = 1000.0;
constexpr double kPatternaLeastContrast = 0.1, kPatternaMostContrast = 10.0;
constexpr double kPatternaMostCoefficient = 1000.0;
constexpr double kPatternaMostCracksType = 1000.0;
// Fills the range columns of a row that needs no limit but has to name the conversion functions
// that come after them.
constexpr double kPatternaUnbounded = std::numeric_limits<double>::max();
/// The cracks width is shown in hundredths; the least shown is the width
/// the texture falls back to.
constexpr double kPatternaCracksWidthShown = 100.0;
// The limit is scaled like the value it guards, because it is compared in page units; changing the
// display factor changes both together.
constexpr double kPatternaLeastCracksWidthShown =
    CrackPlaneSet::MinWidth * kPatternaCracksWidthShown;
/// A fitted texture is this share of the box's mean edge, and its cracks
/// this share.
constexpr double kPatternaFitSize = 0.2;
constexpr double kPatternaFitWidth = 1.0 / 300.0;

// Whole numbers are typed into decimal edits: truncated toward zero
// within the range of a stored 32-bit integer (NaN gives 0).
double PatternaWhole(double v)
{
    // NaN is the one value unequal to itself. It has to be caught first, since both range
    // comparisons below are false for it and it would pass straight through.
    if (!(v == v))
        return 0.0;
    constexpr double low = std::numeric_limits<int32_t>::min();
    constexpr double high = std::numeric_limits<int32_t>::max();
    // Clamping comes before the setters' casts to int or long, which are undefined for a double
    // that does not fit. So 2.9 becomes 2, -2.9 becomes -2 and 1e12 becomes 2147483647.
    return std::trunc(v < low ? low : (v > high ? high : v));
}
// Its own inverse, so the cracks table names it for both directions: a stored amplitude of -0.5 is
// shown as 0.5, and typing 0.5 stores -0.5 again.
double PatternaNegated(double v)
{
    return -v;
}
// A stored width of 0.05 is shown as 5; the function after this one undoes it. The two must stay
// inverse, or a value would drift each time the page is read back.
double PatternaCracksWidthToPage(double v)
{
    return v * kPatternaCracksWidthShown;
}
double PatternaCracksWidthFromPage(double v)
{
    return v * (1.0 / kPatternaCracksWidthShown);
}

/// A number binding of an object of class T through its getter and setter.
template <class T, class Get, class Set> PageBinding PatternaNumber(unsigned id, Get get, Set set)
{
    PageBinding b;
    b.controlId = id;
    // The object must be of class T, because the cast result is dereferenced as it is; the
    // set_object() overrides here see to that by casting to their class first. Whatever number
    // type the getter returns is widened to double, so integers, flags and floats share one kind
    // of binding.
    b.get = [get](GObject& o) { return double(get(*g_cast<T>(&o))); };
    b.set = [set](GObject& o, double v) { set(*g_cast<T>(&o), v); };
    return b;
}

/// A colour binding of a GFColor of an object of class T.
template <class T, class Get, class Set> PageBinding PatternaColour(unsigned id, Get get, Set set)
{
    PageBinding b;
    b.controlId = id;
    // Pages work with RGB_Color and shaders with GFColor, so the conversion happens here in both
    // directions and the accessors of a shader need to know only its own type.
    b.getColour = [get](GObject& o) { return RGB_Color(get(*g_cast<T>(&o))); };
    b.setColour = [set](GObject& o, const RGB_Color& c) { set(*g_cast<T>(&o), GFColor(c)); };
    return b;
}

/// The binding with the track the control edits.
template <class T, class Track> PageBinding PatternaTracked(PageBinding b, Track track)
{
    // The accessor has to return a reference: the address taken is that of the track inside the
    // object, and it is valid only as long as that object lives. This is why the lambdas passed in
    // spell out their return type.
    b.track = [track](GObject& o) -> GAnimationTrack* { return &track(*g_cast<T>(&o)); };
    return b;
}

/// The renderable object of a node: the object itself, or the first
/// renderable child of a scene object.
G3D_Object* PatternaRenderableOf(GObject* object)
{
    // A renderable is taken as it is, without looking at its children.
    if (auto* renderable = g_cast<RenderableObject>(object))
        return renderable;
    auto* scene = g_cast<G3D_Object>(object);
    // Only direct children are looked at, in index order. An object that is not a scene object
    // leaves scene null, which ends the loop before its first step.
    for (long i = 0; scene && i < scene->getCount(); ++i)
        if (auto* renderable = g_cast<RenderableObject>(scene->at(i)))
            return renderable;
    return nullptr;
}

// Makes a plain material shader named from the string table. The caller owns it; here it goes
// straight to a setter of the compound material, which takes it over.
Shader* PatternaEmptyPart(unsigned label)
{
    GString text;
    text.loadString(g_hPatternaModule, label);
    return new Shader(Shader::MaterialShader, text.c_str());
}

// A number row lists the control, then its least and greatest value. The check against these
// limits matters for the amplitude and contrast, which feed an exponent and a power in the shader.
const PageTable kPatternaExposureTable{
    "ExposureShaderPage",
    IDD_PATTERNA_EXPOSURE,
    {{PageField::Number, IDC_EXPOSURE_AMPLITUDE, kPatternaLeastExposure, kPatternaMostExposure},
     {PageField::Number, IDC_EXPOSURE_CONTRAST, kPatternaLeastContrast, kPatternaMostContrast},
     {PageField::Color, IDC_EXPOSURE_FILTER}},
    {},
    nullptr,
    &g_hPatternaModule};

// No row has limits, so the two bounds can be typed in either order; the handler's get_data()
// sorts them afterwards.
const PageTable kPatternaIndicatorTable{"IndicatorPage",
                                        IDD_PATTERNA_INDICATOR,
                                        {{PageField::Combo, IDC_INDICATOR_METHOD},
                                         {PageField::Check, IDC_INDICATOR_LCS},
                                         {PageField::Number, IDC_INDICATOR_X},
                                         {PageField::Number, IDC_INDICATOR_Y},
                                         {PageField::Number, IDC_INDICATOR_Z},
                                         {PageField::Number, IDC_INDICATOR_SHIFT},
                                         {PageField::Number, IDC_INDICATOR_SCALE},
                                         {PageField::Number, IDC_INDICATOR_MIN},
                                         {PageField::Number, IDC_INDICATOR_MAX}},
                                        {},
                                        nullptr,
                                        &g_hPatternaModule};

// The four coefficients share one range starting at 0; the colours are separate rows, so strength
// and tint are edited independently.
const PageTable kPatternaRGBPhongTable{
    "RGBPhongPage",
    IDD_PATTERNA_RGB_PHONG,
    {{PageField::Number, IDC_RGB_PHONG_AMBIENT, 0, kPatternaMostCoefficient},
     {PageField::Number, IDC_RGB_PHONG_DIFFUSE, 0, kPatternaMostCoefficient},
     {PageField::Number, IDC_RGB_PHONG_SPECULAR, 0, kPatternaMostCoefficient},
     {PageField::Number, IDC_RGB_PHONG_POWER, 0, kPatternaMostCoefficient},
     {PageField::Color, IDC_RGB_PHONG_AMBIENT_COLOR},
     {PageField::Color, IDC_RGB_PHONG_DIFFUSE_COLOR},
     {PageField::Color, IDC_RGB_PHONG_SPECULAR_COLOR}},
    {},
    nullptr,
    &g_hPatternaModule};

// The last list holds an enabling rule: the weight field can be edited while the ignore-normal box
// is unchecked. The weight is a share, hence its range from 0 to 1.
const PageTable kPatternaLambertTable{
    "SimpleLambertPage",
    IDD_PATTERNA_LAMBERT,
    {{PageField::Number, IDC_LAMBERT_AMBIENT, 0, kPatternaMostCoefficient},
     {PageField::Number, IDC_LAMBERT_DIFFUSE, 0, kPatternaMostCoefficient},
     {PageField::Check, IDC_LAMBERT_IGNORE_NORMAL},
     {PageField::Number, IDC_LAMBERT_WEIGHT, 0, 1}},
    {{IDC_LAMBERT_WEIGHT, IDC_LAMBERT_IGNORE_NORMAL, PageEnableRule::WhenUnchecked,
      PageEnableRule::BothWays}},
    nullptr,
    &g_hPatternaModule};

// The two functions at the end of a row convert toward the page and back, in that order.
// Whole-number fields are shown unchanged and truncated only on the way back, so a typed count of
// 12.7 is stored as 12.
const PageTable kPatternaCracksTable{
    "PlanarCracksPage",
    IDD_PATTERNA_CRACKS,
    {{PageField::Number, IDC_CRACKS_COUNT, -kPatternaUnbounded, kPatternaUnbounded,
      &PageConversions::Same, &PatternaWhole},
     {PageField::Number, IDC_CRACKS_AMPLITUDE, -kPatternaUnbounded, kPatternaUnbounded,
      &PatternaNegated, &PatternaNegated},
     {PageField::Number, IDC_CRACKS_FADING},
     {PageField::Number, IDC_CRACKS_TYPE, 0, kPatternaMostCracksType, &PageConversions::Same,
      &PatternaWhole},
     {PageField::Number, IDC_CRACKS_SEED, -kPatternaUnbounded, kPatternaUnbounded,
      &PageConversions::Same, &PatternaWhole},
     {PageField::Number, IDC_CRACKS_WIDTH, kPatternaLeastCracksWidthShown, kPatternaUnbounded,
      &PatternaCracksWidthToPage, &PatternaCracksWidthFromPage},
     {PageField::Number, IDC_CRACKS_ORIGIN_X},
     {PageField::Number, IDC_CRACKS_ORIGIN_Y},
     {PageField::Number, IDC_CRACKS_ORIGIN_Z},
     {PageField::Number, IDC_CRACKS_SIZE},
     {PageField::Number, IDC_CRACKS_FRACTAL_AMPLITUDE},
     {PageField::Number, IDC_CRACKS_FRACTAL_SCALE},
     {PageField::Number, IDC_CRACKS_FRACTAL_DETAILS, -kPatternaUnbounded, kPatternaUnbounded,
      &PageConversions::Same, &PatternaWhole}},
    {},
    nullptr,
    &g_hPatternaModule};
} // namespace

// These four pages are fully described by their tables. The cracks page below is spelled out by
// hand because its Fit button needs a message map entry.
MRV_IMPLEMENT_TABLE_PAGE(ExposureShaderPage, kPatternaExposureTable)
MRV_IMPLEMENT_TABLE_PAGE(IndicatorPage, kPatternaIndicatorTable)
MRV_IMPLEMENT_TABLE_PAGE(RGBPhongPage, kPatternaRGBPhongTable)
MRV_IMPLEMENT_TABLE_PAGE(SimpleLambertPage, kPatternaLambertTable)

IMPLEMENT_DYNAMIC(PlanarCracksPage, TablePEPage)

BEGIN_MESSAGE_MAP(PlanarCracksPage, TablePEPage)
ON_BN_CLICKED(IDC_CRACKS_FIT, OnFitToObject)
END_MESSAGE_MAP()

MRV_IMPLEMENT_TABLE_PAGE_KIND(PlanarCracksPage, kPatternaCracksTable)

void PlanarCracksPage::OnFitToObject()
{
    // The button does nothing when the page has a handler of another kind.
    if (auto* handler = dynamic_cast<PlanarCracksHandler*>(get_handler()))
    {
        handler->fit_to_object();
        // Fitting changes the texture, not the controls. Without this refresh the page would keep
        // showing the old origin, size and width.
        handler->set_data(*this);
    }
}

// ---------------------------------------------------------------- compound material

void CompoundMaterialHandler::set_object(GObject* object)
{
    // An object of another class becomes null here, so the base is cleared instead of holding
    // something the rest of the handler cannot use.
    auto* material = g_cast<CompoundMaterial>(object);
    ShaderEditorHandler::set_object(material);
    if (!material)
        return;
    // Empty slots are filled with named placeholders so that each of the three parts has a node to
    // show in the tree. This alters the material itself: the placeholders belong to it from then
    // on, and it will write them to a stream like any other part.
    if (!material->get_selector())
        material->set_selector(PatternaEmptyPart(IDS_PATTERNA_SELECTOR));
    if (!material->get_component_a())
        material->set_component_a(PatternaEmptyPart(IDS_PATTERNA_COMPONENT_A));
    if (!material->get_component_b())
        material->set_component_b(PatternaEmptyPart(IDS_PATTERNA_COMPONENT_B));
}

PEPage* CompoundMaterialHandler::get_editor(CWnd* parent)
{
    auto* page = new PEPage(IDD_PATTERNA_COMPOUND, parent);
    // The template is looked up in the plug-in's module, not in the host program. When the window
    // cannot be created the page is deleted here and the caller gets null, so it has nothing to
    // clean up.
    if (!page->Create(g_hPatternaModule, IDD_PATTERNA_COMPOUND, parent))
    {
        delete page;
        return nullptr;
    }
    return page;
}

void CompoundMaterialHandler::collect_subnodes(GEditorHandlerCollection& children)
{
    auto* material = HandledObject<CompoundMaterial>(*this);
    if (!material)
        return;
    // The order is fixed as selector, A, B. A missing part is passed on as null rather than
    // skipped; after set_object() has filled the slots this does not normally arise.
    for (Shader* part :
         {material->get_selector(), material->get_component_a(), material->get_component_b()})
        children.insert(part ? GEditorHandler::CreateEditorHandlerFor(part) : nullptr);
}

void CompoundMaterialHandler::catchdrag(GMover& mover)
{
    // A drag starts only while a compound material is being edited, and the drop target may choose
    // between copying and moving it.
    if (auto* material = HandledObject<CompoundMaterial>(*this))
    {
        mover.add_dragged_object(new StreamableDraggedObject(material));
        mover.do_dragdrop(DROPEFFECT_COPY | DROPEFFECT_MOVE, 0);
    }
}

// ---------------------------------------------------------------- film response

PEPage* ExposureShaderHandler::get_editor(CWnd* parent)
{
    return make_table_page(parent);
}

const PageTable& ExposureShaderHandler::page_table() const
{
    return ExposureShaderPage::Table();
}

const std::vector<PageBinding>& ExposureShaderHandler::bindings() const
{
    using S = ExposureShader;
    // Built on the first call and shared by all handlers of this class. That works because a
    // binding stores no object: the one being edited is passed in on each use. The setters narrow
    // the page's double to the shader's float.
    static const std::vector<PageBinding> list{
        PatternaTracked<S>(PatternaNumber<S>(
                               IDC_EXPOSURE_AMPLITUDE, [](S& s) { return s.get_amplitude(); },
                               [](S& s, double v) { s.set_amplitude(float(v)); }),
                           [](S& s) -> GAnimationTrack& { return s.amplitude_track(); }),
        PatternaTracked<S>(PatternaNumber<S>(
                               IDC_EXPOSURE_CONTRAST, [](S& s) { return s.get_contrast(); },
                               [](S& s, double v) { s.set_contrast(float(v)); }),
                           [](S& s) -> GAnimationTrack& { return s.contrast_track(); }),
        PatternaTracked<S>(PatternaColour<S>(
                               IDC_EXPOSURE_FILTER, [](S& s) { return s.get_filter(); },
                               [](S& s, const GFColor& c) { s.set_filter(c); }),
                           [](S& s) -> GAnimationTrack& { return s.color_track(); }),
    };
    return list;
}

std::vector<PageCurve> ExposureShaderHandler::curves() const
{
    // This page has no curve controls to offer.
    return {};
}

void ExposureShaderHandler::map_controls_to_tracks(PEPage& page)
{
    table_map_controls(edited(), page);
}

void ExposureShaderHandler::set_object(GObject* object)
{
    // The class filter keeps the bindings' unchecked casts valid: an object of another class is
    // replaced by null. The call names GEditorHandler directly and so passes over any override in
    // the classes between.
    GEditorHandler::set_object(g_cast<ExposureShader>(object));
}

// ---------------------------------------------------------------- indicators

const PageTable& ExposureIndicatorHandler::page_table() const
{
    return IndicatorPage::Table();
}

const std::vector<PageBinding>& ExposureIndicatorHandler::bindings() const
{
    using I = ExposureIndicator;
    // The direction has a single track for the whole vector, so the X, Y and Z fields all edit
    // that one.
    const auto direction = [](I& i) -> GAnimationTrack& { return i.dir_track(); };
    // Makes the binding for one axis of the direction, chosen by a pointer to member. The lambdas
    // capture by value because the static list outlives this call and its local variables.
    const auto component = [direction](unsigned id, double Vector3D::*axis)
    {
        return PatternaTracked<I>(PatternaNumber<I>(
                                      id, [axis](I& i) { return i.get_dir().*axis; },
                                      [axis](I& i, double v)
                                      {
                                          // The shader exposes the direction only as a whole, so
                                          // one axis is changed in a copy and the vector is
                                          // written back. Typing 0.5 for X in (0, 0, 1) gives
                                          // (0.5, 0, 1), with the other two axes kept.
                                          Vector3D d = i.get_dir();
                                          d.*axis = v;
                                          i.set_dir(d);
                                      }),
                                  direction);
    };
    // The method is stored by its position in the list, which is why set_data() must add the names
    // in the order of the enum values.
    static const std::vector<PageBinding> list{
        PatternaNumber<I>(
            IDC_INDICATOR_METHOD, [](I& i) { return i.get_method(); },
            [](I& i, double v) { i.set_method(int(v)); }),
        // Checked is the local frame.
        PatternaNumber<I>(
            IDC_INDICATOR_LCS, [](I& i) { return i.get_global() ? 0 : 1; },
            [](I& i, double v) { i.set_global(v == 0); }),
        component(IDC_INDICATOR_X, &Vector3D::x),
        component(IDC_INDICATOR_Y, &Vector3D::y),
        component(IDC_INDICATOR_Z, &Vector3D::z),
        PatternaTracked<I>(PatternaNumber<I>(
                               IDC_INDICATOR_SHIFT, [](I& i) { return i.get_shift(); },
                               [](I& i, double v) { i.set_shift(v); }),
                           [](I& i) -> GAnimationTrack& { return i.shift_track(); }),
        PatternaTracked<I>(PatternaNumber<I>(
                               IDC_INDICATOR_SCALE, [](I& i) { return i.get_scale(); },
                               [](I& i, double v) { i.set_scale(v); }),
                           [](I& i) -> GAnimationTrack& { return i.scale_track(); }),
        PatternaTracked<I>(PatternaNumber<I>(
                               IDC_INDICATOR_MIN, [](I& i) { return i.get_min(); },
                               [](I& i, double v) { i.set_min(v); }),
                           [](I& i) -> GAnimationTrack& { return i.min_track(); }),
        PatternaTracked<I>(PatternaNumber<I>(
                               IDC_INDICATOR_MAX, [](I& i) { return i.get_max(); },
                               [](I& i, double v) { i.set_max(v); }),
                           [](I& i) -> GAnimationTrack& { return i.max_track(); }),
    };
    return list;
}

int ExposureIndicatorHandler::get_data(PEPage& page)
{
    // When the base reports failure the bounds are left alone, and the caller sees the same 0.
    if (!TableObjectHandler::get_data(page))
        return 0;
    auto* indicator = HandledObject<ExposureIndicator>(*this);
    // Bounds typed the wrong way round are swapped: 0.8 and 0.2 become 0.2 and 0.8. Left as they
    // were, the shader would divide by a negative span and its ramp would run from white to black.
    if (indicator->get_min() > indicator->get_max())
    {
        const double min = indicator->get_max();
        indicator->set_max(indicator->get_min());
        indicator->set_min(min);
    }
    return 1;
}

void ExposureIndicatorHandler::set_data(PEPage& page)
{
    auto* table = dynamic_cast<TablePEPage*>(&page);
    auto* methods =
        table ? dynamic_cast<CComboBox*>(table->control_of(IDC_INDICATOR_METHOD)) : nullptr;
    // The list is filled only when the control exists, its window has been created and there is an
    // object to show.
    if (methods && methods->GetSafeHwnd() && edited())
    {
        // set_data() can run many times on one page, so the list is emptied first; otherwise the
        // names would pile up with each refresh.
        methods->ResetContent();
        for (int i = 0; i < kPatternaIndicatorMethods; ++i)
        {
            GString name;
            name.loadString(g_hPatternaModule, IDS_PATTERNA_OVERWRITE + unsigned(i));
            methods->AddString(name.c_str());
        }
    }
    // This has to come after the list is filled, because emptying a combo box also drops its
    // selection, and an item cannot be selected before it is there.
    TableObjectHandler::set_data(page);
}

void LocationIndicatorHandler::set_object(GObject* object)
{
    // Narrower than the exposure indicator's handler, yet the inherited table and bindings still
    // fit: they cast to ExposureIndicator, which is the base of the class accepted here.
    GEditorHandler::set_object(g_cast<LocationIndicator>(object));
}

// ---------------------------------------------------------------- planar cracks

const PageTable& PlanarCracksHandler::page_table() const
{
    return PlanarCracksPage::Table();
}

const std::vector<PageBinding>& PlanarCracksHandler::bindings() const
{
    using C = PlanarCracksTexture;
    // Same scheme as the indicator's direction, but without a track, so the origin can be edited
    // but not animated from this page.
    const auto origin = [](unsigned id, double Vector3D::*axis)
    {
        return PatternaNumber<C>(
            id, [axis](C& c) { return c.get_origin().*axis; },
            [axis](C& c, double v)
            {
                // The other two coordinates are taken from the current origin, so editing one
                // field does not reset them.
                Vector3D o = c.get_origin();
                o.*axis = v;
                c.set_origin(o);
            });
    };
    // Count, type, seed, size and detail level have no track either. The casts to long and int
    // rely on the table having passed the number through PatternaWhole() first. The last three
    // bindings reach into the fractalizer that belongs to the texture, so they need no handler of
    // their own.
    static const std::vector<PageBinding> list{
        PatternaNumber<C>(
            IDC_CRACKS_COUNT, [](C& c) { return c.get_count(); },
            [](C& c, double v) { c.set_count(long(v)); }),
        PatternaTracked<C>(PatternaNumber<C>(
                               IDC_CRACKS_AMPLITUDE, [](C& c) { return c.get_amplitude(); },
                               [](C& c, double v) { c.set_amplitude(v); }),
                           [](C& c) -> GAnimationTrack& { return c.amplitude_track(); }),
        PatternaTracked<C>(PatternaNumber<C>(
                               IDC_CRACKS_FADING, [](C& c) { return c.get_fading(); },
                               [](C& c, double v) { c.set_fading(v); }),
                           [](C& c) -> GAnimationTrack& { return c.fading_track(); }),
        PatternaNumber<C>(
            IDC_CRACKS_TYPE, [](C& c) { return c.get_shader_type(); },
            [](C& c, double v) { c.set_shader_type(long(v)); }),
        PatternaNumber<C>(
            IDC_CRACKS_SEED, [](C& c) { return c.get_seed(); },
            [](C& c, double v) { c.set_seed(long(v)); }),
        PatternaTracked<C>(PatternaNumber<C>(
                               IDC_CRACKS_WIDTH, [](C& c) { return c.get_crack_width(); },
                               [](C& c, double v) { c.set_crack_width(v); }),
                           [](C& c) -> GAnimationTrack& { return c.crack_width_track(); }),
        origin(IDC_CRACKS_ORIGIN_X, &Vector3D::x),
        origin(IDC_CRACKS_ORIGIN_Y, &Vector3D::y),
        origin(IDC_CRACKS_ORIGIN_Z, &Vector3D::z),
        PatternaNumber<C>(
            IDC_CRACKS_SIZE, [](C& c) { return c.get_size(); },
            [](C& c, double v) { c.set_size(v); }),
        PatternaTracked<C>(
            PatternaNumber<C>(
                IDC_CRACKS_FRACTAL_AMPLITUDE, [](C& c) { return c.fractalizer().get_amplitude(); },
                [](C& c, double v) { c.fractalizer().set_amplitude(v); }),
            [](C& c) -> GAnimationTrack& { return c.fractalizer().amplitude_track(); }),
        PatternaTracked<C>(PatternaNumber<C>(
                               IDC_CRACKS_FRACTAL_SCALE,
                               [](C& c) { return c.fractalizer().get_scale(); },
                               [](C& c, double v) { c.fractalizer().set_scale(v); }),
                           [](C& c) -> GAnimationTrack& { return c.fractalizer().scale_track(); }),
        PatternaNumber<C>(
            IDC_CRACKS_FRACTAL_DETAILS, [](C& c) { return c.fractalizer().get_details(); },
            [](C& c, double v) { c.fractalizer().set_details(int(v)); }),
    };
    return list;
}

// Takes origin, size and crack width from the box of the object that the texture is applied to,
// found through the tree of handlers. Without a texture or a usable object nothing changes.
void PlanarCracksHandler::fit_to_object()
{
    auto* cracks = HandledObject<PlanarCracksTexture>(*this);
    if (!cracks)
        return;
    // The search starts at the parent and climbs, so the nearest node with a renderable object
    // wins. Nodes in between, such as a material holding this texture, yield none and are passed
    // over.
    for (GEditorHandler* node = get_parent(); node; node = node->get_parent())
    {
        G3D_Object* object = PatternaRenderableOf(node->get_object());
        if (!object)
            continue;
        const GBox box = object->bounding_box();
        const double mean = (box.getXlen() + box.getYlen() + box.getZlen()) / 3.0;
        // Written as a negation so that NaN is rejected together with zero and negative lengths;
        // the second test rejects infinity. A box like this ends the search without trying nodes
        // further up.
        if (!(mean > 0.0) || !std::isfinite(mean))
            return;
        // For a box with edges 2, 3 and 4 the mean is 3, which gives a size of 0.6 and a crack
        // width of 0.01, shown on the page as 1.
        cracks->set_origin(box.getCenter());
        cracks->set_size(kPatternaFitSize * mean);
        cracks->set_crack_width(kPatternaFitWidth * mean);
        return;
    }
}

// ---------------------------------------------------------------- photometries

const PageTable& RGBPhongHandler::page_table() const
{
    return RGBPhongPage::Table();
}

const std::vector<PageBinding>& RGBPhongHandler::bindings() const
{
    using P = PhongRGBPhotometryShader;
    // Each coefficient and each colour has a track of its own, so every control on this page can
    // be animated. The numbers are narrowed to float when stored.
    static const std::vector<PageBinding> list{
        PatternaTracked<P>(PatternaNumber<P>(
                               IDC_RGB_PHONG_AMBIENT, [](P& p) { return p.get_ka(); },
                               [](P& p, double v) { p.set_ka(float(v)); }),
                           [](P& p) -> GAnimationTrack& { return p.ka_track(); }),
        PatternaTracked<P>(PatternaNumber<P>(
                               IDC_RGB_PHONG_DIFFUSE, [](P& p) { return p.get_kd(); },
                               [](P& p, double v) { p.set_kd(float(v)); }),
                           [](P& p) -> GAnimationTrack& { return p.kd_track(); }),
        PatternaTracked<P>(PatternaNumber<P>(
                               IDC_RGB_PHONG_SPECULAR, [](P& p) { return p.get_ks(); },
                               [](P& p, double v) { p.set_ks(float(v)); }),
                           [](P& p) -> GAnimationTrack& { return p.ks_track(); }),
        PatternaTracked<P>(PatternaNumber<P>(
                               IDC_RGB_PHONG_POWER, [](P& p) { return p.get_n(); },
                               [](P& p, double v) { p.set_n(float(v)); }),
                           [](P& p) -> GAnimationTrack& { return p.n_track(); }),
        PatternaTracked<P>(PatternaColour<P>(
                               IDC_RGB_PHONG_AMBIENT_COLOR,
                               [](P& p) { return p.get_ambient_color(); },
                               [](P& p, const GFColor& c) { p.set_ambient_color(c); }),
                           [](P& p) -> GAnimationTrack& { return p.ambient_color_track(); }),
        PatternaTracked<P>(PatternaColour<P>(
                               IDC_RGB_PHONG_DIFFUSE_COLOR,
                               [](P& p) { return p.get_diffuse_color(); },
                               [](P& p, const GFColor& c) { p.set_diffuse_color(c); }),
                           [](P& p) -> GAnimationTrack& { return p.diffuse_color_track(); }),
        PatternaTracked<P>(PatternaColour<P>(
                               IDC_RGB_PHONG_SPECULAR_COLOR,
                               [](P& p) { return p.get_specular_color(); },
                               [](P& p, const GFColor& c) { p.set_specular_color(c); }),
                           [](P& p) -> GAnimationTrack& { return p.specular_color_track(); }),
    };
    return list;
}

const PageTable& SimpleLambertHandler::page_table() const
{
    return SimpleLambertPage::Table();
}

const std::vector<PageBinding>& SimpleLambertHandler::bindings() const
{
    using L = SimplifiedLambertPhotometry;
    // The check box is bound as a number, 1 for checked, and any nonzero value read back switches
    // the flag on. It is the one control here without a track, since a flag has nothing to
    // interpolate.
    static const std::vector<PageBinding> list{
        PatternaTracked<L>(PatternaNumber<L>(
                               IDC_LAMBERT_AMBIENT, [](L& l) { return l.get_ka(); },
                               [](L& l, double v) { l.set_ka(float(v)); }),
                           [](L& l) -> GAnimationTrack& { return l.ka_track(); }),
        PatternaTracked<L>(PatternaNumber<L>(
                               IDC_LAMBERT_DIFFUSE, [](L& l) { return l.get_kd(); },
                               [](L& l, double v) { l.set_kd(float(v)); }),
                           [](L& l) -> GAnimationTrack& { return l.kd_track(); }),
        PatternaNumber<L>(
            IDC_LAMBERT_IGNORE_NORMAL, [](L& l) { return l.get_ignore_normal() ? 1 : 0; },
            [](L& l, double v) { l.set_ignore_normal(v != 0); }),
        PatternaTracked<L>(PatternaNumber<L>(
                               IDC_LAMBERT_WEIGHT, [](L& l) { return l.get_phong_weight(); },
                               [](L& l, double v) { l.set_phong_weight(float(v)); }),
                           [](L& l) -> GAnimationTrack& { return l.phong_weight_track(); }),
    };
    return list;
}

// Defined out of line with nothing of its own to release.
StrechSCoordinateHandler::~StrechSCoordinateHandler() = default;
