#include "gui/GIdler.h"

#include "base/GCollection.h"
#include "base/Locks.h"
#include "platform/menus.h"
#include "platform/mfc/afxmodule.h"
#include "platform/resources.h"
#include "platform/windows_ui.h"

#include <vector>

namespace
{
// Both registries live as long as the process, so that no thread can use
// one after another thread has deleted it.
struct IdleRegistry
{
    GCriticalSection lock;
    GSortedCollection items{0, 4, false};
};

IdleRegistry& Idlers()
{
    static IdleRegistry* registry = new IdleRegistry;
    return *registry;
}

GSortedCollection& Tables()
{
    static GSortedCollection* tables = new GSortedCollection(0, 4, false);
    return *tables;
}
} // namespace

GIdler::GIdler(bool registerNow)
{
    if (registerNow)
        allow_idle(true);
}

GIdler::GIdler(const GIdler&) : GIdler(false) {}

GIdler::~GIdler()
{
    allow_idle(false);
}

void GIdler::allow_idle(bool on)
{
    IdleRegistry& r = Idlers();
    GSingleLock lock(r.lock);
    if (on)
        r.items.insert(this); // a second insert is refused
    else if (r.items.contains(this))
        r.items.remove(this);
}

bool GIdler::allow_idle() const
{
    IdleRegistry& r = Idlers();
    GSingleLock lock(r.lock);
    return r.items.contains(this);
}

long GIdler::Count()
{
    IdleRegistry& r = Idlers();
    GSingleLock lock(r.lock);
    return r.items.getCount();
}

void GIdler::CallAllIdleFunctions()
{
    IdleRegistry& r = Idlers();
    GSingleLock lock(r.lock);
    // The walk goes over the idlers registered when it began, from the last
    // to the first; one that left meanwhile (itself or by another idler) is
    // not called, one that came meanwhile waits for the next walk. So
    // nobody is skipped or called twice, whatever idle() changes.
    std::vector<GIdler*> snapshot;
    snapshot.reserve(size_t(r.items.getCount()));
    for (long i = 0; i < r.items.getCount(); ++i)
        snapshot.push_back(static_cast<GIdler*>(r.items.at(i)));
    for (auto it = snapshot.rbegin(); it != snapshot.rend(); ++it)
        if (r.items.contains(*it))
            (*it)->idle();
}

GAccelerators::GAccelerators()
{
    Tables().insert(this);
}

GAccelerators::~GAccelerators()
{
    Tables().remove(this);
}

bool GAccelerators::load(unsigned id)
{
    return load(MAKEINTRESOURCE(id));
}

bool GAccelerators::load(const char* name)
{
    HINSTANCE module = AfxFindResourceHandle(name, RT_ACCELERATOR);
    if (!module || !FindResourceA(module, name, RT_ACCELERATOR))
        return false;
    return load(module, name);
}

bool GAccelerators::load(HINSTANCE module, unsigned id)
{
    return load(module, MAKEINTRESOURCE(id));
}

bool GAccelerators::load(HINSTANCE module, const char* name)
{
    m_table = LoadAcceleratorsA(module, name);
    return m_table != nullptr;
}

int GAccelerators::translate(MSG* msg)
{
    if (!m_table || !msg || msg->hwnd != m_window || !IsWindow(m_window))
        return 0;
    return TranslateAcceleratorA(m_window, m_table, msg);
}

bool GAccelerators::Translate(MSG* msg)
{
    GSortedCollection& tables = Tables();
    for (long i = tables.getCount() - 1; i >= 0; --i)
        if (static_cast<GAccelerators*>(tables.at(i))->translate(msg))
            return true;
    return false;
}
