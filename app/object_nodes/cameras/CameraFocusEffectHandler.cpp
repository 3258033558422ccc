/*
 * Describes the page of the depth-of-field filter as data: a table of fields with their ranges,
 * bindings that read and write the filter, and curves for the animated values. Table and bindings
 * are joined by control id. The page shows the far border as a distance, while the filter keeps
 * the length from the near border, so that binding converts in both directions and depends on the
 * near border being set before it. The registrator at the end ties the handler to the filter's
 * class.
 */
#include "app/object_nodes/cameras/CameraFocusEffectHandler.h"

#include "app/AppModule.h"
#include "app/AppResource.h"
#include "app/animation/GCurveEditor.h"
#include "app/animation/TrackDividers.h"
#include "scene3d/cameras/CameraFocusEffectFilter.h"

namespace
{
constexpr double kFarthestFocus = 1e38;
// The blur field and the blur curve share this limit, so a value allowed on the page also fits the
// curve's range.
constexpr double kMostBlur = 25.0;

const PageTable kFocusTable{"CameraFocusEffectPage",
                            IDD_DEPTH_OF_FIELD,
                            {{PageField::Check, IDC_DOF_IGNORE_MAX},
                             {PageField::Number, IDC_DOF_NEAR_ZONE},
                             {PageField::Number, IDC_DOF_FAR_ZONE},
                             {PageField::Number, IDC_DOF_MAX_DISTANCE, 0.0, kFarthestFocus},
                             {PageField::Number, IDC_DOF_NEAR_BORDER, 0.0, kFarthestFocus},
                             {PageField::Number, IDC_DOF_FAR_BORDER, 0.0, kFarthestFocus},
                             {PageField::Number, IDC_DOF_BLUR, 0.0, kMostBlur}},
                            {}};

CameraFocusEffectFilter& Focus(GObject& object)
{
    return CameraFocusEffectHandler::Edited(object);
}

// The track has no default here, so a value that cannot be animated has to say so with nullptr, as
// the ignore switch does.
PageBinding FocusNumber(unsigned id, double (*get)(GObject&), void (*set)(GObject&, double),
                        GAnimationTrack* (*track)(GObject&))
{
    PageBinding b{id};
    b.get = get;
    b.set = set;
    b.track = track;
    return b;
}

// Returns a factory, not a divider: five of the curves use it, and each call of the result makes a
// divider of its own.
std::function<TrackDivider*()> FocusLength()
{
    return [] { return new SUSDoubleTrackDivider(0.0, kFarthestFocus, 1.0, 0.0); };
}
} // namespace

MRV_IMPLEMENT_TABLE_PAGE(CameraFocusEffectPage, kFocusTable)

G_IMPLEMENT_META(CameraFocusEffectHandler, GRenderingFilterEditorHandler, &g_hAppModule)

const PageTable& CameraFocusEffectHandler::page_table() const
{
    return CameraFocusEffectPage::Table();
}

// With the near border at 10 and the far border at 25, the filter holds the length 15, and reading
// gives 10 + 15 = 25. If the user moves the near border to 12, it is stored first and the far
// border then becomes 25 - 12 = 13, which still reads as 25. Stored the other way round, the
// length would stay 15 and the far border would drift to 27. The ignore switch is a plain member
// without a track and takes 1 for any value other than 0.
const std::vector<PageBinding>& CameraFocusEffectHandler::bindings() const
{
    // In the order the filter takes them: the far border is stored as the
    // length from the near border, which goes first.
    static const std::vector<PageBinding> list{
        FocusNumber(
            IDC_DOF_NEAR_BORDER, [](GObject& o) { return Focus(o).get_destination(); },
            [](GObject& o, double v) { Focus(o).set_destination(v); },
            [](GObject& o) { return &Focus(o).destination_track(); }),
        FocusNumber(
            IDC_DOF_FAR_BORDER,
            [](GObject& o) { return Focus(o).get_destination() + Focus(o).get_InFocusInterval(); },
            [](GObject& o, double v)
            { Focus(o).set_InFocusInterval(v - Focus(o).get_destination()); },
            [](GObject& o) { return &Focus(o).in_focus_track(); }),
        FocusNumber(
            IDC_DOF_BLUR, [](GObject& o) { return Focus(o).get_EffectPowerCoeff(); },
            [](GObject& o, double v) { Focus(o).set_EffectPowerCoeff(v); },
            [](GObject& o) { return &Focus(o).power_track(); }),
        FocusNumber(
            IDC_DOF_MAX_DISTANCE, [](GObject& o) { return Focus(o).get_MaxDistance(); },
            [](GObject& o, double v) { Focus(o).set_MaxDistance(v); },
            [](GObject& o) { return &Focus(o).max_distance_track(); }),
        FocusNumber(
            IDC_DOF_NEAR_ZONE, [](GObject& o) { return Focus(o).get_NearInterZone(); },
            [](GObject& o, double v) { Focus(o).set_NearInterZone(v); },
            [](GObject& o) { return &Focus(o).near_zone_track(); }),
        FocusNumber(
            IDC_DOF_FAR_ZONE, [](GObject& o) { return Focus(o).get_FarInterZone(); },
            [](GObject& o, double v) { Focus(o).set_FarInterZone(v); },
            [](GObject& o) { return &Focus(o).far_zone_track(); }),
        FocusNumber(
            IDC_DOF_IGNORE_MAX, [](GObject& o) { return double(Focus(o).m_ignoreMaxDistance); },
            [](GObject& o, double v) { Focus(o).m_ignoreMaxDistance = v != 0 ? 1 : 0; }, nullptr),
    };
    return list;
}

std::vector<PageCurve> CameraFocusEffectHandler::curves() const
{
    // One colour is read per call and used for all the curves. The far border's curve runs on
    // in_focus_track and so plots the length from the near border: borders at 10 and 25 give a
    // curve value of 15.
    const RGB_Color value = GCurveEditor::getDColor();
    return {
        {[](GObject& o) { return &Focus(o).power_track(); },
         [] { return new DoubleTrackDivider(0.0, kMostBlur, 1.0, 0.0); }, IDS_CURVE_BLUR,
         IDS_CURVE_POWER, value},
        {[](GObject& o) { return &Focus(o).far_zone_track(); }, FocusLength(), IDS_CURVE_FAR_ZONE,
         0, value},
        {[](GObject& o) { return &Focus(o).near_zone_track(); }, FocusLength(), IDS_CURVE_NEAR_ZONE,
         0, value},
        {[](GObject& o) { return &Focus(o).in_focus_track(); }, FocusLength(), IDS_CURVE_FAR_BORDER,
         0, value},
        {[](GObject& o) { return &Focus(o).destination_track(); }, FocusLength(),
         IDS_CURVE_NEAR_BORDER, 0, value},
        {[](GObject& o) { return &Focus(o).max_distance_track(); }, FocusLength(), IDS_CURVE_MAX,
         IDS_CURVE_DISTANCE, value},
    };
}

namespace
{
const GEditorRegistrator gFocusEffectEditor(&CameraFocusEffectHandler::gMetaClass_,
                                            &CameraFocusEffectFilter::gMetaClass_);
} // namespace
