// The application's depth image of the render tests and of mixpeer: a
// blue ground 50 units before the eye over the left half of the frame,
// nothing over the right half.
#pragma once

#include "hostlink/mix/ImageStreams.h"
#include "hostlink/mix/MixCodes.h"

#include <memory>

namespace mixpeer
{
constexpr float kGroundDepth = -50.0f;
/// The depth of a pixel where the application has nothing.
constexpr float kNothing = -1.0e30f;

/// The image in the mapping the application renders into; null when it
/// cannot be made.
/// Without `ground` the application has nothing anywhere.
inline std::unique_ptr<mix::ZBF_ImageStream>
GroundImage(int width, int height, mix::ZBuffer_Info& described, bool ground = true)
{
    mix::Image_Info info;
    info.m_Width = width;
    info.m_Height = height;
    info.m_MappingName = mix::CopyOf(mix::kRenderStreamName);
    mix::FillApplicationValues(info);
    auto image = std::make_unique<mix::ZBF_ImageStream>(info, mix::FileMapStream::CreateShared);
    if (image->Create() != 0 || !image->WriteFileHeader() || !image->WriteInfoHeader())
        return nullptr;
    for (int y = 0; y < height; ++y)
    {
        image->SeekToPixel(0, y);
        for (int x = 0; x < width; ++x)
            image->WriteRecord(ground && x < width / 2 ? mix::ZBF_Pixel{kGroundDepth, 0, 0, 255, 0}
                                                       : mix::ZBF_Pixel{kNothing, 0, 0, 0, 255});
    }
    described.m_Info = info;
    return image;
}
} // namespace mixpeer
