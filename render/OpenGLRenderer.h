// The OpenGL preview renderer. It owns the OpenGL context of one window and
// five off-screen layers (DIB sections with contexts of their own), derives
// the OpenGL projection and model-view matrices from its projector, maps
// the renderer's drawing operations onto immediate-mode OpenGL 1.1, and
// offers thin wrappers of OpenGL state, matrices, lights, textures, display
// lists and the accumulation buffer for the scene objects' previews.
//
// The preview options live in the static record gl_prop; the registry
// section "OpenGLOptions" keeps them between sessions.
//
// A renderer is used by the thread that made its context current.
#pragma once

#include "render/GRenderer.h"

#include "base/GCollection.h"
#include "platform/windef.h"

class Z_Buffer;
class PixelMap;

/// The preview options.
class SOpenGLProperties
{
public:
    SOpenGLProperties() = default;
    SOpenGLProperties(const SOpenGLProperties&) = default;
    SOpenGLProperties& operator=(const SOpenGLProperties&) = default;
    virtual ~SOpenGLProperties();

    bool lighting = true;
    bool flat_shading = false;
    bool draw_plant_as_flipboard = false;
    int draw_back_faces_as_points = 1;
    /// OpenGL's minification and magnification filter (9984 to 9987).
    int texture_filter = 9987;
    int use_hw_double_buffer = 0;
    GFColor background_color;
    bool save_zbuffer = false;

    /// The registry section of the options under an application key.
    static const char* const RegistrySection;
    /// Reads the stored options under `app_key` of the current user (for
    /// instance "Software\\Velmark\\Morvane"); missing values keep theirs.
    /// False when the section does not exist.
    bool read_registry(const char* app_key);
    /// Writes the stored options; false when the registry refuses.
    bool write_registry(const char* app_key) const;
};

struct SOpenGLTypeProperties
{
    bool flag1 = true;
    bool flag2 = true;
    float value1 = 0.0f;
    float value2 = 0.0f;
    float value3 = 0.5f;
    int kind = 0;

    /// The two flags and three values; not the kind.
    bool operator==(const SOpenGLTypeProperties& o) const
    {
        return flag1 == o.flag1 && flag2 == o.flag2 && value1 == o.value1 && value2 == o.value2 &&
               value3 == o.value3;
    }
    bool operator!=(const SOpenGLTypeProperties& o) const { return !(*this == o); }
};

/// One light; the alpha bytes of the colours are transparencies.
struct SOpenGLLight
{
    RGBA_Color ambient = RGBA_Color(0, 0, 0, 0);
    RGBA_Color diffuse = RGBA_Color(255, 255, 255, 0);
    RGBA_Color specular = RGBA_Color(255, 255, 255, 0);
    Vector3D position = Vector3D(0, 0, 1);
    bool is_directional = true;
    Vector3D spot_direction = Vector3D(0, 0, 1);
    float spot_exponent = 0.0f;
    float spot_cutoff = 180.0f;
    float constant_attenuation = 1.0f;
    float linear_attenuation = 0.0f;
    float quadratic_attenuation = 0.0f;
};

/// An off-screen layer: a DIB section in a memory DC with an OpenGL
/// context of its own.
class GLDIBLayer
{
public:
    /// A bottom-up DIB section of `bits` bits a pixel in a memory DC.
    GLDIBLayer(int width, int height, int bits);
    ~GLDIBLayer();
    GLDIBLayer(const GLDIBLayer&) = delete;
    GLDIBLayer& operator=(const GLDIBLayer&) = delete;

    bool valid() const { return m_bitmap != nullptr && m_dc != nullptr; }
    /// Copies the layer onto `dst` at (x, y) with the raster operation.
    void draw(HDC dst, int x, int y, DWORD rop) const;

    HDC getDC() const { return m_dc; }
    HGLRC getGLRC() const { return m_glrc; }
    void setGLRC(HGLRC rc) { m_glrc = rc; }
    HBITMAP getBitmap() const { return m_bitmap; }
    /// The bits, bottom row first, rows padded to 4 bytes.
    const unsigned char* getBits() const { return static_cast<const unsigned char*>(m_bits); }
    int getWidth() const { return m_width; }
    int getHeight() const { return m_height; }
    int getBitCount() const { return m_bitCount; }

private:
    HBITMAP m_bitmap = nullptr;
    HGDIOBJ m_oldBitmap = nullptr;
    void* m_bits = nullptr;
    int m_width, m_height, m_bitCount;
    HDC m_dc = nullptr;
    HGLRC m_glrc = nullptr;
};

class OpenGLRenderer : public GRenderer
{
public:
    // OpenGL's own constants, passed through unchanged.
    enum gPrimMap
    {
        gPoints = 0x0000,
        gLines = 0x0001,
        gLineLoop = 0x0002,
        gLineStrip = 0x0003,
        gTriangles = 0x0004,
        gTriangleStrip = 0x0005,
        gTriangleFan = 0x0006,
        gQuads = 0x0007,
        gQuadStrip = 0x0008,
        gPolygon = 0x0009,
    };
    enum gMatrixModeMap
    {
        gModelView = 0x1700,
        gProjection = 0x1701,
        gTextureMatrix = 0x1702,
    };
    enum gTextureModes
    {
        gModulate = 0x2100,
        gDecal = 0x2101,
        gTextureBlend = 0x0BE2,
        gReplace = 0x1E01,
    };
    enum gTextureCoord
    {
        gS = 0x2000,
        gT = 0x2001,
        gR = 0x2002,
        gQ = 0x2003,
    };
    enum gTextureGenModes
    {
        gEyeLinear = 0x2400,
        gObjectLinear = 0x2401,
        gSphereMap = 0x2402,
    };
    enum gModes
    {
        gPointSmooth = 0x0B10,
        gLineSmooth = 0x0B20,
        gLineStipple = 0x0B24,
        gCullFace = 0x0B44,
        gLighting = 0x0B50,
        gColorMaterial = 0x0B57,
        gFog = 0x0B60,
        gDepthTest = 0x0B71,
        gNormalize = 0x0BA1,
        gAlphaTest = 0x0BC0,
        gBlend = 0x0BE2,
        gTexture2D = 0x0DE1,
        gTextureGenS = 0x0C60,
        gTextureGenT = 0x0C61,
        gPolygonOffsetFill = 0x8037,
        gClipPlane0 = 0x3000,
    };
    enum gFaceMode
    {
        gFront = 0x0404,
        gBack = 0x0405,
        gFrontAndBack = 0x0408,
    };
    enum gFillMode
    {
        gPoint = 0x1B00,
        gLine = 0x1B01,
        gFill = 0x1B02,
    };

    static SOpenGLProperties gl_prop;

    OpenGLRenderer(double farther_depth, const RGB_Color& accum_clear_color);
    ~OpenGLRenderer() override;

    void assignProjector(const Projector& p) override;
    void viewport_location_changed() override;
    void local_CS_changed() override;
    /// Makes the layers again at the new size.
    void resolution_changed() override;
    const ::type_info& getTypeInfo_() const override;
    void* cast_to_(const ::type_info& type) const override;
    static const ::type_info gTypeInfo_;

    /// Culling and lighting off, depth test on.
    void initialize() override;
    void piece_drawn(bool flag) override;
    void clearColor(const RGB_Color& c) override;
    /// Clears the depth buffer to its far end (the argument is not used).
    void clearDepth(float depth) override;
    /// ORs the picture onto the current OpenGL DC.
    void putMap(const PixelMap& map) override;
    void putPixel(long x, long y, float depth, const RGB_Color& c) override;
    void putPixel(const Vector3D& p) override;
    void putPixel(const Vector3D& p, const RGB_Color& c) override;
    using GRenderer::putPixel;
    void putPoint(const SurfaceOutputParameters& s) override;
    void putLine(long x1, long y1, float z1, long x2, long y2, float z2,
                 const RGB_Color& c) override;
    void putLine(const Vector3D& a, const Vector3D& b, const RGB_Color& c) override;
    void putLine(const Vector3D& a, const Vector3D& b) override;
    using GRenderer::putLine;
    void putTriangle(const Vector3D& a, const Vector3D& b, const Vector3D& c) override;
    void putTriangle(const Vector3D& a, const Vector3D& b, const Vector3D& c,
                     const RGB_Color& color) override;
    /// A triangle strip when `strip`, else triangles, quads or a polygon by
    /// the vertex count; texture coordinates instead of colours when
    /// `textured`. Callers name the flags: kTextured or kColoured, kStrip
    /// or kPolygons.
    void putPolygon(GRenderablePolygon& poly, bool textured, bool strip) override;
    static constexpr bool kTextured = true, kColoured = false;
    static constexpr bool kStrip = true, kPolygons = false;
    /// The depth buffer at (x, y), in depth units (0 at the focus plane,
    /// farther_depth at the far plane).
    float getOldDepth(long x, long y) override;
    RGB_Color getOldColor(long x, long y) override;
    RGBA_Color getOldColorA(long x, long y) override;

    /// Layer < 0: the window context on the window DC.
    virtual bool makeCurrent(int layer);
    virtual void clearAccum(const RGB_Color& c);
    virtual void copyToAccum(float v);
    virtual void addToAccum(float v);
    virtual void returnFromAccum(float v);
    virtual void SelectFrontBuffer();
    virtual void SelectBackBuffer();
    virtual void FinishDrawing(HWND window);
    /// 1 on success; the layer is kept only then.
    virtual int CreateDIBLayer(int pixel_type, unsigned long flags);
    virtual int CreateWindowLayer(int pixel_type, unsigned long flags);
    /// Layer 0 copied and layer 2 ORed onto layer 4, which goes to the window.
    virtual void Flush(HWND window);
    virtual void SwapBuffers(HWND window);
    virtual void putPoint(const SurfaceLocalParameters& v);
    virtual void put_a_Point(SurfaceOutputParameters& s);
    virtual void putLineStrip(Vector3D* points, int count);
    virtual void setPointSize(float size);
    virtual void setLineWidth(float width);
    virtual void begin(gPrimMap mode);
    virtual void end();
    virtual void putVertex(const Vector3D& p);
    virtual void setNormal(const Vector3D& n);
    virtual void setColor(const RGB_Color& c);
    virtual void setTexCoords(float s, float t);
    virtual void matrixMode(gMatrixModeMap mode);
    virtual void identityMatrix();
    virtual void loadMatrix(const Matrix3D& m);
    virtual void multMatrix(const Matrix3D& m);
    virtual void translate(const Vector3D& v);
    virtual void rotate(float angle, const Vector3D& axis);
    virtual void scale(float x, float y, float z);
    virtual void frustum(double l, double r, double b, double t, double n, double f);
    virtual void ortho(double l, double r, double b, double t, double n, double f);
    virtual void pushMatrix();
    virtual void popMatrix();
    virtual void clipPlane(unsigned plane, const double* equation);
    virtual void enable(gModes mode, bool on);

    // Windows and layers.
    /// Five layers, then the window context.
    void SetWindow(HWND window);
    GLDIBLayer* getLayer(int i) const;
    int getLayerCount() const { return int(m_layers.getCount()); }
    HDC getLayerDC(int i) const;
    HDC getCurrentDC() const;
    HGLRC get_glrc() const { return m_glrc; }

    // Frames.
    void pre_render(int layer);
    void post_render();
    void quick_flush(HWND window);

    // State.
    void viewport(int x, int y, int w, int h);
    void polygon_mode(gFaceMode face, gFillMode mode);
    void enable_lightning(bool on);
    void enable_depth_test(bool on);
    void enable_alpha_test(bool on);
    void enable_blend_test(bool on);
    /// Depths between near and far (in depth units, held to 0 and
    /// farther_depth) are drawn; the depth test passes nearer or equal.
    void DepthRange(double near_depth, double far_depth);
    /// Loads the depth buffer from the depths of z.
    void initDepth(Z_Buffer* z);
    /// Copies the frame buffer into a depth buffer (anything else is
    /// ignored); depths in depth units as getOldDepth answers them.
    void dump_zbuffer(PixelMap* map);
    /// NB: the names are the other way round. glProject maps a window point
    /// (x, y, depth) to object coordinates (gluUnProject); glUnProject maps
    /// an object point to window coordinates (gluProject). False when GLU
    /// fails.
    bool glProject(const Vector3D& in, Vector3D& out);
    bool glUnProject(const Vector3D& in, Vector3D& out);
    void recalculate_matrices();

    // Lights.
    void add_light_source(const SOpenGLLight& l);
    void set_ambient(const GFColor& c);
    void disable_all_light_source();
    int get_number_light_source() const { return m_lights; }

    // Textures and display lists.
    void setTexture(PixelMap& map, gTextureModes mode);
    void setGenTexture(gTextureCoord coord, gTextureGenModes mode);
    void gen_texture_uid(int n, unsigned* ids);
    void bind_texture(unsigned id);
    static bool is_texture(unsigned id);
    void delete_texture(int n, const unsigned* ids);
    /// The OpenGL context current on this thread (null without one).
    static HGLRC CurrentContext();
    /// Deletes textures of the context current on this thread without a
    /// renderer: for objects whose textures outlive the drawing that made
    /// them.
    static void DeleteTextures(int n, const unsigned* ids);
    void new_list(unsigned id);
    void end_list();
    void call_list(unsigned id);
    bool is_list(unsigned id);
    void delete_list(unsigned id);
    void need_recalculate_list(bool on) { m_recalculateList = on; }
    bool need_recalculate_list() const { return m_recalculateList; }
    /// The texture bound last; -2 when none is known.
    long get_current_texture() const { return m_currentTexture; }

    void SetFartherDepth(double d) { m_fartherDepth = d; }
    double GetFartherDepth() const { return m_fartherDepth; }

private:
    /// Owns the layers.
    class LayerList : public GCollection
    {
    public:
        LayerList() : GCollection(5, 5, 1) {}
        ~LayerList() override;
        GLDIBLayer* at(long i) const { return static_cast<GLDIBLayer*>(GCollection::at(i)); }

    protected:
        void freeItem(void* item) override;
    };

    LayerList m_layers;
    long m_currentTexture = -2;
    int m_lights = 0;
    bool m_recalculateList = true;
    HWND m_hwnd = nullptr;
    HDC m_hdc = nullptr;
    HGLRC m_glrc = nullptr;
    HPALETTE m_hpalette = nullptr;
    HDC m_currentLayerDC = nullptr;
    double m_fartherDepth;
    RGB_Color m_accumClearColor;
};
