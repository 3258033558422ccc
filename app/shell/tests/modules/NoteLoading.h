// Loading a test plug-in appends its name to the file that
// MRV_TEST_MODULES_LOG names.
#pragma once

#include <cstdio>
#include <cstdlib>

namespace
{
struct NoteLoading
{
    NoteLoading()
    {
        if (const char* path = std::getenv("MRV_TEST_MODULES_LOG"))
            if (std::FILE* f = std::fopen(path, "a"))
            {
                std::fprintf(f, "%s\n", MRV_TEST_MODULE_NAME);
                std::fclose(f);
            }
    }
} noteLoading;
} // namespace
