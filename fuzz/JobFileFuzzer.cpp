// Render job files: whatever a job file holds, reading it ends with an
// answer, a status read without taking the job agrees with it and can be
// listed, and what a read keeps saves and reads back as itself.
#include "fuzz/FuzzSupport.h"

#include "platform/windows_ui.h"
#include "scene3d/document/JobFile.h"

#include <cstdlib>
#include <string>

namespace
{
int g_answer = IDNO;

int Answer(LPCSTR, LPCSTR, UINT)
{
    return g_answer;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    MrvSetMessageBoxHook(&Answer);
    // The first byte chooses the answer to a syntax question.
    g_answer = size > 0 && (data[0] & 1) ? IDYES : IDNO;
    const std::string path = fuzz::ScratchFolder() + "/render.job";
    fuzz::WriteWholeFile(path, data, size);
    JobFile status;
    const bool listed = status.read(path.c_str());
    if (listed && status.status_text(nullptr, 1798686729).isEmpty())
        std::abort(); // a job that reads has a status
    JobFile job;
    if (!job.open(path.c_str(), false))
        std::abort(); // a present file must open
    const bool read = job.load();
    if (listed && (!read || job.get_frames_number() != status.get_frames_number()))
        std::abort(); // the status read and the job's own read disagree
    if (read)
    {
        job.get_frame();
        const JobFile kept(job);
        if (!job.save())
            return 0;
        g_answer = IDNO;
        // A name with a double quote in it cannot be written back quoted.
        const bool quoted =
            std::string(kept.get_desktop_file().c_str()).find('"') != std::string::npos;
        if (!job.load() || job.get_frames_number() != kept.get_frames_number() ||
            (!quoted && job.get_desktop_file() != kept.get_desktop_file()))
            std::abort(); // a saved job does not read back
    }
    job.close();
    return 0;
}
