// Runs a particle page program (tests/app/ParticlePageApp.h) on an Xvfb
// screen with the node of a handler class current, keeps the page's
// window as a screenshot and answers the texts of its controls by id.
#pragma once

#include "platform/program/DisplayStage.h"
#include "platform/program/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <string>

namespace particlepagedisplay
{
inline std::map<int, std::string> ShowPage(const mrvtest::DisplayStage& stage, const char* program,
                                           const char* handler, const char* screenshot)
{
    std::map<int, std::string> edits;
    RECT window{};
    const std::string dump = stage.file("screen.xwd");
    const mrvtest::ShownRun run = mrvtest::ShowAndClose(stage, {program, handler}, dump);
    EXPECT_TRUE(run.started);
    const bool ready = run.taken && run.report.rect("WINDOW", &window);
    EXPECT_EQ(run.exitCode, 0u) << run.said;
    EXPECT_TRUE(ready) << run.said;
    for (const std::string& edit : run.report.texts("EDIT"))
    {
        int id = 0, used = 0;
        if (std::sscanf(edit.c_str(), "%d %n", &id, &used) == 1 && used > 0)
            edits[id] = edit.substr(size_t(used));
    }
    if (ready)
        EXPECT_TRUE(mrvtest::KeepScreenshot(dump, screenshot, mrvtest::CropOf(window)));
    return edits;
}
} // namespace particlepagedisplay
