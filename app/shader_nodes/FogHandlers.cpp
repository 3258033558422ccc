/*
 * Supplies the property pages, control bindings, curves and on/off switch for one-colour and
 * two-colour fogs, each as a shader and as a rendering filter. Function templates do the shared
 * work: they reach the object through the handler's Edited(), so a single body serves both the
 * shader and the filter class. The handlers add the page table, the order of the bindings and
 * whether lengths are in scene units. Bindings are built once per handler and take the object as
 * an argument, while curves are built anew on each call. The registrators at the end tie each
 * handler to its object class.
 */
#include "app/shader_nodes/FogHandlers.h"

#include "app/AppModule.h"
#include "app/AppResource.h"
#include "app/animation/TrackDividers.h"
#include "app/animation/TrackService.h"
#include "app/pages/MaterialPages.h"
#include "app/shader_nodes/ColorPages.h"
#include "gui/responders/GMover.h"
#include "scene3d/filters/SceneFilters.h"
#include "scene3d/shaders/FogShaders.h"

#include <map>

namespace
{
// Stands in for "no limit" in the curve ranges; it still fits in a float, whose largest value is
// about 3.4e38.
constexpr double kLongestFog = 1e38;
// The two height curves have colours of their own, a lighter and a darker purple, so that top and
// bottom can be told apart from each other and from the curves drawn in the default colour.
const RGB_Color kTopHeightCurve(155, 0, 155);
const RGB_Color kBottomHeightCurve(80, 0, 80);

/// A curve of a double value between `minimum` and `maximum`, shown as it
/// is stored; a length of a filter (a scene-unit track) in the user's units.
std::function<TrackDivider*()> FogValueDivider(double minimum, double maximum, bool sceneUnits)
{
    // The result is a factory, not a divider: each call allocates a new one that the caller
    // receives as a raw pointer. The limits are captured by value, so the factory stays valid
    // after this function returns.
    if (sceneUnits)
        return [=] { return new SUSDoubleTrackDivider(minimum, maximum, 1.0, 0.0); };
    return [=] { return new DoubleTrackDivider(minimum, maximum, 1.0, 0.0); };
}

/// Switches a fog shader: 1 asks, anything else toggles; the answer is
/// whether the fog is off.
int ToggleFogShader(Shader* shader, int mode)
{
    // 2 means there is no shader to ask, which keeps it apart from the on and off answers.
    if (!shader)
        return 2;
    // Only a state of exactly 1 counts as off. With mode 0, a fog that is on (0) gets Disable(1),
    // and one that is off (1) gets Disable(0).
    if (mode != 1)
        shader->Disable(shader->isDisabled() == 1 ? 0 : 1);
    // The state is read back from the shader after the switch, so the caller sees what the shader
    // holds and not what was requested.
    return shader->isDisabled();
}

/// The colour page with the fog's two distance edits shown.
PEPage* MakeFogColourPage(CWnd* parent)
{
    // The downcast is unchecked and relies on ColorPEPage::Make building a ColorPEPage; a null
    // result stays null and is passed on.
    auto* page = static_cast<ColorPEPage*>(ColorPEPage::Make(parent));
    if (page)
        page->show_distances();
    return page;
}

// ---- one-colour fog ----------------------------------------------------------------------------

/// The bindings of a one-colour fog (FogShader, FogRFilter): colour,
/// distance, maximum distance, in the order get_data writes them.
template <class Handler> std::vector<PageBinding> OneColourFogBindings()
{
    // The colour numbers come first, then distance, then maximum distance. The lambdas capture
    // nothing and find the fog through Edited(o), so one list serves every object of the class.
    std::vector<PageBinding> b =
        FloatColourBindings([](GObject& o) { return Handler::Edited(o).get_color(); },
                            [](GObject& o, const GFColor& c) { Handler::Edited(o).set_color(c); },
                            [](GObject& o) { return &Handler::Edited(o).color_track(); });
    PageBinding distance{IDC_COLOR_DISTANCE};
    distance.get = [](GObject& o) { return double(Handler::Edited(o).get_distance()); };
    distance.set = [](GObject& o, double v) { Handler::Edited(o).set_distance(v); };
    distance.track = [](GObject& o) { return &Handler::Edited(o).distance_track(); };
    b.push_back(distance);
    PageBinding maximum{IDC_COLOR_MAX_DISTANCE};
    maximum.get = [](GObject& o) { return double(Handler::Edited(o).get_maxdistance()); };
    maximum.set = [](GObject& o, double v) { Handler::Edited(o).set_maxdistance(v); };
    maximum.track = [](GObject& o) { return &Handler::Edited(o).maxdistance_track(); };
    b.push_back(maximum);
    return b;
}

template <class Handler> std::vector<PageCurve> OneColourFogCurves(bool sceneUnits)
{
    // The curve order differs from the binding order: maximum distance comes before distance here,
    // so a position in one list must not be used as an index into the other.
    std::vector<PageCurve> c =
        ColourCurves([](GObject& o) { return &Handler::Edited(o).color_track(); });
    c.push_back({[](GObject& o) { return &Handler::Edited(o).maxdistance_track(); },
                 FogValueDivider(0.0, kLongestFog, sceneUnits), IDS_CURVE_MAX, IDS_CURVE_DISTANCE,
                 GCurveEditor::getDColor()});
    // The distance value is labelled as the transparency distance, while the curve above is the
    // maximum distance.
    c.push_back({[](GObject& o) { return &Handler::Edited(o).distance_track(); },
                 FogValueDivider(0.0, kLongestFog, sceneUnits), IDS_CURVE_TRANSPARENCY,
                 IDS_CURVE_DISTANCE, GCurveEditor::getDColor()});
    return c;
}

/// The colour page's controls follow the colour track, the button too.
template <class Handler> void PairFogColourButton(Handler& handler, GObject* object, PEPage& page)
{
    // A page of another class gives null here and is left alone. The button also needs a live
    // window, and there must be an edited object to supply the track. The handler argument serves
    // to deduce the type whose Edited() is used.
    auto* colour = dynamic_cast<ColorPEPage*>(&page);
    if (colour && object && colour->pick_button().GetSafeHwnd())
        colour->wnd_track_pair(colour->pick_button(), Handler::Edited(*object).color_track());
}

// ---- two-colour fog ----------------------------------------------------------------------------

/// Every binding of a two-colour fog (TwoColorFog, TwoColorFogRFilter), by
/// control.
template <class Handler> std::map<unsigned, PageBinding> TwoColourFogBindingsById()
{
    using H = Handler;
    // Keyed by control id because the shader and the filter need the same bindings in different
    // orders; TwoColourFogBindings picks them out afterwards.
    std::map<unsigned, PageBinding> m;
    // Takes plain function pointers, so the lambdas passed in may not capture anything. Adding the
    // same id twice would keep the later binding.
    auto number = [&m](unsigned id, double (*get)(GObject&), void (*set)(GObject&, double),
                       GAnimationTrack* (*track)(GObject&))
    {
        PageBinding b{id};
        b.get = get;
        b.set = set;
        b.track = track;
        m[id] = b;
    };
    number(
        IDC_TWO_FOG_BOTTOM, [](GObject& o) { return H::Edited(o).get_bottom(); },
        [](GObject& o, double v) { H::Edited(o).set_bottom(v); },
        [](GObject& o) { return &H::Edited(o).bottom_track(); });
    number(
        IDC_TWO_FOG_TOP, [](GObject& o) { return H::Edited(o).get_top(); },
        [](GObject& o, double v) { H::Edited(o).set_top(v); },
        [](GObject& o) { return &H::Edited(o).top_track(); });
    // The cast to double is needed here and below: a lambda converts to the getter's pointer type
    // only if it returns exactly double. get_bottom and get_top above already do.
    number(
        IDC_TWO_FOG_TRANSPARENCY, [](GObject& o) { return double(H::Edited(o).get_farest()); },
        [](GObject& o, double v) { H::Edited(o).set_farest(v); },
        [](GObject& o) { return &H::Edited(o).farest_track(); });
    number(
        IDC_TWO_FOG_START, [](GObject& o) { return double(H::Edited(o).get_nearest()); },
        [](GObject& o, double v) { H::Edited(o).set_nearest(v); },
        [](GObject& o) { return &H::Edited(o).nearest_track(); });
    // Unlike the distances, heights may be negative; their curves run from -kLongestFog to
    // kLongestFog.
    number(
        IDC_TWO_FOG_BOTTOM_HEIGHT,
        [](GObject& o) { return double(H::Edited(o).get_bottomHeight()); },
        [](GObject& o, double v) { H::Edited(o).set_bottomHeight(v); },
        [](GObject& o) { return &H::Edited(o).bottom_height_track(); });
    number(
        IDC_TWO_FOG_TOP_HEIGHT, [](GObject& o) { return double(H::Edited(o).get_topHeight()); },
        [](GObject& o, double v) { H::Edited(o).set_topHeight(v); },
        [](GObject& o) { return &H::Edited(o).top_height_track(); });
    number(
        IDC_TWO_FOG_MAX_DISTANCE, [](GObject& o) { return double(H::Edited(o).get_maxdistance()); },
        [](GObject& o, double v) { H::Edited(o).set_maxdistance(v); },
        [](GObject& o) { return &H::Edited(o).maxdistance_track(); });
    // Colours go to the buttons rounded, and back as they are.
    PageBinding bottom{IDC_TWO_FOG_BOTTOM_COLOR};
    bottom.getColour = [](GObject& o) { return RGB_Color(H::Edited(o).get_bottom_color()); };
    bottom.setColour = [](GObject& o, const RGB_Color& c)
    { H::Edited(o).set_bottom_color(GFColor(c)); };
    bottom.track = [](GObject& o) { return &H::Edited(o).bottom_color_track(); };
    m[IDC_TWO_FOG_BOTTOM_COLOR] = bottom;
    PageBinding top{IDC_TWO_FOG_TOP_COLOR};
    top.getColour = [](GObject& o) { return RGB_Color(H::Edited(o).get_top_color()); };
    top.setColour = [](GObject& o, const RGB_Color& c) { H::Edited(o).set_top_color(GFColor(c)); };
    top.track = [](GObject& o) { return &H::Edited(o).top_color_track(); };
    m[IDC_TWO_FOG_TOP_COLOR] = top;
    // "No 3D effects" is checked while the fog is not volumetric.
    PageBinding flat{IDC_TWO_FOG_NO_3D};
    // The check box is the inverse of the stored flag: a volumetric fog reads 0.0, and storing 1.0
    // makes v == 0.0 false, which turns volumetric off. It has no track, so it gets no curve
    // either.
    flat.get = [](GObject& o) { return H::Edited(o).get_volumetric() ? 0.0 : 1.0; };
    flat.set = [](GObject& o, double v) { H::Edited(o).set_volumetric(v == 0.0); };
    m[IDC_TWO_FOG_NO_3D] = flat;
    return m;
}

template <class Handler>
std::vector<PageBinding> TwoColourFogBindings(std::initializer_list<unsigned> order)
{
    std::map<unsigned, PageBinding> byId = TwoColourFogBindingsById<Handler>();
    std::vector<PageBinding> list;
    // at() throws std::out_of_range for an id missing from the map, so each id a handler lists
    // must have a binding in TwoColourFogBindingsById.
    for (unsigned id : order)
        list.push_back(byId.at(id));
    return list;
}

template <class Handler> std::vector<PageCurve> TwoColourFogCurves(bool sceneUnits)
{
    using H = Handler;
    // Top comes before bottom in the curves, for colours, intensities and heights alike, whereas
    // both handlers list the bottom bindings first. The prefix tells the two sets of red, green
    // and blue apart.
    std::vector<PageCurve> c =
        ColourCurves([](GObject& o) { return &H::Edited(o).top_color_track(); }, IDS_CURVE_TOP);
    // The temporary vector lives until the loop ends, and push_back copies each curve out of it.
    for (PageCurve& bottom : ColourCurves(
             [](GObject& o) { return &H::Edited(o).bottom_color_track(); }, IDS_CURVE_BOTTOM))
        c.push_back(bottom);
    const RGB_Color lone = GCurveEditor::getDColor();
    // Intensities are plain doubles in both; lengths of a filter are not.
    c.push_back({[](GObject& o) { return &H::Edited(o).top_track(); },
                 FogValueDivider(0.0, 1.0, false), IDS_CURVE_TOP, IDS_CURVE_INTENSITY, lone});
    c.push_back({[](GObject& o) { return &H::Edited(o).bottom_track(); },
                 FogValueDivider(0.0, 1.0, false), IDS_CURVE_BOTTOM, IDS_CURVE_INTENSITY, lone});
    // The label stands alone here; 0 is passed where the other curves give a second string.
    c.push_back({[](GObject& o) { return &H::Edited(o).nearest_track(); },
                 FogValueDivider(0.0, kLongestFog, sceneUnits), IDS_CURVE_STARTS_AT, 0, lone});
    c.push_back({[](GObject& o) { return &H::Edited(o).farest_track(); },
                 FogValueDivider(0.0, kLongestFog, sceneUnits), IDS_CURVE_TRANSPARENCY,
                 IDS_CURVE_DISTANCE, lone});
    c.push_back({[](GObject& o) { return &H::Edited(o).maxdistance_track(); },
                 FogValueDivider(0.0, kLongestFog, sceneUnits), IDS_CURVE_MAX, IDS_CURVE_DISTANCE,
                 lone});
    c.push_back({[](GObject& o) { return &H::Edited(o).top_height_track(); },
                 FogValueDivider(-kLongestFog, kLongestFog, sceneUnits), IDS_CURVE_TOP,
                 IDS_CURVE_HEIGHT, kTopHeightCurve});
    c.push_back({[](GObject& o) { return &H::Edited(o).bottom_height_track(); },
                 FogValueDivider(-kLongestFog, kLongestFog, sceneUnits), IDS_CURVE_BOTTOM,
                 IDS_CURVE_HEIGHT, kBottomHeightCurve});
    return c;
}
} // namespace

// ---- FogEditorHandler
// ----------------------------------------------------------------------------

G_IMPLEMENT_META(FogEditorHandler, ShaderEditorHandler, &g_hAppModule)

PEPage* FogEditorHandler::get_editor(CWnd* parent)
{
    return MakeFogColourPage(parent);
}

unsigned FogEditorHandler::get_menu_idr()
{
    return IDR_PE_FOG_MENU;
}

const PageTable& FogEditorHandler::page_table() const
{
    return ColorPEPage::Table();
}

const std::vector<PageBinding>& FogEditorHandler::bindings() const
{
    // The list is built on the first call and kept for the life of the program, which is what
    // makes returning a reference to it valid.
    static const std::vector<PageBinding> list = OneColourFogBindings<FogEditorHandler>();
    return list;
}

std::vector<PageCurve> FogEditorHandler::curves() const
{
    // False: the shader's distances are shown with plain double dividers, while the filter handler
    // passes true for scene units.
    return OneColourFogCurves<FogEditorHandler>(false);
}

void FogEditorHandler::map_controls_to_tracks(PEPage& page)
{
    // The table handler's own pairing runs first; the button is then paired with the colour track
    // as a whole.
    TableObjectHandler::map_controls_to_tracks(page);
    PairFogColourButton(*this, edited(), page);
}

int FogEditorHandler::turn_off(int mode)
{
    // If the cast yields null, ToggleFogShader answers 2 and switches nothing.
    return ToggleFogShader(g_cast<FogShader>(edited()), mode);
}

void FogEditorHandler::catchdrag(GMover& mover)
{
    DragStreamedObject(edited(), mover);
}

// ---- TwoColorFogEditorHandler
// --------------------------------------------------------------------

G_IMPLEMENT_META(TwoColorFogEditorHandler, ShaderEditorHandler, &g_hAppModule)

unsigned TwoColorFogEditorHandler::get_menu_idr()
{
    return IDR_PE_FOG_MENU;
}

const PageTable& TwoColorFogEditorHandler::page_table() const
{
    return TwoColorFogPage::Table();
}

const std::vector<PageBinding>& TwoColorFogEditorHandler::bindings() const
{
    // Maximum distance stands ninth here, after the colours; the filter's list has it fourth,
    // right after transparency. The two lists are therefore not interchangeable.
    static const std::vector<PageBinding> list = TwoColourFogBindings<TwoColorFogEditorHandler>(
        {IDC_TWO_FOG_BOTTOM, IDC_TWO_FOG_TOP, IDC_TWO_FOG_TRANSPARENCY, IDC_TWO_FOG_START,
         IDC_TWO_FOG_BOTTOM_HEIGHT, IDC_TWO_FOG_TOP_HEIGHT, IDC_TWO_FOG_BOTTOM_COLOR,
         IDC_TWO_FOG_TOP_COLOR, IDC_TWO_FOG_MAX_DISTANCE, IDC_TWO_FOG_NO_3D});
    return list;
}

std::vector<PageCurve> TwoColorFogEditorHandler::curves() const
{
    return TwoColourFogCurves<TwoColorFogEditorHandler>(false);
}

int TwoColorFogEditorHandler::turn_off(int mode)
{
    return ToggleFogShader(g_cast<TwoColorFog>(edited()), mode);
}

void TwoColorFogEditorHandler::catchdrag(GMover& mover)
{
    DragStreamedObject(edited(), mover);
}

// ---- FogRFilterEditorHandler
// ---------------------------------------------------------------------

G_IMPLEMENT_META(FogRFilterEditorHandler, GRenderingFilterEditorHandler, &g_hAppModule)

PEPage* FogRFilterEditorHandler::get_editor(CWnd* parent)
{
    return MakeFogColourPage(parent);
}

const PageTable& FogRFilterEditorHandler::page_table() const
{
    return ColorPEPage::Table();
}

const std::vector<PageBinding>& FogRFilterEditorHandler::bindings() const
{
    static const std::vector<PageBinding> list = OneColourFogBindings<FogRFilterEditorHandler>();
    return list;
}

std::vector<PageCurve> FogRFilterEditorHandler::curves() const
{
    // True gives the distance curves scene-unit dividers; the colour curves are the same as the
    // shader's.
    return OneColourFogCurves<FogRFilterEditorHandler>(true);
}

void FogRFilterEditorHandler::map_controls_to_tracks(PEPage& page)
{
    TableObjectHandler::map_controls_to_tracks(page);
    PairFogColourButton(*this, edited(), page);
}

// ---- TwoColorFogRFilterEditorHandler
// -------------------------------------------------------------

G_IMPLEMENT_META(TwoColorFogRFilterEditorHandler, GRenderingFilterEditorHandler, &g_hAppModule)

const PageTable& TwoColorFogRFilterEditorHandler::page_table() const
{
    return TwoColorFogPage::Table();
}

const std::vector<PageBinding>& TwoColorFogRFilterEditorHandler::bindings() const
{
    // The order differs from the shader handler's only in where maximum distance stands.
    static const std::vector<PageBinding> list =
        TwoColourFogBindings<TwoColorFogRFilterEditorHandler>(
            {IDC_TWO_FOG_BOTTOM, IDC_TWO_FOG_TOP, IDC_TWO_FOG_TRANSPARENCY,
             IDC_TWO_FOG_MAX_DISTANCE, IDC_TWO_FOG_START, IDC_TWO_FOG_BOTTOM_HEIGHT,
             IDC_TWO_FOG_TOP_HEIGHT, IDC_TWO_FOG_BOTTOM_COLOR, IDC_TWO_FOG_TOP_COLOR,
             IDC_TWO_FOG_NO_3D});
    return list;
}

std::vector<PageCurve> TwoColorFogRFilterEditorHandler::curves() const
{
    // Scene units apply to the distances and heights; the intensities keep their plain 0 to 1
    // range.
    return TwoColourFogCurves<TwoColorFogRFilterEditorHandler>(true);
}

namespace
{
// These objects do their work in their constructors, during static initialisation, and are not
// referred to again. A new fog handler needs an entry of its own here.
const GEditorRegistrator gFogRegistration(&FogEditorHandler::gMetaClass_, &FogShader::gMetaClass_);
const GEditorRegistrator gTwoColorFogRegistration(&TwoColorFogEditorHandler::gMetaClass_,
                                                  &TwoColorFog::gMetaClass_);
const GEditorRegistrator gFogFilterRegistration(&FogRFilterEditorHandler::gMetaClass_,
                                                &FogRFilter::gMetaClass_);
const GEditorRegistrator
    gTwoColorFogFilterRegistration(&TwoColorFogRFilterEditorHandler::gMetaClass_,
                                   &TwoColorFogRFilter::gMetaClass_);
} // namespace
