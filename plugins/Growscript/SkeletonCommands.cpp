// ADD_NODE, GET_NODE, SET_NODE, GET_NODES_NUMBER, NODES_ANIMATION,
// SET_INFLUENCE, FRACTALIZE, GET_FRACTAL_DELTA, IS_CLOSED and CLOSE_SKELETON:
// the nodes of skeleton lines (and of area contours), their closing, their
// fractal subdivision, animation and influence on the landscape.
#include "plugins/Growscript/AreaOperations.h"
#include "plugins/Growscript/ScriptCommands.h"

#include "platform/windows_ui.h"
#include "plugins/Grammarcore/Values.h"
#include "scene3d/G3D_Scene.h"
#include "scene3d/areas/Area.h"
#include "scene3d/lines/ProjectableBrokenLine3D.h"

namespace
{
/// The object of the command's "id", in a script's run; null too when the
/// command `changing` it is refused in a drawing.
GObject* SkeletonCommandObject(LSystemTranslator* translator, Symbol* symbol,
                               const char* changing = nullptr)
{
    ScriptTranslator* run = ScriptTranslator::Running(translator);
    GObject* object = run ? run->object_at(ScriptTranslator::Whole(symbol->valueAt(0))) : nullptr;
    return changing && object && run->refused_while_drawing(changing, object) ? nullptr : object;
}

ProjectableBrokenLine3D* SkeletonCommandLine(LSystemTranslator* translator, Symbol* symbol,
                                             const char* changing = nullptr)
{
    return g_cast<ProjectableBrokenLine3D>(SkeletonCommandObject(translator, symbol, changing));
}

Vector3D SkeletonSlotPoint(Symbol* symbol, long first)
{
    return Vector3D(symbol->valueAt(first), symbol->valueAt(first + 1), symbol->valueAt(first + 2));
}

void WriteSkeletonSlotPoint(Symbol* symbol, long first, const Vector3D& p)
{
    symbol->changeSlotValue(first, float(p.x));
    symbol->changeSlotValue(first + 1, float(p.y));
    symbol->changeSlotValue(first + 2, float(p.z));
}

/// A given point in the line's own coordinates: from the scene's for cs 0.
Vector3D SkeletonOwnPoint(ProjectableBrokenLine3D& line, const Vector3D& p, int cs)
{
    if (cs != 0)
        return p;
    G3D_Scene* scene = G3D_Object::Scene();
    return (scene ? scene->transform_to(line) : line.make_local()) * p;
}

bool SkeletonFlag(Symbol* symbol, long slot)
{
    return symbol->valueAt(slot) != 0;
}

void DeclareSkeletonSlots(Symbol* symbol,
                          std::initializer_list<std::pair<const char*, float>> slots)
{
    for (const auto& [name, value] : slots)
        symbol->newSlot(name, value);
}
} // namespace

// ---- ADD_NODE ------------------------------------------------------------------------------

class AddNodeToSkeletonTerminal : public Terminal
{
public:
    void initialize(Grammar* g) override
    {
        Terminal::initialize(g);
        DeclareSkeletonSlots(this,
                             {{"id", 0}, {"x", 0}, {"y", 0}, {"z", 0}, {"after", -1}, {"cs", 0}});
    }
    /// Appends for "after" < 0, inserts as node "after" below the count.
    void pumpThrough(Symbol* symbol, LSystemTranslator* translator) override
    {
        GObject* object = SkeletonCommandObject(translator, symbol, "ADD_NODE");
        const Vector3D p = SkeletonSlotPoint(symbol, 1);
        const int after = ScriptTranslator::Whole(symbol->valueAt(4));
        const int cs = ScriptTranslator::Whole(symbol->valueAt(5));
        if (auto* line = g_cast<ProjectableBrokenLine3D>(object))
        {
            const Vector3D own = SkeletonOwnPoint(*line, p, cs);
            if (after < 0)
                line->insert_last(own);
            else if (after < int(line->points_number()))
                line->insert_at_vertex(line->create_item(own), static_cast<unsigned short>(after),
                                       1);
        }
        else if (auto* area = g_cast<Area>(object))
            add_area_vertex(area, after, p, cs);
    }
    G_DECLARE_META()
};
SCRIPT_IMPLEMENT_TERMINAL(AddNodeToSkeletonTerminal, "AddNodeToSkeletonTerminal")
const GTerminalRegistrator gScriptAddNode("ADD_NODE", &AddNodeToSkeletonTerminal::gMetaClass_,
                                          &ScriptGrammar::gMetaClass_);

// ---- GET_NODE and SET_NODE -----------------------------------------------------------------

class GetSkeletonNodeTerminal : public Terminal
{
public:
    void initialize(Grammar* g) override
    {
        Terminal::initialize(g);
        DeclareSkeletonSlots(this, {{"id", 0}, {"n", 0}, {"cs", 0}, {"x", 0}, {"y", 0}, {"z", 0}});
    }
    /// Node "n" in scene coordinates (cs 0) or the object's own; zeros
    /// when there is none.
    void pumpThrough(Symbol* symbol, LSystemTranslator* translator) override
    {
        const long kPointSlot = 3;
        WriteSkeletonSlotPoint(symbol, kPointSlot, Vector3D(0, 0, 0));
        GObject* object = SkeletonCommandObject(translator, symbol);
        const int n = ScriptTranslator::Whole(symbol->valueAt(1));
        const int cs = ScriptTranslator::Whole(symbol->valueAt(2));
        Vector3D p(0, 0, 0);
        auto* line = g_cast<ProjectableBrokenLine3D>(object);
        if (line && n >= 0 && n < int(line->points_number()))
        {
            p = line->get_vertex(static_cast<unsigned short>(n));
            if (cs == 0)
                p = line->make_global() * p;
        }
        else if (auto* area = g_cast<Area>(object))
            get_area_vertex(area, n, p, cs);
        WriteSkeletonSlotPoint(symbol, kPointSlot, p);
    }
    G_DECLARE_META()
};
SCRIPT_IMPLEMENT_TERMINAL(GetSkeletonNodeTerminal, "GetSkeletonNodeTerminal")
const GTerminalRegistrator gScriptGetNode("GET_NODE", &GetSkeletonNodeTerminal::gMetaClass_,
                                          &ScriptGrammar::gMetaClass_);

class SetSkeletonNodeTerminal : public Terminal
{
public:
    void initialize(Grammar* g) override
    {
        Terminal::initialize(g);
        DeclareSkeletonSlots(this, {{"id", 0}, {"n", 0}, {"x", 0}, {"y", 0}, {"z", 0}, {"cs", 0}});
    }
    void pumpThrough(Symbol* symbol, LSystemTranslator* translator) override
    {
        GObject* object = SkeletonCommandObject(translator, symbol, "SET_NODE");
        const int n = ScriptTranslator::Whole(symbol->valueAt(1));
        const Vector3D p = SkeletonSlotPoint(symbol, 2);
        const int cs = ScriptTranslator::Whole(symbol->valueAt(5));
        if (auto* line = g_cast<ProjectableBrokenLine3D>(object))
        {
            if (n >= 0 && n < int(line->points_number()))
                line->set_vertex(SkeletonOwnPoint(*line, p, cs), static_cast<unsigned short>(n));
        }
        else if (auto* area = g_cast<Area>(object))
            set_area_vertex(area, n, p, cs);
    }
    G_DECLARE_META()
};
SCRIPT_IMPLEMENT_TERMINAL(SetSkeletonNodeTerminal, "SetSkeletonNodeTerminal")
const GTerminalRegistrator gScriptSetNode("SET_NODE", &SetSkeletonNodeTerminal::gMetaClass_,
                                          &ScriptGrammar::gMetaClass_);

// ---- GET_NODES_NUMBER and IS_CLOSED --------------------------------------------------------

class GetSkeletonNodesNumberFunction : public ScriptFunction
{
public:
    GetSkeletonNodesNumberFunction() { arity = 1; }
    float value() override
    {
        GObject* object =
            ScriptHandleArgument(ScriptTranslator::Running(get_translator()), arguments, 0);
        if (auto* line = g_cast<ProjectableBrokenLine3D>(object))
            return float(line->points_number());
        if (auto* area = g_cast<Area>(object))
            return float(area_vertex_count(area));
        return -1;
    }
    G_DECLARE_META()
};
SCRIPT_IMPLEMENT_FUNCTION(GetSkeletonNodesNumberFunction, "GET_NODES_NUMBER")

class IsClosedLineFunction : public ScriptFunction
{
public:
    IsClosedLineFunction() { arity = 1; }
    float value() override
    {
        auto* line = g_cast<ProjectableBrokenLine3D>(
            ScriptHandleArgument(ScriptTranslator::Running(get_translator()), arguments, 0));
        if (!line)
            return -1;
        return line->get_closed() ? 1 : 0;
    }
    G_DECLARE_META()
};
SCRIPT_IMPLEMENT_FUNCTION(IsClosedLineFunction, "IS_CLOSED")

// ---- CLOSE_SKELETON, NODES_ANIMATION and SET_INFLUENCE -------------------------------------

class CloseLineTerminal : public Terminal
{
public:
    void initialize(Grammar* g) override
    {
        Terminal::initialize(g);
        DeclareSkeletonSlots(this, {{"id", 0}, {"flag", 0}});
    }
    void pumpThrough(Symbol* symbol, LSystemTranslator* translator) override
    {
        if (ProjectableBrokenLine3D* line =
                SkeletonCommandLine(translator, symbol, "CLOSE_SKELETON"))
            line->set_closed(SkeletonFlag(symbol, 1) ? 1 : 0);
    }
    G_DECLARE_META()
};
SCRIPT_IMPLEMENT_TERMINAL(CloseLineTerminal, "CloseLineTerminal")
const GTerminalRegistrator gScriptCloseSkeleton("CLOSE_SKELETON", &CloseLineTerminal::gMetaClass_,
                                                &ScriptGrammar::gMetaClass_);

class SkeletonNodesAnimationTerminal : public Terminal
{
public:
    void initialize(Grammar* g) override
    {
        Terminal::initialize(g);
        DeclareSkeletonSlots(this, {{"id", 0}, {"flag", 0}, {"clearTracks", 0}});
    }
    /// Nodes made later take the flag too.
    void pumpThrough(Symbol* symbol, LSystemTranslator* translator) override
    {
        if (ProjectableBrokenLine3D* line =
                SkeletonCommandLine(translator, symbol, "NODES_ANIMATION"))
            line->animate_points(SkeletonFlag(symbol, 1), SkeletonFlag(symbol, 2));
    }
    G_DECLARE_META()
};
SCRIPT_IMPLEMENT_TERMINAL(SkeletonNodesAnimationTerminal, "SkeletonNodesAnimationTerminal")
const GTerminalRegistrator gScriptNodesAnimation("NODES_ANIMATION",
                                                 &SkeletonNodesAnimationTerminal::gMetaClass_,
                                                 &ScriptGrammar::gMetaClass_);

class SetSkeletonInfluenceTerminal : public Terminal
{
public:
    void initialize(Grammar* g) override
    {
        Terminal::initialize(g);
        DeclareSkeletonSlots(this, {{"id", 0}, {"flag", 0}});
    }
    /// A line without a landscape modificator stays as it is.
    void pumpThrough(Symbol* symbol, LSystemTranslator* translator) override
    {
        if (ProjectableBrokenLine3D* line =
                SkeletonCommandLine(translator, symbol, "SET_INFLUENCE"))
            line->influenceOnLandscape(SkeletonFlag(symbol, 1) ? 1 : 0);
    }
    G_DECLARE_META()
};
SCRIPT_IMPLEMENT_TERMINAL(SetSkeletonInfluenceTerminal, "SetSkeletonInfluenceTerminal")
const GTerminalRegistrator gScriptSetInfluence("SET_INFLUENCE",
                                               &SetSkeletonInfluenceTerminal::gMetaClass_,
                                               &ScriptGrammar::gMetaClass_);

// ---- FRACTALIZE and GET_FRACTAL_DELTA ------------------------------------------------------

class FractalizeTerminal : public Terminal
{
public:
    void initialize(Grammar* g) override
    {
        Terminal::initialize(g);
        DeclareSkeletonSlots(this, {{"id", 0}, {"flag", 0}, {"dx", 0}, {"dy", 0}, {"dz", 0}});
    }
    void pumpThrough(Symbol* symbol, LSystemTranslator* translator) override;
    G_DECLARE_META()
};
SCRIPT_IMPLEMENT_TERMINAL(FractalizeTerminal, "FractalizeTerminal")
const GTerminalRegistrator gScriptFractalize("FRACTALIZE", &FractalizeTerminal::gMetaClass_,
                                             &ScriptGrammar::gMetaClass_);

/// The deltas are stored whatever the flag; a step that would ask the
/// line's question asks it once a run, and never of an absent user or
/// from a drawing, where the line stays as it is.
void FractalizeTerminal::pumpThrough(Symbol* symbol, LSystemTranslator* translator)
{
    ProjectableBrokenLine3D* line = SkeletonCommandLine(translator, symbol, "FRACTALIZE");
    if (!line)
        return;
    line->set_shift_x(symbol->valueAt(2));
    line->set_shift_y(symbol->valueAt(3));
    line->set_shift_z(symbol->valueAt(4));
    if (!SkeletonFlag(symbol, 1))
    {
        line->unfractal();
        return;
    }
    if (!line->fractal_asks())
    {
        line->fractal();
        return;
    }
    ScriptTranslator* run = ScriptTranslator::Running(translator);
    using Answer = ScriptTranslator::Answer;
    if (run->fractal_answer == Answer::NotAsked)
    {
        if (!ScriptTranslator::Asking(translator) || MrvIsUnattended())
            return;
        run->fractal_answer = line->fractal_question() ? Answer::Yes : Answer::No;
    }
    if (run->fractal_answer == Answer::Yes)
        line->fractal(true);
}

class GetFractalParametersTerminal : public Terminal
{
public:
    void initialize(Grammar* g) override
    {
        Terminal::initialize(g);
        DeclareSkeletonSlots(this, {{"id", 0}, {"dx", 0}, {"dy", 0}, {"dz", 0}});
    }
    void pumpThrough(Symbol* symbol, LSystemTranslator* translator) override
    {
        const long kDeltaSlot = 1;
        WriteSkeletonSlotPoint(symbol, kDeltaSlot, Vector3D(0, 0, 0));
        if (ProjectableBrokenLine3D* line = SkeletonCommandLine(translator, symbol))
            WriteSkeletonSlotPoint(
                symbol, kDeltaSlot,
                Vector3D(line->get_shift_x(), line->get_shift_y(), line->get_shift_z()));
    }
    G_DECLARE_META()
};
SCRIPT_IMPLEMENT_TERMINAL(GetFractalParametersTerminal, "GetFractalParametersTerminal")
const GTerminalRegistrator gScriptGetFractalDelta("GET_FRACTAL_DELTA",
                                                  &GetFractalParametersTerminal::gMetaClass_,
                                                  &ScriptGrammar::gMetaClass_);
