// The plant engine's interface: one engine per process runs a plant script in
// the embedded Python interpreter, mirrors the model's user parameters and
// records every failure. Python's headers stay in the sources.
//
// The engine embeds Debian's Python 3.11: CMake finds its interpreter and embedding library in one
// lookup (`Interpreter` and `Development.Embed` under `/usr`, `cmake/Morvane.cmake`), so a version
// manager's `python3` on the `PATH` is never taken, and every check that runs a Python script uses
// `Python3_EXECUTABLE` (`Greenfetch.ScriptsCompile` compiles the package and the example plants,
// bytecode into the build folder).
//
// One interpreter per process, started by the first `compile` from an isolated `PyConfig` (no site
// import, no user site, `PYTHON*` variables ignored, no bytecode written, no signal handlers) after
// `PyImport_AppendInittab` registered `PyPlantEngineCPP`; it is finalised by the engine's
// destructor and never started again. `sys.path` is exactly the engine folder the caller set
// (`setSearchPath`), never the current folder or the plant file's. Every run starts with the
// modules of the start-up only (`sys.modules` is pruned), a fresh module object of
// `PyPlantEngineCPP`, a freshly imported package and a copy of the built-ins, so nothing passes
// from one plant to the next. Under the address sanitiser Python takes every object from the C
// library's heap (`PYMEM_ALLOCATOR_MALLOC`), so that the leak checker sees an object the module
// loses and the address checker its bounds; the memory count wraps that heap's domains then. Only
// the user's opening or running a plant runs a script (in its own process, ScriptProcess.h), and
// nothing in a plant file chooses which file is run or where anything is written.
//
// Every check raises a `VerifyException` (message, source name `PlantEngine/PlantEngineImpl`,
// `PlantEngine/PlantParamImpl`, `PlantEngine/Spline`, line); engine operations record it with the
// pending Python error (type, message, file and line of the frame that raised, or a syntax error's
// text and offset) and answer false; `build` raises it again. Nothing is printed. A module function
// cannot throw through the interpreter: it keeps its exception and the Python error of the moment
// (`PendingModuleError`), raises a `RuntimeError` in Python, and the engine restores and records
// both once the interpreter has returned.
//
// Parameter groups deeper than 64 (in a record, or a Python object listing itself) are refused;
// record lengths are read in pieces, so a damaged length costs no large allocation. Scripts run
// with separate global and local dictionaries, so names a script defines at its top are seen by its
// top-level code only (the example plants hand their parts to the model). Numbers are written back
// as Python floats. The error record keeps only the last error. Choices are never cleared and
// values never clamped to their range. The variation setters and a non-material parameter edit send
// a built plant back to state 1, or to 0 when no script has run, so a later `compile` runs the
// script.
//
// Cloned groups own their cloned children.
//
// `plugins/Greenfetch/Greenfetch/` (copied beside the program as `Greenfetch/`): `Include.py`
// (Python 3, built-in modules only) with `Group`, `Component` and the primitive classes, `Joint`,
// `Material`, `Color3f`, `Vector3f`, `Point2f`, the curves `Spline` (knots with slopes), `Spline2D`
// and `Spline3D` (Hermite segments; closed curves take their tangents from `progon3`), `insertPart`
// and wrappers of the module; and the example plants: `Tree.py` (all ten primitives: branches
// welded onto branches down to "levels", Hermite, simple and needle leaves, a tape ribbon, and at
// its foot a ball carrying a disc of cylinder roots, a revolved flare and a profiled stone),
// `SimplePlant.py` (a branch with folded leaves) and `Grass.py` (tape blades).
//
// Joint points are `PE.JPoint` objects (s, dist, ax, ay, az; u and v on a ball). `build` calls the
// model and walks what it answers (`ComponentWalk.cpp`): a Python object whose class derives from
// `PE.Component` and not `PE.Group` is a primitive, found by class name in the engine's factory
// table (all ten names, sorted; any other class fails the walk at its unknown primitive check).
//
// For each joint of a component, each joint point makes one child component; a link that is a group
// is called for its primitive; a link with function attributes (plain functions in its dictionary)
// is copied into a fresh instance (`cls.__new__` and a copy of its `__dict__`, in place of Python
// 2's `PyInstance_NewRaw`) and the functions are called with (instance, model) at every point.
// Otherwise the same Python object meets every point: it is recorded as the children's instancing
// key and counted. A child enters the tree before its own walk, so a failure deeper down leaves
// nothing that `detachTree` cannot reach. The walk stops at 64 links ("model too deep") and 200,000
// components ("model too large"), so a self-linking model ends.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>

struct _object;
typedef struct _object PyObject;

class IPlantParam;
class PlantGeom;
class IPlantThumbnail;
class ipstream;
class opstream;

/// The one exception of the engine and its parts: the message, the source
/// name of the unit that checked and the line of the check.
struct VerifyException
{
    VerifyException(std::string message, std::string file, int line)
        : message(std::move(message)), file(std::move(file)), line(line)
    {
    }
    std::string message;
    std::string file;
    int32_t line;
};

/// The last error of the engine: Python's side (type, message, file, line,
/// source text and column of a syntax error) and the engine's own check.
struct PlantError
{
    std::string type;
    std::string message;
    std::string file;
    int32_t line = 0;
    std::string text;
    int32_t offset = 0;
    std::string engineMessage;
    std::string engineFile;
    int32_t engineLine = 0;
};

/// The engine's counted base: objects die with their last RCPtr.
class RCObject
{
public:
    RCObject() = default;
    RCObject(const RCObject&) : m_uses(0) {}
    RCObject& operator=(const RCObject&) { return *this; }
    virtual ~RCObject() = default;

    void addRef() { ++m_uses; }
    void release()
    {
        if (--m_uses == 0)
            delete this;
    }
    int32_t uses() const { return m_uses; }

private:
    int32_t m_uses = 0;
};

template <class T> class RCPtr
{
public:
    RCPtr() = default;
    RCPtr(T* object) : m_object(object) { acquire(); }
    RCPtr(const RCPtr& other) : m_object(other.m_object) { acquire(); }
    RCPtr(RCPtr&& other) noexcept : m_object(other.m_object) { other.m_object = nullptr; }
    template <class U> RCPtr(const RCPtr<U>& other) : m_object(other.get()) { acquire(); }
    ~RCPtr() { drop(); }

    RCPtr& operator=(const RCPtr& other)
    {
        RCPtr copy(other);
        std::swap(m_object, copy.m_object);
        return *this;
    }
    RCPtr& operator=(RCPtr&& other) noexcept
    {
        std::swap(m_object, other.m_object);
        return *this;
    }

    T* get() const { return m_object; }
    T* operator->() const { return m_object; }
    T& operator*() const { return *m_object; }
    explicit operator bool() const { return m_object != nullptr; }
    void reset() { RCPtr().swap(*this); }
    void swap(RCPtr& other) { std::swap(m_object, other.m_object); }
    bool operator==(const RCPtr& other) const { return m_object == other.m_object; }
    bool operator!=(const RCPtr& other) const { return m_object != other.m_object; }

private:
    void acquire()
    {
        if (m_object)
            m_object->addRef();
    }
    void drop()
    {
        if (m_object)
            m_object->release();
        m_object = nullptr;
    }
    T* m_object = nullptr;
};

/// One counted reference to a Python object. Changing it needs the
/// interpreter's lock, which every engine call holds.
class PyObjectRef
{
public:
    PyObjectRef() = default;
    PyObjectRef(const PyObjectRef& other);
    PyObjectRef(PyObjectRef&& other) noexcept : m_object(other.m_object)
    {
        other.m_object = nullptr;
    }
    ~PyObjectRef();
    PyObjectRef& operator=(const PyObjectRef& other);
    PyObjectRef& operator=(PyObjectRef&& other) noexcept;

    /// Takes over a new reference (null allowed).
    static PyObjectRef steal(PyObject* object);
    /// Adds a reference to a borrowed object.
    static PyObjectRef borrow(PyObject* object);

    PyObject* get() const { return m_object; }
    explicit operator bool() const { return m_object != nullptr; }
    /// Drops the reference.
    void reset();
    /// Hands the reference to the caller.
    PyObject* detach();

private:
    PyObject* m_object = nullptr;
};

/// The progress sink of a build.
class IBuildProgress
{
public:
    virtual ~IBuildProgress() = default;
    /// The geometry pass starts.
    virtual void begin() = 0;
    virtual void progress(int done, int total, const std::string& text) = 0;
    /// Called before a cancellation is raised.
    virtual void stop() = 0;
    virtual bool isCancelled() = 0;
};

/// What the application asks of the process's plant engine.
class IPlantEngine
{
public:
    virtual bool isCompiled() = 0;
    virtual bool isBuilt() = 0;
    virtual std::string getScript() = 0;
    virtual void setScript(const char* text, unsigned length) = 0;
    virtual void setSearchPath(const std::string& path) = 0;
    virtual void clear() = 0;
    /// A script runs at most this long and holds at most this much memory
    /// while it compiles or builds; past either it is interrupted and the
    /// error record names the limit. Defaults: 60 s and 1 GiB.
    virtual void setLimits(double seconds, std::size_t bytes) = 0;
    static constexpr double kDefaultSeconds = 60;
    static constexpr std::size_t kDefaultBytes = std::size_t(1) << 30;
    /// Compiles and runs the script; `fileName` is what error reports show.
    virtual bool compile(const std::string& fileName) = 0;
    /// Builds the model; a failure is recorded and raised as VerifyException.
    virtual bool build(IBuildProgress* progress, bool withSkeleton) = 0;
    virtual void invalidate() = 0;
    /// Writes the plant into a new block of exactly its length (the caller
    /// owns it, delete[]); `key` -1 is the built-in protection key.
    virtual bool saveToMemory(char*& block, unsigned& length, int key) = 0;
    /// Writes the plant as a "PCOB" file of version 3.
    virtual bool save(opstream& out, int key) = 0;
    virtual bool loadFromMemory(const char* block, int length, int key) = 0;
    /// Reads a plant file of any tag; a failure leaves the engine cleared.
    virtual bool load(ipstream& in, int key) = 0;
    /// Puts another plant file's plant in front of this one as a part.
    virtual bool insertPart(ipstream& in) = 0;
    /// The built geometry; with `take` the caller owns it.
    virtual PlantGeom* takeGeometry(bool take) = 0;
    virtual IPlantParam* getParams() = 0;
    virtual bool paramChanged(IPlantParam* param) = 0;
    virtual const PlantError* getError() = 0;
    virtual void setName(const std::string& name) = 0;
    virtual std::string getName() = 0;
    virtual void setGenerationSeed(int seed) = 0;
    virtual int getGenerationSeed() = 0;
    virtual void setVariationSeed(int seed) = 0;
    virtual int getVariationSeed() = 0;
    virtual void setVariationRange(float range) = 0;
    virtual float getVariationRange() = 0;
    virtual IPlantThumbnail* getThumbnail() = 0;
    virtual ~IPlantEngine() = default;
};

/// The process's one engine, made at the first call.
IPlantEngine* thePlantEngine();

/// Evaluates a curve of the model (a PE.Spline or any callable) at x.
float evaluateCurve(PyObject* curve, float x);
