/*
 * Holds what a view frame shows as a kind, a projection type and a caption, and lets the user
 * change it through a pop-up menu. CallPopUpMenu rebuilds and tracks the menu, then hands the
 * chosen id to OnMenuCmd. That looks the id up in one table, updates the state and tells the
 * owner, or forwards an id it does not know to the owner as a command.
 */
#include "scene3d/viewports/GFrameViewType.h"

#include "platform/menus.h"
#include "scene3d/module/Scene3DResource.h"

namespace
{
// Serves menu building, command handling and captions alike. Duplicate, save and load are handled
// as commands although kMenuIds does not list them in the menu.
const struct
{
    UINT id;
    int kind;
    int type; // -1: unchanged
    const char* text;
} kChoices[] = {
    {ID_WVP_VIEW_TOP, GFrameViewType::Projection, 4, "Top"},
    {ID_WVP_VIEW_BOTTOM, GFrameViewType::Projection, 5, "Bottom"},
    {ID_WVP_VIEW_FRONT, GFrameViewType::Projection, 0, "Front"},
    {ID_WVP_VIEW_BACK, GFrameViewType::Projection, 1, "Back"},
    {ID_WVP_VIEW_LEFT, GFrameViewType::Projection, 2, "Left"},
    {ID_WVP_VIEW_RIGHT, GFrameViewType::Projection, 3, "Right"},
    {ID_WVP_VIEW_PERSPECTIVE, GFrameViewType::Projection, 7, "Perspective"},
    {ID_PANE_DUPLICATE, GFrameViewType::Duplicate, -1, "Duplicate"},
    {ID_PANE_SAVE_PICTURE, GFrameViewType::SavePicture, -1, "Save Picture..."},
    {ID_PANE_LOAD_PICTURE, GFrameViewType::LoadPicture, -1, "Load Picture..."},
    {ID_PANE_LIBRARY, GFrameViewType::Library, -1, "Library"},
    {ID_PANE_EMPTY, GFrameViewType::Empty, -1, "Empty"},
};
// The menu's entries in order.
const UINT kMenuIds[] = {ID_WVP_VIEW_TOP,         ID_WVP_VIEW_BOTTOM, ID_WVP_VIEW_FRONT,
                         ID_WVP_VIEW_BACK,        ID_WVP_VIEW_LEFT,   ID_WVP_VIEW_RIGHT,
                         ID_WVP_VIEW_PERSPECTIVE, ID_PANE_LIBRARY,    ID_PANE_EMPTY};
// Indexed by projection type, so the order must agree with the type column of kChoices: type 4 is
// "Top" in both. Type 6 has no name and leaves the caption unchanged.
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
    // The menu stays out of the copy because each object destroys its own in the destructor.
    m_kind = other.m_kind;
    m_type = other.m_type;
    m_camera = other.m_camera;
    m_caption = other.m_caption;
    return *this;
}

CMenu& GFrameViewType::GetPopPopUpMenu()
{
    m_cameraCount = 0;
    // Emptied first so that repeated calls do not pile up entries. Deleting position 0 works until
    // the end because the remaining items move up.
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
    // With these flags the choice comes back as the return value and no command message is sent; 0
    // means that nothing was chosen.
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
            // Kind, type and caption are all set before the message goes out, because SendMessage
            // runs the owner's handler at once and it may read them. None of the table's kinds is
            // CameraView, so the text passed here is not used.
            UpdateString(CString());
            if (m_owner)
                m_owner->SendMessage(kChangedMessage, WPARAM(this), 0);
            return 1;
        }
    if (!m_owner)
        return 0;
    // Ids in this range go out as system commands, all others as ordinary commands cut to 16 bits.
    // Either way the result is 1 when the owner's handler returns 0.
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
    // Finds the remaining kinds by their table entry. A kind without an entry keeps the previous
    // caption.
    for (const auto& c : kChoices)
        if (c.kind == m_kind && c.type < 0)
        {
            m_caption = c.text;
            return;
        }
}
