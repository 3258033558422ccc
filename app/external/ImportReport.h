// What one import says when it is done, in one message: the values of the
// file that the objects could not keep (each set to what an object's own
// record reader accepts), why nothing was imported, and counts of what the
// import had to change. G3D_Importer::import_file makes one report per
// file and shows it once the objects are in the scene; the readers that
// run inside reach it as ImportReport::Current(). The checks of what the
// import made are in ImportChecks.cpp, for every importer alike: the
// points, normals and texture coordinates of every mesh class an importer
// makes, centres, keys and a projector's numbers finite and within
// kLargestValue, a placement finite, affine and its shift within it. A value
// outside is set to 0, its default or the identity and counted, as is a
// placement an object puts right itself (scene3d/module/PlacementRepairHook.h); a
// plant with such a point is not imported. The damaged-import table
// (plugins/tests/DamagedImportTests.cpp) takes a damaged file through every
// importer and checks that the saved project opens, frames and renders.
#pragma once

#include "scene3d/module/Forward.h"

#include <string>
#include <vector>

class GAnimationTrack;
class Matrix3D;
class Vector3D;

class ImportReport
{
public:
    /// The size a shadow map of a size out of range gets.
    static constexpr long kFallbackShadowMapSize = 512;
    /// The largest magnitude an imported coordinate or number keeps. Every
    /// record writes and reads such numbers back, a view frames points out
    /// to some 4e15 from the origin (beyond it the planes of a perspective
    /// view lose their directions), and what is left lets a placement move
    /// and scale them.
    static constexpr double kLargestValue = 1e12;

    /// While it lives, the report is its thread's current one. The file's
    /// name (without its folder) is the subject of lines that name none.
    explicit ImportReport(const std::string& file = std::string());
    ~ImportReport();
    ImportReport(const ImportReport&) = delete;
    ImportReport& operator=(const ImportReport&) = delete;

    /// The innermost report living on this thread; without one, a report
    /// of the thread's own that is never shown.
    static ImportReport& Current();

    // --- what the import says -------------------------------------------------------------

    /// "<subject> had N values out of range; they were set to <set_to>."
    /// Counts of one subject and replacement add up into one line.
    void out_of_range(long count, const std::string& set_to, const std::string& subject = {});
    /// "<subject> had N values out of range; they were left out." (a key
    /// refused whole).
    void left_out(long count, const std::string& subject = {});
    /// "Nothing was imported because <reason>." ("the file is empty").
    void nothing_imported(const std::string& reason);
    /// "N <many>." ("polygons were triangulated by a fallback"), "1 <one>."
    /// for one; counts of one text add up, nothing is said for 0.
    void counted(long count, const std::string& one, const std::string& many);

    // --- values taken from a file or a host -----------------------------------------------
    // Each returns the value when it is finite and in range, else the
    // replacement, counted under the subject (the file when empty).

    double within(double value, double low, double high, double set_to,
                  const std::string& subject = {});
    long within(long value, long low, long high, long set_to, const std::string& subject = {});
    /// Each coordinate that is not finite or lies beyond kLargestValue
    /// becomes 0.
    Vector3D coordinates(const Vector3D& value, const std::string& subject = {});
    /// Whether every coordinate is finite and within kLargestValue.
    static bool Kept(const Vector3D& value);
    /// The subject of an object's lines: its label in quotes, or empty
    /// (the file's).
    static std::string SubjectOf(const G3D_Object& object);
    /// Each coordinate outside [-limit, limit] or not finite becomes 0.
    Vector3D within(const Vector3D& value, double limit, const std::string& subject = {});
    /// A matrix with a number that is not finite, whose first three columns
    /// are too short or too long to place an object (a degenerate one), or
    /// whose shift goes beyond kLargestValue, becomes `set_to`, named
    /// `set_text` ("the identity").
    Matrix3D placement(const Matrix3D& value, const Matrix3D& set_to, const std::string& set_text,
                       const std::string& subject = {});
    /// Whether the matrix places an object (the test of placement).
    static bool Places(const Matrix3D& value);

    /// Puts right, counting them, the values of an imported object and its
    /// children that the program does not keep: points (of every mesh an
    /// importer makes), normals, centres, keys and projector values that
    /// are not finite or lie beyond kLargestValue, keys of placements that
    /// place nothing, shadow maps beyond the size their reader reads.
    /// G3D_Importer::import_file checks what import_objects gave. While a
    /// report is current, a placement an object puts right as it is set is
    /// counted too (PlacementRepairHook).
    void check(G3D_Object& object);
    void check(const G3D_Object_List& objects);

    // --- the text -----------------------------------------------------------------------

    /// The values replaced so far.
    long values_out_of_range() const;
    bool empty() const { return m_lines.empty(); }
    /// The lines, one a line, or empty when there is nothing to say.
    std::string text() const;
    /// Shows the text in one message box, a warning (an information when
    /// it holds only counts), when there is something to say; once.
    void show();

private:
    /// The thread's report of no import, which is never current.
    struct Spare
    {
    };
    explicit ImportReport(Spare);

    enum Kind
    {
        OutOfRange,
        LeftOut,
        Nothing,
        Count
    };
    struct Line
    {
        Kind kind;
        std::string subject, set_to, one;
        long count = 0;
    };
    Line& line(Kind kind, const std::string& subject, const std::string& set_to,
               const std::string& one);
    const std::string& subject_or_file(const std::string& subject) const;
    void check_keys(GAnimationTrack& track, const std::string& subject);
    /// The points of the meshes importers make: 3DS-style, polygon and
    /// bilinear meshes.
    void check_meshes(G3D_Object& object, const std::string& subject);
    void check_projector(Projector_Manager& projector, const std::string& subject);

    std::string m_file;
    std::vector<Line> m_lines;
    bool m_shown = false;
    ImportReport* m_outer = nullptr;
};
