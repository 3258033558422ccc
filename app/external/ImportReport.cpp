/*
 * Gathers what an import has to say into counted lines and puts them out as sentences in one
 * message box. Constructing a report makes it the thread's current one and its destructor brings
 * back the one before, so nested reports behave as a stack. The range checks hand back a value
 * either way and send each replacement through out_of_range. Everything added ends in line, where
 * equal entries merge, and text writes them in the order they were first added.
 */
#include "app/external/ImportReport.h"

#include "gui/dialogs/MsgBox.h"
#include "math/Matrix3D.h"
#include "math/Vector3D.h"
#include "scene3d/G3D_Object.h"
#include "scene3d/module/PlacementRepairHook.h"

#include <cmath>
#include <cstdio>
#include <filesystem>

namespace
{
thread_local ImportReport* gCurrent = nullptr;

/// The shortest and longest column a placement keeps: shorter ones leave
/// no direction to turn, longer ones no room for a point to move in.
constexpr double kShortestColumn = 1e-9, kLongestColumn = 1e12;
/// Columns closer to one plane than this (their volume against the
/// product of their lengths) make a flat object that has no normal.
constexpr double kFlattest = 1e-12;

/// The message box flags: a warning, or an information, with OK.
constexpr unsigned long kReportWarning = 0, kReportInformation = 2;

std::string Number(double value)
{
    // %g keeps six significant digits, so 1234567 reads 1.23457e+06; sign and exponent included,
    // such a text stays well below 32 characters.
    char text[32];
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}

/// A placement an object put right as it was set counts as a value of the
/// import that runs on this thread.
void CountRepairedPlacement(G3D_Object& object)
{
    ImportReport::Current().out_of_range(1, "the nearest placement",
                                         ImportReport::SubjectOf(object));
}

struct RepairsCounted
{
    // Installs the hook during static initialisation, so no importer has to. On a thread without a
    // living report the count goes to the spare one and is dropped.
    RepairsCounted() { PlacementRepairHook::Install(&CountRepairedPlacement); }
} gRepairsCounted;

} // namespace

bool ImportReport::Places(const Matrix3D& m)
{
    if (!m.isPlacement())
        return false;
    const Vector3D c0(m.elem(0, 0), m.elem(1, 0), m.elem(2, 0));
    const Vector3D c1(m.elem(0, 1), m.elem(1, 1), m.elem(2, 1));
    const Vector3D c2(m.elem(0, 2), m.elem(1, 2), m.elem(2, 2));
    const double l0 = c0.length(), l1 = c1.length(), l2 = c2.length();
    // Written as a negated range so that a NaN length, for which both comparisons are false, is
    // refused too.
    for (double l : {l0, l1, l2})
        if (!(l >= kShortestColumn && l <= kLongestColumn))
            return false;
    // Measuring the volume against the lengths makes the test independent of scale: perpendicular
    // columns of length 1e-6 give 1e-18 against a bound of 1e-30 and pass, while two equal columns
    // give about 0 and fail.
    const double volume = std::fabs((c0 * c1) & c2);
    return volume > kFlattest * l0 * l1 * l2 && Kept(m.get_shift());
}

std::string ImportReport::SubjectOf(const G3D_Object& object)
{
    const char* label = object.get_label();
    return label && *label ? std::string("\"") + label + "\"" : std::string();
}

bool ImportReport::Kept(const Vector3D& v)
{
    for (double c : {v.x, v.y, v.z})
        if (!(std::fabs(c) <= kLargestValue))
            return false;
    return true;
}

ImportReport::ImportReport(const std::string& file) : m_outer(gCurrent)
{
    if (!file.empty())
        m_file = std::filesystem::path(file).filename().string();
    gCurrent = this;
}

ImportReport::~ImportReport()
{
    // Reports have to end in the reverse order of their start, because each puts back the one it
    // found when it began.
    if (gCurrent == this)
        gCurrent = m_outer;
}

// Leaves gCurrent alone, so that making the spare report does not turn it into the current one.
ImportReport::ImportReport(Spare) {}

ImportReport& ImportReport::Current()
{
    if (gCurrent)
        return *gCurrent;
    // Nobody shows it; it must not grow without end either.
    thread_local ImportReport spare{Spare{}};
    // Emptied at each call, so lines added to the spare report last only until the next Current()
    // that falls back on it.
    spare.m_lines.clear();
    return spare;
}

const std::string& ImportReport::subject_or_file(const std::string& subject) const
{
    static const std::string kTheFile = "The file";
    if (!subject.empty())
        return subject;
    return m_file.empty() ? kTheFile : m_file;
}

ImportReport::Line& ImportReport::line(Kind kind, const std::string& subject,
                                       const std::string& set_to, const std::string& one)
{
    for (Line& l : m_lines)
        if (l.kind == kind && l.subject == subject && l.set_to == set_to && l.one == one)
            return l;
    // The reference holds only until another line is added, as the vector may move its elements.
    return m_lines.emplace_back(Line{kind, subject, set_to, one, 0});
}

void ImportReport::out_of_range(long count, const std::string& set_to, const std::string& subject)
{
    if (count > 0)
        line(OutOfRange, subject_or_file(subject), set_to, {}).count += count;
}

void ImportReport::left_out(long count, const std::string& subject)
{
    if (count > 0)
        line(LeftOut, subject_or_file(subject), {}, {}).count += count;
}

void ImportReport::nothing_imported(const std::string& reason)
{
    // The reason goes into set_to and the count stays 0, so repeating a reason adds no second
    // line.
    line(Nothing, {}, reason, {});
}

void ImportReport::counted(long count, const std::string& one, const std::string& many)
{
    // The plural is stored in set_to and the singular in one, which is where text looks for them.
    if (count > 0)
        line(Count, {}, many, one).count += count;
}

double ImportReport::within(double value, double low, double high, double set_to,
                            const std::string& subject)
{
    if (std::isfinite(value) && value >= low && value <= high)
        return value;
    out_of_range(1, Number(set_to), subject);
    return set_to;
}

long ImportReport::within(long value, long low, long high, long set_to, const std::string& subject)
{
    if (value >= low && value <= high)
        return value;
    out_of_range(1, std::to_string(set_to), subject);
    return set_to;
}

Vector3D ImportReport::coordinates(const Vector3D& value, const std::string& subject)
{
    return within(value, kLargestValue, subject);
}

Vector3D ImportReport::within(const Vector3D& value, double limit, const std::string& subject)
{
    Vector3D kept = value;
    // Coordinates are judged one by one: with a limit of 10, (20, 5, NaN) becomes (0, 5, 0) and
    // counts as two values.
    for (double* c : {&kept.x, &kept.y, &kept.z})
        *c = within(*c, -limit, limit, 0.0, subject);
    return kept;
}

Matrix3D ImportReport::placement(const Matrix3D& value, const Matrix3D& set_to,
                                 const std::string& set_text, const std::string& subject)
{
    if (Places(value))
        return value;
    out_of_range(1, set_text, subject);
    return set_to;
}

long ImportReport::values_out_of_range() const
{
    long n = 0;
    for (const Line& l : m_lines)
        if (l.kind == OutOfRange || l.kind == LeftOut)
            n += l.count;
    return n;
}

std::string ImportReport::text() const
{
    std::string text;
    for (const Line& l : m_lines)
    {
        if (!text.empty())
            text += '\n';
        const std::string n = std::to_string(l.count);
        switch (l.kind)
        {
        case OutOfRange:
            text += l.count == 1
                        ? l.subject + " had 1 value out of range; it was set to " + l.set_to + "."
                        : l.subject + " had " + n + " values out of range; they were set to " +
                              l.set_to + ".";
            break;
        case LeftOut:
            text += l.count == 1
                        ? l.subject + " had 1 value out of range; it was left out."
                        : l.subject + " had " + n + " values out of range; they were left out.";
            break;
        case Nothing:
            text += "Nothing was imported because " + l.set_to + ".";
            break;
        case Count:
            text += n + " " + (l.count == 1 ? l.one : l.set_to) + ".";
            break;
        }
    }
    return text;
}

void ImportReport::show()
{
    // m_shown is set only once there are lines, so a call on an empty report does not use up the
    // one showing.
    if (m_shown || m_lines.empty())
        return;
    m_shown = true;
    bool counts = true;
    for (const Line& l : m_lines)
        counts = counts && l.kind == Count;
    MsgBox::message_box(text().c_str(), counts ? kReportInformation : kReportWarning);
}
