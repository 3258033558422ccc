// The plant engine: its Python host, its states and its error record.
#include "plugins/Greenfetch/tests/PlantTestSupport.h"

#include "base/AddressPoison.h"
#include "platform/program/TestSupport.h"

#include <gtest/gtest.h>

#ifdef MRV_ADDRESS_POISON
#include <sanitizer/allocator_interface.h>
#endif

#include <thread>

using namespace planttest;

namespace
{
TEST(PlantEngineErrors, CompileFailuresFillTheRecord)
{
    // An empty `type` stands for a failure in which no Python exception was raised: the script ran
    // to its end and the engine's own check of `model` turned it down.
    struct Case
    {
        const char* script;
        const char* type;
        int line;
        const char* text; // of a syntax error
        const char* engineMessage;
        int engineLine;
    };
    // Three kinds of failure: text that does not parse, a script that runs but leaves no usable
    // `model`, and a script that raises. In the first row the open parenthesis stands on the
    // second line, hence 2; in the last row the `raise` is on the second line, and `text` stays
    // empty because there is no syntax error to quote.
    const Case cases[] = {
        {"x = 1\nmodel = (1 +\n", "SyntaxError", 2, "model = (1 +", "", 637},
        {"print 'x'\n", "SyntaxError", 1, "print 'x'", "", 637},
        {"model = 5\n", "", 0, "", "Variable \"model\" is not a subclass of PE.Group", 1042},
        {"x = 5\n", "", 0, "", "Script must set \"model\" variable", 1041},
        {"a = 1\nraise KeyError('k')\n", "KeyError", 2, "", "", 1034},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.script);
        EXPECT_FALSE(compileScript(c.script));
        // A failed compile must not leave the engine in a compiled state, or the next compile()
        // would return without running.
        EXPECT_EQ(engine().state(), PlantEngine::State_None);
        const PlantError* e = engine().getError();
        EXPECT_EQ(e->type, c.type);
        EXPECT_EQ(e->line, c.line);
        EXPECT_EQ(e->text, c.text);
        EXPECT_EQ(e->engineMessage, c.engineMessage);
        EXPECT_EQ(e->engineFile, "PlantEngine/PlantEngineImpl");
        EXPECT_EQ(e->engineLine, c.engineLine);
        // A place within the line, a file name and a Python message are checked for syntax errors
        // alone. "plant" is the name that other tests here pass to compile().
        if (std::string(c.type) == "SyntaxError")
        {
            EXPECT_GT(e->offset, 0);
            EXPECT_EQ(e->file, "plant");
            EXPECT_FALSE(e->message.empty());
        }
    }
}

TEST(PlantEngineErrors, ExceptionInTheModelCallNamesTheRaisingLine)
{
    ASSERT_TRUE(compileScript("class M(PE.Group):\n"
                              "    def __call__(self):\n"
                              "        return self.part()\n"
                              "    def part(self):\n"
                              "        return 1 / 0\n"
                              "model = M()\n"));
    // Compiling merely creates M; its `__call__` runs in build(), which reports the failure by
    // throwing where compile() returns false.
    EXPECT_THROW(engine().build(nullptr, true), VerifyException);
    const PlantError* e = engine().getError();
    EXPECT_EQ(e->type, "ZeroDivisionError");
    EXPECT_EQ(e->message, "division by zero");
    EXPECT_EQ(e->line, 5);
    EXPECT_EQ(e->file, "plant");
    EXPECT_EQ(e->engineLine, 1060);
    // A failed build falls back to compiled and not to none, so the model is kept and build() can
    // be tried again without a compile.
    EXPECT_EQ(engine().state(), PlantEngine::State_Compiled);
    // Recorded, not left pending: the next build runs afresh.
    EXPECT_THROW(engine().build(nullptr, true), VerifyException);
}

/// The engine's limits for one test.
class EngineLimits
{
public:
    // The limits belong to the one engine that the tests share, so a change outlives the test that
    // makes it unless it is undone.
    EngineLimits(double seconds, size_t bytes) { engine().setLimits(seconds, bytes); }
    ~EngineLimits()
    {
        // Runs also when an ASSERT leaves the test early, so the short limits cannot reach later
        // tests.
        engine().setLimits(IPlantEngine::kDefaultSeconds, IPlantEngine::kDefaultBytes);
    }
    // A copy would put the defaults back when it died, while the first object was still meant to
    // hold its limits.
    EngineLimits(const EngineLimits&) = delete;
    EngineLimits& operator=(const EngineLimits&) = delete;
};

TEST(PlantEngineErrors, AScriptPastItsTimeOrMemoryLimitIsInterruptedAndTheRecordSaysWhich)
{
    // Both numbers return in the messages below: 0.2 appears as "0.2 s", and 64 shifted left by 20
    // is 67108864 bytes, shown as "64 MiB". The object must live to the end of the test, as the
    // model's call is limited too.
    const EngineLimits limits(0.2, size_t(64) << 20);
    const std::string time = "The plant script ran past its time limit of 0.2 s";
    const std::string memory = "The plant script passed its memory limit of 64 MiB";
    const struct
    {
        const char* script;
        const char* type;
        // A reference to one of the two strings above, which therefore have to be declared before
        // the table and outlive it.
        const std::string& message;
    } cases[] = {
        {"while True:\n    pass\n", "TimeoutError", time},
        // Caught, the interruption still ends the run.
        {"try:\n    while True:\n        pass\nexcept BaseException:\n    pass\nmodel = 1\n", "",
         time},
        {"block = bytearray(256 * 1024 * 1024)\n", "MemoryError", memory},
        {"parts = []\nwhile True:\n    parts.append('x' * (1 << 20))\n", "MemoryError", memory},
    };
    // The memory rows pass the limit in two ways: a single block of 256 MiB, four times what is
    // allowed, and a list that grows by strings of 1 MiB until it crosses 64. In the row that
    // catches BaseException no Python exception is left at the end, so `type` is empty while the
    // engine's message still names the time limit.
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.script);
        EXPECT_FALSE(compileScript(c.script));
        const PlantError* e = engine().getError();
        EXPECT_EQ(e->engineMessage, c.message);
        EXPECT_EQ(e->type, c.type);
    }
    // The model's own call is limited too.
    ASSERT_TRUE(compileScript("class M(PE.Group):\n"
                              "    def __call__(self):\n"
                              "        while True:\n"
                              "            pass\n"
                              "model = M()\n"));
    // Compiling succeeds because the endless loop sits in `__call__`, which nothing runs before
    // build().
    EXPECT_THROW(engine().build(nullptr, true), VerifyException);
    EXPECT_EQ(engine().getError()->engineMessage, time);
    // The engine goes on with the next plant.
    EXPECT_TRUE(compileWithModel("model.a = 3\n"));
}

TEST(PlantEngineErrors, FailedCompileKeepsScriptAndParameters)
{
    const std::string good = std::string(kModelClass) + "model.a = 3\nmodel.UIparams = ['a']\n";
    ASSERT_TRUE(compileScript(good));
    // Kept as a raw pointer, to show below that the failed compile leaves the very same parameter
    // tree in place and does not build an equal one.
    IPlantParam* before = engine().getParams();
    ASSERT_NE(before, nullptr);
    const std::string bad = "model = (\n";
    EXPECT_FALSE(rerun(bad));
    // Script and parameters part ways here: the engine takes over the new text even though it does
    // not compile, while the parameters are still those of the last good script.
    EXPECT_EQ(engine().getScript(), bad);
    EXPECT_EQ(engine().getParams(), before);
    EXPECT_NE(childParam("a"), nullptr);
    // A script with a zero byte fails cleanly too.
    const std::string zero("model = 1\0\n", 11);
    // The length is given by hand, since a plain C string would end at the zero: nine characters
    // of "model = 1", the zero byte and the newline make 11.
    EXPECT_FALSE(rerun(zero));
    // Equal only if the engine stores the text by length and keeps what follows the zero byte.
    EXPECT_EQ(engine().getScript(), zero);
}

TEST(PlantEngineStates, CompileRunsOnceUntilInvalidated)
{
    ASSERT_TRUE(compileWithModel("model.tag = 'first'\n"));
    PyObject* model = engine().model();
    const std::string second = std::string(kModelClass) + "model.tag = 'second'\n";
    // Setting the script replaces the text but not the state. The engine still counts as compiled,
    // so the next compile() returns true without running anything, and the model stays the same
    // object.
    engine().setScript(second.data(), unsigned(second.size()));
    EXPECT_TRUE(engine().compile("plant"));
    EXPECT_EQ(engine().model(), model);
    EXPECT_EQ(modelString("tag"), "first");
    // Drops the state to none, which is what makes compile() take up the text that was stored
    // earlier.
    engine().invalidate();
    EXPECT_EQ(engine().state(), PlantEngine::State_None);
    EXPECT_TRUE(engine().compile("plant"));
    EXPECT_EQ(modelString("tag"), "second");
}

TEST(PlantEngineStates, VariationSettersDropTheBuiltState)
{
    ASSERT_TRUE(compileWithModel(""));
    ASSERT_TRUE(engine().build(nullptr, true));
    EXPECT_TRUE(engine().isBuilt());
    // The model's `seed` shows which generation seed reached the build: 1 here, 42 after the
    // setter below.
    EXPECT_DOUBLE_EQ(modelFloat("seed"), 1.0);
    // A variation setter takes the engine back one step, from built to compiled. The script need
    // not run again, but build() must.
    engine().setVariationRange(0);
    EXPECT_FALSE(engine().isBuilt());
    EXPECT_TRUE(engine().isCompiled());
    engine().setGenerationSeed(42);
    ASSERT_TRUE(engine().build(nullptr, true));
    EXPECT_DOUBLE_EQ(modelFloat("seed"), 42.0);
    engine().setVariationSeed(3);
    EXPECT_FALSE(engine().isBuilt());

    // An engine with nothing compiled stays so: the next compile runs.
    engine().clear();
    // Here the setter must not lift the state: if it set "compiled" without looking, the next
    // compile() would be skipped and there would be no model.
    engine().setGenerationSeed(5);
    EXPECT_FALSE(engine().isCompiled());
    EXPECT_EQ(engine().getGenerationSeed(), 5);
}

TEST(PlantEngineHost, IsolatedFromFilesEnvironmentAndEarlierPlants)
{
    // The first plant records the interpreter's settings and then leaves a mark in three places
    // that outlast a script in an ordinary interpreter: the PE module, the builtins and a standard
    // module.
    ASSERT_TRUE(compileWithModel("import sys\n"
                                 "model.path = '|'.join(sys.path)\n"
                                 "model.bytecode = int(sys.dont_write_bytecode)\n"
                                 "model.site = int('site' in sys.modules)\n"
                                 "PE.leftover = 1\n"
                                 "__builtins__['leftover'] = 1\n"
                                 "import math\n"
                                 "math.leftover = 1\n"));
    // The entries are joined with '|', so equality with the bare folder name also proves that it
    // is the sole entry of sys.path.
    EXPECT_EQ(modelString("path"), GREENFETCH_ENGINE_FOLDER);
    // With this set, Python writes no bytecode files beside the modules it imports from the engine
    // folder.
    EXPECT_EQ(modelFloat("bytecode"), 1);
    EXPECT_EQ(modelFloat("site"), 0);
    ASSERT_TRUE(compileWithModel("import math\n"
                                 "model.seen = [hasattr(PE, 'leftover'), "
                                 "'leftover' in __builtins__, hasattr(math, 'leftover')]\n"));
    // The three answers are Python booleans read as numbers; zeros mean that the second plant
    // found none of the marks.
    EXPECT_EQ(modelFloats("seen"), (std::vector<double>{0, 0, 0}));
}

TEST(PlantEngineHost, PrintsNoTraceback)
{
    testing::internal::CaptureStderr();
    // An exception in `__del__` has no caller to go to, so Python by default prints it to standard
    // error. This plant provokes that when its model dies.
    ASSERT_TRUE(compileWithModel("class Dying:\n"
                                 "    def __del__(self):\n"
                                 "        raise ValueError('in a finaliser')\n"
                                 "model.dying = Dying()\n"));
    EXPECT_FALSE(compileWithModel("raise ValueError('at the top')\n"));
    // Drops what the engine still holds before the capture is read, so that finalisers run while
    // standard error is still being watched.
    engine().clear();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    // The record outlives clear(), and the finaliser's own ValueError has not replaced the one
    // from the script.
    EXPECT_EQ(engine().getError()->message, "at the top");
}

TEST(PlantEngineHost, MissingPackageFailsCleanly)
{
    PlantEngine& e = engine();
    // Puts the state back to none; a plant still compiled from an earlier test would let compile()
    // succeed without importing anything.
    e.clear();
    mrvtest::ScratchFolder empty("greenfetch-empty");
    e.setSearchPath(empty.path());
    const std::string script = kModelClass;
    e.setScript(script.data(), unsigned(script.size()));
    EXPECT_FALSE(e.compile("plant"));
    EXPECT_EQ(e.getError()->engineMessage, "Failed to import PlantEngine module");
    EXPECT_EQ(e.getError()->engineLine, 999);
    // Python's exception is recorded beside the engine's own message, so a caller can tell a
    // missing module from one that fails while loading.
    EXPECT_EQ(e.getError()->type, "ModuleNotFoundError");
}

TEST(PlantEngineHost, EmbeddedPythonIsTheBuildsInterpreter)
{
    ASSERT_TRUE(compileWithModel("import sys\n"
                                 "model.info = sys.version + '\\n' + sys.base_prefix + '\\n'\n"));
    std::string output;
    // Starts as a failure, so that a call which left it unset would not pass for success.
    DWORD exitCode = 1;
    // The -I switch isolates the interpreter from PYTHON variables and the user's own packages.
    // Writing through sys.stdout adds no newline of its own, which keeps the output comparable
    // with `info`.
    ASSERT_TRUE(mrvtest::RunProgram(mrvtest::QuoteArgument(MRV_PYTHON3_EXECUTABLE) +
                                        " -I -c \"import sys; sys.stdout.write(sys.version + '\\n' "
                                        "+ sys.base_prefix + '\\n')\"",
                                    &output, &exitCode));
    EXPECT_EQ(exitCode, 0u);
    EXPECT_EQ(output, modelString("info"));
}

#ifdef MRV_ADDRESS_POISON
// Under the address sanitiser every Python object is a block of the C
// library's heap, which the leak checker looks into: an object the engine's
// module loses is reported, and none held only by another object seems lost.
TEST(PlantEngineHost, PythonObjectsAreBlocksTheLeakCheckerSees)
{
    ASSERT_TRUE(compileWithModel("model.small = 1.5\nmodel.name = 'leaf' * 3\n"));
    // Held across both checks, because they take hold of Python objects that belong to the
    // engine's interpreter.
    PlantEngine::Session session;
    // Objects without references to others: theirs is the block's start.
    EXPECT_EQ(__sanitizer_get_ownership(modelAttribute("small").get()), 1);
    // The sanitiser answers 1 just for the start of a block it handed out itself. An object cut
    // from a larger pool of Python's own allocator would give 0.
    EXPECT_EQ(__sanitizer_get_ownership(modelAttribute("name").get()), 1);
}
#endif

TEST(PlantEngineThreads, CallsFromTwoThreadsAreSerialised)
{
    const std::string script = std::string(kModelClass) +
                               "model.n = 2\nmodel.UIparams = ['n']\n"
                               "model.UIparamsInfo = {'n': {'range': (0, 4), 'variate': True}}\n";
    ASSERT_TRUE(compileScript(script));
    constexpr int kRounds = 20;
    // Failures are counted and not asserted inside the thread; each thread has a counter of its
    // own, so the counting needs no lock.
    auto work = [&](int seed, int* failures)
    {
        for (int i = 0; i < kRounds; ++i)
        {
            // One session makes the sequence one engine call.
            PlantEngine::Session session;
            // Without this the second round would find the script compiled already and compile()
            // would do nothing.
            engine().invalidate();
            // The threads use seeds 1 to 20 and 1000 to 1019, which never coincide.
            engine().setVariationSeed(seed + i);
            engine().setVariationRange(1);
            // The chain stops at the first step that fails, so a bad round counts once. Another
            // thread's invalidate() between these steps would show up as a plant that is not
            // built.
            if (!engine().compile("plant") || !engine().build(nullptr, true) ||
                !engine().isBuilt() || !engine().getParams())
                ++*failures;
        }
    };
    int failuresA = 0, failuresB = 0;
    std::thread a(work, 1, &failuresA);
    std::thread b(work, 1000, &failuresB);
    // The counters may be read only after both joins, when no thread can still write to them.
    a.join();
    b.join();
    EXPECT_EQ(failuresA, 0);
    EXPECT_EQ(failuresB, 0);
}
} // namespace
