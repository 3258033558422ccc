// Test programs whose windows stay off the screen: including this sets the
// program headless before its first test runs.
#pragma once

#include "platform/windows_ui.h"

namespace mrvtest
{
inline const bool kHeadless = []
{
    MrvSetHeadless(TRUE);
    return true;
}();
} // namespace mrvtest
