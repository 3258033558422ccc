// Input of the view port: mouse and keys to the context manager, the
// position under the mouse, landing of dropped objects and the tablet.
#include "base/GSUSInfo.h"
#include "gui/dialogs/MsgBox.h"
#include "platform/mfc/afxole.h"
#include "platform/windows_ui.h"
#include "render/Z_Buffer.h"
#include "scene3d/G3D_Object.h"
#include "scene3d/actions/ContextManager.h"
#include "scene3d/viewbase/ViewPortSettings.h"
#include "scene3d/viewports/GPicking.h"
#include "scene3d/viewports/VirtualTablet.h"
#include "scene3d/viewports/WorldViewPort.h"

#include <algorithm>
#include <cmath>
#include <vector>

void WorldViewPort::landing(const GPoint& point, G3D_Object* object)
{
    if (!object)
        return;
    const Vector3D w = pixelToWorld(point);
    const Vector3D d = -fromPixelToEye(point);
    Vector3D target;
    G3D_Object* root = getRootObject();
    if (!root || !GPicking::Intersection(*root, w, d, target))
    {
        // Empty sky: the point of the ray at the object's depth.
        const Vector3D v = getWorldDir();
        double t = ((object->location() - w) & v) / (d & v);
        if (!(t >= 0) || !std::isfinite(t))
            t = 0;
        target = w + d * t;
    }
    object->locate(target, getWorldUp());
}

bool ViewPortSettings::CursorInFirstViewPort(GPoint& pixel)
{
    WorldViewPort* port = WorldViewPort::GetFirst();
    POINT p;
    if (!port || !port->GetSafeHwnd() || !::GetCursorPos(&p) ||
        !::ScreenToClient(port->GetSafeHwnd(), &p))
        return false;
    pixel = GPoint(p.x, p.y);
    return true;
}

int WorldViewPort::getTabletPackets(int, void*)
{
    return 0;
}

namespace
{
/// The tests' pen; the view port is only compared, never reached through.
struct VirtualPen
{
    const WorldViewPort* port = nullptr;
    unsigned short handler = 0;
    double normal = 0, tangential = 0;
};
VirtualPen gVirtualPen;
} // namespace

void VirtualTablet::Set(WorldViewPort* port, unsigned short handler, double normal,
                        double tangential)
{
    if (!port || handler == 0)
        gVirtualPen = VirtualPen();
    else
        gVirtualPen = VirtualPen{port, handler, normal, tangential};
}

bool WorldViewPort::getCurrentTabletPressures(double& normal, double& tangential)
{
    normal = tangential = 0;
    const bool pen = gVirtualPen.port == this;
    m_tablet = pen ? gVirtualPen.handler : 0;
    if (pen)
    {
        normal = gVirtualPen.normal;
        tangential = gVirtualPen.tangential;
    }
    return m_tablet != 0;
}

// --- mouse and keys ---------------------------------------------------------------------------

namespace
{
GPoint ToG(const CPoint& p)
{
    return GPoint(p.x, p.y);
}
} // namespace

BOOL WorldViewPort::OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* handlerInfo)
{
    if (ContextManager* manager = ContextManager::Get())
        if (manager->onCmdMsg(id, code, extra, handlerInfo, this))
            return TRUE;
    return GMRVView::OnCmdMsg(id, code, extra, handlerInfo);
}

BOOL WorldViewPort::OnSetCursor(CWnd* wnd, UINT hitTest, UINT message)
{
    if (hitTest == HTCLIENT && wnd == this)
    {
        CPoint point;
        ::GetCursorPos(&point);
        ScreenToClient(&point);
        if (caption_rect().PtInRect(point))
        {
            ::SetCursor(::LoadCursor(nullptr, IDC_ARROW));
            return TRUE;
        }
        if (ContextManager* manager = ContextManager::Get())
            if (manager->onSetCursor(ToG(point), this))
                return TRUE;
    }
    return GMRVView::OnSetCursor(wnd, hitTest, message);
}

void WorldViewPort::OnLButtonDown(UINT flags, CPoint point)
{
    if (ProcessLButtonDown(flags, point))
        return;
    // Without a tablet context the press goes on at once.
    if (ContextManager* manager = ContextManager::Get())
        manager->onLButtonDown(flags, ToG(point), this);
}

void WorldViewPort::OnLButtonUp(UINT flags, CPoint point)
{
    if (ContextManager* manager = ContextManager::Get())
        manager->onLButtonUp(flags, ToG(point), this);
}

void WorldViewPort::OnLButtonDblClk(UINT flags, CPoint point)
{
    if (ProcessLButtonDblClk(flags, point))
        return;
    if (ContextManager* manager = ContextManager::Get())
        manager->onLButtonDblClk(flags, ToG(point), this);
}

void WorldViewPort::OnRButtonDown(UINT flags, CPoint point)
{
    if (ProcessRButtonDown(flags, point))
        return;
    if (ContextManager* manager = ContextManager::Get())
        manager->onRButtonDown(flags, ToG(point), this);
}

void WorldViewPort::OnRButtonUp(UINT flags, CPoint point)
{
    if (ContextManager* manager = ContextManager::Get())
        manager->onRButtonUp(flags, ToG(point), this);
}

void WorldViewPort::OnRButtonDblClk(UINT flags, CPoint point)
{
    if (ContextManager* manager = ContextManager::Get())
        manager->onRButtonDblClk(flags, ToG(point), this);
}

void WorldViewPort::OnMButtonDown(UINT flags, CPoint point)
{
    if (ContextManager* manager = ContextManager::Get())
        manager->onMButtonDown(flags, ToG(point), this);
}

void WorldViewPort::OnMButtonUp(UINT flags, CPoint point)
{
    if (ContextManager* manager = ContextManager::Get())
        manager->onMButtonUp(flags, ToG(point), this);
}

void WorldViewPort::OnMButtonDblClk(UINT flags, CPoint point)
{
    if (ContextManager* manager = ContextManager::Get())
        manager->onMButtonDblClk(flags, ToG(point), this);
}

void WorldViewPort::OnMouseMove(UINT flags, CPoint point)
{
    if (MouseInCaption())
        return;
    if (ContextManager* manager = ContextManager::Get())
        manager->onMouseMove(flags, ToG(point), this);
}

BOOL WorldViewPort::OnMouseWheel(UINT flags, short delta, CPoint point)
{
    if (!GetSystemMetrics(SM_MOUSEWHEELPRESENT))
        return FALSE;
    // The wheel's point comes in screen coordinates.
    CPoint client = point;
    ScreenToClient(&client);
    if (ContextManager* manager = ContextManager::Get())
        manager->onMouseWheel(flags, delta, ToG(client), this);
    return GMRVView::OnMouseWheel(flags, delta, point);
}

void WorldViewPort::OnKeyDown(UINT key, UINT repeat, UINT flags)
{
    if (rendering_running() && key == VK_ESCAPE)
    {
        cancel_rendering(true);
        return;
    }
    if (ContextManager* manager = ContextManager::Get())
        manager->onKeyDown(key, repeat, flags, this);
}

namespace
{
/// The key with the modifiers now held is one of the accelerators of a
/// frame above `w`: the frame's menu names what it does.
bool IsFrameAccelerator(CWnd* w, const MSG& msg)
{
    if (msg.message != WM_KEYDOWN || msg.wParam > 0xFFFF)
        return false;
    const auto held = [](int key) { return (GetKeyState(key) & 0x8000) != 0; };
    BYTE modifiers = FVIRTKEY;
    if (held(VK_CONTROL))
        modifiers |= FCONTROL;
    if (held(VK_SHIFT))
        modifiers |= FSHIFT;
    if (held(VK_MENU))
        modifiers |= FALT;
    for (CFrameWnd* frame = w ? w->GetParentFrame() : nullptr; frame;
         frame = frame->GetParentFrame())
    {
        HACCEL table = frame->GetDefaultAccelerator();
        const int count = table ? CopyAcceleratorTableA(table, nullptr, 0) : 0;
        std::vector<ACCEL> entries(size_t(std::max(count, 0)));
        if (count > 0)
            CopyAcceleratorTableA(table, entries.data(), count);
        for (const ACCEL& a : entries)
            if (a.key == WORD(msg.wParam) &&
                (a.fVirt & (FVIRTKEY | FCONTROL | FSHIFT | FALT)) == modifiers)
                return true;
    }
    return false;
}
} // namespace

BOOL WorldViewPort::PreTranslateMessage(MSG* msg)
{
    if (msg && (msg->message == WM_KEYDOWN || msg->message == WM_SYSKEYDOWN) &&
        !IsFrameAccelerator(this, *msg))
        if (ContextManager* manager = ContextManager::Get())
            if (manager->processShortcut(unsigned(msg->wParam), unsigned(msg->lParam), 2, this))
                return TRUE;
    return GMRVView::PreTranslateMessage(msg);
}

DROPEFFECT WorldViewPort::OnDragEnter(COleDataObject* data, DWORD keyState, CPoint point)
{
    return OnDragOver(data, keyState, point);
}

DROPEFFECT WorldViewPort::OnDragOver(COleDataObject* data, DWORD keyState, CPoint point)
{
    ContextManager* manager = ContextManager::Get();
    return manager ? DROPEFFECT(manager->onDragOver(data, unsigned(keyState), ToG(point), this))
                   : DROPEFFECT_NONE;
}

BOOL WorldViewPort::OnDrop(COleDataObject* data, DROPEFFECT effect, CPoint point)
{
    ContextManager* manager = ContextManager::Get();
    if (!manager)
        return FALSE;
    manager->onDrop(data, unsigned(effect), ToG(point), this);
    return TRUE;
}

void WorldViewPort::OnDragLeave()
{
    if (ContextManager* manager = ContextManager::Get())
        manager->onDragLeave(this);
}

bool WorldViewPort::put_mouse_info(const GPoint& screenPoint)
{
    if (G3D_Object::GetDragger())
        return true;
    if (ViewPortSettings::RenderingRunning())
        return false;
    CPoint p(screenPoint.x, screenPoint.y);
    if (GetSafeHwnd())
        ScreenToClient(&p);
    const GPoint pixel(p.x, p.y);
    const int type = get_type();
    const Vector3D n = (type == WVP_Front || type == WVP_Back)   ? Vector3D(0, 1, 0)
                       : (type == WVP_Left || type == WVP_Right) ? Vector3D(1, 0, 0)
                                                                 : Vector3D(0, 0, 1);
    const Vector3D w = pixelToWorld(pixel);
    const Vector3D d = -fromPixelToEye(pixel);
    const double dn = d & n;
    const Vector3D onPlane =
        std::fabs(dn) < 1e-12 ? w + d.normalized() * 100000.0 : w + d * (-(w & n) / dn);
    MsgBox::PutVectorInfo(onPlane);
    const double s = GSUSInfo::GetViewScale();
    const Z_Buffer* z = get_depth_buffer();
    if (z && pixel.x >= 0 && pixel.y >= 0 && pixel.x < z->get_width() && pixel.y < z->get_height())
        MsgBox::PutVectorInfo(
            Vector3D(pixel.x / s, pixel.y / s, z->GetDepth(pixel.x, pixel.y) / s));
    else
        MsgBox::PutVectorInfo(w / s);
    return true;
}
