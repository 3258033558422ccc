// Module handles, library loading with entry calls, exports and string tables.
#include "platform/module.h"
#include "platform/kernel.h"
#include "platform/src/module_internal.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <link.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

extern char** environ;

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

struct LoadedLibrary
{
    void* dl = nullptr; // our dlopen reference
    int count = 0;      // LoadLibrary references
};

struct Modules
{
    std::recursive_mutex lock; // entries may load libraries themselves
    std::vector<std::pair<HMODULE, MrvDllEntryProc>> pending;
    std::vector<std::pair<HMODULE, MrvDllEntryProc>> attached; // in attach order
    std::map<HMODULE, LoadedLibrary> loaded;
    std::vector<void*> kept; // dependencies held until the process ends
    std::map<HMODULE, std::map<WORD, FARPROC>> ordinals;
    // Plug-ins whose initialisers failed but which the system could not
    // unload (unique symbols keep a library): never initialised twice.
    std::map<HMODULE, std::string> failedInit;
    // Load biases of the libraries whose deferred initialisers have run.
    std::set<ElfW(Addr)> initialised;
    // Libraries the system kept mapped after their last FreeLibrary (as
    // the thread sanitizer's runtime or unique symbols make it), with
    // their entry: loaded again, their initialisers do not run again, so
    // the entry attaches them again, as a fresh load would.
    std::map<HMODULE, MrvDllEntryProc> dormant;
    bool exiting = false;
};

Modules& Mods()
{
    static Modules* m = new Modules; // lives until the process ends
    return *m;
}

const char* BaseName(const char* path)
{
    const char* slash = std::strrchr(path, '/');
    return slash ? slash + 1 : path;
}

struct ModuleQuery
{
    std::vector<std::string> names; // empty: the program
    HMODULE result;
};

int FindModule(struct dl_phdr_info* info, size_t, void* data)
{
    auto* q = static_cast<ModuleQuery*>(data);
    bool isProgram = info->dlpi_name == nullptr || info->dlpi_name[0] == 0;
    bool match = false;
    if (q->names.empty())
        match = isProgram;
    else if (!isProgram)
        for (const std::string& n : q->names)
            if (n == info->dlpi_name ||
                (n.find('/') == std::string::npos && n == BaseName(info->dlpi_name)))
                match = true;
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

/// The file names a library name may stand for.
std::vector<std::string> NameVariants(const std::string& name)
{
    std::vector<std::string> out{name};
    if (name.find('/') != std::string::npos)
        return out;
    std::string stem = name;
    size_t dot = name.rfind('.');
    bool dll = dot != std::string::npos && strcasecmp(name.c_str() + dot, ".dll") == 0;
    if (dll)
        stem = name.substr(0, dot);
    if (dll || dot == std::string::npos)
    {
        out.push_back("lib" + stem + ".so");
        out.push_back(stem + ".so");
    }
    return out;
}

std::string Folder(const std::string& path)
{
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

std::string ProgramPath()
{
    char tmp[4096];
    ssize_t n = readlink("/proc/self/exe", tmp, sizeof tmp - 1);
    return n > 0 ? std::string(tmp, size_t(n)) : std::string();
}

/// Where a bare library name is looked for.
std::vector<std::string> SearchFolders()
{
    std::vector<std::string> folders;
    std::string exe = ProgramPath();
    if (!exe.empty())
        folders.push_back(Folder(exe));
    Dl_info info;
    if (dladdr(reinterpret_cast<const void*>(&SearchFolders), &info) && info.dli_fname)
        folders.push_back(Folder(info.dli_fname));
    if (const char* path = std::getenv("PATH"))
    {
        std::string p = path;
        size_t start = 0;
        while (start <= p.size())
        {
            size_t end = p.find_first_of(";:", start);
            if (end == std::string::npos)
                end = p.size();
            if (end > start)
                folders.push_back(p.substr(start, end - start));
            start = end + 1;
        }
    }
    return folders;
}

thread_local std::string tLoadError;

/// The symbol index of a relocation's info word.
constexpr ElfW(Xword) SymbolOf(ElfW(Xword) info)
{
    return sizeof(ElfW(Addr)) == 8 ? info >> 32 : info >> 8;
}

/// Whether [address, address + bytes) lies in one loaded segment.
bool InSegments(const std::vector<ElfW(Phdr)>& ph, ElfW(Addr) address, ElfW(Addr) bytes)
{
    for (const ElfW(Phdr) & p : ph)
        if (p.p_type == PT_LOAD && address >= p.p_vaddr && bytes <= p.p_memsz &&
            address - p.p_vaddr <= p.p_memsz - bytes)
            return true;
    return false;
}

/// The file offset of `bytes` bytes at `address`, when a segment holds
/// them in the file.
bool FileOffset(const std::vector<ElfW(Phdr)>& ph, ElfW(Addr) address, ElfW(Addr) bytes,
                off_t* offset)
{
    for (const ElfW(Phdr) & p : ph)
        if (p.p_type == PT_LOAD && address >= p.p_vaddr && bytes <= p.p_filesz &&
            address - p.p_vaddr <= p.p_filesz - bytes)
        {
            *offset = off_t(p.p_offset + (address - p.p_vaddr));
            return true;
        }
    return false;
}

/// Why the library's relocations would make the system loader write outside
/// it, or empty. Such a write lands wherever the library was mapped: it may
/// fault in one process and not in another, or overwrite another library.
std::string RelocationProblem(int fd, const std::vector<ElfW(Phdr)>& ph)
{
    const auto dynamic = std::find_if(ph.begin(), ph.end(),
                                      [](const ElfW(Phdr) & p) { return p.p_type == PT_DYNAMIC; });
    if (dynamic == ph.end())
        return std::string();
    constexpr size_t kMostDynamicEntries = 4096;
    std::vector<ElfW(Dyn)> dyn(
        std::min<size_t>(dynamic->p_filesz / sizeof(ElfW(Dyn)), kMostDynamicEntries));
    const ssize_t dynBytes = ssize_t(dyn.size() * sizeof(ElfW(Dyn)));
    if (pread(fd, dyn.data(), size_t(dynBytes), off_t(dynamic->p_offset)) != dynBytes)
        return "the file cannot be read";
    // Tables of relocations: (address, size, entry size, with addends).
    struct Table
    {
        ElfW(Addr) address = 0;
        ElfW(Xword) bytes = 0;
        ElfW(Xword) entry = 0;
    } rela, rel, plt, relr;
    ElfW(Sxword) pltKind = DT_RELA;
    ElfW(Addr) symbols = 0;
    for (const ElfW(Dyn) & d : dyn)
    {
        if (d.d_tag == DT_NULL)
            break;
        switch (d.d_tag)
        {
        case DT_RELA:
            rela.address = d.d_un.d_ptr;
            break;
        case DT_RELASZ:
            rela.bytes = d.d_un.d_val;
            break;
        case DT_RELAENT:
            rela.entry = d.d_un.d_val;
            break;
        case DT_REL:
            rel.address = d.d_un.d_ptr;
            break;
        case DT_RELSZ:
            rel.bytes = d.d_un.d_val;
            break;
        case DT_RELENT:
            rel.entry = d.d_un.d_val;
            break;
        case DT_JMPREL:
            plt.address = d.d_un.d_ptr;
            break;
        case DT_PLTRELSZ:
            plt.bytes = d.d_un.d_val;
            break;
        case DT_PLTREL:
            pltKind = ElfW(Sxword)(d.d_un.d_val);
            break;
#ifdef DT_RELR
        case DT_RELR:
            relr.address = d.d_un.d_ptr;
            break;
        case DT_RELRSZ:
            relr.bytes = d.d_un.d_val;
            break;
#endif
        case DT_SYMTAB:
            symbols = d.d_un.d_ptr;
            break;
        default:
            break;
        }
    }
    // Symbols are read up to the end of the segment that holds the table.
    ElfW(Xword) symbolCount = 0;
    for (const ElfW(Phdr) & p : ph)
        if (p.p_type == PT_LOAD && symbols >= p.p_vaddr && symbols - p.p_vaddr < p.p_filesz)
            symbolCount = (p.p_filesz - (symbols - p.p_vaddr)) / sizeof(ElfW(Sym));
    plt.entry = pltKind == DT_REL ? sizeof(ElfW(Rel)) : sizeof(ElfW(Rela));
    const std::string outside = "a relocation lies outside the library";
    auto check = [&](const Table& t, size_t entry, bool symbolic) -> std::string
    {
        if (!t.bytes)
            return std::string();
        off_t at = 0;
        if ((t.entry && t.entry != entry) || t.bytes % entry ||
            !FileOffset(ph, t.address, t.bytes, &at))
            return "its relocation tables are damaged";
        std::vector<unsigned char> bytes(t.bytes);
        if (pread(fd, bytes.data(), bytes.size(), at) != ssize_t(bytes.size()))
            return "the file cannot be read";
        for (size_t i = 0; i < bytes.size(); i += entry)
        {
            ElfW(Addr) where;
            ElfW(Xword) info;
            std::memcpy(&where, &bytes[i], sizeof where);
            std::memcpy(&info, &bytes[i + sizeof where], sizeof info);
            if (!InSegments(ph, where, sizeof(ElfW(Addr))))
                return outside;
            if (symbolic && SymbolOf(info) >= symbolCount && SymbolOf(info) != 0)
                return "a relocation names a symbol the library does not have";
        }
        return std::string();
    };
    for (const auto& [table, entry] :
         {std::pair{rela, sizeof(ElfW(Rela))}, std::pair{rel, sizeof(ElfW(Rel))},
          std::pair{plt, size_t(plt.entry)}})
        if (std::string p = check(table, entry, true); !p.empty())
            return p;
    if (relr.bytes)
    {
        // Packed relative relocations: an address, then bitmaps of the
        // words after it.
        off_t at = 0;
        if (relr.bytes % sizeof(ElfW(Addr)) || !FileOffset(ph, relr.address, relr.bytes, &at))
            return "its relocation tables are damaged";
        std::vector<ElfW(Addr)> words(relr.bytes / sizeof(ElfW(Addr)));
        if (pread(fd, words.data(), relr.bytes, at) != ssize_t(relr.bytes))
            return "the file cannot be read";
        constexpr unsigned kBitsOfBitmap = sizeof(ElfW(Addr)) * 8 - 1;
        ElfW(Addr) next = 0;
        for (ElfW(Addr) w : words)
            if (!(w & 1))
            {
                if (!InSegments(ph, w, sizeof w))
                    return outside;
                next = w + sizeof w;
            }
            else
            {
                for (unsigned b = 0; (w >>= 1) != 0; ++b)
                    if ((w & 1) && !InSegments(ph, next + b * sizeof w, sizeof w))
                        return outside;
                next += kBitsOfBitmap * sizeof w;
            }
    }
    return std::string();
}

/// Why the file at path cannot be a shared object of this process's kind,
/// or empty. The system loader maps segments without looking at the file's
/// size, so a file cut short would fault while it loads.
std::string ElfProblem(const std::string& path)
{
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return std::string(); // the loader says why
    struct stat st
    {
    };
    ElfW(Ehdr) eh{};
    bool readHeader = fstat(fd, &st) == 0 && pread(fd, &eh, sizeof eh, 0) == ssize_t(sizeof eh);
    std::string problem;
    const auto* self = reinterpret_cast<const ElfW(Ehdr)*>(
        MrvModuleOfAddress(reinterpret_cast<const void*>(&ElfProblem)));
    const unsigned long long size = readHeader ? (unsigned long long)st.st_size : 0;
    if (!readHeader || std::memcmp(eh.e_ident, ELFMAG, SELFMAG) != 0)
        problem = "not an ELF file";
    else if (eh.e_ident[EI_CLASS] != self->e_ident[EI_CLASS] ||
             eh.e_ident[EI_DATA] != self->e_ident[EI_DATA] || eh.e_machine != self->e_machine)
        problem = "made for another kind of machine";
    else if (eh.e_type != ET_DYN)
        problem = "not a shared library";
    else if (eh.e_phentsize != sizeof(ElfW(Phdr)) || eh.e_phnum == 0 || eh.e_phoff > size ||
             (size - eh.e_phoff) / sizeof(ElfW(Phdr)) < eh.e_phnum)
        problem = "the file is cut short (its program headers are missing)";
    else
    {
        std::vector<ElfW(Phdr)> ph(eh.e_phnum);
        size_t bytes = ph.size() * sizeof(ElfW(Phdr));
        if (pread(fd, ph.data(), bytes, off_t(eh.e_phoff)) != ssize_t(bytes))
            problem = "the file cannot be read";
        for (size_t i = 0; i < ph.size() && problem.empty(); ++i)
            if (ph[i].p_type != PT_NULL &&
                (ph[i].p_offset > size || ph[i].p_filesz > size - ph[i].p_offset))
                problem = "the file is cut short (a segment lies beyond its end)";
        if (problem.empty())
            problem = RelocationProblem(fd, ph);
    }
    close(fd);
    return problem;
}

// Dynamic tags under which a plug-in prepared by platform/tools/mrvdeferinit.py
// keeps its static initialisers: the system loader ignores them.
constexpr ElfW(Sxword) kDeferredInitArray = 0x6D727600;
constexpr ElfW(Sxword) kDeferredInitArraySize = 0x6D727601;

/// Runs the static initialisers a library left to us, now that dlopen has
/// returned and an exception can be caught. False, with the reason, when one
/// threw.
bool RunDeferredInitialisers(const struct link_map* map, std::string* reason)
{
    if (!map || !map->l_ld)
        return true;
    ElfW(Addr) array = 0;
    size_t bytes = 0;
    for (const ElfW(Dyn)* d = map->l_ld; d->d_tag != DT_NULL; ++d)
        if (d->d_tag == kDeferredInitArray)
            array = map->l_addr + d->d_un.d_ptr;
        else if (d->d_tag == kDeferredInitArraySize)
            bytes = d->d_un.d_val;
    using Init = void (*)(int, char**, char**);
    const auto* init = reinterpret_cast<const Init*>(array);
    for (size_t i = 0; array && i < bytes / sizeof(Init); ++i)
    {
        try
        {
            init[i](0, nullptr, environ);
        }
        catch (const std::exception& e)
        {
            *reason = std::string("a static initialiser failed: ") + e.what();
            return false;
        }
        catch (...)
        {
            *reason = "a static initialiser failed";
            return false;
        }
    }
    return true;
}

bool HasDeferredInitialisers(const struct link_map* map)
{
    if (!map || !map->l_ld)
        return false;
    for (const ElfW(Dyn)* d = map->l_ld; d->d_tag != DT_NULL; ++d)
        if (d->d_tag == kDeferredInitArray)
            return true;
    return false;
}

/// Runs, once per mapping, the deferred initialisers of the libraries from
/// `first` to the end of the process's link map: the last loaded first, as
/// a library's dependencies are loaded after it. Libraries that plug-ins
/// link (and programs, their tests) come this way.
bool RunNewDeferredInitialisers(const struct link_map* first, std::set<ElfW(Addr)>& done,
                                std::string* reason)
{
    std::vector<const struct link_map*> order;
    for (const struct link_map* l = first; l; l = l->l_next)
        if (HasDeferredInitialisers(l) && !done.count(l->l_addr))
            order.push_back(l);
    for (auto it = order.rbegin(); it != order.rend(); ++it)
    {
        done.insert((*it)->l_addr);
        if (!RunDeferredInitialisers(*it, reason))
            return false;
    }
    return true;
}

/// Closes our reference to a library; when that unmaps it, what it
/// registered must not answer for a library later loaded at the same address.
void CloseAndForget(Modules& m, HMODULE module, void* dl)
{
    struct link_map* map = nullptr;
    const ElfW(Addr) bias = dlinfo(dl, RTLD_DI_LINKMAP, &map) == 0 && map ? map->l_addr : 0;
    dlclose(dl);
    if (MrvModuleOfAddress(module) == module)
        return; // still mapped
    m.ordinals.erase(module);
    m.initialised.erase(bias);
    {
        StringTables& t = Tables();
        std::lock_guard<std::mutex> guard(t.lock);
        t.tables.erase(module);
    }
    mrv::ForgetResources(module);
}

HMODULE ModuleOfDl(void* dl)
{
    struct link_map* map = nullptr;
    if (dlinfo(dl, RTLD_DI_LINKMAP, &map) != 0 || !map)
        return nullptr;
    if (!map->l_name || !*map->l_name)
        return GetModuleHandleA(nullptr);
    ModuleQuery q{{map->l_name}, nullptr};
    dl_iterate_phdr(FindModule, &q);
    return q.result;
}

void DetachAll()
{
    Modules& m = Mods();
    std::lock_guard<std::recursive_mutex> g(m.lock);
    m.exiting = true;
    while (!m.attached.empty())
    {
        auto [module, entry] = m.attached.back();
        m.attached.pop_back();
        entry(module, DLL_PROCESS_DETACH, reinterpret_cast<LPVOID>(1));
    }
}

/// Attaches every pending entry; on a refusal the ones attached in this
/// round are detached again and `failed` receives the refusing module.
bool AttachPending(HMODULE* failed)
{
    Modules& m = Mods();
    std::vector<std::pair<HMODULE, MrvDllEntryProc>> round;
    bool ok = true;
    while (!m.pending.empty())
    {
        auto item = m.pending.front();
        m.pending.erase(m.pending.begin());
        if (!item.second(item.first, DLL_PROCESS_ATTACH, nullptr))
        {
            item.second(item.first, DLL_PROCESS_DETACH, nullptr);
            if (failed)
                *failed = item.first;
            ok = false;
            break;
        }
        m.attached.push_back(item);
        round.push_back(item);
    }
    if (!ok)
    {
        for (auto it = round.rbegin(); it != round.rend(); ++it)
        {
            it->second(it->first, DLL_PROCESS_DETACH, nullptr);
            m.attached.erase(std::find(m.attached.begin(), m.attached.end(), *it));
        }
        m.pending.clear();
    }
    else if (!round.empty())
        std::atexit(DetachAll); // runs before the static destructors made so far
    return ok;
}
} // namespace

HMODULE MrvModuleOfAddress(const void* address)
{
    Dl_info info;
    if (dladdr(address, &info) == 0)
        return nullptr;
    return reinterpret_cast<HMODULE>(info.dli_fbase);
}

HMODULE GetModuleHandleA(LPCSTR name)
{
    ModuleQuery q{name ? NameVariants(name) : std::vector<std::string>{}, nullptr};
    dl_iterate_phdr(FindModule, &q);
    if (!q.result && name)
        SetLastError(ERROR_MOD_NOT_FOUND);
    return q.result;
}

DWORD GetModuleFileNameA(HMODULE module, LPSTR buffer, DWORD size)
{
    if (!buffer || size == 0)
        return 0;
    Dl_info info;
    std::string path;
    if (module == nullptr || module == GetModuleHandleA(nullptr))
        path = ProgramPath();
    else if (dladdr(module, &info) && info.dli_fname && MrvModuleOfAddress(module) == module)
        path = info.dli_fname;
    if (path.empty())
    {
        buffer[0] = 0;
        SetLastError(ERROR_MOD_NOT_FOUND);
        return 0;
    }
    size_t n = std::min<size_t>(path.size(), size - 1);
    std::memcpy(buffer, path.data(), n);
    buffer[n] = 0;
    return DWORD(n);
}

bool MrvRegisterDllEntry(const void* anchor, MrvDllEntryProc entry)
{
    Modules& m = Mods();
    std::lock_guard<std::recursive_mutex> g(m.lock);
    m.pending.emplace_back(MrvModuleOfAddress(anchor), entry);
    return true;
}

bool MrvRegisterOrdinal(const void* anchor, WORD ordinal, FARPROC function)
{
    Modules& m = Mods();
    std::lock_guard<std::recursive_mutex> g(m.lock);
    m.ordinals[MrvModuleOfAddress(anchor)][ordinal] = function;
    return true;
}

BOOL MrvInitModules()
{
    Modules& m = Mods();
    std::lock_guard<std::recursive_mutex> g(m.lock);
    // Linked plug-in libraries (a program's tests link some) start here.
    void* self = dlopen(nullptr, RTLD_NOW);
    struct link_map* map = nullptr;
    std::string failure;
    if (self && dlinfo(self, RTLD_DI_LINKMAP, &map) == 0 && map)
        RunNewDeferredInitialisers(map, m.initialised, &failure);
    if (self)
        dlclose(self);
    return AttachPending(nullptr) ? TRUE : FALSE;
}

const char* MrvGetLoadError()
{
    return tLoadError.c_str();
}

HMODULE LoadLibraryA(LPCSTR name)
{
    tLoadError.clear();
    if (!name || !*name)
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    Modules& m = Mods();
    std::lock_guard<std::recursive_mutex> g(m.lock);
    // Libraries linked to the program come first, as they would on Windows.
    AttachPending(nullptr);

    std::vector<std::string> candidates;
    std::string n = name;
    if (n.find('/') != std::string::npos)
        candidates.push_back(n);
    else
    {
        for (const std::string& folder : SearchFolders())
            for (const std::string& v : NameVariants(n))
            {
                std::string path = folder + "/" + v;
                if (access(path.c_str(), F_OK) == 0)
                    candidates.push_back(path);
            }
        for (const std::string& v : NameVariants(n))
            candidates.push_back(v); // the system's search
    }
    void* dl = nullptr;
    DWORD error = ERROR_MOD_NOT_FOUND;
    std::string reason;
    for (const std::string& c : candidates)
    {
        if (c.find('/') != std::string::npos && access(c.c_str(), F_OK) == 0)
        {
            std::string problem = ElfProblem(c);
            if (!problem.empty())
            {
                if (error == ERROR_MOD_NOT_FOUND)
                    error = ERROR_BAD_FORMAT, reason = problem;
                continue;
            }
        }
        dl = dlopen(c.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (dl)
            break;
        const char* why = dlerror();
        std::string text = why ? why : "";
        // What the loader says of a file that exists outweighs a name the
        // system search did not find.
        bool missing = text.find("No such file") != std::string::npos;
        if (missing && error != ERROR_MOD_NOT_FOUND)
            continue;
        reason = text;
        if (missing)
            error = ERROR_MOD_NOT_FOUND;
        else if (text.find("undefined symbol") != std::string::npos)
            error = ERROR_PROC_NOT_FOUND;
        else
            error = ERROR_BAD_FORMAT;
    }
    if (!dl)
    {
        tLoadError = reason;
        SetLastError(error);
        return nullptr;
    }
    HMODULE module = ModuleOfDl(dl);
    if (auto failed = m.failedInit.find(module); failed != m.failedInit.end())
    {
        dlclose(dl);
        tLoadError = failed->second;
        SetLastError(ERROR_DLL_INIT_FAILED);
        return nullptr;
    }
    LoadedLibrary& rec = m.loaded[module];
    if (rec.count > 0)
    {
        dlclose(dl); // one dlopen reference of ours is enough
        ++rec.count;
        return module;
    }
    std::string failure;
    struct link_map* map = nullptr;
    if (dlinfo(dl, RTLD_DI_LINKMAP, &map) != 0)
        map = nullptr;
    // The library and the linked plug-in libraries that came with it.
    if (!RunNewDeferredInitialisers(map, m.initialised, &failure))
    {
        // Nothing of it attaches: the entries its load registered go too.
        m.pending.clear();
        m.loaded.erase(module);
        char path[4096];
        bool named = GetModuleFileNameA(module, path, sizeof path) > 0;
        // Forgotten as run, so that a fresh mapping at the same place runs
        // its initialisers; one that stays is refused by failedInit.
        if (map)
            m.initialised.erase(map->l_addr);
        CloseAndForget(m, module, dl);
        if (named)
            if (void* still = dlopen(path, RTLD_NOW | RTLD_NOLOAD))
            {
                m.failedInit[module] = failure;
                dlclose(still);
            }
        tLoadError = failure;
        SetLastError(ERROR_DLL_INIT_FAILED);
        return nullptr;
    }
    // A library kept mapped since it was freed attaches again.
    if (auto d = m.dormant.find(module); d != m.dormant.end())
    {
        const bool registered = std::any_of(m.pending.begin(), m.pending.end(),
                                            [&](const auto& p) { return p.first == module; });
        if (!registered && map && m.initialised.count(map->l_addr))
            m.pending.push_back(*d);
        m.dormant.erase(d);
    }
    // The new library's dependencies attach first, in their load order.
    std::vector<HMODULE> fresh;
    for (auto& p : m.pending)
        fresh.push_back(p.first);
    HMODULE failed = nullptr;
    if (!AttachPending(&failed))
    {
        m.loaded.erase(module);
        CloseAndForget(m, module, dl);
        tLoadError = "its entry point refused to start";
        SetLastError(ERROR_DLL_INIT_FAILED);
        return nullptr;
    }
    // Keep the dependencies that came with it loaded until the end.
    for (HMODULE dep : fresh)
        if (dep != module)
        {
            char path[4096];
            if (GetModuleFileNameA(dep, path, sizeof path))
                if (void* h = dlopen(path, RTLD_NOW | RTLD_NOLOAD))
                    m.kept.push_back(h);
        }
    rec.dl = dl;
    rec.count = 1;
    return module;
}

BOOL FreeLibrary(HMODULE module)
{
    Modules& m = Mods();
    std::lock_guard<std::recursive_mutex> g(m.lock);
    auto it = m.loaded.find(module);
    if (it == m.loaded.end() || it->second.count <= 0)
    {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    if (--it->second.count > 0)
        return TRUE;
    void* dl = it->second.dl;
    m.loaded.erase(it);
    MrvDllEntryProc entry = nullptr;
    for (auto a = m.attached.begin(); a != m.attached.end(); ++a)
        if (a->first == module)
        {
            entry = a->second;
            m.attached.erase(a);
            entry(module, DLL_PROCESS_DETACH, nullptr);
            break;
        }
    CloseAndForget(m, module, dl);
    if (entry && MrvModuleOfAddress(module) == module)
        m.dormant[module] = entry;
    return TRUE;
}

FARPROC GetProcAddress(HMODULE module, LPCSTR name)
{
    if (!module)
        module = GetModuleHandleA(nullptr);
    if (IS_INTRESOURCE(name))
    {
        Modules& m = Mods();
        std::lock_guard<std::recursive_mutex> g(m.lock);
        auto mod = m.ordinals.find(module);
        if (mod != m.ordinals.end())
        {
            auto f = mod->second.find(WORD(ULONG_PTR(name)));
            if (f != mod->second.end())
                return f->second;
        }
        SetLastError(ERROR_PROC_NOT_FOUND);
        return nullptr;
    }
    void* dl = nullptr;
    if (module == GetModuleHandleA(nullptr))
        dl = dlopen(nullptr, RTLD_NOW);
    else
    {
        char path[4096];
        if (GetModuleFileNameA(module, path, sizeof path))
            dl = dlopen(path, RTLD_NOW | RTLD_NOLOAD);
    }
    if (!dl)
    {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    void* sym = dlsym(dl, name);
    dlclose(dl);
    // dlsym also searches the dependencies; GetProcAddress does not.
    if (!sym || MrvModuleOfAddress(sym) != module)
    {
        SetLastError(ERROR_PROC_NOT_FOUND);
        return nullptr;
    }
    return reinterpret_cast<FARPROC>(sym);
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
