#include "gui/RegistryManager.h"

#include "gui/GuiModule.h"
#include "platform/mfc/afxmodule.h"
#include "platform/registry.h"

#include <cstdlib>
#include <cstring>
#include <vector>

namespace
{
const REGSAM kAccess = 0x2001F;
/// The longest profile value read (binary values take two letters a byte).
constexpr size_t kMaxProfileValue = size_t(32) << 20;

char* Dup(const char* s)
{
    return s ? strdup(s) : nullptr;
}

void Replace(char*& field, const char* s)
{
    char* copy = Dup(s);
    std::free(field);
    field = copy;
}

/// The private profile file of a profile name: the name itself, with ".ini"
/// added when it has no extension.
std::string ProfileFile(const char* profileName)
{
    std::string file = profileName ? profileName : "";
    size_t slash = file.find_last_of("/\\");
    size_t dot = file.rfind('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        file += ".ini";
    return file;
}

RegistryManager* gShared = nullptr;
} // namespace

// Switches the instance to the import source for one read.
struct RegistryManager::ImportSwitch
{
    explicit ImportSwitch(RegistryManager& m) : m(m)
    {
        std::swap(m.m_appName, m.m_importAppName);
        std::swap(m.m_profileName, m.m_importProfileName);
        std::swap(m.m_registryKey, m.m_importRegistryKey);
        m.m_readingImport = true;
    }
    ~ImportSwitch()
    {
        std::swap(m.m_appName, m.m_importAppName);
        std::swap(m.m_profileName, m.m_importProfileName);
        std::swap(m.m_registryKey, m.m_importRegistryKey);
        m.m_readingImport = false;
    }
    ImportSwitch(const ImportSwitch&) = delete;
    ImportSwitch& operator=(const ImportSwitch&) = delete;
    RegistryManager& m;
};

RegistryManager::RegistryManager() = default;

RegistryManager::~RegistryManager()
{
    for (char* p : {m_appName, m_registryKey, m_profileName, m_section, m_importAppName,
                    m_importProfileName, m_importRegistryKey})
        std::free(p);
}

RegistryManager& RegistryManager::get()
{
    // Lives as long as the process: libraries may write settings from
    // their own exit code.
    if (!gShared)
        gShared = new RegistryManager;
    return *gShared;
}

void RegistryManager::Initialize(const char* company, const char* product)
{
    Replace(m_appName, product);
    Replace(m_profileName, product);
    SetRegistryKey(company);
    Replace(m_section, "tmp");
}

void RegistryManager::SetRegistryKey(const char* key)
{
    Replace(m_registryKey, key);
    Replace(m_profileName, m_appName);
}

void RegistryManager::SetRegistryKey(unsigned id)
{
    char buffer[256] = {0};
    AfxLoadString(id, buffer, sizeof buffer);
    SetRegistryKey(buffer);
}

GString RegistryManager::GetRegistryKey() const
{
    return GString(m_registryKey);
}

GString RegistryManager::GetProfileName() const
{
    return GString(m_profileName);
}

GString RegistryManager::GetRootKey() const
{
    return GString("software\\") + GString(m_registryKey) + "\\" + GString(m_profileName);
}

void RegistryManager::SetSection(const char* name)
{
    Replace(m_section, name);
}

void RegistryManager::SetSection(unsigned id)
{
    SetSection(GString(g_hGuiModule, id).c_str());
}

GString RegistryManager::GetSection() const
{
    return GString(m_section);
}

void RegistryManager::ImportRegistry(const char* company, const char* product)
{
    m_importPending = GetProfileInt("RegistryImport", "Imported", 0) == 0;
    WriteProfileInt("RegistryImport", "Imported", 1);
    Replace(m_importAppName, product);
    Replace(m_importProfileName, product);
    Replace(m_importRegistryKey, company);
}

// ---- keys ------------------------------------------------------------------------------

HKEY RegistryManager::GetAppRegistryKey(bool create)
{
    if (!m_registryKey || !m_profileName)
        return nullptr;
    HKEY software = nullptr;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, "software", 0, kAccess, &software) != ERROR_SUCCESS)
    {
        if (!create ||
            RegCreateKeyExA(HKEY_CURRENT_USER, "software", 0, nullptr, REG_OPTION_NON_VOLATILE,
                            kAccess, nullptr, &software, nullptr) != ERROR_SUCCESS)
            return nullptr;
    }
    HKEY company = nullptr;
    HKEY app = nullptr;
    auto step = [create](HKEY parent, const char* name, HKEY* out)
    {
        if (create)
            return RegCreateKeyExA(parent, name, 0, nullptr, REG_OPTION_NON_VOLATILE, kAccess,
                                   nullptr, out, nullptr) == ERROR_SUCCESS;
        return RegOpenKeyExA(parent, name, 0, kAccess, out) == ERROR_SUCCESS;
    };
    if (step(software, m_registryKey, &company))
    {
        if (!step(company, m_profileName, &app))
            app = nullptr;
        RegCloseKey(company);
    }
    RegCloseKey(software);
    return app;
}

HKEY RegistryManager::GetSectionKey(const char* section, bool create)
{
    if (!section)
        return nullptr;
    HKEY app = GetAppRegistryKey(create);
    if (!app)
        return nullptr;
    HKEY key = nullptr;
    LONG r = create ? RegCreateKeyExA(app, section, 0, nullptr, REG_OPTION_NON_VOLATILE, kAccess,
                                      nullptr, &key, nullptr)
                    : RegOpenKeyExA(app, section, 0, kAccess, &key);
    RegCloseKey(app);
    return r == ERROR_SUCCESS ? key : nullptr;
}

// ---- writing -----------------------------------------------------------------------------

int RegistryManager::WriteProfileInt(const char* section, const char* entry, int value)
{
    if (!section || !entry)
        return 0;
    if (m_registryKey)
    {
        HKEY key = GetSectionKey(section, true);
        if (!key)
            return 0;
        DWORD v = DWORD(value);
        LONG r = RegSetValueExA(key, entry, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&v), 4);
        RegCloseKey(key);
        return r == ERROR_SUCCESS;
    }
    char text[16];
    snprintf(text, sizeof text, "%d", value);
    return WritePrivateProfileStringA(section, entry, text, ProfileFile(m_profileName).c_str());
}

int RegistryManager::WriteProfileString(const char* section, const char* entry, const char* value)
{
    if (!section)
        return 0;
    if (!m_registryKey)
        return WritePrivateProfileStringA(section, entry, value,
                                          ProfileFile(m_profileName).c_str());
    if (!entry)
    {
        HKEY app = GetAppRegistryKey(true);
        if (!app)
            return 0;
        LONG r = RegDeleteKeyA(app, section);
        RegCloseKey(app);
        return r == ERROR_SUCCESS;
    }
    HKEY key = GetSectionKey(section, true);
    if (!key)
        return 0;
    LONG r;
    if (!value)
        r = RegDeleteValueA(key, entry);
    else
        r = RegSetValueExA(key, entry, 0, REG_SZ, reinterpret_cast<const BYTE*>(value),
                           DWORD(strlen(value) + 1));
    RegCloseKey(key);
    return r == ERROR_SUCCESS;
}

int RegistryManager::WriteProfileBinary(const char* section, const char* entry,
                                        const unsigned char* data, unsigned size)
{
    if (!section || !entry || (!data && size))
        return 0;
    if (m_registryKey)
    {
        HKEY key = GetSectionKey(section, true);
        if (!key)
            return 0;
        LONG r = RegSetValueExA(key, entry, 0, REG_BINARY, data, size);
        RegCloseKey(key);
        return r == ERROR_SUCCESS;
    }
    // Two letters a byte, the low nibble first.
    std::string text(size_t(size) * 2, 'A');
    for (unsigned i = 0; i < size; ++i)
    {
        text[2 * i] = char('A' + (data[i] & 15));
        text[2 * i + 1] = char('A' + (data[i] >> 4));
    }
    return WriteProfileString(section, entry, text.c_str());
}

// ---- reading -----------------------------------------------------------------------------

unsigned RegistryManager::readInt(const char* section, const char* entry, int defaultValue)
{
    if (!section || !entry)
        return unsigned(defaultValue);
    if (!m_registryKey)
    {
        // Read as text: negative numbers, which WriteProfileInt stores as
        // "-7", come back as they were written.
        char text[64] = {0};
        GetPrivateProfileStringA(section, entry, "", text, sizeof text,
                                 ProfileFile(m_profileName).c_str());
        char* end = nullptr;
        long value = std::strtol(text, &end, 10);
        return end == text ? unsigned(defaultValue) : unsigned(int(value));
    }
    HKEY key = GetSectionKey(section, false);
    if (!key)
        return unsigned(defaultValue);
    DWORD value = 0;
    DWORD type = 0;
    DWORD size = 4;
    LONG r = RegQueryValueExA(key, entry, nullptr, &type, reinterpret_cast<BYTE*>(&value), &size);
    RegCloseKey(key);
    // Whatever the type, four bytes at most.
    if (r != ERROR_SUCCESS || size > 4)
        return unsigned(defaultValue);
    return value;
}

CString RegistryManager::readString(const char* section, const char* entry,
                                    const char* defaultValue)
{
    if (!section || !entry)
        return CString(defaultValue);
    if (!m_registryKey)
    {
        // A value that fills the buffer may be longer (binary values are
        // two letters a byte): the buffer grows until it holds it whole.
        const std::string file = ProfileFile(m_profileName);
        std::vector<char> buffer(4096, 0);
        for (;;)
        {
            const DWORD got =
                GetPrivateProfileStringA(section, entry, defaultValue ? defaultValue : "",
                                         buffer.data(), DWORD(buffer.size()), file.c_str());
            if (got + 1 < DWORD(buffer.size()) || buffer.size() >= kMaxProfileValue)
                break;
            buffer.assign(buffer.size() * 2, 0);
        }
        return CString(buffer.data());
    }
    HKEY key = GetSectionKey(section, false);
    if (!key)
        return CString(defaultValue);
    DWORD type = 0;
    DWORD size = 0;
    CString result(defaultValue);
    if (RegQueryValueExA(key, entry, nullptr, &type, nullptr, &size) == ERROR_SUCCESS)
    {
        std::vector<char> buffer(size_t(size) + 1, 0);
        if (RegQueryValueExA(key, entry, nullptr, &type, reinterpret_cast<BYTE*>(buffer.data()),
                             &size) == ERROR_SUCCESS)
            result = CString(buffer.data());
    }
    RegCloseKey(key);
    return result;
}

int RegistryManager::readBinary(const char* section, const char* entry, unsigned char*& data,
                                unsigned& size)
{
    data = nullptr;
    size = 0;
    if (!section || !entry)
        return 0;
    if (!m_registryKey)
    {
        CString text = readString(section, entry, nullptr);
        int n = text.GetLength() / 2;
        if (n <= 0)
            return 0;
        for (int i = 0; i < 2 * n; ++i)
            if (text[i] < 'A' || text[i] > 'P')
                return 0; // not our two-letter form
        data = new unsigned char[size_t(n)];
        for (int i = 0; i < n; ++i)
            data[i] = (unsigned char)((text[2 * i] - 'A') + 16 * (text[2 * i + 1] - 'A'));
        size = unsigned(n);
        return 1;
    }
    HKEY key = GetSectionKey(section, false);
    if (!key)
        return 0;
    DWORD type = 0;
    DWORD length = 0;
    int ok = 0;
    if (RegQueryValueExA(key, entry, nullptr, &type, nullptr, &length) == ERROR_SUCCESS)
    {
        unsigned char* block = new unsigned char[length ? length : 1];
        if (RegQueryValueExA(key, entry, nullptr, &type, block, &length) == ERROR_SUCCESS)
        {
            data = block;
            size = length;
            ok = 1;
        }
        else
            delete[] block;
    }
    RegCloseKey(key);
    return ok;
}

// With an import pending, a setting that the new key lacks is taken from the
// old key and copied; a value the new key holds is never overwritten.

long RegistryManager::GetProfileLimit(const char* section, const char* entry, long defaultValue,
                                      long least, GString* refusal)
{
    // Stored as a double word: read back signed.
    const long value = long(int(GetProfileInt(section, entry, int(defaultValue))));
    if (value >= least)
        return value;
    if (refusal)
        *refusal = GString::Format(
            "The setting %s in [%s] is %ld, but it cannot be below %ld; the default of %ld is used",
            entry, section, value, least, defaultValue);
    return defaultValue;
}

unsigned RegistryManager::GetProfileInt(const char* section, const char* entry, int defaultValue)
{
    if (readsImport())
    {
        // Two different defaults tell "absent" from any stored value.
        unsigned a = readInt(section, entry, 0);
        unsigned b = readInt(section, entry, 1);
        if (a == b)
            return a;
        unsigned old;
        {
            ImportSwitch source(*this);
            old = readInt(section, entry, defaultValue);
        }
        if (old != unsigned(defaultValue))
        {
            WriteProfileInt(section, entry, int(old));
            return old;
        }
    }
    return readInt(section, entry, defaultValue);
}

CString RegistryManager::GetProfileString(const char* section, const char* entry,
                                          const char* defaultValue)
{
    if (readsImport())
    {
        CString a = readString(section, entry, "");
        CString b = readString(section, entry, "\x01");
        if (a.str() == b.str())
            return a;
        CString old;
        {
            ImportSwitch source(*this);
            old = readString(section, entry, "");
        }
        if (!old.IsEmpty())
        {
            WriteProfileString(section, entry, old);
            return old;
        }
    }
    return readString(section, entry, defaultValue);
}

int RegistryManager::GetProfileBinary(const char* section, const char* entry, unsigned char*& data,
                                      unsigned& size)
{
    if (readsImport())
    {
        if (readBinary(section, entry, data, size))
            return 1;
        int ok;
        {
            ImportSwitch source(*this);
            ok = readBinary(section, entry, data, size);
        }
        if (ok)
        {
            WriteProfileBinary(section, entry, data, size);
            return 1;
        }
    }
    return readBinary(section, entry, data, size);
}

int RegistryManager::WriteProfileInt(const char* entry, int value)
{
    return WriteProfileInt(m_section, entry, value);
}

unsigned RegistryManager::GetProfileInt(const char* entry, int defaultValue)
{
    return GetProfileInt(m_section, entry, defaultValue);
}

int RegistryManager::WriteProfileString(const char* entry, const char* value)
{
    return WriteProfileString(m_section, entry, value);
}

int RegistryManager::WriteProfileBinary(const char* entry, const unsigned char* data, unsigned size)
{
    return WriteProfileBinary(m_section, entry, data, size);
}

int RegistryManager::GetProfileBinary(const char* entry, unsigned char*& data, unsigned& size)
{
    return GetProfileBinary(m_section, entry, data, size);
}
