// A German locale, whose decimal point is ",", for the whole process while
// it lives: compiled from Debian's sources into a folder of the test
// (`localedef`), set, and the "C" locale put back at its end.
#pragma once

#include "platform/program/TestSupport.h"

#include <clocale>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

namespace mrvtest
{
class GermanLocale
{
public:
    explicit GermanLocale(const ScratchFolder& folder)
    {
        const std::string locales = folder.file("locales");
        std::filesystem::create_directories(locales);
        made = RunCommand("localedef -i de_DE -f UTF-8 " + QuoteArgument(locales + "/de_DE.UTF-8"),
                          &said);
        if (!made)
            return;
        setenv("LOCPATH", locales.c_str(), 1);
        german = std::setlocale(LC_ALL, "de_DE.UTF-8") != nullptr &&
                 std::strcmp(std::localeconv()->decimal_point, ",") == 0;
    }
    ~GermanLocale()
    {
        if (!made)
            return;
        std::setlocale(LC_ALL, "C");
        unsetenv("LOCPATH");
    }
    GermanLocale(const GermanLocale&) = delete;
    GermanLocale& operator=(const GermanLocale&) = delete;

    /// localedef compiled the locale, and what it said.
    bool made = false;
    std::string said;
    /// The locale is set and its decimal point is ",".
    bool german = false;
};
} // namespace mrvtest
