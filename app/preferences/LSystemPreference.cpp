#include "app/preferences/LSystemPreference.h"

#include "app/AppModule.h"
#include "app/AppResource.h"
#include "scene3d/G3D_Scene.h"

#include <utility>

namespace
{
const char* const kSection = "Flora for 3DS";
const char* const kMaxDepth = "MaxRecursionDepth";
const char* const kGarbageCounter = "GarbageCounterOn";
const char* const kReport = "GenerateLObjectReport";
} // namespace

IMPLEMENT_DYNCREATE(CLSystemsPreferences, CPropertyPage)

CLSystemsPreferences::CLSystemsPreferences() : CPropertyPage(IDD_PREF_LSYSTEMS) {}

void CLSystemsPreferences::DoDataExchange(CDataExchange* dx)
{
    CPropertyPage::DoDataExchange(dx);
    DDX_Check(dx, IDC_LSYS_GARBAGE_COUNTER, m_garbageCounter);
    DDX_Check(dx, IDC_LSYS_REPORT, m_report);
    DDX_Text(dx, IDC_LSYS_MAX_DEPTH, m_maxDepth);
}

void LSystemPreference::data_to_page(CPropertyPage& base)
{
    auto& page = static_cast<CLSystemsPreferences&>(base);
    page.m_garbageCounter = PE_options::data.bits & GarbageCounter;
    page.m_report = PE_options::data.bits & LObjectReport;
    page.m_maxDepth = PE_options::data.number;
}

void LSystemPreference::data_from_page(CPropertyPage& base)
{
    const auto& page = static_cast<CLSystemsPreferences&>(base);
    // The page decides all 16 bits of the flags word.
    unsigned short bits = 0;
    if (page.m_garbageCounter)
        bits |= GarbageCounter;
    if (page.m_report)
        bits |= LObjectReport;
    PE_options::data.bits = bits;
    PE_options::data.number = page.m_maxDepth;
}

void LSystemPreference::save()
{
    WritePrefLong(kSection, kMaxDepth, PE_options::data.number);
    WritePrefBool(kSection, kGarbageCounter, (PE_options::data.bits & GarbageCounter) != 0);
    WritePrefBool(kSection, kReport, (PE_options::data.bits & LObjectReport) != 0);
}

void LSystemPreference::load()
{
    ReadPrefLong(kSection, kMaxDepth, PE_options::data.number);
    for (auto [key, bit] : {std::pair{kGarbageCounter, GarbageCounter}, {kReport, LObjectReport}})
    {
        unsigned char on = 0;
        ReadPrefBool(kSection, key, on);
        if (on)
            PE_options::data.bits |= bit;
    }
}

G_IMPLEMENT_META(LSystemPreference, GPreference, &g_hAppModule)
