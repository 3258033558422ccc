#include "base/RedirectionFile.h"

#include "base/FileSystem.h"
#include "base/GFile.h"
#include "base/GInitializationFile.h"
#include "base/pstream.h"

#include <mutex>
#include <string>

namespace
{
const char* const kTopic = "Redirection";

std::vector<std::string> Split(const std::string& text, char separator)
{
    std::vector<std::string> parts;
    size_t i = 0;
    while (true)
    {
        size_t j = text.find(separator, i);
        parts.push_back(text.substr(i, j == std::string::npos ? std::string::npos : j - i));
        if (j == std::string::npos)
            break;
        i = j + 1;
    }
    return parts;
}

std::string Trim(const std::string& s)
{
    size_t a = s.find_first_not_of(" \t\r");
    if (a == std::string::npos)
        return std::string();
    size_t b = s.find_last_not_of(" \t\r");
    return s.substr(a, b - a + 1);
}

bool IsCatchAll(const GString& mask)
{
    for (const std::string& p : Split(mask.str(), ';'))
    {
        std::string t = Trim(p);
        if (t == "*" || t == "*.*")
            return true;
    }
    return false;
}

GString FolderForm(const char* folder)
{
    std::string f = GFile::Normalize(folder).str();
    f = Trim(f);
    while (f.size() > 1 && f.back() == '/')
        f.pop_back();
    return GString(f);
}
} // namespace

// --- RedirectionItem ---------------------------------------------------------

RedirectionItem::RedirectionItem(const char* mask, std::vector<GString> folders)
    : m_mask(mask), m_folders(std::move(folders))
{
}

bool RedirectionItem::match(const char* name) const
{
    if (!name)
        return false;
    for (const std::string& p : Split(m_mask.str(), ';'))
    {
        std::string pattern = Trim(p);
        if (!pattern.empty() && FileSystem::Match(name, pattern.c_str()))
            return true;
    }
    return false;
}

GString RedirectionItem::getFolder(int i) const
{
    if (i < 0 || size_t(i) >= m_folders.size())
        return GString();
    GString f = m_folders[size_t(i)];
    if (!f.isEmpty() && !f.endsWith("/"))
        f += '/';
    return f;
}

// --- RedirectionFile ---------------------------------------------------------

struct RedirectionFile::Data
{
    mutable std::mutex lock;
    std::vector<RedirectionItem> items;
    GString project;

    // Folder of an item as a place on disk: relative ones from the project.
    GFile resolve(const GString& folder) const
    {
        GFile f(folder);
        if (!f.is_absolute() && !project.isEmpty())
            f = GFile(project, folder);
        return f;
    }
};

RedirectionFile::RedirectionFile() : m_data(new Data) {}

RedirectionFile::RedirectionFile(const char* iniFile) : m_data(new Data)
{
    if (!iniFile || !*iniFile)
        return;
    GInitializationFile ini(iniFile);
    load_from_string(ini.getTopic(kTopic), true);
    GFile file(iniFile);
    file.expand();
    m_data->project = file.get_directory();
}

RedirectionFile::RedirectionFile(const RedirectionFile& other) : m_data(new Data)
{
    *this = other;
}

RedirectionFile& RedirectionFile::operator=(const RedirectionFile& other)
{
    if (this == &other)
        return *this;
    std::vector<RedirectionItem> items;
    GString project;
    {
        std::lock_guard<std::mutex> guard(other.m_data->lock);
        items = other.m_data->items;
        project = other.m_data->project;
    }
    std::lock_guard<std::mutex> guard(m_data->lock);
    m_data->items = std::move(items);
    m_data->project = project;
    return *this;
}

RedirectionFile::~RedirectionFile()
{
    delete m_data;
}

bool RedirectionFile::load_from_string(const char* text, bool replace)
{
    std::vector<RedirectionItem> items;
    bool understood = true;
    for (const std::string& raw : Split(text ? text : "", '\n'))
    {
        std::string line = Trim(raw);
        if (line.empty() || line[0] == '#')
            continue;
        size_t eq = line.find('=');
        std::string mask = eq == std::string::npos ? std::string() : Trim(line.substr(0, eq));
        if (mask.empty())
        {
            understood = false;
            continue;
        }
        std::vector<GString> folders;
        for (const std::string& f : Split(line.substr(eq + 1), ';'))
        {
            GString folder = FolderForm(f.c_str());
            if (!folder.isEmpty())
                folders.push_back(folder);
        }
        items.emplace_back(mask.c_str(), std::move(folders));
    }
    std::lock_guard<std::mutex> guard(m_data->lock);
    if (replace)
        m_data->items.clear();
    for (RedirectionItem& item : items)
        m_data->items.push_back(std::move(item));
    return understood;
}

GString RedirectionFile::save_to_string() const
{
    std::lock_guard<std::mutex> guard(m_data->lock);
    std::string text;
    for (const RedirectionItem& item : m_data->items)
    {
        text += item.getMask().str();
        text += " =";
        for (size_t i = 0; i < item.getFolders().size(); ++i)
        {
            text += i == 0 ? " " : ";";
            text += item.getFolders()[i].str();
        }
        text += '\n';
    }
    return GString(text);
}

void RedirectionFile::update_redirection(const char* mask, const char* folder, bool add)
{
    std::string m = Trim(mask ? mask : "");
    GString f = FolderForm(folder);
    if (m.empty())
        return;
    std::lock_guard<std::mutex> guard(m_data->lock);
    std::vector<RedirectionItem>& items = m_data->items;
    for (RedirectionItem& item : items)
    {
        if (item.getMask().compareNoCase(m.c_str()) != 0)
            continue;
        std::vector<GString>& folders = item.folders();
        if (!add)
            folders.clear();
        else
            for (size_t i = folders.size(); i-- > 0;)
                if (GFile(folders[i]).compare(f) == 0)
                    folders.erase(folders.begin() + long(i));
        if (!f.isEmpty())
            folders.insert(folders.begin(), f);
        return;
    }
    std::vector<GString> folders;
    if (!f.isEmpty())
        folders.push_back(f);
    RedirectionItem item(m.c_str(), std::move(folders));
    size_t at = items.size();
    if (!IsCatchAll(item.getMask()))
        for (size_t i = 0; i < items.size(); ++i)
            if (IsCatchAll(items[i].getMask()))
            {
                at = i;
                break;
            }
    items.insert(items.begin() + long(at), std::move(item));
}

bool RedirectionFile::remove_redirection(const char* mask)
{
    std::string m = Trim(mask ? mask : "");
    std::lock_guard<std::mutex> guard(m_data->lock);
    for (size_t i = 0; i < m_data->items.size(); ++i)
        if (m_data->items[i].getMask().compareNoCase(m.c_str()) == 0)
        {
            m_data->items.erase(m_data->items.begin() + long(i));
            return true;
        }
    return false;
}

void RedirectionFile::empty()
{
    std::lock_guard<std::mutex> guard(m_data->lock);
    m_data->items.clear();
}

int RedirectionFile::getCount() const
{
    std::lock_guard<std::mutex> guard(m_data->lock);
    return int(m_data->items.size());
}

RedirectionItem RedirectionFile::getItem(int i) const
{
    std::lock_guard<std::mutex> guard(m_data->lock);
    if (i < 0 || size_t(i) >= m_data->items.size())
        return RedirectionItem();
    return m_data->items[size_t(i)];
}

std::vector<RedirectionItem> RedirectionFile::getItems() const
{
    std::lock_guard<std::mutex> guard(m_data->lock);
    return m_data->items;
}

int RedirectionFile::match(const char* name) const
{
    std::lock_guard<std::mutex> guard(m_data->lock);
    for (size_t i = 0; i < m_data->items.size(); ++i)
        if (m_data->items[i].match(name))
            return int(i);
    return -1;
}

void RedirectionFile::setProjectFolder(const char* folder)
{
    GString f = FolderForm(folder);
    if (!f.isEmpty() && !f.endsWith("/"))
        f += '/';
    std::lock_guard<std::mutex> guard(m_data->lock);
    m_data->project = f;
}

GString RedirectionFile::getProjectFolder() const
{
    std::lock_guard<std::mutex> guard(m_data->lock);
    return m_data->project;
}

bool RedirectionFile::locate(const char* name, GString& found) const
{
    GFile file(name);
    if (file.isEmpty())
        return false;
    std::lock_guard<std::mutex> guard(m_data->lock);
    if (!file.is_absolute() && !m_data->project.isEmpty())
    {
        GFile inProject(m_data->project, file);
        if (FileSystem::FindNoCase(inProject, found))
            return true;
    }
    if (FileSystem::FindNoCase(file, found))
        return true;
    GString part = file.get_name();
    if (part.isEmpty())
        return false;
    for (const RedirectionItem& item : m_data->items)
    {
        if (!item.match(part))
            continue;
        for (const GString& folder : item.getFolders())
        {
            GFile candidate = m_data->resolve(folder);
            candidate.add_name(part);
            if (FileSystem::FindNoCase(candidate, found))
                return true;
        }
    }
    return false;
}

GString RedirectionFile::get_name(const char* name, int flag) const
{
    GFile result;
    GString found;
    if (locate(name, found))
        result = found;
    else
    {
        GFile file(name);
        result = file;
        std::lock_guard<std::mutex> guard(m_data->lock);
        if (!file.isEmpty() && file.get_directory().isEmpty())
        {
            for (const RedirectionItem& item : m_data->items)
                if (item.match(file) && !item.getFolders().empty())
                {
                    result = m_data->resolve(item.getFolders().front());
                    result.add_name(file);
                    break;
                }
        }
        if (result == file && !file.is_absolute() && !m_data->project.isEmpty())
            result = GFile(m_data->project, file);
    }
    if (flag & 1)
        result.expand();
    return result;
}

// --- the file layer's redirection --------------------------------------------

namespace
{
struct Redirections
{
    std::mutex lock;
    RedirectionFile* current = nullptr;
    // Replaced files stay alive until the end, so that a pointer handed out
    // by GetRedirectionFile never dangles.
    std::vector<RedirectionFile*> retired;
};

Redirections& TheRedirections()
{
    static Redirections* redirections = new Redirections; // outlives every user
    return *redirections;
}

// Deletes the files when the program ends; later calls see none.
struct DropRedirectionsAtExit
{
    ~DropRedirectionsAtExit()
    {
        Redirections& r = TheRedirections();
        std::lock_guard<std::mutex> guard(r.lock);
        delete r.current;
        r.current = nullptr;
        for (RedirectionFile* f : r.retired)
            delete f;
        r.retired.clear();
    }
} gDropRedirectionsAtExit;
} // namespace

RedirectionFile* fpbase::GetRedirectionFile()
{
    Redirections& r = TheRedirections();
    std::lock_guard<std::mutex> guard(r.lock);
    return r.current;
}

void fpbase::SetRedirectionFile(RedirectionFile* file)
{
    Redirections& r = TheRedirections();
    std::lock_guard<std::mutex> guard(r.lock);
    if (file == r.current)
        return;
    for (size_t i = 0; i < r.retired.size(); ++i)
        if (r.retired[i] == file)
        {
            r.retired.erase(r.retired.begin() + long(i));
            break;
        }
    if (r.current)
        r.retired.push_back(r.current);
    r.current = file;
}

GString fpbase::RedirectedName(const char* name, int flag)
{
    if (RedirectionFile* file = GetRedirectionFile())
        return file->get_name(name, flag);
    GFile result(name);
    if (flag & 1)
        result.expand();
    return result;
}

GString fpbase::redirected_name(const char* mask)
{
    return RedirectedName(mask, 1);
}
