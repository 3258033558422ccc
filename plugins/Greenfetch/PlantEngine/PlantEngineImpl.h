// The process's one plant engine and its Python host.
#pragma once

#include "plugins/Greenfetch/PlantEngine/Component.h"
#include "plugins/Greenfetch/PlantEngine/PlantEngine.h"
#include "plugins/Greenfetch/PlantEngine/PlantGeom.h"
#include "plugins/Greenfetch/PlantEngine/PlantParamImpl.h"
#include "plugins/Greenfetch/PlantEngine/Spline.h"

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace plantscripts
{
class ScriptProcess;
struct Outcome;
} // namespace plantscripts

/// An inserted plant: its name, variation numbers and parameters.
struct PlantPart
{
    std::string name;
    int32_t generationSeed = 1;
    int32_t variationSeed = 1;
    float variationRange = 0;
    RCPtr<PlantParam> params;
};

class PlantEngine final : public IPlantEngine
{
public:
    enum State
    {
        State_None = 0,
        State_Compiled = 1,
        State_Built = 2,
        State_GeometryRead = 3,
    };

    /// Holds the engine's lock and, while the interpreter runs, Python's
    /// global lock: every engine call and every Python call of the
    /// parameters runs inside one, so the engine may be called from any one
    /// thread at a time. Sessions nest.
    class Session
    {
    public:
        Session();
        ~Session();
        Session(const Session&) = delete;
        Session& operator=(const Session&) = delete;

    private:
        std::unique_lock<std::recursive_mutex> m_lock;
        bool m_gil = false;
        int m_gilState = 0;
    };

    static PlantEngine& instance();

    bool isCompiled() override;
    bool isBuilt() override;
    std::string getScript() override;
    void setScript(const char* text, unsigned length) override;
    void setSearchPath(const std::string& path) override;
    void clear() override;
    void setLimits(double seconds, std::size_t bytes) override;
    bool compile(const std::string& fileName) override;
    bool build(IBuildProgress* progress, bool withSkeleton) override;
    void invalidate() override;
    bool saveToMemory(char*& block, unsigned& length, int key) override;
    bool save(opstream& out, int key) override;
    bool loadFromMemory(const char* block, int length, int key) override;
    bool load(ipstream& in, int key) override;
    bool insertPart(ipstream& in) override;
    PlantGeom* takeGeometry(bool take) override;
    IPlantParam* getParams() override;
    bool paramChanged(IPlantParam* param) override;
    const PlantError* getError() override;
    void setName(const std::string& name) override;
    std::string getName() override;
    void setGenerationSeed(int seed) override;
    int getGenerationSeed() override;
    void setVariationSeed(int seed) override;
    int getVariationSeed() override;
    void setVariationRange(float range) override;
    float getVariationRange() override;
    IPlantThumbnail* getThumbnail() override;
    ~PlantEngine() override;

    /// Clears the engine and reads a plant file (`tag` "STUB": the tag comes
    /// from the stream); a failure is recorded and leaves the engine cleared.
    bool readChunk(ipstream& in, int key, int32_t tag);
    /// Writes the plant under `tag` in version 3.
    bool writeChunk(opstream& out, int key, int32_t tag);

    /// The state (State_*).
    int state();
    /// The root parameter, counted.
    RCPtr<PlantParam> params();
    /// Puts in place the root parameter of a plant read from a file.
    void setParams(const RCPtr<PlantParam>& params);
    /// The model object of the compiled script, or null (a borrowed
    /// reference; hold a Session while using it).
    PyObject* model();
    /// The inserted parts by key.
    std::map<std::string, PlantPart>& parts() { return m_parts; }

    /// Binds the parameters of the inserted part `key` to `m` (the module's
    /// initParams); an unknown key does nothing.
    void initPartParams(const std::string& key, PyObject* m);
    /// Evaluates a curve (see evaluateCurve).
    float evaluateCurve(PyObject* curve, float x);
    /// The curve as a native function, made once per curve object until the
    /// next reset: a PE.Spline is loaded, any other curve (a Python function)
    /// is sampled into a table at kCurveTableSteps + 1 points over [0, 1],
    /// so that evaluating it calls no Python. The reference stays valid
    /// until the next reset.
    const SplineFunction& curveTable(PyObject* curve);
    static constexpr int kCurveTableSteps = 128;
    /// The build's record of a Python material object, read on first use.
    PlantMaterialEntry* getMaterial(PyObject* material);

    /// The walk's limits: links deep and components in all.
    static constexpr int kMaxLinkDepth = 64;
    static constexpr int kMaxComponents = 200000;
    /// The class objects of the running script.
    const PlantParamClasses& classes() const { return m_classes; }

    /// Whether the interpreter has been finalised in this process; it is not
    /// started again then.
    static bool interpreterFinalised();

    /// From now on the scripts run in a child program, `program` (see
    /// ScriptProcess.h), which is ended at a script's time limit whatever
    /// the script runs; empty: here again. Keeps the plant, not its
    /// compiled state.
    void runScriptsApart(const std::string& program);
    bool scriptsApart() const { return m_child != nullptr; }
    /// The process id of the scripts' child program while it runs, else 0.
    std::uint32_t scriptProcessId() const;
    /// In the child program: what scripts print goes to the standard
    /// error, since the standard output carries the engine's answers.
    static void ScriptOutputToErrors();
    /// Starts the interpreter now rather than at the first compile; a
    /// failure is recorded (and met again by that compile).
    void startInterpreterNow();
    /// The error of a script that ran past its time limit.
    static VerifyException TimeLimitPassed(double seconds);
    /// The error of a script that passed its memory limit.
    static VerifyException MemoryLimitPassed(std::size_t bytes);
    /// The folders of the interpreter's own installation (its module path
    /// at its start), once it has started.
    static std::vector<std::string> InterpreterFolders();

private:
    PlantEngine();

    /// Whether a compiled model exists (here or in the child).
    bool hasModel() const;
    /// The calls that cross to the child; each records what went wrong.
    bool compileApart(const std::string& fileName);
    bool buildApart(IBuildProgress* progress, bool withSkeleton);
    bool paramChangedApart(PlantParam& param);
    /// A request of the plain calls (clear, invalidate, the seeds, the
    /// geometry taken) with its arguments; the child's model state read back.
    void tellChild(uint8_t request, const std::string& arguments);
    /// The seeds and range to the child, when it has a model.
    void tellSeeds();
    /// Sends `request`, led by its code and followed by the limits once the
    /// arguments are in, and waits for its answer within the time limit,
    /// passing the build's progress on; false when the child passed it,
    /// stopped or could not start: the error is recorded and the compiled
    /// state is gone.
    bool askChild(const std::string& request, std::string& answer);
    /// The child and its compiled state are gone: why, as the error.
    void childLost(const VerifyException& why);
    /// Ends the child's process group for `why`, which becomes the error;
    /// false.
    bool childEnded(const VerifyException& why);
    /// The child is ended, having stopped or answered what cannot be read.
    void childStopped();
    /// The child's state, model and (when the call failed) error taken
    /// here; whether the call succeeded.
    bool takeOutcome(const plantscripts::Outcome& outcome);

    void startInterpreter();
    void runScript();
    void reset(bool full);
    void recordError(const VerifyException& e, bool withoutPython);
    void releasePython();
    void readMaterial(PyObject* object, PlantMaterial& into);

    // The component walk and the geometry pass.
    enum class ObjectKind
    {
        NotComponent,
        Group,
        Primitive,
    };
    ObjectKind classify(PyObject* object, PE::ComponentFactory* factory);
    void walk(RCPtr<PE::Component>& out, const RCPtr<PE::Component>& parent, PyObject* object,
              int depth);
    bool makeGeometry(bool withSkeleton);
    bool emitTree(PE::Component& c, const PlantMatrix& world, int32_t parentMesh);
    void checkCancelled(int line);
    void dropTree();

    std::recursive_mutex m_mutex;

    std::string m_script;
    std::string m_name;
    int32_t m_generationSeed = 1;
    int32_t m_variationSeed = 1;
    float m_variationRange = 0;
    RCPtr<PlantParam> m_params;
    std::map<std::string, PlantPart> m_parts;
    int32_t m_state = State_None;
    std::string m_searchPath;
    PlantError m_error;
    double m_seconds = kDefaultSeconds;
    std::size_t m_bytes = kDefaultBytes;

    PyObjectRef m_code, m_globals, m_locals, m_model, m_modelInstance;
    PyObjectRef m_componentClass, m_groupClass, m_splineClass, m_spline2DClass, m_spline3DClass,
        m_colorClass, m_materialClass;
    PlantParamClasses m_classes;

    PlantThumbnail m_thumbnail;
    std::unique_ptr<PlantGeom> m_geometry;

    RCPtr<PE::Component> m_root;
    int32_t m_componentCount = 0;
    int32_t m_componentTotal = 0;
    /// The build's materials by Python object, and in order of first use.
    std::map<PyObject*, PlantMaterialEntry> m_materials;
    std::vector<PlantMaterialEntry*> m_materialOrder;
    /// A Python component object met at several joint points: how often,
    /// and the geometry it emitted once.
    struct Instancing
    {
        PyObjectRef object;
        int32_t uses = 0;
        std::unique_ptr<PlantGeom> geometry;
    };
    std::map<PyObject*, Instancing> m_instances;
    /// The primitive factories by class name, sorted; null for primitives
    /// that are not built yet.
    std::vector<std::pair<std::string, PE::ComponentFactory>> m_primitives;

    IBuildProgress* m_progress = nullptr;
    /// The evaluators of the PE.Spline objects met since the last reset, by
    /// identity; each holds its object.
    struct CachedCurve
    {
        PyObjectRef object;
        SplineFunction function;
    };
    std::map<PyObject*, CachedCurve> m_curves;

    /// The child program when scripts run apart, and whether it holds a
    /// compiled model.
    std::unique_ptr<plantscripts::ScriptProcess> m_child;
    bool m_childModel = false;

    friend class Session;
};
