// The stand-in Maya's MEL: exactly the forms its plug-ins emit. Commands
// end with ";"; words, strings with their escapes, back-quoted commands
// (their result) and parenthesised expressions are arguments; "if" with
// "else", blocks, "global proc" (defined before the text runs, as MEL
// does), calls of those procedures, and local "int" and "string"
// variables. The window commands keep a model of their controls.
#include "hostsdk/maya/include/MArgList.h"
#include "hostsdk/maya/include/MPxCommand.h"
#include "hostsdk/maya/src/MayaHost.h"

#include <cstdlib>
#include <map>
#include <memory>
#include <set>

namespace mayasim
{
namespace
{
// Cuts script text into tokens and runs them directly, with no syntax tree in between. run()
// tokenizes, moves procedure bodies to the host, then walks the remaining tokens through block(),
// statement() and command(), which share the cursor m_at. A command's words are evaluated first
// and then go to call(), which picks a handler by name; back-quoted text and procedure bodies run
// in a nested Mel with its own tokens and variables. Controls, procedures and the layout stack
// live in the Host, so they outlast one text. The first failure ends the run, and m_last carries a
// command's result back out.
struct Token
{
    enum Kind
    {
        kWord,
        kString,
        kBackquote,
        kSymbol,
    } kind;
    std::string text;
    // Offsets into the source text, end being one past the token. defineProcs() cuts procedure
    // bodies out of the raw text with them.
    std::size_t begin;
    std::size_t end;
};

bool IsSymbol(char c)
{
    return c == ';' || c == '{' || c == '}' || c == '(' || c == ')' || c == '=' || c == '!';
}

// Returns false for a string or back-quote that is not closed; run() then reports a syntax error
// before anything has run.
bool Tokenize(const std::string& text, std::vector<Token>& tokens)
{
    std::size_t i = 0;
    while (i < text.size())
    {
        const char c = text[i];
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n')
        {
            ++i;
            continue;
        }
        // A comment is recognised only where a token could start: in a//b the slashes stay part of
        // the word, and inside quotes they are plain text.
        if (c == '/' && i + 1 < text.size() && text[i + 1] == '/')
        {
            while (i < text.size() && text[i] != '\n')
                ++i;
            continue;
        }
        const std::size_t begin = i;
        if (c == '"')
        {
            std::string value;
            for (++i; i < text.size() && text[i] != '"'; ++i)
            {
                if (text[i] == '\n')
                    return false; // a string ends on its line
                if (text[i] == '\\' && i + 1 < text.size())
                {
                    const char e = text[++i];
                    value += e == 'n' ? '\n' : e == 'r' ? '\r' : e == 't' ? '\t' : e;
                }
                else
                    value += text[i];
            }
            if (i >= text.size())
                return false;
            // i stands on the closing quote, so ++i both gives the token's end and steps past it.
            tokens.push_back({Token::kString, value, begin, ++i});
        }
        else if (c == '`')
        {
            // The command text is kept raw, because argument() hands it to a nested Mel that
            // tokenizes it again.
            const std::size_t close = text.find('`', i + 1);
            if (close == std::string::npos)
                return false;
            tokens.push_back(
                {Token::kBackquote, text.substr(i + 1, close - i - 1), begin, close + 1});
            i = close + 1;
        }
        else if (IsSymbol(c))
            tokens.push_back({Token::kSymbol, std::string(1, c), begin, ++i});
        else
        {
            while (i < text.size() && !IsSymbol(text[i]) && text[i] != ' ' && text[i] != '\t' &&
                   text[i] != '\r' && text[i] != '\n' && text[i] != '"' && text[i] != '`')
                ++i;
            tokens.push_back({Token::kWord, text.substr(begin, i - begin), begin, i});
        }
    }
    return true;
}
} // namespace

class Mel
{
public:
    Mel(Host& host, const std::string& text) : m_host(host), m_text(text) {}

    // On a syntax error found while tokenizing or collecting procedures, result is left untouched.
    // After that it receives m_last even when a statement failed.
    MStatus run(std::string* result)
    {
        if (!Tokenize(m_text, m_tokens))
        {
            m_host.writeEditor("// Error: Syntax error");
            return MStatus::kFailure;
        }
        if (!defineProcs())
            return fail("Syntax error");
        // defineProcs() used the same cursor and left it at the end of the old token list.
        m_at = 0;
        const MStatus status = block(m_tokens.size(), true);
        if (result)
            *result = m_last;
        return status;
    }

private:
    using Words = std::vector<std::string>;

    // Returns kFailure so that a caller can report and leave in one statement.
    MStatus fail(const std::string& text)
    {
        m_host.writeEditor("// Error: " + text);
        return MStatus::kFailure;
    }

    // False past the last token, so callers need no bounds check of their own. The kind is
    // compared too, so a quoted ";" does not pass for a separator.
    bool symbol(const char* s) const
    {
        return m_at < m_tokens.size() && m_tokens[m_at].kind == Token::kSymbol &&
               m_tokens[m_at].text == s;
    }
    bool word(const char* s) const
    {
        return m_at < m_tokens.size() && m_tokens[m_at].kind == Token::kWord &&
               m_tokens[m_at].text == s;
    }
    /// The index after the block that opens at `open`; 0 when it is not closed.
    std::size_t blockEnd(std::size_t open) const
    {
        // Counts nesting: for { a ; { b ; } } at tokens 0 to 7, depth goes 1, 2, 1, 0 and the
        // result is 8. A closed block never ends at index 0, which leaves 0 free to mean failure.
        int depth = 0;
        for (std::size_t i = open; i < m_tokens.size(); ++i)
        {
            // Braces inside strings must not count.
            if (m_tokens[i].kind != Token::kSymbol)
                continue;
            depth += m_tokens[i].text == "{";
            if (m_tokens[i].text == "}" && --depth == 0)
                return i + 1;
        }
        return 0;
    }

    /// Takes "global proc [type] name() { ... }" out of the text and keeps
    /// each body.
    bool defineProcs()
    {
        // Collects the tokens outside procedures; they replace m_tokens once the whole text has
        // been scanned.
        std::vector<Token> kept;
        for (m_at = 0; m_at < m_tokens.size();)
        {
            if (!(word("global") && m_at + 1 < m_tokens.size() &&
                  m_tokens[m_at + 1].text == "proc"))
            {
                kept.push_back(m_tokens[m_at++]);
                continue;
            }
            m_at += 2;
            // Two words in a row mean that the first is the type: in "global proc string foo()"
            // the cursor moves on to foo, while in "global proc foo()" a "(" follows and it stays.
            if (m_at + 1 < m_tokens.size() && m_tokens[m_at + 1].kind == Token::kWord)
                ++m_at; // a return type
            // The name, "(", ")" and "{" must all still fit, which makes the indexing below valid.
            if (m_at + 3 >= m_tokens.size() || m_tokens[m_at].kind != Token::kWord)
                return false;
            const std::string name = m_tokens[m_at++].text;
            if (!symbol("("))
                return false;
            ++m_at;
            if (!symbol(")"))
                return false;
            ++m_at;
            const std::size_t end = symbol("{") ? blockEnd(m_at) : 0;
            if (!end)
                return false;
            // Keeps the raw text between the braces, without them, so escapes are still intact
            // when a call tokenizes it. A later definition of the same name replaces this one.
            m_host.m_procs[name] =
                m_text.substr(m_tokens[m_at].end, m_tokens[end - 1].begin - m_tokens[m_at].end);
            m_at = end;
        }
        m_tokens = std::move(kept);
        return true;
    }

    /// Runs statements up to `end`.
    MStatus block(std::size_t end, bool topLevel)
    {
        // A statement that succeeds leaves m_at beyond itself, so the loop advances; the first
        // failure ends this block and those around it.
        while (m_at < end)
        {
            const MStatus status = statement(end);
            if (!status)
                return status;
        }
        (void)topLevel;
        return MStatus::kSuccess;
    }

    MStatus statement(std::size_t end)
    {
        if (symbol(";"))
        {
            ++m_at;
            return MStatus::kSuccess;
        }
        if (symbol("{"))
        {
            const std::size_t close = blockEnd(m_at);
            // An inner block may not reach beyond the range its caller allowed.
            if (!close || close > end)
                return fail("Syntax error");
            ++m_at;
            // close - 1 is the index of the "}", which the inner run must not see as a statement;
            // the cursor then jumps past it.
            const MStatus status = block(close - 1, false);
            m_at = close;
            return status;
        }
        if (word("if"))
            return ifStatement(end);
        if (word("int") || word("string"))
            return declaration(end);
        return command(end);
    }

    MStatus ifStatement(std::size_t end)
    {
        ++m_at;
        if (!symbol("("))
            return fail("Syntax error");
        std::string value;
        // The cursor is still on "(", so expression() checks and consumes both parentheses.
        const MStatus condition = expression(end, value);
        if (!condition)
            return condition;
        // Conditions are judged as numbers: "1" is true, while "0", an empty value and text such
        // as "on" all read as 0 and are false.
        const bool taken = std::atof(value.c_str()) != 0;
        MStatus status = branch(end, taken);
        if (!status)
            return status;
        // The else part is walked even when the first branch ran, since the cursor has to get past
        // it.
        if (word("else"))
        {
            ++m_at;
            status = branch(end, !taken);
        }
        return status;
    }

    /// A statement that runs only when `run` holds.
    MStatus branch(std::size_t end, bool run)
    {
        const std::size_t start = m_at;
        std::size_t after = symbol("{") ? blockEnd(m_at) : 0;
        if (!symbol("{"))
        {
            // A body without braces ends just past its first ";": with foo and ; at tokens 4 and
            // 5, after becomes 6. The limit end applies when no ";" follows.
            for (after = m_at; after < end && m_tokens[after].text != ";"; ++after)
            {
            }
            after = std::min(after + 1, end);
        }
        if (!after || after > end)
            return fail("Syntax error");
        // A skipped branch only moves the cursor, so its commands, back-quotes and declarations
        // have no effect.
        if (!run)
        {
            m_at = after;
            return MStatus::kSuccess;
        }
        m_at = start;
        const MStatus status = statement(after);
        m_at = after;
        return status;
    }

    MStatus declaration(std::size_t end)
    {
        ++m_at;
        // The empty test matters because the token may be an empty string, which has no first
        // character.
        if (m_at >= end || m_tokens[m_at].text.empty() || m_tokens[m_at].text[0] != '$')
            return fail("Syntax error");
        const std::string name = m_tokens[m_at++].text;
        std::string value;
        if (symbol("="))
        {
            ++m_at;
            const MStatus status = expression(end, value);
            if (!status)
                return status;
        }
        // The type is not recorded; int and string both hold text. Without "=" the value is empty,
        // which a condition reads as 0.
        m_variables[name] = value;
        if (symbol(";"))
            ++m_at;
        return MStatus::kSuccess;
    }

    /// "!" e, "(" e ")", a back-quoted command, a variable, a number or a
    /// string.
    MStatus expression(std::size_t end, std::string& value)
    {
        // argument() reads its token without a bounds check, so the range is checked here.
        if (m_at >= end)
            return fail("Syntax error");
        if (symbol("!"))
        {
            ++m_at;
            const MStatus status = expression(end, value);
            // Yields "1" or "0" whatever the operand's text: "2" becomes "0", an empty value
            // becomes "1".
            value = std::atof(value.c_str()) != 0 ? "0" : "1";
            return status;
        }
        if (symbol("("))
        {
            ++m_at;
            const MStatus status = expression(end, value);
            if (!status)
                return status;
            if (!symbol(")"))
                return fail("Syntax error");
            ++m_at;
            return status;
        }
        return argument(value);
    }

    // Needs m_at to be on a valid token; expression() and command() both check this before
    // calling.
    MStatus argument(std::string& value)
    {
        const Token& token = m_tokens[m_at++];
        switch (token.kind)
        {
        case Token::kString:
            value = token.text;
            return MStatus::kSuccess;
        case Token::kBackquote:
            // The nested Mel starts with no variables, so a $name of this text is undeclared
            // inside the back-quotes. Its last result becomes the value.
            return Mel(m_host, token.text).run(&value);
        case Token::kWord:
            // Only bare words are looked up; a quoted "$x" took the string case and stays literal.
            // Word tokens hold at least one character, so text[0] exists.
            if (token.text[0] == '$')
            {
                auto found = m_variables.find(token.text);
                if (found == m_variables.end())
                    return fail("\"" + token.text + "\" is an undeclared variable.");
                value = found->second;
            }
            else
                value = token.text;
            return MStatus::kSuccess;
        default:
            return fail("Syntax error");
        }
    }

    MStatus command(std::size_t end)
    {
        if (m_tokens[m_at].kind != Token::kWord)
            return fail("Syntax error");
        const std::string name = m_tokens[m_at++].text;
        Words words;
        // Words are evaluated from left to right before the command is called, so back-quoted
        // commands among them have already taken effect by then.
        while (m_at < end && !symbol(";"))
        {
            std::string value;
            const MStatus status = symbol("(") ? expression(end, value) : argument(value);
            if (!status)
                return status;
            words.push_back(value);
        }
        if (symbol(";"))
            ++m_at;
        return call(name, words);
    }

    MStatus call(const std::string& name, const Words& words);
    MStatus windowCommand(const std::string& name, const Words& words);
    MStatus attributeCommand(const std::string& name, const Words& words);

    Host& m_host;
    // A reference, so the text must outlive this object and must not change while it runs; call()
    // and Host::press() make copies for this reason.
    const std::string& m_text;
    std::vector<Token> m_tokens;
    // The cursor shared by the parsing methods: an index into m_tokens, not into the text.
    std::size_t m_at = 0;
    // One map for the whole text: a variable declared inside a block stays visible after it.
    std::map<std::string, std::string> m_variables;
    std::string m_last;
};

namespace
{
/// The flags of a window command and how many words each takes.
const std::map<std::string, std::map<std::string, int>>& WindowFlags()
{
    // The counts let an argument look like a flag: in button -l "-e" the "-e" is taken as the
    // label. The outer keys also decide which names call() sends to windowCommand().
    static const std::map<std::string, std::map<std::string, int>> flags = {
        {"window",
         {{"-t", 1},
          {"-title", 1},
          {"-mxb", 1},
          {"-maximizeButton", 1},
          {"-ex", 0},
          {"-exists", 0},
          {"-wh", 2},
          {"-widthHeight", 2},
          {"-e", 0},
          {"-edit", 0},
          {"-q", 0},
          {"-query", 0}}},
        {"columnLayout", {{"-adj", 1}, {"-adjustableColumn", 1}}},
        {"rowColumnLayout",
         {{"-nc", 1},
          {"-numberOfColumns", 1},
          {"-cat", 3},
          {"-columnAttach", 3},
          {"-cw", 2},
          {"-columnWidth", 2}}},
        {"button",
         {{"-l", 1},
          {"-label", 1},
          {"-c", 1},
          {"-command", 1},
          {"-en", 1},
          {"-enable", 1},
          {"-e", 0},
          {"-edit", 0},
          {"-q", 0},
          {"-query", 0}}},
        {"deleteUI", {{"-window", 0}, {"-wnd", 0}, {"-control", 0}}},
        {"showWindow", {}},
        {"setFocus", {}},
        {"setParent", {}},
        {"waitCursor", {{"-state", 1}, {"-st", 1}}},
    };
    return flags;
}

// Folds both spellings into the one windowCommand() looks up. An unlisted flag comes back as the
// reference passed in, so the result lives no longer than the argument.
const std::string& Short(const std::string& flag)
{
    static const std::map<std::string, std::string> names = {{"-title", "-t"},
                                                             {"-maximizeButton", "-mxb"},
                                                             {"-exists", "-ex"},
                                                             {"-widthHeight", "-wh"},
                                                             {"-edit", "-e"},
                                                             {"-query", "-q"},
                                                             {"-label", "-l"},
                                                             {"-command", "-c"},
                                                             {"-enable", "-en"},
                                                             {"-state", "-st"},
                                                             {"-adjustableColumn", "-adj"},
                                                             {"-wnd", "-window"}};
    auto found = names.find(flag);
    return found == names.end() ? flag : found->second;
}

// The comparison is exact, so any other word, "On" or "2" included, means off.
bool IsOn(const std::string& word)
{
    return word == "on" || word == "true" || word == "1" || word == "yes";
}
} // namespace

// Splits the words into flags and objects, then handles the special commands, then edit and query;
// whatever is left creates a control.
MStatus Mel::windowCommand(const std::string& name, const Words& words)
{
    // at() throws for an unlisted name, so call() tests the table before coming here.
    const auto& known = WindowFlags().at(name);
    std::map<std::string, Words> flags;
    Words objects;
    for (std::size_t i = 0; i < words.size(); ++i)
    {
        auto flag = known.find(words[i]);
        if (flag == known.end())
        {
            if (!words[i].empty() && words[i][0] == '-')
                return fail(name + ": invalid flag " + words[i]);
            objects.push_back(words[i]);
            continue;
        }
        // With three words and -wh at index 1, 1 + 2 reaches 3 and the flag is refused; this keeps
        // the iterator range below inside words.
        if (flag->second > 0 && i + flag->second >= words.size())
            return fail(name + ": flag " + words[i] + " needs an argument");
        Words arguments(words.begin() + i + 1, words.begin() + i + 1 + flag->second);
        // A repeated flag keeps its last arguments. The stored count matches the table, so later
        // reads of [0] and [1] are valid.
        flags[Short(words[i])] = arguments;
        i += flag->second;
    }
    auto& controls = m_host.m_controls;
    const std::string object = objects.empty() ? std::string() : objects.back();
    const bool edit = flags.count("-e"), query = flags.count("-q");
    m_last.clear();
    if (name == "waitCursor")
        return MStatus::kSuccess;
    if (name == "window" && flags.count("-ex"))
    {
        // Asked before any lookup that can fail, so a missing window answers "0" instead of an
        // error. count() comes first because indexing would create the control.
        m_last = controls.count(object) && controls[object].type == "window" ? "1" : "0";
        return MStatus::kSuccess;
    }
    if (name == "setParent")
    {
        // With a window W holding layout L the stack is W, L, and ".." leaves W. Popping W as well
        // empties it, and creating a button or layout then fails.
        if (object == ".." && !m_host.m_layouts.empty())
            m_host.m_layouts.pop_back();
        return MStatus::kSuccess;
    }
    if (name == "deleteUI")
    {
        if (!controls.count(object))
            return fail("Object '" + object + "' not found.");
        // Must come before the erasing, while the entry still exists.
        DestroyControl(controls[object]);
        // A window takes along the controls whose window field names it; for another control only
        // its own entry matches. erase() returns the next iterator, which keeps the loop valid.
        for (auto i = controls.begin(); i != controls.end();)
            i = i->second.window == object || i->first == object ? controls.erase(i) : std::next(i);
        return MStatus::kSuccess;
    }
    if (name == "showWindow" || name == "setFocus")
    {
        if (!controls.count(object))
            return fail("Object '" + object + "' not found.");
        if (name == "showWindow")
        {
            controls[object].shown = true;
            ShowControl(controls[object]);
        }
        else
        {
            m_host.m_focus = object;
            FocusControl(controls[object]);
        }
        return MStatus::kSuccess;
    }
    if (edit || query)
    {
        // The type must equal the command's name, so button -e on a window is reported as not
        // found.
        if (!controls.count(object) || controls[object].type != name)
            return fail(name + ": Object '" + object + "' not found.");
        Control& control = controls[object];
        // Query wins when -e is given too. Without -en the answer is the label, which for a window
        // holds its title.
        if (query)
        {
            m_last = flags.count("-en") ? (control.enabled ? "1" : "0") : control.label;
            return MStatus::kSuccess;
        }
        if (flags.count("-wh"))
        {
            control.width = std::atoi(flags["-wh"][0].c_str());
            control.height = std::atoi(flags["-wh"][1].c_str());
        }
        if (flags.count("-en"))
            control.enabled = IsOn(flags["-en"][0]);
        if (flags.count("-l"))
            control.label = flags["-l"][0];
        // Comes last so that it sees the changed fields.
        RefreshControl(control);
        return MStatus::kSuccess;
    }
    // Creation: a window starts a new tree; layouts nest until setParent.
    std::string made = object;
    // One counter serves all types: if it stood at 6, an unnamed button becomes button7. The name
    // still has to pass the uniqueness test.
    if (made.empty())
        made = name + std::to_string(++m_host.m_madeControls);
    if (controls.count(made))
        return fail("Object's name '" + made + "' is not unique.");
    Control control;
    control.type = name;
    control.name = made;
    if (name == "window")
    {
        // Replaces the whole stack, so front() is the window and back() the innermost container
        // for what is created next.
        m_host.m_layouts.assign(1, made);
        control.window = made;
        control.width = 400;
        control.height = 300;
        if (flags.count("-mxb"))
            control.maximizeButton = IsOn(flags["-mxb"][0]);
    }
    else
    {
        if (m_host.m_layouts.empty())
            return fail(name + ": no window to put it in");
        // Read before a layout pushes itself, otherwise it would become its own parent.
        control.parent = m_host.m_layouts.back();
        control.window = m_host.m_layouts.front();
        if (name.find("Layout") != std::string::npos)
            m_host.m_layouts.push_back(made);
    }
    if (flags.count("-t"))
        control.label = flags["-t"][0];
    if (flags.count("-l"))
        control.label = flags["-l"][0];
    if (flags.count("-c"))
        control.command = flags["-c"][0];
    if (flags.count("-en"))
        control.enabled = IsOn(flags["-en"][0]);
    // RealizeControl() gets the entry in the map, not the local copy, so changes it makes to the
    // control are kept.
    controls[made] = control;
    RealizeControl(m_host, controls[made]);
    m_last = made;
    return MStatus::kSuccess;
}

MStatus Mel::attributeCommand(const std::string& name, const Words& words)
{
    m_last.clear();
    if (name == "addAttr")
    {
        // addAttr -ln <attribute> -dt "string" <node>
        if (words.size() != 5 || (words[0] != "-ln" && words[0] != "-longName") ||
            (words[2] != "-dt" && words[2] != "-dataType") || words[3] != "string")
            return fail("addAttr: only -ln <name> -dt \"string\" <node>");
        mayasim::Node* node = m_host.findNode(words[4]);
        if (!node)
            return fail("No object matches name: " + words[4]);
        if (node->attributes.count(words[1]))
            return fail("Found attribute " + words[1] + " already");
        // Indexing alone creates the attribute with an empty value; setAttr requires that it
        // exists.
        node->attributes[words[1]];
        return MStatus::kSuccess;
    }
    // setAttr -type "string" <node>.<attribute> <value>
    const std::size_t dot = words.size() == 4 ? words[2].find('.') : std::string::npos;
    if (words.size() != 4 || words[0] != "-type" || words[1] != "string" ||
        dot == std::string::npos)
        return fail("setAttr: only -type \"string\" <node>.<attribute> <value>");
    // The first dot divides the word: node1.notes gives node node1 and attribute notes.
    mayasim::Node* node = m_host.findNode(words[2].substr(0, dot));
    const std::string attribute = words[2].substr(dot + 1);
    if (!node || !node->attributes.count(attribute))
        return fail("No object matches name: " + words[2]);
    node->attributes[attribute] = words[3];
    return MStatus::kSuccess;
}

// The order of the tests is the precedence: a procedure named like a window command is never
// reached through here, and a procedure hides a plug-in command of the same name.
MStatus Mel::call(const std::string& name, const Words& words)
{
    if (WindowFlags().count(name))
        return windowCommand(name, words);
    // This test also gets the words, so it may depend on the arguments; it runs before addAttr and
    // setAttr are matched by name alone.
    if (IsGraphCommand(name, words))
    {
        std::string error;
        const MStatus status = RunGraphCommand(m_host, name, words, m_last, error);
        return status ? status : fail(error);
    }
    if (name == "addAttr" || name == "setAttr")
        return attributeCommand(name, words);
    if (IsRenderCommand(name))
    {
        std::string error;
        // This handler is not given m_last, so an earlier command's result has to be cleared here.
        m_last.clear();
        const MStatus status = RunRenderCommand(m_host, words, error);
        return status ? status : fail(error);
    }
    if (IsAnimCommand(name))
    {
        std::string error;
        m_last.clear();
        const MStatus status = RunAnimCommand(m_host, name, words, error);
        return status ? status : fail(error);
    }
    if (IsSceneCommand(name))
    {
        std::string error;
        const MStatus status = RunSceneCommand(m_host, name, words, m_last, error);
        return status ? status : fail(error);
    }
    auto proc = m_host.m_procs.find(name);
    if (proc != m_host.m_procs.end())
    {
        // A copy, because the body may define the same procedure again and so overwrite the stored
        // text that the nested Mel refers to.
        const std::string body = proc->second;
        return Mel(m_host, body).run(&m_last);
    }
    auto command = m_host.m_commands.find(name);
    if (command == m_host.m_commands.end())
        return fail("Cannot find procedure \"" + name + "\".");
    std::vector<MString> arguments(words.begin(), words.end());
    // Each call gets a fresh command object, which is destroyed when this function returns.
    std::unique_ptr<MPxCommand> running(static_cast<MPxCommand*>(command->second.creator()));
    // Cleared first so that a command that sets no result does not hand back the previous one.
    m_host.m_result.clear();
    const MStatus status = running->doIt(MArgList(arguments));
    m_last = m_host.m_result;
    return status;
}

// Procedures defined by the text stay in the host for later calls; its variables end with this
// Mel.
MStatus Host::runMel(const std::string& text, std::string* result)
{
    return Mel(*this, text).run(result);
}

MStatus Host::press(const std::string& button)
{
    const Control* found = control(button);
    if (!found || found->type != "button" || !found->enabled)
        return MStatus::kFailure;
    // A copy, because the command may delete the very button it belongs to while its text is still
    // being run.
    const std::string command = found->command;
    return runMel(command);
}
} // namespace mayasim
