/*
 * Keeps a scripted pen tablet in one process-wide state and hands its packets to windows.
 * TabletScriptDevice must mark the device present before TabletOpen gives out a context.
 * TabletScriptPacket then queues a packet on the open contexts and posts WT_PACKET with the
 * serial, which the receiver passes to TabletPacket to fetch the pressure. Handles are looked up
 * in the context list before use, so a closed one is refused rather than followed. No lock is
 * taken here.
 */
#include "platform/tablet.h"

#include "platform/windows_ui.h"

#include <algorithm>
#include <deque>
#include <memory>
#include <vector>

struct TabletContext
{
    HWND window = nullptr;
    std::deque<TABLETPACKET> queue;
};

namespace
{
/// A scripted context keeps at most this many packets, as a driver's queue.
constexpr size_t kTabletQueueLength = 128;

struct TabletDeviceState
{
    bool present = false;
    LONG minimum = 0;
    LONG maximum = 0;
    // TabletResetDevice leaves this running, so serials do not restart with a new device.
    UINT nextSerial = 1;
    // The context's address is the handle; holding it by pointer keeps that address fixed while
    // the vector grows.
    std::vector<std::unique_ptr<TabletContext>> contexts;
};

TabletDeviceState& TabletDevice()
{
    static TabletDeviceState state;
    return state;
}

TabletContext* TabletFind(HTABLETCTX context)
{
    for (auto& c : TabletDevice().contexts)
        if (c.get() == context)
            return c.get();
    return nullptr;
}
} // namespace

BOOL TabletIsPresent()
{
    return TabletDevice().present ? TRUE : FALSE;
}

BOOL TabletPressureAxis(LONG* minimum, LONG* maximum)
{
    const TabletDeviceState& d = TabletDevice();
    if (!d.present)
        return FALSE;
    if (minimum)
        *minimum = d.minimum;
    if (maximum)
        *maximum = d.maximum;
    return TRUE;
}

HTABLETCTX TabletOpen(HWND window)
{
    TabletDeviceState& d = TabletDevice();
    if (!d.present || !window)
        return nullptr;
    auto context = std::make_unique<TabletContext>();
    context->window = window;
    d.contexts.push_back(std::move(context));
    return d.contexts.back().get();
}

BOOL TabletClose(HTABLETCTX context)
{
    auto& all = TabletDevice().contexts;
    auto it = std::find_if(all.begin(), all.end(),
                           [context](const auto& c) { return c.get() == context; });
    if (it == all.end())
        return FALSE;
    all.erase(it);
    return TRUE;
}

BOOL TabletQueueSerials(HTABLETCTX context, UINT* oldest, UINT* newest)
{
    TabletContext* c = TabletFind(context);
    if (!c || c->queue.empty())
        return FALSE;
    if (oldest)
        *oldest = c->queue.front().serial;
    if (newest)
        *newest = c->queue.back().serial;
    return TRUE;
}

BOOL TabletPacket(HTABLETCTX context, UINT serial, TABLETPACKET* packet)
{
    TabletContext* c = TabletFind(context);
    if (!c)
        return FALSE;
    // The packet is copied and stays queued, so the same serial can be read again until it is
    // dropped or flushed.
    for (const TABLETPACKET& p : c->queue)
        if (p.serial == serial)
        {
            if (packet)
                *packet = p;
            return TRUE;
        }
    return FALSE;
}

void TabletFlushQueue(HTABLETCTX context)
{
    if (TabletContext* c = TabletFind(context))
        c->queue.clear();
}

void TabletScriptDevice(BOOL present, LONG minimum, LONG maximum)
{
    TabletDeviceState& d = TabletDevice();
    d.present = present != FALSE;
    d.minimum = minimum;
    d.maximum = maximum;
}

void TabletResetDevice()
{
    TabletDeviceState& d = TabletDevice();
    d.present = false;
    d.minimum = d.maximum = 0;
    d.contexts.clear();
}

int TabletScriptPacket(UINT normalPressure)
{
    TabletDeviceState& d = TabletDevice();
    const UINT serial = d.nextSerial++;
    int reached = 0;
    for (auto& c : d.contexts)
    {
        // The contexts share one serial per packet. With packets 1 to 129 and no flush, the last
        // push drops serial 1 and leaves 2 to 129.
        c->queue.push_back(TABLETPACKET{serial, normalPressure});
        if (c->queue.size() > kTabletQueueLength)
            c->queue.pop_front();
        ::PostMessageA(c->window, WT_PACKET, WPARAM(serial), LPARAM(c.get()));
        ++reached;
    }
    return reached;
}
