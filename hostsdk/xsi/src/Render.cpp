// The stand-in XSI's render passes: the options of each pass, the current
// pass, the default pass's volume shader stack and "SIRenderPass", which
// renders the current pass's frames through its camera with a small ray
// caster over the scene's polygon meshes. The applied volume shader runs
// for every ray through the stand-in mental ray driver, which the shader
// gets as its renderer's module; the renderer's internal space is the
// camera's, with the camera at its origin.
#include "hostlink/mentalray/standin/driver/Pinhole.h"
#include "hostsdk/xsi/src/XsiHost.h"
#include "platform/module.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <optional>

namespace xsisim
{
namespace
{
// Stands for whichever pass m_currentPass names: OptionPath replaces it, and "SIRenderPass"
// accepts no other name.
constexpr const wchar_t* kCurrentPass = L"Passes.Current";
constexpr const wchar_t* kRenderOptions = L".RenderOptions.";
constexpr const wchar_t* kVolumeShaderStack = L"Passes.Default_Pass.VolumeShaderStack";
constexpr double kDegrees = M_PI / 180.0;
/// Sampling levels above this many are rendered at it: 4 x 4 a pixel.
constexpr int kMostSamplingLevel = 2;
/// The colour of the meshes, lit from the camera.
constexpr float kMeshGrey = 0.8f;
/// How far a reflection ray from a hit reaches.
constexpr float kReflectionLength = 10.0f;
/// Nearer than this a ray hits nothing.
constexpr double kNearest = 1e-6;

// Cuts wide characters down to char one by one, without a code page, so it suits names and paths
// whose characters fit in one.
std::string Narrowed(const std::wstring& text)
{
    return std::string(text.begin(), text.end());
}

/// "Passes.<pass>.RenderOptions.<option>" taken apart; the current pass
/// for "Passes.Current".
bool OptionPath(const std::wstring& path, const std::wstring& current, std::wstring& pass,
                std::wstring& option)
{
    // With the current pass "Passes.A", "Passes.Current.RenderOptions.StartFrame" gives pass
    // "Passes.A" and option "StartFrame". On false the outputs may already have been written and
    // must not be used.
    const std::size_t at = path.find(kRenderOptions);
    if (path.rfind(L"Passes.", 0) != 0 || at == std::wstring::npos)
        return false;
    pass = path.substr(0, at);
    if (pass == kCurrentPass)
        pass = current;
    option = path.substr(at + std::wcslen(kRenderOptions));
    return !option.empty();
}

/// A preset's path as XSI's folders write it, with '/' for '\'.
std::string PresetFile(const std::wstring& preset)
{
    std::string path = Narrowed(preset);
    std::replace(path.begin(), path.end(), '\\', '/');
    return path;
}

// Row vector times matrix with a fourth coordinate of 1, so row 3 adds the translation. There is
// no division by a fourth result, which suits the affine matrices built from transformations.
XSI::MATH::CVector3 Transformed(const XSI::MATH::CVector3& p, const XSI::MATH::CMatrix4& m)
{
    const double in[4] = {p.GetX(), p.GetY(), p.GetZ(), 1.0};
    double out[3] = {};
    for (short j = 0; j < 3; ++j)
        for (short i = 0; i < 4; ++i)
            out[j] += in[i] * m.GetValue(i, j);
    return XSI::MATH::CVector3(out[0], out[1], out[2]);
}

struct Triangle
{
    miVector a, b, c;
};

miVector Vector(const XSI::MATH::CVector3& v)
{
    return {float(v.GetX()), float(v.GetY()), float(v.GetZ())};
}

miVector Minus(const miVector& a, const miVector& b)
{
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}

miVector Cross(const miVector& a, const miVector& b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

// Multiplies in double though the vectors hold floats, which keeps the small determinants and
// distances in Nearest usable.
double Dot(const miVector& a, const miVector& b)
{
    return double(a.x) * b.x + double(a.y) * b.y + double(a.z) * b.z;
}

/// The nearest hit along the ray from the origin, as a multiple of the
/// direction; with the lighting of the triangle hit.
std::optional<double> Nearest(const std::vector<Triangle>& triangles, const miVector& origin,
                              const miVector& direction, double& lit)
{
    std::optional<double> best;
    for (const Triangle& t : triangles)
    {
        // The Moeller-Trumbore test: u and v place the hit along the edges e1 and e2 from corner
        // a, and d is the distance in multiples of the direction.
        const miVector e1 = Minus(t.b, t.a), e2 = Minus(t.c, t.a);
        const miVector p = Cross(direction, e2);
        const double det = Dot(e1, p);
        // A determinant near zero means that the ray runs along the triangle's plane or the
        // triangle has no area. The absolute value is tested, so triangles are hit from both
        // sides.
        if (std::fabs(det) < 1e-12)
            continue;
        const miVector s = Minus(origin, t.a);
        const double u = Dot(s, p) / det;
        const miVector q = Cross(s, e1);
        const double v = Dot(direction, q) / det;
        const double d = Dot(e2, q) / det;
        // The hit must lie inside the triangle and ahead of the origin by more than kNearest. At
        // equal distance the triangle found first stays.
        if (u < 0 || v < 0 || u + v > 1 || d <= kNearest || (best && d >= *best))
            continue;
        best = d;
        const miVector n = Cross(e1, e2);
        const double lengths = std::sqrt(Dot(n, n) * Dot(direction, direction));
        // The cosine between the ray and the normal, without its sign: 1 face on, 0 edge on. When
        // nothing is hit, lit keeps the caller's value.
        lit = lengths > 0 ? std::fabs(Dot(n, direction)) / lengths : 1.0;
    }
    return best;
}

/// A shader library's entry points, by the shader's name.
struct LoadedShader
{
    // The pointers below lead into this library and are valid until RenderFrame frees it.
    HMODULE library = nullptr;
    miShaderInit init = nullptr;
    miVolumeShader shade = nullptr;
    miShaderExit exit = nullptr;
    miModuleHandleSetter setModuleHandle = nullptr;
};
} // namespace

// A pass comes into being when it is first asked for, filled with these defaults, so reading a
// default option works for a pass name never used before.
std::map<std::wstring, XSI::CValue>& Host::PassOptions(const std::wstring& pass)
{
    auto [found, made] = m_passes.try_emplace(pass);
    if (made)
        found->second = {
            {L"StartFrame", XSI::CValue(1.0)},        {L"EndFrame", XSI::CValue(1.0)},
            {L"PassCamera", XSI::CValue(L"Camera")},  {L"CameraXRes", XSI::CValue(640.0)},
            {L"CameraYRes", XSI::CValue(480.0)},      {L"MinSamplingLevel", XSI::CValue(-1.0)},
            {L"MaxSamplingLevel", XSI::CValue(1.0)},  {L"PixelRatio", XSI::CValue(1.0)},
            {L"PictureRatio", XSI::CValue(4.0 / 3.0)}};
    return found->second;
}

// The returned bool says whether the command belongs here, and status says how it went. On false,
// status and result are untouched, so the caller can try the command elsewhere; a "GetValue" whose
// path is not a render option ends that way.
bool Host::RunPassCommand(const std::wstring& name, const XSI::CValueArray& arguments,
                          XSI::CValue& result, XSI::CStatus& status)
{
    // A missing argument reads as empty text, so the comparisons below need no size checks.
    const auto text = [&](std::size_t i)
    { return i < arguments.size() ? arguments[i].GetAsText().Text() : std::wstring(); };
    std::wstring pass, option;
    if (name == L"GetValue" || name == L"SetValue")
    {
        if (!OptionPath(text(0), m_currentPass, pass, option))
            return false;
        std::map<std::wstring, XSI::CValue>& options = PassOptions(pass);
        if (name == L"GetValue")
        {
            const auto found = options.find(option);
            status = found == options.end() ? XSI::CStatus::Fail : XSI::CStatus::OK;
            if (found != options.end())
                result = found->second;
        }
        else
        {
            // Needs exactly a path and a value. Options outside the defaults are accepted and
            // created.
            status = arguments.size() == 2 ? XSI::CStatus::OK : XSI::CStatus::InvalidArgument;
            if (status == XSI::CStatus::OK)
                options[option] = arguments[1];
        }
        return true;
    }
    if (name == L"SetCurrentPass")
    {
        // The name is taken as given; its options are made when PassOptions first meets it.
        m_currentPass = text(0);
        status = XSI::CStatus::OK;
        return true;
    }
    if (name == L"SIApplyShaderToCnxPoint")
    {
        status = text(1) == kVolumeShaderStack ? ApplyVolumeShader(text(0))
                                               : XSI::CStatus(XSI::CStatus::InvalidArgument);
        return true;
    }
    if (name == L"RemoveShaderFromCnxPoint")
    {
        // Finds the earliest shader of that name, so of two applications of the same shader one
        // removal drops the first.
        const auto found = std::find_if(m_volumeShaders.begin(), m_volumeShaders.end(),
                                        [&](const VolumeShader& s) { return s.name == text(0); });
        status = found == m_volumeShaders.end() || text(1) != kVolumeShaderStack
                     ? XSI::CStatus::Fail
                     : XSI::CStatus::OK;
        // OK implies that found is not the end, which erase requires.
        if (status == XSI::CStatus::OK)
            m_volumeShaders.erase(found);
        return true;
    }
    if (name == L"SIRenderPass")
    {
        status = text(0) == kCurrentPass ? RenderPass() : XSI::CStatus(XSI::CStatus::Fail);
        return true;
    }
    return false;
}

/// A preset file holds one line: the shader's name and its library.
XSI::CStatus Host::ApplyVolumeShader(const std::wstring& preset)
{
    // Reads two words parted by white space. An unreadable file or one with fewer words fails
    // before anything is added to the stack.
    std::ifstream in(PresetFile(preset));
    std::string shader, library;
    if (!(in >> shader >> library))
        return XSI::CStatus::Fail;
    // The name ends in a dot and the shader's own name; RenderFrame cuts it at the last dot to get
    // the entry point.
    m_volumeShaders.push_back(
        {std::wstring(kDefaultPass) + L"." + std::wstring(shader.begin(), shader.end()), library});
    return XSI::CStatus::OK;
}

XSI::CStatus Host::RenderPass()
{
    std::map<std::wstring, XSI::CValue>& options = PassOptions(m_currentPass);
    // Volume shaders belong to the default pass, and the one applied last is used. The pointer
    // leads into m_volumeShaders, so the list must not change while frames are rendered.
    const VolumeShader* shader = m_currentPass == kDefaultPass && !m_volumeShaders.empty()
                                     ? &m_volumeShaders.back()
                                     : nullptr;
    // Both ends are included: 1 to 3 renders three frames and the default 1 to 1 renders one. An
    // end before the start renders none and still returns OK.
    for (double f = options[L"StartFrame"].AsDouble(); f <= options[L"EndFrame"].AsDouble();
         f += 1.0)
        RenderFrame(f, shader);
    return XSI::CStatus::OK;
}

void Host::RenderFrame(double frame, const VolumeShader* shader)
{
    // Recorded before the camera is looked up, so a frame whose camera is missing is listed too.
    m_renderedFrames.push_back(frame);
    std::map<std::wstring, XSI::CValue>& options = PassOptions(m_currentPass);
    Item* camera = Find(options[L"PassCamera"].GetAsText().Text());
    if (!camera || camera->type != L"camera")
        return;
    LoadedShader loaded;
    // Without a renderer path or a shader, the rays are still traced against the meshes, just
    // without shading.
    HMODULE driver = m_renderer.empty() ? nullptr : LoadLibraryA(m_renderer.c_str());
    if (shader && driver && (loaded.library = LoadLibraryA(shader->library.c_str())))
    {
        // For a shader named "Passes.Default_Pass.Fog" this is "Fog", and the library is asked for
        // "Fog_init", "Fog" and "Fog_exit".
        const std::string entry = Narrowed(shader->name.substr(shader->name.rfind(L'.') + 1));
        const auto bind = [&](auto& into, const std::string& suffix)
        {
            into = reinterpret_cast<std::remove_reference_t<decltype(into)>>(
                GetProcAddress(loaded.library, (entry + suffix).c_str()));
        };
        bind(loaded.init, "_init");
        bind(loaded.shade, "");
        bind(loaded.exit, "_exit");
        loaded.setModuleHandle = reinterpret_cast<miModuleHandleSetter>(
            GetProcAddress(loaded.library, "miSetModuleHandle"));
    }
    // One missing entry point turns shading off altogether, so init, shade and exit are called
    // either together or not at all.
    const bool shading = loaded.init && loaded.shade && loaded.exit && loaded.setModuleHandle;

    // The meshes in XSI's world, which is the renderer's internal space,
    // so that the shaders' world points are XSI's.
    const XSI::MATH::CMatrix4 cameraPlace = GlobalTransform(*camera, frame);
    std::vector<Triangle> triangles;
    // Walks the tree with a list instead of recursion. Children are queued before the item's type
    // is tested, so meshes below nulls, models or other meshes are found.
    std::vector<Item*> pending{&Root()};
    while (!pending.empty())
    {
        Item* item = pending.back();
        pending.pop_back();
        for (auto& child : item->children)
            pending.push_back(child.get());
        if (item->type != L"polymsh" || item->deleted)
            continue;
        // Takes the mesh's vertices to world space at this frame, the space in which the rays
        // start.
        const XSI::MATH::CMatrix4 toView = GlobalTransform(*item, frame);
        const auto corner = [&](long index)
        {
            // A negative index becomes a huge unsigned number, so the one comparison catches it as
            // well as an index past the end; both give a default vector.
            const std::size_t i = std::size_t(index);
            return Vector(Transformed(
                i < item->vertices.size() ? item->vertices[i] : XSI::MATH::CVector3(), toView));
        };
        // The list holds a count followed by that many vertex indices, polygon after polygon, so
        // the step is the count plus one.
        for (std::size_t at = 0; at < item->polygons.size();
             at += std::size_t(item->polygons[at]) + 1)
        {
            const long count = item->polygons[at];
            // Stops at a negative count or one that runs past the end, as no later start could be
            // relied on. In {4, 0, 1, 2, 3} the last index read is 0 + 4, still below the size 5.
            if (count < 0 || at + std::size_t(count) >= item->polygons.size())
                break;
            // A fan from the first corner: the quad {4, 0, 1, 2, 3} gives triangles 0 1 2 and 0 2
            // 3. Counts below 3 give none.
            for (long k = 2; k < count; ++k)
                triangles.push_back({corner(item->polygons[at + 1]),
                                     corner(item->polygons[at + std::size_t(k)]),
                                     corner(item->polygons[at + std::size_t(k) + 1])});
        }
    }

    miCamera view{};
    view.position = Vector(Transformed(XSI::MATH::CVector3(), cameraPlace));
    for (short k = 0; k < 3; ++k)
    {
        // The first three rows of the camera's matrix are its axes in world space. Their lengths
        // carry the camera's scaling, which must not stretch the picture, so they are divided out;
        // an axis of zero length stays zero.
        const miVector axis{float(cameraPlace.GetValue(k, 0)), float(cameraPlace.GetValue(k, 1)),
                            float(cameraPlace.GetValue(k, 2))};
        const double length = std::sqrt(Dot(axis, axis));
        if (length > 0)
            view.axes[k] = {float(axis.x / length), float(axis.y / length), float(axis.z / length)};
    }
    // At least one pixel either way, so a resolution of zero or less still gives a picture to loop
    // over.
    view.x_resolution = std::max(1, int(options[L"CameraXRes"].AsDouble()));
    view.y_resolution = std::max(1, int(options[L"CameraYRes"].AsDouble()));
    // "fovtype" 0 is the vertical angle, else the horizontal one.
    const ParameterData* fovType = camera->Parameter(L"fovtype");
    // Half the picture's extent at distance 1. The focal length comes out in pixels: 90 degrees
    // across 640 pixels gives tan 45 = 1 and a focal length of 320.
    const double half = std::tan(ParameterValueAt(camera->Parameter(L"fov"), frame) * kDegrees / 2);
    const bool vertical = fovType && fovType->value.AsLong() == 0;
    view.focal = float((vertical ? view.y_resolution : view.x_resolution) / 2.0 / half);

    if (shading)
    {
        // The shader gets the driver's module before its init runs, then init precedes the first
        // shade call. The driver must therefore stay loaded until exit has returned.
        loaded.setModuleHandle(driver);
        miState start{miRAY_EYE, &view, {}, 0.0, {}};
        miBoolean instance = miFALSE;
        loaded.init(&start, nullptr, &instance);
    }
    // A level below 0 is raised to 0, one ray a pixel; the default level 1 gives n = 2 and four
    // rays.
    const int level =
        std::clamp(int(options[L"MaxSamplingLevel"].AsDouble()), 0, kMostSamplingLevel);
    const int n = 1 << level;
    for (int row = 0; row < view.y_resolution; ++row)
        for (int column = 0; column < view.x_resolution; ++column)
            for (int pass = 0; pass < n * n; ++pass)
            {
                // Pixel (column, row) has its centre at raster (column, row).
                const double rx = column + (pass % n + 0.5) / n - 0.5;
                // pass % n picks the column and pass / n the row of an n by n grid within the
                // pixel. For n = 2 the offsets are -0.25 and 0.25; for n = 1 the ray goes through
                // the centre.
                const double ry = row + (pass / n + 0.5) / n - 0.5;
                const miVector direction =
                    mistandin::ToWorldDirection(view, mistandin::RayThrough(view, rx, ry));
                double lit = 1.0;
                const std::optional<double> hit = Nearest(triangles, view.position, direction, lit);
                // Without a hit, the point a unit ahead.
                miState eye{miRAY_EYE,
                            &view,
                            view.position,
                            0.0,
                            {view.position.x + direction.x, view.position.y + direction.y,
                             view.position.z + direction.z}};
                // Rays that hit nothing hand the shader transparent black, and a distance of 0 in
                // the state.
                miColor result{0.0f, 0.0f, 0.0f, 0.0f};
                if (hit)
                {
                    eye.point = {float(view.position.x + direction.x * *hit),
                                 float(view.position.y + direction.y * *hit),
                                 float(view.position.z + direction.z * *hit)};
                    // The hit is a multiple of a direction that need not have unit length, so its
                    // length is multiplied in to get a distance in scene units.
                    eye.dist = *hit * std::sqrt(Dot(direction, direction));
                    const float grey = float(kMeshGrey * lit);
                    result = {grey, grey, grey, 1.0f};
                    if (shading)
                    {
                        // A second ray from the hit point, straight up along Y for
                        // kReflectionLength, lets the shader run on a reflection ray as well. It
                        // works on a copy, so the eye ray's colour is not changed by it.
                        miState reflected{
                            miRAY_REFLECT,
                            &view,
                            eye.point,
                            kReflectionLength,
                            {eye.point.x, eye.point.y + kReflectionLength, eye.point.z}};
                        miColor seen = result;
                        loaded.shade(&seen, &reflected, nullptr);
                    }
                }
                if (shading)
                    loaded.shade(&result, &eye, nullptr);
            }
    if (shading)
    {
        // The shader's exit must run while both libraries are still loaded; they are then freed in
        // the reverse order of loading.
        miState end{miRAY_EYE, &view, {}, 0.0, {}};
        loaded.exit(&end, nullptr);
    }
    if (loaded.library)
        FreeLibrary(loaded.library);
    if (driver)
        FreeLibrary(driver);
}
} // namespace xsisim
