#include "gui/responders/GCommandSet.h"

namespace
{
// Command ids are small numbers; a wild one must not ask for two bits per
// id up to it. Larger ids stay enabled.
const unsigned long kMaxId = 0xFFFFFF;
} // namespace

GCommandState GCommandSet::operator[](unsigned long id) const
{
    if (id > kMaxId || long(2 * id) >= m_bits.size())
        return gcsEnabled;
    const long low = long(2 * id);
    return GCommandState((m_bits.test(low + 1) ? 2 : 0) | (m_bits.test(low) ? 1 : 0));
}

void GCommandSet::set(unsigned long id, GCommandState state)
{
    if (id > kMaxId)
        return;
    const long low = long(2 * id);
    const long old = m_bits.size();
    if (old < low + 2)
    {
        m_bits.resize(low + 2);
        for (long i = old; i < low; ++i)
            m_bits.set(i);
    }
    m_bits.set(low + 1, (state & 2) != 0);
    m_bits.set(low, (state & 1) != 0);
}
