// Depth and coverage renders for the application: the link's volume shader
// goes on XSI's default pass, the pass renders one frame at a time through
// the camera "CommCamera", the shader reads its hand-over block from a
// named mapping and answers into it (depth) or into the file "XsiABuffer"
// of the user's private temporary folder (coverage). Whatever a request
// ends by, success, a refusal or an exception, XSI is left as it was: the
// shader removed, the pass options restored, no "CommCamera".
#include "hostlink/client/LinkValues.h"
#include "hostlink/comm/Buffers.h"
#include "hostlink/comm/SceneException.h"
#include "hostlink/xsi/SharedMemoryBlock.h"
#include "hostlink/xsi/XsiLink.h"
#include "platform/standalone/PrivateFiles.h"

#include <cmath>
#include <cstring>
#include <type_traits>

// Shadow maps waiting for a later render, kept across requests. XsiLink::OnRenderShadow appends
// each map it makes, HandOverBlock copies them to the shader for render type
// kRenderWithShadowMaps, and RenderFrames empties the list after that pass has rendered.
std::vector<comm::CShadowProjParamSet> shadowSets;

namespace
{
// Options are read by the default pass's own name but written through "Passes.Current". The two
// meet only because RenderScope makes the default pass current before the first write.
constexpr const char* kOptions = "Passes.Default_Pass.RenderOptions.";
constexpr const wchar_t* kCurrentOptions = L"Passes.Current.RenderOptions.";
constexpr const wchar_t* kVolumeShaderStack = L"Passes.Default_Pass.VolumeShaderStack";
constexpr const wchar_t* kPresetFolder = L"\\Data\\DSPresets\\Shaders\\Volume\\";
constexpr const wchar_t* kRenderCamera = L"CommCamera";
constexpr const char* kDepthMapping = "CommZBufferMemoryMappedFileName";
constexpr const char* kCoverageMapping = "CommABufferMemoryMappedFileName";
constexpr const char* kCoverageFile = "XsiABuffer";
constexpr int kShaderNotFoundSeverity = 8;

// Drops the command's result and its status, so callers can't tell whether it worked.
// ApplyVolumeShader calls ExecuteCommand itself because it needs the status.
void Run(const wchar_t* command, const XSI::CValueArray& arguments)
{
    XSI::CValue result;
    XSI::Application().ExecuteCommand(command, arguments, result);
}

void SetOption(const wchar_t* option, const XSI::CValue& value)
{
    Run(L"SetValue", {XSI::CValue(XSI::CString(kCurrentOptions) + XSI::CString(option)), value});
}

double OptionValue(const char* option)
{
    return GetHostValue((std::string(kOptions) + option).c_str()).AsDouble();
}

/// Whatever stops a request leaves the pass as the user had it.
class RenderScope
{
public:
    // The settings are loaded before anything touches the pass, since they are what the destructor
    // writes back. The default pass becomes current last, and the option setters rely on that from
    // then on.
    RenderScope(const char* preset, const wchar_t* shader, bool removeFirst)
        : m_shader(shader), m_removeFirst(removeFirst)
    {
        m_settings.Load();
        ApplyVolumeShader(VolumeShaderPresetPath(preset));
        MakeDefaultPassCurrent();
    }
    // Runs on each way out of RenderFrames, early returns and exceptions included. The camera goes
    // first. `removeFirst` then picks the order of the rest: coverage renders remove the shader
    // before the options are restored, depth renders after.
    ~RenderScope()
    {
        DeleteCamera();
        if (m_removeFirst)
            RemoveVolumeShader(m_shader);
        m_settings.Restore();
        if (!m_removeFirst)
            RemoveVolumeShader(m_shader);
    }
    RenderScope(const RenderScope&) = delete;
    RenderScope& operator=(const RenderScope&) = delete;

    const PassRenderSettings& Settings() const { return m_settings; }
    void MakeCamera(const comm::SceneObjectDesc& viewport)
    {
        // Starts from an empty handle, so the scope owns just the camera made for the current
        // frame.
        m_camera = XSI::Camera();
        XsiLink::CreateRenderCamera(viewport, kRenderCamera, m_camera, true);
    }
    void DeleteCamera()
    {
        // Clearing the handle makes a second call do nothing. RenderFrames calls this after each
        // frame and the destructor calls it again.
        if (m_camera.IsValid())
            DeleteObjectTree(m_camera);
        m_camera = XSI::Camera();
    }

private:
    PassRenderSettings m_settings;
    const wchar_t* m_shader;
    bool m_removeFirst;
    XSI::Camera m_camera;
};

/// The request's raster side; false outside 1 ... kMostRasterSide.
bool RasterSide(const comm::SceneObjectDesc& viewport, const char* name, std::int32_t& side)
{
    // The size is read at frame 0 only, so one size holds for all frames of the request.
    side = hostlink::ValueAtFrame(hostlink::ParameterByName(viewport.Block(), name), 0).AsInt();
    return side >= 1 && side <= kMostRasterSide;
}

/// The block for the shader: the buffer, the parameters, the focal factor,
/// a zero matrix and, for render type 1, the shadow sets.
std::unique_ptr<std::uint8_t[]> HandOverBlock(const comm::CStreamable& buffer,
                                              const comm::CClientRenderParams& params, double focal)
{
    // The order of the writes is the layout the shader has to read, so a change here needs the
    // same change there. The shadow sets come last, behind their count, and are left out
    // altogether for other render types. The caller owns the block returned.
    comm::CMessageArchive archive;
    comm::uniMatrix3D zero;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            zero[i][j] = 0.0;
    archive.WriteObject(buffer).WriteObject(params).WriteDouble(focal).WriteObject(zero);
    if (params.renderType == comm::kRenderWithShadowMaps)
    {
        archive.WriteInt32(std::int32_t(shadowSets.size()));
        for (const comm::CShadowProjParamSet& set : shadowSets)
            archive.WriteObject(set);
    }
    return archive.TakeBlock();
}

/// Renders the request's frames inside the pass range; `answer` takes each
/// frame's answer and may end the request (false).
template <class Buffer, class Answer>
bool RenderFrames(const comm::CClientRenderParams& request, Buffer& buffer, const char* preset,
                  const wchar_t* shader, bool removeFirst, const char* mapping, Answer answer)
{
    // An empty buffer gets one frame up front, because the coverage answer merges into buffer[0].
    if (buffer.FrameCount() == 0)
        buffer.AddFrame();
    // A private copy, since the loop below writes corrected FOV keys into the viewport and the
    // caller's request is const.
    comm::CClientRenderParams params = request;
    RenderScope scope(preset, shader, removeFirst);
    // Shadow map renders take their size from other parameters and keep the viewport's FOV as it
    // is. OnRenderShadow sets this render type for its depth renders.
    const bool shadowMaps = params.renderType == comm::kRenderShadowMaps;
    std::int32_t width = 0, height = 0;
    // A bad size is refused only after the scope exists, so its destructor undoes the shader on
    // this return too.
    if (!RasterSide(params.viewport, shadowMaps ? "XShadowRes" : "XRes", width) ||
        !RasterSide(params.viewport, shadowMaps ? "YShadowRes" : "YRes", height))
        return false;
    SetCameraXRes(width);
    SetCameraYRes(height);
    const double aspect = double(width) / double(height);
    // Square pixels and equal minimum and maximum sampling levels keep the sampling from varying
    // over the picture.
    SetPixelRatio(1.0);
    SetMinSamplingLevel(0);
    SetMaxSamplingLevel(0);
    comm::SceneObjectParamBlock& viewport = params.viewport.Block();
    for (double f = params.firstFrame; f <= params.lastFrame; f += 1.0)
    {
        // The range tested is the one the user had, loaded before the loop narrows the pass to
        // single frames. A frame outside it is skipped, not refused, so a request that lies wholly
        // outside succeeds with no render.
        if (f < scope.Settings().StartFrame() || f > scope.Settings().EndFrame())
            continue;
        const std::int32_t frame = std::int32_t(f);
        // Taken before the key is corrected below: the focal factor further down needs the
        // request's own angle.
        const double fov =
            hostlink::ValueAtFrame(hostlink::ParameterByName(viewport, "FOV"), frame).AsDouble();
        // Narrows or widens the angle by XSI's picture ratio. With an angle of pi/2 and a ratio of
        // 4/3, tan(pi/4) is 1, atan(0.75) is 0.6435, and the new angle is 1.287 radians.
        if (!shadowMaps)
            hostlink::SetKeyIfChanged(
                viewport.Param("FOV"), frame,
                comm::MultiValue::OfNumber(comm::MultiValue::Double,
                                           2.0 *
                                               std::atan(std::tan(fov / 2.0) / GetPictureRatio())));
        hostlink::ValueAtFrame(hostlink::ParameterByName(viewport, "WCSMatrix"), frame)
            .AsMatrix3DPtr();
        // Has to follow the FOV correction, because the camera is built from this viewport.
        scope.MakeCamera(params.viewport);
        SetPassCamera(kRenderCamera);
        // For an angle of pi/2 and a raster of 640 by 480 the aspect is 1.333 and the factor is
        // 0.75.
        const double focal = 1.0 / (std::tan(fov / 2.0) * aspect);
        const std::unique_ptr<std::uint8_t[]> block = HandOverBlock(buffer, params, focal);
        const std::size_t size = comm::BlockSize(block.get());
        // The mapping is made anew for each frame, sized to that frame's block, and must exist
        // before the pass renders, since the shader opens it by name.
        SharedMemoryBlock shared;
        if (!shared.Create(mapping, std::uint32_t(size)))
            return false;
        std::memcpy(shared.View(), block.get(), size);
        // Without this, a pass that writes no file would leave an older file to be taken for its
        // answer. Depth renders answer in the mapping and skip the step at compile time.
        if constexpr (std::is_same_v<Buffer, comm::CABuffer>)
            mrv::RemovePrivateFile(kCoverageFile);
        // Start and end are the same frame, so one call of RenderCurrentPass renders just that
        // frame.
        SetStartFrame(f);
        SetEndFrame(f);
        RenderCurrentPass();
        // The sets have been handed over by now. Clearing them keeps a later request from shading
        // with old maps.
        if (params.renderType == comm::kRenderWithShadowMaps)
            shadowSets.clear();
        const bool answered = answer(shared);
        // The camera goes before the answer is judged, so the next frame can create one under the
        // same name.
        scope.DeleteCamera();
        if (!answered)
            return false;
    }
    return true;
}
} // namespace

// Reads from the default pass by name, so it gives the right values even while another pass is
// current.
void PassRenderSettings::Load()
{
    startFrame = OptionValue("StartFrame");
    endFrame = OptionValue("EndFrame");
    passCamera = GetHostValue((std::string(kOptions) + "PassCamera").c_str()).GetAsText();
    cameraXRes = OptionValue("CameraXRes");
    cameraYRes = OptionValue("CameraYRes");
    minSamplingLevel = OptionValue("MinSamplingLevel");
    maxSamplingLevel = OptionValue("MaxSamplingLevel");
    pixelRatio = OptionValue("PixelRatio");
}

// Writes to the current pass, so the default pass must still be current, or these values land on
// another one.
void PassRenderSettings::Restore() const
{
    SetPassCamera(passCamera);
    SetCameraXRes(cameraXRes);
    SetCameraYRes(cameraYRes);
    SetMinSamplingLevel(minSamplingLevel);
    SetMaxSamplingLevel(maxSamplingLevel);
    SetStartFrame(startFrame);
    SetEndFrame(endFrame);
    SetPixelRatio(pixelRatio);
}

// A shader that can't be applied is only logged with the preset's path. Nothing is returned or
// thrown, and the render goes on.
void ApplyVolumeShader(const XSI::CString& preset)
{
    XSI::CValue result;
    const XSI::CValueArray arguments{XSI::CValue(preset), XSI::CValue(kVolumeShaderStack),
                                     XSI::CValue(L""), XSI::CValue(false)};
    if (XSI::Application()
            .ExecuteCommand(L"SIApplyShaderToCnxPoint", arguments, result)
            .GetCode() != XSI::CStatus::OK)
        LogHostMessage(XSI::CString(L"Shader not found:") + preset, kShaderNotFoundSeverity);
}

void MakeDefaultPassCurrent()
{
    Run(L"SetCurrentPass", {XSI::CValue(L"Passes.Default_Pass")});
}

void SetPassCamera(const XSI::CString& name)
{
    SetOption(L"PassCamera", XSI::CValue(name));
}

void SetCameraXRes(double value)
{
    SetOption(L"CameraXRes", XSI::CValue(value));
}

void SetCameraYRes(double value)
{
    SetOption(L"CameraYRes", XSI::CValue(value));
}

void SetMinSamplingLevel(double value)
{
    SetOption(L"MinSamplingLevel", XSI::CValue(value));
}

void SetMaxSamplingLevel(double value)
{
    SetOption(L"MaxSamplingLevel", XSI::CValue(value));
}

void SetPixelRatio(double value)
{
    SetOption(L"PixelRatio", XSI::CValue(value));
}

void SetStartFrame(double value)
{
    SetOption(L"StartFrame", XSI::CValue(value));
}

void SetEndFrame(double value)
{
    SetOption(L"EndFrame", XSI::CValue(value));
}

// Renders with whatever options the pass holds at this moment, so camera, size and frame range
// must be set before.
void RenderCurrentPass()
{
    Run(L"SIRenderPass", {XSI::CValue(L"Passes.Current")});
}

void RemoveVolumeShader(const XSI::CString& shader)
{
    Run(L"RemoveShaderFromCnxPoint", {XSI::CValue(shader), XSI::CValue(kVolumeShaderStack)});
}

double GetPictureRatio()
{
    return GetHostValue("Passes.Current.RenderOptions.PictureRatio").AsDouble();
}

// The preset is looked up below XSI's factory folder. If HostInstallFolder fails, the path starts
// at "\Data" and names no installation.
XSI::CString VolumeShaderPresetPath(const char* preset)
{
    return HostInstallFolder() + XSI::CString(kPresetFolder) + ToHostString(preset);
}

// Each pixel's list runs from the greatest depth value to the smallest, and an element whose
// fourth colour component is 0 closes it. Merging keeps both rules. Take a list with depths -5 and
// -20 and a new element at -10 with fourth component 0: it goes in at place 1, and the -20 element
// behind it is erased.
void MergeCoverageFrame(const comm::CABufferFrame& rendered, comm::CABufferFrame& request)
{
    for (std::int32_t y = 0; y < rendered.Height(); ++y)
        for (std::int32_t x = 0; x < rendered.Width(); ++x)
        {
            const comm::CABufferPixel& r = rendered.At(x, y);
            comm::CABufferPixel& q = request.At(x, y);
            for (const comm::CABufferElement& e : r)
            {
                // Elements at or below kNoDepth hold no surface and would otherwise end up as the
                // last entry.
                if (e.depth <= comm::kNoDepth)
                    continue;
                if (q.Empty())
                    q.Append(e);
                else if (e.depth > q.Back().depth)
                {
                    // The search needs no bound, as the last element is known to lie below
                    // e.depth. Equal depths are passed over, so the new element goes behind them.
                    std::size_t at = 0;
                    while (q[at].depth >= e.depth)
                        ++at;
                    q.Insert(at, e);
                    // The new element hides everything after it. An element that falls behind a
                    // closed list is likewise dropped by the test below.
                    if (comm::FourthOf(e.colour) == 0)
                        q.EraseFrom(at + 1);
                }
                else if (comm::FourthOf(q.Back().colour) != 0)
                    q.Append(e);
            }
        }
}

// The whole buffer travels to the shader in the block and is read back over itself, so `buffer` is
// replaced by what the shader returns. An answer that doesn't parse ends the request with false.
bool XsiLink::OnRenderZBuffer(const comm::CClientRenderParams& params, comm::CZBuffer& buffer)
{
    return RenderFrames(params, buffer, "LinkZVolumeShader.Preset",
                        L"Passes.Default_Pass.LinkZVolumeShader", false, kDepthMapping,
                        [&](const SharedMemoryBlock& shared)
                        {
                            // Read only within the mapping's bytes.
                            try
                            {
                                comm::CMessageArchive answer(
                                    static_cast<const std::uint8_t*>(shared.View()), shared.Size());
                                answer.ReadObject(buffer);
                                return true;
                            }
                            catch (const comm::ESceneException&)
                            {
                                return false;
                            }
                        });
}

bool XsiLink::OnRenderABuffer(const comm::CClientRenderParams& params, comm::CABuffer& buffer)
{
    return RenderFrames(params, buffer, "LinkAVolumeShader.Preset",
                        L"Passes.Default_Pass.LinkAVolumeShader", true, kCoverageMapping,
                        [&](SharedMemoryBlock& shared)
                        {
                            // The coverage answer is in the file, so the mapping has done its work
                            // once the pass has rendered.
                            shared.Close();
                            std::vector<std::uint8_t> bytes;
                            const bool read = mrv::ReadPrivateFile(kCoverageFile, bytes);
                            // Removed whether or not the read worked, and before parsing, so no
                            // answer is left on disk when parsing fails.
                            mrv::RemovePrivateFile(kCoverageFile);
                            if (!read)
                                return false;
                            // Parsed into a buffer of its own, so a broken answer leaves the
                            // request's coverage unchanged.
                            comm::CABuffer rendered;
                            try
                            {
                                comm::CMessageArchive answer(bytes.data(), bytes.size());
                                answer.ReadObject(rendered);
                            }
                            catch (const comm::ESceneException&)
                            {
                                return false;
                            }
                            MergeCoverageFrame(rendered[0], buffer[0]);
                            return true;
                        });
}
