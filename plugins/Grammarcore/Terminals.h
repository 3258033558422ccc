// Commands: symbols whose occurrences the translator executes. Modules
// register each command's keyword for a grammar class; a grammar of that
// class (or of one derived from it) collects them.
#pragma once

#include "plugins/Grammarcore/Symbols.h"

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

/// The meta-class of a module's command under a type name and a registered
/// name of its own: `Base` answers casts, the meta-class derives from the
/// terminal's, and `module` is the address of the module's HINSTANCE.
#define GRAMMAR_IMPLEMENT_TERMINAL(Class, Base, module, typeName, className)                       \
    const ::type_info Class::gTypeInfo_(typeName);                                                 \
    const ::type_info& Class::getTypeInfo_() const                                                 \
    {                                                                                              \
        return gTypeInfo_;                                                                         \
    }                                                                                              \
    void* Class::cast_to_(const ::type_info& type) const                                           \
    {                                                                                              \
        if (type == gTypeInfo_)                                                                    \
            return const_cast<Class*>(this);                                                       \
        return Base::cast_to_(type);                                                               \
    }                                                                                              \
    const ::GMetaClass Class::gMetaClass_(module, Class::gTypeInfo_, className,                    \
                                          &::GDefaultBuilder<Class>, &::GDefaultDestroyer<Class>,  \
                                          &Terminal::gMetaClass_);                                 \
    const ::GMetaClass* Class::getMetaClass() const                                                \
    {                                                                                              \
        return &gMetaClass_;                                                                       \
    }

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
