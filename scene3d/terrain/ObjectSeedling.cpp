#include "scene3d/terrain/ObjectSeedling.h"

#include "base/GSUSInfo.h"
#include "base/pstream.h"
#include "gui/MsgBox.h"
#include "math/GBox.h"
#include "math/Matrix3D.h"
#include "scene3d/Scene3DModule.h"
#include "scene3d/SimpleObjects.h"
#include "scene3d/lines/RoadDetector.h"
#include "scene3d/meshes/RenderableMesh.h"
#include "scene3d/terrain/ObjectCache.h"
#include "scene3d/terrain/ObjectSetContents.h"
#include "scene3d/viewports/ViewPortSettings.h"

#include <cmath>

namespace
{
const uint8_t kDataVersion = 1;
const unsigned kObjectSeedlingInvalidContentsText = 12102;
const unsigned long kInvalidContentsStyle = 1025;
// m_Ignore of the placing conditions: bit 0 switches them off, bit 1 lets
// objects stand on roads.
const int32_t kConditionsOff = 1;
const int32_t kRoadsAllowed = 2;
// The streams' seeds, in multiples of the default seed.
const long kChooserSeed = 1, kLengthSeed = 1, kWidthSeed = 5, kHeightSeed = 7, kOffsetSeed = 19,
           kAngleXSeed = 17, kAngleYSeed = 3, kAngleZSeed = 11;
const double kPi = 3.14159265358979323846;

long Seed(long factor)
{
    return factor * Random_Long::MagicNumber;
}
} // namespace

ObjectCache& ObjectSeedling::Cache = ObjectCache::Process();

void ObjectSeedlingData::setDefault()
{
    sample = 0;
    location = GObjectPlace();
    scaleX = scaleY = scaleZ = 1;
    offset = 0;
    angleX = angleY = angleZ = 0;
    makePersistent = 0;
}

void ObjectSeedlingData::setLocation(const GObjectPlace& place, GardenerContents*)
{
    location = place;
}

void ObjectSeedlingData::save(opstream& os)
{
    os.writeByte(kDataVersion);
    os << int(sample);
    os.writeStreamable(&location);
    os << scaleX << scaleY << scaleZ << offset << angleX << angleY << angleZ;
}

void ObjectSeedlingData::load(ipstream& is)
{
    const uint8_t version = is.readByte();
    is.check();
    if (version > kDataVersion)
        throw OldVersionOfClass_Exception(version, "ObjectSeedlingData");
    const int32_t index = int32_t(is.readDWord());
    GObjectPlace place;
    if (version == 0)
    {
        GFile path;
        is >> path;
        is.check();
        place = GObjectPlace(path.c_str(), 1);
    }
    else
        is.readStreamable(&place);
    float values[7];
    for (float& v : values)
        is >> v;
    is.check();
    // The scales are read as lengths, as stored files expect.
    const double scale = GSUSInfo::InputScale();
    sample = index;
    location = place;
    scaleX = float(values[0] * scale);
    scaleY = float(values[1] * scale);
    scaleZ = float(values[2] * scale);
    offset = float(values[3] * scale);
    angleX = values[4];
    angleY = values[5];
    angleZ = values[6];
    makePersistent = 0;
}

ObjectSeedling::ObjectSeedling() : m_ofObjectSet(false), m_data(new ObjectSeedlingData) {}

ObjectSeedling::ObjectSeedling(GardenerContents* contents, ObjectSeedlingData* data)
    : Seedling(contents), m_ofObjectSet(g_cast<ObjectSetContents>(contents) != nullptr),
      m_data(data ? data : new ObjectSeedlingData)
{
}

ObjectSeedling::~ObjectSeedling() = default;

double ObjectSeedling::getHeight()
{
    if (!m_ofObjectSet)
        return 1.0;
    auto* set = static_cast<ObjectSetContents*>(m_contents);
    return set->bounding_box_for(m_data->sample).getZlen() * m_data->scaleZ;
}

GBox ObjectSeedling::bounding_box(G3D_Object*, const Matrix3D&)
{
    if (!m_ofObjectSet)
        return GBox();
    return static_cast<ObjectSetContents*>(m_contents)->bounding_box_for(m_data->sample);
}

unsigned char ObjectSeedling::check_conditions()
{
    auto* set = g_cast<ObjectSetContents>(m_contents);
    if (!set || !m_mesh)
        return 1;
    const Objcnt_data& p = set->parameters();
    const int32_t ignore = p.m_placing.m_Ignore;
    if (!(ignore & kRoadsAllowed) &&
        RoadDetector().probe(m_mesh->get_global_matrix() * m_root) != 0)
        return 0;
    const bool ignoreAll = p.m_distrib.get_ignore_all();
    if ((ignore & kConditionsOff) && ignoreAll)
        return 1;
    bool placed = true;
    if (!(ignore & kConditionsOff))
    {
        Vector3D position, normal;
        m_mesh->get_pos_and_norm(float(m_point.x), float(m_point.y), position, normal, true);
        placed = p.m_placing.valid(position, normal) != 0;
    }
    const bool spread = ignoreAll || p.m_distrib.valid_cond(m_root);
    return placed && spread ? 1 : 0;
}

Matrix3D ObjectSeedling::placement_matrix()
{
    const ObjectSeedlingData& d = *m_data;
    Matrix3D m = Matrix3D::scale(d.scaleX, d.scaleY, d.scaleZ);
    if (d.angleX != 0)
        m = Matrix3D::rot(Vector3D(1, 0, 0), d.angleX) * m;
    if (d.angleY != 0)
        m = Matrix3D::rot(Vector3D(0, 1, 0), d.angleY) * m;
    m = Matrix3D::rot(Vector3D(0, 0, 1), d.angleZ) * m;
    return Matrix3D::shift(m_root) * m;
}

ObjectSeedlingGenerator::ObjectSeedlingGenerator()
    : m_chooser(Seed(1)), m_length(Seed(1)), m_width(Seed(1)), m_height(Seed(1)), m_offset(Seed(1)),
      m_angleX(Seed(1)), m_angleY(Seed(1)), m_angleZ(Seed(1))
{
}

ObjectSeedlingGenerator::ObjectSeedlingGenerator(GardenerContents* contents)
    : SeedlingGenerator(contents), m_chooser(Seed(kChooserSeed)), m_length(Seed(kLengthSeed)),
      m_width(Seed(kWidthSeed)), m_height(Seed(kHeightSeed)), m_offset(Seed(kOffsetSeed)),
      m_angleX(Seed(kAngleXSeed)), m_angleY(Seed(kAngleYSeed)), m_angleZ(Seed(kAngleZSeed))
{
    auto* set = g_cast<ObjectSetContents>(contents);
    if (!set)
    {
        ViewPortSettings::CallOnRenderingWindowThread(
            [] {
                GMessageBox(kInvalidContentsStyle, g_h3DModule, kObjectSeedlingInvalidContentsText);
            });
        return;
    }
    m_ofObjectSet = true;
    m_samples = set->nSamples();
    m_locations = set->get_locations();
    if (set->parameters().m_persistentRequest == 1)
    {
        m_makePersistent = 1;
        set->parameters().m_persistentRequest = 0;
    }
}

void ObjectSeedlingGenerator::reset()
{
    m_chooser.reset();
    for (RangeRandom* s :
         {&m_length, &m_width, &m_height, &m_offset, &m_angleX, &m_angleY, &m_angleZ})
        s->reset();
}

void ObjectSeedlingGenerator::do_next()
{
    m_chooser.do_next();
    for (RangeRandom* s :
         {&m_length, &m_width, &m_height, &m_offset, &m_angleX, &m_angleY, &m_angleZ})
        s->do_next();
}

Seedling* ObjectSeedlingGenerator::current()
{
    if (!m_ofObjectSet)
        return new Seedling(m_contents);
    return new ObjectSeedling(m_contents, makeObjectData());
}

double ObjectSeedlingGenerator::randomValue(double min, double max, const RangeRandom& stream)
{
    return min + stream.current() * (max - min);
}

ObjectSeedlingData* ObjectSeedlingGenerator::makeObjectData()
{
    auto* data = new ObjectSeedlingData;
    auto* set = static_cast<ObjectSetContents*>(m_contents);
    if (m_samples <= 0)
        return data;
    // As the streams were always read: two or four samples alternate
    // strictly, since the chooser's states alternate in parity.
    data->sample = int32_t(m_chooser.current() % m_samples);
    if (m_locations && data->sample < m_locations->getCount())
        data->setLocation(*m_locations->at(data->sample), m_contents);
    const Objcnt_data& p = set->parameters();
    const GBox box = set->bounding_box_for(data->sample);
    auto divided = [](double length, double edge) { return edge > 0 ? length / edge : 1.0; };
    data->scaleZ = float(divided(randomValue(p.m_min_h, p.m_max_h, m_height), box.getZlen()));
    if (p.m_aspectCheckBox)
        data->scaleX = data->scaleY = data->scaleZ;
    else
    {
        data->scaleX = float(divided(randomValue(p.m_min_l, p.m_max_l, m_length), box.getXlen()));
        data->scaleY = float(divided(randomValue(p.m_min_w, p.m_max_w, m_width), box.getYlen()));
    }
    data->offset = float(randomValue(p.m_min_z, p.m_max_z, m_offset));
    const double radians = kPi * (1.0 / 180);
    data->angleX = float(randomValue(p.m_min_X_angle, p.m_max_X_angle, m_angleX) * radians);
    data->angleY = float(randomValue(p.m_min_Y_angle, p.m_max_Y_angle, m_angleY) * radians);
    data->angleZ = float(randomValue(p.m_min_Z_angle, p.m_max_Z_angle, m_angleZ) * radians);
    data->makePersistent = m_makePersistent;
    return data;
}
