// `morvane -job` on a project holding a carrier whose script is not
// trusted: refused with status 2 and its line, the frames left free; with
// "AllowInJobs" set it renders and names the carrier it ran.
#include "app/shell/CMRVScene.h"
#include "base/pstream.h"
#include "image/BMPReaderWriter.h"
#include "platform/kernel.h"
#include "platform/program/TestSupport.h"
#include "scene3d/SimpleObjects.h"
#include "scene3d/cameras/Camera.h"
#include "scene3d/cameras/CameraOutputFormat.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace
{
std::string JobFileText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream all;
    all << in.rdbuf();
    return all.str();
}

/// A project of a script carrier and a camera marked for rendering.
void WriteCarrierProject(const std::string& path, const std::string& folder)
{
    const GMetaClass* carrierClass = GMetaClass::FindByName("GsTestCarrier");
    ASSERT_NE(carrierClass, nullptr);
    CMRVScene scene;
    auto* carrier = g_cast<G3D_Object>(carrierClass->buildObject());
    ASSERT_NE(carrier, nullptr);
    carrier->set_label("Fence maker");
    scene.insert(carrier);
    auto* camera = new Camera(Vector3D(-20, -20, 10), Vector3D(2, 2, 2), 0, 0.9f, 0.1f, 64, 48);
    CameraOutputFormatList outputs;
    auto* output = new CameraOutputFormat(new BMPReaderWriter);
    output->set_filename(GFile(folder.c_str(), "shot.bmp"), false);
    outputs.insert(output);
    camera->set_output_formats(outputs);
    camera->set_output_overwrite(true);
    scene.insert(camera);
    ofpstream os(path.c_str(), IO_Write | IO_Create);
    scene.save_desktop(os);
}

struct JobRun
{
    DWORD code = 99;
    std::string err;
};

JobRun RunJob(const std::string& bin, const std::string& job, const std::string& registry)
{
    JobRun run;
    const std::string err = job + ".err";
    const std::string line = "sh -c \"MRV_REGISTRY_FILE='" + registry + "' LD_LIBRARY_PATH='" +
                             MRV_BIN_DIR + "' '" + bin + "/morvane' -job '" + job + "' 2>'" + err +
                             "'\"";
    EXPECT_TRUE(mrvtest::RunProgram(line, nullptr, &run.code));
    run.err = JobFileText(err);
    return run;
}
} // namespace

TEST(ScriptJobs, AnUntrustedCarrierStopsTheJobUnlessAllowedInJobs)
{
    HMODULE plugin = LoadLibraryA(MRV_GROWSCRIPT_TEST_CARRIER);
    ASSERT_NE(plugin, nullptr);
    mrvtest::ScratchFolder folder("mrv-script-job-");
    namespace fs = std::filesystem;
    const std::string bin = folder.path() + "/bin";
    fs::create_directories(bin);
    fs::copy_file(MRV_MORVANE, bin + "/morvane");
    fs::permissions(bin + "/morvane", fs::perms::owner_all);
    fs::copy_file(MRV_GROWSCRIPT_TEST_CARRIER, bin + "/growscript_test_carrier.mxm");
    WriteCarrierProject(folder.file("carrier.mrv"), folder.path());
    FreeLibrary(plugin);
    const std::string job = folder.file("carrier.job");
    const std::string frames = "\"carrier.mrv\"\n1\t\n";
    std::ofstream(job, std::ios::binary) << frames;

    const JobRun refused = RunJob(bin, job, folder.file("registry"));
    EXPECT_EQ(refused.code, 2u) << refused.err;
    EXPECT_NE(refused.err.find("holds scripts that are not approved: Fence maker"),
              std::string::npos)
        << refused.err;
    EXPECT_EQ(JobFileText(job), frames);
    EXPECT_FALSE(fs::exists(folder.file("shot0001.bmp")) || fs::exists(folder.file("shot.bmp")));

    std::ofstream(folder.file("allowed"), std::ios::binary)
        << "; Morvane registry\n\n[HKEY_CURRENT_USER\\software\\Velmark\\Morvane "
           "4\\Scripts]\n\"AllowInJobs\"=dword:00000001\n";
    const JobRun allowed = RunJob(bin, job, folder.file("allowed"));
    EXPECT_EQ(allowed.code, 0u) << allowed.err;
    EXPECT_NE(allowed.err.find("run because AllowInJobs is set: Fence maker"), std::string::npos)
        << allowed.err;
    EXPECT_NE(JobFileText(job), frames);
}
