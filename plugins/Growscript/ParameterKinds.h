// The kinds of generated page that edit numbers: one, two or three floats
// or integers with bounds, an angle, and a colour of three float
// parameters. Each kind is the meta-class "LSYSTEM_PARAMETER_" + its type.
//
// The kinds: `ParameterKinds.h` (`FLOAT`, `INT`, `AZIMUTH`, `FLOAT2`, `INT2`, `FLOAT3`, `INT3` on
// dialogs 104 to 106, RGB_COLOR on 110; float channels for the variations) and
// `TextParameterKinds.h` (`WIZARD` on 113, `MESSAGE` on 104, `LIST` and 3D_OBJECTS on 108,
// OBJECT_TREE on 109 with its marks followed weakly, `IMAGE` on the picture-location page).
//
// A page's `get_data` writes each value twice: into the `PARAMETERS` statement (the first
// occurrence after "OBJECT" of the name between a blank or "," and a blank or "="; the old value
// ends at the next "," or ";", a text at its closing quote, and the blanks around it stay) and into
// the `DEFAULT` key of the page's entry; a text holding a double quote or a line break is refused,
// one holding
// ";" goes into the statement only (no header value can hold it), an empty name writes nothing, and
// a rewrite of a trusted text is trusted.
//
// The handler lists (`pages`, `children`) follow the tree's handlers weakly: filled again, the tree
// takes them from the list that had them; deleted, they are built again from the header.
// `fuzz_script_header` writes through the pages of a fuzzed header and parses the script after. The
// handler's preview runs the script (asking first for an untrusted text) and shows only its output
// object in the preview window; a scene without lights gets one white parallel light at (10, 10,
// 10), a black ambient light becomes 0.3 grey, once.
//
// The `WIZARD` page's button opens the variations wizard on an `LSysVariator` (`ScriptVariator.h`):
// it keeps one script text per sample and breeds them through the float channels of the copy's page
// of the same caption and the pages below it, which rewrite the values inside the texts; without
// that page the variator does nothing.
#pragma once

#include "plugins/Growscript/ParameterHandlers.h"

#include "app/controls/ArrowEdit.h"
#include "app/controls/PageControls.h"
#include "gui/dialogs/GNumEdit.h"

/// One value of a numeric page, with its bounds.
struct LSysValueRecord
{
    GString parameter;
    GString prompt;
    float value = 0;
    float lower = 0;
    float upper = 0;

    /// Swaps the bounds when the lower one is above the upper one.
    void order_bounds();
    /// Above the upper bound the value becomes it, then below the lower
    /// bound the lower one.
    void clamp_value();
    /// The same for a whole number, with the bounds truncated toward zero.
    int clamp_int(int typed) const;
};

/// The page of one, two or three numbers.
class LSysNumberPage : public LSysParameterPage
{
public:
    static constexpr int kMostValues = 3;
    enum class Entry
    {
        Float,
        Whole,
        Angle
    };
    LSysNumberPage(unsigned dialog, int count, Entry entry, LSysParameterHandler* handler,
                   CWnd* parent);

    int count;
    Entry entry;
    GDouble values[kMostValues];
    int whole[kMostValues] = {};
    CString names[kMostValues];
    CString prompts[kMostValues];

protected:
    void DoDataExchange(CDataExchange* dx) override;

private:
    GNumEditCtrl m_edits[kMostValues];
    GArrowEdit m_angle;
};

class LSysFloatPage : public LSysNumberPage
{
public:
    LSysFloatPage(LSysParameterHandler* handler, CWnd* parent);
};
class LSysIntPage : public LSysNumberPage
{
public:
    LSysIntPage(LSysParameterHandler* handler, CWnd* parent);
};
class LSysAzimuthPage : public LSysNumberPage
{
public:
    LSysAzimuthPage(LSysParameterHandler* handler, CWnd* parent);
};
class LSysFloat2Page : public LSysNumberPage
{
public:
    LSysFloat2Page(LSysParameterHandler* handler, CWnd* parent);
};
class LSysInt2Page : public LSysNumberPage
{
public:
    LSysInt2Page(LSysParameterHandler* handler, CWnd* parent);
};
class LSysFloat3Page : public LSysNumberPage
{
public:
    LSysFloat3Page(LSysParameterHandler* handler, CWnd* parent);
};
class LSysInt3Page : public LSysNumberPage
{
public:
    LSysInt3Page(LSysParameterHandler* handler, CWnd* parent);
};

/// FLOAT: one float; the base of the other numeric kinds, which differ in
/// the number of values, the page and the conversion.
class LSysFloatParameterHandler : public LSysParameterHandler
{
public:
    /// "PARENT=", and per value its parameter, prompt, default and bounds;
    /// nothing is kept without the first parameter's name.
    void parse(const CString& page, int& end, int& start) override;
    PEPage* get_editor(CWnd* parent) override;
    void set_data(PEPage& page) override;
    /// Each value limited to its bounds and written into the script.
    int get_data(PEPage& page) override;
    /// One float channel per value.
    void collect_channels(TGCollection<VariatorChannelInfo>& list) override;

    virtual int value_count() const { return 1; }
    virtual bool whole_numbers() const { return false; }
    /// The key suffix of value i: empty for a one-value kind, else its
    /// number from 1.
    GString suffix_of(int i) const;

    LSysValueRecord records[LSysNumberPage::kMostValues];

    G_DECLARE_META()
};

/// INT: one whole number.
class LSysIntParameterHandler : public LSysFloatParameterHandler
{
public:
    PEPage* get_editor(CWnd* parent) override;
    bool whole_numbers() const override { return true; }
    G_DECLARE_META()
};

/// AZIMUTH: one angle on an arrow edit.
class LSysAzimuthParameterHandler : public LSysFloatParameterHandler
{
public:
    PEPage* get_editor(CWnd* parent) override;
    G_DECLARE_META()
};

/// FLOAT2: two floats.
class LSysFloat2ParameterHandler : public LSysFloatParameterHandler
{
public:
    PEPage* get_editor(CWnd* parent) override;
    int value_count() const override { return 2; }
    G_DECLARE_META()
};

/// INT2: two whole numbers.
class LSysInt2ParameterHandler : public LSysFloat2ParameterHandler
{
public:
    PEPage* get_editor(CWnd* parent) override;
    bool whole_numbers() const override { return true; }
    G_DECLARE_META()
};

/// FLOAT3: three floats, whose bounds are kept as read.
class LSysFloat3ParameterHandler : public LSysFloat2ParameterHandler
{
public:
    PEPage* get_editor(CWnd* parent) override;
    int value_count() const override { return 3; }
    G_DECLARE_META()
};

/// INT3: three whole numbers.
class LSysInt3ParameterHandler : public LSysFloat3ParameterHandler
{
public:
    PEPage* get_editor(CWnd* parent) override;
    bool whole_numbers() const override { return true; }
    G_DECLARE_META()
};

/// The page of a colour: its button and its prompt.
class LSysColorPage : public LSysParameterPage
{
public:
    LSysColorPage(LSysParameterHandler* handler, CWnd* parent);

    RGB_Color colour;
    CString prompt;

protected:
    void DoDataExchange(CDataExchange* dx) override;

private:
    GColorButtonCtrl m_button;
};

/// RGB_COLOR: a colour held in three float parameters, 0 to 1 each.
class LSysRGBColorParameterHandler : public LSysParameterHandler
{
public:
    /// Keeps its keys only when all three parameter names are given.
    void parse(const CString& page, int& end, int& start) override;
    PEPage* get_editor(CWnd* parent) override;
    void set_data(PEPage& page) override;
    /// The button's colour written as three fractions.
    int get_data(PEPage& page) override;

    GString red_name;
    GString green_name;
    GString blue_name;
    GString prompt;
    float color[3] = {0, 0, 0};

    G_DECLARE_META()
};
