/*
 * Keeps one shared, sorted registry of commands and builds each grammar's terminals from it.
 * Registrators add themselves on construction and withdraw on destruction; the first creates the
 * registry and the last to leave deletes it. CollectTerminalsFor walks the registry for one
 * grammar, builds a terminal for each registration that fits the grammar's class and places it in
 * the name and symbol tables at one common position. It sees only the registrations present at the
 * time of the call.
 */
#include "plugins/Grammarcore/Terminals.h"

#include "plugins/Grammarcore/Grammar.h"
#include "plugins/Grammarcore/GrammarcoreModule.h"

#include "base/CLog.h"

#include <cstring>

G_IMPLEMENT_META(Terminal, MetaSymbol, &g_hGrammarcoreModule)

namespace
{
/// The registrations, by keyword (bytes), then grammar class.
class TerminalRegistry : public GSortedCollection
{
public:
    TerminalRegistry() : GSortedCollection(0, 2, false) {}
    ~TerminalRegistry() override { remove_all(); }

    // An item is its own key. This relies on GTerminalID lying at the start of
    // GTerminalRegistrator, so that compare can read a registrator and a plain search key alike.
    const void* keyOf(const void* item) const override { return item; }
    int compare(const void* key1, const void* key2) const override
    {
        const auto* a = static_cast<const GTerminalID*>(key1);
        const auto* b = static_cast<const GTerminalID*>(key2);
        const int byKeyword = std::strcmp(a->keyword.c_str(), b->keyword.c_str());
        if (byKeyword != 0)
            return byKeyword;
        const auto pa = reinterpret_cast<uintptr_t>(a->grammar_metaclass);
        const auto pb = reinterpret_cast<uintptr_t>(b->grammar_metaclass);
        return pa < pb ? -1 : pa > pb ? 1 : 0;
    }
    GTerminalRegistrator* item(long i) const
    {
        return static_cast<GTerminalRegistrator*>(items()[i]);
    }
};

// A plain null pointer is set before constructors of static objects run, so static registrators
// can test it in whatever order they are initialised.
TerminalRegistry* gRegistry = nullptr;

bool Related(const GMetaClass* a, const GMetaClass* b)
{
    return a && b && (a->isKindOf(b) || b->isKindOf(a));
}
} // namespace

// ---- Terminal ----------------------------------------------------------------

Terminal::Terminal() : MetaSymbol(-1) {}

Terminal::Terminal(long index) : MetaSymbol(index) {}

void Terminal::initialize(Grammar* g)
{
    // Makes SymbolSuite::duplicate put null at this position, which copyValuesFrom then skips.
    restorable = false;
    grammar = g;
}

void Terminal::pumpThrough(Symbol*, LSystemTranslator*) {}

void Terminal::expandWith(Grammar* g)
{
    pumpThrough(static_cast<Symbol*>(evaluate()), g ? g->translator : nullptr);
}

Terminal* Terminal::GetTerminalFor(const GString& keyword, Grammar* g)
{
    if (!gRegistry || !g)
        return nullptr;
    // Looks for the grammar's own class only; a registration for a base class is not found here,
    // though CollectTerminalsFor would use it.
    GTerminalID key(keyword, g->getMetaClass());
    long index = 0;
    if (!gRegistry->search(&key, index))
        return nullptr;
    return GetTerminalFor(gRegistry->item(index));
}

Terminal* Terminal::GetTerminalFor(const GTerminalID* id)
{
    if (!gRegistry || !id)
        return nullptr;
    long index = 0;
    if (!gRegistry->search(id, index))
        return nullptr;
    const GMetaClass* meta = gRegistry->item(index)->terminal_metaclass;
    GRTTIObject* object = meta ? meta->buildObject() : nullptr;
    Terminal* terminal = g_cast<Terminal>(object);
    // An object of another type goes back to the meta-class that built it, so builder and
    // destroyer stay paired.
    if (!terminal && object)
        meta->destroyObject(object);
    return terminal;
}

// ---- registrations -----------------------------------------------------------

GTerminalRegistrator::GTerminalRegistrator(const GString& word, const GMetaClass* terminalClass,
                                           const GMetaClass* grammarClass)
    : GTerminalID(word, grammarClass), terminal_metaclass(terminalClass)
{
    if (gRegistry)
        for (long i = 0; i < gRegistry->getCount(); ++i)
        {
            // A sorted search would find only an equal class, so the entries are checked one by
            // one. If a base class holds the keyword, a second registration for a derived class
            // would offer derived grammars the command twice. The equality test also catches two
            // null classes, which Related rejects.
            const GTerminalRegistrator* other = gRegistry->item(i);
            if (other->keyword == keyword && (other->grammar_metaclass == grammar_metaclass ||
                                              Related(other->grammar_metaclass, grammar_metaclass)))
            {
                CLog::output(
                    "The command \"%s\" is registered for a related grammar class already; "
                    "the registration for %s is refused.",
                    keyword.c_str(), grammarClass ? grammarClass->getName() : "(none)");
                return;
            }
        }
    if (!gRegistry)
        gRegistry = new TerminalRegistry;
    gRegistry->insert(this);
    m_registered = true;
}

GTerminalRegistrator::~GTerminalRegistrator()
{
    if (!m_registered || !gRegistry)
        return;
    const long index = gRegistry->GCollection::indexOf(this);
    if (index >= 0)
        gRegistry->at_remove(index);
    if (gRegistry->getCount() == 0)
    {
        delete gRegistry;
        gRegistry = nullptr;
    }
}

std::vector<const GTerminalRegistrator*> GTerminalRegistrator::Registrations()
{
    std::vector<const GTerminalRegistrator*> list;
    if (gRegistry)
        for (long i = 0; i < gRegistry->getCount(); ++i)
            list.push_back(gRegistry->item(i));
    return list;
}

bool GTerminalRegistrator::RegistryExists()
{
    return gRegistry != nullptr;
}

// ---- collecting --------------------------------------------------------------

void Grammar::CollectTerminalsFor(Grammar* g)
{
    if (!gRegistry || !g)
        return;
    for (long i = 0; i < gRegistry->getCount(); ++i)
    {
        const GTerminalRegistrator* registration = gRegistry->item(i);
        if (!g->isKindOf(registration->grammar_metaclass))
            continue;
        Terminal* terminal = Terminal::GetTerminalFor(registration);
        if (!terminal)
            continue;
        const long position = g->names->addNewName(registration->keyword);
        // Name and symbol tables must agree by index: with 7 symbols the new name must land at
        // position 7, otherwise the terminal is dropped.
        if (position < 0 || position != g->symbols->getCount())
        {
            if (position >= 0)
                g->names->emptyAt(position);
            delete terminal;
            continue;
        }
        terminal->id = position;
        terminal->name = g->names->at(position);
        g->symbols->insert(terminal);
        // Comes last so that an override of initialize finds the id, name and table entry already
        // set.
        terminal->initialize(g);
    }
}
