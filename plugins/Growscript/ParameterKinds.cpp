/*
 * Defines the kinds of parameter page: one, two or three numbers, an angle, or a colour. A
 * handler's parse fills its records from the header keys, set_data copies them to the page's
 * members, and DoDataExchange moves those to and from the controls. On the way back get_data
 * limits the numbers, keeps them in the records and writes them into the script. The number kinds
 * share a single implementation, steered by value_count, whole_numbers and the page's entry mode,
 * while colour has its own. Variation channels point straight into the number records.
 */
#include "plugins/Growscript/ParameterKinds.h"

#include "plugins/Growscript/GrowscriptModule.h"
#include "plugins/Growscript/GrowscriptResource.h"
#include "plugins/Growscript/ScriptObjects.h"

#include "plugins/Grammarcore/Scanning.h"

#include <cmath>
#include <cstdio>

/// A kind of page: the meta-class "LSYSTEM_PARAMETER_" + type on the kind
/// it is registered under, which its type test answers to next.
#define LSYS_IMPLEMENT_PARAMETER_KIND(Class, Base, Type)                                           \
    G_IMPLEMENT_RTTI(Class, Base)                                                                  \
    const GMetaClass Class::gMetaClass_(                                                           \
        &g_hGrowscriptModule, Class::gTypeInfo_, "LSYSTEM_PARAMETER_" Type,                        \
        &GTwoBaseBuilder<Class, GEditorHandler>, &GDefaultDestroyer<Class>, &Base::gMetaClass_);   \
    const GMetaClass* Class::getMetaClass() const                                                  \
    {                                                                                              \
        return &gMetaClass_;                                                                       \
    }

// The last argument must match the text after "TYPE=" in a header, as that is how a page finds its
// kind: "TYPE=INT2" leads to "LSYSTEM_PARAMETER_INT2".
LSYS_IMPLEMENT_PARAMETER_KIND(LSysFloatParameterHandler, LSysParameterHandler, "FLOAT")
LSYS_IMPLEMENT_PARAMETER_KIND(LSysIntParameterHandler, LSysFloatParameterHandler, "INT")
LSYS_IMPLEMENT_PARAMETER_KIND(LSysAzimuthParameterHandler, LSysFloatParameterHandler, "AZIMUTH")
LSYS_IMPLEMENT_PARAMETER_KIND(LSysFloat2ParameterHandler, LSysFloatParameterHandler, "FLOAT2")
LSYS_IMPLEMENT_PARAMETER_KIND(LSysInt2ParameterHandler, LSysFloat2ParameterHandler, "INT2")
// Built on the two-value layout, FLOAT3 answers to FLOAT next.
LSYS_IMPLEMENT_PARAMETER_KIND(LSysFloat3ParameterHandler, LSysFloatParameterHandler, "FLOAT3")
LSYS_IMPLEMENT_PARAMETER_KIND(LSysInt3ParameterHandler, LSysFloat3ParameterHandler, "INT3")
LSYS_IMPLEMENT_PARAMETER_KIND(LSysRGBColorParameterHandler, LSysParameterHandler, "RGB_COLOR")

namespace
{
/// The controls of value i of the pages of one, two and three values.
struct LSysNumberIds
{
    // The members are filled by position in the tables below, so their order here must stay value,
    // name, prompt.
    int value, name, prompt;
};
const LSysNumberIds kOneNumberIds[1] = {{IDC_LSYS_VALUE, IDC_LSYS_NAME, IDC_LSYS_PROMPT}};
const LSysNumberIds kTwoNumberIds[2] = {{IDC_LSYS_VALUE1, IDC_LSYS_NAME1, IDC_LSYS_PROMPT1},
                                        {IDC_LSYS_VALUE2, IDC_LSYS_NAME2, IDC_LSYS_PROMPT2}};
const LSysNumberIds kThreeNumberIds[3] = {{IDC_LSYS_3VALUE1, IDC_LSYS_3NAME1, IDC_LSYS_3PROMPT1},
                                          {IDC_LSYS_3VALUE2, IDC_LSYS_3NAME2, IDC_LSYS_3PROMPT2},
                                          {IDC_LSYS_3VALUE3, IDC_LSYS_3NAME3, IDC_LSYS_3PROMPT3}};

// The count selects the table and `i` the row, so `i` must be below the count. A count other than
// 1 or 2 falls through to the table of three.
const LSysNumberIds& NumberIdsOf(int count, int i)
{
    return count == 1 ? kOneNumberIds[0] : count == 2 ? kTwoNumberIds[i] : kThreeNumberIds[i];
}

const int kColorByteMax = 255;

// The format must take exactly one double; a result longer than 63 characters is cut off.
GString FormatPageNumber(const char* format, double value)
{
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, format, value);
    return GString(buffer);
}

GString FormatPageWhole(int value)
{
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%d", value);
    return GString(buffer);
}

// Turns a component of 0 to 1 into a byte. Rounding makes a colour survive the trip through the
// script's six decimals: byte 50 is written as 0.196078, which times 255 is 49.99989, and plain
// truncation would turn it into 49.
unsigned char ColorByteOf(float component)
{
    const float scaled = std::round(component * float(kColorByteMax));
    // The limits are applied before the cast, because converting a float outside the byte's range
    // is undefined. A component of 1.2 scales to 306 and ends as 255.
    return static_cast<unsigned char>(scaled < 0               ? 0
                                      : scaled > kColorByteMax ? kColorByteMax
                                                               : scaled);
}
} // namespace

// ---- values --------------------------------------------------------------------------------

void LSysValueRecord::order_bounds()
{
    // Bounds of 10 and 0 become 0 and 10, so that clamp_value has a proper range to work with.
    if (lower > upper)
        std::swap(lower, upper);
}

void LSysValueRecord::clamp_value()
{
    // The lower bound is tested last and so wins if the bounds are reversed: with lower 10 and
    // upper 0, a value of 5 goes to 0 and then to 10.
    if (value > upper)
        value = upper;
    if (value < lower)
        value = lower;
}

int LSysValueRecord::clamp_int(int typed) const
{
    // The conversion drops the fraction of both bounds: a range of -2.5 to 9.7 admits -2 to 9, so
    // a typed 12 becomes 9.
    const int high = int(upper), low = int(lower);
    if (typed > high)
        typed = high;
    if (typed < low)
        typed = low;
    return typed;
}

// ---- pages ---------------------------------------------------------------------------------

LSysNumberPage::LSysNumberPage(unsigned dialog, int count, Entry entry,
                               LSysParameterHandler* handler, CWnd* parent)
    : LSysParameterPage(dialog, handler, parent), count(count), entry(entry)
{
}

void LSysNumberPage::DoDataExchange(CDataExchange* dx)
{
    PEPage::DoDataExchange(dx);
    // The entry mode decides which member carries the number: `whole` for whole numbers, `values`
    // for floats and angles. Names and prompts are exchanged in the same way for the three modes.
    for (int i = 0; i < count; ++i)
    {
        const LSysNumberIds& ids = NumberIdsOf(count, i);
        switch (entry)
        {
        case Entry::Whole:
            DDX_Text(dx, ids.value, whole[i]);
            break;
        case Entry::Angle:
            // There is a single m_angle, which is enough because the azimuth page is built with a
            // count of 1.
            DDX_ArrowEdit(dx, ids.value, m_angle);
            DDX_Double(dx, ids.value, values[i]);
            break;
        case Entry::Float:
            // The edit object is attached to its control before the number is exchanged through
            // the same control.
            DDX_Control(dx, ids.value, m_edits[i]);
            DDX_Double(dx, ids.value, values[i]);
            break;
        }
        DDX_Text(dx, ids.name, names[i]);
        DDX_Text(dx, ids.prompt, prompts[i]);
    }
}

// In these constructors the dialog and the count belong together, since the count selects the
// control ids that DoDataExchange looks for. A whole-number page shares the dialog of its float
// counterpart and differs from it in the entry mode alone.
LSysFloatPage::LSysFloatPage(LSysParameterHandler* handler, CWnd* parent)
    : LSysNumberPage(IDD_LSYS_FLOAT_PAGE, 1, Entry::Float, handler, parent)
{
}
LSysIntPage::LSysIntPage(LSysParameterHandler* handler, CWnd* parent)
    : LSysNumberPage(IDD_LSYS_FLOAT_PAGE, 1, Entry::Whole, handler, parent)
{
}
LSysAzimuthPage::LSysAzimuthPage(LSysParameterHandler* handler, CWnd* parent)
    : LSysNumberPage(IDD_LSYS_FLOAT_PAGE, 1, Entry::Angle, handler, parent)
{
}
LSysFloat2Page::LSysFloat2Page(LSysParameterHandler* handler, CWnd* parent)
    : LSysNumberPage(IDD_LSYS_FLOAT2_PAGE, 2, Entry::Float, handler, parent)
{
}
LSysInt2Page::LSysInt2Page(LSysParameterHandler* handler, CWnd* parent)
    : LSysNumberPage(IDD_LSYS_FLOAT2_PAGE, 2, Entry::Whole, handler, parent)
{
}
LSysFloat3Page::LSysFloat3Page(LSysParameterHandler* handler, CWnd* parent)
    : LSysNumberPage(IDD_LSYS_FLOAT3_PAGE, 3, Entry::Float, handler, parent)
{
}
LSysInt3Page::LSysInt3Page(LSysParameterHandler* handler, CWnd* parent)
    : LSysNumberPage(IDD_LSYS_FLOAT3_PAGE, 3, Entry::Whole, handler, parent)
{
}

LSysColorPage::LSysColorPage(LSysParameterHandler* handler, CWnd* parent)
    : LSysParameterPage(IDD_LSYS_COLOR_PAGE, handler, parent)
{
}

void LSysColorPage::DoDataExchange(CDataExchange* dx)
{
    PEPage::DoDataExchange(dx);
    // The button has to be attached first, as the lines below call it in both directions.
    DDX_Control(dx, IDC_LSYS_COLOR, m_button);
    // m_bSaveAndValidate is true when the exchange runs from the controls to the members, so the
    // colour is fetched then and shown otherwise.
    if (dx->m_bSaveAndValidate)
        colour = m_button.get_color();
    else
        m_button.set_color(colour);
    DDX_Text(dx, IDC_LSYS_PROMPT, prompt);
}

// ---- numeric kinds -------------------------------------------------------------------------

GString LSysFloatParameterHandler::suffix_of(int i) const
{
    // A lone value has plain keys such as "DEFAULT=", while several are numbered from 1: the
    // second value of a pair has the suffix "2" and the key "DEFAULT2=".
    return value_count() == 1 ? GString() : FormatPageWhole(i + 1);
}

void LSysFloatParameterHandler::parse(const CString& page, int& end, int& start)
{
    const int count = value_count();
    const GString parent = field("PARENT=", start, end);
    // The keys are read into local records first, so a page that is turned down below leaves the
    // handler's own records as they were.
    LSysValueRecord read[LSysNumberPage::kMostValues];
    for (int i = 0; i < count; ++i)
    {
        const GString suffix = suffix_of(i);
        auto key = [&](const char* name) { return GString(name) + suffix + "="; };
        read[i].parameter = field(key("PARAMETER").c_str(), start, end);
        read[i].prompt = field(key("PROMPT").c_str(), start, end);
        read[i].value = Scaner::atof(field(key("DEFAULT").c_str(), start, end));
        read[i].lower = Scaner::atof(field(key("MIN").c_str(), start, end));
        read[i].upper = Scaner::atof(field(key("MAX").c_str(), start, end));
    }
    // The name of the first value decides whether the page is accepted.
    if (!read[0].parameter.length())
        return;
    parent_page = parent;
    page_name = GString(static_cast<const char*>(page));
    for (int i = 0; i < count; ++i)
    {
        // The order of steps matters: with MIN 10, MAX 0 and DEFAULT 20, a one-value page first
        // sorts its bounds to 0 and 10 and then limits the value to 10.
        records[i] = read[i];
        // Three values keep their bounds as read.
        if (count < LSysNumberPage::kMostValues)
            records[i].order_bounds();
        records[i].clamp_value();
    }
}

PEPage* LSysFloatParameterHandler::get_editor(CWnd* parent)
{
    // CreateParameterPage takes over the new page and deletes it on failure, so nothing is left to
    // free here. The dialog given must be the one the page's constructor uses; the same holds for
    // the kinds below.
    return CreateParameterPage(new LSysFloatPage(this, parent), IDD_LSYS_FLOAT_PAGE, parent);
}
PEPage* LSysIntParameterHandler::get_editor(CWnd* parent)
{
    return CreateParameterPage(new LSysIntPage(this, parent), IDD_LSYS_FLOAT_PAGE, parent);
}
PEPage* LSysAzimuthParameterHandler::get_editor(CWnd* parent)
{
    return CreateParameterPage(new LSysAzimuthPage(this, parent), IDD_LSYS_FLOAT_PAGE, parent);
}
PEPage* LSysFloat2ParameterHandler::get_editor(CWnd* parent)
{
    return CreateParameterPage(new LSysFloat2Page(this, parent), IDD_LSYS_FLOAT2_PAGE, parent);
}
PEPage* LSysInt2ParameterHandler::get_editor(CWnd* parent)
{
    return CreateParameterPage(new LSysInt2Page(this, parent), IDD_LSYS_FLOAT2_PAGE, parent);
}
PEPage* LSysFloat3ParameterHandler::get_editor(CWnd* parent)
{
    return CreateParameterPage(new LSysFloat3Page(this, parent), IDD_LSYS_FLOAT3_PAGE, parent);
}
PEPage* LSysInt3ParameterHandler::get_editor(CWnd* parent)
{
    return CreateParameterPage(new LSysInt3Page(this, parent), IDD_LSYS_FLOAT3_PAGE, parent);
}

void LSysFloatParameterHandler::set_data(PEPage& page)
{
    // The loop stops at the smaller of the two counts, so neither the records nor the page's
    // controls are overrun. A page of another type skips the copying and still reaches the base
    // call.
    if (auto* numbers = dynamic_cast<LSysNumberPage*>(&page))
        for (int i = 0; i < value_count() && i < numbers->count; ++i)
        {
            LSysValueRecord& record = records[i];
            // Variation can change the value through a channel's pointer, so it is limited again
            // before it is shown.
            record.clamp_value();
            numbers->prompts[i] = record.prompt.c_str();
            // Both number forms are filled, and the page's entry mode picks one. The whole form
            // drops the fraction, so 3.9 shows as 3.
            numbers->values[i] = double(record.value);
            numbers->whole[i] = int(record.value);
            numbers->names[i] = record.parameter.c_str();
        }
    GEditorHandler::set_data(page);
}

int LSysFloatParameterHandler::get_data(PEPage& page)
{
    auto* numbers = dynamic_cast<LSysNumberPage*>(&page);
    // The base's get_data is asked last, so it does not run for a foreign page or without a
    // script. A 0 means that no value was stored or written.
    if (!numbers || !script.get() || !GEditorHandler::get_data(page))
        return 0;
    for (int i = 0; i < value_count() && i < numbers->count; ++i)
    {
        LSysValueRecord& record = records[i];
        GString text;
        if (whole_numbers())
        {
            // The record takes the limited number, so the page's next display agrees with what the
            // script received.
            const int typed = record.clamp_int(numbers->whole[i]);
            record.value = float(typed);
            text = FormatPageWhole(typed);
        }
        else
        {
            // The value is limited before it is formatted: 12 typed against an upper bound of 10
            // is written as "10.000000".
            record.value = float(numbers->values[i].get());
            record.clamp_value();
            text = FormatPageNumber("%f", double(record.value));
        }
        // Each pass rewrites the script on its own, and the next one starts from the text that
        // this one stored.
        set_parameter_value(record.parameter, text, suffix_of(i));
    }
    return 1;
}

void LSysFloatParameterHandler::collect_channels(TGCollection<VariatorChannelInfo>& list)
{
    for (int i = 0; i < value_count(); ++i)
    {
        LSysValueRecord& record = records[i];
        // The channel gets the addresses of the record's fields, not copies, so a mutation shows
        // up in the record itself. The records must therefore stay in place for as long as the
        // channel is used.
        list.insert(new LSysVarFloatChannelInfo(this, record.parameter, suffix_of(i), &record.value,
                                                &record.lower, &record.upper));
    }
}

// ---- colour --------------------------------------------------------------------------------

void LSysRGBColorParameterHandler::parse(const CString& page, int& end, int& start)
{
    const GString parent = field("PARENT=", start, end);
    const GString red = field("PARAMETER_RED=", start, end);
    const GString green = field("PARAMETER_GREEN=", start, end);
    const GString blue = field("PARAMETER_BLUE=", start, end);
    const GString text = field("PROMPT=", start, end);
    const float r = Scaner::atof(field("DEFAULT_RED=", start, end));
    const float g = Scaner::atof(field("DEFAULT_GREEN=", start, end));
    const float b = Scaner::atof(field("DEFAULT_BLUE=", start, end));
    // A colour needs its three parameter names; if one is missing, the handler keeps what it had.
    if (!red.length() || !green.length() || !blue.length())
        return;
    parent_page = parent;
    page_name = GString(static_cast<const char*>(page));
    red_name = red;
    green_name = green;
    blue_name = blue;
    prompt = text;
    // The components are kept as read, even outside 0 to 1; ColorByteOf limits them when the page
    // is filled.
    color[0] = r;
    color[1] = g;
    color[2] = b;
}

PEPage* LSysRGBColorParameterHandler::get_editor(CWnd* parent)
{
    return CreateParameterPage(new LSysColorPage(this, parent), IDD_LSYS_COLOR_PAGE, parent);
}

void LSysRGBColorParameterHandler::set_data(PEPage& page)
{
    if (auto* colour = dynamic_cast<LSysColorPage*>(&page))
    {
        colour->prompt = prompt.c_str();
        colour->colour =
            RGB_Color(ColorByteOf(color[0]), ColorByteOf(color[1]), ColorByteOf(color[2]));
    }
    GEditorHandler::set_data(page);
}

int LSysRGBColorParameterHandler::get_data(PEPage& page)
{
    auto* colour = dynamic_cast<LSysColorPage*>(&page);
    if (!colour || !script.get() || !GEditorHandler::get_data(page))
        return 0;
    const RGB_Color chosen = colour->colour;
    // Dividing by 255 reverses ColorByteOf: a red byte of 51 becomes 0.2 and is written as
    // "0.200000".
    color[0] = float(chosen.red) / float(kColorByteMax);
    color[1] = float(chosen.green) / float(kColorByteMax);
    color[2] = float(chosen.blue) / float(kColorByteMax);
    // The suffixes must match the keys that parse reads, so that "_RED" leads back to
    // "DEFAULT_RED=".
    set_parameter_value(red_name, FormatPageNumber("%f", double(color[0])), "_RED");
    set_parameter_value(green_name, FormatPageNumber("%f", double(color[1])), "_GREEN");
    set_parameter_value(blue_name, FormatPageNumber("%f", double(color[2])), "_BLUE");
    return 1;
}
