// A registry profile of a test's own in a file of its own, for as long as
// the object lives; the process's registry file comes back afterwards.
#pragma once

#include "gui/RegistryManager.h"
#include "platform/fileapi.h"

#include <cstdlib>
#include <string>

class PreferenceRegistry
{
public:
    PreferenceRegistry(const std::string& file, const char* profile)
    {
        if (const char* before = std::getenv(kVariable))
            m_before = before;
        SetEnvironmentVariableA(kVariable, file.c_str());
        RegistryManager::get().Initialize("Velmark", profile);
    }
    ~PreferenceRegistry()
    {
        SetEnvironmentVariableA(kVariable, m_before.empty() ? nullptr : m_before.c_str());
    }
    PreferenceRegistry(const PreferenceRegistry&) = delete;
    PreferenceRegistry& operator=(const PreferenceRegistry&) = delete;

private:
    static constexpr const char* kVariable = "MRV_REGISTRY_FILE";
    std::string m_before;
};
