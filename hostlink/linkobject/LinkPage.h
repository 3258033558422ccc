// The link object's property page: connect the application to the link
// server and log into the session "session", disconnect, and start or stop
// the server of the module HostLinkServer. The connection settings are the
// module's; the password is the user's setting, made at random on first
// use, which the page shows behind dots (or in the clear with "Show") and
// lets the user change while the application is not logged in.
#pragma once

#include "app/editor/GEditorHandler.h"
#include "app/editor/PEPage.h"

#include <string>

extern HINSTANCE g_hHostLinkObject;

namespace linkobject
{
/// The session password of the user's settings; the first call makes a
/// random one and keeps it there.
std::string SessionPassword();
/// Keeps a password the user chose; false for an empty one.
bool SetSessionPassword(const std::string& password);
constexpr const char* kServerHost = "127.0.0.1";
} // namespace linkobject

class CommObjectPage : public PEPage
{
    DECLARE_MESSAGE_MAP()

public:
    explicit CommObjectPage(CWnd* parent);

    /// The button states of a page shown: logged in or not.
    void show_state();
    void OnConnect();
    void OnDisconnect();
    void OnStartUI();
    void OnStartServer();
    void OnStopServer();
    /// "Show": the password in the clear, or behind dots.
    void OnShowPassword();
    /// "Change": the password typed becomes the session's.
    void OnChangePassword();
    /// How long Start Server UI waits for LinkUI to be idle: 35 s unless
    /// set otherwise. Answers the wait it replaces.
    static DWORD SetLinkUIWait(DWORD milliseconds);

private:
    /// The states of the five buttons; a negative value leaves one as it is.
    void set_buttons(int connect, int disconnect, int ui, int start, int stop);
    /// The session's name and password; the password is changed only
    /// while the application is not logged in.
    void show_session(bool loggedIn);
};

class CommObjectHandler : public GEditorHandler
{
public:
    PEPage* get_editor(CWnd* parent) override;
    /// True for the link page of a link object, and the base's answer.
    int get_data(PEPage& page) override;
    /// The button rows of a page shown, then the base's.
    void set_data(PEPage& page) override;
    G_DECLARE_META()
};
