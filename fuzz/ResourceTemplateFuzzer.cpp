// Resource templates as the resource compiler lays them out: dialog and
// menu templates, dialog initialisation data and version blocks, chosen by
// the first byte. A version block's root length is set to the data's size.
#include "platform/resources.h"
#include "platform/version.h"

#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1 || size > 0xFFFF)
        return 0;
    // A copy of its own size, so that every read past it is seen.
    std::vector<uint8_t> bytes(data + 1, data + size);
    const DWORD n = DWORD(bytes.size());
    switch (data[0] & 3)
    {
    case 0:
    {
        MrvDialogTemplate dialog;
        MrvParseDialogTemplate(bytes.data(), n, &dialog);
        break;
    }
    case 1:
    {
        std::vector<MrvMenuItem> menu;
        MrvParseMenuTemplate(bytes.data(), n, &menu);
        break;
    }
    case 2:
    {
        std::vector<MrvDialogInitEntry> entries;
        MrvParseDialogInit(bytes.data(), n, &entries);
        break;
    }
    default:
    {
        if (n < 2)
            return 0;
        bytes[0] = uint8_t(n);
        bytes[1] = uint8_t(n >> 8);
        static const char* const keys[] = {
            "\\", "\\VarFileInfo\\Translation", "\\StringFileInfo\\040904b0\\FileVersion",
            "\\StringFileInfo\\040904E4\\ProductName", "\\StringFileInfo\\040904e4\\CompanyName"};
        for (const char* key : keys)
        {
            LPVOID value = nullptr;
            UINT length = 0;
            if (VerQueryValueA(bytes.data(), key, &value, &length) && value && length)
            {
                // The whole answer can be read.
                std::vector<uint8_t> copy(length);
                std::memcpy(copy.data(), value, length);
            }
        }
        break;
    }
    }
    return 0;
}
