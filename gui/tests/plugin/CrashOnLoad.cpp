// A plug-in of the loader tests whose static initialiser faults: loading it
// ends the process that loads it.
#include <csignal>

namespace
{
const bool kFaulted = []
{
    std::raise(SIGSEGV);
    return true;
}();
} // namespace
