// `morvane -job` on a project holding a carrier whose script is not
// trusted, or reads a source that is not: refused with status 2 and its
// line, the frames left free; with "AllowInJobs" set it renders and names
// the carrier it ran.
#include "app/shell/CMRVScene.h"
#include "app/shell/tests/JobRun.h"
#include "base/pstream.h"
#include "gui/application/ScriptConsent.h"
#include "platform/kernel.h"
#include "platform/program/TestSupport.h"
#include "scene3d/SimpleObjects.h"
#include "scene3d/cameras/Camera.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace
{
// A missing file reads as an empty string, so a failed run shows up as a failed comparison with
// the text of the job or of its error output.
std::string JobFileText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream all;
    all << in.rdbuf();
    return all.str();
}

/// A project of a script carrier and a camera marked for rendering.
void WriteCarrierProject(HMODULE plugin, const std::string& path, const std::string& folder,
                         const std::string& text)
{
    // The class is found by name, which needs the plug-in loaded by the caller. The handle stays
    // the caller's and serves here to fetch the setter.
    const GMetaClass* carrierClass = GMetaClass::FindByName("GsTestCarrier");
    ASSERT_NE(carrierClass, nullptr);
    CMRVScene scene;
    auto* carrier = g_cast<G3D_Object>(carrierClass->buildObject());
    ASSERT_NE(carrier, nullptr);
    carrier->set_label("Fence maker");
    using SetScript = void (*)(G3D_Object*, const char*, const char*);
    auto setScript = reinterpret_cast<SetScript>(GetProcAddress(plugin, "GsSetCarrierScript"));
    ASSERT_NE(setScript, nullptr);
    setScript(carrier, text.c_str(), "");
    scene.insert(carrier);
    // The camera gives the job something to render: a small picture of 64 x 48 in the test's
    // folder.
    Camera* camera = jobtest::BmpCamera(folder, Vector3D(-20, -20, 10), Vector3D(2, 2, 2), 64, 48);
    scene.insert(camera);
    // The stream and the scene are destroyed on return, and so before Prepare frees the plug-in
    // that holds the carrier's code.
    ofpstream os(path.c_str(), IO_Write | IO_Create);
    scene.save_desktop(os);
}

struct JobRun
{
    // 99 is neither the 0 nor the 2 that the tests compare with, so a run that never sets the code
    // cannot pass for either result.
    DWORD code = 99;
    std::string err;
};

JobRun RunJob(const std::string& bin, const std::string& job, const std::string& registry)
{
    JobRun run;
    const std::string err = job + ".err";
    // The shell is there to set the two variables for this one command and to send its error
    // output to a file beside the job. The single quotes keep a path with blanks in one piece.
    const std::string line = "sh -c \"MRV_REGISTRY_FILE='" + registry + "' LD_LIBRARY_PATH='" +
                             MRV_BIN_DIR + "' '" + bin + "/morvane' -job '" + job + "' 2>'" + err +
                             "'\"";
    EXPECT_TRUE(mrvtest::RunProgram(line, nullptr, &run.code));
    run.err = JobFileText(err);
    return run;
}

/// A copy of the program with the test carrier and the language engine as
/// its plug-ins, a project of one carrier and a job of frame 1.
class ScriptJobs : public ::testing::Test
{
protected:
    // Each test calls this once and before RunJob. A second call would throw, because copy_file
    // does not replace the program already in bin.
    void Prepare(const std::string& text)
    {
        HMODULE plugin = LoadLibraryA(MRV_GROWSCRIPT_TEST_CARRIER);
        ASSERT_NE(plugin, nullptr);
        namespace fs = std::filesystem;
        fs::create_directories(bin);
        fs::copy_file(MRV_MORVANE, bin + "/morvane");
        fs::permissions(bin + "/morvane", fs::perms::owner_all);
        // The carrier gets a fixed name with the .mxm ending in the copy, whatever its own file is
        // called.
        fs::copy_file(MRV_GROWSCRIPT_TEST_CARRIER, bin + "/growscript_test_carrier.mxm");
        fs::copy_file(std::string(MRV_BIN_DIR) + "/Grammarcore.mxm", bin + "/Grammarcore.mxm");
        WriteCarrierProject(plugin, folder.file("carrier.mrv"), folder.path(), text);
        FreeLibrary(plugin);
        // The job file starts from a known text, which the tests compare with the file after a run
        // to see whether the frame was taken.
        std::ofstream(job, std::ios::binary) << frames;
    }
    /// A settings file of the "Scripts" section's lines.
    std::string Settings(const std::string& name, const std::string& lines)
    {
        // Every call in these tests passes another name, so no run sees the settings of an earlier
        // one.
        std::ofstream(folder.file(name), std::ios::binary)
            << "; Morvane registry\n\n[HKEY_CURRENT_USER\\software\\Velmark\\Morvane "
               "4\\Scripts]\n"
            << lines;
        return folder.file(name);
    }
    void ExpectRefused(const JobRun& refused)
    {
        namespace fs = std::filesystem;
        EXPECT_EQ(refused.code, 2u) << refused.err;
        EXPECT_NE(refused.err.find("holds scripts that are not approved: Fence maker"),
                  std::string::npos)
            << refused.err;
        // A refused job must leave its file byte for byte as Prepare wrote it. The tests whose job
        // renders check the opposite, that the text has changed.
        EXPECT_EQ(JobFileText(job), frames);
        EXPECT_FALSE(fs::exists(folder.file("shot0001.bmp")) ||
                     fs::exists(folder.file("shot.bmp")));
    }

    // Members are set up in the order they are declared, so the folder has to stand before bin and
    // job, which are built from its path.
    mrvtest::ScratchFolder folder{"mrv-script-job-"};
    const std::string bin = folder.path() + "/bin";
    const std::string job = folder.file("carrier.job");
    const std::string frames = "\"carrier.mrv\"\n1\t\n";
};

TEST_F(ScriptJobs, AnUntrustedCarrierStopsTheJobUnlessAllowedInJobs)
{
    Prepare("");
    // A refusal changes neither project nor job, so the same files can be run again below with
    // nothing but the settings different.
    ExpectRefused(RunJob(bin, job, folder.file("registry")));

    const JobRun allowed =
        RunJob(bin, job, Settings("allowed", "\"AllowInJobs\"=dword:00000001\n"));
    EXPECT_EQ(allowed.code, 0u) << allowed.err;
    EXPECT_NE(allowed.err.find("run because AllowInJobs is set: Fence maker"), std::string::npos)
        << allowed.err;
    EXPECT_NE(JobFileText(job), frames);
}

TEST_F(ScriptJobs, ATrustedCarrierThatImportsAnUntrustedSourceStopsTheJob)
{
    const std::string posts = folder.file("posts.l");
    // These bytes, with the line end, are hashed again further down as the trusted source. A
    // change here without the same change there would turn the second run into a refusal.
    std::ofstream(posts, std::ios::binary) << "OBJECT Posts END\n";
    const std::string text = "//TARGET=LS_SCRIPT\nOBJECT Fence\nCONSTRUCTOR\n  IMPORT file = \"" +
                             posts + "\";\nEND\nEND\n";
    Prepare(text);
    const std::string carrier = ScriptConsent::Hash(GString(text));
    // The settings trust the carrier's own text alone. The refusal therefore comes from the file
    // it imports, yet the line still names the carrier.
    ExpectRefused(RunJob(bin, job, Settings("trusted", "\"Trusted\"=sz:\"" + carrier + "\"\n")));
    // With the imported source trusted too, the job renders.
    const std::string both = carrier + " " + ScriptConsent::Hash(GString("OBJECT Posts END\n"));
    // "Trusted" holds several hashes in one value with a blank between them.
    const JobRun ran = RunJob(bin, job, Settings("both", "\"Trusted\"=sz:\"" + both + "\"\n"));
    EXPECT_EQ(ran.code, 0u) << ran.err;
    EXPECT_NE(JobFileText(job), frames);
}
} // namespace
