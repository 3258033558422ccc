// The log sources of the application's side of the 3ds Max link.
#pragma once

#include "hostlink/mix/MixLog.h"

inline constexpr const char* kLogInterface = "External modules/MIX/MrvMax/MrvMaxInterface";
inline constexpr const char* kLogWindow = "External modules/MIX/MrvMax/GMainThreadCommunicaionWnd";

#define MAXLINK_LOG MIX_LOG
