/*
 * Composes a MEL script as text while a plant is walked, then puts it on disk in one go. `state`
 * holds the branch in hand: start_branch moves it to the stack, and end_branch flushes the
 * finished branch into `body` and moves the parent's state back. Object names come from the branch
 * number and `point_count`, which is read but not advanced here, so a name is right only for the
 * moment it is asked for. finish_script appends to the blocks, so it may run once per script,
 * after the last branch has been closed.
 */
#include "plugins/Scriptflora/MELTranslator.h"

#include "plugins/Scriptflora/ScriptfloraModule.h"
#include "plugins/Scriptflora/ScriptfloraResource.h"

#include "base/GFile.h"
#include "base/GInitializationFile.h"
#include "base/RedirectionFile.h"
#include "gui/dialogs/GFileDialog.h"
#include "gui/dialogs/MsgBox.h"
#include "plugins/Grammarcore/Grammar.h"
#include "plugins/Grammarcore/Scanning.h"
#include "plugins/Grammarcore/Values.h"

#include <cctype>
#include <charconv>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <utility>

G_IMPLEMENT_META(MELTranslator, LSystemTranslator, &g_hScriptfloraModule)

namespace
{
const char kMelExtension[] = ".mel";
const char kMelSettingsFile[] = "mrv.ini";
/// The answer of a confirmed file box.
constexpr unsigned long kFileBoxConfirmed = 1;
/// A warning box with an OK button.
constexpr unsigned long kMelWarningFlags = 0;

/// The procedure that imports a material file (asking for it when it is
/// missing) unless its shading group exists, and assigns the group.
const char kMaterialProcedure[] =
    "proc mrvSetMaterial(string $shadingGrp, string $source)\n"
    "{\n"
    "  $exists = `objExists $shadingGrp`;\n"
    "  if (!$exists) \n"
    "  {\n"
    "     $f = `file -q -exists $source`;\n"
    "     if (!$f) $source = `fileDialog`;\n"
    "     file -import -type \"mayaAscii\" -options \"v=0\" $source;\n"
    "  }\n"
    "  assignShadingGroup $shadingGrp;\n"
    "}\n\n";

GString MelString(unsigned id)
{
    return GString(g_hScriptfloraModule, id);
}
} // namespace

MELTranslator::MELTranslator(Grammar* grammar) : LSystemTranslator(grammar)
{
    declarations = GString("//Declarations//\n") + kMaterialProcedure;
}

MELTranslator* MELTranslator::Writing(LSystemTranslator* translator)
{
    return translator ? g_cast<MELTranslator>(translator) : nullptr;
}

MELBranchState* MELTranslator::top() const
{
    // An empty stack means that the trunk is being walked. The pointer belongs to the stack and is
    // good only until that entry is popped.
    const long n = stack.getCount();
    return n > 0 ? static_cast<MELBranchState*>(stack.at(n - 1)) : nullptr;
}

const GString& MELTranslator::object_name() const
{
    static const GString none;
    return grammar ? grammar->object_name : none;
}

// ---- numbers -------------------------------------------------------------------------------

void MELTranslator::AppendNumber(GString& out, double value)
{
    // As "%f" prints it (six decimals, correctly rounded), without the
    // cost of a format; the largest double has 309 digits before the point.
    char text[400];
    // Sign, 309 digits, point and six decimals make 317 characters at most, so the 400 above are
    // enough.
    const auto [end, failed] =
        std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, 6);
    if (failed != std::errc())
        return;
    int n = int(end - text);
    if (const char* point = static_cast<const char*>(std::memchr(text, '.', size_t(n))))
    {
        const int dot = int(point - text);
        // Trailing zeros go first, then a point left bare: "0.500000" becomes "0.5", and
        // "2.000000" shrinks to "2." and ends as "2".
        while (n > dot + 1 && text[n - 1] == '0')
            --n;
        if (n == dot + 1)
            n = dot;
    }
    out.str().append(text, size_t(n));
}

void MELTranslator::AppendV(GString& out, const Vector3D& v)
{
    // The blanks at both ends let callers join vectors and flags without separators of their own.
    // After " -p " this gives two blanks, as in "-p  1 0 0 ", and text that is compared with the
    // script has to expect them.
    out += ' ';
    AppendNumber(out, v.x);
    out += ' ';
    AppendNumber(out, v.y);
    out += ' ';
    AppendNumber(out, v.z);
    out += ' ';
}

GString MELTranslator::V(const Vector3D& v)
{
    GString out;
    AppendV(out, v);
    return out;
}

void MELTranslator::Append(GString& out, std::initializer_list<std::string_view> texts)
{
    for (const std::string_view text : texts)
        out.str().append(text);
}

void MELTranslator::AppendWhole(GString& out, long value)
{
    char text[24];
    const auto [end, failed] = std::to_chars(text, text + sizeof text, value);
    if (failed == std::errc())
        out.str().append(text, size_t(end - text));
}

void MELTranslator::AppendControlPoint(GString& out, const GString& curve, long index)
{
    Append(out, {curve.str(), ".controlPoints["});
    AppendWhole(out, index);
    out += "] ";
}

GString MELTranslator::name_of(const char* tag, long a) const
{
    GString name = object_name();
    name += tag;
    AppendWhole(name, a);
    return name;
}

GString MELTranslator::name_of(const char* tag, long a, long b) const
{
    GString name = name_of(tag, a);
    name += '_';
    AppendWhole(name, b);
    return name;
}

GString MELTranslator::N(double value)
{
    GString out(" ");
    AppendNumber(out, value);
    out += ' ';
    return out;
}

// ---- strings -------------------------------------------------------------------------------

const GString* MELTranslator::string_at(float value) const
{
    // Command parameters are floats, so the index is made whole before the range check. Without a
    // table, or with an index outside it, the result is null.
    const long i = LSys::Truncate(value);
    return strings && strings->indexValid(i) ? strings->at(i) : nullptr;
}

GString MELTranslator::StringVariable(int index)
{
    return GString::Format("$mrvStr%d", index);
}

GString MELTranslator::Escaped(const GString& text)
{
    GString out;
    out.str().reserve(text.length());
    // One pass over the input, so a backslash added for one character is not escaped again: the
    // four characters a\"b without their quote, a\b, become a\\b.
    for (const char c : text.str())
    {
        switch (c)
        {
        case '\\':
            out += "\\\\";
            break;
        case '"':
            out += "\\\"";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            out += c;
        }
    }
    return out;
}

bool MELTranslator::IsIdentifier(const GString& text)
{
    // The empty test comes first because text[0] is read next. The casts matter as well: isdigit
    // and isalnum are undefined for negative char values, which bytes above 127 can be.
    if (text.isEmpty() || std::isdigit(static_cast<unsigned char>(text[size_t(0)])))
        return false;
    for (const char c : text.str())
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_')
            return false;
    return true;
}

void MELTranslator::source_file(const GString& file)
{
    // The whole line is looked for: a file name may well occur inside
    // the material procedure.
    const GString line = "source \"" + Escaped(file) + "\";\n";
    // find gives a negative result when the line is absent, so repeated requests for one file
    // leave a single source line.
    if (declarations.find(line.c_str()) < 0)
        declarations += line;
}

void MELTranslator::refuse_procedure(const GString& name)
{
    // exchange sets the flag and hands back its old value, so the first call goes on to the box
    // and later ones return here.
    if (std::exchange(m_procedureRefused, true))
        return;
    MsgBox::message_box(GString::Format(MelString(IDS_MEL_BAD_PROCEDURE).c_str(), name.c_str()),
                        kMelWarningFlags);
}

// ---- names ---------------------------------------------------------------------------------

GString MELTranslator::section_name() const
{
    // A new branch has no point of its own yet, so it starts from the section that start_branch
    // copied from its parent, and its loft joins the parent's surface. The trunk at point 0 has no
    // such section and gets a name of its own, such as gs0_0.
    if (state.point_count == 0 && !state.last_section.isEmpty())
        return state.last_section;
    return name_of("s", state.branch_number, state.point_count);
}

const GString& MELTranslator::path_curve_name()
{
    // The returned reference points into `state`, so its text changes as soon as start_branch or
    // end_branch replaces the state.
    state.curve_name = name_of("S", state.branch_number);
    return state.curve_name;
}

GString MELTranslator::parent_curve_name() const
{
    // The parent's number is read from the stack because it can't be worked out from the branch's
    // own: the second branch off the trunk is 2, yet its parent is 0.
    const MELBranchState* parent = top();
    return parent ? name_of("S", parent->branch_number) : GString();
}

GString MELTranslator::make_loft_name()
{
    state.loft_name = name_of("b", state.branch_number);
    return state.loft_name;
}

GString MELTranslator::unique_leaf(const GString& name)
{
    GString unique = name;
    // insert both tests and records the name, so the loop ends with a name that is already
    // reserved. Three requests for gl1_2 give gl1_2, gl1_2_2 and gl1_2_3.
    for (int n = 2; !m_leaves.insert(unique.str()).second; ++n)
        unique = name + GString::Format("_%d", n);
    return unique;
}

GString MELTranslator::take_leaf_name()
{
    // The counter is used here, not the current branch's number: a trunk leaf at point 3, written
    // after branch 1 was closed, is gl1_3.
    return unique_leaf(name_of("l", branch_counter, state.point_count));
}

GString MELTranslator::take_procedural_leaf_name()
{
    return unique_leaf(name_of("_pl", branch_counter, state.point_count));
}

// ---- the path, lofts and materials ---------------------------------------------------------

void MELTranslator::append_curve_point()
{
    const MELBranchState* parent = top();
    // A branch's origin is the end of the parent's segment at the moment it was pushed. The trunk
    // is measured from zero.
    const Vector3D origin = parent ? parent->segment_end : Vector3D(0, 0, 0);
    GString& curve = state.curve_command;
    if (curve.isEmpty())
    {
        Append(curve, {"curve -n ", path_curve_name().str()});
        // Only the trunk writes its start here, so its first call adds two points. A branch gets
        // its first point from start_branch, where its segment end still equals the parent's and
        // the difference is 0 0 0.
        if (state.branch_number == 0)
        {
            curve += " -p ";
            AppendV(curve, state.segment_start - origin);
        }
    }
    curve += " -p ";
    AppendV(curve, state.segment_end - origin);
}

void MELTranslator::material_call()
{
    if (!strings || !strings->indexValid(state.material_resource) ||
        !strings->indexValid(state.material_file))
        return;
    // The call passes variables, not the texts. finish_script declares them later, but into
    // `declarations`, which is written ahead of `body`.
    body += "mrvSetMaterial(" + StringVariable(state.material_resource) + "," +
            StringVariable(state.material_file) + ");\n";
}

void MELTranslator::add_loft_to_selection()
{
    if (!state.loft_name.isEmpty())
        selection += " \n" + state.loft_name;
}

void MELTranslator::flush_branch()
{
    state.loft_command += ";\n";
    // `point_count` is the index of the newest point, so 3 means four points and a degree 2 curve.
    // Shorter curves get degree 1, and a branch with no curve text gets no ending.
    if (state.point_count >= 3)
        state.curve_command += " -d 2;\n";
    else if (!state.curve_command.isEmpty())
        state.curve_command += " -d 1;\n";
    body += state.loft_command;
    material_call();
    body += state.curve_command;
    add_loft_to_selection();
}

void MELTranslator::close_loft_at_jump()
{
    state.loft_command += ";\n";
    body += state.loft_command;
    // The next section is thereby named afresh instead of continuing the old surface. The path
    // curve is left alone and runs on across the jump.
    state.last_section.clear();
    material_call();
    add_loft_to_selection();
    state.loft_command.clear();
    // With the name emptied, a later flush_branch does not select the same loft a second time.
    state.loft_name.clear();
}

void MELTranslator::attach_leaf(const GString& leaf, const Vector3D& aim)
{
    if (state.curve_command.isEmpty())
        return;
    const GString& curve = path_curve_name();
    // These lines go to `connections`, which is written after `body`, so both the leaf and the
    // curve exist when Maya reaches them. Connecting the control point to translate makes the leaf
    // follow the curve when the curve is edited.
    Append(connections, {"parent -r ", leaf.str(), " ", curve.str(), ";\nconnectAttr -f "});
    AppendControlPoint(connections, curve, state.point_count - 1);
    Append(connections, {leaf.str(), ".translate;\n"});
    connections += "tangentConstraint  -aim " + V(aim) + " -u " + V(state.frame.z) + " -wu " +
                   V(state.frame.z) + curve + " " + leaf + ";\n";
}

// ---- branches ------------------------------------------------------------------------------

void MELTranslator::start_branch()
{
    // The open texts move onto the stack rather than being copied: the
    // trunk's curve grows with every point, and a copy per branch would
    // make the script cost the square of its length.
    auto* saved = new MELBranchState(std::move(state));
    // The moved-from strings have no dependable content, so the state is built anew and only what
    // a branch inherits is copied back. Its point count, curve and loft start empty.
    state = MELBranchState();
    state.segment_start = saved->segment_start;
    state.segment_end = saved->segment_end;
    state.frame = saved->frame;
    state.material_resource = saved->material_resource;
    state.material_file = saved->material_file;
    state.curve_name = saved->curve_name;
    state.last_section = saved->last_section;
    // The push has to come before append_curve_point, which takes the origin from the top of the
    // stack. Otherwise the branch would be measured from its grandparent's end.
    stack_push(saved);
    // Numbers are not given out twice: "[ ] [ ]" on the trunk makes branches 1 and 2, while the
    // trunk keeps 0.
    state.branch_number = ++branch_counter;
    append_curve_point();
    if (branch_comments)
        body += "//new branch//\n";
}

void MELTranslator::end_branch()
{
    if (!top())
        return;
    // Must run before the pop, while `state` is still the branch that is ending.
    flush_branch();
    const GString curve = path_curve_name();
    const GString parent = parent_curve_name();
    Append(parents, {"parent ", curve.str(), " ", parent.str(), ";\n"});
    connections += "connectAttr -f ";
    // The parent's count has stood still on the stack since the branch began, so this is the point
    // the branch grew from.
    AppendControlPoint(connections, parent, top()->point_count);
    Append(connections, {curve.str(), ".translate;\n"});
    // Looks from the nearest ancestor outwards for one with a point index of at least 2 and stops
    // at the first. If branch 2 stands at point 1 and the trunk at point 5, a branch off branch 2
    // is aimed along gS0; with no such ancestor there is no constraint.
    for (long i = stack.getCount() - 1; i >= 0; --i)
    {
        const auto* held = static_cast<const MELBranchState*>(stack.at(i));
        if (held->point_count >= 2)
        {
            connections += "tangentConstraint  -aim " + V(held->frame.x) +
                           name_of("S", held->branch_number) + " " + curve + ";\n";
            break;
        }
    }
    std::unique_ptr<TranslatorStackData> popped(stack_pop());
    // Moves the parent's unfinished curve and loft texts back so that they go on growing. The
    // emptied stack entry is deleted with `popped`.
    state = std::move(*static_cast<MELBranchState*>(popped.get()));
    if (branch_comments)
        body += "//end branch//\n";
}

// ---- the file ------------------------------------------------------------------------------

void MELTranslator::finish_script()
{
    // Only the state in hand is flushed, which has to be the trunk by now.
    flush_branch();
    selection += "; \ngroup -n " + object_name() + "S;\n";
    body += selection;
    // Null entries are skipped without renumbering, so $mrvStr2 stays string 2 of the table, as
    // StringVariable expects.
    for (long i = 0; strings && i < strings->getCount(); ++i)
        if (const GString* text = strings->at(i))
            declarations += GString::Format("string $mrvStr%ld = \"", i) + Escaped(*text) + "\";\n";
}

GString MELTranslator::output_path() const
{
    // The settings file the program started with, else "mrv.ini" here.
    const GInitializationFile* settings = GInitializationFile::GetFile();
    const RedirectionFile redirection(settings ? settings->getName().c_str() : kMelSettingsFile);
    // Object Tree asks for "Tree.mel"; a redirection line "*.mel = maya" sends it into that
    // folder.
    return redirection.get_name((object_name() + kMelExtension).c_str(), 1);
}

bool MELTranslator::write_file(GString& failure)
{
    GFile file(output_path().c_str());
    if (file.exists())
    {
        const GString filter = GString("*") + kMelExtension;
        // The + 1 skips the dot, as a default extension is given without it.
        auto* box = new GFileDialog(FALSE, kMelExtension + 1, nullptr, OFN_HIDEREADONLY,
                                    filter.c_str(), AfxGetMainWnd());
        box->SetInitialDir(file.get_directory().c_str());
        box->SetInitialName(file.get_name().c_str());
        GFileDialog* dialog = box;
        const unsigned long answer = MsgBox::FileBox(
            dialog, static_cast<const char*>(nullptr),
            (object_name() + kMelExtension + " - exists. New file:").c_str(), file, 1);
        delete dialog;
        // Leaves before finish_script, so a cancelled save has not changed the text blocks.
        if (answer != kFileBoxConfirmed)
            return true;
    }
    finish_script();
    // Written beside the file and moved over it, so that a failed write
    // leaves an old file as it was.
    namespace fs = std::filesystem;
    // Read from `file` only after the box, which was handed the same object.
    const fs::path target(file.c_str());
    fs::path written = target;
    written += ".writing";
    bool done = false;
    {
        std::ofstream out(written, std::ios::binary | std::ios::trunc);
        if (out)
        {
            // The order counts: procedures and string variables come before the calls that use
            // them, and objects before the lines that connect and parent them.
            for (const GString* block : {&declarations, &body, &connections, &parents})
                out.write(block->c_str(), std::streamsize(block->length()));
            // Closing by hand pushes out the buffered bytes, so a full disk shows in the stream's
            // state before `done` is taken from it.
            out.close();
            done = bool(out);
        }
    }
    std::error_code failed;
    if (done)
        fs::rename(written, target, failed);
    if (!done || failed)
    {
        // `failed` is passed so that remove reports through it instead of throwing; its value is
        // not looked at again.
        fs::remove(written, failed);
        failure = GString::Format(MelString(IDS_MEL_WRITE_FAILED).c_str(), file.c_str());
        return false;
    }
    return true;
}
