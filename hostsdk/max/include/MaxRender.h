// The stand-in 3ds Max's rendering: bitmaps with 16-bit channels and a
// float depth channel, the bitmap manager, view parameters, the progress
// call-back, the scene's atmospheric effects with their shade context, and
// the current renderer, a small deterministic ray caster over the boxes of
// the scene's geometry.
#pragma once

#include "hostsdk/max/include/MaxScene.h"

#include <memory>
#include <string>
#include <vector>

class EffectParamDlg;
class IRendParams;

struct BMM_Color_64
{
    WORD r = 0, g = 0, b = 0, a = 0;
};

/// True colour with 16 bits per channel.
inline constexpr int BMM_TRUE_64 = 7;
inline constexpr DWORD MAP_HAS_ALPHA = 2;
/// The depth channel (one float per pixel).
inline constexpr ULONG BMM_CHAN_Z = 1;
inline constexpr int PROJ_PERSPECTIVE = 0;
inline constexpr int PROJ_PARALLEL = 1;
/// The region-crop render type: a rectangle of the full frame.
inline constexpr int RENDTYPE_REGIONCROP = 4;
/// The depth a pixel holds before anything is rendered into it.
inline constexpr float kNoDepth = -1.0e30f;

class BitmapInfo
{
public:
    void SetName(const char* name) { m_name = name ? name : ""; }
    void SetWidth(int w) { m_width = w; }
    void SetHeight(int h) { m_height = h; }
    void SetAspect(float a) { m_aspect = a; }
    void SetType(int t) { m_type = t; }
    void SetFlags(DWORD f) { m_flags |= f; }
    void SetCustomWidth(int w) { m_customWidth = w; }
    void SetCustomHeight(int h) { m_customHeight = h; }
    void SetCustomX(int x) { m_customX = x; }
    void SetCustomY(int y) { m_customY = y; }
    int Width() const { return m_width; }
    int Height() const { return m_height; }
    float Aspect() const { return m_aspect; }
    int Type() const { return m_type; }
    DWORD Flags() const { return m_flags; }

private:
    std::string m_name;
    int m_width = 0, m_height = 0, m_type = 0;
    int m_customWidth = 0, m_customHeight = 0, m_customX = 0, m_customY = 0;
    float m_aspect = 1.0f;
    DWORD m_flags = 0;
};

/// What the renderer tells of a rendered frame: its projection, fields,
/// times and cameras.
class RenderInfo
{
public:
    int projType = PROJ_PERSPECTIVE;
    /// Field rendering, and whether the odd field comes first.
    int fieldRender = 0, fieldOdd = 0;
    TimeValue renderTime[2] = {0, 0};
    Matrix3 worldToCam[2], camToWorld[2];
    /// The camera's field of view (perspective) or view width (parallel),
    /// and the frame's size, which MapScreenToCamRay projects by.
    float fov = 0.785398f, viewWidth = 100.0f;
    int width = 0, height = 0;
    /// The camera-space ray through screen point `p`.
    Ray MapScreenToCamRay(const Point2& p) const;
};

class Bitmap
{
public:
    Bitmap(int width, int height, float aspect);
    int Width() const { return m_width; }
    int Height() const { return m_height; }
    float Aspect() const { return m_aspect; }
    /// A run of `count` pixels of row y from x; 0 outside the bitmap.
    int GetPixels(int x, int y, int count, BMM_Color_64* pixels) const;
    int PutPixels(int x, int y, int count, const BMM_Color_64* pixels);
    /// Makes the channels named (BMM_CHAN_Z); the depths read kNoDepth.
    ULONG CreateChannels(ULONG channels);
    void DeleteChannels(ULONG channels);
    /// The channel's memory, row after row; null when it was not made.
    void* GetChannel(ULONG channel, ULONG& type);
    /// Shows the bitmap in 3ds Max's frame-buffer window, which keeps a
    /// copy of it, renewed as the renderer finishes.
    int Display(const char* title = nullptr, int position = 5, BOOL autonomous = FALSE,
                BOOL saveButton = TRUE, void* cropCallback = nullptr, Bitmap* cloneMe = nullptr);
    bool Displayed() const { return m_displayed; }
    void DeleteThis();
    /// The render information of a rendered frame, or null.
    RenderInfo* GetRenderInfo() { return m_renderInfo.get(); }
    RenderInfo& AllocRenderInfo();

private:
    ~Bitmap() = default;
    int m_width, m_height;
    float m_aspect;
    std::vector<BMM_Color_64> m_pixels;
    std::vector<float> m_depth;
    bool m_displayed = false;
    std::unique_ptr<RenderInfo> m_renderInfo;
};

/// A Video Post image filter: it filters its source bitmap in Render.
class ImageFilter
{
public:
    static constexpr DWORD IMGFLT_CONTROL = 2, IMGFLT_FILTER = 4;
    /// Sent by a filter that waits to its window with the address of an
    /// int as lParam; the host sets it when the user aborts.
    static constexpr UINT FLT_CHECKABORT = 0x0400 + 0x21;
    virtual ~ImageFilter() = default;
    virtual const char* Description() = 0;
    virtual DWORD Capability() = 0;
    virtual BOOL ShowControl(HWND) { return FALSE; }
    virtual void ShowAbout(HWND) {}
    virtual BOOL Render(HWND window) = 0;
    virtual DWORD EvaluateConfigure() { return 0; }
    virtual BOOL LoadConfigure(void*) { return FALSE; }
    virtual BOOL SaveConfigure(void*) { return FALSE; }
    virtual DWORD ChannelsRequired() { return 0; }
    Bitmap* srcmap = nullptr;
};

class BitmapManager
{
public:
    /// Null when the description asks for no pixels or too many.
    Bitmap* Create(BitmapInfo* info);
};
extern BitmapManager* TheManager;

class RendProgressCallback
{
public:
    virtual ~RendProgressCallback() = default;
    virtual void SetTitle(const char*) {}
    /// 0 asks the renderer to stop.
    virtual int Progress(int done, int total) = 0;
    virtual void SetCurField(int) {}
    virtual void SetSceneStats(int, int, int, int, int) {}
};

class ViewParams
{
public:
    /// World to camera; the camera looks along its -Z.
    Matrix3 affineTM;
    int projType = PROJ_PERSPECTIVE;
    float hither = 1.0f, yon = 1.0e20f, distance = 0.0f, zoom = 1.0f, fov = 0.785398f;
};

class ObjLightDesc;

// The reference frames a shade context converts camera-space values to.
inline constexpr int REF_CAMERA = 0, REF_WORLD = 1;

/// What an atmospheric effect or a light is told of the sample it shades.
class ShadeContext
{
public:
    virtual ~ShadeContext() = default;
    /// The pixel of the full frame.
    IPoint2 ScreenCoord() const { return m_pixel; }
    /// A camera-space point or vector in camera (REF_CAMERA) or world space.
    Point3 PointTo(const Point3& p, int frame) const
    {
        return frame == REF_WORLD ? p * m_camToWorld : p;
    }
    Point3 VectorTo(const Point3& v, int frame) const
    {
        return frame == REF_WORLD ? VectorTransform(m_camToWorld, v) : v;
    }
    /// The render's lights, each updated for the frame.
    ObjLightDesc* Light(int n) const
    {
        return n >= 0 && n < nLights ? m_lights[size_t(n)] : nullptr;
    }
    int nLights = 0;
    ObjLightDesc* const* m_lights = nullptr;
    Matrix3 m_camToWorld;
    /// The shaded point and its normal, in camera space.
    virtual Point3 P() { return m_point; }
    virtual Point3 Normal() { return m_normal; }
    TimeValue CurTime() const { return m_time; }
    IPoint2 m_pixel;
    Point3 m_point, m_normal{0, 0, 1};
    TimeValue m_time = 0;
    /// Whether lights are to cast their shadows on this sample.
    BOOL shadow = TRUE;
};

/// What a light's volume stepping hands each step to.
class LightRayTraversal
{
public:
    virtual ~LightRayTraversal() = default;
    /// The light reaching the ray between t0 and t1; FALSE stops.
    virtual BOOL Step(float t0, float t1, Color illum, float distAtten) = 0;
};

class RendContext
{
};
class RenderGlobalContext
{
};

/// A light as one render takes it: made by the light's CreateLightDesc,
/// updated once a frame, asked at every shaded sample.
class ObjLightDesc
{
public:
    explicit ObjLightDesc(INode* node) : inode(node) {}
    virtual ~ObjLightDesc() = default;
    /// The light state and the transforms at t.
    virtual int Update(TimeValue t, const RendContext& rc, RenderGlobalContext* rgc, BOOL shadows,
                       BOOL shadowGeomChanged);
    /// The transforms to and from the camera; answers 1.
    virtual int UpdateViewDepParams(const Matrix3& worldToCam);
    virtual Point3 LightPosition() { return lightPos; }
    virtual ExclList* GetExclList() { return nullptr; }
    /// The light reaching the sample: its colour, the direction to it,
    /// N·L and the diffuse coefficient; FALSE for none.
    virtual BOOL Illuminate(ShadeContext&, Point3&, Color&, Point3&, float&, float&)
    {
        return FALSE;
    }
    /// Steps the ray (world space) through the light's volume from t = 0 to
    /// tStop, handing each step's light to `proc`.
    virtual void TraverseVolume(ShadeContext&, const Ray&, int, float, float, float, DWORD,
                                LightRayTraversal*)
    {
    }
    virtual void DeleteThis() { delete this; }

    LightState ls;
    INode* inode;
    BOOL uniformScale = TRUE;
    /// The light's position in camera space.
    Point3 lightPos;
    Matrix3 lightToWorld, worldToLight, lightToCam, camToLight;
};

/// An atmospheric effect of the scene. Bit 5 of its flags disables it:
/// the renderer then does not call it.
/// An effect of the scene's atmosphere; a reference target that hears of
/// the changes of what it refers to.
class Atmospheric : public Animatable
{
public:
    static constexpr DWORD kDisabled = 1u << 5;
    ~Atmospheric() override = default;
    SClass_ID SuperClassID() const override { return ATMOSPHERIC_CLASS_ID; }
    virtual const char* GetName() = 0;
    /// What the environment window shows of the effect; null for nothing.
    virtual EffectParamDlg* CreateParamDialog(IRendParams*) { return nullptr; }
    virtual int RenderBegin(TimeValue, ULONG = 0) { return 1; }
    virtual void Update(TimeValue, Interval&) {}
    virtual int RenderEnd(TimeValue) { return 1; }
    /// Shades the segment p0-p1 (camera space) over `color` and `trans`.
    virtual void Shade(ShadeContext& sc, const Point3& p0, const Point3& p1, Color& color,
                       Color& trans, BOOL isBG = FALSE) = 0;
    virtual BOOL Active(TimeValue) { return !TestAFlag(kDisabled); }
    void SetAFlag(DWORD f) { m_flags |= f; }
    void ClearAFlag(DWORD f) { m_flags &= ~f; }
    bool TestAFlag(DWORD f) const { return (m_flags & f) != 0; }

private:
    DWORD m_flags = 0;
};

namespace maxsim
{
/// The stand-in's own test fog: it mixes its colour into a segment by its
/// length, and counts its calls.
class TestFog : public Atmospheric
{
public:
    const char* GetName() override { return "Test Fog"; }
    /// The test that made it keeps it.
    void DeleteThis() override {}
    int RenderBegin(TimeValue, ULONG) override;
    int RenderEnd(TimeValue) override;
    void Shade(ShadeContext&, const Point3& p0, const Point3& p1, Color& color, Color& trans,
               BOOL) override;
    Color colour{0.5f, 0.5f, 0.5f};
    /// The share of the colour per unit of length, at most 1 in all.
    float density = 0.001f;
    int begins = 0, ends = 0, shades = 0;
    /// Shade calls that came while the fog was disabled.
    int shadesWhileDisabled = 0;
};

/// The stand-in's volume light: the lights it names glow in the air along
/// each segment, their volumes stepped (TraverseVolume) and each step's
/// light weighed by the density and the fog colour. Lights it does not
/// name are not stepped.
class VolumeLight : public Atmospheric
{
public:
    const char* GetName() override { return "Volume Light"; }
    /// The test that made it keeps it.
    void DeleteThis() override {}
    void Shade(ShadeContext& sc, const Point3& p0, const Point3& p1, Color& color, Color& trans,
               BOOL) override;
    std::vector<INode*> nodes;
    Color fogColour{1.0f, 1.0f, 1.0f};
    /// The share of a step's light per unit of length.
    float density = 0.01f;
    int samples = 20;
};
} // namespace maxsim
