/*
 * Describes two dialog pages as data and leaves their classes to macros. Each table names its page
 * and dialog, then lists the fields with their kinds, control ids and any ranges, and last the
 * rules by which one control enables another.
 */
#include "app/object_nodes/nature/NaturePages.h"

#include "app/AppResource.h"

namespace
{
constexpr double kWholeCompass = 360.0;
constexpr double kMostChaos = 10000.0;

// The empty last list means that no control here is enabled by another. Only the azimuth and the
// chaos carry bounds; the other number fields are given none.
const PageTable kCellOscillationsTable{"CellOscillationsPage",
                                       IDD_CELL_OSCILLATIONS,
                                       {{PageField::Number, IDC_CO_AMPLITUDE},
                                        {PageField::Azimuth, IDC_CO_AZIMUTH, 0.0, kWholeCompass},
                                        {PageField::Number, IDC_CO_BIAS},
                                        {PageField::Number, IDC_CO_TIME_COHERENCE},
                                        {PageField::Number, IDC_CO_CHAOS, 0.0, kMostChaos},
                                        {PageField::Number, IDC_CO_SEED},
                                        {PageField::Number, IDC_CO_TIME_SCALE},
                                        {PageField::Number, IDC_CO_SPATIAL_COHERENCE},
                                        {PageField::Check, IDC_CO_ROOTS},
                                        {PageField::Combo, IDC_CO_ELEMENT_TYPE},
                                        {PageField::Combo, IDC_CO_MATERIAL}},
                                       {}};

// The wave length and the time scale share the lower bound of 0.0001, which keeps both above zero.
constexpr double kLongestWave = 10000.0;
constexpr double kShortestWave = 0.0001;
constexpr double kMostNoiseSources = 100.0;
constexpr double kHighestBlade = 1000.0;
constexpr double kStrongestBias = 1000.0;

/// The controls of the waves, enabled while the grass blows.
PageEnableRule WhileBlowing(unsigned id)
{
    // Each rule made here hangs on the same box, IDC_BG_BLOW. A new wave control needs an entry in
    // the table's last list as well as its field.
    return {id, IDC_BG_BLOW, PageEnableRule::WhenChecked, PageEnableRule::BothWays};
}

const PageTable kBlowingGrassTable{
    "BlowingGrassPage",
    IDD_BLOWING_GRASS,
    {WholeNumber(IDC_BG_PERIOD, 1.0, kLongestWave),
     WholeNumber(IDC_BG_NOISE_SOURCES, 1.0, kMostNoiseSources),
     {PageField::Number, IDC_BG_SEED},
     {PageField::Check, IDC_BG_BLOW},
     {PageField::Number, IDC_BG_STRENGTH, -kStrongestBias, kStrongestBias},
     {PageField::Number, IDC_BG_AMPLITUDE, 0.0, kHighestBlade},
     {PageField::Number, IDC_BG_DEFLECTION, -kLongestWave, kLongestWave},
     {PageField::Number, IDC_BG_TIME_SCALE, kShortestWave, kLongestWave},
     {PageField::Number, IDC_BG_WAVE_LENGTH, kShortestWave, kLongestWave},
     {PageField::Azimuth, IDC_BG_AZIMUTH, 0.0, kWholeCompass}},
    {WhileBlowing(IDC_BG_WAVE_LENGTH), WhileBlowing(IDC_BG_TIME_SCALE),
     WhileBlowing(IDC_BG_DEFLECTION), WhileBlowing(IDC_BG_NOISE_SOURCES),
     WhileBlowing(IDC_BG_PERIOD), WhileBlowing(IDC_BG_AMPLITUDE), WhileBlowing(IDC_BG_STRENGTH),
     WhileBlowing(IDC_BG_AZIMUTH)}};

const char kGrassBreezePicture[] = "GrassBreezeVolatile.bmp";
} // namespace

// The pictured page also names the control that shows its picture and the bitmap's file.
MRV_IMPLEMENT_TABLE_PAGE(CellOscillationsPage, kCellOscillationsTable)
MRV_IMPLEMENT_PICTURED_TABLE_PAGE(BlowingGrassPage, kBlowingGrassTable, IDC_BG_PICTURE,
                                  kGrassBreezePicture)
