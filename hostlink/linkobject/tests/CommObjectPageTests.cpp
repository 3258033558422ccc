// The link object's page driven by button messages with the server module
// of this process, and the link object's creation from the creation menu's
// creator and its item in the scene tree.
#include "hostlink/linkobject/CommObject.h"
#include "hostlink/linkobject/LinkCreation.h"
#include "hostlink/linkobject/LinkPage.h"
#include "hostlink/linkobject/LinkResource.h"
#include "hostlink/server/CommServerModule.h"
#include "hostlink/server/tests/LinkTestSupport.h"

#include "app/commands/tests/CommandTestScene.h"
#include "app/editor/GEditorHandler.h"
#include "app/shell/CMrv20App.h"
#include "gui/dialogs/MsgBox.h"
#include "platform/program/MessageBoxAnswer.h"
#include "platform/program/ScreenComparison.h"
#include "platform/program/TestSupport.h"
#include "platform/settings.h"
#include "scene3d/selection/ObjectSelector.h"

#include <filesystem>

namespace
{
struct LinkPageScene : commandtest::SceneFixture
{
    LinkPageScene() { CommServerModule::SetSettings(linktest::TestSettings()); }
    ~LinkPageScene() override
    {
        CCommMRV::Disconnect();
        if (page)
            page->DestroyWindow();
        delete page;
        delete handler;
        CommServerModule::StopModule();
        for (long i = doc->getCount(); i-- > 0;)
            if (auto* link = dynamic_cast<CommObject*>(doc->at(i)))
            {
                doc->remove(link);
                GStreamable::Destroy(static_cast<G3D_Object*>(link));
            }
    }
    static bool StartServer()
    {
        return CommServerModule::StartModule() &&
               mrvtest::WaitUntil([] { return CommServerModule::ServerStarted(); });
    }
    /// The page of the link object as the property editor makes it.
    void ShowPage(CommObject* link)
    {
        handler = GEditorHandler::CreateEditorHandlerFor(link);
        ASSERT_NE(dynamic_cast<CommObjectHandler*>(handler), nullptr);
        handler->set_object(link);
        page = handler->get_editor(main);
        ASSERT_NE(page, nullptr);
        handler->set_data(*page);
    }
    /// The page of a new link object whose server is to listen on the port.
    void ShowPageServingOn(int port)
    {
        hostlink::CServerSettings settings = linktest::TestSettings();
        settings.port = port;
        CommServerModule::SetSettings(settings);
        auto* link = new CommObject;
        doc->insert(link);
        ShowPage(link);
    }
    /// A link object whose page logged into the session.
    void LogIn()
    {
        auto* link = new CommObject;
        doc->insert(link);
        ASSERT_TRUE(StartServer());
        ShowPage(link);
        Click(IDC_COMM_CONNECT);
        ASSERT_EQ(Row(), "01100");
    }
    /// Start Server UI with the companion folder; the stand-in LinkUI
    /// there records what it got in its file "record", and when `busy`
    /// never becomes idle.
    void StartUI(const mrvtest::ScratchFolder& folder, bool busy)
    {
        CMrv20App::SetCompanionFolder(folder.path().c_str());
        setenv("MRV_STANDIN_RECORD", folder.file("record").c_str(), 1);
        setenv("MRV_LINK_PORT", std::to_string(CommServerModule::Port()).c_str(), 1);
        if (busy)
            setenv("MRV_STANDIN_BUSY", "1", 1);
        Click(IDC_COMM_START_UI);
        CMrv20App::SetCompanionFolder("");
        unsetenv("MRV_STANDIN_RECORD");
        unsetenv("MRV_LINK_PORT");
        unsetenv("MRV_STANDIN_BUSY");
    }
    void Click(int id)
    {
        SendMessageA(page->GetSafeHwnd(), WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
                     LPARAM(page->GetDlgItem(id)->GetSafeHwnd()));
    }
    /// The enabled states of Connect, Disconnect, Start Server UI, Start
    /// Server and Stop Server.
    std::string Row() const
    {
        std::string row;
        for (int id : {IDC_COMM_CONNECT, IDC_COMM_DISCONNECT, IDC_COMM_START_UI,
                       IDC_COMM_START_SERVER, IDC_COMM_STOP_SERVER})
            row += page->GetDlgItem(id)->IsWindowEnabled() ? '1' : '0';
        return row;
    }
    std::vector<CommObject*> Links() const
    {
        std::vector<CommObject*> links;
        for (long i = 0; i < doc->getCount(); ++i)
            if (auto* link = dynamic_cast<CommObject*>(doc->at(i)))
                links.push_back(link);
        return links;
    }

    GEditorHandler* handler = nullptr;
    PEPage* page = nullptr;
};

TEST_F(LinkPageScene, TheButtonsConnectDisconnectAndStartAndStopTheServer)
{
    mrvtest::MessageBoxAnswer boxes;
    auto* link = new CommObject;
    doc->insert(link);
    ASSERT_TRUE(StartServer());
    ShowPage(link);
    EXPECT_EQ(Row(), "10001");

    // No session yet: it is made, and the application attaches.
    Click(IDC_COMM_CONNECT);
    EXPECT_TRUE(CCommMRV::State().attachedAsClient);
    EXPECT_EQ(CCommMRV::State().session, comm::kApplicationSessionName);
    EXPECT_EQ(Row(), "01100");
    handler->set_data(*page);
    EXPECT_EQ(Row(), "01100");

    // Attached, the server is not stopped.
    page->GetDlgItem(IDC_COMM_STOP_SERVER)->EnableWindow(TRUE);
    Click(IDC_COMM_STOP_SERVER);
    ASSERT_EQ(boxes.texts().size(), 1u);
    EXPECT_EQ(boxes.texts()[0], "There is at least one application attached to the Server.\n"
                                "Cannot stop the Server. Disconnect all clients first.");
    EXPECT_TRUE(CommServerModule::ServerStarted());

    Click(IDC_COMM_DISCONNECT);
    EXPECT_FALSE(CCommMRV::State().connected);
    EXPECT_EQ(Row(), "10001");
    Click(IDC_COMM_STOP_SERVER);
    EXPECT_FALSE(CommServerModule::ServerStarted());
    EXPECT_EQ(Row(), "00010");

    // The server stopped: the connection fails and says so.
    page->GetDlgItem(IDC_COMM_CONNECT)->EnableWindow(TRUE);
    Click(IDC_COMM_CONNECT);
    ASSERT_EQ(boxes.texts().size(), 2u);
    EXPECT_EQ(boxes.texts()[1], "Connection failed");
    EXPECT_FALSE(CCommMRV::State().attachedAsClient);

    Click(IDC_COMM_START_SERVER);
    EXPECT_TRUE(mrvtest::WaitUntil([] { return CommServerModule::ServerStarted(); }));
    EXPECT_EQ(Row(), "10001");
    // The password is the user's setting, made once.
    EXPECT_EQ(linkobject::SessionPassword(), linkobject::SessionPassword());
    EXPECT_GE(linkobject::SessionPassword().size(), 16u);
}

/// The page's status line.
std::string StatusLine()
{
    return MsgBox::GetStatusInfo(MsgBox::InformationLine).c_str();
}

TEST_F(LinkPageScene, APortHeldByAnotherUsersProgramIsSaidAndGetsNoPassword)
{
    std::string user;
    if (!mrvtest::RunCommand("id -u", &user) || user != "0\n")
        GTEST_SKIP() << "only root can make a process of another user";
    mrvtest::MessageBoxAnswer boxes;
    const int port = linktest::FreePort();
    auto stranger = linktest::StartRawPeer(port, "listening");
    ASSERT_EQ(stranger->ReadLine(), "listening");
    ShowPageServingOn(port);
    EXPECT_EQ(Row(), "10010");

    // The server cannot listen: Start Server stays, and says why.
    Click(IDC_COMM_START_SERVER);
    char registry[MAX_PATH] = {};
    MrvGetSettingsFile(registry, sizeof registry);
    const std::string cannot = "The link server could not listen on port " + std::to_string(port) +
                               ": another program uses it. Choose another port under \"Port\" in "
                               "the section \"Host link\" of the settings (" +
                               registry + ").";
    ASSERT_EQ(boxes.texts().size(), 1u);
    EXPECT_EQ(boxes.texts()[0], cannot);
    EXPECT_EQ(StatusLine(), cannot);
    EXPECT_FALSE(CommServerModule::ServerStarted());
    EXPECT_EQ(Row(), "10010");

    // Connect meets the other program: nothing goes to it.
    Click(IDC_COMM_CONNECT);
    ASSERT_EQ(boxes.texts().size(), 2u);
    EXPECT_EQ(boxes.texts()[1], "Connection failed");
    EXPECT_EQ(StatusLine(), "Another program of user nobody holds port " + std::to_string(port) +
                                "; the password was not sent.");
    EXPECT_FALSE(CCommMRV::State().connected);
    EXPECT_EQ(stranger->Finish(), "listening\ngot 0\n");

    // The port free again, the server starts and the application logs in.
    Click(IDC_COMM_START_SERVER);
    EXPECT_TRUE(CommServerModule::ServerStarted());
    EXPECT_EQ(StatusLine(), "The link server listens on port " + std::to_string(port));
    EXPECT_EQ(Row(), "10001");
    Click(IDC_COMM_CONNECT);
    EXPECT_EQ(Row(), "01100");
    EXPECT_EQ(boxes.texts().size(), 2u);
}

TEST_F(LinkPageScene, ASilentProgramOnThePortHoldsTheWindowNoLongerThanItsDeadline)
{
    mrvtest::MessageBoxAnswer boxes;
    int port = 0;
    const SOCKET silent = hostlink::ListenOnLoopback(port, 4);
    ShowPageServingOn(port);
    const auto start = std::chrono::steady_clock::now();
    Click(IDC_COMM_CONNECT);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(8));
    ASSERT_EQ(boxes.texts().size(), 1u);
    EXPECT_EQ(boxes.texts()[0], "Connection failed");
    EXPECT_EQ(StatusLine(),
              "The link server on port " + std::to_string(port) + " did not answer within 5 s.");
    closesocket(silent);
}

TEST_F(LinkPageScene, ARefusedConnectIsFollowedByAGoodOneOnANewConnection)
{
    mrvtest::MessageBoxAnswer boxes;
    hostlink::CServerSettings settings = linktest::TestSettings();
    settings.attachDeadline = 300;
    CommServerModule::SetSettings(settings);
    ASSERT_TRUE(StartServer());
    // Another program made the session with another password.
    linktest::Peer other(CommServerModule::Port());
    ASSERT_TRUE(other.link.CreateSession(comm::kApplicationSessionName, "Other99"));
    ASSERT_TRUE(other.link.AttachClient(comm::kApplicationSessionName, "Other99", "lw"));
    auto* link = new CommObject;
    doc->insert(link);
    ShowPage(link);
    Click(IDC_COMM_CONNECT);
    ASSERT_EQ(boxes.texts().size(), 1u);
    EXPECT_EQ(boxes.texts()[0], "Connection failed");
    EXPECT_EQ(StatusLine(), "The session \"session\" refused the application: Invalid password.");
    EXPECT_EQ(Row(), "10001");
    // Long enough for the server to have let the refused connection go.
    const auto refused = std::chrono::steady_clock::now();
    ASSERT_TRUE(mrvtest::WaitUntil(
        [&] { return std::chrono::steady_clock::now() - refused > std::chrono::seconds(1); }));

    // With the right password the next Connect logs in.
    page->SetDlgItemText(IDC_COMM_PASSWORD, "Other99");
    Click(IDC_COMM_CHANGE_PASSWORD);
    Click(IDC_COMM_CONNECT);
    EXPECT_EQ(Row(), "01100");
    EXPECT_TRUE(CCommMRV::State().attachedAsClient);
    EXPECT_EQ(boxes.texts().size(), 1u);
    EXPECT_EQ(StatusLine(),
              "Connected to the link server on port " + std::to_string(CommServerModule::Port()));
}

TEST_F(LinkPageScene, ThePageShowsTheSessionAndItsPasswordWhichTheUserChangesWhileLoggedOut)
{
    mrvtest::MessageBoxAnswer boxes;
    auto* link = new CommObject;
    doc->insert(link);
    ASSERT_TRUE(StartServer());
    ShowPage(link);
    auto text = [&](int id)
    {
        CString t;
        page->GetDlgItemText(id, t);
        return std::string(LPCSTR(t));
    };
    CWnd* field = page->GetDlgItem(IDC_COMM_PASSWORD);
    auto hidden = [&] { return field->SendMessage(EM_GETPASSWORDCHAR, 0, 0); };
    EXPECT_EQ(text(IDC_COMM_SESSION_NAME), "session");
    EXPECT_EQ(text(IDC_COMM_PASSWORD), linkobject::SessionPassword());
    // Behind dots, then in the clear with "Show", and behind dots again.
    EXPECT_EQ(hidden(), 0xB7);
    for (UINT check : {BST_CHECKED, BST_UNCHECKED})
    {
        page->CheckDlgButton(IDC_COMM_SHOW_PASSWORD, check);
        Click(IDC_COMM_SHOW_PASSWORD);
        EXPECT_EQ(hidden(), check == BST_CHECKED ? 0 : 0xB7);
    }

    // An empty password is refused; one typed becomes the session's, kept
    // in the settings, which only their owner reads.
    page->SetDlgItemText(IDC_COMM_PASSWORD, "");
    Click(IDC_COMM_CHANGE_PASSWORD);
    ASSERT_EQ(boxes.texts().size(), 1u);
    EXPECT_EQ(boxes.texts()[0], "The session password may not be empty.");
    EXPECT_EQ(text(IDC_COMM_PASSWORD), linkobject::SessionPassword());
    page->SetDlgItemText(IDC_COMM_PASSWORD, "Kestrel42");
    Click(IDC_COMM_CHANGE_PASSWORD);
    EXPECT_EQ(linkobject::SessionPassword(), "Kestrel42");
    // The file of the settings folder that keeps it is its owner's alone.
    const std::filesystem::path folder =
        std::filesystem::path(std::getenv("MRV_REGISTRY_FILE")).parent_path();
    int keeping = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        if (mrvtest::ReadText(entry.path().string()).find("Kestrel42") != std::string::npos)
        {
            ++keeping;
            EXPECT_EQ(entry.status().permissions() & std::filesystem::perms::all,
                      std::filesystem::perms::owner_read | std::filesystem::perms::owner_write)
                << entry.path();
        }
    EXPECT_EQ(keeping, 1);

    // Logged in with it: a host attaches with it, and it stays as it is.
    Click(IDC_COMM_CONNECT);
    ASSERT_EQ(Row(), "01100");
    linktest::Peer host(CommServerModule::Port());
    EXPECT_TRUE(host.link.AttachClient(comm::kApplicationSessionName, "Kestrel42", "lw"));
    EXPECT_FALSE(page->GetDlgItem(IDC_COMM_CHANGE_PASSWORD)->IsWindowEnabled());
    EXPECT_TRUE(field->GetStyle() & ES_READONLY);
    Click(IDC_COMM_DISCONNECT);
    EXPECT_TRUE(page->GetDlgItem(IDC_COMM_CHANGE_PASSWORD)->IsWindowEnabled());
    EXPECT_EQ(boxes.texts().size(), 1u);
}

TEST_F(LinkPageScene, ThePasswordFieldDrawsTheWholePasswordBehindDotsAndInTheClear)
{
    auto* link = new CommObject;
    doc->insert(link);
    ShowPage(link);
    main->ShowWindow(SW_SHOW);
    page->ShowWindow(SW_SHOW);
    CWnd* field = page->GetDlgItem(IDC_COMM_PASSWORD);
    // What the field draws of a text.
    auto drawn = [&](const std::string& text)
    {
        field->SetWindowText(text.c_str());
        mrvtest::XwdImage shot;
        EXPECT_TRUE(mrvtest::CaptureWindowPixels(field->GetSafeHwnd(), &shot));
        return shot.pixels;
    };
    // Something is drawn at all.
    EXPECT_NE(drawn("W"), drawn(""));
    // The widest of the passwords the page makes: its alphabet's widest
    // letter, as many times as a password has characters.
    const std::string widest(16, 'W');
    for (UINT check : {BST_UNCHECKED, BST_CHECKED})
    {
        page->CheckDlgButton(IDC_COMM_SHOW_PASSWORD, check);
        Click(IDC_COMM_SHOW_PASSWORD);
        const std::vector<std::uint32_t> whole = drawn(widest);
        // The last character shows: the text without it is drawn otherwise.
        EXPECT_TRUE(whole != drawn(widest.substr(0, widest.size() - 1))) << check;
        // And the first: the field does not scroll it away.
        if (check == BST_CHECKED)
            EXPECT_TRUE(whole != drawn("I" + widest.substr(1)));
    }
}

TEST_F(LinkPageScene, StartServerUIGivesLinkUIThePasswordOnItsInputOnly)
{
    mrvtest::MessageBoxAnswer boxes;
    mrvtest::ScratchFolder folder;
    LogIn();

    // No LinkUI in the companion folder.
    StartUI(folder, false);
    ASSERT_EQ(boxes.texts().size(), 1u);
    EXPECT_EQ(boxes.texts()[0], "LinkUI not found.");

    std::filesystem::create_symlink(MRV_STANDIN_LINKUI, folder.file("LinkUI"));
    StartUI(folder, false);
    // Idle in time: no box.
    EXPECT_EQ(boxes.texts().size(), 1u);
    const std::string password = linkobject::SessionPassword();
    const std::string record = folder.file("record");
    ASSERT_TRUE(mrvtest::WaitUntil(
        [&] { return mrvtest::ReadText(record).find("attached") != std::string::npos; }));
    EXPECT_EQ(mrvtest::ReadText(record),
              "arguments session 127.0.0.1\ninput " + password + "\nattached\n");
}

TEST_F(LinkPageScene, ALinkUIThatIsNotIdleInTimeIsReportedAlthoughItRuns)
{
    mrvtest::MessageBoxAnswer boxes;
    mrvtest::ScratchFolder folder;
    LogIn();
    std::filesystem::create_symlink(MRV_STANDIN_LINKUI, folder.file("LinkUI"));
    // A short limit stands for the 35 s.
    constexpr DWORD kShortWait = 200;
    const DWORD wait = CommObjectPage::SetLinkUIWait(kShortWait);
    StartUI(folder, true);
    CommObjectPage::SetLinkUIWait(wait);
    ASSERT_EQ(boxes.texts().size(), 1u);
    EXPECT_EQ(boxes.texts()[0], "LinkUI not found.");
    // It runs all the same: it attached as the session's UI.
    const std::string record = folder.file("record");
    EXPECT_TRUE(mrvtest::WaitUntil(
        [&] { return mrvtest::ReadText(record).find("attached") != std::string::npos; }))
        << mrvtest::ReadText(record);
}

TEST_F(LinkPageScene, OneLinkObjectPerSceneAndNoDeletionWhileTheServerRuns)
{
    mrvtest::MessageBoxAnswer boxes;
    GRTTIObject* built = GMetaClass::BuildByName("CommObjectCreator");
    auto* creator = built ? g_cast<G3D_Creator>(built) : nullptr;
    ASSERT_NE(creator, nullptr);
    GString menu;
    creator->menu_name(menu);
    EXPECT_STREQ(menu.c_str(), "Communication Object");
    EXPECT_EQ(creator->getObjectType(), 8);

    creator->create_it();
    ASSERT_EQ(Links().size(), 1u);
    EXPECT_STREQ(Links()[0]->get_label(), "Lodestar Liaison");
    creator->create_it();
    EXPECT_EQ(Links().size(), 1u);
    ASSERT_EQ(boxes.texts().size(), 1u);
    EXPECT_EQ(boxes.texts()[0], "Lodestar Liaison already exists");

    // The item of the scene tree.
    CommObject* link = Links()[0];
    const GMetaClass* item = ObjectSelector::ItemRegistry().select(&CommObject::gMetaClass_);
    ASSERT_EQ(item, &CommObjectSelectorItem::gMetaClass_);
    CommObjectSelectorItem tree;
    ASSERT_TRUE(StartServer());
    EXPECT_FALSE(tree.isEnableDelete());
    EXPECT_FALSE(tree.isEnableDuplicate());
    ASSERT_TRUE(CommServerModule::StopModule());
    EXPECT_TRUE(tree.isEnableDelete());

    // Deleted, the entry makes a new one.
    doc->remove(link);
    GStreamable::Destroy(static_cast<G3D_Object*>(link));
    creator->create_it();
    EXPECT_EQ(Links().size(), 1u);

    // The seven commands that create nothing.
    const long count = doc->getCount();
    for (const char* name :
         {"CreateCommMeshCommand", "CreateCommBBoxObjectCommand", "CreateCommTargetCameraCommand",
          "CreateCommFreeCameraCommand", "CreateCommParallelLightCommand",
          "CreateCommPointLightCommand", "CreateCommSpotLightCommand"})
    {
        auto* command = g_cast<CreateObjectCommand>(GMetaClass::BuildByName(name));
        ASSERT_NE(command, nullptr) << name;
        EXPECT_FALSE(command->Do()) << name;
        EXPECT_EQ(doc->getCount(), count) << name;
    }
    built->getMetaClass()->destroyObject(built);
}
TEST(CreateCommObjectCommand, ItsTextsHelpAndIconAreTheModules)
{
    CreateCommObjectCommand command;
    EXPECT_EQ(command.GetHelpID(), 40001u);
    for (auto text :
         {&CreateCommObjectCommand::ai_tooltip, &CreateCommObjectCommand::ai_menuitem,
          &CreateCommObjectCommand::ai_statusbar, &CreateCommObjectCommand::ai_description})
        EXPECT_STREQ((command.*text)(nullptr, false), "Lodestar Liaison");
    // A text given is kept until a reload.
    EXPECT_STREQ(command.ai_menuitem("Other", false), "Other");
    EXPECT_STREQ(command.ai_menuitem(nullptr, false), "Other");
    EXPECT_STREQ(command.ai_menuitem(nullptr, true), "Lodestar Liaison");

    HICON icon = command.ai_icon(20, 20, 0, true);
    ASSERT_NE(icon, nullptr);
    ICONINFO info{};
    ASSERT_TRUE(GetIconInfo(icon, &info));
    BITMAP bitmap{};
    ASSERT_TRUE(info.hbmColor && GetObjectA(info.hbmColor, sizeof bitmap, &bitmap));
    EXPECT_EQ(bitmap.bmWidth, 20);
    EXPECT_EQ(bitmap.bmHeight, 20);
    // Pixels of CreateCommObject.pix: the two links of the chain.
    const struct
    {
        int x, y;
        COLORREF colour;
    } pixels[] = {{4, 4, RGB(0x40, 0x70, 0xC0)},
                  {13, 9, RGB(0x40, 0xA0, 0x70)},
                  {4, 3, RGB(0x20, 0x30, 0x50)}};
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, info.hbmColor);
    for (const auto& p : pixels)
        EXPECT_EQ(GetPixel(dc, p.x, p.y), p.colour) << p.x << " " << p.y;
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(info.hbmColor);
    DeleteObject(info.hbmMask);
}
} // namespace
