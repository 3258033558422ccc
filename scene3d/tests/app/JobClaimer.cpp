// Renders nothing: claims the frames of a job one by one as a rendering
// computer does and notes each finished frame in a file of its own.
//   scene3d_job_claimer JOB OUT        claim and finish until none is free
//   scene3d_job_claimer JOB OUT hold   claim one frame, note it, then wait
//   scene3d_job_claimer JOB OUT keep   the same, renewing the claim meanwhile
// A further word "fcntl" makes it lock the job with record locks;
// "timeout=SECONDS" sets the claim timeout (and so how often it renews).
#include "platform/filelocks.h"
#include "platform/kernel.h"
#include "scene3d/document/JobClaimKeeper.h"
#include "scene3d/document/JobFile.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

int main(int argc, char** argv)
{
    if (argc < 3)
        return 2;
    bool hold = false, keep = false;
    for (int i = 3; i < argc; ++i)
        if (std::strcmp(argv[i], "hold") == 0)
            hold = true;
        else if (std::strcmp(argv[i], "keep") == 0)
            hold = keep = true;
        else if (std::strcmp(argv[i], "fcntl") == 0)
            MrvSetFileLockKind(MRV_FILE_LOCKS_FCNTL);
        else if (std::strncmp(argv[i], "timeout=", 8) == 0)
            JobFile::SetClaimTimeoutSeconds(std::atoll(argv[i] + 8));
    std::FILE* out = std::fopen(argv[2], "w");
    if (!out)
        return 2;
    for (;;)
    {
        JobFile job;
        if (!job.open(argv[1], false) || !job.load())
            return 3;
        long frame = job.get_frame();
        if (frame == JobFile::NoFrame)
            break;
        if (!job.save())
            return 4;
        job.close();
        if (hold)
        {
            std::unique_ptr<JobClaimKeeper> keeper;
            if (keep)
                keeper = std::make_unique<JobClaimKeeper>(GFile(argv[1]), frame);
            std::fprintf(out, "%ld\n", frame);
            std::fclose(out);
            for (;;)
                Sleep(1000);
        }
        if (!job.open(argv[1], false) || !job.load())
            return 5;
        job.delete_frame(frame);
        if (!job.save())
            return 6;
        job.close();
        std::fprintf(out, "%ld\n", frame);
        std::fflush(out);
    }
    std::fclose(out);
    return 0;
}
