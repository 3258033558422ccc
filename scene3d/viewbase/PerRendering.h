// A value worked out once a rendering: the first of its strips to ask works
// it out and keeps it, and the others take it without waiting for whatever
// that strip holds meanwhile. Outside a rendering's strips (rendering 0,
// GForkRendering::CurrentRendering) nothing is kept.
#pragma once

#include <mutex>

template <class T> class PerRendering
{
public:
    /// The value kept for the rendering, when one is.
    bool take(unsigned rendering, T& value) const
    {
        if (!rendering)
            return false;
        std::lock_guard<std::mutex> lock(m_lock);
        if (m_of != rendering)
            return false;
        value = m_value;
        return true;
    }
    /// Keeps the value for the rendering.
    void keep(unsigned rendering, const T& value)
    {
        if (!rendering)
            return;
        std::lock_guard<std::mutex> lock(m_lock);
        m_of = rendering;
        m_value = value;
    }

private:
    mutable std::mutex m_lock;
    unsigned m_of = 0;
    T m_value{};
};
