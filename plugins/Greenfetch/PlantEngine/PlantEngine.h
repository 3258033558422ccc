// The plant engine's interface: one engine per process runs a plant script in
// the embedded Python interpreter, mirrors the model's user parameters and
// records every failure. Python's headers stay in the sources.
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
