// Renders nothing: claims the frames of a job one by one as a rendering
// computer does and notes each finished frame in a file of its own.
//   scene3d_job_claimer JOB OUT        claim and finish until none is free
//   scene3d_job_claimer JOB OUT hold   claim one frame, note it, then wait
// A further word "fcntl" makes it lock the job with record locks.
#include "platform/filelocks.h"
#include "platform/kernel.h"
#include "scene3d/document/JobFile.h"

#include <cstdio>
#include <cstring>

int main(int argc, char** argv)
{
    if (argc < 3)
        return 2;
    bool hold = false;
    for (int i = 3; i < argc; ++i)
        if (std::strcmp(argv[i], "hold") == 0)
            hold = true;
        else if (std::strcmp(argv[i], "fcntl") == 0)
            MrvSetFileLockKind(MRV_FILE_LOCKS_FCNTL);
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
