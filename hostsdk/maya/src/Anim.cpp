// The stand-in Maya's numeric attributes of its own nodes, its plugs, its
// animation curves and the MEL commands that key and cut them.
#include "hostsdk/maya/include/MFnAnimCurve.h"
#include "hostsdk/maya/include/MTransformationMatrix.h"
#include "hostsdk/maya/src/MayaHost.h"

#include <algorithm>
#include <cstdlib>
#include <memory>

namespace mayasim
{
namespace
{
constexpr const char* kTransformChannels[] = {"translateX", "translateY", "translateZ",
                                              "rotateX",    "rotateY",    "rotateZ",
                                              "scaleX",     "scaleY",     "scaleZ"};
constexpr const char* kLightChannels[] = {"colorR", "colorG", "colorB", "intensity"};
constexpr const char* kSpotChannels[] = {"coneAngle", "penumbraAngle"};

struct ShortName
{
    const char* longName;
    const char* shortName;
};
constexpr ShortName kShortNames[] = {{"translateX", "tx"},
                                     {"translateY", "ty"},
                                     {"translateZ", "tz"},
                                     {"rotateX", "rx"},
                                     {"rotateY", "ry"},
                                     {"rotateZ", "rz"},
                                     {"scaleX", "sx"},
                                     {"scaleY", "sy"},
                                     {"scaleZ", "sz"},
                                     {"colorR", "cr"},
                                     {"colorG", "cg"},
                                     {"colorB", "cb"},
                                     {"intensity", "in"},
                                     {"coneAngle", "ca"},
                                     {"penumbraAngle", "pa"},
                                     {"centerOfInterest", "coi"},
                                     {"useDmapAutoFocus", "dmaf"},
                                     {"dmapFocus", "dmf"}};

bool IsLight(NodeKind kind)
{
    return kind == NodeKind::kPointLight || kind == NodeKind::kSpotLight ||
           kind == NodeKind::kDirectionalLight || kind == NodeKind::kAmbientLight;
}

std::string LongName(const std::string& name)
{
    for (const ShortName& entry : kShortNames)
        if (name == entry.shortName)
            return entry.longName;
    return name;
}

/// The transform's channel: 0-2 translate, 3-5 rotate, 6-8 scale; -1 for
/// none.
int TransformChannel(const std::string& name)
{
    for (int i = 0; i < 9; ++i)
        if (name == kTransformChannels[i])
            return i;
    return -1;
}

/// The light shape's value of the channel; null for none.
double* LightValue(Node& node, const std::string& name, double& scratch)
{
    if (!IsLight(node.kind))
        return nullptr;
    LightData& light = node.light;
    for (int i = 0; i < 3; ++i)
        if (name == kLightChannels[i])
            return &(scratch = light.color[i]);
    if (name == "intensity")
        return &(scratch = light.intensity);
    if (node.kind == NodeKind::kSpotLight && name == "coneAngle")
        return &light.coneAngle;
    if (node.kind == NodeKind::kSpotLight && name == "penumbraAngle")
        return &light.penumbraAngle;
    if (node.kind == NodeKind::kSpotLight && name == "useDmapAutoFocus")
        return &(scratch = light.useDmapAutoFocus ? 1 : 0);
    if (node.kind == NodeKind::kSpotLight && name == "dmapFocus")
        return &(scratch = light.dmapFocus);
    return nullptr;
}
} // namespace

Attribute* BuiltInAttribute(const std::string& name)
{
    static std::map<std::string, std::unique_ptr<Attribute>> attributes;
    const std::string longName = LongName(name);
    const ShortName* entry = nullptr;
    for (const ShortName& known : kShortNames)
        if (longName == known.longName)
            entry = &known;
    if (!entry)
        return nullptr;
    std::unique_ptr<Attribute>& attribute = attributes[longName];
    if (!attribute)
    {
        attribute = std::make_unique<Attribute>();
        attribute->longName = entry->longName;
        attribute->shortName = entry->shortName;
    }
    return attribute.get();
}

Attribute* FindAttribute(const Node& node, const std::string& name)
{
    if (node.dependency())
        return FindGraphAttribute(node, name);
    return HasChannel(node, name) ? BuiltInAttribute(name) : nullptr;
}

bool HasChannel(const Node& node, const std::string& name)
{
    double value;
    return ReadChannel(node, name, value);
}

bool ReadChannel(const Node& node, const std::string& name, double& value)
{
    const std::string channel = LongName(name);
    const int at = node.kind == NodeKind::kTransform ? TransformChannel(channel) : -1;
    if (at >= 0)
    {
        const MTransformationMatrix parts(node.local);
        double scale[3];
        parts.getScale(scale, MSpace::kTransform);
        const MEulerRotation rotation = parts.eulerRotation();
        const MVector translation = parts.getTranslation(MSpace::kTransform);
        const double values[9] = {translation.x, translation.y, translation.z,
                                  rotation.x,    rotation.y,    rotation.z,
                                  scale[0],      scale[1],      scale[2]};
        value = values[at];
        return true;
    }
    if (node.kind == NodeKind::kCamera && channel == "centerOfInterest")
    {
        value = node.camera.centerOfInterest;
        return true;
    }
    double scratch;
    const double* light = LightValue(const_cast<Node&>(node), channel, scratch);
    if (light)
        value = *light;
    return light != nullptr;
}

bool WriteChannel(Node& node, const std::string& name, double value)
{
    const std::string channel = LongName(name);
    const int at = node.kind == NodeKind::kTransform ? TransformChannel(channel) : -1;
    if (at >= 0)
    {
        MTransformationMatrix parts(node.local);
        double scale[3];
        parts.getScale(scale, MSpace::kTransform);
        MEulerRotation rotation = parts.eulerRotation();
        MVector translation = parts.getTranslation(MSpace::kTransform);
        double* values[9] = {&translation.x, &translation.y, &translation.z,
                             &rotation.x,    &rotation.y,    &rotation.z,
                             &scale[0],      &scale[1],      &scale[2]};
        *values[at] = value;
        parts.setScale(scale, MSpace::kTransform);
        parts.rotateTo(rotation);
        parts.setTranslation(translation, MSpace::kTransform);
        node.local = parts.asMatrix();
        return true;
    }
    if (node.kind == NodeKind::kCamera && channel == "centerOfInterest")
    {
        node.camera.centerOfInterest = value;
        return true;
    }
    if (!IsLight(node.kind))
        return false;
    for (int i = 0; i < 3; ++i)
        if (channel == kLightChannels[i])
            return node.light.color[i] = float(value), true;
    if (channel == "intensity")
        return node.light.intensity = float(value), true;
    if (node.kind == NodeKind::kSpotLight && channel == "useDmapAutoFocus")
        return node.light.useDmapAutoFocus = value != 0, true;
    if (node.kind == NodeKind::kSpotLight && channel == "dmapFocus")
        return node.light.dmapFocus = float(value), true;
    double scratch;
    double* light = LightValue(node, channel, scratch);
    if (light)
        *light = value;
    return light != nullptr;
}

std::vector<std::string> KeyableChannels(const Node& node)
{
    std::vector<std::string> channels;
    if (node.kind == NodeKind::kTransform)
        channels.assign(std::begin(kTransformChannels), std::end(kTransformChannels));
    if (IsLight(node.kind))
        channels.assign(std::begin(kLightChannels), std::end(kLightChannels));
    if (node.kind == NodeKind::kSpotLight)
        channels.insert(channels.end(), std::begin(kSpotChannels), std::end(kSpotChannels));
    return channels;
}

double EvaluateCurve(const CurveKeys& keys, double time)
{
    auto after = keys.lower_bound(time);
    if (after == keys.end())
        return std::prev(after)->second;
    if (after->first == time || after == keys.begin())
        return after->second;
    auto before = std::prev(after);
    const double t = (time - before->first) / (after->first - before->first);
    return before->second + (after->second - before->second) * t;
}

namespace
{
/// The selected nodes, and with `shapes` their shapes.
std::vector<Node*> Selected(Host& host, bool shapes)
{
    std::vector<Node*> nodes;
    for (const std::string& name : host.selection())
        if (Node* node = host.findNode(name))
        {
            nodes.push_back(node);
            if (shapes)
                for (const auto& child : node->children)
                    if (child->shape())
                        nodes.push_back(child.get());
        }
    return nodes;
}

/// "setKeyframe [-breakdown 0] [-hierarchy none] [-controlPoints 0]
/// [-shape 0|1]": keys every keyable attribute of the selection at the
/// current time.
MStatus SetKeyframe(Host& host, const std::vector<std::string>& words, std::string& error)
{
    bool shapes = true;
    for (std::size_t i = 0; i < words.size(); i += 2)
    {
        const std::string& flag = words[i];
        const bool known = flag == "-breakdown" || flag == "-hierarchy" ||
                           flag == "-controlPoints" || flag == "-shape";
        if (!known || i + 1 >= words.size())
        {
            error = "setKeyframe: invalid flag " + flag;
            return MStatus::kFailure;
        }
        if (flag == "-shape")
            shapes = words[i + 1] != "0";
    }
    const double now = host.playback().current.value();
    for (Node* node : Selected(host, shapes))
        for (const std::string& channel : KeyableChannels(*node))
        {
            double value;
            if (ReadChannel(*node, channel, value))
                node->curves[channel][now] = value;
        }
    return MStatus::kSuccess;
}

/// "cutKey -in "<first>:<last>"": removes the keys of those indices from
/// every curve of the selection.
MStatus CutKey(Host& host, const std::vector<std::string>& words, std::string& error)
{
    const std::size_t colon = words.size() == 2 ? words[1].find(':') : std::string::npos;
    if (words.size() != 2 || (words[0] != "-in" && words[0] != "-index") ||
        colon == std::string::npos)
    {
        error = "cutKey: only -in \"<first>:<last>\"";
        return MStatus::kFailure;
    }
    const long first = std::atol(words[1].substr(0, colon).c_str());
    const long last = std::atol(words[1].substr(colon + 1).c_str());
    if (first < 0 || last < first)
    {
        error = "cutKey: invalid index range " + words[1];
        return MStatus::kFailure;
    }
    for (Node* node : Selected(host, false))
        for (auto& [channel, keys] : node->curves)
        {
            std::vector<double> cut;
            long index = 0;
            for (const auto& key : keys)
            {
                if (index >= first && index <= last)
                    cut.push_back(key.first);
                ++index;
            }
            for (double time : cut)
                keys.erase(time);
        }
    return MStatus::kSuccess;
}
} // namespace

bool IsAnimCommand(const std::string& name)
{
    return name == "setKeyframe" || name == "cutKey";
}

MStatus RunAnimCommand(Host& host, const std::string& name, const std::vector<std::string>& words,
                       std::string& error)
{
    return name == "setKeyframe" ? SetKeyframe(host, words, error) : CutKey(host, words, error);
}
} // namespace mayasim

using mayasim::Attribute;
using mayasim::Node;

MString MPlug::name(MStatus* status) const
{
    if (status)
        *status = isNull() ? MStatus::kFailure : MStatus::kSuccess;
    return isNull() ? MString() : MString(m_node->name + "." + m_attribute->longName);
}

MStatus MPlug::getValue(double& value) const
{
    return !isNull() && mayasim::ReadChannel(*m_node, m_attribute->longName, value)
               ? MStatus::kSuccess
               : MStatus::kFailure;
}

MStatus MPlug::setValue(double value)
{
    return !isNull() && mayasim::WriteChannel(*m_node, m_attribute->longName, value)
               ? MStatus::kSuccess
               : MStatus::kFailure;
}

bool MPlug::connectedTo(MPlugArray& plugs, bool asDestination, bool asSource, MStatus* status) const
{
    plugs.clear();
    mayasim::Host* host = mayasim::Host::current();
    if (host && !isNull())
        for (const mayasim::Connection& link : host->connections())
        {
            if (asDestination && link.destination == *this)
                plugs.append(link.source);
            if (asSource && link.source == *this)
                plugs.append(link.destination);
        }
    if (status)
        *status = host ? MStatus::kSuccess : MStatus::kFailure;
    return plugs.length() > 0;
}

namespace
{
mayasim::CurveKeys* Keys(const MObject& curve)
{
    if (!curve.curve() || !curve.node() || !curve.attribute())
        return nullptr;
    auto found = curve.node()->curves.find(curve.attribute()->longName);
    return found == curve.node()->curves.end() ? nullptr : &found->second;
}

MStatus Set(MStatus* status, bool success)
{
    const MStatus result = success ? MStatus::kSuccess : MStatus::kFailure;
    if (status)
        *status = result;
    return result;
}

/// The key at the index; null past the last.
const std::pair<const double, double>* KeyAt(const mayasim::CurveKeys* keys, unsigned int index)
{
    if (!keys || index >= keys->size())
        return nullptr;
    return &*std::next(keys->begin(), index);
}
} // namespace

MFnAnimCurve::MFnAnimCurve(const MPlug& plug, MStatus* status)
{
    MObjectArray curves;
    if (MAnimUtil::findAnimation(plug, curves))
        m_curve = curves[0];
    Set(status, !m_curve.isNull());
}

MFnAnimCurve::MFnAnimCurve(const MObject& curve, MStatus* status)
{
    Set(status, setObject(curve) == MStatus::kSuccess);
}

MStatus MFnAnimCurve::setObject(const MObject& curve)
{
    m_curve = Keys(curve) ? curve : MObject();
    return Set(nullptr, !m_curve.isNull());
}

MObject MFnAnimCurve::create(const MObject& node, const MObject& attribute, MDGModifier*,
                             MStatus* status)
{
    Node* target = node.node();
    Attribute* driven = attribute.attribute();
    if (!target || !driven || !mayasim::HasChannel(*target, driven->longName))
    {
        m_curve = MObject();
        Set(status, false);
        return MObject();
    }
    target->curves[driven->longName].clear();
    m_curve = MObject(target, driven, true);
    Set(status, true);
    return m_curve;
}

unsigned int MFnAnimCurve::numKeys(MStatus* status) const
{
    const mayasim::CurveKeys* keys = Keys(m_curve);
    Set(status, keys != nullptr);
    return keys ? static_cast<unsigned int>(keys->size()) : 0;
}

MStatus MFnAnimCurve::addKeyframe(const MTime& time, double value, MDGModifier*)
{
    mayasim::CurveKeys* keys = Keys(m_curve);
    if (!keys)
        return MStatus::kFailure;
    (*keys)[time.value()] = value;
    // A key at Maya's time shows at once.
    mayasim::Host* host = mayasim::Host::current();
    if (host)
        mayasim::WriteChannel(*m_curve.node(), m_curve.attribute()->longName,
                              mayasim::EvaluateCurve(*keys, host->playback().current.value()));
    return MStatus::kSuccess;
}

MTime MFnAnimCurve::time(unsigned int index, MStatus* status) const
{
    const auto* key = KeyAt(Keys(m_curve), index);
    Set(status, key != nullptr);
    return key ? MTime(key->first) : MTime();
}

double MFnAnimCurve::value(unsigned int index, MStatus* status) const
{
    const auto* key = KeyAt(Keys(m_curve), index);
    Set(status, key != nullptr);
    return key ? key->second : 0;
}

double MFnAnimCurve::evaluate(const MTime& time, MStatus* status) const
{
    const mayasim::CurveKeys* keys = Keys(m_curve);
    Set(status, keys && !keys->empty());
    return keys && !keys->empty() ? mayasim::EvaluateCurve(*keys, time.value()) : 0;
}

bool MAnimUtil::findAnimation(const MPlug& plug, MObjectArray& curves, MStatus* status)
{
    curves.clear();
    if (!plug.isNull() && plug.m_node->curves.count(plug.m_attribute->longName))
        curves.append(MObject(plug.m_node, plug.m_attribute, true));
    Set(status, true);
    return curves.length() > 0;
}
