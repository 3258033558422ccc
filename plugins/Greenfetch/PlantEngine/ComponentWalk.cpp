// The two stages of a build that turn the Python model into geometry: the
// component walk follows the joints of the Python component objects and
// links one native component per joint point into a tree; the geometry pass
// lets each component emit its triangles (a component object met at several
// joint points, not varied by function attributes, is emitted once and
// copied), records the mesh hierarchy, reports progress, finishes the
// geometry and builds the skeleton. Materials are read here, once per
// Python material object and build.
#define PY_SSIZE_T_CLEAN
#include <Python.h>

#include "plugins/Greenfetch/PlantEngine/PlantEngineImpl.h"
#include "plugins/Greenfetch/PlantEngine/PyValues.h"

#include <algorithm>
#include <cstring>

namespace
{
const char* const kSource = "PlantEngine/PlantEngineImpl";

constexpr int kLineNoClass = 1078;
constexpr int kLineNoClassName = 1080;
constexpr int kLineUnknownPrimitive = 1096;
constexpr int kLineWalkInterrupted = 1112;
constexpr int kLineTooDeep = 1113;
constexpr int kLineTooLarge = 1114;
constexpr int kLineJoints = 1131;
constexpr int kLineJoint = 1138;
constexpr int kLineLink = 1141;
constexpr int kLineDict = 1148;
constexpr int kLineLinkClass = 1175;
constexpr int kLineNewInstance = 1179;
constexpr int kLineInstanceParent = 1183;
constexpr int kLineGroupCall = 1191;
constexpr int kLineGroupParent = 1196;
constexpr int kLineJointComp = 1200;
constexpr int kLineJointCall = 1204;
constexpr int kLinePoint = 1212;
constexpr int kLinePointSet = 1215;
constexpr int kLineFunctionCall = 1231;
constexpr int kLineFunctionStore = 1232;
constexpr int kLinePointGroupCall = 1243;
constexpr int kLinePointGroupParent = 1248;
constexpr int kLinePointGroupPoint = 1252;
constexpr int kLineNoInstancing = 1384;
constexpr int kLinePassInterrupted = 1425;
constexpr int kLineNoMaterial = 1440;
constexpr int kLineNoColor = 1487;

[[noreturn]] void fail(int line, const char* message = "")
{
    throw VerifyException(message, kSource, line);
}

pyvalues::Site site(int line)
{
    return pyvalues::Site{kSource, line};
}

PyObjectRef attributeOrFail(PyObject* object, const char* name, int line)
{
    PyObject* v = object ? PyObject_GetAttrString(object, name) : nullptr;
    if (!v)
        fail(line);
    return PyObjectRef::steal(v);
}

void setOrFail(PyObject* object, const char* name, PyObject* value, int line)
{
    if (PyObject_SetAttrString(object, name, value) != 0)
        fail(line);
}

// A pending Python error is offered to raisePendingModuleError first; the general failure follows
// only if that call returns.
PyObjectRef callOrFail(PyObject* callable, int line)
{
    PyObject* v = PyObject_CallNoArgs(callable);
    if (!v)
    {
        raisePendingModuleError();
        fail(line);
    }
    return PyObjectRef::steal(v);
}

/// A list's items, copied, so that Python code run during the walk cannot
/// change what is walked.
PyObjectRef listCopy(PyObject* value, int line)
{
    // Only lists are accepted, not tuples or other sequences. The copy holds its own references to
    // the items, so the borrowed pointers the walk takes from it stay valid while it lives.
    if (!value || !PyList_Check(value))
        fail(line);
    PyObject* copy = PyList_GetSlice(value, 0, PyList_GET_SIZE(value));
    if (!copy)
        fail(line);
    return PyObjectRef::steal(copy);
}

std::string stringOf(PyObject* object, const char* name, int line)
{
    PyObjectRef v = pyvalues::attribute(object, name, site(line));
    return pyvalues::toString(v.get(), name, site(line));
}

float floatOf(PyObject* object, const char* name, int line)
{
    PyObjectRef v = pyvalues::attribute(object, name, site(line));
    return float(pyvalues::toDouble(v.get(), name, site(line)));
}
} // namespace

// ---- materials ----

void PlantEngine::readMaterial(PyObject* m, PlantMaterial& into)
{
    // Starting from defaults matters because dispAmpl and dispTexture are optional and keep these
    // values when the object lacks them.
    into = PlantMaterial();
    into.name = stringOf(m, "name", kLineNoMaterial);
    // A nameless material takes the label of the parent of the parameter bound to it, if there is
    // one.
    if (into.name.empty() && m_params)
    {
        RCPtr<PlantParam> bound = m_params->findByObject(m);
        if (bound && bound->parent)
            into.name = bound->parent->label;
    }
    if (!pyvalues::hasAttribute(m, "color"))
        fail(kLineNoColor);
    PyObjectRef color = attributeOrFail(m, "color", kLineNoColor);
    into.r = floatOf(color.get(), "r", kLineNoColor);
    into.g = floatOf(color.get(), "g", kLineNoColor);
    into.b = floatOf(color.get(), "b", kLineNoColor);
    into.transp = floatOf(m, "transp", kLineNoColor);
    into.ambient = floatOf(m, "ambient", kLineNoColor);
    into.diffuse = floatOf(m, "diffuse", kLineNoColor);
    into.specular = floatOf(m, "specular", kLineNoColor);
    into.power = floatOf(m, "power", kLineNoColor);
    into.bumpAmpl = floatOf(m, "bumpAmpl", kLineNoColor);
    if (pyvalues::hasAttribute(m, "dispAmpl"))
        into.dispAmpl = floatOf(m, "dispAmpl", kLineNoColor);
    into.colorTexture = stringOf(m, "colorTexture", kLineNoColor);
    into.alphaTexture = stringOf(m, "alphaTexture", kLineNoColor);
    into.blendTexture = stringOf(m, "blendTexture", kLineNoColor);
    into.bumpTexture = stringOf(m, "bumpTexture", kLineNoColor);
    if (pyvalues::hasAttribute(m, "dispTexture"))
        into.dispTexture = stringOf(m, "dispTexture", kLineNoColor);
    into.shift_u = floatOf(m, "shift_u", kLineNoColor);
    into.shift_v = floatOf(m, "shift_v", kLineNoColor);
    into.scale_u = floatOf(m, "scale_u", kLineNoColor);
    into.scale_v = floatOf(m, "scale_v", kLineNoColor);
}

PlantMaterialEntry* PlantEngine::getMaterial(PyObject* material)
{
    Session session;
    if (!material)
        fail(kLineNoMaterial);
    // The key is the object's identity, so two equal but separate Python materials get an entry
    // each here.
    auto it = m_materials.find(material);
    if (it != m_materials.end())
        return &it->second;
    PlantMaterialEntry entry;
    // Read before it is inserted, so a failed read leaves no half-filled entry. The reference
    // stored in the entry keeps the object alive, and so keeps the address used as key from being
    // reused.
    readMaterial(material, entry.material);
    entry.object = PyObjectRef::borrow(material);
    PlantMaterialEntry& placed = m_materials.emplace(material, std::move(entry)).first->second;
    // Pointers to the entries are kept here and in the components, so m_materials must not move
    // its elements when it grows.
    m_materialOrder.push_back(&placed);
    return &placed;
}

// ---- the walk ----

PlantEngine::ObjectKind PlantEngine::classify(PyObject* object, PE::ComponentFactory* factory)
{
    // The group test comes before the name lookup, so a group needs no place in the table.
    // Primitives are matched by the exact name of their class: a Python subclass under another
    // name is not found and fails, even if its base is listed.
    PyObjectRef cls = attributeOrFail(object, "__class__", kLineNoClass);
    PyObjectRef name = attributeOrFail(cls.get(), "__name__", kLineNoClassName);
    const int component = PyObject_IsSubclass(cls.get(), m_componentClass.get());
    if (component < 0)
        fail(kLineNoClass);
    if (component == 0)
        return ObjectKind::NotComponent;
    const int group = PyObject_IsSubclass(cls.get(), m_groupClass.get());
    if (group < 0)
        fail(kLineNoClass);
    if (group == 1)
        return ObjectKind::Group;
    const std::string className =
        pyvalues::toString(name.get(), "__name__", site(kLineNoClassName));
    // The binary search needs m_primitives sorted by name.
    auto it = std::lower_bound(m_primitives.begin(), m_primitives.end(), className,
                               [](const auto& entry, const std::string& key)
                               { return entry.first < key; });
    // A name the table lists without a factory is a primitive not built yet.
    if (it == m_primitives.end() || it->first != className || !it->second)
        fail(kLineUnknownPrimitive);
    if (factory)
        *factory = it->second;
    return ObjectKind::Primitive;
}

void PlantEngine::checkCancelled(int line)
{
    if (m_progress && m_progress->isCancelled())
    {
        m_progress->stop();
        fail(line, "Build interrupted!");
    }
}

void PlantEngine::dropTree()
{
    // Releasing m_root alone would not free a tree whose children still hold references to their
    // parents; detachTree breaks these first.
    if (m_root)
        m_root->detachTree();
    m_root.reset();
}

// With an empty out this makes the root from object; the recursive calls pass a child that is
// already initialised and only follow its joints. A root object that is no primitive leaves out
// empty and returns without an error. The order matters for each joint: prepare the instance, call
// the joint for its points, then create, initialise and walk one child per point.
void PlantEngine::walk(RCPtr<PE::Component>& out, const RCPtr<PE::Component>& parent,
                       PyObject* object, int depth)
{
    checkCancelled(kLineWalkInterrupted);
    // A component linked back to one of its ancestors would recurse without end; the depth limit
    // turns that into an error.
    if (depth > kMaxLinkDepth)
        fail(kLineTooDeep, "model too deep");
    if (!out)
    {
        PE::ComponentFactory factory = nullptr;
        if (classify(object, &factory) != ObjectKind::Primitive)
            return;
        out = factory(parent, object);
        out->initFromScript(object);
        m_componentCount = 1;
    }

    PyObjectRef joints =
        listCopy(attributeOrFail(object, "joints", kLineJoints).get(), kLineJoints);
    for (Py_ssize_t ji = 0; ji < PyList_GET_SIZE(joints.get()); ++ji)
    {
        PyObject* j = PyList_GET_ITEM(joints.get(), ji);
        if (!j)
            fail(kLineJoint);
        PyObjectRef link = attributeOrFail(j, "link", kLineLink);
        if (link.get() == Py_None)
            continue;
        PE::ComponentFactory linkFactory = nullptr;
        // Whatever is not a primitive, group or not, is called below and must answer with one.
        const bool linkIsPrimitive = classify(link.get(), &linkFactory) == ObjectKind::Primitive;

        // The function attributes of the link, in dictionary order.
        std::vector<std::pair<PyObjectRef, PyObjectRef>> functions;
        // Only the instance's own attributes are searched, so methods of the class do not count,
        // and the __code__ test keeps out callables such as classes. The references are owned
        // because calling the functions can change the dictionary.
        PyObjectRef dict = attributeOrFail(link.get(), "__dict__", kLineDict);
        if (!PyDict_Check(dict.get()))
            fail(kLineDict);
        {
            Py_ssize_t pos = 0;
            PyObject *key, *value;
            while (PyDict_Next(dict.get(), &pos, &key, &value))
                if (PyCallable_Check(value) && PyObject_HasAttrString(value, "__code__"))
                    functions.emplace_back(PyObjectRef::borrow(key), PyObjectRef::borrow(value));
        }

        // Without functions the link itself is used at every point, which allows instancing. With
        // them, results are stored on a separate instance, so the link keeps its functions for the
        // next joint that uses it.
        PyObjectRef inst = link;
        if (!functions.empty())
        {
            // A fresh instance that shares no attribute values with the link.
            PyObjectRef cls = attributeOrFail(link.get(), "__class__", kLineLinkClass);
            // Calling __new__ directly does not run __init__; the state comes from the copied
            // dictionary. That copy is one level deep: a list held by an attribute is still the
            // link's own.
            PyObject* made = PyObject_CallMethod(cls.get(), "__new__", "O", cls.get());
            if (!made)
                fail(kLineNewInstance);
            inst = PyObjectRef::steal(made);
            PyObjectRef copy = PyObjectRef::steal(PyDict_Copy(dict.get()));
            if (!copy)
                fail(kLineNewInstance);
            setOrFail(inst.get(), "__dict__", copy.get(), kLineNewInstance);
        }
        setOrFail(inst.get(), "parent", object, kLineInstanceParent);

        PyObjectRef comp;
        PE::ComponentFactory compFactory = nullptr;
        auto callGroup = [&](int callLine, int parentLine)
        {
            comp = callOrFail(inst.get(), callLine);
            if (classify(comp.get(), &compFactory) != ObjectKind::Primitive)
                fail(callLine, "A group must answer a primitive component");
            setOrFail(comp.get(), "parent", object, parentLine);
        };
        // Without functions nothing varies from point to point, so the group is called once per
        // joint and its component shared. With functions it is called again at each point, after
        // they have been evaluated.
        if (!linkIsPrimitive && functions.empty())
            callGroup(kLineGroupCall, kLineGroupParent);

        setOrFail(j, "comp", inst.get(), kLineJointComp);
        PyObjectRef points = listCopy(callOrFail(j, kLineJointCall).get(), kLineJointCall);
        for (Py_ssize_t pi = 0; pi < PyList_GET_SIZE(points.get()); ++pi)
        {
            PyObject* p = PyList_GET_ITEM(points.get(), pi);
            if (!p)
                fail(kLinePoint);
            // The component constructor reads jpoint, so it must be set before the factory runs.
            setOrFail(inst.get(), "jpoint", p, kLinePointSet);
            RCPtr<PE::Component> child;
            // A primitive's constructor reads norm and flexible before this point's functions are
            // evaluated; initFromScript sees the new values. A group's component is built only
            // after them.
            if (linkIsPrimitive)
                child = linkFactory(out, inst.get());
            // The list still holds the callables although inst now carries their results, so they
            // are evaluated anew at every point. Each result is stored at once and is visible to
            // the functions after it.
            for (auto& [key, f] : functions)
            {
                PyObject* value =
                    PyObject_CallFunctionObjArgs(f.get(), inst.get(), m_model.get(), nullptr);
                if (!value)
                {
                    raisePendingModuleError();
                    fail(kLineFunctionCall);
                }
                PyObjectRef hold = PyObjectRef::steal(value);
                if (PyObject_SetAttr(inst.get(), key.get(), value) != 0)
                    fail(kLineFunctionStore);
            }
            PyObjectRef cur = inst;
            if (!linkIsPrimitive)
            {
                if (!functions.empty())
                    callGroup(kLinePointGroupCall, kLinePointGroupParent);
                setOrFail(comp.get(), "jpoint", p, kLinePointGroupPoint);
                child = compFactory(out, comp.get());
                cur = comp;
            }
            if (functions.empty())
            {
                // The same object at every point: emitted once, then copied.
                child->instanceKey = cur;
                // The uses add up over the whole walk, not per joint: a leaf at 5 points of a
                // branch that itself stands at 10 points counts 50, if both are primitives without
                // function attributes. The record's reference keeps the key's address from being
                // reused.
                Instancing& record = m_instances[cur.get()];
                if (!record.object)
                    record.object = cur;
                ++record.uses;
            }
            child->initFromScript(cur.get());
            child->link = link;
            if (++m_componentCount > kMaxComponents)
                fail(kLineTooLarge, "model too large");
            // In the tree before its own walk, so that a failure deeper down
            // leaves no part of the tree that dropTree cannot reach.
            out->children.push_back(child);
            // Walked before the next point, which overwrites jpoint and the function results on
            // the same instance.
            walk(child, out, cur.get(), depth + 1);
        }
    }
}

// ---- the geometry pass ----

bool PlantEngine::makeGeometry(bool withSkeleton)
{
    m_geometry = std::make_unique<PlantGeom>();
    // Indices must be in place before emission, since faceMaterial hands them to the faces.
    for (PlantMaterialEntry* entry : m_materialOrder)
    {
        entry->index = int32_t(m_geometry->materials.size());
        m_geometry->materials.push_back(entry->material);
    }
    // The walk's count becomes the total for the progress report, and the counter restarts for the
    // components emitted.
    m_componentTotal = m_componentCount;
    m_componentCount = 0;
    if (m_progress)
        m_progress->begin();
    const PlantMatrix start = PlantMatrix::rotationAboutAxis(Vec3f(0, 0, 1), plantconst::kHalfPiF);
    if (!emitTree(*m_root, start, -1))
        return false;
    // The shared geometries, and the references that protected their keys, are needed only during
    // emission.
    m_instances.clear();
    // Materials equal but for their names share one place from here on.
    const std::vector<int32_t> places = m_geometry->finish();
    // The result maps an old index to its final one: with places {0, 1, 0} the third material now
    // answers 0, so an index read earlier may be out of date.
    for (PlantMaterialEntry* entry : m_materialOrder)
        entry->index = places[size_t(entry->index)];
    if (!withSkeleton)
        return true;
    m_geometry->updateSize(true);
    // The identity matrix and joint -1 mark the top of the tree, for which
    // Component::buildSkeleton adds the quarter turn that start gives the meshes.
    m_root->buildSkeleton(*m_geometry, Vec3f(), Basis3f::identity(), PlantMatrix(), -1, 0);
    m_geometry->updateJoints(true);
    return true;
}

bool PlantEngine::emitTree(PE::Component& c, const PlantMatrix& world, int32_t parentMesh)
{
    // Worked out after the parent was emitted, so a shift written into this child by then, as
    // Branch::castChild does, is included.
    const PlantMatrix M = PlantMatrix::multiply(world, c.localMatrix());
    if (c.instanceKey)
    {
        auto it = m_instances.find(c.instanceKey.get());
        if (it == m_instances.end())
            fail(kLineNoInstancing);
        Instancing& record = it->second;
        // A component used once is emitted straight into the plant with its world matrix. A shared
        // one is emitted once, with the identity, into its record; every use, the first included,
        // is then a placed copy, and emit is not called for the later ones.
        if (record.uses < 2)
            c.emit(*m_geometry, M);
        else
        {
            if (!record.geometry)
            {
                record.geometry = std::make_unique<PlantGeom>();
                c.emit(*record.geometry, PlantMatrix());
            }
            c.meshIndex = m_geometry->instance(*record.geometry, M);
        }
    }
    else
        c.emit(*m_geometry, M);
    if (c.meshIndex >= 0 && size_t(c.meshIndex) < m_geometry->meshes.size())
    {
        PlantMesh& mesh = m_geometry->meshes[size_t(c.meshIndex)];
        mesh.parent = parentMesh;
        mesh.matrix = M;
    }
    ++m_componentCount;
    checkCancelled(kLinePassInterrupted);
    if (m_progress)
        m_progress->progress(m_componentCount, m_componentTotal, std::string());
    // A component without a mesh is passed over in the hierarchy: its children hang on the nearest
    // mesh above, or on -1 when there is none.
    const int32_t below = c.meshIndex >= 0 ? c.meshIndex : parentMesh;
    for (const RCPtr<PE::Component>& child : c.children)
        if (!emitTree(*child, M, below))
            return false;
    return true;
}
