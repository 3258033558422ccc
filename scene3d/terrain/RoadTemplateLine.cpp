#include "scene3d/terrain/RoadTemplateLine.h"

#include "base/GException.h"
#include "base/pstream.h"
#include "math/Matrix3D.h"
#include "scene3d/G3D_Scene.h"
#include "scene3d/Scene3DMeta.h"
#include "scene3d/lines/BrokenLineVertex.h"
#include "scene3d/meshes/ProjectableMesh.h"
#include "scene3d/terrain/LandscapeModificator.h"

#include <cmath>

G3D_IMPLEMENT_ANIMATABLE_META(RoadTemplateLine, ProjectableBrokenLine3D,
                              &::GDefaultBuilder<RoadTemplateLine>)

namespace
{
// The label suffix of a template line.
constexpr const char* kTemplateSuffix = "_RoadTemplate";
} // namespace

GCallBackList& RoadTemplateLine::Callbacks()
{
    static GCallBackList list;
    return list;
}

void RoadTemplateLine::TakeLambda(const RoadTemplateLine& line, GDoubleAnimatableParameter& key)
{
    key.value = const_cast<RoadTemplateLine&>(line).get_lambda();
}

void RoadTemplateLine::ApplyLambda(RoadTemplateLine& line, const GDoubleAnimatableParameter& key)
{
    line.set_lambda(key.value);
}

RoadTemplateLine::RoadTemplateLine() : ProjectableBrokenLine3D(0)
{
    set_default();
}

RoadTemplateLine::RoadTemplateLine(bool closed, RGB_Color normal, RGB_Color selected)
    : ProjectableBrokenLine3D(closed ? 1 : 0, normal, selected, 1, 0)
{
    set_default();
}

RoadTemplateLine::RoadTemplateLine(ProjectableBrokenLine3D* line) : RoadTemplateLine()
{
    if (!line)
        return;
    for (unsigned short i = 0; i < line->points_number(); ++i)
        insert_last(line->get_vertex(i));
}

RoadTemplateLine::~RoadTemplateLine() = default;

void RoadTemplateLine::set_default()
{
    make_land_modificator();
    GString name;
    ProjectableBrokenLine3D::next_name(name);
    name += kTemplateSuffix;
    set_label(name.c_str());
    m_lands = m_projector.get_meshes();
}

void RoadTemplateLine::make_land_modificator()
{
    while (LandscapeModificator* old = LandscapeModificator::has_me(this))
    {
        detach(old);
        GStreamable::destroy(old);
    }
    auto* m = new BrokLineLandModificator();
    m->influenceOnLandscape(1);
    attach(m);
}

void RoadTemplateLine::set_lands_to_align_with(const SurfaceDetector::MeshList& list)
{
    SurfaceDetector::MeshList reversed(list.rbegin(), list.rend());
    m_lands = std::move(reversed);
}

void RoadTemplateLine::validate_lambda()
{
    if (!(m_lambda >= kMinLambda))
        m_lambda = kMinLambda;
    else if (m_lambda > kMaxLambda)
        m_lambda = kMaxLambda;
}

double RoadTemplateLine::get_lambda()
{
    validate_lambda();
    return m_lambda;
}

void RoadTemplateLine::set_lambda(double x)
{
    m_lambda = x;
    validate_lambda();
}

void RoadTemplateLine::snap_to_surfaces()
{
    if (influenceOnLandscape() != 0 || points_number() < 2)
        return;
    const Matrix3D global = make_global(), local = global.inversed();
    for (unsigned short i = 0; i < points_number(); ++i)
        if (BrokenLineVertex* vertex = at(i))
            vertex->set_vertex_direct(local * m_projector.put_on_surface(global * get_vertex(i)));
}

void RoadTemplateLine::object_modified()
{
    ProjectableBrokenLine3D::object_modified();
    EvokeCallback(kChanged, this);
}

void RoadTemplateLine::draw(GRenderer& renderer, RendererType type)
{
    ProjectableBrokenLine3D::draw(renderer, type);
}

void RoadTemplateLine::unfractal()
{
    if (points_number() > 4)
        ProjectableBrokenLine3D::unfractal();
}

bool RoadTemplateLine::RegisterCallback(GCallBackReason reason, GCallBackFunction f, void* data)
{
    return Callbacks().attach_callback(f, reason, data);
}

int RoadTemplateLine::UnRegisterCallback(GCallBackReason reason, GCallBackFunction f, void* data)
{
    return Callbacks().detach_callback(f, reason, data);
}

void RoadTemplateLine::EvokeCallback(GCallBackReason reason, RoadTemplateLine* line)
{
    Callbacks().call(reason, line);
}

void RoadTemplateLine::write(opstream& os)
{
    os.writeByte(kVersion);
    ProjectableBrokenLine3D::write(os);
    // The start and end vista points.
    os.writeStreamablePointer(nullptr, false);
    os.writeStreamablePointer(nullptr, false);
    m_projector.write(os);
    os << m_lambda << m_lambdaTrack;
    os.writeByte(m_bypassWater ? 1 : 0);
    os.writeByte(m_secondOption ? 1 : 0);
    std::vector<ProjectableMesh*> lands;
    for (auto it = m_lands.rbegin(); it != m_lands.rend(); ++it)
        if (ProjectableMesh* land = it->get())
            lands.push_back(land);
    os.writeDWord(uint32_t(lands.size()));
    for (ProjectableMesh* land : lands)
        os.writeStreamablePointer(land, false);
}

void RoadTemplateLine::read(ipstream& is)
{
    const uint8_t v = is.readByte();
    if (v > kVersion)
        throw InvalidPStream_Exception();
    ProjectableBrokenLine3D::read(is);
    // Vista points of a kind this library does not build read as none.
    is.readPointer();
    is.readPointer();
    if (v >= 1)
        m_projector.read(is);
    if (v >= 2)
    {
        is >> m_lambda >> m_lambdaTrack;
        m_bypassWater = is.readByte() != 0;
        m_secondOption = is.readByte() != 0;
        is.checkFinite({m_lambda});
        validate_lambda();
    }
    if (!LandscapeModificator::has_me(this))
    {
        auto* m = new BrokLineLandModificator();
        m->influenceOnLandscape(0);
        attach(m);
    }
    m_lands.clear();
    if (v >= 3)
    {
        const uint32_t count = is.readDWord();
        is.checkCount(count, 4);
        // Stored from the last to the first: each one read goes in front,
        // so that the list keeps its order through a save and a load.
        for (uint32_t i = 0; i < count; ++i)
            if (auto* land = is.readPointer<ProjectableMesh>())
                m_lands.emplace(m_lands.begin(), land);
    }
    is.check();
}
