#include "base/PStreamSkips.h"

namespace
{
thread_local PStreamSkips* tCollector = nullptr;
thread_local std::string tLastUnknown;
} // namespace

PStreamSkips::PStreamSkips() : m_outer(tCollector)
{
    tCollector = this;
}

PStreamSkips::~PStreamSkips()
{
    tCollector = m_outer;
}

bool PStreamSkips::Collecting()
{
    return tCollector != nullptr;
}

void PStreamSkips::Note(const char* className)
{
    if (!tCollector)
        return;
    const std::string name(className ? className : "");
    for (auto& entry : tCollector->m_classes)
        if (entry.first == name)
        {
            ++entry.second;
            return;
        }
    tCollector->m_classes.emplace_back(name, 1);
}

const char* PStreamSkips::LastUnknown()
{
    return tLastUnknown.c_str();
}

void PStreamSkips::SetLastUnknown(const char* className)
{
    tLastUnknown = className ? className : "";
}
