#include "platform/module.h"

#include <dlfcn.h>
#include <link.h>

#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <unistd.h>

namespace
{
struct StringTables
{
    std::mutex lock;
    std::map<HINSTANCE, std::map<UINT, std::string>> tables;
};

StringTables& Tables()
{
    static StringTables* tables = new StringTables; // lives until the process ends
    return *tables;
}
} // namespace

HMODULE MrvModuleOfAddress(const void* address)
{
    Dl_info info;
    if (dladdr(address, &info) == 0)
        return nullptr;
    return reinterpret_cast<HMODULE>(info.dli_fbase);
}

namespace
{
struct ModuleQuery
{
    const char* name; // null: the program
    HMODULE result;
};

const char* BaseName(const char* path)
{
    const char* slash = std::strrchr(path, '/');
    return slash ? slash + 1 : path;
}

int FindModule(struct dl_phdr_info* info, size_t, void* data)
{
    auto* q = static_cast<ModuleQuery*>(data);
    bool isProgram = info->dlpi_name == nullptr || info->dlpi_name[0] == 0;
    bool match = q->name == nullptr ? isProgram
                                    : (!isProgram && (std::strcmp(info->dlpi_name, q->name) == 0 ||
                                                      std::strcmp(BaseName(info->dlpi_name),
                                                                  BaseName(q->name)) == 0));
    if (!match)
        return 0;
    // The load address of the lowest segment, which is what dladdr reports.
    ElfW(Addr) lowest = ~ElfW(Addr)(0);
    for (int i = 0; i < info->dlpi_phnum; ++i)
        if (info->dlpi_phdr[i].p_type == PT_LOAD && info->dlpi_phdr[i].p_vaddr < lowest)
            lowest = info->dlpi_phdr[i].p_vaddr;
    q->result = reinterpret_cast<HMODULE>(info->dlpi_addr + lowest);
    return 1;
}
} // namespace

HMODULE GetModuleHandleA(LPCSTR name)
{
    ModuleQuery q{name, nullptr};
    dl_iterate_phdr(FindModule, &q);
    return q.result;
}

DWORD GetModuleFileNameA(HMODULE module, LPSTR buffer, DWORD size)
{
    if (!buffer || size == 0)
        return 0;
    Dl_info info;
    const char* path = nullptr;
    std::string exe;
    if (module == nullptr || module == GetModuleHandleA(nullptr))
    {
        char tmp[4096];
        ssize_t n = readlink("/proc/self/exe", tmp, sizeof tmp - 1);
        if (n > 0)
        {
            exe.assign(tmp, size_t(n));
            path = exe.c_str();
        }
    }
    else if (dladdr(module, &info) && info.dli_fname)
        path = info.dli_fname;
    if (!path)
    {
        buffer[0] = 0;
        return 0;
    }
    size_t n = std::strlen(path);
    if (n >= size)
        n = size - 1;
    std::memcpy(buffer, path, n);
    buffer[n] = 0;
    return DWORD(n);
}

void MrvRegisterStringTable(HINSTANCE module, const MrvStringEntry* entries, size_t count)
{
    StringTables& t = Tables();
    std::lock_guard<std::mutex> guard(t.lock);
    auto& table = t.tables[module];
    for (size_t i = 0; i < count; ++i)
        table[entries[i].id] = entries[i].text;
}

const char* MrvFindString(HINSTANCE module, UINT id)
{
    StringTables& t = Tables();
    std::lock_guard<std::mutex> guard(t.lock);
    auto table = t.tables.find(module);
    if (table == t.tables.end())
        return nullptr;
    auto entry = table->second.find(id);
    return entry == table->second.end() ? nullptr : entry->second.c_str();
}

int LoadStringA(HINSTANCE module, UINT id, LPSTR buffer, int size)
{
    if (!buffer || size <= 0)
        return 0;
    const char* s = MrvFindString(module, id);
    if (!s)
    {
        buffer[0] = 0;
        return 0;
    }
    size_t n = std::strlen(s);
    if (n >= size_t(size))
        n = size_t(size) - 1;
    std::memcpy(buffer, s, n);
    buffer[n] = 0;
    return int(n);
}
