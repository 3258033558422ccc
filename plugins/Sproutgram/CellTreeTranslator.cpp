/*
 * Keeps a plant's walking state in step with the branches of a derivation. start_branch pushes a
 * copy of the state and redirects new cells into a fresh suite; end_branch pops the copy and
 * returns to the former suite. Between the two, commands move the state and append cells to
 * whichever suite is current. Materials and messages gather alongside, each entry once.
 */
#include "plugins/Sproutgram/CellTreeTranslator.h"

#include "plugins/Sproutgram/SproutgramModule.h"

#include "gui/dialogs/MsgBox.h"
#include "plugins/Grammarcore/Grammar.h"
#include "scene3d/SimpleObjects.h"
#include "scene3d/vegetation/CellSuite.h"
#include "scene3d/vegetation/Plant.h"

#include <algorithm>

G_IMPLEMENT_META(CellTreeTranslator, ScriptTranslator, &g_hSproutgramModule)

CellTreeTranslator::CellTreeTranslator() = default;

CellTreeTranslator::CellTreeTranslator(Grammar* grammar)
    : ScriptTranslator(grammar, nullptr), m_ownNames(std::make_unique<ResCollection>())
{
    // materialNames is the pointer in use and may be aimed at another list; m_ownNames goes on
    // owning this one.
    materialNames = m_ownNames.get();
}

CellTreeTranslator::CellTreeTranslator(Grammar* grammar, Plant* plant) : CellTreeTranslator(grammar)
{
    tree = plant;
}

CellTreeTranslator::~CellTreeTranslator() = default;

// Null for another kind of translator and for one without a plant, so a command needs a single
// test before it uses tree.
CellTreeTranslator* CellTreeTranslator::Building(LSystemTranslator* translator)
{
    auto* plant = g_cast<CellTreeTranslator>(translator);
    return plant && plant->tree ? plant : nullptr;
}

void CellTreeTranslator::start_branch()
{
    if (!tree || !tree->current_suite)
        return;
    auto* saved = new CellTreeStackData;
    saved->data = tree->state;
    // A state with no previous cell names itself; its copy names itself too.
    if (!tree->state.has_previous())
        saved->data.previous = &saved->data;
    saved->suite = tree->current_suite;
    stack_push(saved);
    // The joint is a cell made from the turtle and stays in the outer suite, holding the branch's
    // suite. A branch opened in a suite of depth 2 gets depth 3.
    auto* joint = new Cell(tree->state);
    joint->branch = new CellSuite;
    joint->branch->parent = tree->current_suite;
    joint->branch->depth = tree->current_suite->depth + 1;
    tree->current_suite->insert(joint);
    tree->current_suite = joint->branch;
}

void CellTreeTranslator::end_branch()
{
    if (!tree)
        return;
    // Takes ownership of the popped entry, which is freed on return. An empty stack or an entry of
    // another class leaves the turtle as it is.
    std::unique_ptr<TranslatorStackData> popped(stack_pop());
    auto* saved = dynamic_cast<CellTreeStackData*>(popped.get());
    if (!saved)
        return;
    // Must be asked before the copy: a state that names itself would, once copied, point into the
    // saved entry that is about to be freed. Such a state is aimed at itself again below.
    const bool linked = saved->data.has_previous();
    tree->state = saved->data;
    if (!linked)
        tree->state.previous = &tree->state;
    tree->current_suite = saved->suite;
}

// From an apex at 2 along X, a step of 3 with a unit axis gives origin 2 and apex 5. The axis is
// not normalised, so its length scales the step.
void CellTreeTranslator::step(float length)
{
    CellData& turtle = tree->state;
    turtle.origin = turtle.apex;
    turtle.apex = turtle.origin + turtle.axes.x * double(length);
    turtle.previous = &turtle;
}

// Needs a plant with a current suite; neither is tested here.
void CellTreeTranslator::append(Cell* cell)
{
    tree->current_suite->insert(cell);
}

long CellTreeTranslator::register_material(const GString& file, const GString& resource)
{
    auto name = std::make_unique<resName>();
    name->first = file;
    name->second = resource;
    // A negative index means the pair is new. The list receives the name only then; a duplicate is
    // freed with the local pointer.
    const long found = materialNames->nameIndex(*name);
    if (found >= 0)
        return found;
    return materialNames->insert(name.release());
}

void CellTreeTranslator::report(const GString& text)
{
    if (std::find(m_messages.begin(), m_messages.end(), text) == m_messages.end())
        m_messages.push_back(text);
}

void CellTreeTranslator::show_messages()
{
    std::vector<GString> shown;
    // The list is emptied before the first box opens, because a message box handles other messages
    // while it waits, and a report made meanwhile must not change the vector being walked.
    shown.swap(m_messages);
    for (const GString& text : shown)
        MsgBox::message_box(text.c_str(), MsgBox::ErrorFlags);
}

bool CellTreeTranslator::rendering_running() const
{
    return drawing || ScriptTranslator::rendering_running();
}

void CellTreeTranslator::stop_build()
{
    if (grammar)
        grammar->root()->limitSteps(0);
}
