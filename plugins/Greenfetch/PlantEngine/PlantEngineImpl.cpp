/*
 * Runs plant scripts in the one Python interpreter of the process and turns their result into a
 * geometry. compile executes the script and binds its "model" variable to the parameter tree;
 * build then calls that model, walks the components it returns and makes the geometry, and both
 * hand over to the child process when one is set. m_state records how far a plant has come, and
 * reset goes by it, so the state has to be set before reset is called. Calls on a plant open a
 * Session, which holds the engine's recursive lock and, once Python runs, Python's own. Failures
 * travel as VerifyException and end in m_error through recordError.
 */
#define PY_SSIZE_T_CLEAN
#include <Python.h>

#include "plugins/Greenfetch/PlantEngine/PlantEngineImpl.h"

#include "plugins/Greenfetch/PlantEngine/Branch.h"
#include "plugins/Greenfetch/PlantEngine/Leaves.h"
#include "plugins/Greenfetch/PlantEngine/Tape.h"

#include "plugins/Greenfetch/PlantEngine/PyPlantEngineCPP.h"
#include "plugins/Greenfetch/PlantEngine/PyValues.h"
#include "plugins/Greenfetch/PlantEngine/ScriptProcess.h"
#include "plugins/Greenfetch/PlantEngine/SimplePrims.h"

#include "base/AddressPoison.h"
#include "platform/heap.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

namespace
{
const char* const kSource = "PlantEngine/PlantEngineImpl";

// Lines of the engine's checks.
constexpr int kLineCompile = 637;
constexpr int kLineParentObject = 946;
constexpr int kLineOwnObject = 951;
constexpr int kLineImportPackage = 999;
constexpr int kLineImportMath = 1001;
// runScript looks up the seven classes in a loop and works out each one's line from this first
// one.
constexpr int kLineLookUpComponent = 1017; // the next six follow two lines apart
constexpr int kLineLookUpStep = 2;
constexpr int kLineExecute = 1034;
constexpr int kLineNoModel = 1041;
constexpr int kLineModelNotGroup = 1042;
constexpr int kLineCallModel = 1060;
constexpr int kLineCallCurve = 1333;
constexpr int kLineInterrupted = 922;
// Checks of the host itself.
constexpr int kLineStartInterpreter = 600;
// A script that passed its time or memory limit.
constexpr int kLineTimeLimit = 1101;
constexpr int kLineMemoryLimit = 1102;
constexpr double kBytesPerMebibyte = 1024.0 * 1024.0;
/// The clock is read at every this many trace events of a limited script.
constexpr unsigned kEventsPerClockRead = 256;

const char* const kPackageName = "Include";
const char* const kModuleName = "PyPlantEngineCPP";

// runScript pairs these by index with its array of class members, so both lists must keep the same
// order and length.
const char* const kClassExpressions[] = {"PE.Component", "PE.Group",   "PE.Spline",  "PE.Spline2D",
                                         "PE.Spline3D",  "PE.Color3f", "PE.Material"};

// The interpreter of the process: started once, never again once finalised.
bool g_started = false;
// Set by the engine's destructor. Session and recordError look at it before they touch Python.
bool g_finalised = false;
// What scripts print goes to the standard error (in the child program).
bool g_printToErrors = false;
// The names in sys.modules right after the start; every run begins with
// only these, so no module passes from one plant to the next.
PyObject* g_baselineModules = nullptr;
// The interpreter's module path at its start: its installation.
std::vector<std::string> g_installation;

// The script that runs now under its limits (one at a time, under the
// engine's lock): when it must end, the most it may hold above what was
// held when it began, and which limit it passed. `held` counts every block
// of Python's heap and arenas, on any thread.
struct RunningScript
{
    std::atomic<bool> limited{false};
    std::chrono::steady_clock::time_point deadline;
    // Signed, because a block taken before counting began is still subtracted when it is freed,
    // which can bring the sum below zero. Only the growth since `start` is held against the limit.
    std::atomic<long long> held{0};
    std::atomic<long long> start{0};
    std::atomic<long long> bytes{0};
    // Advances only while a script is limited, so the clock is read at events 256, 512 and so on
    // of each run.
    unsigned events = 0;
    enum Passed
    {
        None,
        Time,
        Memory
    };
    // Outlives the LimitedRun that set it, so that the handlers in compile and build can still
    // read it. Both set it back to None before they begin, or a failure ahead of the run would be
    // blamed on an earlier plant's limit.
    std::atomic<int> passed{None};
};
RunningScript g_running;
// The allocators the counting ones pass on to, by domain.
PyMemAllocatorEx g_rawBefore;
PyMemAllocatorEx g_memBefore;
PyMemAllocatorEx g_objectBefore;
PyObjectArenaAllocator g_arenaBefore;

/// False, noting the memory limit, when `more` bytes would pass it.
bool MayTake(size_t more)
{
    if (!g_running.limited)
        return true;
    // With 50 MiB held at the start, 90 MiB held now and a limit of 64 MiB, a request for 30 MiB
    // would make 70 and is refused, while one for 24 MiB makes exactly 64 and is granted.
    if (g_running.held.load() - g_running.start + (long long)more <= g_running.bytes)
        return true;
    g_running.passed = RunningScript::Memory;
    return false;
}

// Each counting allocator's context is the allocator it passes on to.
void* LimitedMalloc(void* context, size_t size)
{
    // A null result is how an allocator tells Python that memory ran out; the script then sees a
    // MemoryError.
    if (!MayTake(size))
        return nullptr;
    const auto* next = static_cast<const PyMemAllocatorEx*>(context);
    void* block = next->malloc(next->ctx, size);
    // Counts the block's real size, which may be more than was asked for. LimitedFree can ask for
    // the same figure again, so no size has to be stored beside the block.
    g_running.held += (long long)_msize(block);
    return block;
}

void* LimitedCalloc(void* context, size_t count, size_t size)
{
    // The product below could wrap round to a small number and pass the limit check: with a 64-bit
    // size_t, 2^33 elements of 2^31 bytes would multiply to 0.
    if (size && count > SIZE_MAX / size)
        return nullptr;
    if (!MayTake(count * size))
        return nullptr;
    const auto* next = static_cast<const PyMemAllocatorEx*>(context);
    void* block = next->calloc(next->ctx, count, size);
    g_running.held += (long long)_msize(block);
    return block;
}

void* LimitedRealloc(void* context, void* block, size_t size)
{
    // Read before the call, since the old block may be gone after it.
    const size_t before = _msize(block);
    // Only growth is checked, and only by the difference: from 100 to 160 bytes asks for 60, and
    // shrinking is not refused.
    if (size > before && !MayTake(size - before))
        return nullptr;
    const auto* next = static_cast<const PyMemAllocatorEx*>(context);
    void* moved = next->realloc(next->ctx, block, size);
    // When a resize to a nonzero size fails, the old block stays as it was, and so must the count.
    if (moved || size == 0)
        g_running.held += (long long)_msize(moved) - (long long)before;
    return moved;
}

void LimitedFree(void* context, void* block)
{
    // The size has to be read while the block still exists.
    g_running.held -= (long long)_msize(block);
    const auto* next = static_cast<const PyMemAllocatorEx*>(context);
    next->free(next->ctx, block);
}

// Arenas are counted by the size Python passes, which it passes again on freeing; they need not
// come from the heap that _msize knows.
void* LimitedArena(void*, size_t size)
{
    if (!MayTake(size))
        return nullptr;
    void* arena = g_arenaBefore.alloc(g_arenaBefore.ctx, size);
    if (arena)
        g_running.held += (long long)size;
    return arena;
}

void FreeLimitedArena(void*, void* arena, size_t size)
{
    if (arena)
        g_running.held -= (long long)size;
    g_arenaBefore.free(g_arenaBefore.ctx, arena, size);
}

/// Counts a domain's blocks from here on.
void CountDomain(PyMemAllocatorDomain domain, PyMemAllocatorEx& before)
{
    // The address of `before` becomes the context of the counting functions, so it must live as
    // long as the interpreter, as the globals passed here do. A second call for the same domain
    // would store the counting allocator as its own successor and recurse without end.
    PyMem_GetAllocator(domain, &before);
    PyMemAllocatorEx counting{&before, &LimitedMalloc, &LimitedCalloc, &LimitedRealloc,
                              &LimitedFree};
    PyMem_SetAllocator(domain, &counting);
}

/// Every block of Python's heap is counted from here on: large blocks
/// come from the raw domain, small ones from arenas, or in a build with
/// the address sanitiser every block from the C library's heap.
void CountPythonMemory()
{
    CountDomain(PYMEM_DOMAIN_RAW, g_rawBefore);
#ifdef MRV_ADDRESS_POISON
    CountDomain(PYMEM_DOMAIN_MEM, g_memBefore);
    CountDomain(PYMEM_DOMAIN_OBJ, g_objectBefore);
#endif
    PyObject_GetArenaAllocator(&g_arenaBefore);
    PyObjectArenaAllocator arenas{nullptr, &LimitedArena, &FreeLimitedArena};
    PyObject_SetArenaAllocator(&arenas);
}

/// The trace of a limited script: past its time every check raises.
int LimitClock(PyObject*, PyFrameObject*, int, PyObject*)
{
    // The tests run in this order so that events are counted only under a limit, and the clock is
    // read only at each 256th one.
    if (!g_running.limited || ++g_running.events % kEventsPerClockRead != 0)
        return 0;
    if (std::chrono::steady_clock::now() < g_running.deadline)
        return 0;
    // The flag is set beside the exception because a script can catch the exception, but not undo
    // the flag.
    g_running.passed = RunningScript::Time;
    PyErr_SetString(PyExc_TimeoutError, "the plant script ran past its time limit");
    return -1;
}

/// The script's time and memory limits while one lives; the thread holds
/// Python's lock.
class LimitedRun
{
public:
    // Meant to be a local around the part that runs script code: compile wraps runScript in it,
    // build the model call, the walk and the making of the geometry.
    LimitedRun(double seconds, size_t bytes)
    {
        g_running.passed = RunningScript::None;
        g_running.events = 0;
        // What is held already, such as the interpreter's own modules, is not charged to this
        // script.
        g_running.start = g_running.held.load();
        g_running.bytes = (long long)bytes;
        g_running.deadline = std::chrono::steady_clock::now() +
                             std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                 std::chrono::duration<double>(seconds));
        // Switched on last: the allocators look at this flag from any thread and must then find
        // the start and the size of this run in place.
        g_running.limited = true;
        PyEval_SetTrace(&LimitClock, nullptr);
    }
    ~LimitedRun()
    {
        PyEval_SetTrace(nullptr, nullptr);
        g_running.limited = false;
    }
    LimitedRun(const LimitedRun&) = delete;
    LimitedRun& operator=(const LimitedRun&) = delete;
};

/// The failure of a script that passed a limit, else the failure itself.
VerifyException LimitOr(const VerifyException& e, double seconds, size_t bytes)
{
    // LimitedRun has ended by the time a handler asks, so this goes by the flag alone. A failure
    // that had nothing to do with a limit comes back unchanged.
    switch (g_running.passed.load())
    {
    case RunningScript::Time:
        return PlantEngine::TimeLimitPassed(seconds);
    case RunningScript::Memory:
        return PlantEngine::MemoryLimitPassed(bytes);
    default:
        return e;
    }
}

// Exceptions Python cannot raise (in a finaliser, say) are dropped, not
// printed: a plant's errors go to its record only.
PyObject* dropUnraisable(PyObject*, PyObject*)
{
    Py_RETURN_NONE;
}

PyMethodDef g_dropUnraisable = {"unraisablehook", dropUnraisable, METH_O, nullptr};

// Many callers pass an empty message: recordError then adds the type and text of Python's pending
// exception, if there is one.
[[noreturn]] void fail(const char* message, int line)
{
    throw VerifyException(message, kSource, line);
}

/// sys.path becomes exactly `path` (nothing when empty), with no finder kept
/// from an earlier run.
void setSysPath(const std::string& path)
{
    // A new list is made for each run, so entries that a script added to the old one do not carry
    // over. PySys_SetObject takes its own reference, and `hold` gives up the one made here.
    PyObject* list = PyList_New(0);
    if (!list)
        fail("", kLineCompile);
    PyObjectRef hold = PyObjectRef::steal(list);
    if (!path.empty())
    {
        PyObjectRef entry = pyvalues::makeString(path, pyvalues::Site{kSource, kLineCompile});
        if (PyList_Append(list, entry.get()) != 0)
            fail("", kLineCompile);
    }
    if (PySys_SetObject("path", list) != 0)
        fail("", kLineCompile);
    // Python keeps a finder for each folder it has searched, with the folder's listing. Without
    // this, a later run could miss files added since.
    if (PyObject* cache = PySys_GetObject("path_importer_cache"); cache && PyDict_Check(cache))
        PyDict_Clear(cache);
}

/// Drops every module imported since the interpreter started.
void restoreBaselineModules()
{
    // Goes over a copy of the keys, because the dictionary changes while entries are deleted. A
    // key that cannot be deleted is left, and its error is cleared so that it does not surface in
    // a later call.
    PyObject* modules = PyImport_GetModuleDict();
    PyObject* keys = PyDict_Keys(modules);
    if (!keys)
        fail("", kLineCompile);
    PyObjectRef hold = PyObjectRef::steal(keys);
    for (Py_ssize_t i = 0; i < PyList_GET_SIZE(keys); ++i)
    {
        PyObject* key = PyList_GET_ITEM(keys, i);
        if (PySet_Contains(g_baselineModules, key) != 1 && PyDict_DelItem(modules, key) != 0)
            PyErr_Clear();
    }
}

// Gives an empty string for a null object, a missing attribute or a value that is not a string. It
// clears Python's error state on the way out, so an exception that is still wanted must be fetched
// before the call, as recordError does.
std::string stringAttribute(PyObject* object, const char* name)
{
    PyObject* value = object ? PyObject_GetAttrString(object, name) : nullptr;
    std::string out;
    if (value && PyUnicode_Check(value))
    {
        PyObject* bytes = PyUnicode_AsEncodedString(value, "utf-8", "surrogateescape");
        if (bytes)
        {
            out.assign(PyBytes_AS_STRING(bytes), size_t(PyBytes_GET_SIZE(bytes)));
            Py_DECREF(bytes);
        }
    }
    Py_XDECREF(value);
    PyErr_Clear();
    return out;
}

// Follows the same rules as stringAttribute, with 0 for what is missing or not an integer; a
// `lineno` of None gives 0.
int32_t intAttribute(PyObject* object, const char* name)
{
    PyObject* value = object ? PyObject_GetAttrString(object, name) : nullptr;
    long out = 0;
    if (value && PyLong_Check(value))
        out = PyLong_AsLong(value);
    Py_XDECREF(value);
    PyErr_Clear();
    return int32_t(out);
}
} // namespace

// ---- Session ----

PlantEngine::Session::Session() : m_lock(PlantEngine::instance().m_mutex)
{
    // Before the interpreter runs there is no lock of Python's to take, so a Session opened that
    // early never gets it. compile therefore opens a second one after startInterpreter.
    if (g_started && !g_finalised)
    {
        m_gilState = int(PyGILState_Ensure());
        m_gil = true;
    }
}

PlantEngine::Session::~Session()
{
    // After finalisation the saved state belongs to an interpreter that is gone, so it is not
    // released.
    if (m_gil && !g_finalised)
        PyGILState_Release(PyGILState_STATE(m_gilState));
}

// ---- the engine ----

PlantEngine& PlantEngine::instance()
{
    static PlantEngine engine;
    return engine;
}

IPlantEngine* thePlantEngine()
{
    return &PlantEngine::instance();
}

float evaluateCurve(PyObject* curve, float x)
{
    return PlantEngine::instance().evaluateCurve(curve, x);
}

PlantParamClasses& plantParamClasses()
{
    // The pointers in it come from the current script's class references; releasePython empties
    // them, so they are good only while a plant is compiled.
    return const_cast<PlantParamClasses&>(PlantEngine::instance().classes());
}

bool PlantEngine::interpreterFinalised()
{
    return g_finalised;
}

// Has an effect only before the interpreter starts, because startInterpreter reads the flag once.
void PlantEngine::ScriptOutputToErrors()
{
    g_printToErrors = true;
}

void PlantEngine::startInterpreterNow()
{
    Session session;
    try
    {
        startInterpreter();
    }
    catch (const VerifyException& e)
    {
        // A failure is not thrown on; callers find it through getError.
        recordError(e, true);
    }
}

VerifyException PlantEngine::TimeLimitPassed(double seconds)
{
    char text[128];
    std::snprintf(text, sizeof text, "The plant script ran past its time limit of %g s", seconds);
    return VerifyException(text, kSource, kLineTimeLimit);
}

VerifyException PlantEngine::MemoryLimitPassed(std::size_t bytes)
{
    char text[128];
    std::snprintf(text, sizeof text, "The plant script passed its memory limit of %g MiB",
                  double(bytes) / kBytesPerMebibyte);
    return VerifyException(text, kSource, kLineMemoryLimit);
}

std::vector<std::string> PlantEngine::InterpreterFolders()
{
    // Empty until startInterpreter has copied the entries of sys.path, which it does just before
    // it empties that path.
    return g_installation;
}

PlantEngine::PlantEngine()
{
    m_primitives = {
        {"Branch", &PE::make<PE::Branch>},   {"HermLeaf", &PE::make<PE::HermLeaf>},
        {"Revo", &PE::make<PE::Revo>},       {"Disc", &PE::make<PE::Disc>},
        {"Ball", &PE::make<PE::Ball>},       {"SimpLeaf", &PE::make<PE::SimpLeaf>},
        {"Needle", &PE::make<PE::Needle>},   {"Tape", &PE::make<PE::Tape>},
        {"GenRevo", &PE::make<PE::GenRevo>}, {"SimpCyl", &PE::make<PE::SimpCyl>},
    };
    // Sorted by name here, so a new primitive can be added anywhere in the list above.
    std::sort(m_primitives.begin(), m_primitives.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
}

PlantEngine::~PlantEngine()
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    if (!g_started || g_finalised)
        return;
    // Not paired with a release: Py_FinalizeEx needs the lock held. The parts, the parameters and
    // all Python references are let go before it, while their objects can still be destroyed
    // properly.
    PyGILState_Ensure();
    m_parts.clear();
    if (m_params)
        m_params->detach(true);
    m_params.reset();
    m_state = State_None;
    reset(true);
    clearPendingModuleError();
    Py_CLEAR(g_baselineModules);
    Py_FinalizeEx();
    g_finalised = true;
}

void PlantEngine::startInterpreter()
{
    // Calling this again after a successful start costs nothing, so compile does it each time.
    if (g_started)
        return;
    if (g_finalised)
        fail("The Python interpreter has been shut down", kLineStartInterpreter);
    if (Py_IsInitialized())
        fail("The Python interpreter was started by someone else", kLineStartInterpreter);
#ifdef MRV_ADDRESS_POISON
    // The leak checker looks into blocks of the C library's heap, not into
    // Python's arenas: with them, no object a script or the engine's module
    // lost would be seen, and objects held only from there would seem lost.
    // The address checker then sees every object's bounds as well.
    PyPreConfig pre;
    PyPreConfig_InitIsolatedConfig(&pre);
    pre.allocator = PYMEM_ALLOCATOR_MALLOC;
    if (PyStatus_Exception(Py_PreInitialize(&pre)))
        fail("Failed to start Python", kLineStartInterpreter);
#endif
    // Python accepts additions to its table of built-in modules only before it is initialised.
    if (PyImport_AppendInittab(kModuleName, PyInit_PyPlantEngineCPP) != 0)
        fail("Failed to register the engine module", kLineStartInterpreter);

    // Isolated: no site import, no user site, PYTHON* variables ignored, no
    // bytecode written, no signal handlers of its own.
    PyConfig config;
    PyConfig_InitIsolatedConfig(&config);
    config.site_import = 0;
    config.user_site_directory = 0;
    config.use_environment = 0;
    config.write_bytecode = 0;
    config.install_signal_handlers = 0;
    config.parse_argv = 0;
    PyStatus status = Py_InitializeFromConfig(&config);
    PyConfig_Clear(&config);
    if (PyStatus_Exception(status))
        fail(status.err_msg ? status.err_msg : "Failed to start Python", kLineStartInterpreter);

    // Taken at once, before anything is imported on behalf of a plant. If it fails, the error is
    // held back to the end of this function, when the interpreter's lock has been given up and
    // Sessions can work.
    g_baselineModules = PyFrozenSet_New(PyImport_GetModuleDict());
    if (!g_baselineModules)
        PyErr_Clear();
    // The counting allocators pass on to those in use until now, so blocks taken during the start
    // can still be resized and freed.
    CountPythonMemory();
    g_started = true;
    // Has to be read before setSysPath empties the path. Entries that are not strings, or cannot
    // be encoded as UTF-8, are left out.
    if (PyObject* path = PySys_GetObject("path"); path && PyList_Check(path))
        for (Py_ssize_t i = 0; i < PyList_GET_SIZE(path); ++i)
            if (PyObject* entry = PyList_GET_ITEM(path, i); PyUnicode_Check(entry))
                if (const char* folder = PyUnicode_AsUTF8(entry))
                    g_installation.push_back(folder);
    PyErr_Clear();
    setSysPath(std::string()); // nothing until a plant names its folder
    if (PyObject* hook = PyCFunction_New(&g_dropUnraisable, nullptr))
    {
        PySys_SetObject("unraisablehook", hook);
        Py_DECREF(hook);
    }
    // `__stdout__` is changed as well, so that a script which restores sys.stdout from it still
    // prints to the standard error.
    if (PyObject* errors = g_printToErrors ? PySys_GetObject("stderr") : nullptr)
    {
        PySys_SetObject("stdout", errors);
        PySys_SetObject("__stdout__", errors);
    }
    PyErr_Clear();
    // Sessions take the interpreter's lock from here on.
    PyEval_SaveThread();
    if (!g_baselineModules)
        fail("Failed to start Python", kLineStartInterpreter);
}

bool PlantEngine::isCompiled()
{
    Session session;
    return m_state > State_None;
}

bool PlantEngine::isBuilt()
{
    Session session;
    return m_state > State_Compiled;
}

int PlantEngine::state()
{
    Session session;
    return m_state;
}

std::string PlantEngine::getScript()
{
    Session session;
    return m_script;
}

// A null text gives an empty script. Storing a script does not lower m_state, so a plant that is
// already compiled keeps running the old one until invalidate or clear.
void PlantEngine::setScript(const char* text, unsigned length)
{
    Session session;
    m_script.assign(text ? text : "", text ? length : 0);
}

void PlantEngine::setSearchPath(const std::string& path)
{
    Session session;
    m_searchPath = path;
}

// Forgets the plant but keeps the engine's setup: the search path, the limits and the child
// process stay. The child is told last, and only when it holds a model.
void PlantEngine::clear()
{
    Session session;
    m_script.clear();
    m_name.clear();
    if (m_params)
        m_params->detach(true);
    m_params.reset();
    m_generationSeed = 1;
    m_variationSeed = 1;
    m_variationRange = 0;
    m_parts.clear();
    m_thumbnail.setSize(0, 0);
    m_state = State_None;
    reset(true);
    if (m_childModel)
        tellChild(plantscripts::Clear, std::string());
}

bool PlantEngine::compile(const std::string& fileName)
{
    Session outer;
    // The script is not looked at again here; whoever wants it rerun has to call invalidate or
    // clear first.
    if (m_state >= State_Compiled)
        return true;
    // On this way the interpreter is not started in this process.
    if (m_child)
        return compileApart(fileName);
    try
    {
        startInterpreter();
    }
    catch (const VerifyException& e)
    {
        recordError(e, true);
        return false;
    }
    // The first Session may date from before the start and lack Python's lock. Holding both is
    // fine, since the engine's mutex is recursive.
    Session session; // now with Python's lock
    g_running.passed = RunningScript::None;
    try
    {
        setSysPath(m_searchPath);
        // Py_CompileString reads up to the first zero byte, so the rest of the script would be
        // dropped without a word.
        if (m_script.find('\0') != std::string::npos)
            fail("The script holds a zero byte", kLineCompile);
        // The name given here comes back as the file in tracebacks, and so in the error that
        // recordError fills in.
        PyObject* code = Py_CompileString(m_script.c_str(), fileName.c_str(), Py_file_input);
        if (!code)
            fail("", kLineCompile);
        m_code = PyObjectRef::steal(code);
        {
            const LimitedRun limited(m_seconds, m_bytes);
            runScript();
        }
        // A script that caught the interruption still ran past its limit.
        if (g_running.passed != RunningScript::None)
            fail("", kLineExecute);
        m_state = State_Compiled;
        return true;
    }
    catch (const VerifyException& e)
    {
        // Comes before reset, because it takes over Python's pending exception, and dropping the
        // script's objects can run code of theirs.
        recordError(LimitOr(e, m_seconds, m_bytes), false);
        reset(false);
        return false;
    }
}

void PlantEngine::runScript()
{
    clearPendingModuleError();
    restoreBaselineModules();

    // A fresh engine module for this run.
    PyObject* module = PyInit_PyPlantEngineCPP();
    if (!module)
        fail("Failed to import PlantEngine module", kLineImportPackage);
    // Put into sys.modules before the package is imported, so that an import of this name finds
    // the fresh module.
    const int put = PyDict_SetItemString(PyImport_GetModuleDict(), kModuleName, module);
    Py_DECREF(module);
    if (put != 0)
        fail("Failed to import PlantEngine module", kLineImportPackage);

    // sys.path holds only the folder from m_searchPath by now, so the package is looked for there,
    // beside the built-in and frozen modules.
    PyObjectRef package = PyObjectRef::steal(PyImport_ImportModule(kPackageName));
    if (!package)
        fail("Failed to import PlantEngine module", kLineImportPackage);
    PyObjectRef math = PyObjectRef::steal(PyImport_ImportModule("math"));
    if (!math)
        fail("Failed to import math module", kLineImportMath);

    // With separate dictionaries, names assigned at the script's top level land in m_locals, while
    // functions defined in the script look up their outer names in m_globals, where PE, math and
    // the built-ins are put.
    m_globals = PyObjectRef::steal(PyDict_New());
    m_locals = PyObjectRef::steal(PyDict_New());
    // A copy of the built-ins, so that a plant cannot change them for the next.
    PyObjectRef builtins = PyObjectRef::steal(PyDict_Copy(PyEval_GetBuiltins()));
    if (!m_globals || !m_locals || !builtins ||
        PyDict_SetItemString(m_globals.get(), "__builtins__", builtins.get()) != 0 ||
        PyDict_SetItemString(m_globals.get(), "PE", package.get()) != 0 ||
        PyDict_SetItemString(m_globals.get(), "math", math.get()) != 0)
        fail("", kLineCompile);
    package.reset();
    // m_globals holds its own references to both modules, so these can go before the script runs.
    math.reset();

    PyObjectRef* classes[] = {&m_componentClass, &m_groupClass, &m_splineClass,  &m_spline2DClass,
                              &m_spline3DClass,  &m_colorClass, &m_materialClass};
    for (size_t i = 0; i < std::size(classes); ++i)
    {
        *classes[i] = PyObjectRef::steal(
            PyRun_String(kClassExpressions[i], Py_eval_input, m_globals.get(), m_locals.get()));
        if (!*classes[i])
            fail("", kLineLookUpComponent + int(i) * kLineLookUpStep);
    }
    m_classes = PlantParamClasses{m_splineClass.get(), m_spline2DClass.get(), m_spline3DClass.get(),
                                  m_colorClass.get(), m_materialClass.get()};

    PyObject* result = PyEval_EvalCode(m_code.get(), m_globals.get(), m_locals.get());
    if (!result)
    {
        // An error noted by the engine's module is thrown in preference; only if there is none
        // does the general failure follow.
        raisePendingModuleError();
        fail("", kLineExecute);
    }
    Py_DECREF(result);
    clearPendingModuleError();

    // PyDict_GetItemString lends its reference, so m_model takes one of its own below.
    PyObject* model = PyDict_GetItemString(m_locals.get(), "model");
    if (!model)
        fail("Script must set \"model\" variable", kLineNoModel);
    m_model = PyObjectRef::borrow(model);
    if (!pyvalues::isInstance(model, m_groupClass.get()))
        fail("Variable \"model\" is not a subclass of PE.Group", kLineModelNotGroup);

    // m_params may still hold the tree of an earlier compile, because reset(false) detaches that
    // tree without dropping it.
    bindPlantParam(m_params, "model", model, nullptr, nullptr);
}

bool PlantEngine::build(IBuildProgress* progress, bool withSkeleton)
{
    Session session;
    // An engine without a model counts as success, so true does not promise that there is a
    // geometry.
    if (m_state >= State_Built || !hasModel())
        return true;
    if (m_child)
        return buildApart(progress, withSkeleton);
    m_progress = progress;
    g_running.passed = RunningScript::None;
    try
    {
        const pyvalues::Site site{kSource, kLineCallModel};
        // The seeds and the variation are set before the model is called, so that the script's
        // code already sees them.
        enginePlantRandom().setState(m_generationSeed);
        pyvalues::setAttribute(m_model.get(), "seed",
                               pyvalues::makeFloat(m_generationSeed, site).get(), site);
        if (m_params)
            m_params->variate(m_variationSeed, m_variationRange);

        clearPendingModuleError();
        {
            const LimitedRun limited(m_seconds, m_bytes);
            PyObject* instance = PyObject_CallNoArgs(m_model.get());
            if (!instance)
            {
                raisePendingModuleError();
                fail("", kLineCallModel);
            }
            m_modelInstance = PyObjectRef::steal(instance);

            // The former tree is dropped before the walk fills m_root again, and the component
            // count starts afresh with it.
            dropTree();
            m_componentCount = 0;
            walk(m_root, RCPtr<PE::Component>(), m_modelInstance.get(), 0);
            if (m_root && !makeGeometry(withSkeleton))
                fail("Build interrupted!", kLineInterrupted);
        }
        // Catches a script that swallowed the exception of its limit and still returned a result.
        if (g_running.passed != RunningScript::None)
            fail("", kLineCallModel);
        m_state = State_Built;
        m_progress = nullptr;
        return true;
    }
    catch (const VerifyException& e)
    {
        // The progress object belongs to the caller, so its pointer is cleared on this way out as
        // on the normal one.
        m_progress = nullptr;
        // Unlike compile, which returns false, build rethrows the exception it caught; the wording
        // for a passed limit goes into m_error.
        recordError(LimitOr(e, m_seconds, m_bytes), false);
        reset(false);
        throw;
    }
}

void PlantEngine::setLimits(double seconds, std::size_t bytes)
{
    Session session;
    // Read when a run begins or a request is sent, so new limits apply from the next one.
    m_seconds = seconds;
    m_bytes = bytes;
}

void PlantEngine::invalidate()
{
    Session session;
    // From state none, reset(false) releases the compiled script but only detaches the parameters,
    // which stay for the next compile.
    m_state = State_None;
    reset(false);
    if (m_childModel)
        tellChild(plantscripts::Invalidate, std::string());
}

// With take, the caller becomes the owner of the geometry and must free it, and the engine falls
// back to compiled. Without it the engine stays the owner, and the pointer holds only until the
// geometry is dropped or replaced. Null when there is none.
PlantGeom* PlantEngine::takeGeometry(bool take)
{
    Session session;
    PlantGeom* geometry = m_geometry.get();
    if (take)
    {
        m_geometry.release();
        // Without a model (a geometry read from a file) nothing is compiled.
        m_state = hasModel() ? State_Compiled : State_None;
        reset(false);
        if (m_childModel)
            tellChild(plantscripts::TakeGeometry, std::string(1, '\1'));
    }
    return geometry;
}

IPlantParam* PlantEngine::getParams()
{
    Session session;
    return m_params ? m_params->asInterface() : nullptr;
}

RCPtr<PlantParam> PlantEngine::params()
{
    Session session;
    return m_params;
}

void PlantEngine::setParams(const RCPtr<PlantParam>& params)
{
    Session session;
    // Passing the tree that is already set must not detach it, hence the comparison.
    if (m_params && m_params != params)
        m_params->detach(true);
    m_params = params;
}

PyObject* PlantEngine::model()
{
    Session session;
    return m_model.get();
}

bool PlantEngine::paramChanged(IPlantParam* param)
{
    Session session;
    PlantParam* p = PlantParam::fromInterface(param);
    if (!p)
        return false;
    if (m_childModel)
        return paramChangedApart(*p);
    try
    {
        PyObject* material = nullptr;
        // Finds the material an edit belongs to: the parent if that is a PE.Material, else the
        // parameter's own object if that is one, else none. The root has no parent and so counts
        // as an ordinary edit.
        if (p->parent)
        {
            if (!p->parent->pyObject)
                fail("", kLineParentObject);
            material = p->parent->pyObject.get();
            if (!pyvalues::isInstance(material, m_materialClass.get()))
            {
                if (!p->pyObject)
                    fail("", kLineOwnObject);
                material = p->pyObject.get();
                if (!pyvalues::isInstance(material, m_materialClass.get()))
                    material = nullptr;
            }
        }
        // The new value must reach the Python object first, because readMaterial below reads the
        // material back from it.
        p->applyToPython();
        // A material edit keeps the geometry and is copied into it; any
        // other edit drops the built state.
        if (material && m_state >= State_Built)
        {
            // A material that is not listed is not used by the built plant, so there is nothing to
            // refresh.
            auto it = m_materials.find(material);
            if (it != m_materials.end())
            {
                readMaterial(material, it->second.material);
                const int32_t index = it->second.index;
                if (m_geometry && index >= 0 && size_t(index) < m_geometry->materials.size())
                {
                    // The sidedness is the geometry's, from its meshes.
                    const uint8_t twoSided = m_geometry->materials[size_t(index)].twoSided;
                    m_geometry->materials[size_t(index)] = it->second.material;
                    m_geometry->materials[size_t(index)].twoSided = twoSided;
                }
            }
        }
        // The model remains, so the next build runs with the new value without compiling again.
        if (!material && m_state > State_Compiled)
        {
            m_state = m_model ? State_Compiled : State_None;
            reset(false);
        }
        return true;
    }
    catch (const VerifyException& e)
    {
        recordError(e, false);
        return false;
    }
}

const PlantError* PlantEngine::getError()
{
    Session session;
    // Points into the engine: the next failure overwrites it, and a success does not clear it.
    return &m_error;
}

void PlantEngine::setName(const std::string& name)
{
    Session session;
    m_name = name;
}

std::string PlantEngine::getName()
{
    Session session;
    return m_name;
}

namespace
{
/// What the variation setters leave: a built plant goes back to compiled,
/// or to nothing when it has no model to build from.
int32_t unbuiltState(int32_t state, bool hasModel)
{
    if (state <= PlantEngine::State_Compiled)
        return state;
    return hasModel ? PlantEngine::State_Compiled : PlantEngine::State_None;
}
} // namespace

void PlantEngine::setGenerationSeed(int seed)
{
    Session session;
    m_generationSeed = seed;
    // A built plant with a model drops to compiled, so reset(false) discards the geometry and
    // keeps the script. The child is told last, to match.
    m_state = unbuiltState(m_state, hasModel());
    reset(false);
    tellSeeds();
}

int PlantEngine::getGenerationSeed()
{
    Session session;
    return m_generationSeed;
}

void PlantEngine::setVariationSeed(int seed)
{
    Session session;
    m_variationSeed = seed;
    m_state = unbuiltState(m_state, hasModel());
    reset(false);
    tellSeeds();
}

int PlantEngine::getVariationSeed()
{
    Session session;
    return m_variationSeed;
}

void PlantEngine::setVariationRange(float range)
{
    Session session;
    // build hands the range to variate together with the variation seed, so a change takes hold at
    // the next build.
    m_variationRange = range;
    m_state = unbuiltState(m_state, hasModel());
    reset(false);
    tellSeeds();
}

float PlantEngine::getVariationRange()
{
    Session session;
    return m_variationRange;
}

IPlantThumbnail* PlantEngine::getThumbnail()
{
    Session session;
    // A thumbnail of 0 by 0 means there is none, and gives null.
    return m_thumbnail.width() != 0 || m_thumbnail.height() != 0 ? &m_thumbnail : nullptr;
}

void PlantEngine::initPartParams(const std::string& key, PyObject* m)
{
    Session session;
    // A key that names no part is ignored. Other failures are only recorded, as there is no result
    // to return them in.
    auto it = m_parts.find(key);
    if (it == m_parts.end())
        return;
    try
    {
        bindPlantParam(it->second.params, "model", m, nullptr, nullptr);
        it->second.params->detach(false);
    }
    catch (const VerifyException& e)
    {
        recordError(e, false);
    }
}

float PlantEngine::evaluateCurve(PyObject* curve, float x)
{
    Session session;
    if (pyvalues::isInstance(curve, m_splineClass.get()))
    {
        auto it = m_curves.find(curve);
        if (it == m_curves.end())
        {
            CachedCurve cached;
            cached.function.load(curve);
            // The cache holds a reference because the object's address is the key: if the curve
            // were freed, a new object at the same address would be given the old curve's values.
            cached.object = PyObjectRef::borrow(curve);
            it = m_curves.emplace(curve, std::move(cached)).first;
        }
        return it->second.function.evaluate(x);
    }
    // Any other callable is run in Python for each value; curveTable is the way to sample it once.
    PyObject* result = curve ? PyObject_CallFunction(curve, "f", double(x)) : nullptr;
    if (!result)
        fail("", kLineCallCurve);
    const double value = PyFloat_AsDouble(result);
    Py_DECREF(result);
    // -1 is also a valid result, so it counts as a failure only when an exception is pending.
    if (value == -1.0 && PyErr_Occurred())
        fail("", kLineCallCurve);
    return float(value);
}

// The returned reference points into m_curves and holds until reset clears that cache.
const SplineFunction& PlantEngine::curveTable(PyObject* curve)
{
    Session session;
    auto it = m_curves.find(curve);
    if (it != m_curves.end())
        return it->second.function;
    CachedCurve cached;
    if (pyvalues::isInstance(curve, m_splineClass.get()))
        cached.function.load(curve);
    else
    {
        // Samples with central-difference slopes (one-sided at the ends).
        std::vector<float> y(size_t(kCurveTableSteps) + 1);
        for (int i = 0; i <= kCurveTableSteps; ++i)
            y[size_t(i)] = evaluateCurve(curve, float(i) / float(kCurveTableSteps));
        std::vector<SplineFunction::Knot> knots(y.size());
        const float h = 1.0f / float(kCurveTableSteps);
        for (size_t i = 0; i < y.size(); ++i)
        {
            // With 4 steps h is 0.25: knot 2 gets (y[3] - y[1]) / 0.5, while knot 0 gets (y[1] -
            // y[0]) / 0.25 and knot 4 gets (y[4] - y[3]) / 0.25.
            const size_t a = i == 0 ? 0 : i - 1, b = std::min(i + 1, y.size() - 1);
            knots[i] = {float(i) * h, y[i], (y[b] - y[a]) / (float(b - a) * h)};
        }
        cached.function.assign(std::move(knots));
    }
    cached.object = PyObjectRef::borrow(curve);
    return m_curves.emplace(curve, std::move(cached)).first->second.function;
}

// Drops what the current state no longer covers. reset(false) leaves a built plant alone; at
// compiled it drops the geometry, the tree and the caches; at none it also detaches the parameters
// and releases the script. reset(true) does all of this in any state, and forgets the parameters,
// the name and the seeds too.
void PlantEngine::reset(bool full)
{
    if (m_state < State_Built || full)
    {
        m_geometry.reset();
        dropTree();
        m_instances.clear();
        m_modelInstance.reset();
        m_materialOrder.clear();
        m_materials.clear();
        m_curves.clear();
    }
    if (m_state >= State_Compiled && !full)
        return;
    if (m_params)
        m_params->detach(full);
    if (full)
    {
        m_params.reset();
        m_name.clear();
        m_generationSeed = 1;
        m_variationSeed = 1;
        m_variationRange = 0;
    }
    releasePython();
}

void PlantEngine::releasePython()
{
    // Emptied first, as these pointers were taken from the class references dropped below.
    m_classes = PlantParamClasses{};
    m_locals.reset();
    m_globals.reset();
    m_model.reset();
    m_code.reset();
    m_componentClass.reset();
    m_groupClass.reset();
    m_splineClass.reset();
    m_spline2DClass.reset();
    m_spline3DClass.reset();
    m_colorClass.reset();
    m_materialClass.reset();
}

// Starts from an empty record, so nothing of an earlier error shows through. withoutPython is for
// failures where Python's lock may not be held or no exception of its own is involved.
void PlantEngine::recordError(const VerifyException& e, bool withoutPython)
{
    m_error = PlantError{};
    m_error.engineMessage = e.message;
    m_error.engineFile = e.file;
    m_error.engineLine = e.line;
    if (withoutPython || !g_started || g_finalised || !PyErr_Occurred())
        return;

    PyObject *type = nullptr, *value = nullptr, *traceback = nullptr;
    // Fetching moves the exception out of the interpreter, so the attribute calls below can run
    // and clear errors of their own. Normalising makes sure that value is an exception object with
    // attributes to read.
    PyErr_Fetch(&type, &value, &traceback);
    PyErr_NormalizeException(&type, &value, &traceback);
    PyObjectRef holdType = PyObjectRef::steal(type), holdValue = PyObjectRef::steal(value),
                holdTraceback = PyObjectRef::steal(traceback);
    if (!type || type == Py_None)
        return;
    m_error.type = stringAttribute(type, "__name__");
    // A syntax error carries the place of the mistake in its own attributes; a traceback would at
    // best show who asked for the compilation.
    if (PyErr_GivenExceptionMatches(type, PyExc_SyntaxError))
    {
        m_error.message = stringAttribute(value, "msg");
        m_error.file = stringAttribute(value, "filename");
        m_error.line = intAttribute(value, "lineno");
        m_error.offset = intAttribute(value, "offset");
        m_error.text = stringAttribute(value, "text");
        if (!m_error.text.empty() && m_error.text.back() == '\n')
            m_error.text.pop_back();
    }
    else
    {
        if (value)
        {
            if (PyObject* text = PyObject_Str(value))
            {
                PyObject* bytes = PyUnicode_AsEncodedString(text, "utf-8", "surrogateescape");
                if (bytes)
                {
                    m_error.message.assign(PyBytes_AS_STRING(bytes),
                                           size_t(PyBytes_GET_SIZE(bytes)));
                    Py_DECREF(bytes);
                }
                Py_DECREF(text);
            }
        }
        if (traceback)
        {
            PyObjectRef last = PyObjectRef::borrow(traceback);
            for (;;)
            {
                PyObject* next = PyObject_GetAttrString(last.get(), "tb_next");
                if (!next || next == Py_None)
                {
                    Py_XDECREF(next);
                    break;
                }
                last = PyObjectRef::steal(next);
            }
            m_error.line = intAttribute(last.get(), "tb_lineno");
            PyObject* frame = PyObject_GetAttrString(last.get(), "tb_frame");
            PyObject* code = frame ? PyObject_GetAttrString(frame, "f_code") : nullptr;
            m_error.file = stringAttribute(code, "co_filename");
            Py_XDECREF(code);
            Py_XDECREF(frame);
        }
    }
    // Leaves no exception behind that the next call into Python could mistake for its own.
    PyErr_Clear();
}
