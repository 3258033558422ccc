// CubeEnvironmentIO: names of the six pictures of a cube environment, one
// per face of a box ("name_UP.ext" ... "name_LF.ext"), optionally numbered
// per animation frame ("name_UP0005.ext").
//
// `CubeEnvironmentIO` names the six face pictures ("_UP" … "_LF") and their frame numbers
// ("%s%04ld").
#pragma once

#include "base/GFile.h"

class CubeEnvironmentIO
{
public:
    /// Faces 0 to 5: up, down, front, back, right, left.
    static constexpr int kFaces = 6;
    /// What get_num_of_frame answers for a name without a frame number.
    static constexpr int kNoFrame = -2147483647 - 1;

    /// The face's suffix before the extension; a file with an empty name,
    /// or a face that does not exist, is returned unchanged.
    static GFile file_name_for_face(int face, GFile file);
    /// The frame number after the name ("%s%04ld"), extension kept.
    static GFile file_name_for_frame(int frame, GFile file);
    /// 1 when the file or, failing that, one of its face files exists.
    static int file_exist(GFile& file);
    /// The number in the last four characters of the name, read from the
    /// end ('-' ends it and makes it negative); kNoFrame for names shorter
    /// than 7 characters or other characters there.
    static int get_num_of_frame(const GFile& file);
    /// Without the four characters of a frame number.
    static GFile remove_num_faces(const GFile& file);
    /// The name without its face suffix, extension kept; a name without
    /// one is returned unchanged.
    static GFile base_file_name_toload_faces(GFile file);
    /// Asks the user for a picture to save to (an extension that no codec
    /// writes becomes "bmp"); 0 when cancelled.
    static int file_name_to_save(GFile& file);
};
