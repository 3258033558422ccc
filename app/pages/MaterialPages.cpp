/*
 * Describes two property pages as data: each table names the page, its dialog and its fields, with
 * limits where given, and the macros at the end tie a table to its page class. A new control on
 * either page needs a row in its table. The fog page is also given a picture and the control for
 * it.
 */
#include "app/pages/MaterialPages.h"

#include "app/AppResource.h"

namespace
{
// Upper limit for three fog fields whose lower limit is 0; in practice it only keeps negative
// values out.
constexpr double kTwoColorFogLongestDistance = 1e38;
const char kTwoColorFogPicture[] = "TwoColorFogFilter.bmp";
/// The most wave sources of a trunk's wind field, as for a cell's.
constexpr double kTrunkMostChaos = 10000.0;

// The two heights carry no limits, so negative ones are possible, while top and bottom stay within
// 0 to 1: 0.5 fits, 1.5 does not.
const PageTable kTwoColorFogTable{
    "TwoColorFogPage",
    IDD_TWO_COLOR_FOG_PAGE,
    {{PageField::Color, IDC_TWO_FOG_BOTTOM_COLOR},
     {PageField::Color, IDC_TWO_FOG_TOP_COLOR},
     {PageField::Number, IDC_TWO_FOG_TOP_HEIGHT},
     {PageField::Number, IDC_TWO_FOG_BOTTOM_HEIGHT},
     {PageField::Number, IDC_TWO_FOG_TOP, 0.0, 1.0},
     {PageField::Number, IDC_TWO_FOG_BOTTOM, 0.0, 1.0},
     {PageField::Number, IDC_TWO_FOG_START, 0.0, kTwoColorFogLongestDistance},
     {PageField::Number, IDC_TWO_FOG_TRANSPARENCY, 0.0, kTwoColorFogLongestDistance},
     {PageField::Number, IDC_TWO_FOG_MAX_DISTANCE, 0.0, kTwoColorFogLongestDistance},
     {PageField::Check, IDC_TWO_FOG_NO_3D}},
    {}};

// Chaos and the two depths are whole numbers. Only chaos has limits here, 0 to 10000.
const PageTable kTrunkOscillationsTable{"TrunkOscillationsPage",
                                        IDD_TRUNK_OSCILLATIONS_PAGE,
                                        {{PageField::Number, IDC_TRUNK_AMPLITUDE},
                                         {PageField::Number, IDC_TRUNK_SPECTRUM_DECAL},
                                         {PageField::Number, IDC_TRUNK_TIME_SCALE},
                                         {PageField::Number, IDC_TRUNK_SPATIAL_COHERENCE},
                                         {PageField::Number, IDC_TRUNK_TIME_COHERENCE},
                                         WholeNumber(IDC_TRUNK_CHAOS, 0.0, kTrunkMostChaos),
                                         WholeNumber(IDC_TRUNK_START_DEPTH),
                                         WholeNumber(IDC_TRUNK_END_DEPTH),
                                         {PageField::Number, IDC_TRUNK_SEED},
                                         {PageField::Check, IDC_TRUNK_ROOTS}},
                                        {}};
} // namespace

MRV_IMPLEMENT_PICTURED_TABLE_PAGE(TwoColorFogPage, kTwoColorFogTable, IDC_TWO_FOG_PICTURE,
                                  kTwoColorFogPicture)
MRV_IMPLEMENT_TABLE_PAGE(TrunkOscillationsPage, kTrunkOscillationsTable)
