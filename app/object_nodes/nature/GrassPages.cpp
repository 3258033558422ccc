/*
 * Puts a meadow's grass settings on four dialog pages and reads them back. Each handler makes its
 * page from a field table; set_data turns stored values into page units and then loads the page,
 * while get_data runs the base exchange first and writes to the meadow only when that succeeds.
 * GrassEdit checks the page and the meadow for these paths. The handlers also pair page fields
 * with the animation tracks of the values they feed, and hand labelled curves to the curve editor.
 * The photometry handler changes only its menu.
 */
#include "app/object_nodes/nature/GrassPages.h"

#include "app/AppModule.h"
#include "app/AppResource.h"
#include "app/animation/GCurveEditor.h"
#include "app/animation/TrackDividers.h"
#include "app/animation/TrackService.h"
#include "app/object_nodes/nature/ContentsPageHandlers.h"
#include "base/GSUSInfo.h"
#include "base/GString.h"
#include "platform/mfc/afxdlg.h"
#include "scene3d/vegetation/GrassDialogData.h"
#include "scene3d/vegetation/MeadowContents.h"

#include <cmath>
#include <cstdio>

using naturepages::FieldOf;
using naturepages::LoadTablePage;
using naturepages::NatureLabel;
using naturepages::PairField;
using naturepages::SetFieldOf;

// The second argument repeats the C++ base of each handler, so the last line names
// PhotometryEditorHandler instead.
G_IMPLEMENT_META(BladesEditorHandler, ShaderPropertyEditorHandler, &g_hAppModule)
G_IMPLEMENT_META(ClumpsEditorHandler, ShaderPropertyEditorHandler, &g_hAppModule)
G_IMPLEMENT_META(PatchesEditorHandler, ShaderPropertyEditorHandler, &g_hAppModule)
G_IMPLEMENT_META(GrassColorsEditorHandler, ShaderPropertyEditorHandler, &g_hAppModule)
G_IMPLEMENT_META(GrassPhotometryEditorHandler, PhotometryEditorHandler, &g_hAppModule)

namespace
{
// Upper bounds of the page fields, several of them used again by the curve dividers so that a
// field and its curve keep one range.
constexpr double kGrassLongest = 10000.0;
constexpr double kGrassRightAngle = 90.0;
constexpr double kGrassMostBlades = 1000.0;
constexpr double kGrassPerCent = 100.0;
// Radians in one degree: multiplying prepares a typed angle for std::tan, dividing turns the
// result of std::atan2 back into degrees.
constexpr double kGrassDegree = 3.14159265358979323846 / 180.0;

/// A length shown in the user's unit, and back.
double GrassLengthShown(double stored)
{
    // Clump and patch lengths pass through this pair; blade heights and lengths do not. At a view
    // scale of 0.5 a stored 2 is shown as 4, and GrassLengthStored turns 4 back into 2.
    return stored / GSUSInfo::GetViewScale();
}
double GrassLengthStored(double shown)
{
    return shown * GSUSInfo::GetViewScale();
}

/// A value of the block's single precision shown without the digits that
/// precision does not hold.
double GrassShown(double value)
{
    // A typed width of 7 is stored as the float nearest 0.07, which times 100 in double is about
    // 7.00000003; rounding to float shows 7 again.
    return double(float(value));
}

// These ranges admit 0 even for the angle, so BladesPage adds its own refusal after the table's
// exchange.
const PageTable kBladesTable{"BladesPage",
                             IDD_BLADES_PAGE,
                             {{PageField::Number, IDC_BLADES_AVERAGE_HEIGHT, 0.0, kGrassLongest},
                              {PageField::Number, IDC_BLADES_VARIANCE, 0.0, kGrassLongest},
                              {PageField::Number, IDC_BLADES_MAX_LENGTH, 0.0, kGrassLongest},
                              {PageField::Number, IDC_BLADES_MIN_LENGTH, 0.0, kGrassLongest},
                              {PageField::Number, IDC_BLADES_MIN_ANGLE, 0.0, kGrassRightAngle},
                              {PageField::Number, IDC_BLADES_WIDTH, 0.0, kGrassPerCent}},
                             {}};

// Distance and radius are limited in the user's unit, before the handler converts them.
const PageTable kClumpsTable{
    "ClumpsPage",
    IDD_CLUMPS_PAGE,
    {{PageField::Number, IDC_CLUMPS_BLADES, 0.0, kGrassMostBlades},
     {PageField::Number, IDC_CLUMPS_BLADES_VARIANCE, 0.0, kGrassMostBlades},
     {PageField::Number, IDC_CLUMPS_DISTANCE, 0.0, kGrassLongest},
     {PageField::Number, IDC_CLUMPS_RADIUS, 0.0, kGrassLongest},
     {PageField::Check, IDC_CLUMPS_MORE_CHAOS},
     {PageField::Check, IDC_CLUMPS_CLIP_AREA},
     {PageField::Check, IDC_CLUMPS_CLIP_ROADS}},
    {}};

const PageTable kPatchesTable{"PatchesPage",
                              IDD_PATCHES_PAGE,
                              {{PageField::Number, IDC_PATCHES_SEED},
                               {PageField::Number, IDC_PATCHES_RADIUS, 0.0, kGrassLongest},
                               {PageField::Number, IDC_PATCHES_DISTANCE, 0.0, kGrassLongest}},
                              {}};

const PageTable kGrassColorsTable{"GrassColorsPage",
                                  IDD_GRASS_COLORS_PAGE,
                                  {{PageField::Color, IDC_GRASS_TOP_COLOR_1},
                                   {PageField::Color, IDC_GRASS_TOP_COLOR_2},
                                   {PageField::Color, IDC_GRASS_ROOT_COLOR},
                                   {PageField::Number, IDC_GRASS_MIXING_RATIO, 0.0, 1.0},
                                   {PageField::Number, IDC_GRASS_COLOR_VARIANCE, 0.0, 1.0}},
                                  {}};

/// The page of the handler's kind and its meadow, or nulls.
template <class Page> struct GrassEdit
{
    // The page may be of another class and the object may be no meadow; either failed cast shows
    // as a null, tested below.
    GrassEdit(GEditorHandler& handler, PEPage& base)
        : page(dynamic_cast<Page*>(&base)), meadow(g_cast<MeadowContents>(handler.get_object()))
    {
        // Both pointers are cleared together, so testing page alone in operator bool vouches for
        // meadow too.
        if (!page || !meadow)
            page = nullptr, meadow = nullptr;
    }
    explicit operator bool() const { return page != nullptr; }
    // Call this only after the edit has tested true, since meadow is dereferenced without a check.
    GrassDialogData& grass() const { return meadow->get_grass(); }
    Page* page;
    MeadowContents* meadow;
};

/// A page of the table over its picture, created; null when that fails.
template <class Page> PEPage* MakeGrassPage(CWnd* parent)
{
    // A page whose window could not be created is deleted here, so the caller has nothing to free
    // when it gets null.
    auto* page = new Page(parent);
    if (!page->CreatePage(parent))
    {
        delete page;
        return nullptr;
    }
    return page;
}

// The item is given the track's address, so callers must pass the meadow's own tracks and not
// temporary copies.
void AppendGrassCurve(TrackServiceCollection* tracks, GAnimationTrack& track, TrackDivider* divider,
                      const GString& label, const RGB_Color& colour)
{
    tracks->append(new TrackServiceItem(&track, divider, label, colour));
}

/// The three components of a colour track, red, green and blue.
void AppendGrassColorCurves(TrackServiceCollection* tracks, GAnimationTrack& track,
                            const GString& label)
{
    // All three items point at the same track; the divider selects the component, and the label's
    // ending and the curve's colour tell them apart.
    AppendGrassCurve(tracks, track, ColorTrackDivider::getRed(),
                     label + naturepages::NatureString(IDS_CURVE_RED), GCurveEditor::getRColor());
    AppendGrassCurve(tracks, track, ColorTrackDivider::getGreen(),
                     label + naturepages::NatureString(IDS_CURVE_GREEN), GCurveEditor::getGColor());
    AppendGrassCurve(tracks, track, ColorTrackDivider::getBlue(),
                     label + naturepages::NatureString(IDS_CURVE_BLUE), GCurveEditor::getBColor());
}
} // namespace

// ---- the pages ---------------------------------------------------------------------------------

IMPLEMENT_DYNAMIC(GrassPicturePage, TablePEPage)

GrassPicturePage::GrassPicturePage(const PageTable& table, const char* picture, CWnd* parent)
    : TablePEPage(table, parent), m_pictureName(picture)
{
    m_picture.setModule(g_hAppModule);
    m_picture.setName(picture);
}

// Runs on each load and save of the page, so m_pictureBound limits the binding of the picture
// control to the first exchange.
void GrassPicturePage::DoDataExchange(CDataExchange* dx)
{
    TablePEPage::DoDataExchange(dx);
    if (!m_pictureBound)
    {
        DDX_Control(dx, IDC_GRASS_PICTURE, m_picture);
        m_pictureBound = true;
    }
}

// The tables accept 0 as the lower end of a range, so this second check is what stops it. It acts
// only while saving: on loading, a zero has to pass, because set_data itself writes 0 when the
// clump density is not positive.
void GrassPicturePage::RefuseZero(CDataExchange* dx, unsigned id, double value, double max)
{
    if (!dx->m_bSaveAndValidate || value != 0.0)
        return;
    // PrepareEditCtrl must precede Fail, which puts the focus on the prepared control and throws.
    // The message therefore has to be shown before Fail, and nothing after it runs.
    dx->PrepareEditCtrl(int(id));
    char top[32];
    std::snprintf(top, sizeof top, "%g", max);
    CString text;
    AfxFormatString2(text, AFX_IDP_PARSE_REAL_RANGE, "0", top);
    AfxMessageBox(text, MB_ICONEXCLAMATION, AFX_IDP_PARSE_REAL_RANGE);
    dx->Fail();
}

// Table() hands out one mutable copy per class, made on the first call. The registrator calls it
// during static initialisation, so the table constants must stay above the macro's uses: objects
// of one file are initialised in the order they are defined. DoDataExchange is left out because
// the pages differ in it.
#define MRV_IMPLEMENT_GRASS_PAGE(Class, table, picture)                                            \
    IMPLEMENT_DYNAMIC(Class, GrassPicturePage)                                                     \
    MRV_EMPTY_MESSAGE_MAP(Class, GrassPicturePage)                                                 \
    Class::Class(CWnd* parent) : GrassPicturePage(Table(), picture, parent) {}                     \
    PageTable& Class::Table()                                                                      \
    {                                                                                              \
        static PageTable t = table;                                                                \
        return t;                                                                                  \
    }                                                                                              \
    PEPage* Class::Make(CWnd* parent)                                                              \
    {                                                                                              \
        return MakeGrassPage<Class>(parent);                                                       \
    }                                                                                              \
    static const PageTableRegistrator g_registrator_##Class(Class::Table(), &Class::Make);

MRV_IMPLEMENT_GRASS_PAGE(BladesPage, kBladesTable, "Blades.bmp")
MRV_IMPLEMENT_GRASS_PAGE(ClumpsPage, kClumpsTable, "Clumps.bmp")
MRV_IMPLEMENT_GRASS_PAGE(PatchesPage, kPatchesTable, "Patches.bmp")
MRV_IMPLEMENT_GRASS_PAGE(GrassColorsPage, kGrassColorsTable, "GrassColors.bmp")
#undef MRV_IMPLEMENT_GRASS_PAGE

void BladesPage::DoDataExchange(CDataExchange* dx)
{
    // The base exchange comes first, as it brings the typed angle into the field read by FieldOf.
    // An angle of 0 would have get_data divide by tan(0).
    GrassPicturePage::DoDataExchange(dx);
    // The block keeps the angle's cotangent.
    RefuseZero(dx, IDC_BLADES_MIN_ANGLE, FieldOf(*this, IDC_BLADES_MIN_ANGLE), kGrassRightAngle);
}

void ClumpsPage::DoDataExchange(CDataExchange* dx)
{
    // Again the field is read after the exchange. A distance of 0 would have get_data compute 1 /
    // (0 * 0).
    GrassPicturePage::DoDataExchange(dx);
    // The block keeps the inverse square of the distance.
    RefuseZero(dx, IDC_CLUMPS_DISTANCE, FieldOf(*this, IDC_CLUMPS_DISTANCE), kGrassLongest);
}

// No zero is refused, since get_data divides by neither length. The definition is needed because
// the class macro declares this override for each grass page.
void PatchesPage::DoDataExchange(CDataExchange* dx)
{
    GrassPicturePage::DoDataExchange(dx);
}

void GrassColorsPage::DoDataExchange(CDataExchange* dx)
{
    GrassPicturePage::DoDataExchange(dx);
}

// ---- BladesEditorHandler -----------------------------------------------------------------------

PEPage* BladesEditorHandler::get_editor(CWnd* parent)
{
    return BladesPage::Make(parent);
}

// For a height of 8, a maximum length of 3 and a minimum of 1, speed is sqrt(16) = 4, factor is (3
// + 1) / 2 * 4 = 8 and the spread is 4 * 2 / 8 = 1. set_data reverses this arithmetic, so a change
// here needs its mirror there.
int BladesEditorHandler::get_data(PEPage& base)
{
    GrassEdit<BladesPage> edit(*this, base);
    // The order matters: the base get_data runs only for a matching page and meadow, and no field
    // is read or stored unless it succeeds.
    if (!edit || !ShaderPropertyEditorHandler::get_data(base))
        return 0;
    BladesPage& page = *edit.page;
    GrassDialogData& grass = edit.grass();
    const double height = FieldOf(page, IDC_BLADES_AVERAGE_HEIGHT);
    const double longest = FieldOf(page, IDC_BLADES_MAX_LENGTH);
    const double shortest = FieldOf(page, IDC_BLADES_MIN_LENGTH);
    const double speed = std::sqrt(2.0 * height);
    const double factor = (longest + shortest) / 2.0 * speed;
    grass.VVelocity = float(speed);
    grass.deltaVVelocity = float(FieldOf(page, IDC_BLADES_VARIANCE));
    // The cotangent of the angle: 45 degrees gives 1, flatter angles give more, and 90 gives
    // practically 0.
    grass.deltaHVelocity =
        float(1.0 / std::tan(FieldOf(page, IDC_BLADES_MIN_ANGLE) * kGrassDegree));
    // Speed cancels out of the spread, leaving the length difference over the mean length: 0 for
    // equal lengths, 2 when the shortest is 0. std::fabs keeps it positive when the two fields are
    // typed in reverse; set_data then shows them in the right order.
    grass.HVelocity = float(factor);
    // No height or no length: the lengths are gone, and so is their spread.
    grass.HVelocitySpread =
        factor != 0.0 ? float(speed * std::fabs(longest - shortest) / factor) : 0.0f;
    grass.bladesWidth = float(FieldOf(page, IDC_BLADES_WIDTH) / kGrassPerCent);
    // Called last, so that it works on the complete new set of blade values.
    grass.calculate_mean_height();
    return 1;
}

// Speed 4, factor 8 and spread 1 show a height of 16 / 2 = 8, a maximum of (0.5 + 1) * 8 / 4 = 3
// and a minimum of 8 * (1 - 0.5) / 4 = 1. LoadTablePage follows once the fields are set; add new
// ones above it.
void BladesEditorHandler::set_data(PEPage& base)
{
    GrassEdit<BladesPage> edit(*this, base);
    if (!edit)
        return;
    BladesPage& page = *edit.page;
    const GrassDialogData& grass = edit.grass();
    const double speed = grass.VVelocity;
    const double factor = grass.HVelocity;
    const double spread = grass.HVelocitySpread;
    SetFieldOf(page, IDC_BLADES_AVERAGE_HEIGHT, GrassShown(speed * speed / 2.0));
    SetFieldOf(page, IDC_BLADES_VARIANCE, GrassShown(grass.deltaVVelocity));
    // Taking the angle from atan2(1, cotangent) needs no division, so a stored 0 shows as 90
    // degrees.
    SetFieldOf(page, IDC_BLADES_MIN_ANGLE,
               GrassShown(std::atan2(1.0, double(grass.deltaHVelocity)) / kGrassDegree));
    // The lengths are stored multiplied by the speed, so without speed they cannot be recovered
    // and both show as 0.
    SetFieldOf(page, IDC_BLADES_MAX_LENGTH,
               GrassShown(speed != 0.0 ? (spread / 2.0 + 1.0) * factor / speed : 0.0));
    SetFieldOf(page, IDC_BLADES_MIN_LENGTH,
               GrassShown(speed != 0.0 ? factor * (1.0 - spread / 2.0) / speed : 0.0));
    SetFieldOf(page, IDC_BLADES_WIDTH, GrassShown(grass.bladesWidth * kGrassPerCent));
    LoadTablePage(*this, page);
}

void BladesEditorHandler::map_controls_to_tracks(PEPage& base)
{
    GrassEdit<BladesPage> edit(*this, base);
    if (!edit)
        return;
    GrassDialogData& grass = edit.grass();
    // Height and both lengths are stored mixed in speed, factor and spread, so these three fields
    // share one combined track. The other fields have a track each.
    for (unsigned id : {IDC_BLADES_AVERAGE_HEIGHT, IDC_BLADES_MAX_LENGTH, IDC_BLADES_MIN_LENGTH})
        PairField(*edit.page, id, grass.combined_track());
    PairField(*edit.page, IDC_BLADES_VARIANCE, grass.delta_v_velocity_track());
    PairField(*edit.page, IDC_BLADES_MIN_ANGLE, grass.delta_h_velocity_track());
    PairField(*edit.page, IDC_BLADES_WIDTH, grass.blades_width_track());
}

void BladesEditorHandler::map_tracks_to_dividers(TrackServiceCollection* tracks)
{
    // No page is passed in here, so the meadow is looked up directly instead of through GrassEdit.
    auto* meadow = g_cast<MeadowContents>(get_object());
    if (!meadow || !tracks)
        return;
    GrassDialogData& grass = meadow->get_grass();
    const RGB_Color curve = GCurveEditor::getDColor();
    AppendGrassCurve(tracks, grass.delta_v_velocity_track(),
                     new DoubleTrackDivider(0.0, kGrassLongest, 1.0, 0.0),
                     NatureLabel({IDS_CURVE_HEIGHT, IDS_CURVE_RANGE}), curve);
    // The stored width is a fraction, hence the 100 as third argument to match the page's
    // percentage; the variance is stored as shown and uses 1.
    AppendGrassCurve(tracks, grass.blades_width_track(),
                     new DoubleTrackDivider(0.0, kGrassPerCent, kGrassPerCent, 0.0),
                     NatureLabel({IDS_CURVE_BLADES, IDS_CURVE_WIDTH}), curve);
}

// ---- ClumpsEditorHandler -----------------------------------------------------------------------

PEPage* ClumpsEditorHandler::get_editor(CWnd* parent)
{
    return ClumpsPage::Make(parent);
}

int ClumpsEditorHandler::get_data(PEPage& base)
{
    GrassEdit<ClumpsPage> edit(*this, base);
    if (!edit || !ShaderPropertyEditorHandler::get_data(base))
        return 0;
    ClumpsPage& page = *edit.page;
    GrassDialogData& grass = edit.grass();
    const double distance = GrassLengthStored(FieldOf(page, IDC_CLUMPS_DISTANCE));
    // At a view scale of 0.5 a typed 4 becomes 2 and the density 1 / (2 * 2) = 0.25. The distance
    // cannot be 0 here, as the page refuses it during the exchange.
    grass.clumpsDensity = float(1.0 / (distance * distance));
    grass.clumpsRadius = float(GrassLengthStored(FieldOf(page, IDC_CLUMPS_RADIUS)));
    // The casts drop any fraction from both counts: 12.9 is stored as 12.
    grass.clumpDeltaNBlades = int32_t(FieldOf(page, IDC_CLUMPS_BLADES_VARIANCE));
    grass.clumpNBlades = int32_t(FieldOf(page, IDC_CLUMPS_BLADES));
    grass.reseedBlades = FieldOf(page, IDC_CLUMPS_MORE_CHAOS) != 0;
    grass.clipToArea = FieldOf(page, IDC_CLUMPS_CLIP_AREA) != 0;
    grass.avoidRoads = FieldOf(page, IDC_CLUMPS_CLIP_ROADS) != 0;
    return 1;
}

void ClumpsEditorHandler::set_data(PEPage& base)
{
    GrassEdit<ClumpsPage> edit(*this, base);
    if (!edit)
        return;
    ClumpsPage& page = *edit.page;
    const GrassDialogData& grass = edit.grass();
    const double density = grass.clumpsDensity;
    // A density of 0.25 gives sqrt(4) = 2, shown as 4 at a view scale of 0.5. A density of 0 or
    // less has no distance and shows as 0, which the page will not accept back until the user
    // types another value.
    SetFieldOf(page, IDC_CLUMPS_DISTANCE,
               GrassShown(density > 0.0 ? GrassLengthShown(std::sqrt(1.0 / density)) : 0.0));
    SetFieldOf(page, IDC_CLUMPS_RADIUS, GrassShown(GrassLengthShown(grass.clumpsRadius)));
    SetFieldOf(page, IDC_CLUMPS_BLADES_VARIANCE, grass.clumpDeltaNBlades);
    SetFieldOf(page, IDC_CLUMPS_BLADES, grass.clumpNBlades);
    SetFieldOf(page, IDC_CLUMPS_MORE_CHAOS, grass.reseedBlades ? 1 : 0);
    SetFieldOf(page, IDC_CLUMPS_CLIP_AREA, grass.clipToArea ? 1 : 0);
    SetFieldOf(page, IDC_CLUMPS_CLIP_ROADS, grass.avoidRoads ? 1 : 0);
    LoadTablePage(*this, page);
}

void ClumpsEditorHandler::map_controls_to_tracks(PEPage& base)
{
    GrassEdit<ClumpsPage> edit(*this, base);
    if (!edit)
        return;
    GrassDialogData& grass = edit.grass();
    PairField(*edit.page, IDC_CLUMPS_BLADES, grass.clump_n_blades_track());
    PairField(*edit.page, IDC_CLUMPS_BLADES_VARIANCE, grass.clump_delta_n_blades_track());
    // The distance field follows the density track, because the density is what the block stores.
    PairField(*edit.page, IDC_CLUMPS_DISTANCE, grass.clumps_density_track());
    PairField(*edit.page, IDC_CLUMPS_RADIUS, grass.clumps_radius_track());
}

void ClumpsEditorHandler::map_tracks_to_dividers(TrackServiceCollection* tracks)
{
    auto* meadow = g_cast<MeadowContents>(get_object());
    if (!meadow || !tracks)
        return;
    GrassDialogData& grass = meadow->get_grass();
    const RGB_Color curve = GCurveEditor::getDColor();
    const int most = int(kGrassMostBlades);
    // Counts get whole-number dividers over the page's range of 0 to 1000. The density has a
    // paired field but no curve here.
    AppendGrassCurve(tracks, grass.clump_n_blades_track(), new IntTrackDivider(0, most),
                     NatureLabel({IDS_CURVE_BLADES, IDS_CURVE_NUMBER}), curve);
    AppendGrassCurve(tracks, grass.clump_delta_n_blades_track(), new IntTrackDivider(0, most),
                     NatureLabel({IDS_CURVE_BLADES, IDS_CURVE_NUMBER, IDS_CURVE_RANGE}), curve);
    // The radius is converted by the view scale on the page, and takes SUSDoubleTrackDivider where
    // unconverted values take DoubleTrackDivider.
    AppendGrassCurve(tracks, grass.clumps_radius_track(),
                     new SUSDoubleTrackDivider(0.0, kGrassLongest, 1.0, 0.0),
                     NatureLabel({IDS_CURVE_CLUMP, IDS_CURVE_RADIUS}), curve);
}

// ---- PatchesEditorHandler ----------------------------------------------------------------------

PEPage* PatchesEditorHandler::get_editor(CWnd* parent)
{
    return PatchesPage::Make(parent);
}

int PatchesEditorHandler::get_data(PEPage& base)
{
    GrassEdit<PatchesPage> edit(*this, base);
    if (!edit || !ShaderPropertyEditorHandler::get_data(base))
        return 0;
    PatchesPage& page = *edit.page;
    MeadowContents& meadow = *edit.meadow;
    // These values belong to the meadow contents and not to its grass block, so they go through
    // its setters. set_dirty follows the last of them, when the new set is complete.
    meadow.set_distance(float(GrassLengthStored(FieldOf(page, IDC_PATCHES_DISTANCE))));
    meadow.set_patch_radius(GrassLengthStored(FieldOf(page, IDC_PATCHES_RADIUS)));
    meadow.set_seed(long(FieldOf(page, IDC_PATCHES_SEED)));
    meadow.set_dirty();
    return 1;
}

void PatchesEditorHandler::set_data(PEPage& base)
{
    GrassEdit<PatchesPage> edit(*this, base);
    if (!edit)
        return;
    PatchesPage& page = *edit.page;
    const MeadowContents& meadow = *edit.meadow;
    SetFieldOf(page, IDC_PATCHES_DISTANCE, GrassShown(GrassLengthShown(meadow.get_distance())));
    // The radius skips GrassShown because get_data passes it on as a double; the distance is cut
    // to float there and is rounded here.
    SetFieldOf(page, IDC_PATCHES_RADIUS, GrassLengthShown(meadow.get_patch_radius()));
    SetFieldOf(page, IDC_PATCHES_SEED, double(meadow.get_seed()));
    LoadTablePage(*this, page);
}

void PatchesEditorHandler::map_controls_to_tracks(PEPage& base)
{
    GrassEdit<PatchesPage> edit(*this, base);
    if (!edit)
        return;
    // The seed is a plain setting without a track, so only the two lengths are paired.
    PairField(*edit.page, IDC_PATCHES_DISTANCE, edit.meadow->distance_track());
    PairField(*edit.page, IDC_PATCHES_RADIUS, edit.meadow->patch_radius_track());
}

void PatchesEditorHandler::map_tracks_to_dividers(TrackServiceCollection* tracks)
{
    auto* meadow = g_cast<MeadowContents>(get_object());
    if (!meadow || !tracks)
        return;
    const RGB_Color curve = GCurveEditor::getDColor();
    AppendGrassCurve(tracks, meadow->distance_track(),
                     new SUSDoubleTrackDivider(0.0, kGrassLongest, 1.0, 0.0),
                     NatureLabel({IDS_CURVE_DISTANCE}), curve);
    AppendGrassCurve(tracks, meadow->patch_radius_track(),
                     new SUSDoubleTrackDivider(0.0, kGrassLongest, 1.0, 0.0),
                     NatureLabel({IDS_CURVE_PATCH, IDS_CURVE_RADIUS}), curve);
}

// ---- GrassColorsEditorHandler ------------------------------------------------------------------

PEPage* GrassColorsEditorHandler::get_editor(CWnd* parent)
{
    return GrassColorsPage::Make(parent);
}

int GrassColorsEditorHandler::get_data(PEPage& base)
{
    GrassEdit<GrassColorsPage> edit(*this, base);
    if (!edit || !ShaderPropertyEditorHandler::get_data(base))
        return 0;
    GrassColorsPage& page = *edit.page;
    GrassDialogData& grass = edit.grass();
    grass.colorRatio = float(FieldOf(page, IDC_GRASS_MIXING_RATIO));
    grass.colorVariance = float(FieldOf(page, IDC_GRASS_COLOR_VARIANCE));
    // Colours are copied whole through value_of. Its result is used without a test, so these ids
    // must stay in kGrassColorsTable.
    grass.greenColor = page.value_of(IDC_GRASS_TOP_COLOR_1)->colour;
    grass.yellowColor = page.value_of(IDC_GRASS_TOP_COLOR_2)->colour;
    grass.soilColor = page.value_of(IDC_GRASS_ROOT_COLOR)->colour;
    return 1;
}

void GrassColorsEditorHandler::set_data(PEPage& base)
{
    GrassEdit<GrassColorsPage> edit(*this, base);
    if (!edit)
        return;
    GrassColorsPage& page = *edit.page;
    const GrassDialogData& grass = edit.grass();
    SetFieldOf(page, IDC_GRASS_MIXING_RATIO, GrassShown(grass.colorRatio));
    SetFieldOf(page, IDC_GRASS_COLOR_VARIANCE, GrassShown(grass.colorVariance));
    page.value_of(IDC_GRASS_TOP_COLOR_1)->colour = grass.greenColor;
    page.value_of(IDC_GRASS_TOP_COLOR_2)->colour = grass.yellowColor;
    page.value_of(IDC_GRASS_ROOT_COLOR)->colour = grass.soilColor;
    LoadTablePage(*this, page);
}

void GrassColorsEditorHandler::map_controls_to_tracks(PEPage& base)
{
    GrassEdit<GrassColorsPage> edit(*this, base);
    if (!edit)
        return;
    GrassDialogData& grass = edit.grass();
    PairField(*edit.page, IDC_GRASS_MIXING_RATIO, grass.color_ratio_track());
    PairField(*edit.page, IDC_GRASS_COLOR_VARIANCE, grass.color_variance_track());
    // The first top colour stands for greenColor, the second for yellowColor and the root for
    // soilColor; get_data, set_data and the curves rely on the same matching.
    PairField(*edit.page, IDC_GRASS_TOP_COLOR_1, grass.green_color_track());
    PairField(*edit.page, IDC_GRASS_TOP_COLOR_2, grass.yellow_color_track());
    PairField(*edit.page, IDC_GRASS_ROOT_COLOR, grass.soil_color_track());
}

void GrassColorsEditorHandler::map_tracks_to_dividers(TrackServiceCollection* tracks)
{
    auto* meadow = g_cast<MeadowContents>(get_object());
    if (!meadow || !tracks)
        return;
    GrassDialogData& grass = meadow->get_grass();
    // Eleven curves in all: three colours of three components, then ratio and variance. The two
    // top colours share this label and differ by the digit added to it.
    const GString top = NatureLabel({IDS_CURVE_TOP, IDS_CURVE_COLOR});
    AppendGrassColorCurves(tracks, grass.green_color_track(), top + "1");
    AppendGrassColorCurves(tracks, grass.yellow_color_track(), top + "2");
    AppendGrassColorCurves(tracks, grass.soil_color_track(),
                           NatureLabel({IDS_CURVE_ROOT, IDS_CURVE_COLOR}));
    const RGB_Color curve = GCurveEditor::getDColor();
    AppendGrassCurve(tracks, grass.color_ratio_track(), new DoubleTrackDivider(0.0, 1.0, 1.0, 0.0),
                     NatureLabel({IDS_CURVE_MIXING_RATIO}), curve);
    AppendGrassCurve(tracks, grass.color_variance_track(),
                     new DoubleTrackDivider(0.0, 1.0, 1.0, 0.0),
                     NatureLabel({IDS_CURVE_COLOR_VARIANCE}), curve);
}

// ---- GrassPhotometryEditorHandler --------------------------------------------------------------

unsigned GrassPhotometryEditorHandler::get_menu_idr()
{
    // The one departure from PhotometryEditorHandler; the rest of its behaviour is inherited.
    return IDR_PE_COPY_PASTE_MENU;
}
