#include "base/GDynamicLinkLibrary.h"

#include "base/GFile.h"
#include "platform/module.h"

#include <dlfcn.h>
#include <link.h>

#include <map>
#include <mutex>
#include <string>

GDynamicLinkLibrary::GDynamicLinkLibrary() = default;

GDynamicLinkLibrary::GDynamicLinkLibrary(const char* path, int flags)
{
    load(path, flags);
}

GDynamicLinkLibrary::~GDynamicLinkLibrary()
{
    unload();
}

bool GDynamicLinkLibrary::load(const char* path, int flags)
{
    unload();
    m_error.clear();
    m_path = GFile::Normalize(path);
    if (m_path.isEmpty())
    {
        m_error = "No library name given.";
        return false;
    }
    int mode = RTLD_NOW | ((flags & Global) ? RTLD_GLOBAL : RTLD_LOCAL);
    dlerror();
    void* library = dlopen(m_path.c_str(), mode);
    if (!library)
    {
        const char* message = dlerror();
        m_error = message ? message : "The library cannot be loaded.";
        return false;
    }
    struct link_map* map = nullptr;
    HINSTANCE module = nullptr;
    if (dlinfo(library, RTLD_DI_LINKMAP, &map) == 0 && map && map->l_name)
        module = GetModuleHandleA(map->l_name);
    if (!module)
    {
        dlclose(library);
        m_error = "The library's module cannot be found after loading.";
        return false;
    }
    m_library = library;
    m_module = module;
    return true;
}

void GDynamicLinkLibrary::unload()
{
    if (m_library)
        dlclose(m_library);
    m_library = nullptr;
    m_module = nullptr;
}

void* GDynamicLinkLibrary::getProcAddress(const char* name)
{
    if (!m_library || !name || !*name)
        return nullptr;
    dlerror();
    void* symbol = dlsym(m_library, name);
    if (!symbol)
    {
        const char* message = dlerror();
        m_error = message ? message : "No such symbol.";
    }
    return symbol;
}

void* GDynamicLinkLibrary::getProcAddress(unsigned int ordinal)
{
    if (!m_library || ordinal == 0)
        return nullptr;
    const auto* table =
        static_cast<const MrvOrdinalExport*>(dlsym(m_library, MRV_ORDINAL_EXPORTS_SYMBOL));
    if (!table)
    {
        m_error = "The library exports nothing by number.";
        return nullptr;
    }
    // The table ends with a null name; 4096 entries at most are looked at.
    for (int i = 0; i < 4096 && table[i].name; ++i)
        if (table[i].ordinal == ordinal)
            return getProcAddress(table[i].name);
    m_error.format("The library exports nothing under number %u.", ordinal);
    return nullptr;
}

// --- GVersionInfo -------------------------------------------------------------

namespace
{
struct VersionTexts
{
    std::mutex lock;
    std::map<unsigned int, std::string> texts;
    std::string appName;
};

VersionTexts& Texts()
{
    static VersionTexts* texts = new VersionTexts; // used until the process ends
    return *texts;
}
} // namespace

GString GVersionInfo::getVersionInfo(unsigned int key, const char* defaultText)
{
    VersionTexts& t = Texts();
    std::lock_guard<std::mutex> guard(t.lock);
    auto it = t.texts.find(key);
    return it != t.texts.end() ? GString(it->second) : GString(defaultText);
}

void GVersionInfo::setVersionInfo(unsigned int key, const char* text)
{
    VersionTexts& t = Texts();
    std::lock_guard<std::mutex> guard(t.lock);
    if (text)
        t.texts[key] = text;
    else
        t.texts.erase(key);
}

GString GVersionInfo::getAppName()
{
    {
        VersionTexts& t = Texts();
        std::lock_guard<std::mutex> guard(t.lock);
        if (!t.appName.empty())
            return GString(t.appName);
    }
    char path[4096];
    DWORD n = GetModuleFileNameA(nullptr, path, sizeof path);
    GFile program(n > 0 ? path : "");
    program = program.get_name();
    program.remove_extension();
    return program;
}

void GVersionInfo::setAppName(const char* name)
{
    VersionTexts& t = Texts();
    std::lock_guard<std::mutex> guard(t.lock);
    t.appName = name ? name : "";
}
