/*
 * Describes five property pages as tables of check boxes and numbers, with their ranges and
 * enabling rules. The size and distribution pages are written out in full: Table hands out the
 * shared table, Make creates a page, and a static registrator ties the two together at start-up.
 * Their constructors name a bitmap file, which DoDataExchange later attaches to the dialog's
 * picture control. The other three pages come from a macro that is given only the class and its
 * table.
 */
#include "app/handlers/SizeDensityPages.h"

#include "app/AppModule.h"
#include "app/AppResource.h"

namespace
{
// Upper limit of the heights, lengths, widths and the distance, whose lower limit is 0: 100000 is
// still in range, -1 and 100001 are not. The magic number is listed without limits.
constexpr double kLargestSize = 100000.0;

// Each rule names the governed edit first and the check box that governs it second. With the
// proportional box checked, the four width and length edits are greyed, while the heights and the
// distance have no rule and stay usable.
const PageTable kSizeDensityTable{
    "SizeDensityPEPage",
    IDD_SIZE_DENSITY,
    {{PageField::Check, IDC_SD_PROPORTIONAL},
     {PageField::Number, IDC_SD_MAGIC},
     {PageField::Number, IDC_SD_MAX_HEIGHT, 0.0, kLargestSize},
     {PageField::Number, IDC_SD_MIN_HEIGHT, 0.0, kLargestSize},
     {PageField::Number, IDC_SD_MAX_LENGTH, 0.0, kLargestSize},
     {PageField::Number, IDC_SD_MIN_LENGTH, 0.0, kLargestSize},
     {PageField::Number, IDC_SD_DISTANCE, 0.0, kLargestSize},
     {PageField::Number, IDC_SD_MAX_WIDTH, 0.0, kLargestSize},
     {PageField::Number, IDC_SD_MIN_WIDTH, 0.0, kLargestSize},
     {PageField::Check, IDC_SD_ABSOLUTE}},
    // Widths and lengths follow the heights while the proportions are kept.
    {{IDC_SD_MIN_WIDTH, IDC_SD_PROPORTIONAL, PageEnableRule::WhenUnchecked,
      PageEnableRule::BothWays},
     {IDC_SD_MAX_WIDTH, IDC_SD_PROPORTIONAL, PageEnableRule::WhenUnchecked,
      PageEnableRule::BothWays},
     {IDC_SD_MIN_LENGTH, IDC_SD_PROPORTIONAL, PageEnableRule::WhenUnchecked,
      PageEnableRule::BothWays},
     {IDC_SD_MAX_LENGTH, IDC_SD_PROPORTIONAL, PageEnableRule::WhenUnchecked,
      PageEnableRule::BothWays}}};

const PageTable kShadowCommonOptionsTable{"ShadowCommonOptionsPEPage",
                                          IDD_SHADOW_COMMON_OPTIONS,
                                          {{PageField::Check, IDC_SHADOW_BY_RESOLUTION}},
                                          {}};

const char kSizeDensityPicture[] = "SizeDensity.bmp";

// Used with both signs, so a rotation bound may be a full turn either way, from -360 to 360.
constexpr double kLargestTurn = 360.0;

// Each flipboard box depends on its own switch only: with shadows on and reflections off, the
// shadow flipboard box is enabled and the reflection one is greyed.
const PageTable kCastShadowTable{"CastShadowPage",
                                 IDD_CAST_SHADOW_PAGE,
                                 {{PageField::Check, IDC_CS_CAST_SHADOW},
                                  {PageField::Check, IDC_CS_REFLECTIONS},
                                  {PageField::Check, IDC_CS_SHADOW_FLIPBOARD},
                                  {PageField::Check, IDC_CS_REFLECTIONS_FLIPBOARD}},
                                 {{IDC_CS_SHADOW_FLIPBOARD, IDC_CS_CAST_SHADOW,
                                   PageEnableRule::WhenChecked, PageEnableRule::OnFill},
                                  {IDC_CS_REFLECTIONS_FLIPBOARD, IDC_CS_REFLECTIONS,
                                   PageEnableRule::WhenChecked, PageEnableRule::OnFill}}};

const PageTable kRotationTable{"RotationPEPage",
                               IDD_ROTATION_PAGE,
                               {{PageField::Number, IDC_ROT_MIN_X, -kLargestTurn, kLargestTurn},
                                {PageField::Number, IDC_ROT_MAX_X, -kLargestTurn, kLargestTurn},
                                {PageField::Number, IDC_ROT_MIN_Y, -kLargestTurn, kLargestTurn},
                                {PageField::Number, IDC_ROT_MAX_Y, -kLargestTurn, kLargestTurn},
                                {PageField::Number, IDC_ROT_MIN_Z, -kLargestTurn, kLargestTurn},
                                {PageField::Number, IDC_ROT_MAX_Z, -kLargestTurn, kLargestTurn}},
                               {}};

const PageTable kDistributionTable{
    "DistributionPEPage",
    IDD_DISTRIBUTION_PAGE,
    {{PageField::Number, IDC_DISTRIB_MAX_Z}, {PageField::Number, IDC_DISTRIB_MIN_Z}},
    {}};

const char kDistributionPicture[] = "Distribution.bmp";
} // namespace

IMPLEMENT_DYNAMIC(SizeDensityPEPage, TablePEPage)
MRV_EMPTY_MESSAGE_MAP(SizeDensityPEPage, TablePEPage)

SizeDensityPEPage::SizeDensityPEPage(CWnd* parent) : TablePEPage(Table(), parent)
{
    // The module and file name are set before the window exists, so they are in place when
    // DoDataExchange attaches the control.
    m_picture.setModule(g_hAppModule);
    m_picture.setName(kSizeDensityPicture);
}

// The constant table is copied once, at the first call. The registrator and each constructor are
// given that same object, so a change made through the reference reaches them all.
PageTable& SizeDensityPEPage::Table()
{
    static PageTable t = kSizeDensityTable;
    return t;
}

PEPage* SizeDensityPEPage::Make(CWnd* parent)
{
    auto* page = new SizeDensityPEPage(parent);
    if (!page->CreatePage(parent))
    {
        // The caller receives only null on failure and could not free the page, so it is deleted
        // here.
        delete page;
        return nullptr;
    }
    return page;
}

void SizeDensityPEPage::DoDataExchange(CDataExchange* dx)
{
    TablePEPage::DoDataExchange(dx);
    // Data exchange runs repeatedly over a page's life, but a control may be attached only once.
    // The flag is not cleared again, so a page object serves a single dialog window.
    if (!m_pictureBound)
    {
        DDX_Control(dx, IDC_SD_PICTURE, m_picture);
        m_pictureBound = true;
    }
}

// Runs during static initialisation and calls Table, which copies the constant above. Objects in
// one source file are initialised from top to bottom, so the constant must stay above this line.
static const PageTableRegistrator g_registrator_SizeDensityPEPage(SizeDensityPEPage::Table(),
                                                                  &SizeDensityPEPage::Make);

MRV_IMPLEMENT_TABLE_PAGE(ShadowCommonOptionsPEPage, kShadowCommonOptionsTable)

MRV_IMPLEMENT_TABLE_PAGE(CastShadowPage, kCastShadowTable)
MRV_IMPLEMENT_TABLE_PAGE(RotationPEPage, kRotationTable)

IMPLEMENT_DYNAMIC(DistributionPEPage, TablePEPage)
MRV_EMPTY_MESSAGE_MAP(DistributionPEPage, TablePEPage)

DistributionPEPage::DistributionPEPage(CWnd* parent) : TablePEPage(Table(), parent)
{
    m_picture.setModule(g_hAppModule);
    m_picture.setName(kDistributionPicture);
}

PageTable& DistributionPEPage::Table()
{
    static PageTable t = kDistributionTable;
    return t;
}

// Returns a page whose window exists, or null; a page that is returned passes to the caller.
PEPage* DistributionPEPage::Make(CWnd* parent)
{
    auto* page = new DistributionPEPage(parent);
    if (!page->CreatePage(parent))
    {
        delete page;
        return nullptr;
    }
    return page;
}

void DistributionPEPage::DoDataExchange(CDataExchange* dx)
{
    TablePEPage::DoDataExchange(dx);
    if (!m_pictureBound)
    {
        DDX_Control(dx, IDC_DISTRIB_PICTURE, m_picture);
        m_pictureBound = true;
    }
}

static const PageTableRegistrator g_registrator_DistributionPEPage(DistributionPEPage::Table(),
                                                                   &DistributionPEPage::Make);
