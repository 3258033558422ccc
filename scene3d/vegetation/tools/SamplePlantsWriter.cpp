// Writes the sample plants' resource files into the folder given (the
// library's scene3d/vegetation/samples): SamplePlant1.bin to 3.
#include "scene3d/vegetation/SamplePlants.h"

#include <cstdio>
#include <fstream>
#include <string>

// Stores each sample plant's bytes as SamplePlant<i + 1>.bin in the folder named by the single
// argument, replacing a file of that name. The first failure ends it with 1 and leaves the files
// written before in place.
int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: %s <folder>\n", argv[0]);
        return 2;
    }
    for (int i = 0; i < SamplePlants::Count; ++i)
    {
        const std::string path =
            std::string(argv[1]) + "/SamplePlant" + std::to_string(i + 1) + ".bin";
        const std::string bytes = SamplePlants::Bytes(i);
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), std::streamsize(bytes.size()));
        // A sample without bytes counts as a failure too.
        if (!out || bytes.empty())
        {
            std::fprintf(stderr, "cannot write %s\n", path.c_str());
            return 1;
        }
    }
    return 0;
}
