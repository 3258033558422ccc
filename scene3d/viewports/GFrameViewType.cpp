#include "scene3d/viewports/GFrameViewType.h"

#include "platform/menus.h"

namespace
{
const struct
{
    UINT id;
    int kind;
    int type; // -1: unchanged
    const char* text;
} kChoices[] = {
    {35083, 0, 4, "Top"},
    {35084, 0, 5, "Bottom"},
    {35085, 0, 0, "Front"},
    {35086, 0, 1, "Back"},
    {35087, 0, 2, "Left"},
    {35088, 0, 3, "Right"},
    {35089, 0, 7, "Perspective"},
    {35090, 3, -1, "Duplicate"},
    {35091, 4, -1, "Save Picture..."},
    {35092, 5, -1, "Load Picture..."},
    {35093, 2, -1, "Library"},
    {35094, 6, -1, "Empty"},
};
// The menu's entries in order.
const UINT kMenuIds[] = {35083, 35084, 35085, 35086, 35087, 35088, 35089, 35093, 35094};
const char* const kTypeNames[] = {"Front", "Back",   "Left",  "Right",
                                  "Top",   "Bottom", nullptr, "Perspective"};
} // namespace

GFrameViewType::GFrameViewType(CWnd* owner) : m_owner(owner)
{
    m_menu.CreatePopupMenu();
}

GFrameViewType::~GFrameViewType()
{
    m_menu.DestroyMenu();
}

GFrameViewType& GFrameViewType::operator=(const GFrameViewType& other)
{
    m_kind = other.m_kind;
    m_type = other.m_type;
    m_camera = other.m_camera;
    m_caption = other.m_caption;
    return *this;
}

CMenu& GFrameViewType::GetPopPopUpMenu()
{
    m_cameraCount = 0;
    while (m_menu.GetMenuItemCount() > 0)
        m_menu.DeleteMenu(0, MF_BYPOSITION);
    for (UINT id : kMenuIds)
        for (const auto& c : kChoices)
            if (c.id == id)
                m_menu.AppendMenu(MF_STRING, id, c.text);
    return m_menu;
}

void GFrameViewType::CallPopUpMenu(CPoint point)
{
    if (!m_owner)
        return;
    CMenu& menu = GetPopPopUpMenu();
    const UINT id = UINT(menu.TrackPopupMenu(TPM_RIGHTBUTTON | TPM_RETURNCMD | TPM_NONOTIFY,
                                             point.x, point.y, m_owner));
    if (id)
        OnMenuCmd(id);
}

int GFrameViewType::OnMenuCmd(unsigned id)
{
    for (const auto& c : kChoices)
        if (c.id == id)
        {
            m_kind = c.kind;
            if (c.type >= 0)
                m_type = c.type;
            UpdateString(CString());
            if (m_owner)
                m_owner->SendMessage(kChangedMessage, WPARAM(this), 0);
            return 1;
        }
    if (!m_owner)
        return 0;
    if (id >= 61440 && id <= 61824)
        return m_owner->SendMessage(WM_SYSCOMMAND, id) == 0;
    return m_owner->SendMessage(WM_COMMAND, id & 0xFFFF) == 0;
}

void GFrameViewType::UpdateString(const CString& text)
{
    if (m_kind == CameraView)
    {
        m_caption = text;
        return;
    }
    if (m_kind == Projection)
    {
        if (m_type >= 0 && m_type < 8 && kTypeNames[m_type])
            m_caption = kTypeNames[m_type];
        return;
    }
    for (const auto& c : kChoices)
        if (c.kind == m_kind && c.type < 0)
        {
            m_caption = c.text;
            return;
        }
}
