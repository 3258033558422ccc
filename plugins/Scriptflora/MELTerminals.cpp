// The fourteen MEL commands and their registration for MELGrammar.
#include "plugins/Scriptflora/MELTerminals.h"

#include "plugins/Scriptflora/MELGrammar.h"
#include "plugins/Scriptflora/MELTranslator.h"
#include "plugins/Scriptflora/ScriptfloraModule.h"

#include "math/Math.h"
#include "math/VectorAxis.h"
#include "plugins/Grammarcore/Grammar.h"
#include "plugins/Grammarcore/Values.h"
#include "scene3d/vegetation/GrowthFrame.h"

/// The meta-class of a command: its type name and its registered name.
#define MEL_IMPLEMENT_COMMAND(Class, Base, typeName, className)                                    \
    GRAMMAR_IMPLEMENT_TERMINAL(Class, Base, &g_hScriptfloraModule, typeName, className)

// The registered name carries the MEL:: prefix while the type name does not. TAPE names
// StumpTerminal as its base here, matching its C++ base; the others derive straight from Command.
MEL_IMPLEMENT_COMMAND(MEL::AxisTerminal, Command, "AxisTerminal", "MEL::AxisTerminal")
MEL_IMPLEMENT_COMMAND(MEL::StumpTerminal, Command, "StumpTerminal", "MEL::StumpTerminal")
MEL_IMPLEMENT_COMMAND(MEL::MaterialTerminal, Command, "MaterialTerminal", "MEL::MaterialTerminal")
MEL_IMPLEMENT_COMMAND(MEL::LeafTerminal, Command, "LeafTerminal", "MEL::LeafTerminal")
MEL_IMPLEMENT_COMMAND(MEL::FillTerminal, Command, "FillTerminal", "MEL::FillTerminal")
MEL_IMPLEMENT_COMMAND(MEL::LineTerminal, Command, "LineTerminal", "MEL::LineTerminal")
MEL_IMPLEMENT_COMMAND(MEL::TapeTerminal, StumpTerminal, "TapeTerminal", "MEL::TapeTerminal")
MEL_IMPLEMENT_COMMAND(MEL::ProcLeafTerminal, Command, "ProcLeafTerminal", "MEL::ProcLeafTerminal")
MEL_IMPLEMENT_COMMAND(MEL::JumpTerminal, Command, "JumpTerminal", "MEL::JumpTerminal")
MEL_IMPLEMENT_COMMAND(MEL::BackMaterialTerminal, Command, "BackMaterialTerminal",
                      "MEL::BackMaterialTerminal")
MEL_IMPLEMENT_COMMAND(MEL::Force, Command, "ForceTerminal", "MEL::Force")
MEL_IMPLEMENT_COMMAND(MEL::Pos, Command, "PosTerminal", "MEL::Pos")
MEL_IMPLEMENT_COMMAND(MEL::LightQuery, Command, "LightQueryTerminal", "MEL::LightQuery")
MEL_IMPLEMENT_COMMAND(MEL::FunctionPlot, Command, "FunctionPlotTerminal", "MEL::FunctionPlot")

namespace
{
/// Below it POS is already at the point.
constexpr double kMelSamePoint = 1e-12;
/// FILL's default angle, pi/3 as a single-precision number.
constexpr float kMelFillAngle = 1.0471976f;
/// What LIGHT's and PLOT's values read.
constexpr float kMelLightValue = 1.0f;
constexpr float kMelPlotValue = 0.0f;
/// The points a leaf curve is written with, from base to tip.
constexpr int kMelLeafCurvePoints = 5;
/// The shading precision of leaf lofts.
constexpr int kMelLeafPrecision = 4;

// Drops the fraction of a parameter, since grammar values are floats while field kinds, axis
// choices and string indices are whole numbers.
int MelWhole(float value)
{
    return int(LSys::Truncate(value));
}

/// The five points of a leaf curve from the base (0, 0, 0) to the tip.
GString LeafCurve(const GString& name, const Vector3D& tip, const Vector3D& start,
                  const Vector3D& end)
{
    GString line = "curve -n " + name;
    // Dividing by the number of points less one makes both ends exact: t runs 0, 0.25, 0.5, 0.75,
    // 1, so the last point falls on the tip.
    for (int i = 0; i < kMelLeafCurvePoints; ++i)
    {
        const double t = double(i) / (kMelLeafCurvePoints - 1);
        // Each coordinate is its own spline from 0 to the tip, with start and end as the tangents
        // there. The curve is thus relative to the leaf's base; its place on the branch comes from
        // attach_leaf.
        const Vector3D p(Math::HermitSpline(0, tip.x, start.x, end.x, t),
                         Math::HermitSpline(0, tip.y, start.y, end.y, t),
                         Math::HermitSpline(0, tip.z, start.z, end.z, t));
        line += " -p " + MELTranslator::V(p);
    }
    return line + ";\n";
}

/// The segment end moves by the step; the point joins the path curve.
void MelAdvance(MELTranslator& run, const Vector3D& step)
{
    // The old end must become the start before the end moves. Callers raise point_count first, so
    // that the count and the points of the path curve advance together.
    MELBranchState& s = run.state;
    s.segment_start = s.segment_end;
    s.segment_end = s.segment_start + step;
    run.append_curve_point();
}
} // namespace

// For valueAt, which is handed no translator: it goes through the grammar's own. Commands being
// pumped through use the translator they are given instead.
MELTranslator* MEL::Command::writing() const
{
    return grammar ? MELTranslator::Writing(grammar->translator) : nullptr;
}

// The order of the list fixes the slot numbers, and pumpThrough reads its parameters by those
// numbers. Inserting a parameter in the middle shifts the later ones, so the reads must change
// with it.
void MEL::Command::declare(Grammar* g, std::initializer_list<Parameter> parameters)
{
    Terminal::initialize(g);
    for (const Parameter& p : parameters)
        newSlot(GString(p.name), p.value);
}

// ---- AXIS, FORCE, POS ----------------------------------------------------------------------

void MEL::AxisTerminal::initialize(Grammar* g)
{
    declare(g,
            {{"scaleX", 1}, {"scaleY", 1}, {"scaleZ", 1}, {"rotX", 0}, {"rotY", 0}, {"rotZ", 0}});
}

// Changes only the frame of the current branch: no point is added and the position stays, so the
// turn and scale show in the segments, sections and leaves that follow.
void MEL::AxisTerminal::pumpThrough(Symbol* symbol, LSystemTranslator* translator)
{
    MELTranslator* run = MELTranslator::Writing(translator);
    if (!run)
        return;
    // Slots 0 to 2 are the scale and 3 to 5 the rotation. The defaults 1, 1, 1 and 0, 0, 0 ask for
    // no scaling and no turn.
    GrowthFrame::TurnAndScale(run->state.frame,
                              Vector3D(symbol->valueAt(0), symbol->valueAt(1), symbol->valueAt(2)),
                              Vector3D(symbol->valueAt(3), symbol->valueAt(4), symbol->valueAt(5)));
}

void MEL::Force::initialize(Grammar* g)
{
    declare(
        g, {{"fieldType", 0}, {"dirX", 0}, {"dirY", 0}, {"dirZ", 0}, {"strength", 0}, {"axis", 0}});
}

// Bends the frame toward a field without moving the branch or writing script text; the next
// segment takes the new direction.
void MEL::Force::pumpThrough(Symbol* symbol, LSystemTranslator* translator)
{
    MELTranslator* run = MELTranslator::Writing(translator);
    if (!run)
        return;
    MELBranchState& s = run->state;
    const int field = MelWhole(symbol->valueAt(0));
    const Vector3D direction(symbol->valueAt(1), symbol->valueAt(2), symbol->valueAt(3));
    const double strength = symbol->valueAt(4);
    const int reference = MelWhole(symbol->valueAt(5));
    // Has to precede the call below, which evaluates the field at segment_start: the field is
    // wanted at the current end of the branch, not where the last segment began.
    s.segment_start = s.segment_end;
    GrowthFrame::BendToward(s.frame,
                            GrowthFrame::FieldAt(field, direction, strength, s.segment_start),
                            strength, reference);
}

void MEL::Pos::initialize(Grammar* g)
{
    declare(g, {{"x", 0}, {"y", 0}, {"z", 0}});
}

// Moves the position without drawing. Neither point_count nor the path curve changes, so the two
// stay in step.
void MEL::Pos::pumpThrough(Symbol* symbol, LSystemTranslator* translator)
{
    MELTranslator* run = MELTranslator::Writing(translator);
    if (!run)
        return;
    MELBranchState& s = run->state;
    s.segment_start = s.segment_end;
    const double z = symbol->valueAt(2), y = symbol->valueAt(1), x = symbol->valueAt(0);
    const Vector3D to(x, y, z);
    // Both ends are set to the target, which leaves a segment of no length there. A target nearer
    // than 1e-12 leaves the position untouched.
    if ((to - s.segment_end).length() >= kMelSamePoint)
        s.segment_start = s.segment_end = to;
}

// Reads the live position of the script being written, not the parameters: index 0, 1 or 2 gives
// x, y or z. Another index, or no script being written, gives 0.
float MEL::Pos::valueAt(long index)
{
    const MELTranslator* run = writing();
    if (!run || index < 0 || index > 2)
        return 0;
    const Vector3D& at = run->state.segment_end;
    return float(AxisValue(at, int(index)));
}

// ---- STUMP, TAPE, JUMP ---------------------------------------------------------------------

void MEL::StumpTerminal::initialize(Grammar* g)
{
    declare(g, {{"length", 1}, {"tension", 1}, {"twoSided", 0}});
}

// Adds one segment and its section to the loft. TAPE inherits this whole sequence and replaces
// only make_section, so the order of steps here binds both commands.
void MEL::StumpTerminal::pumpThrough(Symbol* symbol, LSystemTranslator* translator)
{
    MELTranslator* run = MELTranslator::Writing(translator);
    if (!run)
        return;
    const float length = symbol->valueAt(0);
    MELBranchState& s = run->state;
    // A branch without a section yet needs one at its starting point too, or the loft would have
    // nothing to span. The first STUMP therefore writes two sections, at counts 0 and 1 on a fresh
    // branch, and each later one writes a single section.
    if (s.last_section.isEmpty() || s.point_count == 0)
    {
        // The command is only begun here. It stays in the branch state while make_section appends
        // section names, so that one loft runs through the whole chain of segments.
        s.loft_command = "loft -n " + run->make_loft_name();
        make_section(*run);
        connect_section(*run);
    }
    s.segment_start = s.segment_end;
    // The step is the frame's x axis times the length, so the frame's scale counts: an x axis 2
    // units long and a length of 3 move the end by 6.
    s.segment_end = s.segment_start + s.frame.x * double(length);
    // The count rises before the new section is made and tied, because connect_section uses it as
    // the control point number. The curve point is appended before connect_section refers to it.
    ++s.point_count;
    make_section(*run);
    run->append_curve_point();
    connect_section(*run);
}

// Writes a circle round the local x axis at the origin; connect_section later brings it to its
// place on the path. The radius is the length of the frame's z axis, so scaling z thickens or
// thins the branch.
void MEL::StumpTerminal::make_section(MELTranslator& run)
{
    MELBranchState& s = run.state;
    const GString section = run.section_name();
    // A section that is already the last one is not created twice, but its name still joins the
    // loft. This lets a new loft begin with an existing section.
    if (section != s.last_section)
    {
        run.body += "circle -c 0 0 0  -nr 1 0 0  -r ";
        MELTranslator::AppendNumber(run.body, s.frame.z.length());
        MELTranslator::Append(run.body, {"  -n ", section.str(), ";\n"});
    }
    MELTranslator::Append(s.loft_command, {" ", section.str()});
    s.last_section = section;
}

// Drives the section by the path curve: the control point numbered point_count supplies its
// translation and the tangent constraint its direction. Editing the curve in Maya thus carries the
// sections along.
void MEL::StumpTerminal::connect_section(MELTranslator& run)
{
    const GString section = run.section_name();
    const GString& curve = run.path_curve_name();
    run.connections += "connectAttr -f ";
    MELTranslator::AppendControlPoint(run.connections, curve, run.state.point_count);
    MELTranslator::Append(run.connections, {section.str(), ".translate;\ntangentConstraint ",
                                            curve.str(), " ", section.str(), ";\n"});
    // Kept in a separate text from the connections. In MEL's parent command the last name is the
    // parent, so the section goes under the curve.
    MELTranslator::Append(run.parents, {"parent -r ", section.str(), " ", curve.str(), ";\n"});
}

// Replaces the circle by an open cubic curve of five points across the frame's y axis. It keeps
// the naming and loft bookkeeping of the STUMP version, on which the shared pumpThrough relies.
void MEL::TapeTerminal::make_section(MELTranslator& run)
{
    MELBranchState& s = run.state;
    const GString section = run.section_name();
    if (section != s.last_section)
    {
        // The x part is written as 0 to keep the section flat across the local x axis, like the
        // circle. With y = (0, 2, 0) the points lie at -2, -1, 0, 1 and 2, so the tape is twice as
        // wide as the axis is long.
        const Vector3D& w = s.frame.y;
        GString line = "curve -d 3";
        for (const double k : {-1.0, -0.5, 0.0, 0.5, 1.0})
            line += " -p " + MELTranslator::V(Vector3D(0, w.y * k, w.z * k));
        run.body += line + " -n " + section + ";\n";
    }
    s.loft_command += " " + section;
    s.last_section = section;
}

void MEL::JumpTerminal::initialize(Grammar* g)
{
    declare(g, {{"length", 1}});
}

// Moves along the frame's x axis as STUMP does, but makes no section, which leaves a gap in the
// surface while the path curve runs on.
void MEL::JumpTerminal::pumpThrough(Symbol* symbol, LSystemTranslator* translator)
{
    MELTranslator* run = MELTranslator::Writing(translator);
    if (!run)
        return;
    MELBranchState& s = run->state;
    const float length = symbol->valueAt(0);
    s.segment_start = s.segment_end;
    s.segment_end += s.frame.x * double(length);
    // The loft is closed while point_count still stands at the point before the jump. Only then
    // does the count rise, together with the new curve point.
    run->close_loft_at_jump();
    ++s.point_count;
    run->append_curve_point();
}

// ---- leaves --------------------------------------------------------------------------------

void MEL::LeafTerminal::initialize(Grammar* g)
{
    declare(g, {{"Tz", 0},
                {"Tx", 1},
                {"Vox", 1},
                {"Voz", 1},
                {"Vtx", 1},
                {"Vtz", 1},
                {"Wox", 1},
                {"Woy", 1},
                {"Woz", 1},
                {"Wtx", 1},
                {"Wty", -1},
                {"Wtz", 1}});
}

// Builds a leaf as a loft over three curves that share base and tip: left edge, midrib and right
// edge. The shape is given in the frame's axes, so it turns and scales with the branch.
void MEL::LeafTerminal::pumpThrough(Symbol* symbol, LSystemTranslator* translator)
{
    MELTranslator* run = MELTranslator::Writing(translator);
    if (!run)
        return;
    MELBranchState& s = run->state;
    float v[12];
    for (long i = 0; i < 12; ++i)
        v[i] = symbol->valueAt(i);
    const float tz = v[0], tx = v[1], vox = v[2], voz = v[3], vtx = v[4], vtz = v[5], wox = v[6],
                woy = v[7], woz = v[8], wtx = v[9], wty = v[10], wtz = v[11];
    // Counts the curve point that MelAdvance appends at the end; without it the next STUMP would
    // tie its section to the wrong control point.
    ++s.point_count;
    const GString leaf = run->take_leaf_name();
    const Axis& f = s.frame;
    // The second component is 0 here and in the midrib's tangents, so the midrib stays in the
    // plane of the frame's x and z axes.
    const Vector3D tip = f.Vector(tx, 0, tz);
    // The edges differ only in the sign of the y parts. By default the left one leaves the base
    // with y +1 and reaches the tip with y -1, and the right one does the opposite, which makes
    // the blade bulge on both sides.
    run->body += LeafCurve(leaf + "L ", tip, f.Vector(wox, woy, woz), f.Vector(wtx, wty, wtz));
    run->body += LeafCurve(leaf + "M ", tip, f.Vector(vox, 0, voz), f.Vector(vtx, 0, vtz));
    run->body += LeafCurve(leaf + "R ", tip, f.Vector(wox, -woy, woz), f.Vector(wtx, -wty, wtz));
    // The edges become children of the midrib, the last name in the command, so attaching the
    // midrib alone moves all three.
    run->connections += "parent -r " + leaf + "L " + leaf + "R " + leaf + "M;\n";
    run->attach_leaf(leaf + "M", tip);
    // Lofting goes through the curves in the order given, so the midrib has to stand between the
    // edges.
    run->body += "loft -n " + leaf + " " + leaf + "L " + leaf + "M " + leaf + "R ;\n";
    run->body += "setAttr \"" + leaf + ".curvePrecisionShaded\"" +
                 GString::Format(" %d;\n", kMelLeafPrecision);
    run->material_call();
    run->selection += " " + leaf;
    // The leaf's tip becomes the new end of the branch, and a command that follows starts from
    // there.
    MelAdvance(*run, tip);
}

void MEL::ProcLeafTerminal::initialize(Grammar* g)
{
    declare(g, {{"name", -1}, {"file", -1}});
}

// Leaves the leaf's shape to a MEL procedure named in the source, and passes it a node name and
// two axes of the frame.
void MEL::ProcLeafTerminal::pumpThrough(Symbol* symbol, LSystemTranslator* translator)
{
    MELTranslator* run = MELTranslator::Writing(translator);
    if (!run)
        return;
    // A name that cannot be found in the string table ends the command before anything is counted,
    // named or written.
    const GString* procedure = run->string_at(symbol->valueAt(0));
    if (!procedure)
        return;
    if (!MELTranslator::IsIdentifier(*procedure))
    {
        // A call of it would run whatever the name holds.
        run->refuse_procedure(*procedure);
        return;
    }
    // The file is optional. It is looked up only after the procedure's name has been accepted, so
    // a refused call does not bring in its file.
    if (const GString* file = run->string_at(symbol->valueAt(1)))
        run->source_file(*file);
    MELBranchState& s = run->state;
    ++s.point_count;
    const GString leaf = run->take_procedural_leaf_name();
    const Vector3D& x = s.frame.x;
    const Vector3D& y = s.frame.y;
    // The procedure receives the leaf's name in quotes, then six numbers: x, y and z of the
    // frame's x axis, followed by those of its y axis.
    GString call = *procedure + "(\"" + leaf + "\"";
    for (const double n : {x.x, x.y, x.z, y.x, y.y, y.z})
        call += "," + MELTranslator::N(n);
    run->body += call + ");\n";
    run->attach_leaf(leaf, x);
    run->material_call();
    // The branch advances by one whole x axis, whatever size of leaf the procedure makes, since
    // that size is not known here.
    MelAdvance(*run, x);
}

// ---- materials and the commands without a MEL form ------------------------------------------

void MEL::MaterialTerminal::initialize(Grammar* g)
{
    declare(g, {{"reserved space for name index", 0}, {"file", 0}, {"resource", 0}});
}

// Only stores the choice in the branch state, so it affects the material calls made after it and
// writes no text itself.
void MEL::MaterialTerminal::pumpThrough(Symbol* symbol, LSystemTranslator* translator)
{
    MELTranslator* run = MELTranslator::Writing(translator);
    if (!run)
        return;
    const float file = symbol->valueAt(1), resource = symbol->valueAt(2);
    // The string is looked up to test the index, but the index is what is kept. -1 marks a value
    // without a string, so such a command also clears an earlier material.
    run->state.material_resource = run->string_at(resource) ? MelWhole(resource) : -1;
    run->state.material_file = run->string_at(file) ? MelWhole(file) : -1;
}

void MEL::BackMaterialTerminal::initialize(Grammar* g)
{
    declare(g, {{"file", 0}, {"resource", 0}});
}

// Accepts the command and leaves the branch state as it was; the front material set by MATERIAL
// stays in force.
void MEL::BackMaterialTerminal::pumpThrough(Symbol*, LSystemTranslator*) {}

void MEL::FillTerminal::initialize(Grammar* g)
{
    declare(g, {{"length", 1},
                {"fillType", 1},
                {"density", 10},
                {"seed", 0},
                {"tension", 1},
                {"angle", kMelFillAngle}});
}

// The position does not advance by the length, so the next segment begins where it would have
// begun without FILL.
void MEL::FillTerminal::pumpThrough(Symbol*, LSystemTranslator*) {}

void MEL::LineTerminal::initialize(Grammar* g)
{
    declare(g, {{"length", 1}, {"tension", 1}});
}

// As with FILL, the length moves nothing: a STUMP after LINE joins directly to the segment before
// it.
void MEL::LineTerminal::pumpThrough(Symbol*, LSystemTranslator*) {}

void MEL::LightQuery::initialize(Grammar* g)
{
    declare(g, {{"name", 0},
                {"dirX", 0},
                {"dirY", 0},
                {"dirZ", 0},
                {"red", 0},
                {"green", 0},
                {"blue", 0}});
}

void MEL::LightQuery::pumpThrough(Symbol*, LSystemTranslator*) {}

// Every index gives the same value, including those of the declared parameters, so an expression
// in a source that depends on light works as with a constant 1.
float MEL::LightQuery::valueAt(long)
{
    return kMelLightValue;
}

void MEL::FunctionPlot::initialize(Grammar* g)
{
    declare(g, {{"name", -1}, {"x", 0}, {"y", 0}});
}

void MEL::FunctionPlot::pumpThrough(Symbol*, LSystemTranslator*) {}

// The declared x and y cannot be read back through this either: any index gives 0.
float MEL::FunctionPlot::valueAt(long)
{
    return kMelPlotValue;
}

// ---- registration --------------------------------------------------------------------------

namespace
{
// Ties the keywords below to this grammar class, so the same words can mean other commands in
// other grammars. MELGrammar's default constructor collects them.
const GMetaClass* const kMelGrammarClass = &MELGrammar::gMetaClass_;

// Each object registers its keyword from its constructor when the module loads and is not referred
// to again. The string is the word a source must use.
const GTerminalRegistrator gMelAxis("AXIS", &MEL::AxisTerminal::gMetaClass_, kMelGrammarClass);
const GTerminalRegistrator gMelStump("STUMP", &MEL::StumpTerminal::gMetaClass_, kMelGrammarClass);
const GTerminalRegistrator gMelMaterial("MATERIAL", &MEL::MaterialTerminal::gMetaClass_,
                                        kMelGrammarClass);
const GTerminalRegistrator gMelLeaf("HERMITLEAF", &MEL::LeafTerminal::gMetaClass_,
                                    kMelGrammarClass);
const GTerminalRegistrator gMelFill("FILL", &MEL::FillTerminal::gMetaClass_, kMelGrammarClass);
const GTerminalRegistrator gMelLine("LINE", &MEL::LineTerminal::gMetaClass_, kMelGrammarClass);
const GTerminalRegistrator gMelTape("TAPE", &MEL::TapeTerminal::gMetaClass_, kMelGrammarClass);
const GTerminalRegistrator gMelProcLeaf("PROCLEAF", &MEL::ProcLeafTerminal::gMetaClass_,
                                        kMelGrammarClass);
const GTerminalRegistrator gMelJump("JUMP", &MEL::JumpTerminal::gMetaClass_, kMelGrammarClass);
const GTerminalRegistrator
    gMelBackMaterial("BACK_MATERIAL", &MEL::BackMaterialTerminal::gMetaClass_, kMelGrammarClass);
const GTerminalRegistrator gMelForce("FORCE", &MEL::Force::gMetaClass_, kMelGrammarClass);
const GTerminalRegistrator gMelPos("POS", &MEL::Pos::gMetaClass_, kMelGrammarClass);
const GTerminalRegistrator gMelLight("LIGHT", &MEL::LightQuery::gMetaClass_, kMelGrammarClass);
const GTerminalRegistrator gMelPlot("PLOT", &MEL::FunctionPlot::gMetaClass_, kMelGrammarClass);
} // namespace
