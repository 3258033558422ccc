/*
 * Connects the post filters and the haze shader to their editor pages and animation curves. A page
 * table names a dialog, its controls and their limits; a list of bindings tells, by control id,
 * how to read and write the edited object and where its track is. A handler brings the two
 * together and steps in where they are not enough: to order altitudes, to move the RGB levels in
 * one piece, or to use the camera's output dialog. Curves take a separate path, through
 * map_tracks_to_dividers. The registrations at the end pair handlers with the classes they edit.
 */
#include "plugins/Postfilter/FilterEditors.h"

#include "plugins/Postfilter/BoxFilter.h"
#include "plugins/Postfilter/CameraMotionBlurFilter.h"
#include "plugins/Postfilter/ColorFilters.h"
#include "plugins/Postfilter/HazeFilters.h"
#include "plugins/Postfilter/PostfilterModule.h"
#include "plugins/Postfilter/ShadowMaskRecorder.h"
#include "plugins/Postfilter/SoftEdgeFilter.h"

#include "app/AppModule.h"
#include "app/AppResource.h"
#include "app/animation/TrackDividers.h"
#include "app/animation/TrackService.h"
#include "app/object_nodes/cameras/CameraPages.h"
#include "app/shader_nodes/ColorPages.h"
#include "base/GString.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace
{
enum PostfilterPageId : unsigned
{
    IDD_SOFT_EDGE_PAGE = 102,
    IDD_MOTION_BLUR_PAGE = 103,
    IDD_HAZE_PAGE = 105,
    IDD_LEVELS_PAGE = 106,
};

// Table fields and bindings find each other by these numbers, so a control needs the same id in
// both.
enum PostfilterControlId : unsigned
{
    IDC_BLUR_PREVIOUS = 1002,
    IDC_BLUR_NEXT = 1003,
    IDC_HAZE_COLOR = 1006,
    IDC_HAZE_INTENSITY = 1007,
    IDC_HAZE_HALF_RED = 1008,
    IDC_HAZE_HALF_GREEN = 1009,
    IDC_HAZE_HALF_BLUE = 1010,
    IDC_HAZE_MAX_DISTANCE = 1011,
    IDC_HAZE_MIN_ALTITUDE = 1012,
    IDC_HAZE_MAX_ALTITUDE = 1013,
    IDC_HAZE_NO_3D = 1017,
    IDC_LEVELS_AUTO = 1015,
    IDC_SOFT_START_DEPTH = 1001,
    IDC_SOFT_DELTA_DEPTH = 14217,
    IDC_SOFT_BLUR_WEIGHT = 14218,
    IDC_SOFT_MAX_EFFECT = 14219,
};

// These strings are loaded from the plug-in with PluginText; the IDS_CURVE names used beside them
// come from the application through AppText.
enum PostfilterStringId : unsigned
{
    IDS_HAZE_ALTITUDE = 93,
    IDS_HAZE_HALF_DISTANCE = 94,
    IDS_HAZE_COLOR = 95,
    IDS_GAMMA = 96,
    IDS_LEVELS_ORIGINAL = 97,
    IDS_LEVELS_TARGET = 98,
};

// The k constants below limit what can be typed or drawn. They do not limit the objects
// themselves, which may accept other values or clamp further.
constexpr double kLongestBlur = 10.0;
constexpr double kLargestGamma = 5.0;
constexpr double kLargestHSV = 255.0;
constexpr double kLongest = 1e38;
// The largest finite float, used where a curve should have no practical limit.
constexpr double kFloatRange = 3.4028234663852886e38;
constexpr double kByteLevels = 255.0;
constexpr double kDeepestSoftStart = 1e8;
constexpr double kDeepestSoftDelta = 1e7;

/// The edits of the twelve levels, in the filter's order of its levels:
/// red, green, blue original minimum and maximum, then the targets.
constexpr unsigned kLevelIds[12] = {1014, 14225, 14226, 14227, 14228, 14229,
                                    1016, 14230, 14231, 14232, 14233, 14234};

double LevelToPage(double v)
{
    // The filter keeps levels from 0 to 1 and the page shows 0 to 255, so a stored 0.5 appears as
    // 127.5.
    return v * kByteLevels;
}
double LevelFromPage(double v)
{
    return v / kByteLevels;
}
/// A stored float level as shown, without the float's last digits (64/255
/// shows as 64, not 64.0000009).
double ShownLevel(float v)
{
    // Four decimals are kept: 64.0000009 times 10000 rounds to 640000, which divides back to
    // exactly 64.
    constexpr double places = 1e4;
    return std::round(LevelToPage(v) * places) / places;
}

/// A number of an object of class T, with the track its control keys.
template <class T>
PageBinding Number(unsigned id, std::function<double(T&)> get, std::function<void(T&, double)> set,
                   std::function<GAnimationTrack*(T&)> track = {})
{
    // The wrappers dereference the result of g_cast, so the binding may only be given objects of
    // class T. Without a track function b.track stays empty.
    PageBinding b{id};
    b.get = [get](GObject& o) { return get(*g_cast<T>(&o)); };
    b.set = [set](GObject& o, double v) { set(*g_cast<T>(&o), v); };
    if (track)
        b.track = [track](GObject& o) { return track(*g_cast<T>(&o)); };
    return b;
}

/// A field of T written directly.
template <class T, class Track> PageBinding Field(unsigned id, double T::*field, Track T::*track)
{
    // Nothing but the assignment happens on a write: no clamping and no side effect. A value that
    // something else must follow, such as the gamma with its table, needs Number with a setter. T
    // is given explicitly because the compiler cannot deduce it from a lambda passed as
    // std::function.
    return Number<T>(
        id, [field](T& t) { return t.*field; }, [field](T& t, double v) { t.*field = v; },
        [track](T& t) { return &(t.*track); });
}

/// String `id` of the plug-in, or of the application.
GString PluginText(unsigned id)
{
    GString text;
    text.loadString(g_hPostfilterModule, id);
    return text;
}
GString AppText(unsigned id)
{
    GString text;
    text.loadString(g_hAppModule, id);
    return text;
}

void AddCurve(TrackServiceCollection* tracks, GAnimationTrack& track, TrackDivider* divider,
              const GString& name, const RGB_Color& colour)
{
    // The item receives the track's address, not a copy, so edits of the curve concern the
    // object's own track.
    tracks->append(new TrackServiceItem(&track, divider, name, colour));
}

// ---- the haze, for the filter and the shader alike ---------------------------------------------

template <class H> std::vector<PageBinding> HazeBindings()
{
    using N = TGSNumber<double, 1>;
    // Turns a pointer to a HazeRGB member into a function that finds that track in a given H. The
    // return type is spelled out because the tracks differ in type and must all arrive as the base
    // pointer. Values are read through haze() but written through H's own setters, so a class used
    // for H has to offer both.
    auto track = [](auto t)
    {
        return [t](H& h) -> GAnimationTrack* { return &(h.haze().*t); };
    };
    // In the order the values are applied.
    std::vector<PageBinding> b{
        Number<H>(
            IDC_HAZE_MAX_DISTANCE, [](H& h) { return double(N(h.haze().get_maxdistance())); },
            [](H& h, double v) { h.set_maxdistance(v); }, track(&HazeRGB::m_max_distance_track)),
        Number<H>(
            IDC_HAZE_HALF_RED, [](H& h) { return double(N(h.haze().get_half_distance_red())); },
            [](H& h, double v) { h.set_half_distance_red(v); },
            track(&HazeRGB::m_half_distance_red_track)),
        Number<H>(
            IDC_HAZE_HALF_GREEN, [](H& h) { return double(N(h.haze().get_half_distance_green())); },
            [](H& h, double v) { h.set_half_distance_green(v); },
            track(&HazeRGB::m_half_distance_green_track)),
        Number<H>(
            IDC_HAZE_HALF_BLUE, [](H& h) { return double(N(h.haze().get_half_distance_blue())); },
            [](H& h, double v) { h.set_half_distance_blue(v); },
            track(&HazeRGB::m_half_distance_blue_track)),
        Number<H>(
            IDC_HAZE_INTENSITY, [](H& h) { return h.haze().get_intensity(); },
            [](H& h, double v) { h.set_intensity(v); }, track(&HazeRGB::m_intensity_track)),
    };
    // A colour fills getColour and setColour instead of the number functions, converting between
    // the page's RGB_Color and the haze's GFColor.
    PageBinding colour{IDC_HAZE_COLOR};
    colour.getColour = [](GObject& o) { return RGB_Color(g_cast<H>(&o)->haze().get_color()); };
    colour.setColour = [](GObject& o, const RGB_Color& c) { g_cast<H>(&o)->set_color(GFColor(c)); };
    colour.track = [](GObject& o) -> GAnimationTrack*
    { return &g_cast<H>(&o)->haze().m_color_track; };
    b.push_back(colour);
    b.push_back(Number<H>(
        IDC_HAZE_MIN_ALTITUDE, [](H& h) { return double(N(h.haze().get_bottomHeight())); },
        [](H& h, double v) { h.set_bottomHeight(v); }, track(&HazeRGB::m_min_h_track)));
    b.push_back(Number<H>(
        IDC_HAZE_MAX_ALTITUDE, [](H& h) { return double(N(h.haze().get_topHeight())); },
        [](H& h, double v) { h.set_topHeight(v); }, track(&HazeRGB::m_max_h_track)));
    // "No 3D effects" is checked while the haze is flat.
    b.push_back(Number<H>(
        IDC_HAZE_NO_3D, [](H& h) { return h.haze().get_volumetric() ? 0.0 : 1.0; },
        [](H& h, double v) { h.set_volumetric(v == 0.0); }));
    return b;
}

/// Keeps the haze's bottom below its top: a bottom above is exchanged with
/// the top, an equal one leaves the top one unit above it.
template <class H> void OrderHazeAltitudes(H& h)
{
    // Both are read before either is set, or the exchange would lose one. With bottom 30 and top
    // 10, the top becomes 30 first and then the bottom 10, so the top is not below the bottom in
    // between. With both at 10 the top becomes 11.
    const double bottom = h.haze().get_bottomHeight();
    const double top = h.haze().get_topHeight();
    if (top < bottom)
    {
        h.set_topHeight(bottom);
        h.set_bottomHeight(top);
    }
    else if (top == bottom)
        h.set_topHeight(bottom + 1.0);
}

template <class H> void HazeCurves(H* h, TrackServiceCollection* tracks)
{
    if (!h || !tracks)
        return;
    // The tracks belong to the haze inside the filter or shader, which is why one function serves
    // both.
    HazeRGB& haze = h->haze();
    const GString colour = PluginText(IDS_HAZE_COLOR);
    const GString half = PluginText(IDS_HAZE_HALF_DISTANCE);
    const GString red = AppText(IDS_CURVE_RED), green = AppText(IDS_CURVE_GREEN),
                  blue = AppText(IDS_CURVE_BLUE);
    // One colour track yields three curves, one per channel; the divider decides which part of the
    // colour a curve shows.
    AddCurve(tracks, haze.m_color_track, ColorTrackDivider::getRed(), colour + red,
             GCurveEditor::getRColor());
    AddCurve(tracks, haze.m_color_track, ColorTrackDivider::getGreen(), colour + green,
             GCurveEditor::getGColor());
    AddCurve(tracks, haze.m_color_track, ColorTrackDivider::getBlue(), colour + blue,
             GCurveEditor::getBColor());
    // The intensity may go below zero on its curve, and the page sets no limits for it either; the
    // half distances start at 0.
    AddCurve(tracks, haze.m_intensity_track, new DoubleTrackDivider(-kFloatRange, kFloatRange),
             AppText(IDS_CURVE_INTENSITY), GCurveEditor::getDColor());
    AddCurve(tracks, haze.m_half_distance_red_track, new DoubleTrackDivider(0.0, kFloatRange),
             half + red, GCurveEditor::getRColor());
    AddCurve(tracks, haze.m_half_distance_green_track, new DoubleTrackDivider(0.0, kFloatRange),
             half + green, GCurveEditor::getGColor());
    AddCurve(tracks, haze.m_half_distance_blue_track, new DoubleTrackDivider(0.0, kFloatRange),
             half + blue, GCurveEditor::getBColor());
    const GString altitude = PluginText(IDS_HAZE_ALTITUDE);
    // Altitudes may be negative, unlike the distances, so their curves reach down as far as up.
    AddCurve(tracks, haze.m_min_h_track, new SUSDoubleTrackDivider(-kFloatRange, kFloatRange),
             AppText(IDS_CURVE_MIN) + altitude, GCurveEditor::getDColor());
    AddCurve(tracks, haze.m_max_h_track, new SUSDoubleTrackDivider(-kFloatRange, kFloatRange),
             AppText(IDS_CURVE_MAX) + altitude, GCurveEditor::getDColor());
    AddCurve(tracks, haze.m_max_distance_track, new SUSDoubleTrackDivider(0.0, kFloatRange),
             AppText(IDS_CURVE_MAX) + AppText(IDS_CURVE_DISTANCE), GCurveEditor::getDColor());
}

/// The page's values into the haze, then its altitudes in order.
template <class H> int HazeGetData(const PageTableBinder& binder, H* h, PEPage& page)
{
    // The altitudes are ordered after the whole page has been taken, since bottom and top may pass
    // each other while single values are applied. If the page is refused, the altitudes are not
    // touched.
    if (!h || !binder.table_get_data(h, page))
        return 0;
    OrderHazeAltitudes(*h);
    return 1;
}

// ---- the page tables
// -----------------------------------------------------------------------------

const PageTable kMotionBlurTable{"CameraMotionBlurFilterPage",
                                 IDD_MOTION_BLUR_PAGE,
                                 {{PageField::Number, IDC_BLUR_PREVIOUS, 0.0, kLongestBlur},
                                  {PageField::Number, IDC_BLUR_NEXT, 0.0, kLongestBlur}},
                                 {},
                                 nullptr,
                                 &g_hPostfilterModule};

// This table and the HSV one name no module, unlike those that end with the plug-in's handle.
const PageTable kGammaTable{"GammaCorrectionPage",
                            IDD_GAMMA_PAGE,
                            {{PageField::Number, IDC_GAMMA_VALUE, 0.0, kLargestGamma}}};

// The fields stand in a different order from HazeBindings, which begins with the maximum distance.
// That does no harm, as the two are matched by control id; the bindings' order is the one in which
// values are applied.
const PageTable kHazeTable{"HazePage",
                           IDD_HAZE_PAGE,
                           {{PageField::Color, IDC_HAZE_COLOR},
                            {PageField::Number, IDC_HAZE_INTENSITY},
                            LengthNumber(IDC_HAZE_HALF_RED, 0.0, kLongest),
                            LengthNumber(IDC_HAZE_HALF_GREEN, 0.0, kLongest),
                            LengthNumber(IDC_HAZE_HALF_BLUE, 0.0, kLongest),
                            LengthNumber(IDC_HAZE_MAX_DISTANCE, 0.0, kLongest),
                            LengthNumber(IDC_HAZE_MIN_ALTITUDE),
                            LengthNumber(IDC_HAZE_MAX_ALTITUDE),
                            {PageField::Check, IDC_HAZE_NO_3D}},
                           {},
                           nullptr,
                           &g_hPostfilterModule};

// The page accepts 0 to 255, but the filter's setters then clamp to the element's own range, so a
// typed value can come back changed.
const PageTable kHSVTable{"HSVFilterPage",
                          IDD_HSV_FILTER_PAGE,
                          {{PageField::Number, IDC_HSV_HUE, 0.0, kLargestHSV},
                           {PageField::Number, IDC_HSV_SATURATION, 0.0, kLargestHSV},
                           {PageField::Number, IDC_HSV_VALUE, 0.0, kLargestHSV}}};

// Built by a function because the twelve number fields are generated from kLevelIds. The first six
// ids are the original ranges and depend on the autolevels box; the six target ids get no rule and
// stay open for typing.
PageTable LevelsTable()
{
    PageTable t{"RGBLevelsFilterPage", IDD_LEVELS_PAGE, {}, {}, nullptr, &g_hPostfilterModule};
    t.fields.push_back({PageField::Check, IDC_LEVELS_AUTO});
    for (unsigned id : kLevelIds)
        t.fields.push_back({PageField::Number, id, 0.0, kByteLevels, &LevelToPage, &LevelFromPage});
    // The original ranges are typed only while they are not measured.
    for (size_t i = 0; i < 6; ++i)
        t.enables.push_back({kLevelIds[i], IDC_LEVELS_AUTO, PageEnableRule::WhenUnchecked,
                             PageEnableRule::BothWays});
    return t;
}

// The two depths are lengths, the weight and the effect plain fractions from 0 to 1. The filter's
// fields are written directly, so these limits are the ones a typed value meets on its way.
const PageTable kSoftEdgeTable{"SoftEdgeFilterPage",
                               IDD_SOFT_EDGE_PAGE,
                               {LengthNumber(IDC_SOFT_START_DEPTH, 0.0, kDeepestSoftStart),
                                LengthNumber(IDC_SOFT_DELTA_DEPTH, 0.0, kDeepestSoftDelta),
                                {PageField::Number, IDC_SOFT_BLUR_WEIGHT, 0.0, 1.0},
                                {PageField::Number, IDC_SOFT_MAX_EFFECT, 0.0, 1.0}},
                               {},
                               nullptr,
                               &g_hPostfilterModule};
} // namespace

// Ties each page class to its table; the handlers below get it back through the class's Table().
MRV_IMPLEMENT_TABLE_PAGE(CameraMotionBlurFilterPage, kMotionBlurTable)
MRV_IMPLEMENT_TABLE_PAGE(GammaCorrectionPage, kGammaTable)
MRV_IMPLEMENT_TABLE_PAGE(HazePage, kHazeTable)
MRV_IMPLEMENT_TABLE_PAGE(HSVFilterPage, kHSVTable)
MRV_IMPLEMENT_TABLE_PAGE(RGBLevelsFilterPage, LevelsTable())
MRV_IMPLEMENT_TABLE_PAGE(SoftEdgeFilterPage, kSoftEdgeTable)

// ---- camera motion blur ----------------------------------------------------------------------

G_IMPLEMENT_META(CameraMotionBlurFilterHandler, GRenderingFilterEditorHandler, &g_hPostfilterModule)

const PageTable& CameraMotionBlurFilterHandler::page_table() const
{
    return CameraMotionBlurFilterPage::Table();
}

const std::vector<PageBinding>& CameraMotionBlurFilterHandler::bindings() const
{
    using F = CameraMotionBlurFilter;
    // Built on the first call and kept, since a reference to it is returned. The bindings hold
    // member pointers and no object, so one list serves any number of handlers.
    static const std::vector<PageBinding> list{
        Field<F>(IDC_BLUR_NEXT, &F::m_subframe_next, &F::m_subframe_next_track),
        Field<F>(IDC_BLUR_PREVIOUS, &F::m_subframe_prev, &F::m_subframe_prev_track),
    };
    return list;
}

// ---- gamma -----------------------------------------------------------------------------------

G_IMPLEMENT_META(GammaCorrectionEditorHandler, GRenderingFilterEditorHandler, &g_hPostfilterModule)

const PageTable& GammaCorrectionEditorHandler::page_table() const
{
    return GammaCorrectionPage::Table();
}

const std::vector<PageBinding>& GammaCorrectionEditorHandler::bindings() const
{
    using F = GammaCorrectionFilter;
    // Typed values go through set_gamma, which also rebuilds the element's table; writing the
    // field alone would leave the picture unchanged.
    static const std::vector<PageBinding> list{Number<F>(
        IDC_GAMMA_VALUE, [](F& f) { return f.get_gamma(); }, [](F& f, double v) { f.set_gamma(v); },
        [](F& f) { return &f.m_gamma_track; })};
    return list;
}

void GammaCorrectionEditorHandler::map_tracks_to_dividers(TrackServiceCollection* tracks)
{
    // The curve has the same range as the page, 0 to 5.
    if (GammaCorrectionFilter* f = edited_object(); f && tracks)
        AddCurve(tracks, f->m_gamma_track, new DoubleTrackDivider(0.0, kLargestGamma),
                 PluginText(IDS_GAMMA), GCurveEditor::getDColor());
}

// ---- haze ------------------------------------------------------------------------------------

G_IMPLEMENT_META(HazeFilterHandler, GRenderingFilterEditorHandler, &g_hPostfilterModule)

const PageTable& HazeFilterHandler::page_table() const
{
    return HazePage::Table();
}

const std::vector<PageBinding>& HazeFilterHandler::bindings() const
{
    // HazeBindings is compiled once for the filter and once for the shader, and each handler keeps
    // its own list because the casts inside differ.
    static const std::vector<PageBinding> list = HazeBindings<HazeFilter>();
    return list;
}

int HazeFilterHandler::get_data(PEPage& page)
{
    return HazeGetData(*this, edited_object(), page);
}

void HazeFilterHandler::map_tracks_to_dividers(TrackServiceCollection* tracks)
{
    HazeCurves(edited_object(), tracks);
}

G_IMPLEMENT_META(HazeShaderHandler, FogEditorHandler, &g_hPostfilterModule)

PEPage* HazeShaderHandler::get_editor(CWnd* parent)
{
    // This handler derives from the fog editor, not from the filter editor as the haze filter's
    // does, so the calls that should use the table are directed to it here and in
    // map_controls_to_tracks.
    return make_table_page(parent);
}

const PageTable& HazeShaderHandler::page_table() const
{
    return HazePage::Table();
}

const std::vector<PageBinding>& HazeShaderHandler::bindings() const
{
    static const std::vector<PageBinding> list = HazeBindings<HazeShader>();
    return list;
}

int HazeShaderHandler::get_data(PEPage& page)
{
    // The cast gives null when nothing, or something else, is being edited; HazeGetData then
    // answers 0.
    return HazeGetData(*this, g_cast<HazeShader>(get_object()), page);
}

void HazeShaderHandler::map_controls_to_tracks(PEPage& page)
{
    table_map_controls(edited(), page);
}

void HazeShaderHandler::map_tracks_to_dividers(TrackServiceCollection* tracks)
{
    HazeCurves(g_cast<HazeShader>(get_object()), tracks);
}

void HazeShaderHandler::set_object(GObject* object)
{
    // An object of another class is replaced by null, so the casts in this handler yield a haze
    // shader or nothing. The call names GEditorHandler and thereby passes over the fog editor's
    // own version.
    GEditorHandler::set_object(g_cast<HazeShader>(object) ? object : nullptr);
}

// ---- HSV -------------------------------------------------------------------------------------

G_IMPLEMENT_META(HSVFilterHandler, GRenderingFilterEditorHandler, &g_hPostfilterModule)

const PageTable& HSVFilterHandler::page_table() const
{
    return HSVFilterPage::Table();
}

const std::vector<PageBinding>& HSVFilterHandler::bindings() const
{
    using F = HSVFilter;
    // The setters clamp and hand the value to the element, which a direct field write would miss.
    static const std::vector<PageBinding> list{
        Number<F>(
            IDC_HSV_HUE, [](F& f) { return f.get_H_Coeff(); },
            [](F& f, double v) { f.set_H_Coeff(v); }, [](F& f) { return &f.m_H_track; }),
        Number<F>(
            IDC_HSV_SATURATION, [](F& f) { return f.get_S_Coeff(); },
            [](F& f, double v) { f.set_S_Coeff(v); }, [](F& f) { return &f.m_S_track; }),
        Number<F>(
            IDC_HSV_VALUE, [](F& f) { return f.get_V_Coeff(); },
            [](F& f, double v) { f.set_V_Coeff(v); }, [](F& f) { return &f.m_V_track; }),
    };
    return list;
}

std::vector<PageCurve> HSVFilterHandler::curves() const
{
    using F = HSVFilter;
    // The curves reach 10000 while the page stops at 255; keys above the element's maximum are
    // clamped when the track writes through the setter.
    constexpr double most = 10000.0;
    // A function instead of an object, so that a new divider can be made for each curve.
    const auto divider = [] { return new DoubleTrackDivider(0.0, most); };
    // Hue, saturation and value have no colours of their own; red, green and blue merely tell the
    // curves apart.
    return {{[](GObject& o) -> GAnimationTrack* { return &g_cast<F>(&o)->m_H_track; }, divider,
             IDS_CURVE_HUE, 0, GCurveEditor::getRColor()},
            {[](GObject& o) -> GAnimationTrack* { return &g_cast<F>(&o)->m_S_track; }, divider,
             IDS_CURVE_SATURATION, 0, GCurveEditor::getGColor()},
            {[](GObject& o) -> GAnimationTrack* { return &g_cast<F>(&o)->m_V_track; }, divider,
             IDS_CURVE_VALUE, 0, GCurveEditor::getBColor()}};
}

// ---- video flicker -----------------------------------------------------------------------------

G_IMPLEMENT_META(ReducingVideoFlickeringHandler, GRenderingFilterEditorHandler,
                 &g_hPostfilterModule)

// ---- RGB levels ------------------------------------------------------------------------------

G_IMPLEMENT_META(RGBLevelsFilterHandler, GRenderingFilterEditorHandler, &g_hPostfilterModule)

namespace
{
using Levels = RGBLevelsFilter::Levels;

/// Level `i` of the filter's order (`m_r`, `m_R`, `m_g`, ... `m_tB`).
float& LevelAt(Levels& l, size_t i)
{
    // For i = 9 the channel is (9 % 6) / 2 = 1, green; 9 is odd, so it is the high end, and not
    // below 6, so it is a target: target_hi[1], the filter's m_tG.
    const size_t channel = (i % 6) / 2;
    const bool high = i % 2 == 1;
    if (i < 6)
        return high ? l.hi[channel] : l.lo[channel];
    return high ? l.target_hi[channel] : l.target_lo[channel];
}

GAnimationTrack* LevelTrack(RGBLevelsFilter& f, size_t i)
{
    // The order must match LevelAt and kLevelIds, because one index is used for all three. i has
    // to be below 12.
    GAnimationTrack* tracks[12] = {&f.m_r_track,  &f.m_R_track,  &f.m_g_track,  &f.m_G_track,
                                   &f.m_b_track,  &f.m_B_track,  &f.m_tr_track, &f.m_tR_track,
                                   &f.m_tg_track, &f.m_tG_track, &f.m_tb_track, &f.m_tB_track};
    return tracks[i];
}
} // namespace

const PageTable& RGBLevelsFilterHandler::page_table() const
{
    return RGBLevelsFilterPage::Table();
}

const std::vector<PageBinding>& RGBLevelsFilterHandler::bindings() const
{
    // The tracks only: the values go through the lock in get_data and
    // set_data.
    static const std::vector<PageBinding> list = []
    {
        std::vector<PageBinding> b;
        for (size_t i = 0; i < 12; ++i)
        {
            // With get and set left empty, the control is still linked to its track for keying
            // while its number is moved elsewhere. The index is captured by value, as the loop
            // variable is gone when the function runs.
            PageBinding level{kLevelIds[i]};
            level.track = [i](GObject& o) { return LevelTrack(*g_cast<RGBLevelsFilter>(&o), i); };
            b.push_back(level);
        }
        return b;
    }();
    return list;
}

int RGBLevelsFilterHandler::get_data(PEPage& base)
{
    auto* page = dynamic_cast<TablePEPage*>(&base);
    RGBLevelsFilter* f = edited_object();
    // Comparing the tables' addresses shows that the page was made from this handler's own table.
    // That is what allows value_of to be dereferenced below without a test: the table holds all
    // these ids.
    if (!page || !f || &page->table() != &page_table() || !GEditorHandler::get_data(*page))
        return 0;
    Levels levels{};
    for (size_t i = 0; i < 12; ++i)
        LevelAt(levels, i) = float(LevelFromPage(page->value_of(kLevelIds[i])->number));
    // Ranges typed the wrong way round are turned: a minimum of 200 with a maximum of 50 becomes
    // 50 to 200. Equal ends also enter the swap, without effect, and reach the filter as a range
    // without width, which it maps as a step.
    for (int c = 0; c < 3; ++c)
    {
        if (!(levels.hi[c] > levels.lo[c]))
            std::swap(levels.hi[c], levels.lo[c]);
        if (!(levels.target_hi[c] > levels.target_lo[c]))
            std::swap(levels.target_hi[c], levels.target_lo[c]);
    }
    f->set_autolevels(page->value_of(IDC_LEVELS_AUTO)->number != 0.0);
    // The twelve go in under a single lock, so a rendering cannot pick up some new levels mixed
    // with old ones.
    f->set_levels(levels);
    return 1;
}

void RGBLevelsFilterHandler::set_data(PEPage& base)
{
    auto* page = dynamic_cast<TablePEPage*>(&base);
    RGBLevelsFilter* f = edited_object();
    if (!page || !f || &page->table() != &page_table())
        return;
    // One reading: a rendering's measurement is taken whole or not at all.
    Levels levels = f->get_levels();
    for (size_t i = 0; i < 12; ++i)
        page->value_of(kLevelIds[i])->number = ShownLevel(LevelAt(levels, i));
    page->value_of(IDC_LEVELS_AUTO)->number = f->get_autolevels() ? 1.0 : 0.0;
    // FALSE moves the values from the page's variables to its controls, so the numbers have to be
    // filled in before this call.
    page->UpdateData(FALSE);
    // Comes last because the rules depend on the autolevels box, which now has its new state: when
    // it is checked, the original ranges are closed for typing.
    page->apply_enable_rules(PageEnableRule::OnFill);
}

void RGBLevelsFilterHandler::map_tracks_to_dividers(TrackServiceCollection* tracks)
{
    RGBLevelsFilter* f = edited_object();
    if (!f || !tracks)
        return;
    const unsigned channelNames[3] = {IDS_CURVE_RED, IDS_CURVE_GREEN, IDS_CURVE_BLUE};
    const RGB_Color colours[3] = {GCurveEditor::getRColor(), GCurveEditor::getGColor(),
                                  GCurveEditor::getBColor()};
    // For i = 7 the name joins the target, maximum and red strings and the curve is red. A minimum
    // and its maximum share a colour, as do originals and targets, so the name is what separates
    // them.
    for (size_t i = 0; i < 12; ++i)
    {
        const size_t channel = (i % 6) / 2;
        const GString name = PluginText(i < 6 ? IDS_LEVELS_ORIGINAL : IDS_LEVELS_TARGET) +
                             AppText(i % 2 ? IDS_CURVE_MAX : IDS_CURVE_MIN) +
                             AppText(channelNames[channel]);
        AddCurve(tracks, *LevelTrack(*f, i),
                 new DoubleTrackDivider(0.0, kByteLevels, kByteLevels, 0.0), name,
                 colours[channel]);
    }
}

// ---- shadow mask -----------------------------------------------------------------------------

G_IMPLEMENT_META(ShadowMaskOutputHandler, GRenderingFilterEditorHandler, &g_hPostfilterModule)

PEPage* ShadowMaskOutputHandler::get_editor(CWnd* parent)
{
    // The shadow mask uses the camera's output dialog instead of a table page, so this handler
    // moves the values by hand in get_data and set_data.
    auto* page = new CCPEOutputDialog(parent);
    if (!page->Create(IDD_CAMERA_OUTPUT, parent))
    {
        // Until Create succeeds nobody else has the page, so it is deleted here; null tells the
        // caller there is no editor.
        delete page;
        return nullptr;
    }
    page->set_handler(this);
    return page;
}

int ShadowMaskOutputHandler::get_data(PEPage& base)
{
    auto* page = dynamic_cast<CCPEOutputDialog*>(&base);
    auto* recorder = g_cast<ShadowMaskRecorder>(get_object());
    // The base's get_data has to succeed before the page's variables are read; otherwise the
    // recorder keeps its settings.
    if (!page || !recorder || !GEditorHandler::get_data(*page))
        return 0;
    CameraOutputFormatList formats;
    page->get_formats(formats);
    recorder->set_output_formats(formats);
    // The dialog keeps its check boxes as integers, the recorder takes booleans; set_data converts
    // back to 1 and 0.
    recorder->set_output_overwrite(page->replace != 0);
    recorder->set_use_framenumber_as_extension(page->frame_as_ext != 0);
    return 1;
}

void ShadowMaskOutputHandler::set_data(PEPage& base)
{
    auto* page = dynamic_cast<CCPEOutputDialog*>(&base);
    auto* recorder = g_cast<ShadowMaskRecorder>(get_object());
    if (!page || !recorder)
        return;
    CameraOutputFormatList formats;
    recorder->get_output_formats(formats);
    page->set_formats(formats);
    page->replace = recorder->get_output_overwrite() ? 1 : 0;
    page->frame_as_ext = recorder->use_framenumber_as_extension() ? 1 : 0;
    // The reverse of get_data: the variables are filled first, and the base's set_data follows
    // once they are complete.
    GEditorHandler::set_data(*page);
}

void ShadowMaskOutputHandler::set_object(GObject* object)
{
    // Objects other than a shadow mask recorder are replaced by null, which get_data and set_data
    // both test for.
    GEditorHandler::set_object(g_cast<ShadowMaskRecorder>(object) ? object : nullptr);
}

// ---- soft edge -------------------------------------------------------------------------------

G_IMPLEMENT_META(SoftEdgeFilterHandler, GRenderingFilterEditorHandler, &g_hPostfilterModule)

const PageTable& SoftEdgeFilterHandler::page_table() const
{
    return SoftEdgeFilterPage::Table();
}

const std::vector<PageBinding>& SoftEdgeFilterHandler::bindings() const
{
    using F = SoftEdgeFilter;
    // The values go straight into the fields, which suffices here because the bindings have
    // nothing else to bring up to date.
    static const std::vector<PageBinding> list{
        Field<F>(IDC_SOFT_START_DEPTH, &F::m_start_depth, &F::m_start_depth_track),
        Field<F>(IDC_SOFT_DELTA_DEPTH, &F::m_delta_depth, &F::m_delta_depth_track),
        Field<F>(IDC_SOFT_BLUR_WEIGHT, &F::m_blur_weight, &F::m_blur_weight_track),
        Field<F>(IDC_SOFT_MAX_EFFECT, &F::m_max_effect, &F::m_max_effect_track),
    };
    return list;
}

// ---- registrations, in the order of the filters ----------------------------------------------

namespace
{
// The entries are constructed when the module is loaded, without a call from elsewhere in this
// code. Each names the handler's class first and the edited class second; a new handler needs its
// own row here.
const GEditorRegistrator gPostfilterEditors[] = {
    {&CameraMotionBlurFilterHandler::gMetaClass_, &CameraMotionBlurFilter::gMetaClass_},
    {&GammaCorrectionEditorHandler::gMetaClass_, &GammaCorrectionFilter::gMetaClass_},
    {&HazeFilterHandler::gMetaClass_, &HazeFilter::gMetaClass_},
    {&HazeShaderHandler::gMetaClass_, &HazeShader::gMetaClass_},
    {&HSVFilterHandler::gMetaClass_, &HSVFilter::gMetaClass_},
    {&ReducingVideoFlickeringHandler::gMetaClass_, &ReducingVideoFlickeringFilter::gMetaClass_},
    {&RGBLevelsFilterHandler::gMetaClass_, &RGBLevelsFilter::gMetaClass_},
    {&ShadowMaskOutputHandler::gMetaClass_, &ShadowMaskRecorder::gMetaClass_},
    {&SoftEdgeFilterHandler::gMetaClass_, &SoftEdgeFilter::gMetaClass_},
};
} // namespace
