#include "app/preferences/CompatibilityPreferences.h"

#include "app/AppModule.h"
#include "app/AppResource.h"
#include "app/preferences/PreferencePages.h"
#include "base/pstream.h"
#include "gui/RegistryManager.h"
#include "gui/dialogs/GTreeCtrl.h"
#include "scene3d/actions/UndoBuffer.h"
#include "scene3d/cameras/Camera.h"
#include "scene3d/meshes/3ds/Simple3DSMap.h"
#include "scene3d/meshes/forests/Forester.h"
#include "scene3d/meshes/shader/MeshShader.h"
#include "scene3d/shaders/Shader.h"
#include "scene3d/terrain/ObjectSetContents.h"
#include "scene3d/viewbase/GForkRendering.h"
#include "scene3d/viewbase/ViewPortSettings.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <sstream>

using namespace PreferenceRanges;
using namespace AdvancedSettings;

namespace
{
const char* const kThreads = "Number of rendering threads";
const char* const kUsePutPixel = "UsePutPixel";
const char* const kOldSpecular = "OldSpecular";
const char* const kOld3DSMapping = "Old3DSMapping";
const char* const kDosFileFormat = "UseDOSFileFormat";
const char* const kTabletPressure = "UseTabletPressure";
const char* const kUndoSize = "UndoBufferSize";
const char* const kPreload = "PreloadObjects";
const char* const kAreasRedrawMode = "AreasMaxRedrawMode";
const char* const kAviOptions = "AVI Options";
const char* const kDigits = "Digits in dialogs";
const char* const kUseSnap = "UseSpinnerSnap";
const char* const kSnap = "SpinnerSnap";
const char* const kUnmarkAll = "UnmarkAllInTree";

enum CompatibilityVersion : uint8_t
{
    CompatibilityFirst = 0,
    CompatibilityWith3DSMapping = 1,
    CompatibilityWithDosNames = 2,
};

enum AreasVersion : uint8_t
{
    AreasOldTransition = 0,
    AreasWithTransition = 1,
};

long g_digits = 2;
} // namespace

// ---------------------------------------------------------------- compatibility

IMPLEMENT_DYNCREATE(CCompatibilityPage, CPropertyPage)

CCompatibilityPage::CCompatibilityPage() : CPropertyPage(IDD_PREF_COMPATIBILITY) {}

void CCompatibilityPage::DoDataExchange(CDataExchange* dx)
{
    CPropertyPage::DoDataExchange(dx);
    DDX_WholeNumber(dx, IDC_COMPAT_THREADS, m_threadsEdit, m_threads, MinThreads, MaxThreads);
    DDX_Check(dx, IDC_COMPAT_PUT_PIXEL, m_putPixel);
    DDX_Check(dx, IDC_COMPAT_OLD_SPECULAR, m_oldSpecular);
    DDX_Check(dx, IDC_COMPAT_OLD_3DS_MAPPING, m_old3DSMapping);
    DDX_Check(dx, IDC_COMPAT_DOS_FILE_FORMAT, m_dosFileFormat);
    DDX_Check(dx, IDC_COMPAT_TABLET_PRESSURE, m_tabletPressure);
    DDX_WholeNumber(dx, IDC_COMPAT_UNDO_SIZE, m_undoEdit, m_undoSize, MinUndoSteps, MaxUndoSteps);
}

void CompatibilityPreference::data_to_page(CPropertyPage& base)
{
    auto& page = static_cast<CCompatibilityPage&>(base);
    page.m_threads = GForkRendering::m_CPUNumber;
    page.m_putPixel = ViewPortSettings::GetUsePutPixel();
    page.m_oldSpecular = Shader::getOldSpecular();
    page.m_old3DSMapping = MAT_MASK::OldMapping();
    page.m_dosFileFormat = Camera::UseDOSFileFormat;
    page.m_tabletPressure = ViewPortSettings::UseTabletPressure();
    page.m_undoSize = UndoBuffer::GetUndoBufferSize();
}

void CompatibilityPreference::data_from_page(CPropertyPage& base)
{
    const auto& page = static_cast<CCompatibilityPage&>(base);
    GForkRendering::m_CPUNumber = int(std::clamp(page.m_threads, MinThreads, MaxThreads));
    ViewPortSettings::SetUsePutPixel(page.m_putPixel != 0);
    Shader::setOldSpecular(page.m_oldSpecular != 0);
    MAT_MASK::OldMapping(page.m_old3DSMapping != 0);
    Camera::UseDOSFileFormat = page.m_dosFileFormat != 0;
    ViewPortSettings::UseTabletPressure(page.m_tabletPressure != 0);
    UndoBuffer::SetUndoBufferSize(int(std::clamp(page.m_undoSize, MinUndoSteps, MaxUndoSteps)));
}

void CompatibilityPreference::save()
{
    RegistryManager::get().WriteProfileInt(Section(), kThreads, GForkRendering::m_CPUNumber);
    WriteFlag(kUsePutPixel, ViewPortSettings::GetUsePutPixel());
    WriteFlag(kOldSpecular, Shader::getOldSpecular());
    WriteFlag(kOld3DSMapping, MAT_MASK::OldMapping());
    WriteFlag(kDosFileFormat, Camera::UseDOSFileFormat);
    WriteFlag(kTabletPressure, ViewPortSettings::UseTabletPressure());
    RegistryManager::get().WriteProfileInt(Section(), kUndoSize, UndoBuffer::GetUndoBufferSize());
}

void CompatibilityPreference::load()
{
    GForkRendering::m_CPUNumber =
        int(std::clamp(ReadNumber(kThreads, GForkRendering::m_CPUNumber), MinThreads, MaxThreads));
    ViewPortSettings::SetUsePutPixel(ReadFlag(kUsePutPixel, ViewPortSettings::GetUsePutPixel()));
    Shader::setOldSpecular(ReadFlag(kOldSpecular, Shader::getOldSpecular()));
    MAT_MASK::OldMapping(ReadFlag(kOld3DSMapping, MAT_MASK::OldMapping()));
    Camera::UseDOSFileFormat = ReadFlag(kDosFileFormat, Camera::UseDOSFileFormat);
    ViewPortSettings::UseTabletPressure(
        ReadFlag(kTabletPressure, ViewPortSettings::UseTabletPressure()));
    UndoBuffer::SetUndoBufferSize(int(std::clamp(
        ReadNumber(kUndoSize, UndoBuffer::GetUndoBufferSize()), MinUndoSteps, MaxUndoSteps)));
}

void CompatibilityPreference::save_project_data(opstream& os)
{
    os.writeByte(CompatibilityWithDosNames);
    os.writeDWord(uint32_t(GForkRendering::m_CPUNumber));
    os.writeDWord(ViewPortSettings::GetUsePutPixel() ? 1 : 0);
    os.writeDWord(Shader::getOldSpecular() ? 1 : 0);
    os.writeDWord(MAT_MASK::OldMapping() ? 1 : 0);
    os.writeDWord(Camera::UseDOSFileFormat ? 1 : 0);
}

void CompatibilityPreference::load_project_data(ipstream& is)
{
    const uint8_t version = is.readByte();
    const int32_t threads = int32_t(is.readDWord());
    const bool putPixel = is.readDWord() != 0;
    const bool oldSpecular = is.readDWord() != 0;
    bool oldMapping = MAT_MASK::OldMapping();
    bool dosNames = Camera::UseDOSFileFormat;
    if (version >= CompatibilityWith3DSMapping)
        oldMapping = is.readDWord() != 0;
    if (version >= CompatibilityWithDosNames)
        dosNames = is.readDWord() != 0;
    // A record cut short changes nothing.
    is.check();
    GForkRendering::m_CPUNumber = int(std::clamp(long(threads), MinThreads, MaxThreads));
    ViewPortSettings::SetUsePutPixel(putPixel);
    Shader::setOldSpecular(oldSpecular);
    MAT_MASK::OldMapping(oldMapping);
    Camera::UseDOSFileFormat = dosNames;
}

G_IMPLEMENT_META(CompatibilityPreference, GPreference, &g_hAppModule)

// ---------------------------------------------------------------- areas

IMPLEMENT_DYNCREATE(CAreasPreferences, CPropertyPage)

CAreasPreferences::CAreasPreferences() : CPropertyPage(IDD_PREF_AREAS) {}

void CAreasPreferences::DoDataExchange(CDataExchange* dx)
{
    CPropertyPage::DoDataExchange(dx);
    DDX_Check(dx, IDC_AREAS_PRELOAD, m_preload);
    DDX_CBIndex(dx, IDC_AREAS_REDRAW_MODE, m_redrawMode);
    DDX_Check(dx, IDC_AREAS_GRADUAL_TRANSITION, m_gradualTransition);
}

void AreasPreference::data_to_page(CPropertyPage& base)
{
    auto& page = static_cast<CAreasPreferences&>(base);
    page.m_preload = ObjectSetContents::PreloadObjects;
    page.m_redrawMode = int(Forester::MaxTypeForRendering);
    page.m_gradualTransition = MeshShader::GetSelectMaterialsByOrder();
}

void AreasPreference::data_from_page(CPropertyPage& base)
{
    const auto& page = static_cast<CAreasPreferences&>(base);
    ObjectSetContents::PreloadObjects = page.m_preload != 0;
    if (page.m_redrawMode >= int(RendererType::BoundingBoxes) &&
        page.m_redrawMode <= int(RendererType::SoftwarePixel))
        Forester::MaxTypeForRendering = RendererType(page.m_redrawMode);
    MeshShader::SetSelectMaterialsByOrder(page.m_gradualTransition != 0);
}

void AreasPreference::save()
{
    WritePrefBool(Section(), kPreload, ObjectSetContents::PreloadObjects);
    WritePrefLong(Section(), kAreasRedrawMode, long(Forester::MaxTypeForRendering));
}

void AreasPreference::load()
{
    unsigned char preload = ObjectSetContents::PreloadObjects;
    ReadPrefBool(Section(), kPreload, preload);
    ObjectSetContents::PreloadObjects = preload != 0;
    long mode = long(Forester::MaxTypeForRendering);
    ReadPrefLong(Section(), kAreasRedrawMode, mode);
    // A stored value that is no renderer type keeps the mode.
    if (mode >= long(RendererType::BoundingBoxes) && mode <= long(RendererType::SoftwarePixel))
        Forester::MaxTypeForRendering = RendererType(mode);
}

void AreasPreference::save_project_data(opstream& os)
{
    os.writeByte(AreasWithTransition);
    os.writeByte(MeshShader::GetSelectMaterialsByOrder() ? 1 : 0);
}

void AreasPreference::load_project_data(ipstream& is)
{
    const uint8_t version = is.readByte();
    bool gradual = false;
    if (version != AreasOldTransition)
        gradual = is.readByte() == 1;
    is.check();
    MeshShader::SetSelectMaterialsByOrder(gradual);
}

G_IMPLEMENT_META(AreasPreference, GPreference, &g_hAppModule)

// ---------------------------------------------------------------- AVI

IMPLEMENT_DYNCREATE(CAVIPreferences, CPropertyPage)

BEGIN_MESSAGE_MAP(CAVIPreferences, CPropertyPage)
ON_BN_CLICKED(IDC_AVI_SELECT_COMPRESSION, OnSelectCompression)
END_MESSAGE_MAP()

CAVIPreferences::CAVIPreferences() : CPropertyPage(IDD_PREF_AVI) {}

void CAVIPreferences::OnSelectCompression()
{
    m_options.choose_compressor(m_hWnd);
}

void AVIPreference::data_to_page(CPropertyPage& page)
{
    static_cast<CAVIPreferences&>(page).m_options = GOutputAVIFile::GetDefaultOptions();
}

void AVIPreference::data_from_page(CPropertyPage& page)
{
    GOutputAVIFile::SetDefaultOptions(static_cast<CAVIPreferences&>(page).m_options);
}

void AVIPreference::save()
{
    ompstream memory;
    memory << GOutputAVIFile::GetDefaultOptions();
    RegistryManager::get().WriteProfileBinary(
        Section(), kAviOptions, reinterpret_cast<const unsigned char*>(memory.buffer()),
        unsigned(memory.length()));
}

void AVIPreference::load()
{
    unsigned char* data = nullptr;
    unsigned size = 0;
    if (!RegistryManager::get().GetProfileBinary(Section(), kAviOptions, data, size) || !data)
        return;
    std::unique_ptr<unsigned char[]> owned(data);
    try
    {
        impstream is(data, long(size));
        GAVICompressionOptions options;
        is >> options;
        is.check();
        GOutputAVIFile::SetDefaultOptions(options);
    }
    catch (const std::exception&)
    {
        // Damaged bytes leave the options as the image library set them.
    }
}

G_IMPLEMENT_META(AVIPreference, GPreference, &g_hAppModule)

// ---------------------------------------------------------------- dialogs

IMPLEMENT_DYNCREATE(CEditDialogOptionsPage, CPropertyPage)

CEditDialogOptionsPage::CEditDialogOptionsPage() : CPropertyPage(IDD_PREF_DIALOGS) {}

void CEditDialogOptionsPage::DoDataExchange(CDataExchange* dx)
{
    CPropertyPage::DoDataExchange(dx);
    DDX_WholeNumber(dx, IDC_DIALOGS_DIGITS, m_digitsEdit, m_digits, MinDigits, MaxDigits);
    DDX_Check(dx, IDC_DIALOGS_USE_SNAP, m_useSnap);
    if (!m_snapEdit.m_hWnd)
        DDX_Control(dx, IDC_DIALOGS_SNAP, m_snapEdit);
    DDX_Double(dx, IDC_DIALOGS_SNAP, m_snap);
    DDV_MinMaxNumEdit(dx, m_snapEdit, MinSnap, MaxSnap);
    DDX_Check(dx, IDC_DIALOGS_KEEP_SELECTION, m_keepSelection);
}

long DialogPreference::Digits()
{
    return g_digits;
}

void DialogPreference::SetDigits(long digits)
{
    g_digits = std::clamp(digits, MinDigits, MaxDigits);
    char format[16];
    std::snprintf(format, sizeof format, "%%.%ilf", int(g_digits));
    GDouble::DefaultFormat = format;
}

void DialogPreference::data_to_page(CPropertyPage& base)
{
    auto& page = static_cast<CEditDialogOptionsPage&>(base);
    page.m_digits = g_digits;
    page.m_useSnap = GNumEdit::UseSnap();
    page.m_snap = GNumEdit::Snap();
    page.m_keepSelection = !GTreeCtrl::UnMarkAllItemsOnClick();
}

void DialogPreference::data_from_page(CPropertyPage& base)
{
    const auto& page = static_cast<CEditDialogOptionsPage&>(base);
    g_digits = std::clamp(page.m_digits, MinDigits, MaxDigits);
    GNumEdit::UseSnap(page.m_useSnap != 0);
    const double snap = page.m_snap.get();
    if (snap >= MinSnap && snap <= MaxSnap)
        GNumEdit::Snap(snap);
    GTreeCtrl::UnMarkAllItemsOnClick(page.m_keepSelection == 0);
}

void DialogPreference::save()
{
    RegistryManager& registry = RegistryManager::get();
    registry.WriteProfileInt(Section(), kDigits, int(g_digits));
    registry.WriteProfileInt(Section(), kUseSnap, GNumEdit::UseSnap());
    std::ostringstream snap;
    snap.imbue(std::locale::classic());
    snap << GNumEdit::Snap();
    registry.WriteProfileString(Section(), kSnap, snap.str().c_str());
    WritePrefBool(Section(), kUnmarkAll, GTreeCtrl::UnMarkAllItemsOnClick());
    SetDigits(g_digits);
}

void DialogPreference::load()
{
    RegistryManager& registry = RegistryManager::get();
    SetDigits(long(int(registry.GetProfileInt(Section(), kDigits, 2))));
    GNumEdit::UseSnap(int(registry.GetProfileInt(Section(), kUseSnap, GNumEdit::UseSnap())));
    const CString text = registry.GetProfileString(Section(), kSnap, "");
    if (!text.IsEmpty())
    {
        // Only a number in the page's range is a snap step.
        double snap = 0;
        if (GParseNumberText(text, snap) && snap >= MinSnap && snap <= MaxSnap)
            GNumEdit::Snap(snap);
    }
    unsigned char unmark = GTreeCtrl::UnMarkAllItemsOnClick();
    ReadPrefBool(Section(), kUnmarkAll, unmark);
    GTreeCtrl::UnMarkAllItemsOnClick(unmark != 0);
}

G_IMPLEMENT_META(DialogPreference, GPreference, &g_hAppModule)
