/*
 * Carries out the MEL command commObj on settings that outlive each call. An edit call first
 * stores the settings it was given, then either runs the window script or, when no liaison exists,
 * connects one with the stored settings. Starting LinkUI and logging out come after that step and
 * need a liaison. Query calls change nothing and hand back one setting or whether a liaison
 * exists. Failures are shown in Maya and returned as kFailure, and a connection that fails part
 * way destroys the liaison it had made.
 */
#include "hostlink/maya/CommObjCommand.h"

#include "hostlink/client/LinkUIStarter.h"
#include "hostlink/maya/CommMaya.h"
#include "hostsdk/maya/include/MArgParser.h"
#include "hostsdk/maya/include/MGlobal.h"
#include "platform/module.h"
#include "platform/resources.h"

#include <cstdlib>
#include <filesystem>
#include <string>

namespace
{
constexpr int kScriptResource = 103;
constexpr const char* kScriptType = "MEL_Script";

/// The connection settings, kept for the whole Maya process.
struct Settings
{
    std::string session = "session";
    std::string password = CommObjCommand::kDefaultPassword;
    std::string sessionID = "Maya";
    std::string serverPath = "127.0.0.1";
};

// One instance is shared by all calls, so a flag left out of a later command keeps the value an
// earlier one stored.
Settings& TheSettings()
{
    static Settings settings;
    return settings;
}

struct SettingFlag
{
    const char* flag;
    std::string Settings::*value;
};
// Ties each flag to its member, so that storing and querying run over the same table. The long
// names must match those given to newSyntax.
constexpr SettingFlag kSettingFlags[] = {
    {"-session", &Settings::session},
    {"-password", &Settings::password},
    {"-sessionID", &Settings::sessionID},
    {"-serverPath", &Settings::serverPath},
};

// Returns the failure as well as showing it, so a caller can report and leave in one expression.
MStatus Fail(const char* message)
{
    MPxCommand::displayError(message);
    return MStatus::kFailure;
}

// Loads the MEL text from the library's own resources on first use and keeps it for later calls. A
// failed load leaves the string empty, so the next call tries again.
MStatus runLiaisonScript()
{
    static std::string script;
    if (script.empty())
    {
        HMODULE module = MayaLinkModule();
        HRSRC resource = FindResourceA(module, MAKEINTRESOURCE(kScriptResource), kScriptType);
        HGLOBAL loaded = resource ? LoadResource(module, resource) : nullptr;
        const char* text = loaded ? static_cast<const char*>(LockResource(loaded)) : nullptr;
        if (!text)
            return MStatus::kFailure;
        // The resource's size bounds the copy, as resource data need not end in a null; the string
        // then supplies the one executeCommand needs.
        script.assign(text, SizeofResource(module, resource));
    }
    return MGlobal::executeCommand(script.c_str());
}

// Makes the liaison and attaches it to the stored session. Every failure after instance() must
// destroy it, or CCommMaya::exists() would report a liaison that has no session.
MStatus connectLiaison()
{
    const Settings& settings = TheSettings();
    if (settings.session.empty() || settings.password.empty())
        return Fail("Invalid password or session name\n");
    CCommMaya* liaison = CCommMaya::instance();
    bool connected = false;
    // A socket exception leaves connected false, so it takes the same path as a plain refusal.
    try
    {
        connected = liaison->client().Connect(settings.serverPath, hostlink::LinkServerPort());
    }
    catch (const hostlink::CSockException&)
    {
    }
    if (!connected)
    {
        CCommMaya::destroy();
        return Fail("ConnectServer FAILED!!!\n");
    }
    liaison->sessionID = settings.sessionID;
    hostlink::CLinkClient& client = liaison->client();
    // Attaching is tried first so that an existing session is joined. Only when that is refused is
    // the session created, and then the attach is repeated, since creating alone doesn't attach
    // Maya.
    if (!client.AttachClient(settings.session, settings.password, settings.sessionID))
    {
        if (!client.CreateSession(settings.session, settings.password))
        {
            CCommMaya::destroy();
            return Fail("Invalid password or session name\n");
        }
        if (!client.AttachClient(settings.session, settings.password, settings.sessionID))
        {
            CCommMaya::destroy();
            return Fail("Weird server error\n");
        }
    }
    MPxCommand::setResult(MString("Liaison created!\n"));
    MGlobal::displayInfo("Connected successfully\n");
    return MStatus::kSuccess;
}

std::string PluginFolder()
{
    char path[4096] = {};
    const DWORD length = GetModuleFileNameA(MayaLinkModule(), path, sizeof path);
    return std::filesystem::path(std::string(path, length)).parent_path().string();
}

// Reports only the idle and not-idle outcomes by message; any other result of the start returns
// kFailure without one.
MStatus startLinkUI()
{
    const Settings& settings = TheSettings();
    const std::string program = hostlink::LinkUIProgram(PluginFolder());
    switch (hostlink::StartLinkUI(program, settings.session, settings.serverPath, settings.password,
                                  CommObjCommand::kLinkUIWait))
    {
    case hostlink::LinkUIStart::kIdle:
        MPxCommand::setResult(MString("StartUI command executed!\n"));
        return MStatus::kSuccess;
    case hostlink::LinkUIStart::kNotIdle:
        return Fail("StartUI command not executed!\n");
    default:
        return MStatus::kFailure;
    }
}

MStatus logoutLiaison()
{
    // The liaison goes before the script runs, so the window is updated when Maya is already
    // detached.
    CCommMaya::destroy();
    MGlobal::executeCommand("updateCommWindow;");
    MPxCommand::setResult(MString("Liaison successfully destroyed\n"));
    return MStatus::kSuccess;
}
} // namespace

void* CommObjCommand::creator()
{
    return new CommObjCommand();
}

MSyntax CommObjCommand::newSyntax()
{
    MSyntax syntax;
    syntax.addFlag("-s", "-session", MSyntax::kString);
    syntax.addFlag("-p", "-password", MSyntax::kString);
    syntax.addFlag("-ui", "-serverUI");
    syntax.addFlag("-l", "-logout");
    syntax.addFlag("-ie", "-isExists");
    syntax.addFlag("-id", "-sessionID", MSyntax::kString);
    syntax.addFlag("-sp", "-serverPath", MSyntax::kString);
    syntax.addFlag("-sd", "-showDialog", MSyntax::kBoolean);
    syntax.enableQuery(true);
    syntax.enableEdit(false);
    return syntax;
}

// Stores settings, opens the window or connects, then handles the action flags in that order. For
// example, -session "shot" -showDialog false stores "shot", turns window false and so connects at
// once if there is no liaison. With one already there, only the setting changes and the liaison
// keeps its session.
MStatus CommObjCommand::doIt(const MArgList& args)
{
    MStatus status;
    MArgParser parser(newSyntax(), args, &status);
    const bool query = parser.isQuery(&status);
    if (!status)
        return status;
    bool exists = CCommMaya::exists();
    Settings& settings = TheSettings();
    if (query)
    {
        // -query itself is no flag of the command.
        if (parser.numberOfFlagsUsed() > 1)
            return Fail("To many query flags\n");
        // At most one flag has passed the check above, so at most one result is set here.
        for (const SettingFlag& setting : kSettingFlags)
            if (parser.isFlagSet(setting.flag))
                setResult(MString(settings.*setting.value));
    }
    else
    {
        for (const SettingFlag& setting : kSettingFlags)
        {
            MString value;
            if (parser.isFlagSet(setting.flag) && parser.getFlagArgument(setting.flag, 0, value))
                settings.*setting.value = value.str();
        }
        // The dialog is the default for an edit call; -serverUI and -logout suppress it, whatever
        // -showDialog says.
        bool window = !parser.isFlagSet("-serverUI") && !parser.isFlagSet("-logout");
        bool show = window;
        if (window && parser.isFlagSet("-showDialog") &&
            parser.getFlagArgument("-showDialog", 0, show))
            window = show;
        if (window)
            status = runLiaisonScript();
        else if (!exists)
        {
            status = connectLiaison();
            // Read again because the checks below must see the liaison just made: -serverUI can
            // connect and start LinkUI in one call.
            exists = CCommMaya::exists();
        }
        if (!status)
            return status;
    }
    if (parser.isFlagSet("-serverUI"))
        return query || !exists ? Fail("Invalid using of flag -serverUI\n") : startLinkUI();
    if (parser.isFlagSet("-logout"))
        return query || !exists ? Fail("Invalid using of flag -logout\n") : logoutLiaison();
    if (parser.isFlagSet("-isExists"))
    {
        if (!query)
            return Fail("Invalid using of flag -isExists\n");
        setResult(exists);
    }
    return MStatus::kSuccess;
}
