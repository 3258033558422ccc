// What a view frame shows (a standard projection, a camera, the library,
// nothing), with the pop-up menu that chooses it.
#pragma once

#include "math/ViewportRecords.h"
#include "platform/mfc/afxwin.h"

class GFrameViewType
{
public:
    enum Kind
    {
        Projection = 0,
        CameraView,
        Library,
        Duplicate,
        SavePicture,
        LoadPicture,
        Empty
    };
    /// Sent to the owner with the object's address after a choice.
    static constexpr UINT kChangedMessage = 1337;

    explicit GFrameViewType(CWnd* owner);
    virtual ~GFrameViewType();
    GFrameViewType(const GFrameViewType&) = delete;
    /// Kind, projection type, camera and caption; not owner or menu.
    GFrameViewType& operator=(const GFrameViewType& other);

    CWnd* GetOwner() const { return m_owner; }
    void SetOwner(CWnd* owner) { m_owner = owner; }
    const CString& GetString() const { return m_caption; }
    int kind() const { return m_kind; }
    int projection_type() const { return m_type; }
    void set(int kind, int type)
    {
        m_kind = kind;
        m_type = type;
    }
    ProjectorInfo& camera_info() { return m_camera; }

    /// Tracks the menu at a screen point; a choice goes to OnMenuCmd.
    void CallPopUpMenu(CPoint point);
    virtual int OnMenuCmd(unsigned id);
    /// Kind 1 takes `text`; the others their name by kind and type.
    virtual void UpdateString(const CString& text);
    /// Fills the menu with the nine choices.
    virtual CMenu& GetPopPopUpMenu();

private:
    int m_kind = Projection;
    int m_type = 4;
    ProjectorInfo m_camera;
    CString m_caption;
    CWnd* m_owner;
    CMenu m_menu;
    int m_cameraCount = 0;
};
