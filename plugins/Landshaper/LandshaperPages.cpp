/*
 * Connects the plug-in's modifiers to their property pages. A handler creates the page in
 * get_editor, set_data copies the modifier's settings into the page's members, and get_data copies
 * them back through the modifier's setters; the page's DoDataExchange moves the members to and
 * from the controls and checks ranges. Both copy methods check the types of page and object first,
 * and get_data changes nothing when the base call fails. Registrators at the end tie the handler
 * classes to the modifier classes.
 */
#include "plugins/Landshaper/LandshaperPages.h"

#include "plugins/Landshaper/AdvancedFootprints.h"
#include "plugins/Landshaper/BoundaryConditions.h"
#include "plugins/Landshaper/LandshaperModule.h"
#include "plugins/Landshaper/LandshaperResource.h"
#include "plugins/Landshaper/RollingParticles.h"
#include "plugins/Landshaper/SkinInAreas.h"
#include "plugins/Landshaper/SmoothingInAreas.h"
#include "plugins/Landshaper/TerraceMaker.h"

#include "math/SimpleSpline.h"
#include "platform/mfc/afxdlg.h"

#include <climits>
#include <cmath>

namespace
{
// The ranges the pages take.
const double kLandshaperMinLength = 0.001, kLandshaperMaxLength = 100000;
const double kLandshaperMaxAzimuth = 360;
const double kTerraceMaxHeight = 1000, kTerraceMaxNumber = 100000;
const double kFootprintsMinWidth = 0.1, kFootprintsMaxCoefficient = 10;
// The largest seed stays below 2147483647, so the conversion to int32_t in get_data keeps its
// value.
const double kFootprintsMaxHeights = 1000, kFootprintsMaxSeed = 1000000000;
const double kProfileMinTension = 0.1, kProfileMaxTension = 10;
// These limits are in the units shown on the page: evolution 1 to 100 is stored as 0.1 to 10, and
// roughness 0 to 100 as 0 to 1.
const double kSkinMinEvolution = 1, kSkinMaxEvolution = 100, kSkinMaxRoughness = 100;
/// The skin page shows ten times the evolution, a hundred times the
/// roughness.
const double kSkinEvolutionShown = 10, kSkinRoughnessShown = 100;
// One upper limit serves the depth, width, twisting and roughness fields of the erosion page.
const double kErosion2MaxLength = 1000;
/// The profile editor's view: x 0 to 1, y -1 to 1, axes at the origin.
const double kProfileMinY = -1, kProfileMaxY = 1;
const int kProfileGridLines = 11;
/// Azimuths compared in hundredths of a degree.
const double kTerraceAzimuthSteps = 100;

/// Creates the page of `T` on its dialog of the module, or null.
template <class T> T* LandshaperPageOn(unsigned dialog, CWnd* parent)
{
    // A page whose dialog cannot be created is deleted here, so callers get either a page with a
    // window or null and must test for null before they use it.
    auto* page = new T(parent);
    if (!page->Create(g_hLandshaperModule, dialog, parent))
    {
        delete page;
        return nullptr;
    }
    return page;
}

/// A number field bound to its control and range.
void LandshaperNumber(CDataExchange* dx, unsigned id, GNumEditCtrl& edit, GDouble& value,
                      double min, double max)
{
    // The control is bound first because the range check works on the edit control, and the check
    // directly follows the value exchange so that a failure refers to this field.
    DDX_Control(dx, int(id), edit);
    DDX_Double(dx, int(id), value);
    DDV_MinMaxNumEdit(dx, edit, min, max);
}

/// An azimuth field bound to its arrow.
void LandshaperAzimuth(CDataExchange* dx, unsigned id, GArrowEdit& edit, GDouble& value)
{
    DDX_ArrowEdit(dx, int(id), edit);
    DDX_Double(dx, int(id), value);
    DDV_MinMaxArrowEdit(dx, edit, 0, kLandshaperMaxAzimuth);
}

double TerraceHundredths(double degrees)
{
    // Adding a half before truncating rounds to the nearest hundredth for the non-negative angles
    // the page accepts: 45.678 becomes 4568.3, then 4568, then 45.68.
    return std::trunc(kTerraceAzimuthSteps * degrees + 0.5) / kTerraceAzimuthSteps;
}

/// The area node of a modifier, given the same object.
void LandshaperAddAreaNode(GObject* modifier, GEditorHandlerCollection& children)
{
    // The area node edits the same modifier as its parent node, through another handler. The
    // caller passes its own object, which may be null if set_object was given an object of the
    // wrong class.
    auto* area = new MeshModifierInAreaHandler;
    area->set_object(modifier);
    children.insert(area);
}
} // namespace

// ---------------------------------------------------------------- pages

BEGIN_MESSAGE_MAP(TerracePage, PEPage)
ON_BN_CLICKED(IDC_TERRACE_PLANAR, OnPlanar)
ON_BN_CLICKED(IDC_TERRACE_CIRCULAR, OnCircular)
END_MESSAGE_MAP()

TerracePage::TerracePage(CWnd* parent) : PEPage(IDD_LANDSHAPER_TERRACES, parent) {}

void TerracePage::DoDataExchange(CDataExchange* dx)
{
    PEPage::DoDataExchange(dx);
    DDX_Control(dx, IDC_TERRACE_PLANAR, m_planar);
    DDX_Control(dx, IDC_TERRACE_CIRCULAR, m_circular);
    // DDX_Radio stores the index of the checked button within its group, counted from the planar
    // button as 0, so the order of the buttons in the dialog has to match the values of the
    // terrace type.
    DDX_Radio(dx, IDC_TERRACE_PLANAR, terrace_type);
    LandshaperNumber(dx, IDC_TERRACE_WIDTH_AVERAGE, m_widthAverage, width_average,
                     kLandshaperMinLength, kLandshaperMaxLength);
    LandshaperNumber(dx, IDC_TERRACE_WIDTH_VARIANCE, m_widthVariance, width_variance, 0,
                     kLandshaperMaxLength);
    LandshaperNumber(dx, IDC_TERRACE_DEPTH_AVERAGE, m_depthAverage, depth_average,
                     kLandshaperMinLength, kLandshaperMaxLength);
    LandshaperNumber(dx, IDC_TERRACE_DEPTH_VARIANCE, m_depthVariance, depth_variance, 0,
                     kLandshaperMaxLength);
    // This check needs both members of a pair, so it runs only when saving and after all four have
    // been read. With an average width of 5 a variance of 7 passes the fixed range above but is
    // refused here. PrepareEditCtrl names the field at fault, since the last one exchanged is the
    // depth variance.
    if (dx->m_bSaveAndValidate)
    {
        // A variance is at most its average.
        dx->PrepareEditCtrl(IDC_TERRACE_WIDTH_VARIANCE);
        DDV_MinMaxDouble(dx, width_variance.get(), 0, width_average.get());
        dx->PrepareEditCtrl(IDC_TERRACE_DEPTH_VARIANCE);
        DDV_MinMaxDouble(dx, depth_variance.get(), 0, depth_average.get());
    }
    LandshaperNumber(dx, IDC_TERRACE_HEIGHT, m_height, random_height, 0, kTerraceMaxHeight);
    LandshaperNumber(dx, IDC_TERRACE_NUMBER, m_number, terrace_number, 0, kTerraceMaxNumber);
    LandshaperAzimuth(dx, IDC_TERRACE_AZIMUTH, m_azimuth, azimuth);
    DDX_Text(dx, IDC_TERRACE_SEED, random_seed);
}

// Called from both radio buttons and from TerraceMakerHandler::set_data, so the field follows the
// type on loading as well as on a click. Disabling the field does not change the stored azimuth.
void TerracePage::enable_azimuth(bool on)
{
    if (CWnd* edit = GetDlgItem(IDC_TERRACE_AZIMUTH))
        edit->EnableWindow(on);
}

void TerracePage::OnPlanar()
{
    enable_azimuth(true);
}

void TerracePage::OnCircular()
{
    enable_azimuth(false);
}

SmoothingPage::SmoothingPage(CWnd* parent) : PEPage(IDD_LANDSHAPER_SMOOTHING, parent) {}

void SmoothingPage::DoDataExchange(CDataExchange* dx)
{
    PEPage::DoDataExchange(dx);
    // The lower limit is above zero, so the page never hands over a radius of 0.
    LandshaperNumber(dx, IDC_SMOOTHING_RADIUS, m_radius, averaging_radius, kLandshaperMinLength,
                     kLandshaperMaxLength);
}

BEGIN_MESSAGE_MAP(AdvancedFootprintsPage, PEPage)
ON_BN_CLICKED(IDC_FOOTPRINTS_REBUILD, OnRebuild)
END_MESSAGE_MAP()

AdvancedFootprintsPage::AdvancedFootprintsPage(CWnd* parent)
    : PEPage(IDD_LANDSHAPER_FOOTPRINTS, parent)
{
}

void AdvancedFootprintsPage::DoDataExchange(CDataExchange* dx)
{
    PEPage::DoDataExchange(dx);
    LandshaperNumber(dx, IDC_FOOTPRINTS_WIDTH, m_width, width_coefficient, kFootprintsMinWidth,
                     kFootprintsMaxCoefficient);
    LandshaperNumber(dx, IDC_FOOTPRINTS_ECCENTRICITY, m_eccentricity, eccentricity_coefficient, 0,
                     kFootprintsMaxCoefficient);
    // Angular variation and bias are fractions and share the range 0 to 1, unlike the
    // coefficients, which go up to 10.
    LandshaperNumber(dx, IDC_FOOTPRINTS_ANGULAR, m_angular, angular_variation, 0, 1);
    LandshaperNumber(dx, IDC_FOOTPRINTS_VERTICAL_SCALE, m_scale, vertical_scale, 0,
                     kLandshaperMaxLength);
    LandshaperAzimuth(dx, IDC_FOOTPRINTS_AZIMUTH, m_azimuth, azimuth);
    LandshaperNumber(dx, IDC_FOOTPRINTS_BIAS, m_bias, bias, 0, 1);
    LandshaperNumber(dx, IDC_FOOTPRINTS_HEIGHTS, m_heights, height_variation, 0,
                     kFootprintsMaxHeights);
    LandshaperNumber(dx, IDC_FOOTPRINTS_SEED, m_seed, random_seed, 0, kFootprintsMaxSeed);
}

// The button acts on the modifier directly, through the pointer that get_editor stored in the
// page. It sets only the changed flag and transfers none of the page's values.
void AdvancedFootprintsPage::OnRebuild()
{
    // Objects added to the garden since the last pass get footprints.
    if (AdvancedFootprints* modifier = footprints.get())
        modifier->set_changed(true);
}

FootprintsProfilePage::FootprintsProfilePage(CWnd* parent) : PEPage(IDD_LANDSHAPER_PROFILE, parent)
{
}

void FootprintsProfilePage::DoDataExchange(CDataExchange* dx)
{
    PEPage::DoDataExchange(dx);
    // Only the tension is exchanged as a value. The curve itself is not, because the editor
    // control works on the spline that get_editor gives it.
    DDX_Control(dx, IDC_PROFILE_EDITOR, m_editor);
    LandshaperNumber(dx, IDC_PROFILE_TENSION, m_tension, tension, kProfileMinTension,
                     kProfileMaxTension);
}

SkinInAreasPage::SkinInAreasPage(CWnd* parent) : PEPage(IDD_LANDSHAPER_SKIN, parent) {}

void SkinInAreasPage::DoDataExchange(CDataExchange* dx)
{
    PEPage::DoDataExchange(dx);
    LandshaperNumber(dx, IDC_SKIN_IN_AREAS_EVOLUTION, m_evolution, evolution, kSkinMinEvolution,
                     kSkinMaxEvolution);
    LandshaperNumber(dx, IDC_SKIN_IN_AREAS_ROUGHNESS, m_roughness, roughness, 0, kSkinMaxRoughness);
}

ParticleErosionPage::ParticleErosionPage(CWnd* parent) : PEPage(IDD_LANDSHAPER_EROSION, parent) {}

void ParticleErosionPage::DoDataExchange(CDataExchange* dx)
{
    PEPage::DoDataExchange(dx);
    // Counts are edited as floating-point numbers and cut to whole ones in get_data. The upper
    // limits come from RollingParticles, so page and model share one definition.
    LandshaperNumber(dx, IDC_EROSION2_PARTICLES, m_particles, particles_number, 1,
                     RollingParticles::MostParticles);
    LandshaperNumber(dx, IDC_EROSION2_ITERATIONS, m_iterations, iterations_number, 1,
                     RollingParticles::MostIterations);
    LandshaperNumber(dx, IDC_EROSION2_DEPTH, m_depth, excavation_depth, kLandshaperMinLength,
                     kErosion2MaxLength);
    LandshaperNumber(dx, IDC_EROSION2_WIDTH, m_width, channel_width, kLandshaperMinLength,
                     kErosion2MaxLength);
    LandshaperNumber(dx, IDC_EROSION2_TWISTING, m_twisting, channel_twisting, 0,
                     kErosion2MaxLength);
    LandshaperNumber(dx, IDC_EROSION2_ROUGHNESS, m_roughness, soil_roughness, 0,
                     kErosion2MaxLength);
    LandshaperNumber(dx, IDC_EROSION2_STRENGTH, m_strength, erosion_strength, 0, 1);
    // INT_MAX is the largest value that the conversion to int in get_data can take, and a double
    // holds it exactly.
    LandshaperNumber(dx, IDC_EROSION2_SEED, m_seed, random_seed, 0, INT_MAX);
}

// ---------------------------------------------------------------- terraces

G_IMPLEMENT_META(TerraceMakerHandler, GEditorHandler, &g_hLandshaperModule)

void TerraceMakerHandler::set_object(GObject* object)
{
    // An object of another class becomes null here and replaces the one held before. get_data then
    // returns 0, and set_data leaves the page's values alone.
    GEditorHandler::set_object(g_cast<TerraceMaker>(object));
}

PEPage* TerraceMakerHandler::get_editor(CWnd* parent)
{
    return LandshaperPageOn<TerracePage>(IDD_LANDSHAPER_TERRACES, parent);
}

int TerraceMakerHandler::get_data(PEPage& page)
{
    auto* values = dynamic_cast<TerracePage*>(&page);
    auto* terraces = g_cast<TerraceMaker>(get_object());
    // The base call comes before any member is read; if it fails, none of the setters below runs.
    if (!values || !terraces || !GEditorHandler::get_data(page))
        return 0;
    // The setters mark exact differences; the azimuth counts in hundredths.
    const bool turned =
        TerraceHundredths(values->azimuth.get()) != TerraceHundredths(terraces->get_azimuth());
    terraces->set_width_average(values->width_average.get());
    terraces->set_width_variance(values->width_variance.get());
    terraces->set_depth_average(values->depth_average.get());
    terraces->set_depth_variance(values->depth_variance.get());
    terraces->set_random_height(values->random_height.get());
    terraces->set_terrace_type(values->terrace_type);
    terraces->set_random_seed(values->random_seed);
    // The conversion drops a fraction, so 12.7 entered on the page gives 12 terraces.
    terraces->set_terrace_number(int32_t(values->terrace_number.get()));
    terraces->set_azimuth(values->azimuth.get());
    // The comparison was made before set_azimuth, since afterwards both values would be equal.
    // Going from 45.001 to 45.004 stays at 45.00 and does not count as a turn, while going from
    // 45.00 to 45.02 does and marks the modifier as changed.
    if (turned)
        terraces->set_changed(true);
    return 1;
}

void TerraceMakerHandler::set_data(PEPage& page)
{
    auto* values = dynamic_cast<TerracePage*>(&page);
    auto* terraces = g_cast<TerraceMaker>(get_object());
    if (values && terraces)
    {
        values->terrace_type = terraces->get_terrace_type();
        values->width_average = terraces->get_width_average();
        values->width_variance = terraces->get_width_variance();
        values->depth_average = terraces->get_depth_average();
        values->depth_variance = terraces->get_depth_variance();
        values->random_height = terraces->get_random_height();
        values->terrace_number = terraces->get_terrace_number();
        values->azimuth = terraces->get_azimuth();
        values->random_seed = terraces->get_random_seed();
        // The radio handlers run only on clicks, so the state of the azimuth field has to be set
        // here for the type just loaded.
        values->enable_azimuth(values->terrace_type == TerraceMaker::Planar);
    }
    // The base call comes last, when the page's members already hold the modifier's values. It is
    // made even if the page or object has the wrong type.
    GEditorHandler::set_data(page);
}

void TerraceMakerHandler::collect_subnodes(GEditorHandlerCollection& children)
{
    // The area node comes first, followed by the nodes that MeshModifierHandler adds.
    LandshaperAddAreaNode(get_object(), children);
    MeshModifierHandler::collect_subnodes(children);
}

// ---------------------------------------------------------------- smoothing

G_IMPLEMENT_META(SmoothingInAreasHandler, GEditorHandler, &g_hLandshaperModule)

void SmoothingInAreasHandler::set_object(GObject* object)
{
    GEditorHandler::set_object(g_cast<SmoothingInAreas>(object));
}

PEPage* SmoothingInAreasHandler::get_editor(CWnd* parent)
{
    return LandshaperPageOn<SmoothingPage>(IDD_LANDSHAPER_SMOOTHING, parent);
}

int SmoothingInAreasHandler::get_data(PEPage& page)
{
    auto* values = dynamic_cast<SmoothingPage*>(&page);
    auto* smoothing = g_cast<SmoothingInAreas>(get_object());
    if (!values || !smoothing || !GEditorHandler::get_data(page))
        return 0;
    // The radius is the page's only setting, so this one setter carries the whole transfer.
    smoothing->set_averaging_radius(values->averaging_radius.get());
    return 1;
}

void SmoothingInAreasHandler::set_data(PEPage& page)
{
    auto* values = dynamic_cast<SmoothingPage*>(&page);
    if (auto* smoothing = g_cast<SmoothingInAreas>(get_object()); values && smoothing)
        values->averaging_radius = smoothing->get_averaging_radius();
    GEditorHandler::set_data(page);
}

void SmoothingInAreasHandler::collect_subnodes(GEditorHandlerCollection& children)
{
    // Only the area node is added; the nodes of MeshModifierHandler::collect_subnodes are not,
    // unlike for terraces and footprints.
    LandshaperAddAreaNode(get_object(), children);
}

// ---------------------------------------------------------------- footprints

G_IMPLEMENT_META(AdvancedFootprintsHandler, GEditorHandler, &g_hLandshaperModule)

void AdvancedFootprintsHandler::set_object(GObject* object)
{
    GEditorHandler::set_object(g_cast<AdvancedFootprints>(object));
}

PEPage* AdvancedFootprintsHandler::get_editor(CWnd* parent)
{
    auto* page = LandshaperPageOn<AdvancedFootprintsPage>(IDD_LANDSHAPER_FOOTPRINTS, parent);
    // The rebuild button needs the modifier without going through the handler, so the page gets
    // its own pointer. If the handler holds no footprints, the pointer is null and the button does
    // nothing.
    if (page)
        page->footprints = g_cast<AdvancedFootprints>(get_object());
    return page;
}

int AdvancedFootprintsHandler::get_data(PEPage& page)
{
    auto* values = dynamic_cast<AdvancedFootprintsPage*>(&page);
    auto* footprints = g_cast<AdvancedFootprints>(get_object());
    if (!values || !footprints || !GEditorHandler::get_data(page))
        return 0;
    footprints->set_width_coefficient(values->width_coefficient.get());
    footprints->set_eccentricity_coefficient(values->eccentricity_coefficient.get());
    footprints->set_angular_variation(values->angular_variation.get());
    footprints->set_vertical_scale(values->vertical_scale.get());
    footprints->set_azimuth(values->azimuth.get());
    footprints->set_bias(values->bias.get());
    footprints->set_height_variation(values->height_variation.get());
    // The seed is edited as a number with a possible fraction, which is dropped here.
    footprints->set_random_seed(int32_t(values->random_seed.get()));
    return 1;
}

void AdvancedFootprintsHandler::set_data(PEPage& page)
{
    auto* values = dynamic_cast<AdvancedFootprintsPage*>(&page);
    if (auto* footprints = g_cast<AdvancedFootprints>(get_object()); values && footprints)
    {
        // The members are only filled in this block; the base call below follows when all eight
        // are set.
        values->width_coefficient = footprints->get_width_coefficient();
        values->eccentricity_coefficient = footprints->get_eccentricity_coefficient();
        values->angular_variation = footprints->get_angular_variation();
        values->vertical_scale = footprints->get_vertical_scale();
        values->azimuth = footprints->get_azimuth();
        values->bias = footprints->get_bias();
        values->height_variation = footprints->get_height_variation();
        values->random_seed = footprints->get_random_seed();
    }
    GEditorHandler::set_data(page);
}

void AdvancedFootprintsHandler::collect_subnodes(GEditorHandlerCollection& children)
{
    // The profile node receives the same modifier as this handler, so the settings page and the
    // profile page edit one object. It is listed before the area node and the inherited ones.
    auto* profile = new FootprintsProfileHandler;
    profile->set_object(get_object());
    children.insert(profile);
    LandshaperAddAreaNode(get_object(), children);
    MeshModifierHandler::collect_subnodes(children);
}

G_IMPLEMENT_META(FootprintsProfileHandler, GEditorHandler, &g_hLandshaperModule)

void FootprintsProfileHandler::set_object(GObject* object)
{
    // An object of another class is ignored and the previous one stays, whereas
    // AdvancedFootprintsHandler::set_object would replace it with null.
    if (auto* footprints = g_cast<AdvancedFootprints>(object))
        GEditorHandler::set_object(footprints);
}

PEPage* FootprintsProfileHandler::get_editor(CWnd* parent)
{
    auto* page = LandshaperPageOn<FootprintsProfilePage>(IDD_LANDSHAPER_PROFILE, parent);
    if (!page)
        return nullptr;
    SplineEditor& editor = page->editor();
    auto* footprints = g_cast<AdvancedFootprints>(get_object());
    // The editor is given the spline that get_profile returns rather than a separate one, so
    // get_data does not need to copy the curve back. Without footprints the editor has no spline.
    editor.m_spline = footprints ? footprints->get_profile() : nullptr;
    editor.m_xIndicator = page->GetDlgItem(IDC_PROFILE_X);
    editor.m_yIndicator = page->GetDlgItem(IDC_PROFILE_Y);
    // The view is fixed to x from 0 to 1 and y from -1 to 1, so the profile can be drawn both
    // above and below the axis through the origin.
    editor.m_min = Vector2D(0, kProfileMinY);
    editor.m_max = Vector2D(1, kProfileMaxY);
    editor.m_origin = Vector2D(0, 0);
    editor.m_gridLines = kProfileGridLines;
    return page;
}

int FootprintsProfileHandler::get_data(PEPage& page)
{
    auto* values = dynamic_cast<FootprintsProfilePage*>(&page);
    auto* footprints = g_cast<AdvancedFootprints>(get_object());
    if (!values || !footprints || !GEditorHandler::get_data(page))
        return 0;
    // A modifier may have no profile, in which case the tension is dropped but the call still
    // counts as a success.
    if (SimpleSpline* profile = footprints->get_profile())
        profile->set_tension(values->tension.get());
    // The tension affects the drawn curve, so the editor has to be repainted after it changes.
    values->editor().Invalidate();
    return 1;
}

void FootprintsProfileHandler::set_data(PEPage& page)
{
    auto* values = dynamic_cast<FootprintsProfilePage*>(&page);
    auto* footprints = g_cast<AdvancedFootprints>(get_object());
    // Here a missing profile leaves the page's tension as it was, since there is no value to show.
    if (values && footprints && footprints->get_profile())
    {
        values->tension = footprints->get_profile()->get_tension();
        values->editor().Invalidate();
    }
    GEditorHandler::set_data(page);
}

// ---------------------------------------------------------------- skin

G_IMPLEMENT_META(SkinInAreasHandler, GEditorHandler, &g_hLandshaperModule)

void SkinInAreasHandler::set_object(GObject* object)
{
    GEditorHandler::set_object(g_cast<SkinInAreas>(object));
}

PEPage* SkinInAreasHandler::get_editor(CWnd* parent)
{
    return LandshaperPageOn<SkinInAreasPage>(IDD_LANDSHAPER_SKIN, parent);
}

int SkinInAreasHandler::get_data(PEPage& page)
{
    auto* values = dynamic_cast<SkinInAreasPage*>(&page);
    auto* skin = g_cast<SkinInAreas>(get_object());
    if (!values || !skin || !GEditorHandler::get_data(page))
        return 0;
    // Shown values are scaled back to stored ones: a roughness of 25 becomes 0.25 and an evolution
    // of 25 becomes 2.5. The factors must be the same as those in set_data, or the settings would
    // drift with every round trip.
    skin->set_skin_roughness(values->roughness.get() / kSkinRoughnessShown);
    skin->set_evolution(values->evolution.get() / kSkinEvolutionShown);
    return 1;
}

void SkinInAreasHandler::set_data(PEPage& page)
{
    auto* values = dynamic_cast<SkinInAreasPage*>(&page);
    if (auto* skin = g_cast<SkinInAreas>(get_object()); values && skin)
    {
        // The inverse of get_data: a stored roughness of 0.25 shows as 25 and a stored evolution
        // of 2.5 also shows as 25.
        values->roughness = kSkinRoughnessShown * skin->get_skin_roughness();
        values->evolution = kSkinEvolutionShown * skin->get_evolution();
    }
    GEditorHandler::set_data(page);
}

void SkinInAreasHandler::collect_subnodes(GEditorHandlerCollection& children)
{
    // As with smoothing, the area is the only node below the skin modifier.
    LandshaperAddAreaNode(get_object(), children);
}

// ---------------------------------------------------------------- boundary

G_IMPLEMENT_META(BoundaryConditionsHandler, GEditorHandler, &g_hLandshaperModule)

void BoundaryConditionsHandler::collect_subnodes(GEditorHandlerCollection&) {}

// ---------------------------------------------------------------- rolling particles

G_IMPLEMENT_META(ParticleErosionHandler, GEditorHandler, &g_hLandshaperModule)

void ParticleErosionHandler::set_object(GObject* object)
{
    // As in the profile handler, an object that is not a RollingParticles leaves the current one
    // in place.
    if (auto* erosion = g_cast<RollingParticles>(object))
        GEditorHandler::set_object(erosion);
}

PEPage* ParticleErosionHandler::get_editor(CWnd* parent)
{
    return LandshaperPageOn<ParticleErosionPage>(IDD_LANDSHAPER_EROSION, parent);
}

int ParticleErosionHandler::get_data(PEPage& page)
{
    auto* values = dynamic_cast<ParticleErosionPage*>(&page);
    auto* erosion = g_cast<RollingParticles>(get_object());
    // The type checks come before the base call, so a foreign page is turned away without being
    // read.
    if (!values || !erosion || !GEditorHandler::get_data(page))
        return 0;
    // The page's lower limit of 1 survives the cut to a whole number, so neither count can become
    // 0 here.
    erosion->set_particles_number(int(values->particles_number.get()));
    erosion->set_iterations_number(int(values->iterations_number.get()));
    erosion->set_excavation_depth(values->excavation_depth.get());
    erosion->set_channel_width(values->channel_width.get());
    erosion->set_channel_twisting(values->channel_twisting.get());
    erosion->set_soil_roughness(values->soil_roughness.get());
    erosion->set_erosion_strength(values->erosion_strength.get());
    erosion->set_random_seed(int(values->random_seed.get()));
    return 1;
}

void ParticleErosionHandler::set_data(PEPage& page)
{
    auto* values = dynamic_cast<ParticleErosionPage*>(&page);
    if (auto* erosion = g_cast<RollingParticles>(get_object()); values && erosion)
    {
        // The integer counts and the seed are widened to the page's floating-point members without
        // loss.
        values->particles_number = erosion->get_particles_number();
        values->iterations_number = erosion->get_iterations_number();
        values->excavation_depth = erosion->get_excavation_depth();
        values->channel_width = erosion->get_channel_width();
        values->channel_twisting = erosion->get_channel_twisting();
        values->soil_roughness = erosion->get_soil_roughness();
        values->erosion_strength = erosion->get_erosion_strength();
        values->random_seed = erosion->get_random_seed();
    }
    GEditorHandler::set_data(page);
}

void ParticleErosionHandler::collect_subnodes(GEditorHandlerCollection& children)
{
    // The erosion model gets the area node first and then the inherited nodes, in the same order
    // as terraces.
    LandshaperAddAreaNode(get_object(), children);
    MeshModifierHandler::collect_subnodes(children);
}

namespace
{
// The handlers of the modifiers, in the module's order.
const GEditorRegistrator gTerraceMakerEditor(&TerraceMakerHandler::gMetaClass_,
                                             &TerraceMaker::gMetaClass_);
// Constructing a registrator at static initialisation links a handler class, given first, to the
// modifier class it edits, given second. A new modifier needs a line of this kind for its page.
const GEditorRegistrator gSmoothingEditor(&SmoothingInAreasHandler::gMetaClass_,
                                          &SmoothingInAreas::gMetaClass_);
const GEditorRegistrator gFootprintsEditor(&AdvancedFootprintsHandler::gMetaClass_,
                                           &AdvancedFootprints::gMetaClass_);
const GEditorRegistrator gSkinEditor(&SkinInAreasHandler::gMetaClass_, &SkinInAreas::gMetaClass_);
// The boundary modifier is registered like the others, but its handler's collect_subnodes is
// empty, so it shows no area node.
const GEditorRegistrator gBoundaryEditor(&BoundaryConditionsHandler::gMetaClass_,
                                         &BoundaryConditions::gMetaClass_);
const GEditorRegistrator gRollingParticlesEditor(&ParticleErosionHandler::gMetaClass_,
                                                 &RollingParticles::gMetaClass_);
} // namespace
