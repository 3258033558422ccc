#include "scene3d/lights/ShadowsCollection.h"

#include "base/GException.h"
#include "base/pstream.h"
#include "scene3d/lights/ShadowMaskCommon.h"

#include <algorithm>

ShadowsCollection::~ShadowsCollection()
{
    clear();
}

long ShadowsCollection::insert(ShadowMaskCommon* mask)
{
    auto it = std::find(m_masks.begin(), m_masks.end(), mask);
    if (it != m_masks.end())
        return long(it - m_masks.begin());
    m_masks.push_back(mask);
    return long(m_masks.size()) - 1;
}

void ShadowsCollection::clear()
{
    while (!m_masks.empty())
    {
        ShadowMaskCommon* m = m_masks.back();
        m_masks.pop_back();
        GStreamable::destroy(m);
    }
}

void ShadowsCollection::shadowOn(unsigned char on)
{
    for (ShadowMaskCommon* m : m_masks)
        m->use_shadow(on);
}

bool ShadowsCollection::isShadow() const
{
    return std::any_of(m_masks.begin(), m_masks.end(),
                       [](const ShadowMaskCommon* m) { return m->use_shadow(); });
}

void ShadowsCollection::init_map(Projector& view, LightSource& light)
{
    for (ShadowMaskCommon* m : m_masks)
        m->init_map(view, light);
}

double ShadowsCollection::get_intensity(const Vector3D& P, const Vector3D& N) const
{
    if (!m_finest_only)
    {
        double s = 1.0, v;
        for (const ShadowMaskCommon* m : m_masks)
            if (m->use_shadow() && m->get_intensity_if_seen(P, N, v))
                s = std::min(s, v);
        return s;
    }
    const ShadowMaskCommon* best = nullptr;
    float density = 0;
    for (const ShadowMaskCommon* m : m_masks)
        if (m->use_shadow() && m->sees(P))
        {
            const float d = float(m->size()) / m->getProjector().getCameraInfo().height;
            if (!best || d > density)
            {
                best = m;
                density = d;
            }
        }
    return best ? best->get_intensity(P, N) : 1.0;
}

void ShadowsCollection::write(opstream& os)
{
    os.writeByte(2);
    os.writeDWord(uint32_t(m_masks.size()));
    for (ShadowMaskCommon* m : m_masks)
        os.writeStreamablePointer(m, false);
    os.writeByte(m_finest_only);
}

void ShadowsCollection::read(ipstream& is)
{
    clear();
    const uint8_t v = is.readByte();
    const uint32_t n = is.readDWord();
    is.check();
    is.checkCount(n, 1);
    for (uint32_t i = 0; i < n; ++i)
        if (ShadowMaskCommon* m = is.readPointer<ShadowMaskCommon>())
            insert(m);
    if (v > 1)
        m_finest_only = is.readByte();
    is.check();
}
