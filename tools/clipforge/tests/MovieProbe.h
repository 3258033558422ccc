// What ffprobe says of a movie, for the tests of Clipforge.
#pragma once

#include "platform/program/TestSupport.h"

#include <string>

/// ffprobe's csv of the entries of the movie's video stream ("width,height"),
/// the frames counted.
inline std::string ProbeMovie(const std::string& avi, const char* entries)
{
    using mrvtest::FindTool;
    using mrvtest::QuoteArgument;
    std::string out;
    mrvtest::RunCommand(QuoteArgument(FindTool("ffprobe")) +
                            " -v error -count_frames -select_streams v:0 -show_entries " +
                            QuoteArgument(std::string("stream=") + entries) + " -of csv=p=0 " +
                            QuoteArgument(avi),
                        &out);
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r'))
        out.pop_back();
    return out;
}
