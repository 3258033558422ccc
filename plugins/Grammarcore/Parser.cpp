/*
 * Turns the source of an L-system object into a grammar by recursive descent, with one current
 * token and one word of lookahead. The sections are read in a fixed order; texts become lists of
 * items and expressions become trees of `Real`. Names resolve through the scope stack, the loop
 * counters and the symbol table, so declarations must be read before their uses. Ancestors and
 * imports run nested parsers that share the string table and are linked by `m_outer`. The first
 * error is kept, and `failed` then stops all further reading.
 */
#include "plugins/Grammarcore/Parser.h"

#include "plugins/Grammarcore/GrammarcoreModule.h"
#include "plugins/Grammarcore/LSystemItems.h"
#include "plugins/Grammarcore/Translator.h"

#include "animation/MovieController.h"
#include "gui/application/ScriptConsent.h"
#include "gui/dialogs/MsgBox.h"

#include <atomic>
#include <memory>

G_IMPLEMENT_ABSTRACT_META(LParser, GRTTIObject, &g_hGrammarcoreModule)

namespace
{
/// The status-bar text shown while a source parses, before its place.
const char kParsingSourceText[] = "Parsing source ";
/// The message of an error: place, line, error text and token.
const char kErrorMessageFormat[] = "There were errors...\n%s\nLine %ld: \n%s\nat: \n%s";

// Indexed by the error codes, so the order of the texts must follow the enumeration. `ErrorText`
// answers with entry 0 for a code out of range.
const char* const kErrorTexts[LParser::ErrorCount] = {
    "unknown error",
    "OBJECT expected",
    "unexpected end of file",
    "identifier expected",
    "duplicated name",
    "' = ' expected",
    "invalid expression",
    "can not evaluate const",
    "' : ' expected",
    "' , ' expected",
    "unknown name",
    "' ( ' expected",
    "THEN expected",
    "comparison expected",
    "' ) ' expected",
    "unexpected line break",
    "ENDIF expected",
    "MEMBER expected",
    "IS expected",
    "IF or ALWAYS expected",
    "\" expected",
    "} expected",
    "invalid function name",
    "name expected",
    "END expected",
    "'.' expected",
    "number expected",
    "is not an l-value here",
    "invalid field name",
    "'OF' expected",
    "unknown scope",
    "\" expected",
    "circular inheritance",
    "unresolved type cast",
    "invalid string index",
    "'file = ...' expected",
    "file is not l-system",
    "invalid number of arguments",
    "object creation error",
    "source not approved: it was not run",
};

const float kPi = 3.141592653589793f;
// A float has 24 significant bits, so 2147483647 would round to this same value.
const float kLongMax = 2147483648.0f;
/// The name that refers to the object being parsed itself.
const char kSelfName[] = "SELF";
const char kImportName[] = "IMPORT";
const char kImportFileWord[] = "file";
const char kNoiseName[] = "NOISE";

/// The module's vocabulary, or a stand-in when the module has none (the
/// parse then fails with error 25).
const LexData& ParserLex()
{
    if (LexData* lex = LexData::Get())
        return *lex;
    // The scanner base takes its vocabulary before the constructor's body runs, so some object has
    // to exist by then. `setUp` notes in `m_hasLex` whether it was the real one.
    static LexData standIn;
    return standIn;
}

/// Keeps a scope on the stack while it lives.
class ParserScopeGuard
{
public:
    ParserScopeGuard(ScopeStack* stack, Symbol* scope) : m_stack(stack)
    {
        // The stack is remembered only if something was pushed, so the destructor pops exactly
        // what this guard put there. With a null stack or a null scope the guard does nothing.
        if (m_stack && scope)
            m_stack->push(scope);
        else
            m_stack = nullptr;
    }
    ~ParserScopeGuard()
    {
        if (m_stack)
            m_stack->pop();
    }
    // A copy would pop the same scope a second time.
    ParserScopeGuard(const ParserScopeGuard&) = delete;
    ParserScopeGuard& operator=(const ParserScopeGuard&) = delete;

private:
    ScopeStack* m_stack;
};

} // namespace

/// Counts one level of nesting of texts or expressions while it lives.
class ParserDepth
{
public:
    // The level is counted before `tooDeep` is asked: when `kMaxDepth` levels are open, the next
    // guard makes it `kMaxDepth + 1` and is refused. `parseText`, `parseExpression` and
    // `parseCondition` share the counter, which bounds the recursion through mixtures of the
    // three.
    explicit ParserDepth(LParser& parser) : m_parser(parser) { ++m_parser.m_depth; }
    ~ParserDepth() { --m_parser.m_depth; }
    ParserDepth(const ParserDepth&) = delete;
    ParserDepth& operator=(const ParserDepth&) = delete;
    bool tooDeep() const { return m_parser.m_depth > LParser::kMaxDepth; }

private:
    LParser& m_parser;
};

namespace
{
GString PlaceText(const GObjectPlace& place)
{
    return place.is_empty() ? GString() : place.get_string();
}

bool ConsentSourceGate(const GString& place, const GString& text)
{
    return ScriptConsent::Approve(place, place, text);
}

// Atomic, so that a gate can be exchanged while another thread is parsing; `approved` loads it
// anew for each source it asks about.
std::atomic<LParser::SourceGate> gParserSourceGate{&ConsentSourceGate};
} // namespace

namespace
{
/// The quoted places of one text, in their order.
std::vector<GString> NamedSourcePlaces(const GString& text)
{
    std::vector<GString> places;
    // Scans tokens without parsing. `INHERITS Leaf "a.l", Stem "b.l";` yields both places, because
    // each string follows an identifier inside the ancestor list.
    Scaner scan(text, ParserLex());
    Token token, previous;
    bool inAncestors = false, inImport = false;
    while (scan.status >= 0)
    {
        // The token before a string decides whether it names a place, so it is saved before the
        // next one overwrites it.
        previous = token;
        scan.readNext(token);
        if (token.kind == Token::Nothing)
            break;
        // A reserved word opens the ancestor list or closes it. After `IMPORT` a string counts
        // when "=" precedes it, so a string given as an argument there is collected too;
        // `ReadPlacedSource` drops those that lead to no `LObject`.
        if (token.kind == Token::Reserved)
            inAncestors = token.code == LexData::INHERITS;
        else if (token.kind == Token::Identifier && token.text == kImportName)
            inImport = true;
        else if (token.kind == Token::String && (inAncestors || inImport) &&
                 (inImport ? previous.is('=') : previous.kind == Token::Identifier))
            places.push_back(token.text);
        if (token.is(';'))
            inAncestors = inImport = false;
    }
    return places;
}

/// The source text of an L-object at a place, when there is one.
bool ReadPlacedSource(const GString& placeText, GString& placeName, GString& text)
{
    GObjectPlace place(Scaner::makeFromString(placeText));
    if (place.is_empty() || !place.exists())
        return false;
    GObject* object = place.get(false);
    auto* source = g_cast<LObject>(object);
    if (source)
    {
        // The place's own spelling is handed back instead of the text it was made from;
        // `SourcesReachedBy` compares these names to find repeats.
        placeName = place.get_string();
        text = source->get_string();
    }
    // The object belongs to this function whatever its class turned out to be, so it is freed here
    // on both outcomes. The name and text had to be taken out before this.
    if (GStreamable* streamable = g_cast<GStreamable>(object))
        GStreamable::destroy(streamable);
    else
        delete object;
    return source != nullptr;
}

std::vector<ScriptConsent::ReachedSource> ConsentReachedSources(const GString& text)
{
    std::vector<ScriptConsent::ReachedSource> found;
    for (auto& [place, source] : LParser::SourcesReachedBy(text))
        found.push_back({place, source});
    return found;
}

// Runs while the module's static objects are made and keeps the finder that was installed before,
// so that `RestoreParserFinder` can put it back at the end.
const ScriptConsent::SourceFinder gParserFinderBefore =
    ScriptConsent::SourceFinderHook::Install(&ConsentReachedSources);
void RestoreParserFinder()
{
    ScriptConsent::SourceFinderHook::Install(gParserFinderBefore);
}
const GModuleDtor gParserFinderDtor(&RestoreParserFinder);
} // namespace

std::vector<std::pair<GString, GString>> LParser::SourcesReachedBy(const GString& text)
{
    std::vector<std::pair<GString, GString>> reached;
    // Breadth first over the named places, as deep as a parse may nest.
    std::vector<GString> level = NamedSourcePlaces(text);
    // The seen test also ends cycles. If the text names B, B names A and A names B, the levels
    // give B, then A, then a repeated B that adds nothing, and the loop stops on an empty level.
    for (int depth = 0; depth < kMaxNesting && !level.empty(); ++depth)
    {
        std::vector<GString> next;
        for (const GString& placeText : level)
        {
            GString name, source;
            // A place that holds no readable `LObject` is passed over here; a parse that needs it
            // reports the error itself.
            if (!ReadPlacedSource(placeText, name, source))
                continue;
            bool seen = false;
            for (const auto& known : reached)
                seen = seen || known.first.str() == name.str();
            if (seen)
                continue;
            reached.emplace_back(name, source);
            for (GString& further : NamedSourcePlaces(source))
                next.push_back(std::move(further));
        }
        level = std::move(next);
    }
    return reached;
}

LParser::SourceGate LParser::SetSourceGate(SourceGate gate)
{
    // Null puts the consent gate back, so the stored pointer is never null and `approved` can call
    // it untested. The caller gets the former gate and can restore it later.
    return gParserSourceGate.exchange(gate ? gate : &ConsentSourceGate);
}

bool LParser::approved()
{
    // `parse` does not ask the gate, so whoever makes a parser for a placed source asks here
    // first, as `parseAncestors` and `parseImport` do. A source that did not load passes because
    // `parse` refuses it anyway, and a text without a place has nothing to ask about.
    if (status < 0 || place.is_empty())
        return true;
    if (gParserSourceGate.load()(PlaceText(place), source_text()))
        return true;
    // A `parse` called in spite of the refusal stops at its first tests instead of reading the
    // source.
    failed = true;
    return false;
}

// ---- set-up ------------------------------------------------------------------

LParser::LParser(const GObjectPlace& source, Grammar* g) : Scaner(source, ParserLex()), grammar(g)
{
    setUp();
}

LParser::LParser(const GString& text, Grammar* g) : Scaner(text, ParserLex()), grammar(g)
{
    setUp();
}

void LParser::setUp()
{
    m_hasLex = LexData::Get() != nullptr;
    if (!grammar)
        grammar = new Grammar;
    // A grammar with an owner is an ancestor within a family: it uses the scope stack of the
    // parser around it, which `parseAncestors` hands over after construction. Any other grammar
    // gets a stack of its own with itself at the bottom, so its parameters can be found by their
    // bare names.
    if (!grammar->owner)
    {
        scopes = new ScopeStack;
        scopes->push(grammar);
        m_ownsScopes = true;
    }
    // The two lists run in step: entry i of `loop_symbols` is the loop whose counter is named by
    // entry i of `loop_names`.
    loop_names = new GStringSuite;
    loop_symbols = new TGCollection<Symbol>(0, 10, false);
}

LParser::~LParser()
{
    // The grammar and the string table are not freed here, because the result outlives the parser.
    // After a failed parse, `freeOnFailure` is the call that gives them up.
    delete loop_names;
    delete loop_symbols;
    if (m_ownsScopes)
        delete scopes;
}

void LParser::newGStringTable(GStringSuite* table)
{
    // The old table goes first, so the argument must not be a table that this parser owns already.
    // A given table is only borrowed; without one, a new table is made and owned.
    freeGStringTable();
    strings = table ? table : new GStringSuite;
    owns_strings = table == nullptr;
}

void LParser::setGStringTable(GStringSuite* table)
{
    freeGStringTable();
    strings = table;
    owns_strings = false;
}

void LParser::freeGStringTable()
{
    if (owns_strings)
        delete strings;
    strings = nullptr;
    owns_strings = false;
}

void LParser::freeOnFailure()
{
    if (grammar)
    {
        // The translator is freed by hand before the grammar that points to it. All pointers are
        // set to null or marked as not owned, so the destructor frees nothing a second time.
        delete grammar->translator;
        grammar->translator = nullptr;
        delete grammar;
        grammar = nullptr;
    }
    freeGStringTable();
    if (m_ownsScopes)
        delete scopes;
    scopes = nullptr;
    m_ownsScopes = false;
}

// ---- errors and tokens -------------------------------------------------------

const char* LParser::ErrorText(int code)
{
    return code >= 0 && code < ErrorCount ? kErrorTexts[code] : kErrorTexts[0];
}

bool LParser::error(int code)
{
    // Only the first error is recorded. If `parseConstant` fails with `NumberExpected`, the
    // callers above add their own `error(UnknownError)` on the way out, and the message still says
    // "number expected". The result is false, so that a method can return the call itself; those
    // that return pointers write `return error(...), nullptr`.
    if (!m_recorded)
    {
        m_recorded = true;
        error_code = code;
        error_place = PlaceText(place);
        error_position = token_end;
        error_line = token_line;
        error_token = token.text;
    }
    failed = true;
    return false;
}

bool LParser::inheritError(const LParser& nested)
{
    // Takes over the nested parser's record, so the message names the ancestor's or import's own
    // place and line. It must come before the call of `error` below, which would otherwise record
    // this parser's current token.
    if (!m_recorded)
    {
        m_recorded = true;
        error_code = nested.error_code;
        error_place = nested.error_place;
        error_position = nested.error_position;
        error_line = nested.error_line;
        error_token = nested.error_token;
    }
    return error(UnknownError);
}

GString LParser::get_error_message() const
{
    return GString::Format(kErrorMessageFormat, error_place.c_str(), long(error_line),
                           ErrorText(error_code), error_token.c_str());
}

bool LParser::readNext(Token& t)
{
    if (failed)
        return false;
    // A damaged word stops the parse when it becomes the current token.
    const int before = status;
    // The scanner's status describes the word it has looked ahead to. The value saved before this
    // call therefore belongs to the word that has just become the token, while the new value
    // belongs to the one after it.
    Scaner::readNext(t);
    if (before == OpenAtEnd)
        return error(UnexpectedEnd);
    if (before == LineBreakInQuotation)
        return error(LineBreak);
    return true;
}

bool LParser::next()
{
    return readNext(token);
}

bool LParser::isReserved(int code) const
{
    return token.kind == Token::Reserved && token.code == code;
}

bool LParser::isDelimiter(char c) const
{
    return token.kind == Token::Delimiter && token.is(c);
}

bool LParser::expect(char c, int code)
{
    // Tests the current token and steps past it. False means that an error has been recorded,
    // either here or while reading the following token.
    return isDelimiter(c) ? next() : error(code);
}

bool LParser::expectWord(int word, int code)
{
    return isReserved(word) ? next() : error(code);
}

Real* LParser::parseAssignedValue()
{
    // Entered with the name as the current token: `next` moves to "=", `expect` moves past it, and
    // the expression leaves the first token after the value.
    if (!next() || !expect('=', EqualExpected))
        return nullptr;
    return parseExpression();
}

bool LParser::parseArgumentList(RealSuite& arguments)
{
    for (;;)
    {
        // At least one argument is needed, since an expression cannot start with ")". On success
        // ")" is still the current token, and the caller reads past it.
        Real* argument = parseExpression();
        if (!argument)
            return false;
        arguments.insert(argument);
        if (isDelimiter(')'))
            return true;
        if (!expect(',', CloseExpected))
            return false;
    }
}

bool LParser::parseSlotValues(Symbol& call, long parameters)
{
    if (isDelimiter(')'))
        return error(InvalidExpression);
    for (long i = 0;; ++i)
    {
        // With two parameters, "(1)" and "(1, 2)" pass, while "(1, 2, 3)" stops at the second
        // comma. This first test matters for a member without parameters, where even one value is
        // too many.
        if (i >= parameters)
            return error(CloseExpected);
        Real* value = parseExpression();
        if (!value)
            return false;
        // The list grows by null entries just far enough for index i, and `at_put` then replaces
        // the placeholder. Parameters left out at the end get no entry.
        while (call.getCount() <= i)
            call.insert(nullptr);
        call.at_put(i, value);
        if (isDelimiter(')'))
            return true;
        if (i + 1 >= parameters)
            return error(CloseExpected);
        if (!expect(',', CloseExpected))
            return false;
    }
}

bool LParser::closesBranch() const
{
    // "]" is no delimiter character: it is a word of its own after a blank
    // or a delimiter.
    return token.kind != Token::String && token.is(']');
}

bool LParser::beingParsed(const GString& placeText) const
{
    // Parsers of plain texts have an empty place; without this test two of them would be taken for
    // the same source.
    if (placeText.isEmpty())
        return false;
    // The walk starts with this parser, so a source that names itself is found as well as one that
    // names a source further out.
    for (const LParser* p = this; p; p = p->m_outer)
        if (PlaceText(p->place) == placeText)
            return true;
    return false;
}

int LParser::nesting() const
{
    // The outermost parser has nesting 0. Ancestors and imports are opened only below
    // `kMaxNesting`, which bounds chains of different sources where `beingParsed` finds no repeat.
    int n = 0;
    for (const LParser* p = m_outer; p; p = p->m_outer)
        ++n;
    return n;
}

// ---- the object --------------------------------------------------------------

bool LParser::getKeyWord(int code)
{
    if (!next())
        return false;
    if (isReserved(code))
        return true;
    return error(code == LexData::OBJECT ? ObjectExpected : UnknownError);
}

bool LParser::getObjectDescription()
{
    if (!next())
        return false;
    if (token.kind != Token::Identifier)
        return error(IdentifierExpected);
    // Stored as soon as it is read, because `parseAncestors` compares ancestors with the root's
    // name and expressions accept the object's name as a scope.
    grammar->object_name = token.text;
    if (!next())
        return false;
    if (!isDelimiter('{'))
        return true;
    GString description;
    if (!wordsUntil('}', BraceExpected, description))
        return false;
    grammar->description = description;
    return next();
}

bool LParser::wordsUntil(char close, int code, GString& words)
{
    for (;;)
    {
        // The token current on entry, "{" or ",", is skipped, and on success the closing delimiter
        // is left current.
        if (!next())
            return false;
        if (isDelimiter(close))
            return true;
        if (token.kind == Token::Nothing)
            return error(code);
        // Each word gets a blank behind it, so the original spacing is lost and the text ends in a
        // blank: two words "leaf" and "size" give "leaf size ".
        words += token.text + " ";
    }
}

bool LParser::parse()
{
    const GString where = PlaceText(place);
    MsgBox::put_information("%s", (GString(kParsingSourceText) + where).c_str());
    // The evaluation flag lives outside the parser; a failure left over from earlier work must not
    // count against this source.
    LSys::SetEvaluationOk(true);
    // An empty lookahead means that the source has no first word.
    if (status < 0 || lookahead.isEmpty())
        failed = true;
    // Asked before `failed`, so that a missing vocabulary is reported as such and not as a bad
    // source.
    if (!m_hasLex)
        return error(NoVocabulary);
    if (failed)
        return error(NotLSystem);
    // A string table must have been set before the call, by `newGStringTable` or
    // `setGStringTable`.
    if (!strings)
        return error(UnknownError);
    if (!getKeyWord(LexData::OBJECT) || !getObjectDescription())
        return error(UnknownError);
    // Each section may be missing, but their order is fixed. If PARAMETERS follows MEMBERS, no
    // test below accepts it and the loop over member definitions reports "MEMBER expected".
    if (isReserved(LexData::PARAMETERS) && !parseParameters())
        return error(UnknownError);
    if (isReserved(LexData::MEMBERS) && !parseMembers())
        return error(UnknownError);
    if (isReserved(LexData::INHERITS) && !parseAncestors())
        return error(UnknownError);
    // An axiom is made even when no CONSTRUCTOR follows, so a parsed grammar has at least an empty
    // one.
    delete grammar->axiom;
    grammar->setAxiom(new Text(grammar));
    if (isReserved(LexData::CONSTRUCTOR))
    {
        if (!next() || !parseText(grammar->axiom, false))
            return error(UnknownError);
        if (!isReserved(LexData::END))
            return error(EndExpected);
        if (!next())
            return error(UnknownError);
    }
    while (!isReserved(LexData::END))
        if (!parseMemberDefinition())
            return error(UnknownError);
    // `merge` returns at once unless the grammar's depth is 0. The parsers of ancestors therefore
    // change nothing here, and the family is merged once, when the root's own rules are complete
    // and stand in front.
    grammar->merge();
    if (m_ownsScopes)
    {
        delete scopes;
        scopes = nullptr;
        m_ownsScopes = false;
    }
    return true;
}

// ---- sections ----------------------------------------------------------------

bool LParser::parseConstant(float& value)
{
    if (token.kind == Token::Number)
        value = token.number;
    else if (isReserved(LexData::PI))
        value = kPi;
    else if (isReserved(LexData::LONG_MAX_WORD))
        value = kLongMax;
    else if (isReserved(LexData::T_WORD))
    {
        // T is read once, at the time of parsing, and becomes a plain number; without a movie it
        // is 0.
        MovieController* movie = MovieController::Get();
        value = movie ? float(movie->getCurrentTime()) : 0.0f;
    }
    else
        return error(NumberExpected);
    return next();
}

bool LParser::parseParameters()
{
    if (!next())
        return false;
    while (!isDelimiter(';'))
    {
        if (token.kind != Token::Identifier)
            return error(IdentifierExpected);
        const GString name = token.text;
        // Compared with this grammar's own parameters only.
        if (grammar->slot_names && grammar->slot_names->present(name.c_str()))
            return error(DuplicatedName);
        if (!next())
            return false;
        // The short form is "size = 2". The long form "size ( = 2, 0 : 10, Leaf size )" adds the
        // minimum 0, the maximum 10 and the prompt "Leaf size ".
        const bool longForm = isDelimiter('(');
        if (longForm && !next())
            return false;
        if (!expect('=', EqualExpected))
            return false;
        std::unique_ptr<Real> defaultValue(parseExpression());
        if (!defaultValue)
            return false;
        // The default is needed as a number now, and `value` reports trouble through the shared
        // flag. The flag is cleared before, so that only this expression counts, and again after a
        // failure, so that later evaluations start afresh.
        LSys::SetEvaluationOk(true);
        const float value = defaultValue->value();
        if (!LSys::EvaluationOk())
        {
            LSys::SetEvaluationOk(true);
            return error(CannotEvaluate);
        }
        float minimum = 0, maximum = 0;
        GString prompt;
        if (longForm)
        {
            if (!isDelimiter(','))
                return error(CommaExpected);
            if (!next() || !parseConstant(minimum))
                return false;
            if (!isDelimiter(':'))
                return error(ColonExpected);
            if (!next() || !parseConstant(maximum))
                return false;
            if (!isDelimiter(','))
                return error(CommaExpected);
            if (!wordsUntil(')', CloseExpected, prompt) || !next())
                return false;
        }
        // One entry goes into the slots and into each of the three lists, which keeps them matched
        // by index. The short form enters 0, 0 and an empty prompt.
        grammar->newSlot(name, value);
        grammar->minimums.insert(new RealConst(minimum));
        grammar->maximums.insert(new RealConst(maximum));
        grammar->prompts.insert(new GString(prompt));
        if (isDelimiter(',') && !next())
            return false;
    }
    return next();
}

bool LParser::parseMembers()
{
    const bool ancestor = grammar->owner != nullptr;
    for (bool first = true;; first = false)
    {
        if (!next())
            return false;
        // A list may be empty (the plant template declares none).
        if (first && isDelimiter(';'))
            return next();
        if (token.kind != Token::Identifier)
            return error(IdentifierExpected);
        GStringSuite* names = grammar->names;
        SymbolSuite* symbols = grammar->symbols;
        long position = names->indexOf(token.text.c_str());
        Symbol* member = nullptr;
        if (position >= 0)
        {
            // An ancestor repeats the family's member; nobody redeclares
            // anything else.
            member =
                position > 0 && position < symbols->getCount() ? symbols->at(position) : nullptr;
            // Even an ancestor may repeat only a true member: a command, the entry at index 0 or
            // an entry without parameter names is refused.
            if (!ancestor || !member || member->asTerminal() || !member->slot_names)
                return error(DuplicatedName);
        }
        else
        {
            // The shorter list is filled with nulls, so that name and symbol land at the same
            // index, which the new symbol receives as well. With 5 names and 3 symbols, two nulls
            // are added and the new pair goes to index 5.
            while (names->getCount() < symbols->getCount())
                names->insert(nullptr);
            while (symbols->getCount() < names->getCount())
                symbols->insert(nullptr);
            position = names->insert(new GString(token.text));
            member = new MetaSymbol(position);
            member->name = names->at(position);
            symbols->insert(member);
        }
        if (!next())
            return false;
        if (isDelimiter('('))
        {
            do
            {
                if (!next())
                    return false;
                if (token.kind != Token::Identifier)
                    return error(NameExpected);
                // An ancestor may list parameters that the member has already and add further
                // ones; a known name is passed over, so no slot is made twice.
                if (member->slot_names->present(token.text.c_str()))
                {
                    if (!ancestor)
                        return error(DuplicatedName);
                }
                else
                    member->newSlot(token.text, 0);
                if (!next())
                    return false;
            } while (isDelimiter(','));
            if (!expect(')', CommaExpected))
                return false;
            if (!isDelimiter(',') && !isDelimiter(';'))
                return error(CommaExpected);
        }
        else if (!isDelimiter(',') && !isDelimiter(';'))
            return error(OpenExpected);
        if (isDelimiter(';'))
            return next();
    }
}

bool LParser::parseAncestors()
{
    Grammar* root = grammar->root();
    for (;;)
    {
        if (!next())
            return false;
        if (token.kind != Token::Identifier)
            return error(IdentifierExpected);
        const GString name = token.text;
        if (name == root->object_name)
            return error(CircularInheritance);
        // The place is looked at while the name is the current token, so
        // that a refused ancestor is reported at its name.
        GString placeText;
        // The scanner leaves the closing quote on a quoted word it has looked ahead to, so the
        // lookahead `leaf.l"` gives the place `leaf.l`.
        const bool quoted = lookahead.endsWith("\"");
        if (quoted)
            placeText = lookahead.left(lookahead.length() - 1);
        GObjectPlace where(quoted ? Scaner::makeFromString(placeText) : nullptr);
        if (quoted && (beingParsed(PlaceText(where)) || nesting() >= kMaxNesting))
            return error(CircularInheritance);
        if (!next())
            return false;
        if (token.kind != Token::String)
            return error(QuoteExpected);
        // Null means that nothing new was entered, as when the family has this ancestor already
        // through another branch; its source is then not parsed again. A new grammar belongs to
        // its handle in the family list, so the error exits below need not delete it.
        if (Grammar* ancestor = grammar->makeAncestor(name, where))
        {
            LParser nested(where, ancestor);
            // These links must stand before `parse`: `beingParsed` and `nesting` follow `m_outer`,
            // the ancestor's names resolve through the shared scopes, and one string table keeps
            // string indexes equal across the family.
            nested.m_outer = this;
            nested.scopes = scopes;
            nested.setGStringTable(strings);
            if (!nested.approved())
                return error(NotApproved);
            if (!nested.parse())
                return inheritError(nested);
        }
        if (!next())
            return false;
        if (isDelimiter(';'))
            return next();
        if (!isDelimiter(','))
            return error(CommaExpected);
    }
}

bool LParser::parseMemberDefinition()
{
    if (!expectWord(LexData::MEMBER, MemberExpected))
        return false;
    if (token.kind != Token::Identifier)
        return error(IdentifierExpected);
    // The name must have been declared by a MEMBERS list before; a definition declares nothing.
    Symbol* member = declared(token.text);
    if (!member)
        return error(UnknownName);
    if (!next())
        return false;
    if (!expectWord(LexData::IS, IsExpected))
        return false;
    // Stays on the stack for the whole definition, so conditions and bodies can use the member's
    // parameters by their bare names.
    ParserScopeGuard inScope(scopes, member);
    for (;;)
    {
        // Stays null for ALWAYS, which makes a rule without a condition.
        std::unique_ptr<Real> condition;
        if (isReserved(LexData::IF))
        {
            condition.reset(parseConditionThen(LexData::THEN, ThenExpected));
            if (!condition)
                return false;
        }
        else if (isReserved(LexData::END))
            return next();
        else if (!isReserved(LexData::ALWAYS))
            return error(IfOrAlwaysExpected);
        else if (!next())
            return false;
        std::unique_ptr<Text> body(parseBlock());
        if (!body)
            return false;
        // Each alternative has a closing word of its own, and one more END closes the definition:
        // `MEMBER A IS ALWAYS B; END END`.
        if (!isReserved(LexData::ENDIF) && !isReserved(LexData::END))
            return error(EndExpected);
        // Rules are added in the order of the source, and this order decides which one a
        // derivation tries first.
        grammar->addRule(new Rule(new Symbol(member), condition.release(), body.release()));
        if (!next())
            return false;
    }
}

// ---- texts -------------------------------------------------------------------

bool LParser::parseText(Text* text, bool branch)
{
    const ParserDepth level(*this);
    if (level.tooDeep())
        return error(UnknownError);
    // The text's local variables are visible from their declaration on.
    std::unique_ptr<ParserScopeGuard> locals;
    for (;;)
    {
        if (failed)
            return false;
        // Looked at on every turn, because the text's scope may appear only when a VAR statement
        // in it has been read. One guard is enough, since later variables go into the same scope.
        if (text->scope && !locals)
            locals = std::make_unique<ParserScopeGuard>(scopes, text->scope);
        if (branch && closesBranch())
            return true;
        // These words end a text without brackets and stay current, so that the caller can check
        // which one it got. Inside a branch they are an error, as "]" has to come first.
        if (isReserved(LexData::END) || isReserved(LexData::ENDIF) || isReserved(LexData::ELSE))
            return !branch || error(UnknownError);
        if (token.kind == Token::Nothing)
            return error(branch ? UnexpectedEnd : EndExpected);
        if (isDelimiter(';'))
        {
            if (!next())
                return false;
            continue;
        }
        if (!parseItem(text))
            return false;
    }
}

bool LParser::parseItem(Text* text)
{
    if (isDelimiter('['))
    {
        if (!next())
            return false;
        auto branch = std::make_unique<Text>(grammar);
        if (!parseText(branch.get(), true))
            return false;
        text->insert(branch.release());
        // The token after "]" stands where ";" would.
        return next();
    }
    // The statements that open with a reserved word.
    static constexpr struct
    {
        // Each of these methods starts with its reserved word as the current token and leaves the
        // first token after the whole statement.
        int word;
        bool (LParser::*parse)(Text* text);
    } kStatements[] = {{LexData::VAR, &LParser::parseLocals},
                       {LexData::FOR, &LParser::parseFor},
                       {LexData::WHILE, &LParser::parseWhile},
                       {LexData::IF, &LParser::parseIf}};
    for (const auto& statement : kStatements)
        if (isReserved(statement.word))
            return (this->*statement.parse)(text);
    if (token.kind != Token::Identifier)
        return error(IdentifierExpected);
    if (token.text == kImportName)
        return parseImport(text);
    return parseIdentifierItem(text);
}

bool LParser::endOfItem()
{
    // Only ";" is consumed. A closing word or bracket is left for `parseText`, so the last item of
    // a text needs no ";".
    if (isDelimiter(';'))
        return next();
    if (closesBranch() || isReserved(LexData::END) || isReserved(LexData::ENDIF) ||
        isReserved(LexData::ELSE))
        return true;
    return error(CommaExpected);
}

bool LParser::parseLocals(Text* text)
{
    for (;;)
    {
        if (!next())
            return false;
        if (token.kind != Token::Identifier)
            return error(IdentifierExpected);
        const GString name = token.text;
        Symbol* holder = text->getScope();
        if (!holder)
            return error(UnknownError);
        // Checks this text's own variables and the open loop counters; names in the scopes around
        // it are not looked at.
        if (holder->slot_names->present(name.c_str()) || loopCounter(name))
            return error(DuplicatedName);
        // The value is parsed before the slot exists, so in `VAR x = x + 1` the right-hand x is
        // one declared further out.
        std::unique_ptr<Real> value(parseAssignedValue());
        if (!value)
            return false;
        // The slot starts at 0; the value is stored by the assignment placed into the text, and so
        // each time the text is run.
        const long slot = holder->prototype->newSlot(name, 0);
        text->insert(new AssignmentOperator(holder, slot, value.release()));
        if (isDelimiter(';'))
            return next();
        if (!isDelimiter(','))
            return error(CommaExpected);
    }
}

bool LParser::parseFor(Text* text)
{
    if (!next())
        return false;
    if (token.kind != Token::Identifier)
        return error(IdentifierExpected);
    const GString counter = token.text;
    if (loopCounter(counter))
        return error(DuplicatedName);
    std::unique_ptr<Real> from(parseAssignedValue());
    if (!from)
        return false;
    if (!expect(',', CommaExpected))
        return false;
    std::unique_ptr<Real> to(parseExpression());
    if (!to)
        return false;
    if (!expectWord(LexData::DO, DoExpected))
        return false;
    auto loop = std::make_unique<Sequence>(counter, from.release(), to.release(), new Text(grammar),
                                           grammar);
    // Entered after both bounds have been parsed, so a bound cannot refer to the loop's own
    // counter, while the body can.
    loop_names->insert(new GString(counter));
    loop_symbols->insert(loop.get());
    const bool ok = parseText(loop->body, false);
    // Both entries go before the result is tested: on failure the loop is freed on return, and the
    // list must not keep a pointer to it. The name is freed with its entry, whereas the loop is
    // only taken out.
    loop_names->at_free(loop_names->getCount() - 1);
    loop_symbols->at_remove(loop_symbols->getCount() - 1);
    if (!ok)
        return false;
    if (!isReserved(LexData::END))
        return error(EndExpected);
    text->insert(loop.release());
    return next();
}

Real* LParser::parseConditionThen(int word, int code)
{
    if (!next())
        return nullptr;
    std::unique_ptr<Real> condition(parseCondition());
    // The condition is given up to the caller only after the closing word has been found; before
    // that an error frees it.
    if (!condition || !expectWord(word, code))
        return nullptr;
    return condition.release();
}

Text* LParser::parseBlock()
{
    auto block = std::make_unique<Text>(grammar);
    return parseText(block.get(), false) ? block.release() : nullptr;
}

bool LParser::parseWhile(Text* text)
{
    std::unique_ptr<Real> condition(parseConditionThen(LexData::DO, DoExpected));
    if (!condition)
        return false;
    std::unique_ptr<Text> body(parseBlock());
    if (!body)
        return false;
    if (!isReserved(LexData::END))
        return error(EndExpected);
    text->insert(new WhileDoSequence(condition.release(), body.release(), grammar));
    return next();
}

bool LParser::parseIf(Text* text)
{
    std::unique_ptr<Real> condition(parseConditionThen(LexData::THEN, ThenExpected));
    if (!condition)
        return false;
    std::unique_ptr<Text> thenText(parseBlock());
    if (!thenText)
        return false;
    // Null when there is no ELSE part.
    std::unique_ptr<Text> elseText;
    if (isReserved(LexData::ELSE))
    {
        if (!next())
            return false;
        elseText.reset(parseBlock());
        if (!elseText)
            return false;
    }
    if (!isReserved(LexData::ENDIF))
        return error(EndExpected);
    text->insert(
        new OperatorIF(condition.release(), thenText.release(), elseText.release(), grammar));
    return next();
}

bool LParser::parseImport(Text* text)
{
    if (!next())
        return false;
    if (token.kind != Token::Identifier || token.text != kImportFileWord)
        return error(FileExpected);
    std::unique_ptr<Real> file(parseAssignedValue());
    if (!file)
        return false;
    // Strings are numbers here, namely their indexes in the string table. The file expression is
    // evaluated during the parse, and its truncated value must name an entry, since any arithmetic
    // could stand in its place.
    const long position = LSys::Truncate(file->value());
    if (!strings->indexValid(position))
        return error(InvalidStringIndex);
    GObjectPlace where(Scaner::makeFromString(*strings->at(position)));
    if (beingParsed(PlaceText(where)) || nesting() >= kMaxNesting)
        return error(CircularInheritance);
    // Held here until it joins the text, so that each error exit below frees it.
    std::unique_ptr<Grammar> imported(grammar->makeNew());
    Grammar::CollectTerminalsFor(imported.get());
    // The importing grammar's translator is shared, so the imported commands are carried out by
    // the same one.
    imported->translator = grammar->translator;
    {
        LParser nested(where, imported.get());
        // Linked to the outer parser for the cycle and nesting tests, but not given its scopes:
        // names of the importing source are not visible in the imported one.
        nested.m_outer = this;
        nested.setGStringTable(strings);
        if (!nested.approved())
            return error(NotApproved);
        if (!nested.parse())
            return inheritError(nested);
    }
    // Made after the nested parse, because the parameters it can be given are known only then. The
    // call is an occurrence of the imported grammar itself, so `IMPORT file = "leaf.l", size = 3;`
    // gives a value to that grammar's parameter `size`.
    auto* call = new Symbol(imported.get());
    imported->symbols->at_put(0, call);
    if (isDelimiter(','))
    {
        if (!next() || !parseArguments(call, imported.get()))
            return false;
    }
    else if (!isDelimiter(';'))
        return error(CommaExpected);
    else if (!next())
        return false;
    text->insert(imported.release());
    return true;
}

bool LParser::parseIdentifierItem(Text* text)
{
    const GString name = token.text;
    // The readings are tried in order: a variable or parameter in scope, then an ancestor's
    // parameter, both as targets of an assignment, then a member before "=", and last an
    // occurrence of a member. A variable therefore hides a member of the same name here.
    Symbol* target = scopes ? scopes->findScopeOf(name) : nullptr;
    // `found_slot` belongs to the last search, so it is read before anything else can search the
    // stack.
    long slot = target ? scopes->found_slot : -1;
    if (!target)
        target = ancestorWithParameter(name, slot);
    if (target)
    {
        std::unique_ptr<Real> value(parseAssignedValue());
        if (!value)
            return false;
        text->insert(new AssignmentOperator(target, slot, value.release()));
        return endOfItem();
    }
    if (lookahead == "=")
    {
        Symbol* into = declared(name);
        if (!into)
            return error(UnknownName);
        // The first step reaches "=", the second the name behind it.
        if (!next() || !next())
            return false;
        if (token.kind != Token::Identifier)
            return error(IdentifierExpected);
        Symbol* from = declared(token.text);
        if (!from)
            return error(UnknownName);
        auto source = std::make_unique<Symbol>(from);
        // Also consumes the end of the item, which is why this path and the occurrence below
        // return true without calling `endOfItem`.
        if (!next() || !parseArguments(source.get(), from))
            return false;
        text->insert(new ByNameAssignmentOperator(new Symbol(into), source.release()));
        return true;
    }
    AncestorHandle* prefix = nullptr;
    bool restricted = false;
    if (lookahead == "." || lookahead == ":")
    {
        restricted = lookahead == ":";
        // SELF and the root's own name leave `prefix` null, and the occurrence is then built like
        // one without a prefix.
        const bool self = name == kSelfName || (!grammar->owner && name == grammar->object_name);
        if (!self)
        {
            AncestorsList* family = grammar->root()->ancestors;
            prefix = family ? family->getHandleFor(name) : nullptr;
            if (!prefix)
                return error(UnresolvedCast);
        }
        if (!next() || !next())
            return false;
        if (token.kind != Token::Identifier)
            return error(IdentifierExpected);
    }
    Symbol* member = declared(token.text);
    if (!member)
        return error(UnknownName);
    std::unique_ptr<Symbol> occurrence(token.text == kNoiseName ? new RandomSeed(member)
                                                                : new Symbol(member));
    if (prefix)
    {
        // The address is stored and not the number, because `rule_start` is set only when `merge`
        // runs after the whole family is parsed. `visibleTo` also recognises the ancestor by this
        // address.
        occurrence->cast = &prefix->rule_start;
        occurrence->cast_restricted = restricted;
    }
    if (!next() || !parseArguments(occurrence.get(), member))
        return false;
    text->insert(occurrence.release());
    return true;
}

bool LParser::parseArguments(Symbol* occurrence, Symbol* member)
{
    const long parameters = member->nSlots();
    if (isDelimiter('('))
    {
        if (!next() || !parseSlotValues(*occurrence, parameters) || !next())
            return false;
        return endOfItem();
    }
    if (token.kind == Token::Identifier && lookahead == "=")
    {
        // The occurrence itself is in scope here, so the value of one argument may refer to its
        // other parameters by name.
        ParserScopeGuard inScope(scopes, occurrence);
        for (;;)
        {
            if (token.kind != Token::Identifier)
                return error(IdentifierExpected);
            const long slot =
                member->slot_names ? member->slot_names->indexOf(token.text.c_str()) : -1;
            if (slot < 0)
                return error(NotAnLValue);
            Real* value = parseAssignedValue();
            if (!value)
                return false;
            // Arguments may come in any order, so the list is padded up to the slot that was
            // named: giving only slot 2 leaves nulls at 0 and 1.
            while (occurrence->getCount() <= slot)
                occurrence->insert(nullptr);
            // A parameter named twice keeps its last value; the earlier expression is freed.
            delete occurrence->at(slot);
            occurrence->at_put(slot, value);
            if (!isDelimiter(','))
                break;
            if (!next())
                return false;
        }
    }
    return endOfItem();
}

// ---- expressions -------------------------------------------------------------

bool LParser::endsExpression() const
{
    if (token.kind == Token::Nothing)
        return true;
    // Commas, closing brackets and comparison signs end an expression without being consumed. "*"
    // and "/" do not get this far between factors, because `parseTerm` takes them.
    if (token.kind == Token::Delimiter)
        return !token.is('(') && !token.is('+') && !token.is('-');
    if (token.kind != Token::Reserved)
        return false;
    // The words that may follow an expression in a statement or a condition; any other reserved
    // word is left for `parseReserved` to accept or refuse.
    switch (token.code)
    {
    case LexData::END:
    case LexData::DO:
    case LexData::THEN:
    case LexData::ENDIF:
    case LexData::ELSE:
    case LexData::AND:
    case LexData::OR:
        return true;
    default:
        return false;
    }
}

Real* LParser::parseExpression()
{
    const ParserDepth level(*this);
    if (level.tooDeep())
        return error(UnknownError), nullptr;
    if (token.kind == Token::String)
    {
        // A string literal becomes its index in the string table, and an equal string reuses the
        // entry, so the same text gives the same number. It is an expression by itself: the method
        // returns without looking for operators.
        long position = strings->indexOf(token.text.c_str());
        if (position < 0)
            position = strings->insert(new GString(token.text));
        if (!next())
            return nullptr;
        return new RealConst(float(position));
    }
    auto sum = std::make_unique<Expression>();
    bool minus = false;
    bool first = true;
    for (;;)
    {
        if (!first && endsExpression())
            break;
        if (isDelimiter('+') || isDelimiter('-'))
        {
            // A sign only before the first term; "+" joins later ones.
            if (first && isDelimiter('+'))
                return error(InvalidExpression), nullptr;
            // In "-a + 3" the leading sign sets `minus` for a, and "+" clears it before 3 is
            // added.
            minus = isDelimiter('-');
            if (!next())
                return nullptr;
            // A sign may be followed by "(" but by no other delimiter, so "a - -b" is refused and
            // "a - (-b)" is accepted.
            if (token.kind == Token::Delimiter && !token.is('('))
                return error(InvalidExpression), nullptr;
        }
        Real* term = parseTerm();
        if (!term)
            return nullptr;
        if (minus)
            *sum -= *term;
        else
            *sum += *term;
        first = false;
    }
    // `simplify` may answer with another node than the sum, so its result is what the caller
    // receives.
    return sum.release()->simplify();
}

Real* LParser::parseTerm()
{
    auto product = std::make_unique<Product>();
    Real* factor = parseFactor();
    if (!factor)
        return nullptr;
    *product *= *factor;
    // Works from left to right and before sums: "8 / 4 * 2" is 4. A signed factor needs brackets,
    // as in "2 * (-3)".
    while (isDelimiter('*') || isDelimiter('/'))
    {
        const bool divide = isDelimiter('/');
        if (!next())
            return nullptr;
        if (token.kind == Token::Delimiter && !token.is('('))
            return error(InvalidExpression), nullptr;
        factor = parseFactor();
        if (!factor)
            return nullptr;
        if (divide)
            *product /= *factor;
        else
            *product *= *factor;
    }
    return product.release()->simplify();
}

Real* LParser::parseFactor()
{
    if (token.kind == Token::Reserved)
        return parseReserved();
    if (token.kind == Token::Identifier)
    {
        // Asked before any scope is searched, so in an expression a registered function hides a
        // variable or member of the same name.
        if (AppSpecificFunction::exists(token.text.c_str()))
            return parseAppFunction();
        return parseIdentifierFactor();
    }
    if (token.kind == Token::Number)
    {
        const float value = token.number;
        return next() ? new RealConst(value) : nullptr;
    }
    if (isDelimiter('('))
    {
        if (!next())
            return nullptr;
        std::unique_ptr<Real> inner(parseExpression());
        if (!inner)
            return nullptr;
        if (!isDelimiter(')'))
            return error(CloseExpected), nullptr;
        return next() ? inner.release() : nullptr;
    }
    return error(InvalidExpression), nullptr;
}

namespace
{
// The three templates give constructors of different length one signature, so that a table can
// hold them; operands beyond a function's arity are ignored.
template <class F> Real* MakeUnary(Real* a, Real*, Real*)
{
    return new F(a);
}
template <class F> Real* MakeBinary(Real* a, Real* b, Real*)
{
    return new F(a, b);
}
template <class F> Real* MakeTernary(Real* a, Real* b, Real* c)
{
    return new F(a, b, c);
}

/// A function of the language called by a reserved word, with its number
/// of arguments.
struct ReservedFunction
{
    int word;
    int arity;
    Real* (*make)(Real* a, Real* b, Real* c);
};

// The arity must agree with the template in the same row: it decides how many arguments are
// parsed, and the remaining operands arrive as null. The order of the rows does not matter.
const ReservedFunction kReservedFunctions[] = {
    {LexData::INT, 1, &MakeUnary<RealInt>},
    {LexData::ABS, 1, &MakeUnary<RealAbs>},
    {LexData::SIGN, 1, &MakeUnary<RealSign>},
    {LexData::SQRT, 1, &MakeUnary<RealSqrt>},
    {LexData::SIN, 1, &MakeUnary<RealSinus>},
    {LexData::COS, 1, &MakeUnary<RealCosinus>},
    {LexData::ASIN, 1, &MakeUnary<RealArcSinus>},
    {LexData::ACOS, 1, &MakeUnary<RealArcCosinus>},
    {LexData::TAN, 1, &MakeUnary<RealTangens>},
    {LexData::ATAN, 1, &MakeUnary<RealArcTangens>},
    {LexData::COTAN, 1, &MakeUnary<RealCotangens>},
    {LexData::EXP, 1, &MakeUnary<RealExponent>},
    {LexData::LN, 1, &MakeUnary<RealLn>},
    {LexData::RANDOM, 2, &MakeBinary<RealRandom>},
    {LexData::STEP, 2, &MakeBinary<RealStep>},
    {LexData::MIN, 2, &MakeBinary<RealMin>},
    {LexData::MAX, 2, &MakeBinary<RealMax>},
    {LexData::SMOOTH_STEP, 3, &MakeTernary<RealSmoothStep>},
    {LexData::LINEAR_STEP, 3, &MakeTernary<RealLinearStep>},
    {LexData::PULSE, 3, &MakeTernary<RealPulse>},
};

const ReservedFunction* FindReservedFunction(int word)
{
    for (const ReservedFunction& f : kReservedFunctions)
        if (f.word == word)
            return &f;
    return nullptr;
}
} // namespace

Real* LParser::parseReserved()
{
    const int code = token.code;
    switch (code)
    {
    case LexData::PI:
        return next() ? new RealConst(kPi) : nullptr;
    case LexData::LONG_MAX_WORD:
        return next() ? new RealConst(kLongMax) : nullptr;
    case LexData::T_WORD:
    {
        // As with constants, T is fixed to the time of the parse and does not follow the movie
        // afterwards.
        float now = 0;
        return parseConstant(now) ? new RealConst(now) : nullptr;
    }
    case LexData::CONCAT:
    case LexData::FORMAT:
    {
        // Both kinds receive the string table, since strings are passed around as indexes into it.
        auto arguments = std::make_unique<RealSuite>();
        if (!next() || !expect('(', OpenExpected) || !parseArgumentList(*arguments) || !next())
            return nullptr;
        if (code == LexData::CONCAT)
            return new Concatenation(strings, arguments.release());
        return new StringFormat(strings, arguments.release());
    }
    default:
        break;
    }
    const ReservedFunction* function = FindReservedFunction(code);
    // Any other reserved word stands where a function name would.
    if (!function)
        return error(lookahead == "(" ? InvalidFunction : OpenExpected), nullptr;
    if (!next() || !expect('(', OpenExpected))
        return nullptr;
    // Holds the arguments until all of them are there, so that an error in a later one frees those
    // before it.
    std::unique_ptr<Real> arguments[3];
    for (int i = 0; i < function->arity; ++i)
    {
        if (i > 0 && !expect(',', CommaExpected))
            return nullptr;
        arguments[i].reset(parseExpression());
        if (!arguments[i])
            return nullptr;
    }
    // The token after the last argument closes the call unchecked.
    if (!next())
        return nullptr;
    return function->make(arguments[0].release(), arguments[1].release(), arguments[2].release());
}

Real* LParser::parseAppFunction()
{
    std::unique_ptr<AppSpecificFunction> function(AppSpecificFunction::build(token.text.c_str()));
    if (!function)
        return error(InvalidFunction), nullptr;
    if (!next() || !expect('(', OpenExpected) || !parseArgumentList(*function->arguments))
        return nullptr;
    // The arity may depend on string arguments, which the translator's
    // table names.
    function->grammar = grammar;
    if (grammar->translator)
        grammar->translator->strings = strings;
    // Asked only after the arguments are parsed and the grammar is set. A negative answer means
    // that the number of arguments is not checked.
    const int arity = function->get_arity();
    if (arity >= 0 && arity != function->arguments->getCount())
        return error(WrongArgumentCount), nullptr;
    if (!next())
        return nullptr;
    return function.release();
}

Real* LParser::parseIdentifierFactor()
{
    const GString name = token.text;
    // Counters come first, so inside a loop they hide variables of the same name.
    if (Symbol* counter = loopCounter(name))
        return next() ? new LocalVariable(0, counter, grammar) : nullptr;
    if (lookahead == "(")
    {
        Symbol* member = declared(name);
        if (!member)
            return error(UnknownName), nullptr;
        auto call = std::make_unique<Symbol>(member);
        const long parameters = member->nSlots();
        // Handles "A(1, 2).x". The two steps lead past the name and "(", the values stop at ")",
        // and `expect` moves past the dot, so the field name is the current token for the search
        // below.
        if (!next() || !next() || !parseSlotValues(*call, parameters) || !next() ||
            !expect('.', DotExpected))
            return nullptr;
        const long slot = member->slot_names->indexOf(token.text.c_str());
        if (slot < 0)
            return error(InvalidField), nullptr;
        if (!next())
            return nullptr;
        return new VariableWithInPlaceCall(slot, member->id, grammar, call.release());
    }
    if (lookahead == ".")
    {
        // The name is judged while it is the current token, the field after.
        Symbol* member = name == kSelfName ? grammar->root() : declared(name);
        // A declared member wins over an object of the same name. The object is then looked for as
        // this grammar, the family's root and last a named ancestor.
        Grammar* root = grammar->root();
        Grammar* object = member                         ? nullptr
                          : name == grammar->object_name ? grammar
                          : name == root->object_name    ? root
                                                         : root->ancestors->getAncestorByName(name);
        if (!member && !object)
            return error(UnknownScope), nullptr;
        if (!next() || !next())
            return nullptr;
        Symbol* holder = member ? member : object;
        const long slot = holder->slot_names ? holder->slot_names->indexOf(token.text.c_str()) : -1;
        if (slot < 0)
            return error(InvalidField), nullptr;
        // A member's field is read again at each evaluation, while a parameter reached through an
        // object's name is fixed at its present value. SELF counts as a member here, so
        // `SELF.size` stays variable.
        if (member)
            return next() ? new Variable(slot, member->id, grammar) : nullptr;
        const float value = object->valueAt(slot);
        return next() ? new RealConst(value) : nullptr;
    }
    if (Symbol* scope = scopes ? scopes->findScopeOf(name) : nullptr)
    {
        const long slot = scopes->found_slot;
        return next() ? new Variable(slot, scope->id, grammar) : nullptr;
    }
    long slot = -1;
    if (Grammar* ancestor = ancestorWithParameter(name, slot))
    {
        // An ancestor's parameter that no scope offers is likewise fixed at the value it has now.
        const float value = ancestor->valueAt(slot);
        return next() ? new RealConst(value) : nullptr;
    }
    return error(UnknownName), nullptr;
}

Real* LParser::parseCondition()
{
    const ParserDepth level(*this);
    if (level.tooDeep())
        return error(UnknownError), nullptr;
    // A condition is built as arithmetic: AND multiplies comparisons and OR adds the products, so
    // AND binds tighter. Taking 1 for a comparison that holds and 0 for one that fails, "(a > 1)
    // AND (b < 2) OR (c = 3)" with a = 2, b = 5 and c = 3 is 1 * 0 + 1.
    auto disjunction = std::make_unique<Expression>();
    auto conjunction = std::make_unique<Product>();
    for (;;)
    {
        Real* comparison = parseComparison();
        if (!comparison)
            return nullptr;
        *conjunction *= *comparison;
        if (isReserved(LexData::AND))
        {
            if (!next())
                return nullptr;
            continue;
        }
        *disjunction += *conjunction.release()->simplify();
        if (!isReserved(LexData::OR))
            break;
        conjunction = std::make_unique<Product>();
        if (!next())
            return nullptr;
    }
    // The closing word stays current. Either is accepted here, and `parseConditionThen` then
    // insists on the one its statement needs.
    if (!isReserved(LexData::THEN) && !isReserved(LexData::DO))
        return error(ThenExpected), nullptr;
    return disjunction.release()->simplify();
}

Real* LParser::parseComparison()
{
    // Each comparison needs its own brackets, which mark where its second expression ends.
    if (!expect('(', OpenExpected))
        return nullptr;
    std::unique_ptr<Real> first(parseExpression());
    if (!first)
        return nullptr;
    if (token.kind != Token::Delimiter || token.is(')') || token.is('('))
        return error(ComparisonExpected), nullptr;
    int op = Comparison::Equal;
    // The two forms of `is` answer differently: with a character it is true on a match, while with
    // a string it is compared with 0, as `strcmp` would be.
    if (token.is('>'))
        op = Comparison::Greater;
    else if (token.is('<'))
        op = Comparison::Less;
    else if (token.is(">=") == 0)
        op = Comparison::GreaterOrEqual;
    else if (token.is("<=") == 0)
        op = Comparison::LessOrEqual;
    else if (token.is("<>") == 0)
        op = Comparison::NotEqual;
    if (!next())
        return nullptr;
    std::unique_ptr<Real> second(parseExpression());
    if (!second)
        return nullptr;
    if (!expect(')', CloseExpected))
        return nullptr;
    return new Comparison(first.release(), second.release(), op);
}

// ---- look-ups ----------------------------------------------------------------

Symbol* LParser::declared(const GString& name) const
{
    const long index = grammar->names->indexOf(name.c_str());
    // Index 0 is refused together with -1, since it is no member: `parseImport` keeps the call of
    // a grammar there. The entry found may still be null where the list was padded.
    if (index <= 0 || index >= grammar->symbols->getCount())
        return nullptr;
    return grammar->symbols->at(index);
}

Grammar* LParser::ancestorWithParameter(const GString& name, long& slot) const
{
    AncestorsList* family = grammar->root()->ancestors;
    const long n = family ? family->getCount() : 0;
    // The family list is ordered by depth and then by rank, so the nearest ancestor with the
    // parameter wins, and at equal depth the one entered earlier. While parsing, only ancestors
    // met so far are in it. `slot` is left alone when nothing is found.
    for (long i = 0; i < n; ++i)
    {
        Grammar* ancestor = family->at(i)->ancestor;
        const long found =
            ancestor && ancestor->slot_names ? ancestor->slot_names->indexOf(name.c_str()) : -1;
        if (found >= 0)
        {
            slot = found;
            return ancestor;
        }
    }
    return nullptr;
}

Symbol* LParser::loopCounter(const GString& name) const
{
    const long n = loop_names->getCount();
    // Searched from the end, so the innermost loop is met first. Each parser has its own lists, so
    // a nested source does not see the counters of loops around its import.
    for (long i = n - 1; i >= 0; --i)
        if (*loop_names->at(i) == name)
            return loop_symbols->at(i);
    return nullptr;
}
