// Names the documents add to the language: `RUN` builds another stored
// L-system, `SUBSTRING` cuts a field of a text, `MSGBOX` shows a text.
#pragma once

#include "plugins/Grammarcore/Terminals.h"
#include "plugins/Grammarcore/Values.h"

#include "base/GString.h"

#include <string>

/// RUN(place[, symbol name]).
class RunLSystemFunction : public AppSpecificFunction
{
public:
    int get_arity() const override;
    float value() override;
    G_DECLARE_META()
};

/// SUBSTRING(text, n[, separators]).
class ExtractSubstringFunction : public AppSpecificFunction
{
public:
    int get_arity() const override;
    float value() override;
    /// Field n (from 0) of the text; every separator character ends a field;
    /// empty when the text has fewer fields.
    static GString substring(const GString& text, int n, const GString& separators);
    G_DECLARE_META()
};

/// MSGBOX text = ...: a warning box with the text, "\n" as a blank and a
/// line feed.
class MsgBoxTerminal : public Terminal
{
public:
    /// The text with each backslash and "n" as a blank and a line feed.
    static std::string LineBreaks(std::string text);
    void initialize(Grammar* grammar) override;
    void pumpThrough(Symbol* symbol, LSystemTranslator* translator) override;
    G_DECLARE_META()
};
