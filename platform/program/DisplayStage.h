// What a display test sets up before it starts its program: the tools it
// needs, an X screen of its own and a scratch folder where the program keeps
// its temporary files and its registry; and the taking of the X screen once
// the program has shown what it drew.
#pragma once

#include "platform/program/ScreenComparison.h"
#include "platform/program/ScriptedApp.h"
#include "platform/program/TestSupport.h"
#include "platform/program/XvfbSession.h"
#include "platform/program/XwdImage.h"

#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

namespace mrvtest
{
/// The X screen most display tests show their program on.
constexpr const char* kDisplayScreen = "1280x1024x24";

/// What a display test needs of its stage.
struct DisplayNeeds
{
    const char* screen = kDisplayScreen;
    std::vector<const char*> tools{"xwd"};
    /// The stored demo names the JPEG writer, so it needs the codec.
    bool storedDemo = false;
    const char* prefix = "mrv-test-";
};

class DisplayStage
{
public:
    explicit DisplayStage(const DisplayNeeds& needs = {}) : m_folder(needs.prefix)
    {
        for (const char* tool : needs.tools)
            if (!HaveTool(tool))
            {
                skip = std::string(tool) + " is not installed";
                return;
            }
        if (needs.storedDemo && ReadBytes(InProgramFolder("Jpegcodec.mxi")).empty())
        {
            skip = "no JPEG codec: the stored demo names its writer";
            return;
        }
        if (m_folder.path().empty())
        {
            skip = "no scratch folder";
            return;
        }
        m_x.emplace(needs.screen);
        skip = m_x->skip;
    }

    /// Why the test cannot run here; empty when it can.
    std::string skip;

    const XServer& x() const { return *m_x; }
    const std::string& folder() const { return m_folder.path(); }
    std::string file(const std::string& name) const { return m_folder.file(name); }

    /// A program's environment on this stage: its temporary folder and its
    /// registry here, then `extra`.
    std::vector<std::string> env(std::initializer_list<std::string> extra = {}) const
    {
        std::vector<std::string> all{"TMPDIR=" + folder(), "MRV_REGISTRY_FILE=" + file("registry")};
        all.insert(all.end(), extra.begin(), extra.end());
        return all;
    }

private:
    ScratchFolder m_folder;
    std::optional<XServer> m_x;
};

/// Waits until the program has said "SHOWN" (and, with `view`, announced
/// where its view lies), then takes the X screen into `dump`; true when all
/// went well.
inline bool TakeWhenShown(ScriptedApp& app, const DisplayStage& stage, const std::string& dump,
                          XwdImage* screen, RECT* view = nullptr)
{
    return app.waitFor("SHOWN\n") && (!view || ParseAnnouncedView(app.said(), view)) &&
           TakeXScreen(stage.x(), dump, screen);
}

/// A rectangle as the "WxH+X+Y" crop of KeepScreenshot.
inline std::string CropOf(const RECT& r)
{
    return std::to_string(r.right - r.left) + "x" + std::to_string(r.bottom - r.top) + "+" +
           std::to_string(r.left) + "+" + std::to_string(r.top);
}
} // namespace mrvtest
