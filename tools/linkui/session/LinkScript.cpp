/*
 * Reads a script line by line and turns each command into requests on an open session. RunScript
 * hands every line to one Runner, which splits it into words, picks the command by its first word
 * and the number of words, and returns an Outcome that becomes the printed answer. UIDs and object
 * names are looked up in the session anew for each command, so a line sees what earlier lines did.
 * Commands run one after another on the caller's thread; the session's change callback only wakes
 * a wait that is sleeping.
 */
#include "tools/linkui/session/LinkScript.h"
#include "tools/linkui/session/LinkSession.h"

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <fstream>
#include <istream>
#include <map>
#include <ostream>

namespace linkui
{
namespace
{
constexpr int kWaitSeconds = 30;
constexpr int kMostSide = 32768;

using Words = std::vector<std::string>;

/// A number of the script; false when the word is none or out of range.
bool Number(const std::string& word, long low, long high, std::int32_t& value)
{
    // strtol stops at the first character it cannot use, so "12x" leaves end on the 'x' and is
    // refused. An empty word would leave end on the terminator and pass as 0, hence the separate
    // test. A number too big for long comes back as the limit of long, which the range test
    // refuses for the bounds used here. On failure value keeps what it held.
    char* end = nullptr;
    const long n = std::strtol(word.c_str(), &end, 10);
    if (word.empty() || *end != '\0' || n < low || n > high)
        return false;
    value = std::int32_t(n);
    return true;
}

class Runner
{
public:
    explicit Runner(LinkSession& session) : m_session(session)
    {
        // The callback holds this, so the destructor has to replace it before the members it uses
        // are gone.
        m_session.OnChange(
            [this]
            {
                // The lock guards no data. It keeps the notification from falling between the
                // waiter's test of the change count and its going to sleep, where it would be
                // lost.
                std::lock_guard<std::mutex> lock(m_lock);
                m_changed.notify_all();
            });
    }
    ~Runner() { m_session.OnChange({}); }

    /// The line's outcome; nothing for a comment.
    bool Line(const std::string& line, Outcome& outcome)
    {
        Words w;
        if (!SplitWords(line, w))
        {
            outcome = {false, "A quote is not closed: " + line};
            return true;
        }
        if (w.empty() || w[0][0] == '#')
            return false;
        // A command runs to its end before the next line is looked at.
        outcome = Command(w);
        // Once the connection is gone, whatever error the command met is a consequence of that, so
        // the cause is reported in its place.
        if (!outcome.ok && m_session.ClosedByServer())
            outcome.text = "The server closed the connection";
        return true;
    }

private:
    Outcome Command(const Words& w)
    {
        const std::string& verb = w[0];
        if (verb == "wait" && (w.size() == 2 || w.size() == 3))
            return Wait(w);
        if (verb == "clients" && w.size() == 1)
            return ListClients();
        if (verb == "objects" && w.size() == 2)
            return ListObjects(w[1]);
        if (verb == "copy" && w.size() == 4)
            return Copy(w[1], w[2], w[3]);
        if (verb == "remove" && w.size() == 3)
            return WithObject(w[1], w[2],
                              [&](const SessionClient& c, const ListedObject& o)
                              { return m_session.Remove(c, {o}); });
        if (verb == "key" && w.size() == 4)
        {
            std::int32_t frame = 0;
            if (!Number(w[3], -1000000, 1000000, frame))
                return {false, "No frame: " + w[3]};
            return WithObject(w[1], w[2],
                              [&](const SessionClient& c, const ListedObject& o)
                              { return m_session.SetKeyFrame(c, {o}, frame); });
        }
        if (verb == "render" && w.size() >= 6 && w.size() <= 8)
            return Render(w);
        // A known verb with the wrong number of words ends here too: "copy a b" gives "Not a
        // command: copy (with 2 words)", the verb itself not being counted.
        return {false,
                "Not a command: " + verb + " (with " + std::to_string(w.size() - 1) + " words)"};
    }

    Outcome Wait(const Words& w)
    {
        std::int32_t wanted = 0, seconds = kWaitSeconds;
        if (!Number(w[1], 0, 31, wanted) || (w.size() == 3 && !Number(w[2], 0, 3600, seconds)))
            return {false, "wait <clients> [seconds]"};
        // The deadline is fixed once, before the loop, so changes that do not bring enough clients
        // cannot prolong the wait.
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        for (;;)
        {
            // The count has to be read before the clients are listed. A change that arrives during
            // the listing then makes the count differ from seen, and the wait below returns at
            // once to list again; read afterwards, that change would go unnoticed until the next
            // one or the timeout.
            const int seen = m_session.Changes();
            std::vector<SessionClient> clients;
            if (Outcome listed = m_session.Clients(clients); !listed.ok)
                return listed;
            // More clients than wanted also satisfy the wait, and "wait 0" succeeds on the first
            // listing. The answer comes from a second listing, so it may already show a later
            // state.
            if (int(clients.size()) >= wanted)
                return ListClients();
            std::unique_lock<std::mutex> lock(m_lock);
            if (!m_changed.wait_until(lock, until, [&] { return m_session.Changes() != seen; }))
                return {false, "The session has " + std::to_string(clients.size()) +
                                   " clients, not " + std::to_string(wanted) + ", after " +
                                   std::to_string(seconds) + " s"};
        }
    }

    Outcome ListClients()
    {
        Outcome o = m_session.Clients(m_clients);
        if (!o.ok)
            return o;
        std::string text = "clients:";
        for (const SessionClient& c : m_clients)
            text += " " + c.uid + " (" + c.name + " on " + c.computer + ")";
        return {true, text};
    }

    /// The client of the UID, from the session as it is now.
    Outcome Find(const std::string& uid, SessionClient& client)
    {
        // Refills m_clients as a side effect, which Render relies on. The match is copied out, so
        // it outlives the next refill.
        if (Outcome o = m_session.Clients(m_clients); !o.ok)
            return o;
        for (const SessionClient& c : m_clients)
            if (c.uid == uid)
            {
                client = c;
                return {true, {}};
            }
        return {false, "No client " + uid + " in the session"};
    }

    Outcome ListObjects(const std::string& uid)
    {
        SessionClient client;
        std::vector<ListedObject> objects;
        if (Outcome o = Find(uid, client); !o.ok)
            return o;
        if (Outcome o = m_session.Objects(client.cookie, objects); !o.ok)
            return o;
        std::string text = "objects of " + uid + ":";
        for (const ListedObject& o : objects)
            text += " \"" + o.name + "\" (" + TypeText(o.type) +
                    (o.parent.empty() ? std::string() : " in \"" + o.parent + "\"") + ")";
        return {true, text};
    }

    // Looks up the client, then the object, and calls act only when both are found; otherwise the
    // lookup's failure is the outcome. Where several objects share a name, the first in the
    // client's list is taken.
    template <class Act>
    Outcome WithObject(const std::string& uid, const std::string& name, Act act)
    {
        SessionClient client;
        std::vector<ListedObject> objects;
        if (Outcome o = Find(uid, client); !o.ok)
            return o;
        if (Outcome o = m_session.Objects(client.cookie, objects); !o.ok)
            return o;
        for (const ListedObject& o : objects)
            if (o.name == name)
                return act(client, o);
        return {false, uid + " has no object \"" + name + "\""};
    }

    Outcome Copy(const std::string& from, const std::string& name, const std::string& to)
    {
        SessionClient target;
        std::vector<ListedObject> there;
        // The target is resolved first, so an unknown one fails before the source is looked at.
        // Its object list is passed on to the session's Copy along with the object.
        if (Outcome o = Find(to, target); !o.ok)
            return o;
        if (Outcome o = m_session.Objects(target.cookie, there); !o.ok)
            return o;
        return WithObject(from, name,
                          [&](const SessionClient& c, const ListedObject& o)
                          { return m_session.Copy(c, {o}, target, there); });
    }

    Outcome Render(const Words& w)
    {
        static const std::map<std::string, RenderKind> kinds{
            {"depth", RenderKind::kDepth},
            {"shadows", RenderKind::kDepthWithShadows},
            {"coverage", RenderKind::kCoverage}};
        RenderOrder order;
        if (!Number(w[3], -1000000, 1000000, order.frame) ||
            !Number(w[4], 1, kMostSide, order.width) || !Number(w[5], 1, kMostSide, order.height))
            return {false, "render <uid> <camera> <frame> <width> <height> [kind] [file]"};
        // The words are positional, so a file can only follow a kind: in "render u cam 10 640 480
        // depth out.ppm" w[6] is "depth" and w[7] is "out.ppm". Without a kind, the order keeps
        // its default.
        if (w.size() > 6)
        {
            const auto kind = kinds.find(w[6]);
            if (kind == kinds.end())
                return {false, "No kind of rendering: " + w[6] + " (depth, shadows, coverage)"};
            order.kind = kind->second;
        }
        RenderedPicture picture;
        Outcome done = WithObject(w[1], w[2],
                                  [&](const SessionClient& c, const ListedObject& o)
                                  {
                                      order.cameraOwner = c.cookie;
                                      order.cameraPath = o.path;
                                      // m_clients is fresh here, because WithObject has just
                                      // refilled it through Find before calling this.
                                      return m_session.Render(order, m_clients, picture);
                                  });
        if (done.ok && w.size() > 7)
        {
            // A picture that was rendered but cannot be written makes the whole line fail, which
            // ends the script.
            if (!WritePicture(picture, w[7]))
                return {false, "The picture could not be written to " + w[7]};
            done.text += "; written to " + w[7];
        }
        return done;
    }

    LinkSession& m_session;
    // The clients as listed last, by Find or ListClients.
    std::vector<SessionClient> m_clients;
    std::mutex m_lock;
    std::condition_variable m_changed;
};
} // namespace

bool SplitWords(const std::string& line, std::vector<std::string>& words)
{
    words.clear();
    std::size_t i = 0;
    while (i < line.size())
    {
        // Counting '\r' as a blank lets scripts with CRLF line ends work, since getline removes
        // only the '\n'.
        if (line[i] == ' ' || line[i] == '\t' || line[i] == '\r')
        {
            ++i;
            continue;
        }
        std::string word;
        // A quote counts only at the start of a word: "Left Arm" in quotes is one word, but a
        // quote inside an unquoted word is an ordinary character. There is no escape for a quote
        // within quotes, and an empty pair gives an empty word.
        if (line[i] == '"')
        {
            const std::size_t close = line.find('"', i + 1);
            if (close == std::string::npos)
                return false;
            word = line.substr(i + 1, close - i - 1);
            i = close + 1;
        }
        else
        {
            const std::size_t end = line.find_first_of(" \t\r", i);
            word = line.substr(i, end == std::string::npos ? std::string::npos : end - i);
            i = end == std::string::npos ? line.size() : end;
        }
        words.push_back(word);
    }
    return true;
}

bool WritePicture(const RenderedPicture& picture, const std::string& path)
{
    // Binary mode matters on Windows, where text mode would put a '\r' before each pixel byte of
    // value 10.
    std::ofstream out(path, std::ios::binary);
    out << "P6\n" << picture.width << " " << picture.height << "\n255\n";
    // Each pixel holds red, green and blue from bit 16 down, and the top byte is dropped:
    // 0xFF102030 is written as the bytes 10 20 30 in hex. The header's size comes from width and
    // height, so pixels must hold exactly that many entries.
    for (std::uint32_t p : picture.pixels)
        out << char(p >> 16 & 0xFF) << char(p >> 8 & 0xFF) << char(p & 0xFF);
    // Flushing first brings out errors of data still buffered. A file that could not be opened
    // also ends up false here, as the stream stays failed.
    return bool(out.flush());
}

int RunScript(LinkSession& session, std::istream& script, std::ostream& out)
{
    Runner runner(session);
    std::string line;
    int status = 0;
    while (std::getline(script, line))
    {
        Outcome outcome;
        if (!runner.Line(line, outcome))
            continue;
        // endl flushes, so a program reading the output gets each answer before the next command
        // starts.
        out << (outcome.ok ? "ok " : "failed ") << outcome.text << std::endl;
        if (!outcome.ok)
        {
            status = 1;
            break;
        }
    }
    out << "status " << status << std::endl;
    return status;
}
} // namespace linkui
