// Shared helpers of the GUI framework tests.
#pragma once

#include <string>
#include <vector>

namespace guitest
{
/// The folder of this test process's registry and ini files (made at
/// start-up; MRV_REGISTRY_FILE points into it).
const std::string& ConfigFolder();
/// Runs this test program again with a filter and extra environment;
/// returns its exit status (0 when the child's tests passed).
int RunChild(const std::string& filter, const std::vector<std::string>& env);
/// Pumps the calling thread's queue until it is empty.
void Pump();
} // namespace guitest
