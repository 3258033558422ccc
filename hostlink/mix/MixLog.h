// The link's log lines go to the program's log under the source names of
// the link's files.
#pragma once

#include "base/CLog.h"

namespace mix
{
inline constexpr const char* kLogMix = "External modules/MIX/CommonFiles/mix";
inline constexpr const char* kLogObjects = "External modules/MIX/CommonFiles/mixobjects";
inline constexpr const char* kLogFileMap = "External modules/MIX/CommonFiles/FILEMAP";
} // namespace mix

#define MIX_LOG(source, ...)                                                                       \
    do                                                                                             \
    {                                                                                              \
        if (CLog::getEnabled() && CLog::setFileName(source, __LINE__))                             \
            CLog::output(__VA_ARGS__);                                                             \
    } while (0)
