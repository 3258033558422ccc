// The kinds of buffer-like objects, answered by get_buffer_format().
#pragma once

enum BufferFormat
{
    BF_FMatrix = 1,
    BF_PixelMap = 2,
    BF_Z_Buffer = 3,
    BF_Pyramidal_Z_Buffer = 4,
    BF_A_Buffer = 5,
};
