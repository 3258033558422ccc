// Render job files: whatever a job file holds, reading it ends with an
// answer, a status read without taking the job agrees with it and can be
// listed, a damaged file is never written over, and what a read keeps
// saves and reads back as itself, its failures too.
#include "base/Check.h"
#include "fuzz/FuzzSupport.h"

#include "platform/program/MessageBoxAnswer.h"
#include "platform/windows_ui.h"
#include "scene3d/document/JobFile.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

namespace
{
int g_answer = IDNO;
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const mrvtest::MessageBoxAnswer answer([](const mrvtest::MessageBoxSeen&)
                                                  { return g_answer; },
                                                  mrvtest::MessageBoxAnswer::Kept::Nothing);
    // The first byte chooses the answer to a syntax question.
    g_answer = size > 0 && (data[0] & 1) ? IDYES : IDNO;
    const std::string path = fuzz::ScratchFolder() + "/render.job";
    fuzz::WriteWholeFile(path, data, size);
    JobFile status;
    const bool listed = status.read(path.c_str());
    // A job that reads has a status.
    MRV_CHECK(!listed || !status.status_text(nullptr, 1798686729).isEmpty());
    JobFile job;
    // A present file opens.
    MRV_CHECK(job.open(path.c_str(), false));
    const bool read = job.load();
    // The status read and the job's own read agree.
    if (listed)
    {
        MRV_CHECK(read);
        MRV_CHECK_EQ(job.get_frames_number(), status.get_frames_number());
    }
    // A damaged file is never written over, whatever the answer.
    if (job.get_error_line() > 0)
    {
        job.get_frame();
        MRV_CHECK(!job.save());
        job.close();
        std::ifstream in(path, std::ios::binary);
        const std::string left((std::istreambuf_iterator<char>(in)),
                               std::istreambuf_iterator<char>());
        MRV_CHECK(left == std::string(reinterpret_cast<const char*>(data), size));
        return 0;
    }
    if (read)
    {
        const long taken = job.get_frame();
        if (taken != JobFile::NoFrame && (size & 2))
            job.fail_frame(taken, "a failure\twith\na reason");
        const JobFile kept(job);
        if (!job.save())
            return 0;
        g_answer = IDNO;
        // A name with a double quote in it cannot be written back quoted.
        const bool quoted =
            std::string(kept.get_desktop_file().c_str()).find('"') != std::string::npos;
        // A saved job reads back, with its failures.
        MRV_CHECK(job.load());
        MRV_CHECK_EQ(job.get_error_line(), 0);
        MRV_CHECK_EQ(job.get_frames_number(), kept.get_frames_number());
        MRV_CHECK(quoted || job.get_desktop_file() == kept.get_desktop_file());
        for (size_t i = 0; i < kept.get_frames().size(); ++i)
            MRV_CHECK_EQ(job.get_frames()[i].failures, kept.get_frames()[i].failures);
    }
    job.close();
    return 0;
}
