/*
 * Puts a recording node in front of the shaders of a Maya scene and supplies the node types it
 * needs. Insert rewires the network through MEL commands and stores the commands that reverse it.
 * While Maya renders, compute passes colour and transparency on, and hands camera-ray samples to
 * Record, which writes them into the current render target. That target is shared by all nodes and
 * guarded by one mutex, because Maya may evaluate nodes on several threads. SetRenderTarget
 * switches recording on; Undo restores the network and switches it off.
 */
#include "hostlink/maya/ShaderNodes.h"

#include "hostlink/maya/FragmentStore.h"
#include "hostlink/maya/SceneHelpers.h"
#include "hostsdk/maya/include/MArrays.h"
#include "hostsdk/maya/include/MDagPath.h"
#include "hostsdk/maya/include/MDataBlock.h"
#include "hostsdk/maya/include/MFnNumericAttribute.h"
#include "hostsdk/maya/include/MGlobal.h"
#include "hostsdk/maya/include/MPlug.h"
#include "hostsdk/maya/include/MSelectionList.h"

#include <mutex>

namespace maya
{
// Maya stores these ids in binary scene files to find the node type again, so changing one orphans
// nodes already saved.
const MTypeId CommSurfaceShader::id(0x81012);
const MTypeId ShadowShader::id(0x81013);
// Empty until initialize fills them; compute then compares the requested plug with them and uses
// them as keys into the data block.
MObject CommSurfaceShader::aColor, CommSurfaceShader::aInTransparency,
    CommSurfaceShader::aPointCamera, CommSurfaceShader::aNormalCamera, CommSurfaceShader::aOutColor,
    CommSurfaceShader::aOutTransparency, CommSurfaceShader::aPixelCenter,
    CommSurfaceShader::aRayDepth, CommSurfaceShader::aObjectId;
MObject ShadowShader::aOutColor, ShadowShader::aOutTransparency, ShadowShader::aRayDepth;

namespace
{
constexpr unsigned kByteMost = 255;

RenderTarget g_target;
// Guards both g_target and the memory it points to. Record holds it for the whole write, so once
// SetRenderTarget returns no sample is still going into the previous buffers.
std::mutex g_recording;

/// The flags of an attribute of the table.
struct Flags
{
    bool storable = false;
    bool hidden = true;
    bool readable = true;
    bool writable = true;
};

// Works on the attribute the function set created last, so it has to follow each create call
// directly.
void Apply(MFnNumericAttribute& attribute, Flags flags)
{
    attribute.setStorable(flags.storable);
    attribute.setHidden(flags.hidden);
    attribute.setReadable(flags.readable);
    attribute.setWritable(flags.writable);
}

/// A compound of three floats named <long><suffix> / <short><suffix>.
MObject Float3(const char* longName, const char* shortName, const char* const longs[3],
               const char* const shorts[3], Flags flags, bool colour = false)
{
    // One function set serves the children and then the compound. The flags are applied to every
    // child as well as the parent, since Maya keeps them per attribute.
    MFnNumericAttribute numeric;
    MObject children[3];
    for (int i = 0; i < 3; ++i)
    {
        children[i] = numeric.create(longs[i], shorts[i], MFnNumericData::kFloat, 0);
        Apply(numeric, flags);
    }
    const MObject made = numeric.create(longName, shortName, children[0], children[1], children[2]);
    Apply(numeric, flags);
    // Only the compound is marked as a colour; its three children stay plain floats.
    if (colour)
        numeric.setUsedAsColor(true);
    return made;
}

MObject Number(const char* longName, const char* shortName, MFnNumericData::Type type, Flags flags)
{
    MFnNumericAttribute numeric;
    const MObject made = numeric.create(longName, shortName, type, 0);
    Apply(numeric, flags);
    return made;
}

const char* const kOutColor[3] = {"outColorR", "outColorG", "outColorB"};
const char* const kOutColorShort[3] = {"ocr", "ocg", "ocb"};
const char* const kOutTrans[3] = {"outTransR", "outTransG", "outTransB"};
const char* const kOutTransShort[3] = {"otr", "otg", "otb"};

/// The plug is of the attribute or one of its children.
bool Is(const MPlug& plug, const MObject& attribute)
{
    // Maya may ask for a single component such as outColorR. Matching the parent too lets compute
    // answer with the whole triple.
    return plug == attribute || (plug.isChild() && plug.parent() == attribute);
}

// Maps 0..1 to 0..255, dropping the fraction: 0.5 gives 127.5 and so 127, while 1.2 gives 306 and
// is capped at 255.
unsigned Byte(float value)
{
    // Unsigned: a negative product gives 255 too.
    const auto scaled = static_cast<unsigned>(static_cast<int>(value * kByteMost));
    return scaled > kByteMost ? kByteMost : scaled;
}

void Record(const MFloatVector& colour, const MFloatVector& transparency, const MFloatVector& point,
            const MFloatVector& normal, const float2& centre, std::int32_t object)
{
    // Taken for the whole function, because both the depth test with its write and the call into
    // the grid must not interleave with another render thread.
    std::lock_guard<std::mutex> lock(g_recording);
    const RenderTarget& target = g_target;
    const auto x = static_cast<std::int32_t>(centre[0]);
    const auto y = static_cast<std::int32_t>(centre[1]);
    // Also covers a target cleared after compute looked at it: width and height are then 0, so
    // every sample is dropped here.
    if (x < 0 || y < 0 || x >= target.width || y >= target.height)
        return;
    if (target.depths)
    {
        // Rows follow one another: with a width of 640, x = 3 and y = 2 give index 1283. Widening
        // before the multiplication keeps large images from overflowing 32 bits.
        float& depth = target.depths[std::size_t(y) * std::size_t(target.width) + std::size_t(x)];
        // Maya's camera looks down negative z, so the greater value is the nearer one: -5 replaces
        // -8. The array must therefore start out with values below any expected depth.
        if (depth < point.z)
            depth = point.z;
    }
    else if (target.grid)
    {
        // The three transparency channels are reduced to one byte: 0.25, 0.5 and 0.75 average 0.5,
        // stored as 127.
        const float mean = (transparency.x + transparency.y + transparency.z) / 3;
        const std::uint32_t word =
            comm::MakeColourWord(Byte(colour.x), Byte(colour.y), Byte(colour.z), Byte(mean));
        // The fourth argument is 1 when the camera-space normal points away from the viewer along
        // negative z, otherwise 0.
        target.grid->AddSample(x, y, object, normal.z < 0 ? 1 : 0, word, point.z);
    }
}
} // namespace

void SetRenderTarget(const RenderTarget& target)
{
    std::lock_guard<std::mutex> lock(g_recording);
    g_target = target;
}

// Returns a copy taken under the lock, so the fields belong together, but the target may change
// right afterwards. Record therefore reads the shared one again.
RenderTarget CurrentRenderTarget()
{
    std::lock_guard<std::mutex> lock(g_recording);
    return g_target;
}

const std::string& CommSurfaceShader::typeName()
{
    static const std::string name = "CommSurfaceShader";
    return name;
}

void* CommSurfaceShader::creator()
{
    return new CommSurfaceShader();
}

void CommSurfaceShader::postConstructor()
{
    // Tells Maya that compute may run on several render threads at once; the locking around the
    // render target is what makes this hold.
    setMPSafe(true);
}

MStatus CommSurfaceShader::initialize()
{
    const char* const colour[3] = {"colorR", "colorG", "colorB"};
    const char* const colourShort[3] = {"cr", "cg", "cb"};
    const char* const trans[3] = {"inTransR", "inTransG", "inTransB"};
    const char* const transShort[3] = {"itr", "itg", "itb"};
    const char* const point[3] = {"pointCameraX", "pointCameraY", "pointCameraZ"};
    const char* const pointShort[3] = {"px", "py", "pz"};
    const char* const normal[3] = {"normalCameraX", "normalCameraY", "normalCameraZ"};
    const char* const normalShort[3] = {"nx", "ny", "nz"};
    aColor = Float3("color", "c", colour, colourShort, {}, true);
    aInTransparency = Float3("inTransparency", "it", trans, transShort, {});
    aPointCamera = Float3("pointCamera", "p", point, pointShort, {});
    aNormalCamera = Float3("normalCamera", "n", normal, normalShort, {});
    // The flags read storable, hidden, readable, writable: an output is computed, so it is neither
    // saved nor writable, and this one stays visible.
    aOutColor = Float3("outColor", "oc", kOutColor, kOutColorShort, {false, false, true, false});
    aOutTransparency =
        Float3("outTransparency", "ot", kOutTrans, kOutTransShort, {false, true, true, false});
    {
        MFnNumericAttribute numeric;
        MObject x = numeric.create("pixelCenterX", "pcx", MFnNumericData::kFloat, 0);
        Apply(numeric, {false, true, false, true});
        MObject y = numeric.create("pixelCenterY", "pcy", MFnNumericData::kFloat, 0);
        Apply(numeric, {false, true, false, true});
        aPixelCenter = numeric.create("pixelCenter", "pc", x, y);
        Apply(numeric, {false, true, false, true});
    }
    aRayDepth = Number("rayDepth", "rd", MFnNumericData::kShort, {false, true, false, true});
    aObjectId = Number("objectId", "oi", MFnNumericData::kInt, {false, true, false, true});
    // Attributes have to be added to the node type before attributeAffects may refer to them.
    for (const MObject* attribute :
         {&aPointCamera, &aNormalCamera, &aColor, &aInTransparency, &aPixelCenter, &aOutColor,
          &aOutTransparency, &aRayDepth, &aObjectId})
        addAttribute(*attribute);
    // The colour passed on depends on aColor alone, but the recording depends on the other inputs
    // too. Without these links Maya could reuse a clean outColor when only the pixel or the point
    // changed, and that sample would never be recorded.
    for (const MObject* input : {&aColor, &aInTransparency, &aPixelCenter, &aPointCamera,
                                 &aNormalCamera, &aRayDepth, &aObjectId})
        attributeAffects(*input, aOutColor);
    attributeAffects(aInTransparency, aOutTransparency);
    return MStatus::kSuccess;
}

MStatus CommSurfaceShader::compute(const MPlug& plug, MDataBlock& data)
{
    // Answered without recording, so a renderer asking for both outputs does not enter the same
    // sample twice.
    if (Is(plug, aOutTransparency))
    {
        MDataHandle out = data.outputValue(aOutTransparency);
        out.set(data.inputValue(aInTransparency).asFloatVector());
        out.setClean();
        return MStatus::kSuccess;
    }
    if (!Is(plug, aOutColor))
        return MStatus::kInvalidParameter;
    const MFloatVector colour = data.inputValue(aColor).asFloatVector();
    const RenderTarget target = CurrentRenderTarget();
    // Only rays at depth 0, straight from the camera, are recorded; reflected and refracted hits
    // are left out. With no target set, the remaining inputs are not even evaluated.
    if ((target.depths || target.grid) && data.inputValue(aRayDepth).asShort() == 0)
        Record(colour, data.inputValue(aInTransparency).asFloatVector(),
               data.inputValue(aPointCamera).asFloatVector(),
               data.inputValue(aNormalCamera).asFloatVector(),
               data.inputValue(aPixelCenter).asFloat2(), data.inputValue(aObjectId).asInt());
    MDataHandle out = data.outputValue(aOutColor);
    out.set(colour);
    out.setClean();
    return MStatus::kSuccess;
}

const std::string& ShadowShader::typeName()
{
    static const std::string name = "ShadowShader";
    return name;
}

void* ShadowShader::creator()
{
    return new ShadowShader();
}

void ShadowShader::postConstructor()
{
    setMPSafe(true);
}

MStatus ShadowShader::initialize()
{
    aOutColor = Float3("outColor", "oc", kOutColor, kOutColorShort, {false, false, true, false});
    aOutTransparency =
        Float3("outTransparency", "ot", kOutTrans, kOutTransShort, {false, true, true, false});
    aRayDepth = Number("rayDepth", "rd", MFnNumericData::kShort, {false, true, false, true});
    addAttribute(aOutColor);
    addAttribute(aOutTransparency);
    addAttribute(aRayDepth);
    attributeAffects(aRayDepth, aOutTransparency);
    return MStatus::kSuccess;
}

MStatus ShadowShader::compute(const MPlug& plug, MDataBlock& data)
{
    if (Is(plug, aOutColor))
    {
        MDataHandle out = data.outputValue(aOutColor);
        out.set(0, 0, 0);
        out.setClean();
        return MStatus::kSuccess;
    }
    if (!Is(plug, aOutTransparency))
        return MStatus::kInvalidParameter;
    // A depth of 0 gives (1, 1, 1), fully transparent; a depth of 2 gives (0.5, 1, 0.5), which
    // lets green through whole and halves red and blue.
    const float t = data.inputValue(aRayDepth).asShort() != 0 ? 0.5f : 1.0f;
    MDataHandle out = data.outputValue(aOutTransparency);
    out.set(t, 1.0f, t);
    out.setClean();
    return MStatus::kSuccess;
}

void ShaderInsertion::Insert()
{
    static const char* const kPlugs[] = {"surfaceShader", "volumeShader"};
    MStringArray engines;
    // The engine names are collected before any connection changes.
    MGlobal::executeCommand("ls -type shadingEngine;", engines);
    for (unsigned int i = 0; i < engines.length(); ++i)
        m_engines.push_back(engines[i].str());
    for (const std::string& engine : m_engines)
        for (const char* plugName : kPlugs)
        {
            MSelectionList list;
            MObject node;
            if (!list.add(engine.c_str()) || !list.getDependNode(0, node))
                continue;
            MStatus found;
            const MPlug plug = MFnDependencyNode(node).findPlug(plugName, &found);
            MPlugArray sources;
            // The flags ask for the plugs feeding this one, not those it feeds. An engine without
            // a shader on this plug is left as it is.
            if (!found || !plug.connectedTo(sources, true, false))
                continue;
            const std::string e = plug.name().str();
            for (unsigned int k = 0; k < sources.length(); ++k)
            {
                const std::string s = sources[k].name().str();
                // The old connection goes first, since connectAttr without its force flag refuses
                // a destination that is already fed.
                MGlobal::executeCommand(
                    formatCommand("disconnectAttr %s %s;", s.c_str(), e.c_str()).c_str());
                // Maya picks a unique name for the new node and returns it here; later commands
                // must use that name. A shader feeding two engines gets a separate node for each.
                MString made;
                MGlobal::executeCommand(formatCommand("shadingNode -asShader %s;",
                                                      CommSurfaceShader::typeName().c_str())
                                            .c_str(),
                                        made);
                const std::string n = made.str();
                MGlobal::executeCommand(
                    formatCommand("connectAttr %s %s.color;", s.c_str(), n.c_str()).c_str());
                // Cuts the plug name down to its node: blinn1.outColor becomes blinn1.
                const std::string source = s.substr(0, s.find('.'));
                MGlobal::executeCommand(
                    formatCommand("connectAttr %s.outTransparency %s.inTransparency;",
                                  source.c_str(), n.c_str())
                        .c_str());
                MGlobal::executeCommand(
                    formatCommand("connectAttr %s.outColor %s;", n.c_str(), e.c_str()).c_str());
                // The order matters on replay: deleting the inserted node frees the engine's plug,
                // and only then can the original shader be connected again.
                m_undo.push_back(formatCommand("delete %s;\n", n.c_str()));
                m_undo.push_back(formatCommand("connectAttr %s %s;\n", s.c_str(), e.c_str()));
            }
        }
}

void ShaderInsertion::Undo()
{
    for (const std::string& command : m_undo)
        MGlobal::executeCommand(command.c_str());
    // Emptying the list makes a second call, such as the one from the destructor, leave the
    // network alone. The render target is cleared on every call, even if nothing was inserted.
    m_undo.clear();
    m_engines.clear();
    SetRenderTarget({});
}
} // namespace maya
