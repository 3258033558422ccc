// The line-script runner and the watchdog that the host drivers share.
#include "hostsdk/common/LineScript.h"
#include "hostsdk/common/Watchdog.h"
#include "platform/program/TestSupport.h"

#include <gtest/gtest.h>

#include <sstream>

namespace
{
// Runs the splitter and the script runner over tables of input and expected result, then lets one
// watchdog expire, disarms another and lets a third end a child process. The callbacks write to
// locals of the test, which are therefore declared before the script or watchdog that uses them.
TEST(LineScript, SplitsWordsAndKeepsQuotedBlanks)
{
    const struct
    {
        const char* line;
        bool split;
        std::vector<std::string> words;
    } cases[] = {
        {"", true, {}},
        {"  add   Light  3 ", true, {"add", "Light", "3"}},
        {"name \"Host link IV\" x", true, {"name", "Host link IV", "x"}},
        {"empty \"\"", true, {"empty", ""}},
        {"cut \"open", false, {}},
        {"tab\tword\r", true, {"tab", "word"}},
    };
    for (const auto& c : cases)
    {
        std::vector<std::string> words;
        EXPECT_EQ(hostsdk::SplitScriptLine(c.line, words), c.split) << c.line;
        // After a failed split the words are not compared: for the line with the open quote the
        // vector still holds "cut".
        if (c.split)
            EXPECT_EQ(words, c.words) << c.line;
    }
}

TEST(LineScript, RunsRegisteredVerbsInOrderAndStopsAtTheFirstLineThatFails)
{
    std::vector<std::string> ran;
    hostsdk::LineScript script;
    script.Register("say",
                    [&](const std::vector<std::string>& words, std::ostream&)
                    {
                        ran.insert(ran.end(), words.begin(), words.end());
                        return true;
                    });
    script.Register("fail",
                    [](const std::vector<std::string>&, std::ostream& errors)
                    {
                        errors << "it failed";
                        return false;
                    });
    const struct
    {
        const char* text;
        int failing;
        std::vector<std::string> ran;
        const char* error;
    } cases[] = {
        {"say a b\n# say hidden\n\nsay c\n", 0, {"a", "b", "c"}, ""},
        {"say a\nfail now\nsay never\n", 2, {"a"}, "it failed at line 2: fail now\n"},
        {"say a\njump\n", 2, {"a"}, "unknown verb \"jump\" at line 2: jump\n"},
        {"say \"a\n", 1, {}, "a quote is not closed at line 1: say \"a\n"},
    };
    for (const auto& c : cases)
    {
        // The "say" verb appends to this same vector, so the words of the case before must go
        // first.
        ran.clear();
        std::istringstream in(c.text);
        std::ostringstream errors;
        EXPECT_EQ(script.Run(in, errors), c.failing) << c.text;
        EXPECT_EQ(ran, c.ran) << c.text;
        EXPECT_EQ(errors.str(), c.error) << c.text;
    }
}

TEST(Watchdog, NamesWhatWasAwaitedWhenItsBoundPassesAndStaysQuietWhenDisarmed)
{
    mrvtest::Latch expired;
    std::string message;
    {
        hostsdk::Watchdog dog("the host's answer", std::chrono::milliseconds(1),
                              [&](const std::string& m)
                              {
                                  message = m;
                                  expired.open();
                              });
        // Leaving the scope would disarm the watchdog, so the test first waits until the callback
        // has set the message.
        ASSERT_TRUE(expired.wait());
    }
    EXPECT_EQ(message, "watchdog: the host's answer did not happen within 1 ms");

    bool barked = false;
    {
        // The scope ends at once, long before the hour; the destructor wakes the thread and joins
        // it, so `barked` is final when it is read.
        hostsdk::Watchdog dog("nothing", std::chrono::hours(1),
                              [&](const std::string&) { barked = true; });
    }
    EXPECT_FALSE(barked);
}

TEST(WatchdogDeathTest, EndsTheProgramWithWhatWasAwaited)
{
    // The statement runs in a child process and its loop never ends by itself, so the exit status
    // and the text on standard error matched here come from the default expiry.
    EXPECT_EXIT(
        {
            hostsdk::Watchdog dog("a stand-in that never answers", std::chrono::milliseconds(1));
            for (;;)
                std::this_thread::yield();
        },
        ::testing::ExitedWithCode(hostsdk::kWatchdogExit),
        "watchdog: a stand-in that never answers did not happen within 1 ms");
}
} // namespace
