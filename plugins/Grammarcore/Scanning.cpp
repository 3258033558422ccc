/*
 * Turns a source into words and the words into classified tokens, against one vocabulary built for
 * the module. PreProcessor copies the text into a zero-terminated stream, readChar shifts it
 * through `current` and `next`, and getNext drops blanks and comments and cuts one word. Scaner
 * stays one word ahead: readToken hands on the look-ahead and refills it, and readNext classifies
 * the result. `status` links the layers: once it leaves Reading, getNext yields empty words,
 * though the look-ahead may still hold the last one. A source that failed to load never reaches
 * initialize, so nothing is read from it.
 */
#include "plugins/Grammarcore/Scanning.h"

#include "plugins/Grammarcore/LSystemItems.h"

#include "base/GFile.h"
#include "base/ResourceFile.h"
#include "gui/dialogs/MsgBox.h"
#include "gui/objectdb/ODBPlacement.h"

#include <cctype>
#include <cstring>

namespace
{
// The order must match LexData::ReservedWord, because a word's position here becomes its code:
// "IF" is entry 7 and IF is 7. A table shorter than ReservedCount would end in null pointers,
// which the LexData constructor would pass on to GString.
const char* const kReservedWords[LexData::ReservedCount] = {
    "END",      "PARAMETERS", "ENDIF",  "CONSTRUCTOR", "MEMBERS",     "MEMBER", "IS",
    "IF",       "THEN",       "OBJECT", "OR",          "AND",         "RANDOM", "PI",
    "LONG_MAX", "FOR",        "DO",     "INHERITS",    "ALWAYS",      "ABS",    "SIGN",
    "SQRT",     "SIN",        "COS",    "ASIN",        "ACOS",        "TAN",    "ATAN",
    "COTAN",    "EXP",        "LN",     "SMOOTH_STEP", "LINEAR_STEP", "PULSE",  "STEP",
    "MIN",      "MAX",        "_T",     "ELSE",        "VAR",         "INT",    "CONCAT",
    "FORMAT",   "WHILE"};

struct Synonym
{
    const char* word;
    long code;
};
// Synonyms stay out of the reserved list, since an extra entry there would shift the codes behind
// it. They share the code of their main word, so "of" gives DO.
const Synonym kSynonyms[] = {
    {"SEQUENCE", LexData::FOR}, {"OF", LexData::DO}, {"ANCESTORS", LexData::INHERITS}};

// The position becomes the token's code, 0 for "==" up to 3 for "<>". Each relation is two
// delimiter characters, because readNext finds it by joining two one-character words.
const char* const kRelations[] = {"==", ">=", "<=", "<>"};

const unsigned long kErrorBox = 1;

bool AllDigits(const GString& word)
{
    // An empty word is no number, which makes readNext refuse "3." when nothing follows the point.
    if (word.isEmpty())
        return false;
    for (size_t i = 0; i < word.length(); ++i)
        if (!std::isdigit(static_cast<unsigned char>(word[i])))
            return false;
    return true;
}

LexData* gLexData = nullptr;

void MakeLexData()
{
    gLexData = new LexData;
}
void FreeLexData()
{
    delete gLexData;
    // Cleared so that Get answers null after the unload instead of a dangling pointer.
    gLexData = nullptr;
}
GModuleCtor gMakeLexData(&MakeLexData);
GModuleDtor gFreeLexData(&FreeLexData);
} // namespace

// ---- GStringSuite ------------------------------------------------------------

long GStringSuite::indexOf(const char* text) const
{
    // A linear search that compares case-sensitively; callers wanting any case must fold the text
    // first, as reservedCode does.
    if (!text)
        return -1;
    const long n = getCount();
    GString* const* strings = reinterpret_cast<GString* const*>(items());
    for (long i = 0; i < n; ++i)
        if (strings[i] && std::strcmp(strings[i]->c_str(), text) == 0)
            return i;
    return -1;
}

// On -1 the caller still owns the string, whether it was null or a duplicate; on success the list
// owns it.
long GStringSuite::addIfAbsent(GString* text)
{
    if (!text || present(text->c_str()))
        return -1;
    return insert(text);
}

long GStringSuite::addNewName(const GString& text)
{
    if (present(text.c_str()))
        return -1;
    return insert(new GString(text));
}

// False for an emptied entry too, so a position inside the count can still be invalid.
bool GStringSuite::indexValid(long index) const
{
    return index >= 0 && index < getCount() && items()[index] != nullptr;
}

// The slot stays in the list as null, so later positions do not move. The same name can be added
// again afterwards, but gets a new position, because indexOf passes over the null.
void GStringSuite::emptyAt(long index)
{
    if (!indexValid(index))
        return;
    GString* text = at(index);
    at_put(index, nullptr);
    delete text;
}

// ---- LexData -----------------------------------------------------------------

const char LexData::DefaultSpecs[] = "!;>#=$<%?&@`[(\\)[*^+`,{-|.}/~:";

LexData::LexData() : comment_begin("/*"), comment_end("*/"), delimiters(DefaultSpecs)
{
    for (const char* word : kReservedWords)
        reserved.insert(new GString(word));
    for (const char* relation : kRelations)
        relations.insert(new GString(relation));
}

bool LexData::isDelimiter(char c) const
{
    // The zero test is needed because strchr also finds the terminating zero of the list, which
    // would make the end of the source a delimiter.
    return c != 0 && std::strchr(delimiters.c_str(), c) != nullptr;
}

long LexData::reservedCode(const GString& word) const
{
    // Folds a copy, so the token keeps the spelling of the source.
    GString upper(word);
    upper.toUpper();
    for (const Synonym& s : kSynonyms)
        if (upper == s.word)
            return s.code;
    return reserved.indexOf(upper.c_str());
}

LexData* LexData::Get()
{
    return gLexData;
}

// ---- Token -------------------------------------------------------------------

void Token::reset()
{
    kind = Nothing;
    number = 0;
    text.clear();
    code = -1;
}

bool Token::is(char c) const
{
    return text.length() == 1 && text[size_t(0)] == c;
}

// Works like a comparison, so zero means equal, the reverse of is(char). When the token is a
// prefix of the other text, the other's byte is returned to keep the result non-zero: "EN" against
// "END" gives 'D'. Null counts as an empty text.
int Token::is(const char* other) const
{
    const char* a = text.c_str();
    const char* b = other ? other : "";
    while (*a && *a == *b)
        ++a, ++b;
    if (*a == *b)
        return 0;
    return *a ? static_cast<unsigned char>(*a) : static_cast<unsigned char>(*b);
}

// ---- PreProcessor ------------------------------------------------------------

PreProcessor::PreProcessor(const GString& text, const LexData& lexData)
    : lex(lexData), m_stream(text.str())
{
    // The stream ends with the text's terminating zero.
    m_stream.push_back('\0');
    initialize();
}

PreProcessor::PreProcessor(const GObjectPlace& source, const LexData& lexData)
    : place(source), lex(lexData)
{
    // A source that is not where its name says is looked for through the
    // redirection.
    if (!place.exists() && !place.change_not_exists())
    {
        status = NoSource;
        MsgBox::message_box(
            (place.get_string() + "\n\n-source not found! Check redirection, please.").c_str(),
            kErrorBox);
        return;
    }
    GObject* object = place.get(false);
    // Streamable objects are released through their own destroy function, others by plain delete.
    auto discard = [](GObject* o)
    {
        if (GStreamable* streamable = g_cast<GStreamable>(o))
            GStreamable::destroy(streamable);
        else
            delete o;
    };
    LObject* lobject = g_cast<LObject>(object);
    if (!lobject)
    {
        discard(object);
        status = NoSource;
        MsgBox::message_box("Invalid source type:\n", kErrorBox);
        return;
    }
    // The text must be copied before the discard below, because `lobject` is the same object as
    // `object`.
    m_stream = lobject->get_string().str();
    m_stream.push_back('\0');
    discard(object);
    initialize();
}

PreProcessor::~PreProcessor() = default;

GString PreProcessor::source_text() const
{
    // The stream ends with the text's terminating zero.
    return GString(m_stream.empty() ? std::string() : m_stream.substr(0, m_stream.size() - 1));
}

// Leaves `current` at zero and the first character in `next`; the first skipDelimiters then moves
// it into `current`. The line counters are set after readChar because it may already have counted
// a line end.
void PreProcessor::initialize()
{
    m_read = 0;
    next = 0;
    readChar();
    current = 0;
    line = 1;
    m_currentLine = 1;
}

// `line` counts a line end as it enters `next`, so it can run ahead; m_currentLine counts it only
// when it leaves `current`, so a line end still belongs to the line it closes. Exhausted is set on
// the read that brings the terminating zero into `current`, after the last real character has been
// seen.
void PreProcessor::readChar()
{
    if (current == '\n')
        ++m_currentLine;
    current = next;
    m_currentAt = m_nextAt;
    if (m_read < m_stream.size())
    {
        m_nextAt = m_read;
        next = m_stream[m_read++];
        ++position;
        if (next == '\n')
            ++line;
    }
    else
    {
        next = 0;
        if (status == Reading)
            status = Exhausted;
    }
}

void PreProcessor::skipDelimiters()
{
    // Zero counts as a blank because of the start state. The status test ends the loop at the end
    // of the stream, where `current` stays zero.
    while ((std::isspace(static_cast<unsigned char>(current)) || current == 0) && status == Reading)
        readChar();
}

int PreProcessor::commentBegin() const
{
    if (current == '/' && next == '/')
        return 1;
    if (next == '/' && m_read < m_stream.size() && m_stream[m_read] == '/')
        return 1;
    if (current == lex.comment_begin[size_t(0)] && next == lex.comment_begin[size_t(1)])
        return 2;
    return 0;
}

void PreProcessor::skipComment()
{
    // Repeats so that comments following one another, with blanks between them, are all passed
    // before a word is read.
    for (int kind = commentBegin(); kind != 0 && status == Reading; kind = commentBegin())
    {
        in_line_comment = kind == 1;
        for (;;)
        {
            if (in_line_comment && next == '\n')
                break;
            if (current == lex.comment_end[size_t(0)] && next == lex.comment_end[size_t(1)])
                break;
            // A comment that meets the end of the stream before its closing mark stops here, which
            // also keeps the loop from running forever.
            if (status != Reading)
            {
                status = OpenAtEnd;
                in_line_comment = false;
                return;
            }
            readChar();
        }
        in_line_comment = false;
        // Two reads step over the pair that ended the comment: the closing bracket, or the last
        // comment character and its line end.
        readChar();
        readChar();
        skipDelimiters();
    }
}

void PreProcessor::readQuotation(GString& word)
{
    readChar();
    for (;;)
    {
        if (status != Reading)
        {
            status = OpenAtEnd;
            return;
        }
        if (current == '\n')
        {
            status = LineBreakInQuotation;
            return;
        }
        word += current;
        readChar();
        if (current == '"' && status == Reading)
        {
            // The closing mark is kept at the end of the word, where readNext recognises a string
            // by it and removes it. `current` becomes a blank so that the same mark does not open
            // another quotation.
            word += '"';
            current = ' ';
            return;
        }
    }
}

void PreProcessor::markWordEnd()
{
    // At the end of the stream nothing stands behind the word.
    word_end = int(status == Exhausted ? m_stream.size() - 1 : m_currentAt);
    word_line = m_currentLine;
}

void PreProcessor::getNext(GString& word)
{
    word.clear();
    if (status != Reading)
        return;
    skipDelimiters();
    skipComment();
    if (status != Reading)
        return;
    if (lex.isDelimiter(current))
    {
        word += current;
        readChar();
        markWordEnd();
        return;
    }
    if (current == '"')
    {
        readQuotation(word);
        // The closing quotation mark stands where `current` is.
        markWordEnd();
        // For "ab" in quotation marks at offset 0, the closing mark is at 3 and the word ends at
        // 4. A broken quotation keeps the offset where reading stopped.
        if (status == Reading)
            ++word_end;
        return;
    }
    while (current != 0 && !lex.isDelimiter(current) &&
           !std::isspace(static_cast<unsigned char>(current)))
    {
        word += current;
        readChar();
        if (status != Reading)
            break;
    }
    markWordEnd();
}

// ---- Scaner ------------------------------------------------------------------

Scaner::Scaner(const GString& text, const LexData& lexData) : PreProcessor(text, lexData)
{
    if (status == Reading)
        readLookahead();
}

Scaner::Scaner(const GObjectPlace& source, const LexData& lexData) : PreProcessor(source, lexData)
{
    if (status == Reading)
        readLookahead();
}

void Scaner::readLookahead()
{
    getNext(lookahead);
    // At the end of the source the old offset and line remain, so an error there points at the
    // last word.
    if (!lookahead.isEmpty())
    {
        m_lookaheadEnd = word_end;
        m_lookaheadLine = word_line;
    }
}

void Scaner::readToken()
{
    word = lookahead;
    if (!word.isEmpty())
    {
        token_end = m_lookaheadEnd;
        token_line = m_lookaheadLine;
    }
    readLookahead();
}

bool Scaner::readNext(Token& token)
{
    token.reset();
    readToken();
    if (word.isEmpty())
        return true;
    // Tested before the reserved words, so a quoted "END" stays a string.
    if (word.endsWith("\""))
    {
        token.kind = Token::String;
        token.code = 1;
        token.text = word.left(word.length() - 1);
        return true;
    }
    const long reservedCode = lex.reservedCode(word);
    if (reservedCode >= 0)
    {
        token.kind = Token::Reserved;
        token.text = word;
        token.code = int(reservedCode);
        return true;
    }
    // Blanks between words are already gone, so "> =" also reads as ">=". The second readToken
    // below consumes the other half and moves token_end behind it.
    const long relation = lex.relations.indexOf((word + lookahead).c_str());
    if (relation >= 0 && !lookahead.isEmpty())
    {
        token.kind = Token::Delimiter;
        token.text = word + lookahead;
        token.code = int(relation);
        readToken();
        return true;
    }
    if (word.length() == 1 && lex.isDelimiter(word[size_t(0)]))
    {
        token.kind = Token::Delimiter;
        token.text = word;
        token.code = 0;
        return true;
    }
    if (!no_numbers && std::isdigit(static_cast<unsigned char>(word[size_t(0)])))
    {
        token.text = word;
        // A word such as "3a" returns with its text but with kind Nothing, so it is neither a
        // number nor a name.
        if (!AllDigits(word))
            return true;
        // The point is a delimiter, so "3.14" arrives as the words "3", "." and "14". Two more
        // readToken calls join them, and token_end ends up behind the last digit.
        if (lookahead == ".")
        {
            readToken();
            token.text += word;
            if (!AllDigits(lookahead))
                return true;
            readToken();
            token.text += word;
        }
        token.kind = Token::Number;
        token.number = make_float(token.text);
        return true;
    }
    token.kind = Token::Identifier;
    token.text = word;
    return true;
}

// Expects digits with at most one point and checks nothing. The fraction is built from its last
// digit backwards: for "3.14", 4 gives 0.4, then (0.4 + 1) * 0.1 gives 0.14, added to 3.
float Scaner::make_float(const GString& text)
{
    const size_t n = text.length();
    float value = 0;
    size_t i = 0;
    for (; i < n && text[i] != '.'; ++i)
        value = value * 10.0f + float(text[i] - '0');
    if (i < n)
    {
        float fraction = 0;
        for (size_t j = n - 1; j > i; --j)
            fraction = (fraction + float(text[j] - '0')) * 0.1f;
        value = value + fraction;
    }
    return value;
}

float Scaner::atof(const GString& text)
{
    if (text.startsWith("-"))
        return -make_float(text.extract(1));
    return make_float(text);
}

GObjectPlacement* Scaner::makeFromString(const GString& text)
{
    const int bracket = text.find('<');
    if (bracket < 0)
        return new GObjectFilePlacement(text.c_str());
    // For "a.lib<b>" the bracket is at 5, so "a.lib" is the file, which is redirected, and "b" is
    // the path inside it, split into parent and last element. Text without a bracket is passed on
    // as it stands.
    GFile file(text.left(size_t(bracket)));
    file.redirect();
    GString readable = text.extract(size_t(bracket) + 1);
    while (readable.endsWith(">"))
        readable = readable.left(readable.length() - 1);
    GResourcePath path;
    path.parse_readable_form(readable.c_str());
    return new ODB_ObjectPlacement(file.c_str(), path.parent(), path.last());
}
