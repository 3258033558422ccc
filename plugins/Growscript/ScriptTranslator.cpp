#include "plugins/Growscript/ScriptTranslator.h"

#include "plugins/Growscript/GrowscriptModule.h"
#include "plugins/Growscript/RenderableScripts.h"
#include "plugins/Growscript/ScriptObjects.h"

#include "plugins/Grammarcore/Scanning.h"
#include "plugins/Grammarcore/Values.h"
#include "scene3d/G3D_Scene.h"
#include "scene3d/lines/ProjectableBrokenLine3D.h"

G_IMPLEMENT_META(ScriptTranslator, LSystemTranslator, &g_hGrowscriptModule)

ScriptTranslator::ScriptTranslator() = default;

ScriptTranslator::ScriptTranslator(Grammar* grammar, LScriptComponent* component)
    : LSystemTranslator(grammar), component(component)
{
    add_handle(G3D_Object::Scene());
    add_handle(component ? static_cast<G3D_Object*>(component) : nullptr);
}

ScriptTranslator::~ScriptTranslator()
{
    for (auto entry = garbage.rbegin(); entry != garbage.rend(); ++entry)
        if (GObject* object = entry->get())
        {
            entry->reset();
            Destroy(object);
        }
}

void ScriptTranslator::Destroy(GObject* object)
{
    if (auto* streamable = g_cast<GStreamable>(object))
        GStreamable::destroy(streamable);
    else
        delete object;
}

bool ScriptTranslator::handleValid(int h) const
{
    return object_at(h) != nullptr;
}

GObject* ScriptTranslator::object_at(int h) const
{
    if (h < 0 || size_t(h) >= handles.size())
        return nullptr;
    GObject* object = handles[size_t(h)].get();
    return object && !object->isCondemned() ? object : nullptr;
}

int ScriptTranslator::add_handle(GObject* object)
{
    const int h = int(handles.size());
    handles.emplace_back(object);
    if (object)
        m_index.emplace(object, h);
    if (g_cast<LSProceduralObject>(object))
        m_renderables.push_back(h);
    return h;
}

int ScriptTranslator::get_handle_for(GObject* object)
{
    if (!object)
        return -1;
    const auto found = m_index.find(object);
    // An address that a dead object left may come again with another one.
    if (found != m_index.end() && handles[size_t(found->second)].get() == object)
        return found->second;
    if (found != m_index.end())
        m_index.erase(found);
    return add_handle(object);
}

void ScriptTranslator::add_to_garbage(GObject* object)
{
    garbage.emplace_back(object);
}

void ScriptTranslator::remove_from_garbage(GObject* object)
{
    for (auto entry = garbage.rbegin(); entry != garbage.rend(); ++entry)
        if (entry->get() == object)
            entry->reset();
}

void ScriptTranslator::release_from_garbage(GObject* object)
{
    for (GPointer& entry : garbage)
        if (entry.get() == object)
        {
            entry.reset();
            return;
        }
}

GObject* ScriptTranslator::new_skeleton()
{
    const unsigned char kSkeletonInfluence = 1;
    return new ProjectableBrokenLine3D(1, RGB_Color(0, 128, 0), RGB_Color(64, 255, 255), 0,
                                       kSkeletonInfluence);
}

int ScriptTranslator::Whole(float value)
{
    return int(LSys::Truncate(value));
}

ScriptTranslator* ScriptTranslator::Running(LSystemTranslator* translator)
{
    auto* script = g_cast<ScriptTranslator>(translator);
    return script && script->strings ? script : nullptr;
}

ScriptTranslator* ScriptTranslator::Asking(LSystemTranslator* translator)
{
    ScriptTranslator* run = Running(translator);
    return run && !run->rendering_running() ? run : nullptr;
}

const GString* ScriptTranslator::string_at(float value) const
{
    if (!strings)
        return nullptr;
    const int position = Whole(value);
    return strings->indexValid(position) ? strings->at(position) : nullptr;
}

bool ScriptTranslator::rendering_running() const
{
    return running_renderable_object(*this) != nullptr;
}

namespace
{
/// The drawing services open on this thread.
thread_local int tDrawingServices = 0;
} // namespace

ScriptTranslator::DrawingScope::DrawingScope()
{
    ++tDrawingServices;
}

ScriptTranslator::DrawingScope::~DrawingScope()
{
    --tDrawingServices;
}

bool ScriptTranslator::drawing() const
{
    return tDrawingServices > 0 || find_rendering_handle(*this);
}

bool ScriptTranslator::refused_while_drawing(const char* command)
{
    if (!drawing())
        return false;
    if (m_runError.empty())
        m_runError = std::string(command) + ": not allowed while drawing";
    return true;
}

bool ScriptTranslator::refused_while_drawing(const char* command, const GObject* target)
{
    if (!target)
        return false;
    for (const GPointer& entry : garbage)
        if (entry.get() == target)
            return false;
    return refused_while_drawing(command);
}
