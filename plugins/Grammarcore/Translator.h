// The base of translators: what a derivation's commands act on. A
// translator keeps a stack of states it saves per branch, its grammar and
// the string table of the derivation.
#pragma once

#include "base/GCollection.h"
#include "base/GRTTIObject.h"

#include <memory>

class GObject;
class GString;
class GStringSuite;
class Grammar;

/// The state a derived translator keeps per branch level.
class TranslatorStackData
{
public:
    virtual ~TranslatorStackData();
};

class LSystemTranslator : public GRTTIObject
{
public:
    LSystemTranslator();
    explicit LSystemTranslator(Grammar* grammar);
    ~LSystemTranslator() override;
    LSystemTranslator(const LSystemTranslator&) = delete;
    LSystemTranslator& operator=(const LSystemTranslator&) = delete;

    /// Takes the state over.
    virtual void stack_push(TranslatorStackData* state);
    /// The last state pushed (the caller owns it), null when none is left.
    virtual TranslatorStackData* stack_pop();
    virtual void start_branch() {}
    virtual void end_branch() {}
    virtual GObject* get_output_object() { return nullptr; }
    /// The run serves a drawing, perhaps on a rendering thread: it asks
    /// the user nothing.
    virtual bool rendering_running() const { return false; }

    /// The position of an equal string in the table, appending a copy when
    /// there is none; -1 without a table. A hash index of the table's
    /// strings beside it keeps the look-up from growing with the table.
    int add_string(const GString& text);

    TGCollection<TranslatorStackData> stack{0, 10, true};
    Grammar* grammar = nullptr;
    GStringSuite* strings = nullptr;

    G_DECLARE_META()

private:
    struct StringIndex;
    std::unique_ptr<StringIndex> m_stringIndex;
};
