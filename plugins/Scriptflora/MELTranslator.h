// The MEL script writer: the translator the MEL commands drive. It keeps
// the script in five text blocks that grow by appending and writes them in
// one go at the end:
//
//   declarations  "//Declarations//", the material procedure, the source
//                 lines of procedure files, then one escaped string
//                 variable $mrvStrN per string of the source
//   body          section curves, leaves, procedure calls, lofts and path
//                 curves, "//new branch//" and "//end branch//" around each
//                 branch, then the selection of the lofts and their group
//   connections   what drives sections and leaves along the path curves
//   parents       the parent lines of sections and branch curves
//
// Every name the script gives starts with the object's name g: gS<branch>
// path curves, gs<branch>_<point> sections, gb<branch> lofts, gl<n>_<point>
// leaves, g_pl<n>_<point> procedural leaves and the group gS. A branch's
// points are relative to the point where it leaves its parent.
//
// `MELTranslator` with `MELBranchState` (a branch's segment, frame, point count, materials and its
// open path-curve and loft commands, moved onto the stack at "[" and back at "]") writes the script
// in four blocks; `tests/mel_checker.py` reads the scripts back in place of Maya.
#pragma once

#include "base/GString.h"
#include "math/Vector3D.h"
#include "plugins/Grammarcore/Translator.h"
#include "scene3d/viewbase/RenderingProgress.h"

#include <initializer_list>
#include <string>
#include <string_view>
#include <unordered_set>

/// The walking state of one branch.
class MELBranchState : public TranslatorStackData
{
public:
    Vector3D segment_start;
    Vector3D segment_end;
    /// Heading, side (tape width) and the vector whose length is the
    /// section radius and which is the up vector of leaves.
    Axis frame;
    /// Index of the newest control point of the branch's path curve.
    int point_count = 0;
    /// 0 is the trunk.
    int branch_number = 0;
    /// String-table indices of the shading group and its file, or -1.
    int material_resource = -1;
    int material_file = -1;
    GString curve_name;
    GString curve_command;
    GString loft_name;
    GString loft_command;
    GString last_section;
};

class MELTranslator : public LSystemTranslator
{
public:
    explicit MELTranslator(Grammar* grammar = nullptr);

    void start_branch() override;
    /// An unmatched "]" is ignored.
    void end_branch() override;

    /// The translator of a MEL command, or null.
    static MELTranslator* Writing(LSystemTranslator* translator);

    // Names (each computed from the current state).
    GString section_name() const;
    /// The current branch's path curve; kept as its curve name.
    const GString& path_curve_name();
    /// The path curve of the branch on top of the stack; empty for none.
    GString parent_curve_name() const;
    /// The current branch's loft; kept as its loft name.
    GString make_loft_name();
    /// The name of a new leaf (procedural leaf): the branch counter and
    /// the point count, and where a leaf already took that name (a leaf
    /// written after a branch that stood at the same point) "_" and a
    /// number, so that no leaf is made of another's curves.
    GString take_leaf_name();
    GString take_procedural_leaf_name();

    /// Adds the segment end (and for a new trunk curve its start) to the
    /// path curve, relative to the branch origin.
    void append_curve_point();
    /// The material call of the current materials, when both are strings.
    void material_call();
    /// Closes the branch's loft and path curve into the body.
    void flush_branch();
    void add_loft_to_selection();
    /// JUMP: the open loft goes into the body, the next surface starts a
    /// new loft.
    void close_loft_at_jump();

    /// The string the value names in the source's table, or null.
    const GString* string_at(float value) const;
    /// The script variable that holds string i of the table.
    static GString StringVariable(int index);
    /// The text as the inside of a MEL string literal.
    static GString Escaped(const GString& text);
    /// Letters, digits and '_', not starting with a digit.
    static bool IsIdentifier(const GString& text);
    /// The number format of the script: "%f" without trailing zeros.
    static void AppendNumber(GString& out, double value);
    /// " x y z ", and " a ".
    static GString V(const Vector3D& v);
    static GString N(double value);
    static void AppendV(GString& out, const Vector3D& v);
    /// Appends the texts in order, making no strings in between.
    static void Append(GString& out, std::initializer_list<std::string_view> texts);
    static void AppendWhole(GString& out, long value);
    /// Appends "<curve>.controlPoints[<index>] ".
    static void AppendControlPoint(GString& out, const GString& curve, long index);
    /// g, the tag and the numbers, the second after "_": gs3_2.
    GString name_of(const char* tag, long a) const;
    GString name_of(const char* tag, long a, long b) const;

    /// Hangs a leaf object on the newest point of the path curve (parent,
    /// position and a tangent constraint aiming along `aim`); a leaf
    /// before the trunk's first point has no curve and stays unattached.
    void attach_leaf(const GString& leaf, const Vector3D& aim);

    /// Appends the source line of a procedure file once.
    void source_file(const GString& file);
    /// Warns once per script that the name is no procedure name.
    void refuse_procedure(const GString& name);

    /// Flushes the trunk and closes the body and the declarations; the
    /// script is then the declarations, body, connections and parents.
    void finish_script();
    /// Writes the script to the object's ".mel" file where the settings'
    /// redirection puts it; an existing file is replaced only when the save
    /// box is confirmed. False with the message in `failure` when the file
    /// could not be written; true otherwise, also when the box was
    /// cancelled.
    bool write_file(GString& failure);
    /// Where the script of the object goes.
    GString output_path() const;
    /// The object's name g.
    const GString& object_name() const;

    GString body;
    int branch_counter = 0;
    MELBranchState state;
    GString selection{"select -r "};
    GString connections;
    GString parents;
    GString declarations;
    /// The branch comment lines are written.
    bool branch_comments = true;

    G_DECLARE_META()

private:
    MELBranchState* top() const;
    GString unique_leaf(const GString& name);

    bool m_procedureRefused = false;
    std::unordered_set<std::string> m_leaves;
};
