#include "scene3d/shaders/EnvironMapShader.h"

#include "base/GCollection.h"

#include <algorithm>

G_IMPLEMENT_RTTI(EnvironMapShader, Shader)

std::atomic<bool> EnvironMapShader::Busy{false};

namespace
{
const long kPhotometricShader = 0x8000;
}

EnvironMapShader::EnvironMapShader() : Shader(kPhotometricShader) {}

EnvironMapShader::~EnvironMapShader() = default;

void EnvironMapShader::remove_deleted_objects()
{
    m_excluded.erase(
        std::remove_if(m_excluded.begin(), m_excluded.end(), [](const GPointer& p) { return !p; }),
        m_excluded.end());
}

void EnvironMapShader::get_excluded_objects(GCollection* objects)
{
    remove_deleted_objects();
    if (!objects)
        return;
    for (auto it = m_excluded.rbegin(); it != m_excluded.rend(); ++it)
        objects->insert(it->get());
}

void EnvironMapShader::set_excluded_objects(GCollection* objects)
{
    m_excluded.clear();
    if (!objects)
        return;
    for (long i = objects->getCount() - 1; i >= 0; --i)
        if (auto* object = static_cast<GObject*>(objects->at(i)))
            m_excluded.emplace_back(object);
}
