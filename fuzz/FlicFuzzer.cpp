// FLI and FLC movies: every frame decoded (at most a few dozen), read
// whole or chunk by chunk as the first byte says.
#include "base/pstream.h"
#include "image/FlicPlayer.h"
#include "image/PixelMap.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    impstream s(data + 1, long(size - 1));
    FlicPlayer player(s, data[0] & 1, 0);
    if (player.get_state() != 0)
        return 0;
    PixelMap image(8, 8, AbstractImage::RGB);
    for (int n = 0; n < 40; ++n)
    {
        if (player.get_next_frame() < 0)
            break;
        if (n == 1)
            player.copy_current_frame(image);
    }
    if (player.get_state() == 0)
        player.go_start();
    return 0;
}
