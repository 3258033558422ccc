/*
 * Moves the values of two condition pages between members and controls, and holds angles, the
 * threshold and the radius within their limits. Each page does this in DoDataExchange, which
 * serves loading and saving alike: controls are attached first and values follow. Loading the
 * placing page also sets which edits can be used, from the same flag that its check box shows. The
 * distribution page turns a dialog control into a scene tree when the dialog starts.
 */
#include "app/object_nodes/nature/ConditionPages.h"

#include "app/AppModule.h"
#include "app/AppResource.h"
#include "platform/mfc/afxdlg.h"

namespace
{
/// The picture over which the placing conditions' edits lie.
constexpr const char* kPlacingConditionsPicture = "PlacingConditions.bmp";

// The value moves first and is checked after it, since an MFC range check acts on the control
// exchanged just before. With a max of 180 an entry of 200 stops the save.
void ExchangeDegrees(CDataExchange* dx, int id, GDouble& value, double max)
{
    DDX_Double(dx, id, value);
    DDV_MinMaxDouble(dx, value.get(), 0.0, max);
}
} // namespace

// ---- PlacingConditionsDialog ---------------------------------------------------------------

IMPLEMENT_DYNAMIC(PlacingConditionsDialog, PEPage)

BEGIN_MESSAGE_MAP(PlacingConditionsDialog, PEPage)
ON_BN_CLICKED(IDC_PC_IGNORE, OnIgnore)
END_MESSAGE_MAP()

PlacingConditionsDialog::PlacingConditionsDialog(CWnd* parent)
    : PEPage(IDD_PLACING_CONDITIONS, parent)
{
    // Only the name is set here; the control gets its window in DoDataExchange.
    m_picture.setName(kPlacingConditionsPicture);
}

PlacingConditionsDialog::~PlacingConditionsDialog() = default;

void PlacingConditionsDialog::DoDataExchange(CDataExchange* dx)
{
    PEPage::DoDataExchange(dx);
    // DDX_Control attaches a control on the first exchange and passes over it later, so these
    // lines may run on each load and save.
    DDX_Control(dx, IDC_PC_IGNORE, m_ignoreCheck);
    DDX_ArrowEdit(dx, IDC_PC_AZIMUTH, m_azimuthEdit);
    DDV_MinMaxArrowEdit(dx, m_azimuthEdit, 0.0, kMaxAzimuth);
    DDX_Control(dx, IDC_PC_LOWEST_TERRAIN, m_lowestTerrainEdit);
    DDX_Control(dx, IDC_PC_HIGHEST_TERRAIN, m_highestTerrainEdit);
    DDX_Control(dx, IDC_PC_THRESHOLD, m_thresholdEdit);
    DDV_MinMaxNumEdit(dx, m_thresholdEdit, 0.0, kMaxThreshold);
    DDX_Control(dx, IDC_PC_MIN_HEIGHT, m_minHeightEdit);
    DDX_Control(dx, IDC_PC_MIN_SLOPE, m_minSlopeEdit);
    DDV_MinMaxNumEdit(dx, m_minSlopeEdit, 0.0, kMaxSlopeAngle);
    DDX_Control(dx, IDC_PC_MAX_HEIGHT, m_maxHeightEdit);
    DDX_Control(dx, IDC_PC_MAX_SLOPE, m_maxSlopeEdit);
    DDV_MinMaxNumEdit(dx, m_maxSlopeEdit, 0.0, kMaxSlopeAngle);
    DDX_Control(dx, IDC_PC_AZIMUTH_RANGE, m_azimuthRangeEdit);
    DDV_MinMaxNumEdit(dx, m_azimuthRangeEdit, 0.0, kMaxAzimuth);
    DDX_Control(dx, IDC_PC_PICTURE, m_picture);

    DDX_Check(dx, IDC_PC_IGNORE, m_ignore);
    ExchangeDegrees(dx, IDC_PC_AZIMUTH, m_azimuth, kMaxAzimuth);
    ExchangeDegrees(dx, IDC_PC_AZIMUTH_RANGE, m_azimuthRange, kMaxAzimuth);
    ExchangeDegrees(dx, IDC_PC_MAX_SLOPE, m_maxSlopeAngle, kMaxSlopeAngle);
    // The heights go through plain DDX_Double without a range, so negative ones are accepted.
    DDX_Double(dx, IDC_PC_MAX_HEIGHT, m_maxHeight);
    ExchangeDegrees(dx, IDC_PC_MIN_SLOPE, m_minSlopeAngle, kMaxSlopeAngle);
    DDX_Double(dx, IDC_PC_MIN_HEIGHT, m_minHeight);
    DDX_Double(dx, IDC_PC_HIGHEST_TERRAIN, m_highestTerrainHeight);
    DDX_Double(dx, IDC_PC_LOWEST_TERRAIN, m_lowestTerrainHeight);
    ExchangeDegrees(dx, IDC_PC_THRESHOLD, m_threshold, kMaxThreshold);

    // A save ends here. Enabling belongs to loading, when m_ignore holds what the check box now
    // shows.
    if (dx->m_bSaveAndValidate)
        return;
    const BOOL free = m_ignore == 0;
    for (CWnd* edit :
         std::initializer_list<CWnd*>{&m_azimuthEdit, &m_lowestTerrainEdit, &m_highestTerrainEdit,
                                      &m_thresholdEdit, &m_minHeightEdit, &m_minSlopeEdit,
                                      &m_maxHeightEdit, &m_maxSlopeEdit, &m_azimuthRangeEdit})
        edit->EnableWindow(free);
}

void PlacingConditionsDialog::OnIgnore()
{
    // The save brings the new check state into m_ignore, and the load then greys or frees the
    // edits by it. In the other order the load would put the old state back into the check box.
    UpdateData(TRUE);
    UpdateData(FALSE);
}

// ---- DistribCondPEPage -----------------------------------------------------------------------

IMPLEMENT_DYNAMIC(DistribCondPEPage, PEPage)

DistribCondPEPage::DistribCondPEPage(CWnd* parent) : PEPage(IDD_DISTRIB_CONDITIONS, parent) {}

DistribCondPEPage::~DistribCondPEPage() = default;

BOOL DistribCondPEPage::OnInitDialog()
{
    PEPage::OnInitDialog();
    // The control exists only once the dialog does, so it is attached here. Its settings come
    // before the first fill, and expanding comes last, when there are items to expand.
    m_tree.SubclassDlgItem(IDC_DC_TREE, this);
    m_tree.influenceOnScene(false);
    m_tree.allow_mark(true);
    m_tree.initial_update();
    m_tree.expand_all();
    // FALSE keeps the system from giving the focus to the dialog's first control.
    return FALSE;
}

void DistribCondPEPage::DoDataExchange(CDataExchange* dx)
{
    PEPage::DoDataExchange(dx);
    DDX_Control(dx, IDC_DC_RADIUS, m_radiusEdit);
    // The range, 0 to 10000, is given to the edit control; the exchange of m_radius below adds
    // none.
    DDV_MinMaxNumEdit(dx, m_radiusEdit, 0.0, kMaxRadius);
    DDX_Control(dx, IDC_DC_IGNORE, m_ignoreCheck);
    DDX_Check(dx, IDC_DC_IGNORE, m_ignore);
    DDX_Double(dx, IDC_DC_RADIUS, m_radius);
}
