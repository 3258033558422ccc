/*
 * Describes five property pages as constant tables and turns each table into a page class with one
 * macro at the end. A table holds the page's name, its dialog, its fields and the rules by which
 * one control enables another. A field names a kind and a control and, for some numbers, a least
 * and a greatest value. No exchange or message code is written here, so a control is added or a
 * limit changed by editing a row. Three of the pages also receive a picture control and a bitmap
 * name.
 */
#include "app/shader_nodes/SizeDensityPages.h"

#include "app/AppResource.h"

namespace
{
constexpr double kLargestSize = 100000.0;

// The seven sizes share the range 0 to 100000, while the magic number is given no range. The rules
// name only the four width and length edits, so the heights, the distance and the magic number do
// not depend on the proportional switch.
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

// Used with both signs, so a rotation value runs from -360 to 360.
constexpr double kLargestTurn = 360.0;

// A rule names the dependent control first and its switch second. With the shadow switch off, only
// the shadow's flipboard box is disabled; the reflection pair works independently.
const PageTable kCastShadowTable{"CastShadowPage",
                                 IDD_CAST_SHADOW_PAGE,
                                 {{PageField::Check, IDC_CS_CAST_SHADOW},
                                  {PageField::Check, IDC_CS_REFLECTIONS},
                                  {PageField::Check, IDC_CS_SHADOW_FLIPBOARD},
                                  {PageField::Check, IDC_CS_REFLECTIONS_FLIPBOARD}},
                                 {{IDC_CS_SHADOW_FLIPBOARD, IDC_CS_CAST_SHADOW,
                                   PageEnableRule::WhenChecked, PageEnableRule::BothWays},
                                  {IDC_CS_REFLECTIONS_FLIPBOARD, IDC_CS_REFLECTIONS,
                                   PageEnableRule::WhenChecked, PageEnableRule::BothWays}}};

// The values in their order of validation: the maxima, then the minima.
const PageTable kRotationTable{"RotationPEPage",
                               IDD_ROTATION_PAGE,
                               {{PageField::Number, IDC_ROT_MAX_X, -kLargestTurn, kLargestTurn},
                                {PageField::Number, IDC_ROT_MAX_Y, -kLargestTurn, kLargestTurn},
                                {PageField::Number, IDC_ROT_MAX_Z, -kLargestTurn, kLargestTurn},
                                {PageField::Number, IDC_ROT_MIN_X, -kLargestTurn, kLargestTurn},
                                {PageField::Number, IDC_ROT_MIN_Y, -kLargestTurn, kLargestTurn},
                                {PageField::Number, IDC_ROT_MIN_Z, -kLargestTurn, kLargestTurn}},
                               {}};

const char kOrientationPicture[] = "Orientation.bmp";

// Neither height is given a range, unlike the sizes and angles above.
const PageTable kDistributionTable{
    "DistributionPEPage",
    IDD_DISTRIBUTION_PAGE,
    {{PageField::Number, IDC_DISTRIB_MAX_Z}, {PageField::Number, IDC_DISTRIB_MIN_Z}},
    {}};

const char kDistributionPicture[] = "Distribution.bmp";
} // namespace

// The macro has to be of the same kind as the one declaring the class in the header: pictured for
// these three pages, plain for the other two.
MRV_IMPLEMENT_PICTURED_TABLE_PAGE(SizeDensityPEPage, kSizeDensityTable, IDC_SD_PICTURE,
                                  kSizeDensityPicture)
MRV_IMPLEMENT_TABLE_PAGE(ShadowCommonOptionsPEPage, kShadowCommonOptionsTable)

MRV_IMPLEMENT_TABLE_PAGE(CastShadowPage, kCastShadowTable)
MRV_IMPLEMENT_PICTURED_TABLE_PAGE(RotationPEPage, kRotationTable, IDC_ROT_PICTURE,
                                  kOrientationPicture)

MRV_IMPLEMENT_PICTURED_TABLE_PAGE(DistributionPEPage, kDistributionTable, IDC_DISTRIB_PICTURE,
                                  kDistributionPicture)
