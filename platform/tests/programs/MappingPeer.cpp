// Another process of the same user for the file-mapping tests:
//
//   platform_mapping_peer <mapping name> <offset> <text>
//
// Opens the named mapping, prints the text at its start (up to a zero
// byte), writes <text> and a zero at <offset> and ends with 0; ends with 1
// and the error code when the mapping cannot be opened or mapped.
#include "platform/filemap.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

int main(int argc, char** argv)
{
    if (argc != 4)
        return 2;
    HANDLE mapping = OpenFileMappingA(FILE_MAP_ALL_ACCESS, FALSE, argv[1]);
    if (!mapping)
    {
        std::printf("open failed %lu\n", (unsigned long)GetLastError());
        return 1;
    }
    char* view = static_cast<char*>(MapViewOfFile(mapping, FILE_MAP_ALL_ACCESS, 0, 0, 0));
    if (!view)
    {
        std::printf("view failed %lu\n", (unsigned long)GetLastError());
        return 1;
    }
    std::printf("%s\n", view);
    std::strcpy(view + std::atoi(argv[2]), argv[3]);
    UnmapViewOfFile(view);
    CloseHandle(mapping);
    return 0;
}
