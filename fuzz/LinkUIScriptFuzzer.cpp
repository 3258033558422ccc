// LinkUI's scripts: each line of the input run as a script of its own over
// a session that is not open, so that every command's words are read and
// checked before its request fails; the answer is one line and the status.
#include "base/Check.h"
#include "tools/linkui/session/LinkScript.h"
#include "tools/linkui/session/LinkSession.h"

#include <cstdlib>
#include <sstream>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static linkui::LinkSession session;
    std::istringstream lines(std::string(reinterpret_cast<const char*>(data), size));
    for (std::string line; std::getline(lines, line);)
    {
        std::istringstream script(line);
        std::ostringstream out;
        const int status = linkui::RunScript(session, script, out);
        const std::string said = out.str();
        const std::string last = "status " + std::to_string(status) + "\n";
        // Every script ends with its status.
        MRV_CHECK_GE(said.size(), last.size());
        MRV_CHECK_EQ(said.substr(said.size() - last.size()), last);
    }
    return 0;
}
