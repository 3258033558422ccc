// The settings store of the whole system: integers, texts and binary blocks
// under HKEY_CURRENT_USER\software\<company>\<product>\<section>, or in a
// private profile (ini) file when no registry key is set.
#pragma once

#include "base/GString.h"
#include "platform/mfc/afxstring.h"
#include "platform/windef.h"

class RegistryManager
{
public:
    RegistryManager();
    ~RegistryManager();
    RegistryManager(const RegistryManager&) = delete;
    RegistryManager& operator=(const RegistryManager&) = delete;

    /// The shared instance.
    static RegistryManager& get();

    /// Application and profile name = product, registry key = company,
    /// current section "tmp".
    void Initialize(const char* company, const char* product);
    /// Replaces the registry key (null: a private profile file named after
    /// the application); the profile name becomes the application name.
    void SetRegistryKey(const char* key);
    /// The key is string `id` of the application's resources.
    void SetRegistryKey(unsigned id);
    GString GetRegistryKey() const;
    GString GetProfileName() const;
    /// "software\<key>\<profile name>".
    GString GetRootKey() const;

    void SetSection(const char* name);
    /// The name is string `id` of this library's own string table.
    void SetSection(unsigned id);
    GString GetSection() const;

    /// Sets up a one-time import of the settings of an earlier product.
    /// During the run that sets it up, a setting missing under the new key
    /// is taken from the old key and copied.
    void ImportRegistry(const char* company, const char* product);
    bool IsImportPending() const { return m_importPending; }

    int WriteProfileInt(const char* section, const char* entry, int value);
    unsigned GetProfileInt(const char* section, const char* entry, int defaultValue);
    /// A whole-number setting that may not be below `least`: below it the
    /// default stands, and `refusal` (when given) says so, naming the setting.
    long GetProfileLimit(const char* section, const char* entry, long defaultValue, long least,
                         GString* refusal = nullptr);
    /// A null entry deletes the whole section; a null value the entry.
    int WriteProfileString(const char* section, const char* entry, const char* value);
    CString GetProfileString(const char* section, const char* entry,
                             const char* defaultValue = nullptr);
    int WriteProfileBinary(const char* section, const char* entry, const unsigned char* data,
                           unsigned size);
    /// `data` is allocated with new[] (the caller deletes it); 0 with null
    /// and 0 when missing.
    int GetProfileBinary(const char* section, const char* entry, unsigned char*& data,
                         unsigned& size);

    // The same for the current section.
    int WriteProfileInt(const char* entry, int value);
    unsigned GetProfileInt(const char* entry, int defaultValue);
    int WriteProfileString(const char* entry, const char* value);
    int WriteProfileBinary(const char* entry, const unsigned char* data, unsigned size);
    int GetProfileBinary(const char* entry, unsigned char*& data, unsigned& size);

    /// Open keys (the caller closes them); null on failure.
    HKEY GetAppRegistryKey(bool create);
    HKEY GetSectionKey(const char* section, bool create);

private:
    struct ImportSwitch;
    bool readsImport() const { return m_importPending && !m_readingImport; }
    unsigned readInt(const char* section, const char* entry, int defaultValue);
    CString readString(const char* section, const char* entry, const char* defaultValue);
    int readBinary(const char* section, const char* entry, unsigned char*& data, unsigned& size);

    char* m_appName = nullptr;
    char* m_registryKey = nullptr;
    char* m_profileName = nullptr;
    char* m_section = nullptr;
    bool m_importPending = false;
    bool m_readingImport = false;
    char* m_importAppName = nullptr;
    char* m_importProfileName = nullptr;
    char* m_importRegistryKey = nullptr;
};
