/*
 * Moves the plant settings between four places: static members of the vegetation classes, a
 * property page, the registry and a project stream. The statics hold the live values; the page
 * works on copies, filled by data_to_page and written back by data_from_page, so an edit has no
 * effect before that second call. Two tables of pointers to the statics let save and load walk the
 * same registry keys, while flags and needles type are handled one by one. A project carries just
 * the needles type and the transparency flag, behind a version byte.
 */
#include "app/preferences/plants/PlantsPreference.h"

#include "app/AppModule.h"
#include "app/AppResource.h"
#include "base/GFile.h"
#include "base/GString.h"
#include "base/pstream.h"
#include "gui/RegistryManager.h"
#include "gui/pickers/GStandardDialog.h"
#include "platform/mfc/afxdlg.h"
#include "scene3d/vegetation/FuzzyCell.h"
#include "scene3d/vegetation/HermitLeaf.h"
#include "scene3d/vegetation/LineCell.h"
#include "scene3d/vegetation/Meadow.h"
#include "scene3d/vegetation/ShadedCell.h"
#include "scene3d/vegetation/StumpCell.h"
#include "scene3d/vegetation/TapeCell.h"

G_IMPLEMENT_META(PlantsPreference, GPreference, &g_hAppModule)

namespace
{
constexpr const char* kGrassTexture = "GrassTextureMap";
constexpr const char* kGrassMask = "GrassBladesMask";
constexpr const char* kPineMask = "PineNeedlesMask";
constexpr const char* kSpruceMask = "SpruceNeedlesMask";
constexpr const char* kNeedlesType = "NeedlesType";
// These three texts are registry values, not labels. Loading lower-cases the stored text before
// comparing, so they must stay in lower case to be recognised.
constexpr const char* kAllSlow = "all slow";
constexpr const char* kFastInAreas = "fast in areas";
constexpr const char* kAllFast = "all fast";
constexpr uint8_t kPlantsProjectVersion = 0;
/// The most segments of any kind.
constexpr int kMostSegments = 1000;

/// A segment count of the page with its least value.
struct SegmentField
{
    int id;
    // A pointer to member, so one constant table serves any page object; DoDataExchange applies it
    // with this->*.
    int PlantsPreferencePage::*value;
    int least;
};
// Both limits are inclusive: for the stump's across count, 3 and 1000 pass while 2 and 1001 are
// refused.
const SegmentField kSegmentFields[] = {
    {IDC_PP_LINE_SEGMENTS, &PlantsPreferencePage::m_lineSegments, 1},
    {IDC_PP_STUMP_ALONG, &PlantsPreferencePage::m_stumpAlong, 1},
    {IDC_PP_STUMP_ACROSS, &PlantsPreferencePage::m_stumpAcross, 3},
    {IDC_PP_LEAF_ALONG, &PlantsPreferencePage::m_leafAlong, 2},
    {IDC_PP_LEAF_ACROSS, &PlantsPreferencePage::m_leafAcross, 2},
    {IDC_PP_TAPE_ALONG, &PlantsPreferencePage::m_tapeAlong, 1},
    {IDC_PP_TAPE_ACROSS, &PlantsPreferencePage::m_tapeAcross, 1},
};

/// A segment count of the cells and its registry key.
struct SegmentSetting
{
    const char* key;
    // Points at the live static itself, so writing through it changes the setting at once.
    int* value;
};
// Shared by save and load, which keeps the two in step: a count added here is both stored and read
// back. Renaming a key orphans the values already stored under the old one.
const SegmentSetting kSegmentSettings[] = {
    {"LineSegments", &LineCell::LineSegments},
    {"SegmentsAlongStump", &StumpCell::SegmentsAlongStump},
    {"SegmentsAcrossStump", &StumpCell::SegmentsAcrossStump},
    {"SegmentsAlongTape", &TapeCell::SegmentsAlongTape},
    {"SegmentsAcrossTape", &TapeCell::SegmentsAcrossTape},
    {"SegmentsAlongLeaf", &HermitLeaf::SegmentsAlongLeaf},
    {"SegmentsAcrossLeaf", &HermitLeaf::SegmentsAcrossLeaf},
};

/// A picture file of the settings and its registry key.
struct FileSetting
{
    const char* key;
    GFile* file;
};
const FileSetting kFileSettings[] = {
    {kGrassTexture, &Meadow::DefaultTextureMap},
    {kGrassMask, &Meadow::DefaultBladesMask},
    {kPineMask, &FuzzyCell::PineNeedlesMask},
    {kSpruceMask, &FuzzyCell::SpruceNeedlesMask},
};

// Blanks are trimmed from whatever comes back, the fallback included. The result is a string of
// its own, so a caller may pass the text of the very object it then assigns to.
GString TrimmedProfileString(const char* entry, const char* fallback)
{
    GString value(LPCSTR(
        RegistryManager::get().GetProfileString(PlantsPreference::Section, entry, fallback)));
    value.trim();
    return value;
}
} // namespace

// ---- the page --------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(PlantsPreferencePage, CPropertyPage)
ON_BN_CLICKED(IDC_PP_PINE_BUTTON, OnPineMask)
ON_BN_CLICKED(IDC_PP_SPRUCE_BUTTON, OnSpruceMask)
ON_BN_CLICKED(IDC_PP_GRASS_MASK_BUTTON, OnGrassMask)
ON_BN_CLICKED(IDC_PP_GRASS_TEXTURE_BUTTON, OnGrassTexture)
END_MESSAGE_MAP()

PlantsPreferencePage::PlantsPreferencePage() : CPropertyPage(IDD_PREF_PLANTS) {}

void PlantsPreferencePage::DoDataExchange(CDataExchange* dx)
{
    CPropertyPage::DoDataExchange(dx);
    DDX_Control(dx, IDC_PP_NEEDLES_STYLE, m_needlesCombo);
    DDX_Check(dx, IDC_PP_IGNORE_BACK_SIDE, m_ignoreBackSide);
    DDX_Check(dx, IDC_PP_NO_TRANSPARENCY, m_noTransparency);
    DDX_Text(dx, IDC_PP_PINE_MASK, m_pineMask);
    DDX_Text(dx, IDC_PP_SPRUCE_MASK, m_spruceMask);
    DDX_Text(dx, IDC_PP_GRASS_MASK, m_grassMask);
    DDX_Text(dx, IDC_PP_GRASS_TEXTURE, m_grassTexture);
    // Each range check directly follows the exchange of its own field, because MFC puts the focus
    // back on the control exchanged last when a check fails.
    for (const SegmentField& field : kSegmentFields)
    {
        DDX_Text(dx, field.id, this->*field.value);
        DDV_MinMaxInt(dx, this->*field.value, field.least, kMostSegments);
    }
    DDX_CBIndex(dx, IDC_PP_NEEDLES_STYLE, m_needlesStyle);
}

// The parameter refers to one of the page's own members, which makes the order of steps matter. A
// cancelled picker returns before any exchange, leaving controls and members as they were.
void PlantsPreferencePage::choose_file(CString& name)
{
    CString title;
    title.LoadString(IDS_PP_NEW_IMAGE_FILE);
    GFile file;
    if (!GStandardDialog::SelectPixelMapFile(LPCSTR(title), file, true))
        return;
    // Fetches what the user has typed so far, since the refresh below rewrites every control from
    // the members. It must also precede the assignment, or the control's old text would overwrite
    // the chosen name.
    UpdateData(TRUE);
    name = file.get_name().c_str();
    UpdateData(FALSE);
}

void PlantsPreferencePage::OnPineMask()
{
    choose_file(m_pineMask);
}
void PlantsPreferencePage::OnSpruceMask()
{
    choose_file(m_spruceMask);
}
void PlantsPreferencePage::OnGrassMask()
{
    choose_file(m_grassMask);
}
void PlantsPreferencePage::OnGrassTexture()
{
    choose_file(m_grassTexture);
}

// ---- the preference --------------------------------------------------------------------------

void PlantsPreference::data_to_page(CPropertyPage& base)
{
    auto& page = static_cast<PlantsPreferencePage&>(base);
    // This changes the live setting, not just the page: once the page has been filled, the type is
    // no longer undefined even if the dialog is cancelled.
    if (FuzzyCell::FastNeedles == FuzzyCell::Undefined)
        FuzzyCell::FastNeedles = FuzzyCell::AllFast;
    page.m_needlesStyle = FuzzyCell::FastNeedles;
    page.m_noTransparency = FuzzyCell::NoTransparency != 0;
    // The check box has the opposite sense of the setting: ticked means back sides are not
    // exported. data_from_page inverts it again.
    page.m_ignoreBackSide = ShadedCell::MustExportBackSideTo3DS == 0;
    page.m_pineMask = FuzzyCell::PineNeedlesMask.c_str();
    page.m_spruceMask = FuzzyCell::SpruceNeedlesMask.c_str();
    page.m_grassMask = Meadow::DefaultBladesMask.c_str();
    page.m_grassTexture = Meadow::DefaultTextureMap.c_str();
    page.m_lineSegments = LineCell::LineSegments;
    page.m_stumpAlong = StumpCell::SegmentsAlongStump;
    page.m_stumpAcross = StumpCell::SegmentsAcrossStump;
    page.m_leafAlong = HermitLeaf::SegmentsAlongLeaf;
    page.m_leafAcross = HermitLeaf::SegmentsAcrossLeaf;
    page.m_tapeAlong = TapeCell::SegmentsAlongTape;
    page.m_tapeAcross = TapeCell::SegmentsAcrossTape;
}

void PlantsPreference::data_from_page(CPropertyPage& base)
{
    const auto& page = static_cast<PlantsPreferencePage&>(base);
    // Row numbers double as enum values. With no row selected the combo box gives -1, and a row
    // outside the range leaves the current type alone.
    if (page.m_needlesStyle >= FuzzyCell::AllSlow && page.m_needlesStyle <= FuzzyCell::AllFast)
        FuzzyCell::FastNeedles = FuzzyCell::NeedlesType(page.m_needlesStyle);
    FuzzyCell::NoTransparency = page.m_noTransparency ? 1 : 0;
    ShadedCell::MustExportBackSideTo3DS = page.m_ignoreBackSide ? 0 : 1;
    FuzzyCell::PineNeedlesMask = LPCSTR(page.m_pineMask);
    FuzzyCell::SpruceNeedlesMask = LPCSTR(page.m_spruceMask);
    Meadow::DefaultBladesMask = LPCSTR(page.m_grassMask);
    Meadow::DefaultTextureMap = LPCSTR(page.m_grassTexture);
    LineCell::LineSegments = page.m_lineSegments;
    StumpCell::SegmentsAlongStump = page.m_stumpAlong;
    StumpCell::SegmentsAcrossStump = page.m_stumpAcross;
    HermitLeaf::SegmentsAlongLeaf = page.m_leafAlong;
    HermitLeaf::SegmentsAcrossLeaf = page.m_leafAcross;
    TapeCell::SegmentsAlongTape = page.m_tapeAlong;
    TapeCell::SegmentsAcrossTape = page.m_tapeAcross;
}

void PlantsPreference::save()
{
    RegistryManager& registry = RegistryManager::get();
    for (const FileSetting& setting : kFileSettings)
        registry.WriteProfileString(Section, setting.key, setting.file->c_str());
    for (const SegmentSetting& setting : kSegmentSettings)
        WritePrefLong(Section, setting.key, *setting.value);
    WritePrefBool(Section, "MustExportBackSides", ShadedCell::MustExportBackSideTo3DS);
    WritePrefBool(Section, "ProhibitTransparencyInAirBrush", FuzzyCell::NoTransparency);
    // Any type other than the two tested, an undefined one included, is stored as "all fast".
    const char* needles = FuzzyCell::FastNeedles == FuzzyCell::FastInAreas ? kFastInAreas
                          : FuzzyCell::FastNeedles == FuzzyCell::AllSlow   ? kAllSlow
                                                                           : kAllFast;
    registry.WriteProfileString(Section, kNeedlesType, needles);
}

void PlantsPreference::load()
{
    // The current file name is the fallback, so a missing entry keeps it.
    for (const FileSetting& setting : kFileSettings)
        *setting.file = TrimmedProfileString(setting.key, setting.file->c_str());
    for (const SegmentSetting& setting : kSegmentSettings)
    {
        // The counts are int but ReadPrefLong fills a long, hence the detour through a local that
        // starts at the current count.
        long value = *setting.value;
        ReadPrefLong(Section, setting.key, value);
        *setting.value = int(value);
    }
    ReadPrefBool(Section, "MustExportBackSides", ShadedCell::MustExportBackSideTo3DS);
    ReadPrefBool(Section, "ProhibitTransparencyInAirBrush", FuzzyCell::NoTransparency);
    GString needles = TrimmedProfileString(kNeedlesType, "");
    needles.toLower();
    // A missing or unknown text gives all slow. For example " Fast In Areas " is trimmed and
    // lower-cased to "fast in areas" and matches, while "fast" alone does not.
    FuzzyCell::FastNeedles = needles == GString(kFastInAreas) ? FuzzyCell::FastInAreas
                             : needles == GString(kAllFast)   ? FuzzyCell::AllFast
                                                              : FuzzyCell::AllSlow;
}

void PlantsPreference::save_project_data(opstream& os)
{
    // The order of these three bytes is the format; load_project_data reads them back in the same
    // sequence.
    os.writeByte(kPlantsProjectVersion);
    os.writeByte(uint8_t(FuzzyCell::FastNeedles));
    os.writeByte(FuzzyCell::NoTransparency);
}

void PlantsPreference::load_project_data(ipstream& is)
{
    // The version is read only to step past it, so that the next two bytes land in the right
    // settings.
    is.readByte();
    FuzzyCell::FastNeedles = FuzzyCell::NeedlesType(is.readByte());
    FuzzyCell::NoTransparency = is.readByte();
}
