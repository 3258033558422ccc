#include "gui/application/PluginVerdicts.h"

#include "base/CRC.h"
#include "platform/kernel.h"
#include "platform/loadcheck.h"
#include "platform/settings.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string_view>
#include <system_error>

namespace
{
/// How long a child may take to load a plug-in (a sanitized build is slow).
constexpr unsigned long kTrialMilliseconds = 60000;
constexpr unsigned long kAnswerSize = 2048;
constexpr const char* kFileName = "plugins.verdicts";
constexpr char kSeparator = '\t';

/// One line of a reason or version: no separators, no line ends.
std::string OneField(std::string text)
{
    for (char& c : text)
        if (c == kSeparator || c == '\n' || c == '\r')
            c = ' ';
    return text;
}

bool Status(const std::string& path, unsigned long long* size, long long* time)
{
    std::error_code ec;
    const auto s = std::filesystem::file_size(path, ec);
    if (ec)
        return false;
    const auto t = std::filesystem::last_write_time(path, ec);
    if (ec)
        return false;
    *size = s;
    *time = std::chrono::duration_cast<std::chrono::nanoseconds>(t.time_since_epoch()).count();
    return true;
}

unsigned ContentHash(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::vector<char> buffer(1 << 16);
    uint32_t crc = 0;
    while (in.read(buffer.data(), std::streamsize(buffer.size())) || in.gcount() > 0)
        crc = g_mem_CRC32(buffer.data(), size_t(in.gcount()), crc);
    return crc;
}
} // namespace

PluginVerdicts::PluginVerdicts(std::string file) : m_file(std::move(file))
{
    read();
}

std::string PluginVerdicts::DefaultFile()
{
    // another file by name: programs that share their plug-ins (a test
    // run's) share their verdicts
    if (const char* named = std::getenv("MRV_PLUGIN_VERDICTS"); named && *named == '/')
        return named;
    char folder[4096] = {0};
    if (!MrvGetSettingsFolder(folder, sizeof folder))
        return std::string();
    return std::string(folder) + "/" + kFileName;
}

void PluginVerdicts::read()
{
    // The whole file at once, its lines and fields cut in place: the file
    // holds a line for every plug-in of every program folder run.
    std::ifstream in(m_file, std::ios::binary);
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    constexpr size_t kFields = 6;
    for (size_t start = 0; start < text.size();)
    {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        const std::string_view line(text.data() + start, end - start);
        start = end + 1;
        // As getline cuts fields: an empty last one is no field.
        std::string_view fields[kFields + 1];
        size_t count = 0;
        for (size_t at = 0; count <= kFields;)
        {
            const size_t tab = line.find(kSeparator, at);
            if (tab == std::string_view::npos)
            {
                if (at < line.size())
                    fields[count++] = line.substr(at);
                break;
            }
            fields[count++] = line.substr(at, tab - at);
            at = tab + 1;
        }
        if (count == kFields - 1)
            fields[count++] = std::string_view(); // an empty text
        if (count != kFields || (fields[4] != "0" && fields[4] != "1"))
            continue;
        Entry e;
        e.path = fields[0];
        try
        {
            e.size = std::stoull(std::string(fields[1]));
            e.time = std::stoll(std::string(fields[2]));
            e.hash = unsigned(std::stoul(std::string(fields[3])));
        }
        catch (const std::exception&)
        {
            continue;
        }
        e.verdict.loads = fields[4] == "1";
        e.verdict.text = fields[5];
        m_entries.push_back(std::move(e));
    }
}

void PluginVerdicts::write() const
{
    if (m_file.empty())
        return;
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(m_file).parent_path(), ec);
    // Written beside and renamed into place: a reader sees the old or the
    // new file, never half of one.
    const std::string part = m_file + "." + std::to_string(GetCurrentProcessId()) + ".part";
    {
        std::ofstream out(part, std::ios::trunc);
        for (const Entry& e : m_entries)
            out << e.path << kSeparator << e.size << kSeparator << e.time << kSeparator << e.hash
                << kSeparator << (e.verdict.loads ? 1 : 0) << kSeparator << e.verdict.text << '\n';
        if (!out.flush())
        {
            std::filesystem::remove(part, ec);
            return;
        }
    }
    std::filesystem::rename(part, m_file, ec);
    if (ec)
        std::filesystem::remove(part, ec);
}

PluginVerdicts::Verdict PluginVerdicts::of(const std::string& path)
{
    Entry now;
    now.path = OneField(path);
    if (!Status(path, &now.size, &now.time))
        return Verdict{false, "the file cannot be read"};
    for (const Entry& e : m_entries)
        if (e.path == now.path && e.size == now.size && e.time == now.time)
            return e.verdict;
    now.hash = ContentHash(path);
    for (Entry& e : m_entries)
        if (e.size == now.size && e.hash == now.hash && e.path == now.path)
        {
            e.time = now.time; // touched, not changed
            write();
            return e.verdict;
        }
    char answer[kAnswerSize] = {0};
    ++m_trials;
    now.verdict.loads = MrvTryLoadLibraryApart(path.c_str(), MRV_PLUGIN_VERSION_SYMBOL,
                                               kTrialMilliseconds, answer, sizeof answer) != FALSE;
    now.verdict.text = OneField(answer);
    if (!now.verdict.loads && now.verdict.text.empty())
        now.verdict.text = "not loaded";
    // A new verdict is written rarely: the files gone since (a program
    // folder removed) are let go then, so the file does not only grow.
    std::erase_if(m_entries,
                  [&](const Entry& e)
                  {
                      std::error_code gone;
                      return e.path == now.path || !std::filesystem::exists(e.path, gone);
                  });
    m_entries.push_back(now);
    write();
    return now.verdict;
}
