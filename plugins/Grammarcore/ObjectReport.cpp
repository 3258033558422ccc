// The object report: a grammar's parameters, names, ancestors and the
// grammar that declared each rule, as plain text.
#include "plugins/Grammarcore/Grammar.h"

#include <fstream>
#include <ostream>

namespace
{
/// Floats as doubles in the stream's default form (six digits).
void ReportValue(std::ostream& out, float value)
{
    out << double(value);
}

void ReportSlots(std::ostream& out, Symbol* symbol, const char* indent)
{
    // A null symbol prints nothing, so the null entries that pad the symbol list need no test in
    // the caller.
    const long n = symbol ? symbol->nSlots() : 0;
    for (long i = 0; i < n; ++i)
    {
        const GString* slotName = symbol->slot_names->at(i);
        out << indent << (slotName ? slotName->c_str() : "") << " = ";
        ReportValue(out, symbol->valueAt(i));
        out << "\n";
    }
}
} // namespace

void Grammar::Report(const GString& fileName)
{
    // Asked before the stream is opened, because opening it creates or empties the file.
    if (!ReportWanted())
        return;
    std::ofstream out(fileName.c_str(), std::ios::out | std::ios::trunc);
    if (!out)
        return;
    out << "Object " << object_name.c_str() << ":\n\n";
    out << "  PARAMETERS:\n";
    ReportSlots(out, this, "    ");
    out << "\n  MEMBERS LIST:\n";
    const long nSymbols = symbols->getCount();
    for (long i = 0; i < nSymbols; ++i)
    {
        // Names and symbols are matched by index, but there may be fewer names than symbols, and
        // an entry may be null.
        const GString* symbolName = i < names->getCount() ? names->at(i) : nullptr;
        out << "      (" << i << ")" << (symbolName ? symbolName->c_str() : "<noname>") << "\n";
        ReportSlots(out, symbols->at(i), "        ");
        out << "\n";
    }
    if (ancestors && ancestors->getCount() > 0)
    {
        out << "\n  ANCESTORS: \n";
        for (long i = 0; i < ancestors->getCount(); ++i)
        {
            // `rule_start` is the number of rules the owner held when this ancestor's were
            // appended: with 5 rules before them, delta is 5.
            AncestorHandle* h = ancestors->at(i);
            out << "      " << h->name.c_str() << "  "
                << " depth = " << h->depth << " rank  = " << h->rank << " delta = " << h->rule_start
                << "\n";
        }
    }
    out << "\n  MEMBERS IMPLEMENTATION:\n";
    const long nRules = rules->getCount();
    for (long i = 0; i < nRules; ++i)
    {
        // Merging moves the rule pointers without writing `rule->grammar`, so it still names the
        // declaring grammar although all the rules now lie in one list.
        Rule* rule = rules->at(i);
        const GString* member = rule->head ? rule->head->name : nullptr;
        out << "    " << (member ? member->c_str() : "")
            << " owner: " << (rule->grammar ? rule->grammar->object_name.c_str() : "") << "\n";
    }
}

// Prints one item per line and calls itself for a branch with two more blanks of prefix, so the
// indentation shows the depth.
void Grammar::reportOnText(Text* text, std::ostream& out, const GString& prefix)
{
    if (!text)
        return;
    const long n = text->getCount();
    for (long i = 0; i < n; ++i)
    {
        LItem* item = text->at(i);
        if (item->isText())
        {
            out << prefix.c_str() << "[\n";
            reportOnText(static_cast<Text*>(item), out, prefix + "  ");
            out << prefix.c_str() << "]\n";
            continue;
        }
        // Whatever is neither a text nor a `Symbol` gets the "unknown entry!" line and the walk
        // goes on.
        auto* symbol = item->isSymbol() ? dynamic_cast<Symbol*>(item) : nullptr;
        if (!symbol)
        {
            out << "unknown entry!\n";
            continue;
        }
        Grammar* g = text->grammar;
        // The id is an index into the name list of the text's grammar. A text without a grammar
        // skips the test and prints the symbol's own name.
        if (g && !g->names->indexValid(symbol->id))
            out << prefix.c_str() << "SYMBOL WITH BAD HASH=" << symbol->id << "\n";
        else
            out << prefix.c_str() << (symbol->name ? symbol->name->c_str() : "") << "\n";
        const long slots = symbol->nSlots();
        for (long j = 0; j < slots; ++j)
        {
            const GString* slotName = symbol->slot_names->at(j);
            out << prefix.c_str() << "  " << (slotName ? slotName->c_str() : "") << " = ";
            ReportValue(out, symbol->valueAt(j));
            out << "\n";
        }
    }
}
