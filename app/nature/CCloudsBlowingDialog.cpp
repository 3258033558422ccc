/*
 * Describes the clouds' drift page as data: a table ties five controls to an azimuth bounded by 0
 * and kMaxAzimuth and four plain numbers, from which the macro implements the page.
 */
#include "app/nature/CCloudsBlowingDialog.h"

#include "app/AppResource.h"
#include "app/controls/ArrowEdit.h"

namespace
{
const PageTable kCloudsBlowingTable{
    "CCloudsBlowingDialog",
    IDD_CLOUDS_BLOWING,
    {{PageField::Azimuth, IDC_CLOUDS_BLOWING_AZIMUTH, 0, GArrowEditCompanion::kMaxAzimuth},
     {PageField::Number, IDC_CLOUDS_BLOWING_VELOCITY},
     {PageField::Number, IDC_CLOUDS_BLOWING_AMPLITUDE},
     {PageField::Number, IDC_CLOUDS_BLOWING_FREQUENCY},
     {PageField::Number, IDC_CLOUDS_BLOWING_TILING}},
    {}};
} // namespace

MRV_IMPLEMENT_TABLE_PAGE(CCloudsBlowingDialog, kCloudsBlowingTable)
