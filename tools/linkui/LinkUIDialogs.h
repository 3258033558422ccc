// LinkUI's small dialogs: the log-in (server host, session, password), the
// client to copy to, the rendering's camera, frame, size and kind, and the
// frame of a key.
#pragma once

#include "gui/dialogs/GDialog.h"
#include "platform/mfc/afxctrl.h"
#include "tools/linkui/session/LinkSession.h"

#include <string>
#include <vector>

/// Tool tips of a dialog's controls: the string of the control's id.
BOOL ControlTip(NMHDR* notice, LRESULT* result, std::string& tip);

/// The log-in: confirmed only when the session opened; a failure is said
/// in a box and the dialog stays.
class LoginDialog : public GDialog
{
    DECLARE_MESSAGE_MAP()
public:
    LoginDialog(linkui::LinkSession& session, CWnd* parent = nullptr);

    CString m_host;
    CString m_session;
    CString m_password;

protected:
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    BOOL OnToolTipText(UINT id, NMHDR* notice, LRESULT* result);

private:
    linkui::LinkSession& m_link;
    std::string m_tip;
};

/// The client that picked objects are copied to.
class CopyDialog : public GDialog
{
public:
    CopyDialog(const std::string& what, std::vector<linkui::SessionClient> targets,
               CWnd* parent = nullptr);
    /// The target chosen, by its place among the targets.
    int m_target = 0;

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;

private:
    std::string m_what;
    std::vector<linkui::SessionClient> m_targets;
    CListBox m_list;
};

/// A camera of a client, as the rendering dialog offers it.
struct CameraChoice
{
    linkui::SessionClient owner;
    linkui::ListedObject camera;
};

class RenderDialog : public GDialog
{
public:
    RenderDialog(std::vector<CameraChoice> cameras, CWnd* parent = nullptr);
    int m_camera = 0;
    int m_frame = 1;
    int m_width = 320;
    int m_height = 240;
    int m_kind = 0; // linkui::RenderKind

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;

private:
    std::vector<CameraChoice> m_cameras;
};

class KeyFrameDialog : public GDialog
{
public:
    KeyFrameDialog(const std::string& what, CWnd* parent = nullptr);
    int m_frame = 1;

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;

private:
    std::string m_what;
};
