/*
 * Draws through OpenGL into a window or into off-screen bitmap layers, each with a context of its
 * own. SetWindow creates the contexts, pre_render makes one current and sets its state and view,
 * the primitives then issue immediate-mode calls, post_render restores the attributes, and Flush,
 * quick_flush or SwapBuffers shows the result. OpenGL calls act on the thread's current context,
 * so one must be current first. Pixel rows count from the top here and from the bottom in OpenGL,
 * and depths of 0 to m_fartherDepth correspond to OpenGL's 0 to 1. The light count and the bound
 * texture are mirrored in members that must be kept in step with OpenGL.
 */
#include "render/OpenGLRenderer.h"

#include "render/SurfaceParameters.h"
#include "render/Z_Buffer.h"

#include "image/PixelMap.h"
#include "platform/gdi.h"
#include "platform/opengl.h"
#include "platform/registry.h"

#include <algorithm>
#include <cstring>
#include <vector>

// The class's own constants are cast straight to OpenGL's in begin, enable, matrixMode and others,
// so they must be equal; a wrong one stops the build here.
static_assert(OpenGLRenderer::gTriangles == GL_TRIANGLES &&
              OpenGLRenderer::gPolygon == GL_POLYGON && OpenGLRenderer::gQuads == GL_QUADS &&
              OpenGLRenderer::gTriangleStrip == GL_TRIANGLE_STRIP);
static_assert(OpenGLRenderer::gModelView == GL_MODELVIEW &&
              OpenGLRenderer::gProjection == GL_PROJECTION);
static_assert(OpenGLRenderer::gDepthTest == GL_DEPTH_TEST &&
              OpenGLRenderer::gLighting == GL_LIGHTING &&
              OpenGLRenderer::gTexture2D == GL_TEXTURE_2D && OpenGLRenderer::gBlend == GL_BLEND &&
              OpenGLRenderer::gClipPlane0 == GL_CLIP_PLANE0 &&
              OpenGLRenderer::gCullFace == GL_CULL_FACE);
static_assert(OpenGLRenderer::gModulate == GL_MODULATE && OpenGLRenderer::gReplace == GL_REPLACE &&
              OpenGLRenderer::gSphereMap == GL_SPHERE_MAP && OpenGLRenderer::gS == GL_S);
static_assert(OpenGLRenderer::gFrontAndBack == GL_FRONT_AND_BACK &&
              OpenGLRenderer::gLine == GL_LINE);

namespace
{
/// The textured flag of putPolygon, read by putPoint (process-wide).
bool g_texturedPolygon = false;

// Flush needs layers 0, 2 and 4, so fewer than five would leave it doing nothing.
constexpr int kLayerCount = 5;
// GDI support is needed beside OpenGL because the layers are drawn by OpenGL and then copied with
// BitBlt.
constexpr unsigned long kLayerFlags = PFD_DRAW_TO_BITMAP | PFD_SUPPORT_GDI | PFD_SUPPORT_OPENGL;
constexpr unsigned long kWindowFlags =
    PFD_DOUBLEBUFFER | PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_SWAP_COPY;

// A request, not a promise: ChoosePixelFormat picks the nearest format the device has, so the real
// depth may be less than 32 bits.
PIXELFORMATDESCRIPTOR Descriptor(int pixel_type, unsigned long flags, int colorBits)
{
    PIXELFORMATDESCRIPTOR p{};
    p.nSize = sizeof p;
    p.nVersion = 1;
    p.dwFlags = DWORD(flags);
    p.iPixelType = BYTE(pixel_type);
    p.cColorBits = BYTE(colorBits);
    p.cDepthBits = 32;
    p.iLayerType = PFD_MAIN_PLANE;
    return p;
}

/// The column-major form OpenGL loads.
void ColumnMajor(const Matrix3D& m, GLdouble out[16])
{
    // The element in row 0, column 3 goes to out[12], where OpenGL keeps the x translation.
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            out[4 * c + r] = m.elem(r, c);
}

// Alpha counts transparency here and opacity in OpenGL, hence the reversal: 0 becomes 1.0, 51
// becomes 0.8 and 255 becomes 0.0.
void ColorOf(const RGBA_Color& c, GLfloat out[4])
{
    out[0] = c.red / 255.0f;
    out[1] = c.green / 255.0f;
    out[2] = c.blue / 255.0f;
    out[3] = 1.0f - c.alpha / 255.0f;
}
} // namespace

// --- options -----------------------------------------------------------------------------

SOpenGLProperties OpenGLRenderer::gl_prop;

const char* const SOpenGLProperties::RegistrySection = "OpenGLOptions";

SOpenGLProperties::~SOpenGLProperties() = default;

namespace
{
// One option: its registry name and the member that holds it. Exactly one of the two member
// pointers is set; reading and writing test intField and otherwise use boolField, so a row with
// neither would dereference null.
struct RegistryValue
{
    const char* name;
    int SOpenGLProperties::*intField;
    bool SOpenGLProperties::*boolField;
};
const RegistryValue kValues[] = {
    {"DrawPlantAsFlipboard", nullptr, &SOpenGLProperties::draw_plant_as_flipboard},
    {"DrawBackFacesAsPoints", &SOpenGLProperties::draw_back_faces_as_points, nullptr},
    {"TextureFilter", &SOpenGLProperties::texture_filter, nullptr},
    {"UseHWDoubleBuffer", &SOpenGLProperties::use_hw_double_buffer, nullptr},
    {"SaveZBuffer", nullptr, &SOpenGLProperties::save_zbuffer},
};

// "App" gives "App\OpenGLOptions"; a null or empty application key gives the section name alone,
// without a leading backslash.
std::string SectionKey(const char* app_key)
{
    std::string key = app_key ? app_key : "";
    if (!key.empty())
        key += '\\';
    return key + SOpenGLProperties::RegistrySection;
}
} // namespace

// False means that the key could not be opened. A value that is missing, of another type or of
// another size is skipped and its option keeps what it had, so set the defaults beforehand.
bool SOpenGLProperties::read_registry(const char* app_key)
{
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, SectionKey(app_key).c_str(), 0, KEY_READ, &key) !=
        ERROR_SUCCESS)
        return false;
    for (const RegistryValue& v : kValues)
    {
        // RegQueryValueExA overwrites size with the length it found, so it has to be set afresh
        // for each value.
        DWORD value = 0, type = 0, size = sizeof value;
        if (RegQueryValueExA(key, v.name, nullptr, &type, reinterpret_cast<BYTE*>(&value), &size) !=
                ERROR_SUCCESS ||
            type != REG_DWORD || size != sizeof value)
            continue;
        if (v.intField)
            this->*v.intField = int(value);
        else
            this->*v.boolField = value != 0;
    }
    RegCloseKey(key);
    return true;
}

bool SOpenGLProperties::write_registry(const char* app_key) const
{
    HKEY key = nullptr;
    if (RegCreateKeyExA(HKEY_CURRENT_USER, SectionKey(app_key).c_str(), 0, nullptr,
                        REG_OPTION_NON_VOLATILE, KEY_WRITE, nullptr, &key,
                        nullptr) != ERROR_SUCCESS)
        return false;
    bool ok = true;
    for (const RegistryValue& v : kValues)
    {
        const DWORD value =
            v.intField ? DWORD(this->*v.intField) : DWORD(this->*v.boolField ? 1 : 0);
        // The write stands left of "&& ok" so that it still runs after an earlier failure; one
        // failed value makes the result false without stopping the rest.
        ok = RegSetValueExA(key, v.name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value),
                            sizeof value) == ERROR_SUCCESS &&
             ok;
    }
    RegCloseKey(key);
    return ok;
}

// --- layers ------------------------------------------------------------------------------

GLDIBLayer::GLDIBLayer(int width, int height, int bits)
    : m_width(width), m_height(height), m_bitCount(bits)
{
    m_dc = CreateCompatibleDC(nullptr);
    BITMAPINFO bmi{};
    bmi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bmi.bmiHeader.biWidth = width;
    // A positive height makes a bottom-up bitmap, the same row order as OpenGL's.
    bmi.bmiHeader.biHeight = height;
    bmi.bmiHeader.biPlanes = 1;
    bmi.bmiHeader.biBitCount = WORD(bits);
    bmi.bmiHeader.biCompression = BI_RGB;
    // The pixel memory behind m_bits belongs to the bitmap and goes with it, so it is not freed
    // separately.
    m_bitmap = CreateDIBSection(m_dc, &bmi, DIB_RGB_COLORS, &m_bits, nullptr, 0);
    // The DC's first bitmap is kept because it must be selected back before ours can be deleted.
    // On failure the members stay null, which the destructor allows for; CreateDIBLayer checks
    // valid().
    if (m_dc && m_bitmap)
        m_oldBitmap = SelectObject(m_dc, m_bitmap);
}

// Takes things down in reverse: the context goes before the DC it was made for, and the bitmap is
// deselected before it is deleted.
GLDIBLayer::~GLDIBLayer()
{
    if (m_glrc)
    {
        // Released only if it is this layer's context, so that drawing into another layer or the
        // window is not cut off.
        if (wglGetCurrentContext() == m_glrc)
            wglMakeCurrent(nullptr, nullptr);
        wglDeleteContext(m_glrc);
    }
    if (m_dc && m_oldBitmap)
        SelectObject(m_dc, m_oldBitmap);
    if (m_bitmap)
        DeleteObject(m_bitmap);
    if (m_dc)
        DeleteDC(m_dc);
}

void GLDIBLayer::draw(HDC dst, int x, int y, DWORD rop) const
{
    if (dst && m_dc)
        BitBlt(dst, x, y, m_width, m_height, m_dc, 0, 0, rop);
}

// Emptied here because in the base destructor virtual calls would no longer reach this class's
// freeItem.
OpenGLRenderer::LayerList::~LayerList()
{
    free_all();
}

void OpenGLRenderer::LayerList::freeItem(void* item)
{
    // The collection holds untyped pointers; the cast is what makes the layer's destructor run and
    // release its context and bitmap.
    delete static_cast<GLDIBLayer*>(item);
}

// --- life --------------------------------------------------------------------------------

const ::type_info OpenGLRenderer::gTypeInfo_("OpenGLRenderer");

const ::type_info& OpenGLRenderer::getTypeInfo_() const
{
    return gTypeInfo_;
}

void* OpenGLRenderer::cast_to_(const ::type_info& type) const
{
    if (type == gTypeInfo_)
        return const_cast<OpenGLRenderer*>(this);
    return GRenderer::cast_to_(type);
}

// farther_depth is the distance from the near to the far plane. It is also the factor between
// renderer depths and OpenGL's 0 to 1. No context exists until SetWindow.
OpenGLRenderer::OpenGLRenderer(double farther_depth, const RGB_Color& accum_clear_color)
    : m_fartherDepth(farther_depth), m_accumClearColor(accum_clear_color)
{
}

OpenGLRenderer::~OpenGLRenderer()
{
    if (m_glrc)
    {
        if (wglGetCurrentContext() == m_glrc)
            wglMakeCurrent(nullptr, nullptr);
        wglDeleteContext(m_glrc);
    }
    if (m_hpalette)
        DeleteObject(m_hpalette);
    if (m_hwnd && m_hdc)
        ReleaseDC(m_hwnd, m_hdc);
    m_layers.free_all();
}

// The layers take the raster size of this moment; resolution_changed rebuilds them when it
// changes. A null window gives layers without a window context.
void OpenGLRenderer::SetWindow(HWND window)
{
    m_hwnd = window;
    m_hdc = window ? GetDC(window) : nullptr;
    for (int i = 0; i < kLayerCount; ++i)
        CreateDIBLayer(PFD_TYPE_RGBA, kLayerFlags);
    if (m_hdc)
        CreateWindowLayer(PFD_TYPE_RGBA, kWindowFlags);
}

int OpenGLRenderer::CreateWindowLayer(int pixel_type, unsigned long flags)
{
    if (!m_hdc)
        return 0;
    PIXELFORMATDESCRIPTOR p = Descriptor(pixel_type, flags, 24);
    const int format = ChoosePixelFormat(m_hdc, &p);
    // The pixel format must be set before wglCreateContext, which takes the context's format from
    // the DC.
    if (format == 0 || !SetPixelFormat(m_hdc, format, &p))
        return 0;
    HGLRC rc = wglCreateContext(m_hdc);
    if (!rc)
        return 0;
    // The old context is given up only once the new one exists, so a failed call leaves the
    // renderer as it was.
    if (m_glrc)
        wglDeleteContext(m_glrc);
    m_glrc = rc;
    return 1;
}

int OpenGLRenderer::CreateDIBLayer(int pixel_type, unsigned long flags)
{
    // The raster may still be empty; a bitmap needs at least one pixel each way.
    const int w = std::max(1, raster_width()), h = std::max(1, raster_height());
    auto* layer = new GLDIBLayer(w, h, 24);
    if (!layer->valid())
    {
        delete layer;
        return 0;
    }
    // The colour bits of the bitmap actually selected.
    BITMAP info{};
    int bits = 24;
    if (GetObjectA(layer->getBitmap(), sizeof info, &info))
        bits = info.bmBitsPixel;
    PIXELFORMATDESCRIPTOR p = Descriptor(pixel_type, flags, bits);
    const int format = ChoosePixelFormat(layer->getDC(), &p);
    HGLRC rc = nullptr;
    // The format, its setting and the context are tried in turn, and the first failure stops the
    // chain. Deleting the layer then frees its DC and bitmap.
    if (format == 0 || !SetPixelFormat(layer->getDC(), format, &p) ||
        !(rc = wglCreateContext(layer->getDC())))
    {
        delete layer;
        return 0;
    }
    layer->setGLRC(rc);
    // From here on the list owns the layer, so nothing that can fail may follow without taking it
    // out again.
    m_layers.insert(layer);
    m_currentLayerDC = layer->getDC();
    return 1;
}

GLDIBLayer* OpenGLRenderer::getLayer(int i) const
{
    return i >= 0 && i < m_layers.getCount() ? m_layers.at(i) : nullptr;
}

// A negative index means the window, as in makeCurrent; an index past the last layer gives null.
HDC OpenGLRenderer::getLayerDC(int i) const
{
    if (i < 0)
        return m_hdc;
    GLDIBLayer* layer = getLayer(i);
    return layer ? layer->getDC() : nullptr;
}

HDC OpenGLRenderer::getCurrentDC() const
{
    return wglGetCurrentDC();
}

// False when the window context or the layer does not exist, or when Windows refuses the switch.
bool OpenGLRenderer::makeCurrent(int layer)
{
    if (layer < 0)
        return m_hdc && m_glrc && wglMakeCurrent(m_hdc, m_glrc);
    GLDIBLayer* l = getLayer(layer);
    return l && wglMakeCurrent(l->getDC(), l->getGLRC());
}

void OpenGLRenderer::assignProjector(const Projector& p)
{
    GRenderer::assignProjector(p);
    viewport(0, 0, raster_width(), raster_height());
}

void OpenGLRenderer::viewport_location_changed()
{
    // The base class goes first, so that the matrices are computed from its updated state.
    GRenderer::viewport_location_changed();
    recalculate_matrices();
}

void OpenGLRenderer::local_CS_changed()
{
    GRenderer::local_CS_changed();
    recalculate_matrices();
}

// A bitmap cannot be resized, so as many layers are built anew as there were. Their contexts are
// new too: textures and display lists made in the old ones are gone with them unless another
// context shares them.
void OpenGLRenderer::resolution_changed()
{
    GRenderer::resolution_changed();
    const int count = int(m_layers.getCount());
    if (count > 0)
    {
        // The old layers go now: their contexts must not stay current.
        m_layers.free_all();
        // It named the DC of a layer just deleted; CreateDIBLayer sets it again.
        m_currentLayerDC = nullptr;
        for (int i = 0; i < count; ++i)
            CreateDIBLayer(PFD_TYPE_RGBA, kLayerFlags);
    }
    viewport(0, 0, raster_width(), raster_height());
}

// --- frames ------------------------------------------------------------------------------

void OpenGLRenderer::initialize()
{
    glDisable(GL_CULL_FACE);
    glDisable(GL_LIGHTING);
    glEnable(GL_DEPTH_TEST);
}

void OpenGLRenderer::piece_drawn(bool) {}

// Opens a frame and must be matched by post_render, which pops the attributes pushed here. Lights
// are cleared, so the caller adds them again after this call in each frame. The matrices are not
// part of the pushed attributes, so the view set here outlives the frame.
void OpenGLRenderer::pre_render(int layer)
{
    // The attributes pushed are those of the context drawn into, so it is
    // made current first; the view follows the projector.
    makeCurrent(layer);
    glPushAttrib(0xFFFFF);
    recalculate_matrices();
    glShadeModel(gl_prop.flat_shading ? GL_FLAT : GL_SMOOTH);
    glEnable(GL_DEPTH_TEST);
    if (gl_prop.lighting)
        glEnable(GL_LIGHTING);
    else
        glDisable(GL_LIGHTING);
    disable_all_light_source();
    glDisable(GL_AUTO_NORMAL);
    glEnable(GL_TEXTURE_2D);
    // Scaling in the model view matrix also changes the length of normals; without this, lighting
    // would come out too bright or too dark.
    glEnable(GL_NORMALIZE);
    glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST);
    glHint(GL_POINT_SMOOTH_HINT, GL_NICEST);
    glEdgeFlag(GL_FALSE);
    // In perspective the direction to the eye differs from point to point, and highlights must
    // follow it; in a parallel view one direction serves for the whole picture.
    glLightModeli(GL_LIGHT_MODEL_LOCAL_VIEWER, isPerspective() ? GL_TRUE : GL_FALSE);
    glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, GL_FALSE);
    const GLfloat ambient[4] = {0.7f, 0.7f, 0.7f, 1.0f}, diffuse[4] = {0.7f, 0.7f, 0.7f, 1.0f},
                  specular[4] = {0.3f, 0.3f, 0.3f, 1.0f}, emission[4] = {0, 0, 0, 1};
    glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, ambient);
    glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, diffuse);
    glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, specular);
    glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, 1.0f);
    glMaterialfv(GL_FRONT_AND_BACK, GL_EMISSION, emission);
    clearColor(RGB_Color(gl_prop.background_color));
    clearDepth(1.0f);
    // -2 stands for no known texture. Another context may be current now, so the next bind_texture
    // must really bind.
    m_currentTexture = -2;
}

void OpenGLRenderer::post_render()
{
    // Popping the attributes would turn the lights off too, but would not reset m_lights, which is
    // this class's own count.
    disable_all_light_source();
    glDisable(GL_ALPHA_TEST);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_LIGHTING);
    glDisable(GL_NORMALIZE);
    glPopAttrib();
}

void OpenGLRenderer::clearColor(const RGB_Color& c)
{
    // Alpha is cleared to 0, so where the format stores alpha, getOldColorA reports an untouched
    // pixel as 255, wholly transparent.
    glClearColor(c.red / 255.0f, c.green / 255.0f, c.blue / 255.0f, 0.0f);
    glClear(GL_COLOR_BUFFER_BIT);
}

// The argument is not used: the buffer is cleared to OpenGL's farthest value, 1, which getOldDepth
// reports as m_fartherDepth.
void OpenGLRenderer::clearDepth(float)
{
    glClearDepth(1.0);
    glClear(GL_DEPTH_BUFFER_BIT);
}

// Clears to the colour given to the constructor, whatever the argument.
void OpenGLRenderer::clearAccum(const RGB_Color&)
{
    glClearAccum(m_accumClearColor.red / 255.0f, m_accumClearColor.green / 255.0f,
                 m_accumClearColor.blue / 255.0f, 0.0f);
    glClear(GL_ACCUM_BUFFER_BIT);
}

// Replaces the accumulated picture, while addToAccum adds to it. To average two passes, call
// copyToAccum(0.5) after the first, addToAccum(0.5) after the second, then returnFromAccum(1).
void OpenGLRenderer::copyToAccum(float v)
{
    glAccum(GL_LOAD, v);
}

void OpenGLRenderer::addToAccum(float v)
{
    glAccum(GL_ACCUM, v);
}

void OpenGLRenderer::returnFromAccum(float v)
{
    glAccum(GL_RETURN, v);
}

void OpenGLRenderer::SelectFrontBuffer()
{
    glDrawBuffer(GL_FRONT);
}

void OpenGLRenderer::SelectBackBuffer()
{
    glDrawBuffer(GL_BACK);
}

// Leaves no context current, so drawing again needs makeCurrent or pre_render first.
void OpenGLRenderer::FinishDrawing(HWND)
{
    glFinish();
    glFlush();
    wglMakeCurrent(nullptr, nullptr);
}

void OpenGLRenderer::SwapBuffers(HWND)
{
    glFinish();
    glFlush();
    // The leading :: picks the Windows function; without it the name would find this member.
    if (m_hdc)
        ::SwapBuffers(m_hdc);
}

// Composes in layer 4 before touching the window, so the window never shows a half-made picture.
// Layer 0 is copied in, layer 2 is combined by a bitwise OR, and the sum is copied out. Black
// pixels of layer 2 therefore let layer 0 show through.
void OpenGLRenderer::Flush(HWND window)
{
    GLDIBLayer* l0 = getLayer(0);
    GLDIBLayer* l2 = getLayer(2);
    GLDIBLayer* l4 = getLayer(4);
    if (!l0 || !l2 || !l4)
        return;
    // GDI reads the bitmaps directly, so OpenGL must have finished writing them.
    glFinish();
    HDC dc = window ? GetDC(window) : m_hdc;
    l0->draw(l4->getDC(), 0, 0, SRCCOPY);
    l2->draw(l4->getDC(), 0, 0, SRCPAINT);
    l4->draw(dc, 0, 0, SRCCOPY);
    // A DC fetched here is given back; m_hdc is kept for the renderer's lifetime.
    if (window && dc)
        ReleaseDC(window, dc);
}

// Shows layer 0 alone, without composing, and leaves no context current.
void OpenGLRenderer::quick_flush(HWND window)
{
    glFinish();
    glFlush();
    if (GLDIBLayer* l0 = getLayer(0))
    {
        HDC dc = window ? GetDC(window) : m_hdc;
        l0->draw(dc, 0, 0, SRCCOPY);
        if (window && dc)
            ReleaseDC(window, dc);
    }
    wglMakeCurrent(nullptr, nullptr);
}

// --- projection --------------------------------------------------------------------------

void OpenGLRenderer::recalculate_matrices()
{
    // Without a current context there is nothing to set; pre_render's
    // caller sets the view again once one is current.
    if (!wglGetCurrentContext())
        return;
    const ProjectorInfo& info = getProjectorInfo();
    double n = info.focus_distance();
    // glFrustum rejects a near distance of 0, so a tiny one takes its place.
    if (n == 0.0)
        n = 0.0001;
    // With a focus distance of 2 and m_fartherDepth 100, the planes lie at 2 and 102.
    const double f = n + m_fartherDepth;
    viewport(0, 0, raster_width(), raster_height());
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    if (isPerspective())
        glFrustum(info.getLeft(), info.getRight(), info.getBottom(), info.getTop(), n, f);
    else
        glOrtho(info.getLeft(), info.getRight(), info.getBottom(), info.getTop(), n, f);
    glMatrixMode(GL_MODELVIEW);
    GLdouble m[16];
    // Read from the right: local to viewport coordinates, then back by n. Viewport z = 0 thus
    // lands on the near plane, and with n = 2 a point at z = -30 lies 32 in front of the eye.
    ColumnMajor(Matrix3D::shift(Vector3D(0, 0, -n)) * fromLocalToViewport().forward(), m);
    glLoadMatrixd(m);
}

void OpenGLRenderer::viewport(int x, int y, int w, int h)
{
    // Without a current context the call is dropped; recalculate_matrices sets the viewport again
    // later.
    if (wglGetCurrentContext())
        glViewport(x, y, w, h);
}

void OpenGLRenderer::DepthRange(double near_depth, double far_depth)
{
    // Depth units to OpenGL's [0, 1], so that the asked depths hold.
    const double scale = m_fartherDepth > 0 ? 1.0 / m_fartherDepth : 1.0;
    glDepthRange(std::max(near_depth, 0.0) * scale, std::min(far_depth, m_fartherDepth) * scale);
    // Equal depths pass, so a surface drawn a second time at the same place is not rejected by its
    // own first pass.
    glDepthFunc(GL_LEQUAL);
}

// Loads a depth picture into OpenGL's depth buffer, so that later drawing is hidden by what it
// holds. Colours, matrices and state are left as they were. A null buffer, or one smaller than the
// raster, changes nothing.
void OpenGLRenderer::initDepth(Z_Buffer* z)
{
    if (!z)
        return;
    const int w = raster_width(), h = raster_height();
    // The buffer is indexed [x][y], so its rows are compared with the width and its columns with
    // the height.
    if (z->getRows() < w || z->getCols() < h)
        return;
    // OpenGL rows run bottom up; depths in depth units become [0, 1].
    std::vector<GLfloat> values(size_t(w) * size_t(h));
    const double scale = m_fartherDepth > 0 ? 1.0 / m_fartherDepth : 1.0;
    // With a height of 480, OpenGL row 0 takes y = 479. Clamping turns the largest float, an empty
    // pixel, into 1, the far end.
    for (int row = 0; row < h; ++row)
        for (int x = 0; x < w; ++x)
            values[size_t(row) * size_t(w) + size_t(x)] =
                GLfloat(std::clamp(double((*z)[x][h - 1 - row]) * scale, 0.0, 1.0));
    glPushAttrib(GL_ENABLE_BIT | GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_TRANSFORM_BIT);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    // One unit per pixel, so that (0, 0) is the lower left corner. Under the scene's matrices the
    // raster position could be clipped, and then nothing would be drawn.
    glOrtho(0, w, 0, h, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    glRasterPos2i(0, 0);
    glDepthFunc(GL_ALWAYS);
    // OpenGL writes no depth while the depth test is off, so it is turned on with a comparison
    // that always passes.
    glEnable(GL_DEPTH_TEST);
    // The drawn pixels also carry the current colour, which must not reach the picture.
    glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    glDrawPixels(w, h, GL_DEPTH_COMPONENT, GL_FLOAT, values.data());
    // The model view matrix is popped while its mode is still selected; the projection needs its
    // mode chosen first. The attribute pop then restores the matrix mode itself.
    glPopMatrix();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glPopAttrib();
}

float OpenGLRenderer::getOldDepth(long x, long y)
{
    // Should the read fail, 1 stays and the result is m_fartherDepth. With m_fartherDepth 200, a
    // stored 0.25 gives 50.
    GLfloat d = 1.0f;
    glReadPixels(GLint(x), GLint(raster_height() - 1 - y), 1, 1, GL_DEPTH_COMPONENT, GL_FLOAT, &d);
    return float(d * m_fartherDepth);
}

RGB_Color OpenGLRenderer::getOldColor(long x, long y)
{
    GLubyte p[4] = {0, 0, 0, 0};
    glReadPixels(GLint(x), GLint(raster_height() - 1 - y), 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p);
    return RGB_Color(p[0], p[1], p[2]);
}

RGBA_Color OpenGLRenderer::getOldColorA(long x, long y)
{
    GLubyte p[4] = {0, 0, 0, 0};
    glReadPixels(GLint(x), GLint(raster_height() - 1 - y), 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p);
    // Back from opacity to transparency: a stored 255 becomes 0.
    return RGBA_Color(p[0], p[1], p[2], GLubyte(255 - p[3]));
}

// Copies the current context's colours and depths into a depth buffer. The type is checked through
// cast_to_; a plain picture or null is ignored.
void OpenGLRenderer::dump_zbuffer(PixelMap* map)
{
    Z_Buffer* z = map ? static_cast<Z_Buffer*>(map->cast_to_(Z_Buffer::gTypeInfo_)) : nullptr;
    if (!z)
        return;
    const int w = raster_width(), h = raster_height();
    if (w <= 0 || h <= 0)
        return;
    std::vector<GLubyte> colors(size_t(w) * size_t(h) * 4);
    std::vector<GLfloat> depths(size_t(w) * size_t(h));
    // Rows are packed without padding, matching the size of the two vectors.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, colors.data());
    glReadPixels(0, 0, w, h, GL_DEPTH_COMPONENT, GL_FLOAT, depths.data());
    for (int row = 0; row < h; ++row)
        for (int x = 0; x < w; ++x)
        {
            // With a width of 640, row 2 and x = 5 give i = 1285, and the pixel's four colour
            // bytes begin at 5140.
            const size_t i = size_t(row) * size_t(w) + size_t(x);
            const GLubyte* p = &colors[4 * i];
            z->PutRGBAPixel(x, h - 1 - row, float(depths[i] * m_fartherDepth),
                            RGBA_Color(p[0], p[1], p[2], GLubyte(255 - p[3])));
        }
}

bool OpenGLRenderer::glProject(const Vector3D& in, Vector3D& out)
{
    GLdouble model[16], proj[16];
    GLint view[4];
    glGetDoublev(GL_MODELVIEW_MATRIX, model);
    glGetDoublev(GL_PROJECTION_MATRIX, proj);
    glGetIntegerv(GL_VIEWPORT, view);
    return gluUnProject(in.x, in.y, in.z, model, proj, view, &out.x, &out.y, &out.z) == GL_TRUE;
}

bool OpenGLRenderer::glUnProject(const Vector3D& in, Vector3D& out)
{
    GLdouble model[16], proj[16];
    GLint view[4];
    glGetDoublev(GL_MODELVIEW_MATRIX, model);
    glGetDoublev(GL_PROJECTION_MATRIX, proj);
    glGetIntegerv(GL_VIEWPORT, view);
    return gluProject(in.x, in.y, in.z, model, proj, view, &out.x, &out.y, &out.z) == GL_TRUE;
}

// --- primitives --------------------------------------------------------------------------

void OpenGLRenderer::putMap(const PixelMap& map)
{
    HDC target = wglGetCurrentDC();
    if (!target)
        return;
    PixelMap& picture = const_cast<PixelMap&>(map);
    HBITMAP bitmap = picture.get_handle();
    if (!bitmap)
        return;
    // GDI is about to write to the same surface, so OpenGL's pending drawing must land first.
    glFinish();
    HDC source = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(source, bitmap);
    // A bitwise OR: black pixels of the picture leave what was drawn, and the others brighten it.
    BitBlt(target, 0, 0, raster_width(), raster_height(), source, 0, 0, SRCPAINT);
    // A bitmap can be in one DC at a time, so the picture's own handle is released before the DC
    // goes.
    SelectObject(source, old);
    DeleteDC(source);
}

void OpenGLRenderer::putPixel(const Vector3D& p, const RGB_Color& c)
{
    glBegin(GL_POINTS);
    glColor3ub(c.red, c.green, c.blue);
    glVertex3d(p.x, p.y, p.z);
    glEnd();
}

// Uses whatever colour was set last, by setColor or by a coloured primitive, since OpenGL keeps
// the current colour.
void OpenGLRenderer::putPixel(const Vector3D& p)
{
    glBegin(GL_POINTS);
    glVertex3d(p.x, p.y, p.z);
    glEnd();
}

void OpenGLRenderer::putPixel(long x, long y, float, const RGB_Color& c)
{
    // The pixel is taken back to local coordinates because the model view matrix will be applied
    // to the vertex; the depth argument is not used.
    putPixel(pixelToLocal(int32_t(x), int32_t(y)), c);
}

void OpenGLRenderer::putPoint(const SurfaceOutputParameters&) {}

void OpenGLRenderer::put_a_Point(SurfaceOutputParameters&) {}

void OpenGLRenderer::putLine(const Vector3D& a, const Vector3D& b)
{
    glBegin(GL_LINES);
    glVertex3d(a.x, a.y, a.z);
    glVertex3d(b.x, b.y, b.z);
    glEnd();
}

void OpenGLRenderer::putLine(const Vector3D& a, const Vector3D& b, const RGB_Color& c)
{
    glBegin(GL_LINES);
    glColor3ub(c.red, c.green, c.blue);
    glVertex3d(a.x, a.y, a.z);
    glVertex3d(b.x, b.y, b.z);
    glEnd();
}

void OpenGLRenderer::putLine(long x1, long y1, float z1, long x2, long y2, float z2,
                             const RGB_Color& c)
{
    Vector3D a = pixelToViewport(int32_t(x1), int32_t(y1));
    Vector3D b = pixelToViewport(int32_t(x2), int32_t(y2));
    // The depth along the view direction (viewport z points at the eye).
    a.z = -z1;
    b.z = -z2;
    // The ends were built in viewport coordinates, but vertices pass through the local-to-viewport
    // matrix, so its inverse is applied first. A depth of 30 becomes viewport z = -30, which is 30
    // behind the near plane.
    const Matrix3D& toLocal = fromLocalToViewport().inverse();
    putLine(toLocal * a, toLocal * b, c);
}

void OpenGLRenderer::putLineStrip(Vector3D* points, int count)
{
    glBegin(GL_LINE_STRIP);
    for (int i = 0; i < count; ++i)
        glVertex3d(points[i].x, points[i].y, points[i].z);
    glEnd();
}

void OpenGLRenderer::putTriangle(const Vector3D& a, const Vector3D& b, const Vector3D& c)
{
    glBegin(GL_TRIANGLES);
    glVertex3d(a.x, a.y, a.z);
    glVertex3d(b.x, b.y, b.z);
    glVertex3d(c.x, c.y, c.z);
    glEnd();
}

void OpenGLRenderer::putTriangle(const Vector3D& a, const Vector3D& b, const Vector3D& c,
                                 const RGB_Color& color)
{
    glBegin(GL_TRIANGLES);
    glColor3ub(color.red, color.green, color.blue);
    glVertex3d(a.x, a.y, a.z);
    glVertex3d(b.x, b.y, b.z);
    glVertex3d(c.x, c.y, c.z);
    glEnd();
}

// A strip request wins over the vertex count; otherwise 3 vertices make a triangle, 4 a quad and
// other counts a polygon, which OpenGL requires to be convex.
void OpenGLRenderer::putPolygon(GRenderablePolygon& poly, bool textured, bool strip)
{
    // Must be set before the loop, as putPoint reads it for each vertex. It keeps its value
    // afterwards, so a putPoint outside this method follows the last polygon.
    g_texturedPolygon = textured;
    const long n = poly.getCount();
    GLenum mode = GL_POLYGON;
    if (strip)
        mode = GL_TRIANGLE_STRIP;
    else if (n == 3)
        mode = GL_TRIANGLES;
    else if (n == 4)
        mode = GL_QUADS;
    glBegin(mode);
    for (long i = 0; i < n; ++i)
        putPoint(*poly.at(i));
    glEnd();
}

void OpenGLRenderer::putPoint(const SurfaceLocalParameters& v)
{
    if (g_texturedPolygon)
        glTexCoord2f(v.u, v.v);
    else
        glColor4f(v.output.color.red, v.output.color.green, v.output.color.blue,
                  1.0f - v.output.opacity);
    glNormal3d(v.normal.x, v.normal.y, v.normal.z);
    // The vertex call takes the current texture coordinates or colour and the normal with it, so
    // it has to come last.
    glVertex3d(v.position.x, v.position.y, v.position.z);
}

void OpenGLRenderer::setPointSize(float size)
{
    glPointSize(size);
}

void OpenGLRenderer::setLineWidth(float width)
{
    glLineWidth(width);
}

// Opens a primitive that end must close. In between, set normal, colour and texture coordinates
// before the putVertex they belong to; most other OpenGL calls are errors there.
void OpenGLRenderer::begin(gPrimMap mode)
{
    glBegin(GLenum(mode));
}

void OpenGLRenderer::end()
{
    glEnd();
}

void OpenGLRenderer::putVertex(const Vector3D& p)
{
    glVertex3f(GLfloat(p.x), GLfloat(p.y), GLfloat(p.z));
}

void OpenGLRenderer::setNormal(const Vector3D& n)
{
    glNormal3f(GLfloat(n.x), GLfloat(n.y), GLfloat(n.z));
}

void OpenGLRenderer::setColor(const RGB_Color& c)
{
    glColor3ub(c.red, c.green, c.blue);
}

void OpenGLRenderer::setTexCoords(float s, float t)
{
    glTexCoord2f(s, t);
}

void OpenGLRenderer::matrixMode(gMatrixModeMap mode)
{
    glMatrixMode(GLenum(mode));
}

void OpenGLRenderer::identityMatrix()
{
    glLoadIdentity();
}

void OpenGLRenderer::loadMatrix(const Matrix3D&) {}

void OpenGLRenderer::multMatrix(const Matrix3D&) {}

// Multiplies onto the current matrix from the right, so of several such calls the last one acts on
// the vertices first. rotate, scale, frustum and ortho work the same way; rotate takes degrees.
void OpenGLRenderer::translate(const Vector3D& v)
{
    glTranslatef(GLfloat(v.x), GLfloat(v.y), GLfloat(v.z));
}

void OpenGLRenderer::rotate(float angle, const Vector3D& axis)
{
    glRotatef(angle, GLfloat(axis.x), GLfloat(axis.y), GLfloat(axis.z));
}

void OpenGLRenderer::scale(float x, float y, float z)
{
    glScalef(x, y, z);
}

void OpenGLRenderer::frustum(double l, double r, double b, double t, double n, double f)
{
    glFrustum(l, r, b, t, n, f);
}

void OpenGLRenderer::ortho(double l, double r, double b, double t, double n, double f)
{
    glOrtho(l, r, b, t, n, f);
}

void OpenGLRenderer::pushMatrix()
{
    glPushMatrix();
}

void OpenGLRenderer::popMatrix()
{
    glPopMatrix();
}

// The equation has four numbers and is transformed by the model view matrix of this moment, so set
// the view first. The plane cuts nothing until it is enabled.
void OpenGLRenderer::clipPlane(unsigned plane, const double* equation)
{
    glClipPlane(GLenum(plane), equation);
}

void OpenGLRenderer::enable(gModes mode, bool on)
{
    if (on)
        glEnable(GLenum(mode));
    else
        glDisable(GLenum(mode));
}

void OpenGLRenderer::polygon_mode(gFaceMode face, gFillMode mode)
{
    glPolygonMode(GLenum(face), GLenum(mode));
}

void OpenGLRenderer::enable_lightning(bool on)
{
    enable(gLighting, on);
}

void OpenGLRenderer::enable_depth_test(bool on)
{
    enable(gDepthTest, on);
}

void OpenGLRenderer::enable_alpha_test(bool on)
{
    if (on)
    {
        // Drops pixels that are almost wholly transparent: of 8-bit alphas, 1 (about 0.0039) fails
        // and 2 (about 0.0078) passes.
        glAlphaFunc(GL_GREATER, 0.004f);
        glEnable(GL_ALPHA_TEST);
    }
    else
        glDisable(GL_ALPHA_TEST);
}

void OpenGLRenderer::enable_blend_test(bool on)
{
    if (on)
    {
        glEnable(GL_BLEND);
        // Adds light instead of covering: 100 in the picture plus a colour of 80 at alpha 0.5
        // gives 140. The result never gets darker, and the drawing order does not change it.
        glBlendFunc(GL_SRC_ALPHA, GL_ONE);
    }
    else
        glDisable(GL_BLEND);
}

// --- lights ------------------------------------------------------------------------------

void OpenGLRenderer::add_light_source(const SOpenGLLight& l)
{
    // OpenGL guarantees at least eight lights, so that number stands if the query gives nothing.
    GLint maxLights = 8;
    glGetIntegerv(GL_MAX_LIGHTS, &maxLights);
    if (m_lights >= maxLights)
        return; // beyond what OpenGL offers
    const GLenum light = GLenum(GL_LIGHT0 + m_lights);
    glEnable(light);
    GLfloat c[4];
    ColorOf(l.ambient, c);
    glLightfv(light, GL_AMBIENT, c);
    ColorOf(l.diffuse, c);
    glLightfv(light, GL_DIFFUSE, c);
    ColorOf(l.specular, c);
    glLightfv(light, GL_SPECULAR, c);
    Vector3D p = l.position;
    // A directional light is placed very far out rather than at infinity, since w stays 1. With
    // m_fartherDepth 50, a unit vector puts it 5000 away, where its rays are nearly parallel.
    if (l.is_directional)
        p = p * (100.0 * m_fartherDepth);
    const GLfloat position[4] = {GLfloat(p.x), GLfloat(p.y), GLfloat(p.z), 1.0f};
    glLightfv(light, GL_POSITION, position);
    const GLfloat direction[3] = {GLfloat(l.spot_direction.x), GLfloat(l.spot_direction.y),
                                  GLfloat(l.spot_direction.z)};
    glLightfv(light, GL_SPOT_DIRECTION, direction);
    glLightf(light, GL_SPOT_EXPONENT, l.spot_exponent);
    glLightf(light, GL_SPOT_CUTOFF, l.spot_cutoff);
    glLightf(light, GL_CONSTANT_ATTENUATION, l.constant_attenuation);
    glLightf(light, GL_LINEAR_ATTENUATION, l.linear_attenuation);
    glLightf(light, GL_QUADRATIC_ATTENUATION, l.quadratic_attenuation);
    ++m_lights;
}

void OpenGLRenderer::set_ambient(const GFColor& c)
{
    const GLfloat a[4] = {c.red, c.green, c.blue, 1.0f};
    glLightModelfv(GL_LIGHT_MODEL_AMBIENT, a);
}

void OpenGLRenderer::disable_all_light_source()
{
    for (int i = 0; i < m_lights; ++i)
        glDisable(GLenum(GL_LIGHT0 + i));
    // The next light added starts again at GL_LIGHT0.
    m_lights = 0;
}

// --- textures and lists ------------------------------------------------------------------

void OpenGLRenderer::setTexture(PixelMap& map, gTextureModes mode)
{
    GLint filter = gl_prop.texture_filter;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GLint(mode));
    const int layout = AbstractImage::Layout(map.get_format());
    // Four-byte pictures carry alpha; with nearest filtering neighbouring texels, and so their
    // alphas, are not mixed.
    if (layout == 3)
        filter = GL_NEAREST;
    // Magnification knows no mipmap filters, so anything but nearest becomes linear; the minifying
    // filter below takes the option as it is.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER,
                    filter == GL_NEAREST ? GL_NEAREST : GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    unsigned char* pixels = map.get_pixels_address();
    if (!pixels || map.get_width() <= 0 || map.get_height() <= 0)
        return;
    // Tells OpenGL that each row is padded to four bytes: 5 pixels of 3 bytes take 16 bytes, not
    // 15.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    // Layout 2 is read as blue, green, red, and layout 3 has alpha as a fourth byte. GLU scales
    // the picture to sizes that are powers of two, so other sizes may be passed.
    if (layout == 2)
        gluBuild2DMipmaps(GL_TEXTURE_2D, 3, map.get_width(), map.get_height(), GL_BGR_EXT,
                          GL_UNSIGNED_BYTE, pixels);
    else if (layout == 3)
        gluBuild2DMipmaps(GL_TEXTURE_2D, 4, map.get_width(), map.get_height(), GL_BGRA_EXT,
                          GL_UNSIGNED_BYTE, pixels);
}

void OpenGLRenderer::setGenTexture(gTextureCoord coord, gTextureGenModes mode)
{
    glTexGeni(GLenum(coord), GL_TEXTURE_GEN_MODE, GLint(mode));
}

void OpenGLRenderer::gen_texture_uid(int n, unsigned* ids)
{
    glGenTextures(n, ids);
}

// Skips a bind that would change nothing. This holds as long as textures are bound through here;
// code that binds otherwise or changes context must reset m_currentTexture, as pre_render does.
void OpenGLRenderer::bind_texture(unsigned id)
{
    if (long(id) == m_currentTexture)
        return;
    glBindTexture(GL_TEXTURE_2D, id);
    m_currentTexture = long(id);
}

// The all-ones id is turned down without asking OpenGL. For others a context must be current, and
// a name from glGenTextures counts as a texture only once it has been bound.
bool OpenGLRenderer::is_texture(unsigned id)
{
    if (id == 0xFFFFFFFFu)
        return false;
    return glIsTexture(id) == GL_TRUE;
}

void OpenGLRenderer::delete_texture(int n, const unsigned* ids)
{
    DeleteTextures(n, ids);
}

HGLRC OpenGLRenderer::CurrentContext()
{
    return wglGetCurrentContext();
}

void OpenGLRenderer::DeleteTextures(int n, const unsigned* ids)
{
    for (int i = 0; i < n; ++i)
        if (is_texture(ids[i]))
            glDeleteTextures(1, &ids[i]);
}

// The list is recorded, not run. Forgetting the texture makes the first bind_texture go into the
// list; otherwise it could be skipped and the list would depend on what was bound before.
void OpenGLRenderer::new_list(unsigned id)
{
    glNewList(id, GL_COMPILE);
    m_currentTexture = -2;
}

void OpenGLRenderer::end_list()
{
    glEndList();
    // Binds recorded in the list never reached OpenGL's state, so the remembered id does not tell
    // what is bound.
    m_currentTexture = -2;
}

void OpenGLRenderer::call_list(unsigned id)
{
    glCallList(id);
}

bool OpenGLRenderer::is_list(unsigned id)
{
    return glIsList(id) == GL_TRUE;
}

void OpenGLRenderer::delete_list(unsigned id)
{
    if (glIsList(id))
        glDeleteLists(id, 1);
}
