/*
 * Describes the filter's property page as data: a table of four numeric controls, and bindings
 * that read and write the same four values on whichever filter object they are given. Control ids
 * join the two, so an id in the table needs a binding with the same id. Three of the values can be
 * animated; their tracks are reached through the bindings and are also handed to the curve editor,
 * under names from the plug-in's string table. A registrator at the end pairs the editor's
 * metaclass with the filter's.
 */
#include "plugins/Focusblur/DOF2Handler.h"

#include "plugins/Focusblur/DOF2Filter.h"
#include "plugins/Focusblur/FocusblurModule.h"

#include "app/animation/TrackDividers.h"
#include "app/animation/TrackService.h"
#include "base/GString.h"

namespace
{
enum DOF2PageId : unsigned
{
    IDD_DOF2_PAGE = 14109,
    IDC_DOF2_APERTURE = 1000,
    IDC_DOF2_FOCUS_DISTANCE = 1001,
    IDC_DOF2_ACCURACY = 1002,
    IDC_DOF2_FOCUS_RANGE = 1003,
    IDS_DOF2_APERTURE = 101,
    IDS_DOF2_FOCUS_DISTANCE = 102,
    IDS_DOF2_FOCUS_RANGE = 103,
};

constexpr double kLargestAperture = 1000.0;
// Upper end of both lengths, on the page and in their curves alike; still below the largest float,
// about 3.4e38.
constexpr double kLongest = 1e38;

const PageTable kDOF2Table{"DOF2Page",
                           IDD_DOF2_PAGE,
                           {{PageField::Number, IDC_DOF2_APERTURE, 0.0, kLargestAperture},
                            LengthNumber(IDC_DOF2_FOCUS_DISTANCE, 0.0, kLongest),
                            LengthNumber(IDC_DOF2_FOCUS_RANGE, 0.0, kLongest),
                            WholeNumber(IDC_DOF2_ACCURACY, 1, DOF2Filter::MaxAccuracy)},
                           {},
                           nullptr,
                           &g_hFocusblurModule};

void AddDOF2Curve(TrackServiceCollection* tracks, GAnimationTrack& track, double most,
                  unsigned name)
{
    GString text;
    text.loadString(g_hFocusblurModule, name);
    tracks->append(new TrackServiceItem(&track, new DoubleTrackDivider(0.0, most), text,
                                        GCurveEditor::getDColor()));
}
} // namespace

MRV_IMPLEMENT_TABLE_PAGE(DOF2Page, kDOF2Table)

G_IMPLEMENT_META(DOF2Handler, GRenderingFilterEditorHandler, &g_hFocusblurModule)

const PageTable& DOF2Handler::page_table() const
{
    return DOF2Page::Table();
}

const std::vector<PageBinding>& DOF2Handler::bindings() const
{
    using F = DOF2Filter;
    // Turns a pointer to a track member into a getter that finds the track in the object passed at
    // call time, since one list serves every filter. The parameter is generic because the
    // aperture's track type differs from that of the two lengths.
    auto track = [](auto F::*t)
    {
        return [t](GObject& o) -> GAnimationTrack* { return &(g_cast<F>(&o)->*t); };
    };
    // Built once, on the first call. The stored lambdas hold copies of the member pointers, so
    // nothing in the list refers to this call's locals.
    static const std::vector<PageBinding> list = [&]
    {
        std::vector<PageBinding> b(4);
        b[0].controlId = IDC_DOF2_APERTURE;
        b[0].get = [](GObject& o) { return g_cast<F>(&o)->get_ApertureSize(); };
        b[0].set = [](GObject& o, double v) { g_cast<F>(&o)->set_ApertureSize(v); };
        b[0].track = track(&F::m_ApertureSize_track);
        b[1].controlId = IDC_DOF2_FOCUS_DISTANCE;
        b[1].get = [](GObject& o) { return g_cast<F>(&o)->get_FocusDistance(); };
        b[1].set = [](GObject& o, double v) { g_cast<F>(&o)->set_FocusDistance(v); };
        b[1].track = track(&F::m_FocusDistance_track);
        b[2].controlId = IDC_DOF2_FOCUS_RANGE;
        b[2].get = [](GObject& o) { return g_cast<F>(&o)->get_FocusRange(); };
        b[2].set = [](GObject& o, double v) { g_cast<F>(&o)->set_FocusRange(v); };
        b[2].track = track(&F::m_FocusRange_track);
        // The filter has no track for the accuracy, so this binding's track is left unset.
        b[3].controlId = IDC_DOF2_ACCURACY;
        b[3].get = [](GObject& o) { return double(g_cast<F>(&o)->get_Accuracy()); };
        b[3].set = [](GObject& o, double v)
        { g_cast<F>(&o)->set_Accuracy(PageConversions::TruncatedInt32(v)); };
        return b;
    }();
    return list;
}

void DOF2Handler::map_tracks_to_dividers(TrackServiceCollection* tracks)
{
    DOF2Filter* f = edited_object();
    if (!f || !tracks)
        return;
    AddDOF2Curve(tracks, f->m_ApertureSize_track, kLargestAperture, IDS_DOF2_APERTURE);
    AddDOF2Curve(tracks, f->m_FocusDistance_track, kLongest, IDS_DOF2_FOCUS_DISTANCE);
    AddDOF2Curve(tracks, f->m_FocusRange_track, kLongest, IDS_DOF2_FOCUS_RANGE);
}

namespace
{
const GEditorRegistrator gDOF2Editor{&DOF2Handler::gMetaClass_, &DOF2Filter::gMetaClass_};
} // namespace
