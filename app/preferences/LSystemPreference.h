// The debugging options of the L-system plant generator: the garbage
// counter report, the debug dump and the maximum recursion depth.
//
// - `LSystemPreference` (`CLSystemsPreferences`, "L-Systems") — "Flora for 3DS"; `PE_options::data`
//   (flags, depth 214783520); -; .
#pragma once

#include "gui/dialogs/GPreference.h"
#include "platform/mfc/afxdlgs.h"

class CLSystemsPreferences : public CPropertyPage
{
    DECLARE_DYNCREATE(CLSystemsPreferences)
public:
    CLSystemsPreferences();
    void DoDataExchange(CDataExchange* dx) override;

    int m_garbageCounter = 0;
    int m_report = 0;
    long m_maxDepth = 0;
};

class LSystemPreference : public GPreference
{
public:
    /// Flag bits of the generator's options.
    enum Flags : unsigned short
    {
        GarbageCounter = 1,
        LObjectReport = 2,
    };

    CPropertyPage* get_page() override { return new CLSystemsPreferences; }
    void data_to_page(CPropertyPage& page) override;
    void data_from_page(CPropertyPage& page) override;
    void save() override;
    /// A stored false leaves its bit as it is.
    void load() override;
    G_DECLARE_META()
};
