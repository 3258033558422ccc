// The recursive-descent parser of L-system sources: it reads a source (a
// text or a place) straight into the objects of a grammar, parses the
// sources of ancestors and imports with parsers of its own, and keeps the
// first error with its place, line and token.
//
// `LParser` (a `Scaner`) reads one source, a text or a place, straight into a grammar's objects;
// there is no syntax tree. The grammar it accepts, with what the prose of the language leaves open
// decided (words in capitals are reserved and case-insensitive, `FOR` may be written `SEQUENCE`,
// `DO` `OF`, `INHERITS` `ANCESTORS`; names and command keywords keep their case; `"x"` is a
// delimiter token):.
//
// "]" is no delimiter character, so it needs a blank (or a delimiter) before it when it follows a
// word: `[DRAW]` is the unknown name "DRAW]". An expression ends before any delimiter but "(", "+"
// and "-", and before `END`, `DO`, `THEN`, `ENDIF`, `ELSE`, `AND` and `OR`. An unclosed branch is
// error 2 at the end of the source and error 0 at an `END`, `ENDIF` or `ELSE` inside it; texts and
// expressions nested deeper than `LParser::kMaxDepth` (200) are error 0.
//
// Only the first error is kept, with the offset just behind the offending token and that token's
// own line (the scanner records both per word, so the look-ahead's line never leaks in); a
// quotation broken by a line end and a comment open at the end are reported when the damaged word
// becomes the current token. The message is the format "There were errors...\n%s\nLine %ld:
// \n%s\nat: \n%s" of place, line, error text and token.
//
// Ancestors and imports are parsed by parsers of their own that share the string table (ancestors
// also the scope stack); each knows the parser that made it, so a source already being parsed
// higher up, or nesting deeper than `LParser::kMaxNesting` (64), is error 32 ("circular
// inheritance") at the name. An imported source becomes a grammar of the importer's class
// (`Grammar::makeNew` builds by meta-class), whose position 0 is the call.
//
// After a clean parse `Grammar::merge` appends the ancestors' rules, by depth then rank (the number
// of grammars alive when the ancestor's grammar was made), behind the root's; a prefix "B." starts
// the rule search at B's first rule, "B:" also skips rules whose grammars were not declared through
// B. `Grammar::Report` writes "lobject.rep" when bit 1 of the L-system preferences is set.
//
// Road of a compile: F7 in a source window (`CLSystemView`, command 37116) reaches
// `CLSystemSource::compile`, which saves the source (asking for a file when it has no path and no
// place; "Can't save document!" and 1 when that fails) and every other open source, last opened
// first, makes the file its place, refuses a text without "OBJECT" or "END" (any case), and asks
// `LSystemTarget::build_target` for the target the first "//TARGET=" line names.
//
// The target makes a grammar of its class and a parser on the source, gives it a string table (the
// translator's), `parse`s, on failure fills its error record (position behind the token, the
// token's line, the token, the message, the place), else `Report`s and `derive`s, each command
// running its `pumpThrough`, and keeps what it built in `output`. A built `G3D_Object` enters the
// scene through one `InsertObjectInSceneCommand` with undo on; a failure's record goes into the
// document, and the view selects the token in the window of the source that holds it (opening it
// when it is another) and shows the message in an error box.
//
// The selection runs from the position back over the token; only when the text there is not the
// token does the view search for it upwards. `Grammar::limitSteps` bounds the rule expansions and
// loop rounds of a derivation (the fuzz target's budget). The trace grammar
// (`tools/TraceGrammar.h`: `DRAW`, L, R, `EA`, `EB`, `EMIT` v w, one line per command, "[" and "]"
// per branch) serves the tests, `fuzz_lsystem_source` and `lsysrun [--max-depth N] file.l`, which
// prints the trace and "NAME <object>", or the message and exits 1.
//
// The grammar of a source:
//
//     source      = "OBJECT" name [ "{" { word } "}" ]
//                   [ "PARAMETERS" { param [ "," ] } ";" ]
//                   [ "MEMBERS" member { "," member } ";" ]
//                   [ "INHERITS" name string { "," name string } ";" ]
//                   [ "CONSTRUCTOR" text "END" ]
//                   { "MEMBER" name "IS" { rule } "END" }
//                   "END" ;                              (* the rest is not read *)
//     param       = name ( "=" expr
//                   | "(" "=" expr "," const ":" const "," { word } ")" ) ;
//     const       = number | "PI" | "LONG_MAX" | "_T" ;  (* no sign *)
//     member      = name [ "(" name { "," name } ")" ] ;
//     rule        = ( "IF" condition "THEN" | "ALWAYS" ) text ( "ENDIF" | "END" ) ;
//     text        = { item | ";" } ;      (* up to END, ENDIF or ELSE; "]" in a branch *)
//     item        = "[" text "]"                         (* the token after "]" stands for ";" *)
//                 | "VAR" name "=" expr { "," name "=" expr } ";"
//                 | "FOR" name "=" expr "," expr "DO" text "END"
//                 | "WHILE" condition "DO" text "END"
//                 | "IF" condition "THEN" text [ "ELSE" text ] "ENDIF"
//                 | "IMPORT" "file" "=" expr ( ";" | "," args )
//                 | name "=" expr end                    (* a parameter in scope *)
//                 | name "=" name args                   (* a value copy *)
//                 | [ name ( "." | ":" ) ] name args ;   (* an occurrence; prefix = ancestor *)
//     args        = "(" expr { "," expr } ")" end        (* positional; "()" is error 6 *)
//                 | name "=" expr { "," name "=" expr } end
//                 | end ;
//     end         = ";" | before "]", "END", "ENDIF" or "ELSE" ;
//     condition   = comparison { ( "AND" | "OR" ) comparison } ;  (* AND binds tighter *)
//     comparison  = "(" expr relation expr ")" ;          (* one relation, no NOT *)
//     expr        = string | [ "-" ] term { [ "+" | "-" ] term } ;
//                                               (* a missing operator repeats the last *)
//     term        = factor { ( "*" | "/" ) factor } ;     (* no sign inside a term, no power *)
//     factor      = number | "(" expr ")" | reserved-function
//                 | app-function "(" expr { "," expr } ")"
//                 | counter | name "(" expr { "," expr } ")" "." field | name "." field | name ;
#pragma once

#include "plugins/Grammarcore/Grammar.h"

#include "base/GRTTIObject.h"

#include <utility>
#include <vector>

class LParser : public Scaner, public GRTTIObject
{
public:
    /// The error codes; their texts are in kErrorTexts.
    enum Error
    {
        UnknownError = 0,
        ObjectExpected = 1,
        UnexpectedEnd = 2,
        IdentifierExpected = 3,
        DuplicatedName = 4,
        EqualExpected = 5,
        InvalidExpression = 6,
        CannotEvaluate = 7,
        ColonExpected = 8,
        CommaExpected = 9,
        UnknownName = 10,
        OpenExpected = 11,
        ThenExpected = 12,
        ComparisonExpected = 13,
        CloseExpected = 14,
        LineBreak = 15,
        MemberExpected = 17,
        IsExpected = 18,
        IfOrAlwaysExpected = 19,
        BraceExpected = 21,
        InvalidFunction = 22,
        NameExpected = 23,
        EndExpected = 24,
        DotExpected = 25,
        /// Also reported when the module has no vocabulary.
        NoVocabulary = 25,
        NumberExpected = 26,
        NotAnLValue = 27,
        InvalidField = 28,
        DoExpected = 29,
        UnknownScope = 30,
        QuoteExpected = 31,
        CircularInheritance = 32,
        UnresolvedCast = 33,
        InvalidStringIndex = 34,
        FileExpected = 35,
        NotLSystem = 36,
        WrongArgumentCount = 37,
        /// A source read from a place was refused by the consent gate.
        NotApproved = 39,
        ErrorCount = 40
    };

    /// Decides whether a source read from a place (an ancestor or an
    /// import) may join the parse: true to go on. By default the script
    /// consent gate (`ScriptConsent::Approve`) decides.
    using SourceGate = bool (*)(const GString& place, const GString& text);
    /// Null restores the consent gate; answers the gate it replaced.
    static SourceGate SetSourceGate(SourceGate gate);
    /// The places a text names as ancestors or imports (quoted strings
    /// after INHERITS and IMPORT file =) and their texts, and those their
    /// texts name in turn; each place once, places that do not exist left
    /// out. The consent gate asks about them before a carrier runs.
    static std::vector<std::pair<GString, GString>> SourcesReachedBy(const GString& text);

    /// Sources nested deeper than this (ancestors and imports) are refused.
    static constexpr int kMaxNesting = 64;
    /// Texts and expressions nested deeper than this in one source are
    /// refused (error 0), so that the parse keeps to its stack.
    static constexpr int kMaxDepth = 200;

    /// The source at a place, into the grammar (null: a new Grammar).
    LParser(const GObjectPlace& place, Grammar* grammar);
    /// A source text, into the grammar (null: a new Grammar).
    LParser(const GString& text, Grammar* grammar);
    ~LParser() override;
    LParser(const LParser&) = delete;
    LParser& operator=(const LParser&) = delete;

    /// With a table, uses it without owning it; with null, makes one it owns.
    void newGStringTable(GStringSuite* table);
    void setGStringTable(GStringSuite* table);
    void freeGStringTable();

    bool parse();
    GString get_error_message() const;
    /// After a failed parse: destroys the grammar's translator, the grammar,
    /// an owned string table and the scope stack.
    void freeOnFailure();

    bool getKeyWord(int code);
    bool getObjectDescription();
    bool readNext(Token& token) override;

    /// The error text of a code ("unknown error" outside the table).
    static const char* ErrorText(int code);

    Token token;
    Grammar* grammar = nullptr;
    ScopeStack* scopes = nullptr;
    GStringSuite* loop_names = nullptr;
    /// The Sequence of each open counter, at the same positions.
    TGCollection<Symbol>* loop_symbols = nullptr;
    GStringSuite* strings = nullptr;
    bool owns_strings = true;
    bool failed = false;
    int error_code = 0;

    /// Where the first error was met: the source's place, the offset just
    /// behind the offending token, its line and its text.
    GString error_place;
    int error_position = 0;
    int error_line = 0;
    GString error_token;

    G_DECLARE_META()

private:
    void setUp();
    /// Records the first error at the current token; always false.
    bool error(int code);
    /// Takes over a nested parser's first error and reports error 0.
    bool inheritError(const LParser& nested);
    bool next();
    bool isReserved(int code) const;
    bool isDelimiter(char c) const;
    bool closesBranch() const;
    /// The delimiter `c` (or the reserved word) is the token, which is
    /// passed; else the error `code`.
    bool expect(char c, int code);
    bool expectWord(int word, int code);
    /// After a name: "=" and the expression, which is returned (null on
    /// an error).
    Real* parseAssignedValue();
    /// Expressions separated by "," into `arguments` up to the ")" that
    /// closes them, which stays the token.
    bool parseArgumentList(RealSuite& arguments);
    /// Expressions separated by "," into the slots of a call in order, at
    /// least one and at most `parameters`, up to the ")" that closes them,
    /// which stays the token.
    bool parseSlotValues(Symbol& call, long parameters);
    /// A place string names a source already being parsed by an outer parser.
    bool beingParsed(const GString& placeText) const;
    int nesting() const;
    /// A nested source read from a place passes the source gate.
    bool approved();

    /// The words up to the delimiter `close` (its token current), each
    /// followed by a space; error `code` at the end of the source.
    bool wordsUntil(char close, int code, GString& words);
    bool parseParameters();
    bool parseMembers();
    bool parseAncestors();
    bool parseMemberDefinition();
    /// Items until END, ENDIF or ELSE, or "]" in a branch (not consumed).
    bool parseText(Text* text, bool branch);
    bool parseItem(Text* text);
    bool endOfItem();
    bool parseLocals(Text* text);
    bool parseFor(Text* text);
    /// After WHILE or an IF: a condition and then `word` (else error `code`);
    /// the condition, or null with the error kept.
    Real* parseConditionThen(int word, int code);
    /// A text up to the word that closes it (not consumed), or null.
    Text* parseBlock();
    bool parseWhile(Text* text);
    bool parseIf(Text* text);
    bool parseImport(Text* text);
    bool parseIdentifierItem(Text* text);
    bool parseArguments(Symbol* occurrence, Symbol* declared);

    Real* parseExpression();
    Real* parseTerm();
    Real* parseFactor();
    Real* parseReserved();
    Real* parseAppFunction();
    Real* parseIdentifierFactor();
    Real* parseCondition();
    Real* parseComparison();
    /// A number, PI, LONG_MAX or _T for a parameter's range.
    bool parseConstant(float& value);
    bool endsExpression() const;

    /// The symbol-table entry of a declared name (not IMPORT), or null.
    Symbol* declared(const GString& name) const;
    /// The ancestor grammar with a parameter of that name, and its slot.
    Grammar* ancestorWithParameter(const GString& name, long& slot) const;
    /// The open FOR counter of that name, or null.
    Symbol* loopCounter(const GString& name) const;

    LParser* m_outer = nullptr;
    bool m_ownsScopes = false;
    bool m_hasLex = true;
    bool m_recorded = false;
    int m_depth = 0;
    friend class ParserDepth;
};
