#include "app/viewports/SplitterViewPort.h"

#include "math/ViewportRecords.h"

#include <map>
#include <memory>
#include <mutex>

IMPLEMENT_DYNCREATE(SplitterViewPort, WorldViewPort)

BEGIN_MESSAGE_MAP(SplitterViewPort, WorldViewPort)
ON_MESSAGE(WM_MRV_PROJECTOR_INFO, OnProjectorInfo)
END_MESSAGE_MAP()

namespace
{
/// The information posted and not yet taken, by address, with the view
/// port it was posted to.
std::map<ProjectorInfo*, SplitterViewPort*>& Pending()
{
    static std::map<ProjectorInfo*, SplitterViewPort*> pending;
    return pending;
}
std::mutex gPendingLock;
} // namespace

SplitterViewPort::SplitterViewPort() = default;
SplitterViewPort::~SplitterViewPort()
{
    // What was posted to this view port and never arrived.
    std::lock_guard<std::mutex> hold(gPendingLock);
    for (auto it = Pending().begin(); it != Pending().end();)
        if (it->second == this)
        {
            delete it->first;
            it = Pending().erase(it);
        }
        else
            ++it;
}

void SplitterViewPort::AttachToObject(GObject* object)
{
    set_owner(object);
}

void SplitterViewPort::PostProjectorInfo(const ProjectorInfo& info)
{
    auto* copy = new ProjectorInfo(info);
    {
        std::lock_guard<std::mutex> hold(gPendingLock);
        Pending()[copy] = this;
    }
    if (!m_hWnd || !PostMessage(WM_MRV_PROJECTOR_INFO, 0, LPARAM(copy)))
        OnProjectorInfo(0, LPARAM(copy));
}

LRESULT SplitterViewPort::OnProjectorInfo(WPARAM, LPARAM lParam)
{
    auto* info = reinterpret_cast<ProjectorInfo*>(lParam);
    {
        std::lock_guard<std::mutex> hold(gPendingLock);
        auto it = Pending().find(info);
        if (it == Pending().end() || it->second != this)
            return 0;
        Pending().erase(it);
    }
    std::unique_ptr<ProjectorInfo> owned(info);
    setProjectorInfo(*owned);
    invalidate_scene();
    return 1;
}
