// Commands: symbols whose occurrences the translator executes. Modules
// register each command's keyword for a grammar class; a grammar of that
// class (or of one derived from it) collects them.
#pragma once

#include "Symbols.h"

#include <vector>

class LSystemTranslator;

class Terminal : public MetaSymbol
{
public:
    Terminal();
    explicit Terminal(long id);

    /// Terminal values are not restored after branches; records the grammar.
    virtual void initialize(Grammar* grammar);
    /// Executes one occurrence (its evaluated copy) through the translator.
    virtual void pumpThrough(Symbol* symbol, LSystemTranslator* translator);

    Terminal* asTerminal() override { return this; }
    void expandWith(Grammar* grammar) override;

    /// A new terminal of the class registered for exactly this keyword and
    /// grammar class; null when there is none.
    static Terminal* GetTerminalFor(const GString& keyword, Grammar* grammar);
    static Terminal* GetTerminalFor(const class GTerminalID* id);

    Grammar* grammar = nullptr;

    G_DECLARE_META()
};

class GTerminalID
{
public:
    GTerminalID(const GString& keyword, const GMetaClass* grammarClass)
        : keyword(keyword), grammar_metaclass(grammarClass)
    {
    }
    const char* get_terminal_name() const { return keyword.c_str(); }
    const GMetaClass* get_grammar_metaclass() const { return grammar_metaclass; }

    GString keyword;
    const GMetaClass* grammar_metaclass;
};

/// A registration; a static object of the module that defines the command.
class GTerminalRegistrator : public GTerminalID
{
public:
    /// Enters the registry, unless the keyword is registered for a grammar
    /// class related to this one by derivation (refused with a logged line).
    GTerminalRegistrator(const GString& keyword, const GMetaClass* terminalClass,
                         const GMetaClass* grammarClass);
    ~GTerminalRegistrator();
    GTerminalRegistrator(const GTerminalRegistrator&) = delete;
    GTerminalRegistrator& operator=(const GTerminalRegistrator&) = delete;

    const GMetaClass* get_terminal_metaclass() const { return terminal_metaclass; }
    bool registered() const { return m_registered; }

    /// The registrations in registry order (empty without a registry).
    static std::vector<const GTerminalRegistrator*> Registrations();
    /// The registry exists.
    static bool RegistryExists();

    const GMetaClass* terminal_metaclass;

private:
    bool m_registered = false;
};
