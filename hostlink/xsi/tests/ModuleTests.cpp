// The module as XSI meets it: its exports, its registration, its server
// objects and their test commands.
#include "hostlink/xsi/tests/XsiTestSupport.h"

#include "hostlink/xsi/XsiLink.h"
#include "hostsdk/xsi/include/xsi_value.h"
#include "platform/module.h"
#include "platform/registry.h"
#include "platform/resources.h"

namespace
{
using xsitest::LoadedXsi;

// The same identifier is spelled as text in kClassKey and again in the registration test, so the
// three must change together.
constexpr CLSID kServerClass = {
    0xDE32AF93, 0x39BC, 0x466A, {0x91, 0xF4, 0xFA, 0x5E, 0x7F, 0x59, 0x4B, 0x6C}};
constexpr const char* kClassKey = "CLSID\\{DE32AF93-39BC-466A-91F4-FA5E7F594B6C}";

// A key that cannot be opened counts as absent, whatever the reason. The handle is closed at once
// so that it does not stay open while the module unregisters.
bool KeyExists(const std::string& key)
{
    HKEY opened = nullptr;
    if (RegOpenKeyExA(HKEY_CLASSES_ROOT, key.c_str(), 0, KEY_READ, &opened) != ERROR_SUCCESS)
        return false;
    RegCloseKey(opened);
    return true;
}

// Reads the key's default value. A missing key and a key without a value both give empty text, so
// the comparisons below fail plainly instead of reading rubbish.
std::string KeyText(const std::string& key)
{
    HKEY opened = nullptr;
    if (RegOpenKeyExA(HKEY_CLASSES_ROOT, key.c_str(), 0, KEY_READ, &opened) != ERROR_SUCCESS)
        return {};
    char text[4096] = {};
    // One byte less than the buffer is offered, so the last zero stays in place and the text is
    // terminated even if the value fills the rest.
    DWORD size = sizeof text - 1, type = 0;
    RegQueryValueExA(opened, nullptr, nullptr, &type, reinterpret_cast<BYTE*>(text), &size);
    RegCloseKey(opened);
    return text;
}

TEST(XsiLinkModule, ItsExportsAnswerItsClassAndRegistrationComesAndGoesWhole)
{
    xsisim::Host host;
    HMODULE module = LoadLibraryA(XSILINK);
    ASSERT_NE(module, nullptr) << MrvGetLoadError();
    auto get = reinterpret_cast<LPFNGETCLASSOBJECT>(GetProcAddress(module, "DllGetClassObject"));
    auto registerIt = reinterpret_cast<HRESULT (*)()>(GetProcAddress(module, "DllRegisterServer"));
    auto unregister =
        reinterpret_cast<HRESULT (*)()>(GetProcAddress(module, "DllUnregisterServer"));
    auto update =
        reinterpret_cast<XSI::CStatus (*)(XSI::CRef&)>(GetProcAddress(module, "XsiLink_Update"));
    // The exports are looked up by name, as a host does it. A null pointer among them would crash
    // the calls below, so the test stops here.
    ASSERT_TRUE(get && registerIt && unregister && update);

    IClassFactory* factory = nullptr;
    EXPECT_EQ(get(kServerClass, IID_IClassFactory, reinterpret_cast<void**>(&factory)), S_OK);
    ASSERT_NE(factory, nullptr);
    factory->Release();
    CLSID other = kServerClass;
    // One bit of the last byte differs, so a class lookup that compared just part of the
    // identifier would be caught.
    other.Data4[7] ^= 1;
    // The pointer starts out non-null to show that a refused request clears it.
    void* none = &other;
    EXPECT_EQ(get(other, IID_IClassFactory, &none), CLASS_E_CLASSNOTAVAILABLE);
    EXPECT_EQ(none, nullptr);

    XSI::CRef anything;
    EXPECT_EQ(update(anything).GetCode(), 0);
    // The type library travels with the module, in the layout its README
    // gives.
    HRSRC library = FindResourceA(module, MAKEINTRESOURCE(1), "TYPELIB");
    ASSERT_NE(library, nullptr);
    const char* text = static_cast<const char*>(LoadResource(module, library));
    ASSERT_NE(text, nullptr);
    // The resource is not taken to end in a zero, so its own size bounds the string. Searching
    // backwards from position 0 makes this a test of the prefix.
    EXPECT_EQ(std::string(text, SizeofResource(module, library)).rfind("MRVTLB 1\n", 0), 0u);

    EXPECT_EQ(registerIt(), S_OK);
    EXPECT_EQ(KeyText("XsiLink.XsiLinkServer\\CLSID"), "{DE32AF93-39BC-466A-91F4-FA5E7F594B6C}");
    EXPECT_EQ(KeyText(std::string(kClassKey) + "\\ProgID"), "XsiLink.XsiLinkServer");
    char path[4096] = {};
    GetModuleFileNameA(module, path, sizeof path);
    // The registered path must be that of the loaded module, since this is the file COM loads for
    // the class.
    EXPECT_EQ(KeyText(std::string(kClassKey) + "\\InprocServer32"), path);
    EXPECT_EQ(unregister(), S_OK);
    EXPECT_FALSE(KeyExists(kClassKey));
    EXPECT_FALSE(KeyExists("XsiLink.XsiLinkServer"));
    FreeLibrary(module);
}

TEST(XsiLinkModule, XsisimRegistersTheServerCreatesItAndCallsItsMethods)
{
    const mrvtest::ScratchFolder scratch("xsisim-script-");
    const std::string script = scratch.file("script.txt");
    // The stream is a temporary and closes at the end of the statement, so the script is complete
    // on disk before the program runs.
    std::ofstream(script) << "register " << XSILINK << "\n"
                          << "create server XsiLink.XsiLinkServer\n"
                          << "call server Test1 abc\n"
                          << "call server IsConnected\n"
                          << "log\n"
                          << "release server\n"
                          << "unload\n"
                          << "unregister " << XSILINK << "\n";
    std::string output;
    // Starting at 1 keeps a run that sets no exit code from passing as a success.
    DWORD code = 1;
    ASSERT_TRUE(mrvtest::RunProgram(std::string(XSISIM) + " " + script, &output, &code));
    EXPECT_EQ(code, 0u) << output;
    // The three lines must follow one another: both calls answer 0, and the log then holds the
    // text of Test1 at level 8.
    EXPECT_NE(output.find("Test1 0\nIsConnected 0\nlog 8 XsiLink::Test1. Parameter = abc\n"),
              std::string::npos)
        << output;
    EXPECT_FALSE(KeyExists("XsiLink.XsiLinkServer"));
}

TEST(XsiLinkModule, ServerObjectsShareOneClientAndTheirTestCommandsLog)
{
    LoadedXsi xsi;
    IDispatch* first = xsi.server();
    IDispatch* second = xsi.server();
    ASSERT_TRUE(first && second);
    EXPECT_EQ(xsi.call(first, "IsConnected"), 0);
    EXPECT_EQ(xsi.call(first, "Test1", {"abc"}), 0);
    EXPECT_TRUE(xsi.logged("XsiLink::Test1. Parameter = abc", 8));
    EXPECT_EQ(xsi.call(second, "Test2", {""}), 0);
    EXPECT_TRUE(xsi.logged("XsiLink::Test2. Parameter = ", 8));
    EXPECT_EQ(xsi.call(second, "Test3", {"x y"}), 0);
    EXPECT_TRUE(xsi.logged("XsiLink::Test3. Parameter = x y", 8));
    // Automation callers that pass the wrong arguments get an error, not a
    // call.
    EXPECT_EQ(xsi.call(first, "Test1"), -1);
    EXPECT_EQ(xsi.call(first, "NoSuchMethod"), -1);
}

TEST(XsiLinkModule, AnEmptyUidIsRefusedButTheSettingsStayForLinkUI)
{
    namespace fs = std::filesystem;
    const mrvtest::ScratchFolder scratch("xsilink-ui-");
    const fs::path folder = scratch.path();
    fs::copy_file(XSILINK, folder / "XsiLink.so");
    fs::create_symlink(STANDIN_LINKUI, folder / "LinkUI");
    const fs::path record = folder / "linkui.record";
    // The variable is set before the module starts LinkUI, because a child process takes its
    // environment at the start.
    setenv("MRV_STANDIN_RECORD", record.string().c_str(), 1);
    LoadedXsi xsi(xsisim::MainWindow::kVisible, "Scene1 - SOFTIMAGE\xAE | XSI\xAE",
                  (folder / "XsiLink.so").string());
    IDispatch* server = xsi.server();
    ASSERT_NE(server, nullptr);
    // LinkUI attaches to a server of its own, as the application's UI.
    auto startLinkUI = [&]
    {
        hostlink::testing::FakeLinkServer ui;
        setenv("MRV_LINK_PORT", std::to_string(ui.Port()).c_str(), 1);
        // ServerUI blocks this thread, so the server accepts on another one. Both results count:
        // the call must report 1 and LinkUI must really attach.
        auto attached =
            std::async(std::launch::async, [&] { return ui.Accept() && ui.ServeRequest(0); });
        const long started = xsi.call(server, "ServerUI");
        return attached.get() && started == 1;
    };
    // Before any Go: the defaults, an empty server path.
    EXPECT_TRUE(startLinkUI());
    EXPECT_EQ(xsitest::FileText(record), "arguments session\ninput tamarisk\nattached\n");

    EXPECT_EQ(xsi.call(server, "Go", {"garden", "secret", "", "127.0.0.1"}), 1);
    EXPECT_TRUE(xsi.logged("Empty UIDs are not allowed", 8));
    EXPECT_EQ(xsi.call(server, "IsConnected"), 0);
    // No line speaks of a connection, so the empty UID is refused before one is tried.
    for (const xsisim::LogLine& line : xsi.host.LogLines())
        EXPECT_EQ(line.text.find("Connection"), std::string::npos) << line.text;
    EXPECT_TRUE(startLinkUI());
    // The refused Go still left its settings behind. Its second argument reaches LinkUI as input
    // and not among the arguments, and the loop below checks that the log does not show it.
    EXPECT_EQ(xsitest::FileText(record), "arguments garden 127.0.0.1\ninput secret\nattached\n");
    for (const xsisim::LogLine& line : xsi.host.LogLines())
        EXPECT_EQ(line.text.find("secret"), std::string::npos) << line.text;
    unsetenv("MRV_LINK_PORT");
    unsetenv("MRV_STANDIN_RECORD");

    // A server path too long for LinkUI's command line is refused whole.
    EXPECT_EQ(xsi.call(server, "Go", {"garden", "secret", "", std::string(600, 'h')}), 1);
    // Here 0 means that LinkUI was not started. Go had kept the 600 characters, and ServerUI
    // refuses them instead of cutting them short.
    EXPECT_EQ(xsi.call(server, "ServerUI"), 0);
}

TEST(XsiLinkModule, ReturnCodesHaveTheirTexts)
{
    // The first code is negative as a signed number and is printed in hexadecimal. 9 and 19 lie
    // just outside the known codes, and 0 has no text of its own.
    const std::pair<std::int32_t, const char*> table[] = {
        {std::int32_t(0x80004005), "COM Error: 80004005"},
        {0, "Weird error (unknown error code)"},
        {9, "Weird error (unknown error code)"},
        {10, "Invalid session name"},
        {13, "Client is already attached"},
        {17, "UID already exists"},
        {18, "Wrong client version"},
        {19, "Weird error (unknown error code)"},
    };
    for (const auto& [code, text] : table)
        EXPECT_STREQ(XsiLink::ReturnCodeText(code), text) << code;
}

TEST(XsiLinkModule, TheModuleStaysWhileAnObjectLivesAndUnloadsAfter)
{
    LoadedXsi xsi;
    IDispatch* server = xsi.server();
    ASSERT_NE(server, nullptr);
    EXPECT_NE(FindWindowA("XsiLinkWindow", "XsiLinkWindow"), nullptr);
    // The host may ask at any time whether the module can go. While the server object lives the
    // module stays, and so does its hidden window.
    xsi.host.FreeUnusedModules();
    EXPECT_NE(GetModuleHandleA(XSILINK), nullptr);
    EXPECT_NE(FindWindowA("XsiLinkWindow", "XsiLinkWindow"), nullptr);
    xsi.release(server);
    xsi.host.FreeUnusedModules();
    EXPECT_EQ(GetModuleHandleA(XSILINK), nullptr);
    // The window has to go with the module, because its window procedure lies in the module's
    // code.
    EXPECT_EQ(FindWindowA("XsiLinkWindow", "XsiLinkWindow"), nullptr);
}
} // namespace
