// The plant scripts' process as the fuzz target of their answers has it: it
// says it is ready, takes the first request, answers with the bytes of the
// file that MRV_PLANT_ANSWERS names, whatever they are, and ends when its
// input does.
#include "plugins/Greenfetch/PlantEngine/ScriptProcess.h"

#include <cstdio>
#include <cstdlib>
#include <string>

int main()
{
    const char* path = std::getenv("MRV_PLANT_ANSWERS");
    std::FILE* answers = path ? std::fopen(path, "rb") : nullptr;
    if (!answers)
        return 2;
    const char ready = char(plantscripts::Ready);
    const std::string frame = plantscripts::Frame(&ready, 1);
    std::fwrite(frame.data(), 1, frame.size(), stdout);
    std::fflush(stdout);
    // The request's head, then its bytes.
    unsigned char head[8];
    if (std::fread(head, 1, sizeof head, stdin) != sizeof head)
        return 0;
    const size_t length = size_t(head[4]) | (size_t(head[5]) << 8) | (size_t(head[6]) << 16) |
                          (size_t(head[7]) << 24);
    std::string request(length, '\0');
    if (length && std::fread(request.data(), 1, length, stdin) != length)
        return 0;
    char piece[4096];
    size_t n = 0;
    while ((n = std::fread(piece, 1, sizeof piece, answers)) > 0)
        std::fwrite(piece, 1, n, stdout);
    std::fclose(answers);
    std::fflush(stdout);
    while (std::fread(piece, 1, sizeof piece, stdin) > 0)
    {
    }
    return 0;
}
