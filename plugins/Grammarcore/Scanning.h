// Cutting a source into tokens: the ordered name lists of the language,
// its fixed vocabulary, and the readers that turn characters into words
// and words into tokens.
#pragma once

#include "base/GCollection.h"
#include "base/GObjectPlace.h"
#include "base/GString.h"

class GObjectPlacement;

/// An ordered list of strings whose positions are the identities of names.
/// A position, once given, never changes; an emptied entry keeps its
/// position and is never handed out again.
class GStringSuite : public TGCollection<GString>
{
public:
    explicit GStringSuite(long delta = 10) : TGCollection<GString>(0, delta, true) {}

    /// Position of the first string equal to `text` (byte by byte), passing
    /// over emptied entries; -1 when there is none.
    virtual long indexOf(const char* text) const;
    virtual bool present(const char* text) const { return indexOf(text) != -1; }
    /// The string at a position (null for an emptied entry).
    virtual GString* at(long index) const { return TGCollection<GString>::at(index); }

    /// Appends the heap string, which the list owns from then on.
    long insert(GString* text) { return TGCollection<GString>::insert(text); }
    /// -1 when an equal string is present (the string is not taken);
    /// otherwise appends it and returns its position.
    long addIfAbsent(GString* text);
    /// -1 when present, else appends a copy and returns its position.
    long addNewName(const GString& text);
    bool indexValid(long index) const;
    /// Frees the string at a valid position and leaves the position taken.
    void emptyAt(long index);
};

/// The vocabulary of the language: comment brackets, delimiters, reserved
/// words (their positions are their codes) and relations.
class LexData
{
public:
    /// The delimiter characters in their order.
    static const char DefaultSpecs[];

    enum ReservedWord
    {
        END,
        PARAMETERS,
        ENDIF,
        CONSTRUCTOR,
        MEMBERS,
        MEMBER,
        IS,
        IF,
        THEN,
        OBJECT,
        OR,
        AND,
        RANDOM,
        PI,
        LONG_MAX_WORD,
        FOR,
        DO,
        INHERITS,
        ALWAYS,
        ABS,
        SIGN,
        SQRT,
        SIN,
        COS,
        ASIN,
        ACOS,
        TAN,
        ATAN,
        COTAN,
        EXP,
        LN,
        SMOOTH_STEP,
        LINEAR_STEP,
        PULSE,
        STEP,
        MIN,
        MAX,
        T_WORD,
        ELSE,
        VAR,
        INT,
        CONCAT,
        FORMAT,
        WHILE,
        ReservedCount
    };

    LexData();
    LexData(const LexData&) = delete;
    LexData& operator=(const LexData&) = delete;

    bool isDelimiter(char c) const;
    /// The code of a word as a reserved word (any case, synonyms read as
    /// their word), or -1.
    long reservedCode(const GString& word) const;

    GString comment_begin;
    GString comment_end;
    GString delimiters;
    GStringSuite reserved;
    GStringSuite relations;

    /// The module's instance (null before the module starts and after it
    /// unloads).
    static LexData* Get();
};

/// One classified word.
struct Token
{
    enum Kind
    {
        Nothing = 0,
        Number = 1,
        Identifier = 2,
        Delimiter = 3,
        Reserved = 4,
        String = 5
    };

    int kind = Nothing;
    GString text;
    float number = 0;
    int code = -1;

    void reset();
    /// The text is exactly this one character.
    bool is(char c) const;
    /// 0 when the text equals `text`, else the first differing byte of the
    /// token's text (non-zero).
    int is(const char* text) const;
};

/// Reads a source's characters and cuts them into words.
class PreProcessor
{
public:
    enum Status
    {
        Reading = 0,
        Exhausted = 1,
        NoSource = -3,
        OpenAtEnd = -4,
        LineBreakInQuotation = -5
    };

    PreProcessor(const GString& text, const LexData& lex);
    /// The source of an L-object at a place; status -3 and an error box when
    /// there is none or it is of another kind.
    PreProcessor(const GObjectPlace& place, const LexData& lex);
    virtual ~PreProcessor();
    PreProcessor(const PreProcessor&) = delete;
    PreProcessor& operator=(const PreProcessor&) = delete;

    void initialize();
    /// The next word; empty when the status is not 0.
    virtual void getNext(GString& word);
    /// The whole source text read.
    GString source_text() const;

    int status = Reading;
    int line = 1;
    int position = 0;
    GObjectPlace place;
    char current = 0;
    char next = 0;
    const LexData& lex;
    bool in_line_comment = false;
    /// The offset just behind the last word read and the line of its last
    /// character.
    int word_end = 0;
    int word_line = 1;

protected:
    void readChar();
    void skipDelimiters();
    /// 0: no comment begins here; 1: a line comment; 2: a block comment.
    int commentBegin() const;
    void skipComment();
    void readQuotation(GString& word);

private:
    void markWordEnd();

    std::string m_stream;
    size_t m_read = 0;
    /// Stream offsets of `current` and `next`, and the line of `current`.
    size_t m_currentAt = 0;
    size_t m_nextAt = 0;
    int m_currentLine = 1;
};

/// Classifies words into tokens, one word of look-ahead.
class Scaner : public PreProcessor
{
public:
    Scaner(const GString& text, const LexData& lex);
    Scaner(const GObjectPlace& place, const LexData& lex);

    /// The next token; true (the parser adds its error handling).
    virtual bool readNext(Token& token);

    static float make_float(const GString& text);
    /// make_float with an optional leading minus.
    static float atof(const GString& text);
    /// The placement named by a place string: a library entry for
    /// "file<path>", a file otherwise. The caller owns it.
    static GObjectPlacement* makeFromString(const GString& text);

    bool no_numbers = false;
    GString word;
    GString lookahead;
    /// The offset just behind the last token read and the line it ends on.
    int token_end = 0;
    int token_line = 1;

protected:
    void readToken();
    /// Reads the next word into the look-ahead.
    void readLookahead();

private:
    int m_lookaheadEnd = 0;
    int m_lookaheadLine = 1;
};
