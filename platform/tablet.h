// Pen tablets: whether one is present, the range of its normal-pressure
// axis, and its packets delivered to a window as WT_PACKET messages. The
// platform knows no tablet driver, so it reports none; a test scripts a
// device (present, axis) and hands it packets, which every open context
// queues and announces to its window. All calls belong to the thread that
// owns the windows.
#pragma once

#include "platform/windef.h"

/// The message of a new packet: wParam the packet's serial number, lParam
/// the context (HTABLETCTX) that queued it.
#define WT_PACKET 0x7FF0

typedef struct TabletContext* HTABLETCTX;

typedef struct tagTABLETPACKET
{
    UINT serial;
    UINT normalPressure;
} TABLETPACKET;

/// TRUE when a tablet is present.
BOOL TabletIsPresent();
/// The normal-pressure axis of the present tablet; FALSE without one.
BOOL TabletPressureAxis(LONG* minimum, LONG* maximum);
/// A context that queues the tablet's packets for `window`; null without a
/// tablet or a window.
HTABLETCTX TabletOpen(HWND window);
/// Forgets the context and its queued packets.
BOOL TabletClose(HTABLETCTX context);
/// The first and last serial numbers in the queue; FALSE when it is empty.
BOOL TabletQueueSerials(HTABLETCTX context, UINT* oldest, UINT* newest);
/// The queued packet of that serial number; FALSE when there is none.
BOOL TabletPacket(HTABLETCTX context, UINT serial, TABLETPACKET* packet);
/// Empties the queue.
void TabletFlushQueue(HTABLETCTX context);

/// The tests' device: present or not with a pressure axis. Replaces the
/// device before; contexts already open stay open.
void TabletScriptDevice(BOOL present, LONG minimum, LONG maximum);
/// The platform's own state again: no tablet.
void TabletResetDevice();
/// One packet of the scripted device: queued in every open context and
/// posted to its window; the number of contexts reached.
int TabletScriptPacket(UINT normalPressure);
