// The tests of `morvane -job` on projects they write: a camera marked for
// rendering whose pictures go to BMP files, a registry file of settings
// lines, and the job run headless by a copy of the program.
#pragma once

#include "image/BMPReaderWriter.h"
#include "platform/program/TestSupport.h"
#include "scene3d/cameras/Camera.h"
#include "scene3d/cameras/CameraOutputFormat.h"

#include <string>

namespace jobtest
{
/// A camera at `place` looking at `target`, marked for rendering, its
/// pictures of `width` x `height` going to `folder`/shot<frame>.bmp.
inline Camera* BmpCamera(const std::string& folder, const Vector3D& place, const Vector3D& target,
                         int width, int height)
{
    auto* camera = new Camera(place, target, 0, 0.9f, 0.1f, width, height);
    CameraOutputFormatList outputs;
    auto* output = new CameraOutputFormat(new BMPReaderWriter);
    output->set_filename(GFile(folder.c_str(), "shot.bmp"), false);
    outputs.insert(output);
    camera->set_output_formats(outputs);
    camera->set_output_overwrite(true);
    return camera;
}

/// A registry file of the program's settings: `lines` below the section
/// `section` of its key.
inline void WriteSettings(const std::string& path, const std::string& section,
                          const std::string& lines)
{
    mrvtest::WriteText(path, "; Morvane registry\n\n[HKEY_CURRENT_USER\\software\\Velmark\\Morvane "
                             "4\\" +
                                 section + "]\n" + lines);
}

/// What a job run said on its standard error, and its exit status.
struct Run
{
    DWORD code = 99;
    std::string err;
};

/// `program -job job` headless, with the registry file `registry`, the
/// temporary folder `folder` and the libraries of `libraries`; `env` adds
/// more ("NAME=value ").
inline Run RunJob(const std::string& program, const std::string& job, const std::string& folder,
                  const std::string& registry, const std::string& libraries,
                  const std::string& env = std::string())
{
    Run run;
    const std::string err = job + ".err";
    EXPECT_TRUE(mrvtest::RunProgram("sh -c \"" + env + "MRV_HEADLESS=1 TMPDIR='" + folder +
                                        "' MRV_REGISTRY_FILE='" + registry + "' LD_LIBRARY_PATH='" +
                                        libraries + "' '" + program + "' -job '" + job + "' 2>'" +
                                        err + "'\"",
                                    nullptr, &run.code));
    run.err = mrvtest::ReadText(err);
    return run;
}
} // namespace jobtest
