// LightWaveClient: the module's link client, its type tables, its slots,
// its connection and the settings it connects with.
#include "hostlink/lightwave/LightWaveLink.h"

#include "platform/registry.h"
#include "platform/settings.h"

#include <algorithm>
#include <filesystem>
#include <fstream>

namespace lwlink
{
namespace
{
// Holds the client's side of the link: reading its settings, translating item kinds to the link's
// object types, passing scene queries on as requests, and joining or leaving a session. Settings
// come from an ini file that is created with defaults when absent, and each value missing there
// keeps its default. Connecting uses those settings and tries to attach before it creates a
// session. TypeOf depends on FillTypeTables having run.
constexpr const char* kSettingsFile = "LightWaveLink.ini";
constexpr const char* kSettingsSection = "connection";
// Room for 255 characters and the closing zero; a longer value is cut.
constexpr DWORD kSettingSize = 256;

std::filesystem::path SettingsPath()
{
    char folder[MAX_PATH] = {};
    MrvGetSettingsFolder(folder, sizeof folder);
    return std::filesystem::path(folder) / kSettingsFile;
}

/// Made empty, closed to others, and only then given the password.
void WriteDefaults(const std::filesystem::path& file, const ConnectionSettings& defaults)
{
    // Failure to make the folder is not tested here, as opening the file then fails. The
    // permissions call sets `error` anew, so the test after it concerns the permissions alone.
    std::error_code error;
    std::filesystem::create_directories(file.parent_path(), error);
    std::ofstream out(file);
    if (!out)
        return;
    std::filesystem::permissions(
        file, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write,
        std::filesystem::perm_options::replace, error);
    // The file stays behind empty in this case. Later reads find it, write nothing into it and use
    // the defaults for all keys.
    if (error)
        return;
    // The keys must match those that ReadConnectionSettings asks for. The render timeout and pause
    // are not written, so they keep their defaults until someone adds them.
    out << "[" << kSettingsSection << "]\nsession=" << defaults.session
        << "\npassword=" << defaults.password << "\nuid=" << defaults.uid
        << "\nserver=" << defaults.server << "\nport=" << defaults.port << "\n";
}

std::string Setting(const char* key, const std::string& byDefault, const std::string& file)
{
    char value[kSettingSize] = {};
    GetPrivateProfileStringA(kSettingsSection, key, byDefault.c_str(), value, kSettingSize,
                             file.c_str());
    return value;
}
} // namespace

ConnectionSettings ReadConnectionSettings()
{
    ConnectionSettings settings;
    const std::filesystem::path path = SettingsPath();
    std::error_code error;
    if (!std::filesystem::exists(path, error))
        WriteDefaults(path, settings);
    const std::string file = path.string();
    settings.session = Setting("session", settings.session, file);
    settings.password = Setting("password", settings.password, file);
    settings.uid = Setting("uid", settings.uid, file);
    settings.server = Setting("server", settings.server, file);
    settings.port =
        int(GetPrivateProfileIntA(kSettingsSection, "port", settings.port, file.c_str()));
    constexpr int kMillisecondsPerSecond = 1000;
    // The file gives seconds while the setting is in milliseconds, so the default is divided here
    // and the result multiplied below. An entry of 5 becomes 5000, and 0 or less becomes 1000.
    const int seconds =
        int(GetPrivateProfileIntA(kSettingsSection, "render_timeout",
                                  settings.renderTimeoutMs / kMillisecondsPerSecond, file.c_str()));
    settings.renderTimeoutMs = std::max(seconds, 1) * kMillisecondsPerSecond;
    // Already in milliseconds; zero is allowed and means no pause, and negative entries are raised
    // to it.
    settings.renderPauseMs =
        std::max(0, int(GetPrivateProfileIntA(kSettingsSection, "render_pause_ms",
                                              settings.renderPauseMs, file.c_str())));
    return settings;
}

LightWaveClient::~LightWaveClient()
{
    kindToType.clear();
    typeToKind.clear();
}

std::string LightWaveClient::ClientName() const
{
    return Module().clientName;
}

// The two tables are not mirror images. Both camera kinds lead to kCamera, which leads back only
// to the one with subtype 0, and kBoundingBox appears only in typeToKind.
void LightWaveClient::FillTypeTables()
{
    kindToType = {
        {{kLWCamera, 0}, comm::kCamera},       {{kLWCamera, 1}, comm::kCamera},
        {{kLWLight, 1}, comm::kOmniLight},     {{kLWLight, 2}, comm::kSpotlight},
        {{kLWLight, 0}, comm::kParallelLight}, {{kLWObject, 0}, comm::kMesh},
        {{5, 0}, comm::kNullObject},
    };
    typeToKind = {
        {comm::kCamera, {kLWCamera, 0}},   {comm::kOmniLight, {kLWLight, 1}},
        {comm::kSpotlight, {kLWLight, 2}}, {comm::kParallelLight, {kLWLight, 0}},
        {comm::kMesh, {kLWObject, 0}},     {comm::kBoundingBox, {4, 0}},
        {comm::kNullObject, {5, 0}},
    };
}

std::int32_t LightWaveClient::TypeOf(const ItemKind& kind) const
{
    const auto found = kindToType.find(kind);
    // A kind without an entry is an expected case and gives kUndefinedObject; before the tables
    // are filled that is the answer for every kind.
    return found == kindToType.end() ? comm::kUndefinedObject : found->second;
}

bool LightWaveClient::OnGetObjectList(comm::CSceneObjectNode& root)
{
    return RunRequest(12, [&](PendingRequest& p) { p.output = &root; });
}

bool LightWaveClient::OnGetObject(const comm::CNameList& names, comm::CSceneObjectNode& node,
                                  bool includeChildren, std::int32_t firstFrame,
                                  std::int32_t lastFrame)
{
    // The frame range travels inside the node, so it has to be set before the request runs.
    node.firstFrame = firstFrame;
    node.lastFrame = lastFrame;
    return RunRequest(15,
                      [&](PendingRequest& p)
                      {
                          // Names and node are passed as pointers and must outlive the request;
                          // both belong to the caller, who waits for this call.
                          p.objectArgument = &names;
                          p.objectFlag = includeChildren;
                          p.output = &node;
                          p.item = 0;
                      });
}

bool LightWaveClient::ConnectToServer()
{
    if (settings.uid.empty())
    {
        ShowError("Empty UIDs are not allowed");
        return false;
    }
    // A link that is already up is kept, so a repeated call goes straight to the attach.
    if (!link.State().connected)
    {
        try
        {
            link.Connect(settings.server, settings.port);
        }
        catch (const hostlink::CSockException&)
        {
            // The attach and the session fail on it and say so.
        }
    }
    // Attaching comes first because the session may already exist. The first client to arrive
    // fails here, creates the session and attaches at the second try; a later one with the same
    // session and password attaches at once.
    if (!link.AttachClient(settings.session, settings.password, settings.uid))
    {
        if (!link.CreateSession(settings.session, settings.password))
        {
            ShowError("Session creation failed");
            return false;
        }
        if (!link.AttachClient(settings.session, settings.password, settings.uid))
        {
            ShowError("Weird server error");
            return false;
        }
    }
    // The client reads notifications from its connect on.
    return link.Reading();
}

bool LightWaveClient::LogoutFromServer()
{
    // The detach needs the open link, so it comes before the disconnect. If it fails, the link
    // stays connected and the call can be repeated.
    if (!link.DetachClient())
    {
        ShowError("Logout failed");
        return false;
    }
    link.Disconnect();
    return true;
}
} // namespace lwlink
