/*
 * Draws a flat rectangle carrying a picture and turns it towards the viewer at drawing time, so
 * that a solid object can be replaced by its image. The picture comes from a stored location, from
 * a viewport snapshot, or from rendering another object once off screen. The origin and the four
 * vertices are derived from size and facing mode, so SetFBCenter and then SetFBVertices must run
 * after either changes. A drawing adds the turn to the renderer's local system, projects the
 * vertices into an FB_InnerParameters of its own and fills two triangles pixel by pixel. Black
 * picture pixels are holes in the board, and the snapshot, filtering and OpenGL code all rely on
 * that.
 */
#include "scene3d/meshes/flipboards/FlipBoard.h"

#include "base/GException.h"
#include "base/GObjectPlace.h"
#include "base/GSUSInfo.h"
#include "base/pstream.h"
#include "gui/NamesMapper.h"
#include "gui/dialogs/MsgBox.h"
#include "image/PixelMap.h"
#include "image/PixelMapSequence.h"
#include "image/PixelMapTools.h"
#include "math/Projector.h"
#include "render/GFilledPolygonRenderer.h"
#include "render/GRenderer.h"
#include "render/GRendererInputOutput.h"
#include "render/OpenGLRenderer.h"
#include "render/SurfaceParameters.h"
#include "render/Z_Buffer.h"
#include "scene3d/G3D_Scene.h"
#include "scene3d/lights/LightSource.h"
#include "scene3d/module/Scene3DMeta.h"
#include "scene3d/shaders/Shader.h"
#include "scene3d/shaders/TextureShader.h"
#include "scene3d/viewbase/ViewPortSettings.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

G3D_IMPLEMENT_ANIMATABLE_META(FlipBoard, RenderableObject, &::G3DStreamBuilder<FlipBoard>)

namespace
{
// Lengths, areas and divisors below this count as zero, so the code takes a fallback or skips the
// work instead of dividing.
constexpr double kFlipBoardTiny = 1e-12;
/// Edges of this length or more belong to an empty box.
constexpr double kEmptyBoxEdge = 1e30;
constexpr double kPi = 3.14159265358979323846;
/// The responder option every board carries.
constexpr unsigned long kBoardOption = 4096;
/// A clipping volume with more planes than the view's own cuts the board.
constexpr long kViewPlanes = 5;
/// Records before this version carry no filtering flag, before the last
/// no alpha flags; the first ones no shaders.
constexpr uint8_t kFilteringRecords = 3;
constexpr uint8_t kAlphaRecords = 5;
constexpr uint8_t kTrackRecords = 6;
constexpr uint8_t kShaderRecords = 2;
/// "%s%d": a name with a number.
constexpr unsigned kNumberedNameString = 12211;
// The object file asked for when no object is at hand.
constexpr const char* kObjectFilePattern = "*.3oz";
constexpr unsigned kChooseObjectString = 12098, kLoadingObjectsString = 12099,
                   kCantLoadObjectString = 12100;
constexpr unsigned long kFileBoxOk = 1, kCantLoadStyle = 0;

// The result is null for a renderer of another kind, so callers test it before drawing.
OpenGLRenderer* AsOpenGL(GRenderer& renderer)
{
    return static_cast<OpenGLRenderer*>(renderer.cast_to_(OpenGLRenderer::gTypeInfo_));
}

// Exact black is the key colour for empty picture areas. A fourth byte is ignored, and even (1, 0,
// 0) already counts as coloured.
bool IsBlack(const unsigned char* p)
{
    return p[0] == 0 && p[1] == 0 && p[2] == 0;
}

// Anything but RGBAlpha is taken as three bytes, so callers check UsableFormat first.
int BytesPerPixel(const PixelMap& m)
{
    return m.get_format() == AbstractImage::RGBAlpha ? 4 : 3;
}

/// The pixel's bytes, blue first (x from the left, row 0 the top row).
const unsigned char* PixelBytes(const PixelMap& m, int x, int row)
{
    return m.row_address(row) + long(x) * BytesPerPixel(m);
}

bool UsableFormat(const PixelMap* m)
{
    return m && m->get_width() > 0 && m->get_height() > 0 &&
           (m->get_format() == AbstractImage::RGB || m->get_format() == AbstractImage::RGBAlpha);
}

/// Adds a matrix to the renderer's local system and takes it back on
/// every way out.
class LocalTurn
{
public:
    // The inverse is computed before the renderer is touched. The matrix must be invertible,
    // because the destructor multiplies by the inverse instead of restoring a saved system.
    LocalTurn(GRenderer& renderer, const Matrix3D& m)
        : m_renderer(renderer), m_inverse(m.inversed())
    {
        renderer.addLocalCSMatrix(m);
    }
    ~LocalTurn() { m_renderer.addLocalCSMatrix(m_inverse); }
    LocalTurn(const LocalTurn&) = delete;
    LocalTurn& operator=(const LocalTurn&) = delete;

private:
    GRenderer& m_renderer;
    Matrix3D m_inverse;
};
} // namespace

// ---------------------------------------------------------------- parameters

FB_InnerParameters::FB_InnerParameters(const Projector& projector, const Vector3D (&corners)[4],
                                       bool transparent_, int rasterWidth, int rasterHeight)
    : transparent(transparent_)
{
    // Picture coordinates in the order of the board's vertices: origin, along the width, opposite
    // corner, along the height. So v grows upwards from the bottom edge.
    static const double uv[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    double minX = 0, maxX = 0, minY = 0, maxY = 0;
    // The first corner starts the bounds; keeping the initial zeros would stretch the rectangle to
    // the raster's corner.
    for (int k = 0; k < 4; ++k)
    {
        const Vector2D p = projector.getPoint(corners[k]);
        corner[k] = FB_Point{p.x, p.y, projector.getDepth(corners[k]), uv[k][0], uv[k][1]};
        minX = k ? std::min(minX, p.x) : p.x;
        maxX = k ? std::max(maxX, p.x) : p.x;
        minY = k ? std::min(minY, p.y) : p.y;
        maxY = k ? std::max(maxY, p.y) : p.y;
    }
    // The clamp keeps the conversion to int defined for corners projected very far away. The
    // limits also let right - left fit an int: 1073741823 + 1073741824 = 2147483647.
    auto pixel = [](double c)
    { return int(std::clamp(std::floor(c), -1073741824.0, 1073741823.0)); };
    left = pixel(minX);
    right = pixel(maxX);
    upper = pixel(minY);
    lower = pixel(maxY);
    focus = projector.isPerspective() ? projector.getProjectorInfo().focus_distance()
                                      : FlipBoard::kParallelFocus;
    // Written as a negated comparison so that a NaN focus is replaced as well as a zero or
    // negative one; depths are divided by it later.
    if (!(focus > kFlipBoardTiny))
        focus = FlipBoard::kParallelFocus;
    if (transparent)
    {
        // Only the rectangle's part on the raster can be drawn: the bits
        // stay bounded however large the board is on the screen.
        bitsLeft = std::max(left, 0);
        bitsUpper = std::max(upper, 0);
        const int r = std::min(right, rasterWidth - 1), b = std::min(lower, rasterHeight - 1);
        if (r >= bitsLeft && b >= bitsUpper)
        {
            // A board from x = -50 to 1000 on a raster 800 wide gives bitsLeft 0 and bitsWidth 799
            // - 0 + 1 = 800. A board wholly off the raster gets no bits.
            bitsWidth = r - bitsLeft + 1;
            drawn.resize(long(bitsWidth) * (b - bitsUpper + 1));
        }
    }
}

// Index of a pixel's bit, row by row, or -1 for a pixel without one. With bitsLeft 10, bitsUpper
// 20 and bitsWidth 100, pixel (15, 22) gives 2 * 100 + 5 = 205. Rows below the kept part are
// caught by the size test.
long FB_InnerParameters::bit(int x, int y) const
{
    if (bitsWidth == 0 || x < bitsLeft || y < bitsUpper || x >= bitsLeft + bitsWidth)
        return -1;
    const long i = long(y - bitsUpper) * bitsWidth + (x - bitsLeft);
    return i < drawn.size() ? i : -1;
}

// ---------------------------------------------------------------- board

FlipBoard::FlipBoard()
{
    // The centre comes first because it also sets m_origin, from which the vertices are built.
    SetFBCenter();
    SetFBVertices();
    set_options(kBoardOption, 1);
    set_label(GetNextName().c_str());
}

// Tries numbers from 0 upwards and returns the first name the scene does not hold, so a gap left
// by a removed object is used again. Without a scene there is nothing to compare with and the
// plain name is returned.
GString FlipBoard::GetNextName(const GMetaClass* meta)
{
    const GString user(static_cast<const char*>(NamesMapper::user_name_for(meta)));
    G3D_Scene* scene = G3D_Object::Scene();
    if (!scene)
        return user;
    const GString format(g_h3DModule, kNumberedNameString);
    for (int i = 0;; ++i)
    {
        GString name = GString::Format(format.c_str(), user.c_str(), i);
        if (!scene->find_sub_object(name.c_str()))
            return name;
    }
}

FlipBoard::~FlipBoard()
{
    release_gl_texture();
}

// A texture name has meaning only within its own context. With another context current the name is
// just forgotten, since the same number there may be a different texture. Clearing both fields
// makes a repeated call harmless.
void FlipBoard::release_gl_texture()
{
    if (m_texture.name && m_texture.context &&
        OpenGLRenderer::CurrentContext() == m_texture.context)
        OpenGLRenderer::DeleteTextures(1, &m_texture.name);
    m_texture.name = 0;
    m_texture.context = nullptr;
}

void FlipBoard::set_facing_mode(int mode)
{
    m_facingMode = mode;
    SetFBCenter();
    SetFBVertices();
}

void FlipBoard::set_size(double width, double height)
{
    m_width = width;
    m_height = height;
    SetFBCenter();
    SetFBVertices();
}

// The board takes over the image, as callers release their pointers into this call. Null removes
// the picture and the cached size becomes 0 by 0.
void FlipBoard::set_picture(PixelMap* image)
{
    m_picture.set_sequence(image ? new MemoryPMSequence(image) : nullptr);
    get_PM_size();
    gl_set_dirty();
}

void FlipBoard::set_picture_location(const PixelMapLocation& location)
{
    m_picture = location;
    get_PM_size();
    gl_set_dirty();
}

// Tells draw_picture whether to keep a bit per pixel, so that a pixel reached by both triangles is
// blended once.
bool FlipBoard::getTransparent() const
{
    return m_transparent || has_opacity_shader();
}

// In mode 0 the centre is the local origin, at the middle of the bottom edge, so the board turns
// about its foot. In other modes it is the middle of the bounding box, and the origin is half a
// width and half a height back from it.
void FlipBoard::SetFBCenter()
{
    Vector3D centre;
    if (m_facingMode == 0)
        m_origin = m_horizontalAxis * (-m_width / 2);
    else
    {
        // The box depends on size and mode, not on m_origin, so it can be asked before the origin
        // is set.
        centre = bounding_box().getCenter();
        m_origin = centre - m_horizontalAxis * (m_width / 2) - m_verticalAxis * (m_height / 2);
    }
    set_center(centre);
}

// The vertices run round the rectangle in the order of the uv tables. Vertices 0 and 2 are the
// ends of the diagonal shared by the two triangles.
void FlipBoard::SetFBVertices()
{
    m_vertices[0] = m_origin;
    m_vertices[1] = m_origin + m_horizontalAxis * m_width;
    m_vertices[2] = m_vertices[1] + m_verticalAxis * m_height;
    m_vertices[3] = m_origin + m_verticalAxis * m_height;
}

// Encloses the board in every position it can turn to, not just the present one. Turning about the
// vertical in mode 0 sweeps a circle as wide as the board, hence width by width by height.
GBox FlipBoard::bounding_box()
{
    if (m_facingMode == 0)
        return GBox(Vector3D(-m_width / 2, -m_width / 2, 0), m_normalAxis * m_width,
                    m_horizontalAxis * m_width, m_verticalAxis * m_height);
    // The board may tilt as well, so a cube on its diagonal is needed. A board 3 wide and 4 high
    // has diagonal 5, and the cube reaches from -0.5 to 4.5 in height, centred on the board.
    const double c = std::sqrt(m_width * m_width + m_height * m_height);
    return GBox(Vector3D(-c / 2, -c / 2, m_height / 2 - c / 2), m_normalAxis * c,
                m_horizontalAxis * c, m_verticalAxis * c);
}

// Must agree with the centre that SetFBCenter stores, or the board would turn about a different
// point than the one reported.
Vector3D FlipBoard::v_get_center()
{
    return m_facingMode == 0 ? Vector3D() : bounding_box().getCenter();
}

Vector3D FlipBoard::getViewPortUp(GRenderer& renderer)
{
    const Vector3D normal = renderer.getNormal(), up = renderer.getUp();
    // The double cross product leaves the part of the up vector that is perpendicular to the
    // viewing normal, which is the up direction as seen in the picture plane.
    Vector3D w = normal * (up * normal);
    if ((w & up) < 0)
        w = -w;
    return w.normalized();
}

Matrix3D FlipBoard::getAddMatrix(GRenderer& renderer)
{
    // Negated, so that n points from the scene back to the viewer.
    const Vector3D n = (-renderer.getNormal()).normalized();
    Matrix3D r;
    if (m_facingMode == 0)
    {
        // Only the heading about the vertical is used here. The arctangent covers -90 to 90
        // degrees, so half a turn is added for negative x: n = (-1, 1, 0) gives -45 + 180 = 135
        // degrees. Seen straight from above or below, x and y vanish and the angle stays 0.
        double a = 0;
        if (n.x > kFlipBoardTiny)
            a = std::atan(n.y / n.x);
        else if (n.x < -kFlipBoardTiny)
            a = std::atan(n.y / n.x) + kPi;
        else if (n.y > kFlipBoardTiny)
            a = kPi / 2;
        else if (n.y < -kFlipBoardTiny)
            a = -kPi / 2;
        r = Matrix3D::rot(Vector3D(0, 0, 1), a);
    }
    else if (m_facingMode == 1)
        r = Matrix3D::hmtr(n, getViewPortUp(renderer), m_origin).get_rotate();
    else
        return Matrix3D();
    // The centre is moved to the origin, the turn applied, and the centre moved back, so it stays
    // in place.
    const Vector3D c = get_center();
    return Matrix3D::shift(c) * r * Matrix3D::shift(-c);
}

// Looks at the root's direct children. With such a shader draw_image keeps black pixels, because
// the shader can still give them a colour.
int FlipBoard::has_mapping_shader() const
{
    if (Shader* root = get_shaders())
        for (long i = 0; i < root->getCount(); ++i)
            if (Shader* s = root->at(i); s && s->getType() == Shader::MappingShader)
                return 1;
    return 0;
}

// A board counts as see-through if a child shader is translucent, or if a texture shader has an
// RGBAlpha map and is set to use its alpha. An alpha map that is not in use does not count.
int FlipBoard::has_opacity_shader() const
{
    if (Shader* root = get_shaders())
        for (long i = 0; i < root->getCount(); ++i)
        {
            Shader* s = root->at(i);
            if (!s)
                continue;
            if (s->isTranslucent())
                return 1;
            if (auto* t = g_cast<TextureShader>(s))
                if (const PixelMap* m = t->get_map();
                    m && m->get_format() == AbstractImage::RGBAlpha && t->get_use_alpha())
                    return 1;
        }
    return 0;
}

// Refreshes the cached size, so it must follow each change of m_picture.
void FlipBoard::get_PM_size()
{
    const PixelMap* m = m_picture.get_map();
    m_pictureWidth = m ? m->get_width() : 0;
    m_pictureHeight = m ? m->get_height() : 0;
}

// y counts up from the bottom edge while rows count from the top, so y = 0 in a picture of 100
// rows reads row 99. Coordinates are not checked here; draw_image has already limited them. The
// picture's own alpha is not used.
RGB_Color FlipBoard::compute_color(int x, int y, float& alpha, const PixelMap* picture)
{
    alpha = 1;
    if (!picture)
        return RGB_Color();
    return picture->get_pixel(x, picture->get_height() - y - 1);
}

// The footprint is the number of picture pixels under one screen pixel, so its root is a side
// length, and half of that plus one is the reach. A footprint of 0 gives 1, 4 gives 2 and 16 gives
// 3.
int FlipBoard::FilterRadius(double footprint)
{
    return int(std::sqrt(std::max(footprint, 0.0)) * 0.5 + 1);
}

// Averages a star of samples: the centre and r steps in eight directions, 17 positions for r = 2.
// The colour is the mean of the coloured samples alone, from 0 to 1, and the clear ones lower the
// opacity instead. For an unusable picture or a negative footprint it returns black and leaves
// opacity as the caller set it.
GFColor FlipBoard::get_filtered_color(int tx, int ty, float& opacity, const PixelMap* picture,
                                      double footprint, int* samples) const
{
    if (samples)
        *samples = 0;
    if (!UsableFormat(picture) || footprint < 0)
        return GFColor(0, 0, 0);
    const int r = FilterRadius(footprint);
    const int w = picture->get_width(), h = picture->get_height();
    const int row = h - ty - 1;
    const bool alpha = m_useAlpha && picture->get_format() == AbstractImage::RGBAlpha;
    double sum[3] = {0, 0, 0}, weights = 0;
    int taken = 0, clear = 0, coloured = 0;
    auto take = [&](int x, int y)
    {
        if (x < 0 || y < 0 || x >= w || y >= h)
            return;
        ++taken;
        const unsigned char* p = PixelBytes(*picture, x, y);
        double weight = 1;
        if (alpha)
        {
            // With m_invertAlpha off, 255 is fully clear and 0 is solid; with it on, the reverse.
            // The sample is already counted in taken, so a clear one still lowers the opacity.
            if (m_invertAlpha ? p[3] == 0 : p[3] == 255)
                return;
            // An alpha byte of 51 weighs 0.8 normally and 0.2 when inverted.
            weight = m_invertAlpha ? p[3] / 255.0 : 1 - p[3] / 255.0;
        }
        else if (IsBlack(p))
        {
            // Left out of the colour sum, so that holes do not darken the picture's edges.
            ++clear;
            return;
        }
        ++coloured;
        weights += weight;
        // The bytes are stored blue first, so they are taken in reverse to give red, green, blue.
        sum[0] += weight * p[2];
        sum[1] += weight * p[1];
        sum[2] += weight * p[0];
    };
    take(tx, row);
    static const int directions[8][2] = {{1, 0}, {-1, 0},  {0, 1},  {0, -1},
                                         {1, 1}, {-1, -1}, {1, -1}, {-1, 1}};
    for (const auto& d : directions)
        for (int k = 1; k <= r; ++k)
            take(tx + d[0] * k, row + d[1] * k);
    if (samples)
        *samples = taken;
    if (alpha)
    {
        if (coloured == 0 || weights <= 0)
        {
            opacity = 0;
            return GFColor(0, 0, 0);
        }
        // Nine samples with four solid and five clear give 4 / 9, about 0.44. The colour is
        // divided by the weights and not by taken, so it keeps its full brightness.
        opacity = float(weights / taken);
        const double scale = weights * 255;
        return GFColor(float(sum[0] / scale), float(sum[1] / scale), float(sum[2] / scale));
    }
    // The divisor is the whole star: for r = 1, three black samples out of nine give 1 - 3 / 9,
    // about 0.67. Positions outside the picture are not counted as clear.
    opacity = float(1.0 - double(clear) / double(8 * r + 1));
    if (coloured == 0)
        return GFColor(0, 0, 0);
    const double scale = double(coloured) * 255;
    return GFColor(float(sum[0] / scale), float(sum[1] / scale), float(sum[2] / scale));
}

// Without a viewport picture the board keeps the one it has.
void FlipBoard::SnapshotFromViewport()
{
    PixelMap* picture = nullptr;
    Z_Buffer* depths = nullptr;
    if (ViewPortSettings::FirstViewPortPicture(picture, depths))
        SnapshotFrom(*picture, *depths);
}

void FlipBoard::SnapshotFrom(const PixelMap& picture, const Z_Buffer& depths)
{
    const int width = picture.get_width(), height = picture.get_height();
    auto snapshot = std::make_unique<PixelMap>(width, height, AbstractImage::RGBAlpha);
    // Background pixels become black, which the drawing code leaves out as holes.
    const RGBA_Color black(0, 0, 0, 0);
    // Drawn where the depth is nearer than the background's.
    const float background = Z_Buffer::EmptyDepth - 1;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            // The depth buffer may be smaller than the picture; pixels beyond it count as
            // background.
            const bool drawn = x < depths.get_width() && y < depths.get_height() &&
                               depths.GetDepth(x, y) < background;
            if (drawn)
                snapshot->set_pixel(x, y, picture.get_pixel(x, y));
            else
                snapshot->set_pixel(x, y, black);
        }
    // Done before the picture is handed over, so that what was drawn stands on the board's bottom
    // edge.
    ShiftImageToBottom(*snapshot);
    set_picture(snapshot.release());
}

// Moves the content down over the black rows at the bottom and clears the same number at the top.
// In a picture of 10 rows with 3 black ones below, rows 0 to 6 go to rows 3 to 9 and rows 0 to 2
// are zeroed.
void FlipBoard::ShiftImageToBottom(PixelMap& picture)
{
    if (!UsableFormat(&picture))
        return;
    const int w = picture.get_width(), h = picture.get_height();
    const int bpp = BytesPerPixel(picture);
    auto blackRow = [&](int row)
    {
        for (int x = 0; x < w; ++x)
            if (!IsBlack(PixelBytes(picture, x, row)))
                return false;
        return true;
    };
    int k = 0;
    while (k < h && blackRow(h - 1 - k))
        ++k;
    // Nothing to move: either the bottom row has content or the whole picture is black.
    if (k == 0 || k == h)
        return;
    const size_t bytes = size_t(w) * bpp;
    // Working from the bottom up reads each source row before it is overwritten; the other
    // direction would repeat the top rows.
    for (int row = h - 1; row >= k; --row)
        std::memmove(picture.get_pixels_address(row), picture.row_address(row - k), bytes);
    for (int row = 0; row < k; ++row)
        std::memset(picture.get_pixels_address(row), 0, bytes);
}

// Scales the board about its centre until its global box has the edge lengths of the given box. An
// edge of 6 against the board's 3 gives a factor of 2; a board edge of no length keeps factor 1.
void FlipBoard::SetLocalMatrix(const GBox& box)
{
    GBox b = bounding_box();
    b.modify(make_global());
    const double bx = b.getXlen(), by = b.getYlen(), bz = b.getZlen();
    auto factor = [](double want, double have)
    { return have > kFlipBoardTiny ? want / have : 1.0; };
    const Matrix3D s = Matrix3D::scale(factor(box.getXlen(), bx), factor(box.getYlen(), by),
                                       factor(box.getZlen(), bz));
    const Vector3D c = get_center();
    set_loc_matr(get_loc_matr() * (Matrix3D::shift(c) * s * Matrix3D::shift(-c)));
}

// Returns null when there is no picture or the wanted rectangle is empty.
PixelMap* FlipBoard::get_2D_representation(const GRect& rect)
{
    const PixelMap* m = m_picture.get_map();
    if (!m || rect.w <= 0 || rect.h <= 0)
        return nullptr;
    return PixelMapTools::Resize(*m, rect.w, rect.h, 1);
}

// ---------------------------------------------------------------- pictures

bool FlipBoard::CreateMapOn3dObject(G3D_Object* object, RendererType type, bool own_light,
                                    bool keep_shadows)
{
    if (!object)
        object = getLastVisitedByMouse();
    // With no object at hand the user picks an object file; the board
    // pictures what it holds, which goes when the picture is made.
    std::unique_ptr<G3D_Object, void (*)(G3D_Object*)> loaded(nullptr, [](G3D_Object* o)
                                                              { GStreamable::destroy(o); });
    if (!object)
    {
        GFile chosen(kObjectFilePattern);
        const GString title(g_h3DModule, kChooseObjectString);
        if (MsgBox::file_box(kObjectFilePattern, title.c_str(), nullptr, chosen) != kFileBoxOk)
            return false;
        MsgBox::put_information("%s", GString(g_h3DModule, kLoadingObjectsString).c_str());
        GStreamable* read = GObjectFileFormat::DefaultFormat().read_object(chosen.c_str());
        MsgBox::put_information();
        // Ownership passes to loaded only if the object read is a G3D_Object. Anything else stays
        // with read and is destroyed in the failure branch.
        loaded.reset(read ? g_cast<G3D_Object>(read) : nullptr);
        if (!loaded)
        {
            if (read)
                GStreamable::destroy(read);
            GMessageBox(kCantLoadStyle, g_h3DModule, kCantLoadObjectString, chosen.c_str());
            return false;
        }
        object = loaded.get();
    }
    // Seen without its own turn and place: its box decides the board's size.
    // The object gets its placement back however the picture ends.
    struct PlacementKept
    {
        G3D_Object* object;
        Matrix3D matrix;
        // kept is declared after loaded and so is destroyed before it: the matrix is put back
        // while a loaded object still exists.
        ~PlacementKept() { object->assign_loc_matr(matrix); }
    } kept{object, object->get_loc_matr()};
    object->assign_loc_matr(Matrix3D::scale(kept.matrix.get_scale()));
    // Measured after the placement was replaced, so that the box fits the object as it will be
    // drawn.
    GBox box = object->bounding_box();
    box.modify(object->make_global());
    return picture_of(box, type, own_light || keep_shadows,
                      [&](GRenderer& renderer)
                      { object->do_draw(renderer, RendererType::SoftwarePixel, dfSubobjects); });
}

// The sample is only measured and its matrix is left alone; the caller's function does the
// drawing. It receives the same scale that was applied to the box, and must use it for the drawing
// to fit the picture.
bool FlipBoard::CreateMapOnSample(G3D_Object* sample, RendererType type,
                                  const std::function<void(GRenderer&, const Matrix3D&)>& draw)
{
    if (!sample)
        return false;
    const Matrix3D scale = Matrix3D::scale(sample->get_loc_matr().get_scale());
    GBox box = sample->bounding_box();
    box.modify(scale);
    return picture_of(box, type, false, [&](GRenderer& renderer) { draw(renderer, scale); });
}

// Sizes the board to the box and, for types from OpenGL up, draws the picture. For lower types, or
// when the computed picture has no pixels, it still returns true: the board is resized and keeps
// its old picture. False means the box was unusable and nothing changed.
bool FlipBoard::picture_of(const GBox& box, RendererType type, bool shadows,
                           const std::function<void(GRenderer&)>& draw)
{
    const Vector3D X = box.getX(), Y = box.getY(), Z = box.getZ();
    const double wide = Y.length(), high = Z.length();
    // An object without width or height on its side, or with the empty
    // box of an object that has nothing to draw, makes no board.
    auto usable = [](double length) { return length > kFlipBoardTiny && length < kEmptyBoxEdge; };
    // X, the depth towards the viewer, may be zero for a flat object. The negated comparison also
    // refuses a NaN length.
    if (!usable(wide) || !usable(high) || !(X.length() < kEmptyBoxEdge))
        return false;
    // Nor does the inside-out box of an object that has nothing to draw.
    if (((X * Y) & Z) < 0)
        return false;
    SetLocalMatrix(box);
    // A flat object is seen square to its face.
    const Vector3D facing = X.length() > kFlipBoardTiny ? X.normalized() : (Y * Z).normalized();
    int width = 0, height = 0;
    if (type >= RendererType::OpenGL)
    {
        if (type == RendererType::OpenGL)
            width = height = kPreviewPictureSide;
        else
        {
            // Shares a fixed number of pixels out by the box's proportions. With 20000 pixels and
            // a box twice as wide as high, the width is the root of 40000, 200, and the height
            // 20000 / 200 = 100. An extremely narrow box gives width 0 and thus no picture.
            const double g = std::floor(std::sqrt(wide * kObjectPicturePixels / high));
            width = int(std::clamp(g, 0.0, double(kObjectPicturePixels)));
            height = width > 0 ? kObjectPicturePixels / width : 0;
        }
    }
    if (width > 0 && height > 0)
    {
        // The viewing plane lies on the box's front face and the window is exactly as wide and
        // high as the box, so the object fills the picture to its edges.
        GViewportInfo view(
            GViewportPlaneInfo(box.getCenter() + X / 2, -facing, Z.normalized()),
            GViewportWindowInfo(Vector2D(-wide / 2, -high / 2), Vector2D(wide, high)), 0, 0.0f);
        view.setEyePosition(Vector3D(0, 0, 1));
        // Kept until it is the board's: a drawing that throws leaves nothing.
        auto picture = std::make_unique<PixelMap>(width, height, AbstractImage::RGBAlpha);
        {
            // The renderer works on the picture's pixels, so its scope ends before the picture is
            // shifted and given away.
            GFilledPolygonRenderer renderer;
            renderer.set_renderer_type(GFilledPolygonRenderer::PerPixel);
            renderer.setProjectorInfo(ProjectorInfo(view, GPoint(width, height)));
            renderer.setIO(new GRendererPixelMapInputOutput(*picture, true), true);
            ShaderRendererEvaluator evaluator(nullptr, true);
            renderer.setEvaluator(&evaluator, false);
            // The lights' shadows are off for this renderer alone.
            if (!shadows)
                for (int i = 0; i < LightSource::getCount(); ++i)
                    LightSource::at(i)->shadowOn(renderer, false);
            draw(renderer);
            // The evaluator is a local declared after the renderer and is destroyed first, so the
            // renderer must let go of it here.
            renderer.setEvaluator(nullptr, false);
        }
        ShiftImageToBottom(*picture);
        set_picture(picture.release());
    }
    return true;
}

// ---------------------------------------------------------------- OpenGL

void FlipBoard::gl_init_material(GRenderer& renderer)
{
    // With another kind of renderer or an unusable picture the method returns early and the
    // present texture stays.
    OpenGLRenderer* gl = AsOpenGL(renderer);
    const PixelMap* picture = m_picture.get_map();
    if (!gl || !UsableFormat(picture))
        return;
    const int w = picture->get_width(), h = picture->get_height();
    PixelMap texture(w, h, AbstractImage::RGBAlpha);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
        {
            const unsigned char* p = PixelBytes(*picture, x, y);
            // Black texels get alpha 0, which the preview's alpha test
            // leaves out, as the plants' masked textures do.
            texture.set_rgba_direct(x, y, RGBA_Color(p[2], p[1], p[0], IsBlack(p) ? 0 : 255));
        }
    // The old texture goes before its name is overwritten. The context is stored with the new name
    // because release_gl_texture compares it later.
    release_gl_texture();
    m_texture.context = OpenGLRenderer::CurrentContext();
    gl->gen_texture_uid(1, &m_texture.name);
    gl->bind_texture(m_texture.name);
    gl->setTexture(texture, OpenGLRenderer::gModulate);
}

void FlipBoard::gl_draw_list(GRenderer& renderer)
{
    OpenGLRenderer* gl = AsOpenGL(renderer);
    if (!gl)
        return;
    // A texture supplied from outside takes precedence over the board's own.
    const unsigned texture = m_externalTexture ? m_externalTexture : m_texture.name;
    // Here the turn is applied to the vertices directly, not through the renderer's local system
    // as in draw.
    const Matrix3D turn = getAddMatrix(renderer);
    const Vector3D normal = (turn & m_normalAxis).normalized();
    static const float uv[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    if (texture)
    {
        gl->enable(OpenGLRenderer::gTexture2D, true);
        gl->bind_texture(texture);
    }
    // The test drops the texels that gl_init_material gave alpha 0. It is switched off again
    // below, so that it does not affect later drawing.
    gl->enable_alpha_test(true);
    gl->begin(OpenGLRenderer::gPolygon);
    for (int k = 0; k < 4; ++k)
    {
        // Normal and texture coordinates are current state in OpenGL, so they must be set before
        // the vertex that takes them.
        gl->setNormal(normal);
        gl->setTexCoords(uv[k][0], uv[k][1]);
        gl->putVertex(turn * m_vertices[k]);
    }
    gl->end();
    gl->enable_alpha_test(false);
    if (texture)
        gl->enable(OpenGLRenderer::gTexture2D, false);
}

// ---------------------------------------------------------------- drawing

void FlipBoard::draw_outline(GRenderer& renderer, const RGB_Color* color)
{
    for (int k = 0; k < 4; ++k)
    {
        const Vector3D& a = m_vertices[k];
        // The mask wraps the last edge back to vertex 0.
        const Vector3D& b = m_vertices[(k + 1) & 3];
        if (color)
            renderer.putLine(a, b, *color);
        else
            renderer.putLine(a, b);
    }
}

void FlipBoard::standard_draw(GRenderer& renderer, const RGB_Color& color)
{
    LocalTurn turn(renderer, getAddMatrix(renderer));
    draw_outline(renderer, &color);
}

// The box covers all turns, so visibility is tested before the turn is added; a board out of sight
// costs no matrix work. Types below OpenGL get the outline, the others the picture.
void FlipBoard::draw(GRenderer& renderer, RendererType type)
{
    if (!renderer.isBoxVisible(bounding_box()))
        return;
    LocalTurn turn(renderer, getAddMatrix(renderer));
    if (type < RendererType::OpenGL)
        draw_outline(renderer, nullptr);
    else
        draw_picture(renderer);
}

// Sorts the corners of one triangle by screen height and stores their indices. Screen y grows
// downwards, so top has the smallest y. The corners stay in place and both triangles can use them.
void FlipBoard::getMaxMinVertex(FB_InnerParameters& parameters, int k)
{
    // k = 0 takes corners 0, 1, 2 and k = 1 takes 0, 2, 3, which together cover the rectangle.
    int c[3] = {0, k == 0 ? 1 : 2, k == 0 ? 2 : 3};
    std::sort(c, c + 3,
              [&](int a, int b) { return parameters.corner[a].y < parameters.corner[b].y; });
    parameters.top = c[0];
    parameters.middle = c[1];
    parameters.bottom = c[2];
}

// Must run with the turn already in the renderer's local system, because the corners are projected
// here. One parameter object serves both triangles, so the second sees which pixels the first has
// drawn.
void FlipBoard::draw_picture(GRenderer& renderer)
{
    // Rendering threads share the board: the picture's size is this
    // drawing's own.
    FB_InnerParameters parameters(renderer, m_vertices, getTransparent(), renderer.raster_width(),
                                  renderer.raster_height());
    parameters.picture = m_picture.get_map();
    if (parameters.picture)
    {
        parameters.pictureWidth = parameters.picture->get_width();
        parameters.pictureHeight = parameters.picture->get_height();
    }
    else if (m_computedPicture)
    {
        // A board without a picture that computes its own colours.
        parameters.pictureWidth = m_pictureWidth;
        parameters.pictureHeight = m_pictureHeight;
    }
    // Reads the indices left by the latest getMaxMinVertex, so it measures whichever triangle was
    // chosen last.
    auto height = [&]()
    { return parameters.corner[parameters.bottom].y - parameters.corner[parameters.top].y; };
    getMaxMinVertex(parameters, 0);
    // Kept as the board has always drawn: when the first triangle is lower
    // than a pixel, the second is not drawn either.
    if (height() < 1)
        return;
    // The same condition guards begin_render and end_render, which keeps them paired.
    const bool shaded = m_applyShaders && get_shaders() && renderer.getEvaluator();
    if (shaded)
        begin_render(renderer, 0);
    draw_image(renderer, parameters);
    getMaxMinVertex(parameters, 1);
    if (height() >= 1)
        draw_image(renderer, parameters);
    if (shaded)
        end_render(renderer);
}

// Perspective-correct interpolation between two projected points, where a and b are the depth
// weights of p and q. Halfway along on the screen with weights 1 and 3, t = 0.5 / (0.5 + 1.5) =
// 0.25, since the farther part looks shorter. Equal weights give plain linear interpolation.
// Returns false when the divisor vanishes.
bool FlipBoard::interpolate(const FB_Pair& edge, FB_Point& point, double a, double b)
{
    // Measuring along the longer screen axis avoids dividing by the tiny extent of a nearly
    // upright or level edge.
    const bool alongX = std::abs(edge.q.x - edge.p.x) >= std::abs(edge.q.y - edge.p.y);
    const double g = alongX ? point.x : point.y;
    const double f = alongX ? edge.p.x : edge.p.y;
    const double e = alongX ? edge.q.x : edge.q.y;
    const double h = a * (g - f);
    const double l = h + b * (e - g);
    if (std::abs(l) < kFlipBoardTiny)
        return false;
    const double t = h / l;
    point.depth = edge.p.depth + t * (edge.q.depth - edge.p.depth);
    point.u = edge.p.u + t * (edge.q.u - edge.p.u);
    point.v = edge.p.v + t * (edge.q.v - edge.p.v);
    return true;
}

// Finds the point of the board seen through the middle of a pixel and tests it against the
// clipping volume. All of it is in local coordinates, where the turned board still lies in its
// original plane.
bool FlipBoard::point_in_volume(GRenderer& renderer, int x, int y)
{
    const Vector3D a = renderer.pixelToLocal(x, y), b = renderer.pixelToLocal(x + 1, y + 1);
    const Vector3D p = (a + b) * 0.5;
    const Vector3D d =
        renderer.isPerspective() ? p - renderer.focusLocalPoint() : renderer.getDir();
    const double den = d & m_normalAxis;
    if (std::abs(den) < kFlipBoardTiny)
        return false;
    // Solves for the place where the ray meets the board's plane: a distance of -6 along the
    // normal and a den of -2 give t = 3.
    const double t = ((m_origin - p) & m_normalAxis) / den;
    return renderer.clipping_volume().contains(p + d * t);
}

void FlipBoard::draw_image(GRenderer& renderer, FB_InnerParameters& parameters)
{
    const FB_Point& top = parameters.corner[parameters.top];
    const FB_Point& middle = parameters.corner[parameters.middle];
    const FB_Point& bottom = parameters.corner[parameters.bottom];
    // Twice the signed area on the screen; a board seen edge on has none and is skipped.
    const double area =
        (middle.x - top.x) * (bottom.y - top.y) - (bottom.x - top.x) * (middle.y - top.y);
    if (std::abs(area) < kFlipBoardTiny)
        return;
    // 1 at depth 0, growing with distance, and 0 at depth -focus, where the eye is.
    auto weight = [&](const FB_Point& p) { return 1 + p.depth / parameters.focus; };
    // A corner at or behind the eye has no perspective-correct picture.
    if (weight(top) <= kFlipBoardTiny || weight(middle) <= kFlipBoardTiny ||
        weight(bottom) <= kFlipBoardTiny)
        return;

    const PixelMap* picture = UsableFormat(parameters.picture) ? parameters.picture : nullptr;
    const int pictureWidth = parameters.pictureWidth, pictureHeight = parameters.pictureHeight;
    const bool filtering = picture && m_useFiltering;
    double footprint = 0;
    // Picture pixels per screen pixel, taken from the whole board's rectangle so both triangles
    // filter alike. A picture of 400 by 300 shown at 200 by 150 gives 120000 / 30000 = 4.
    const double dx = parameters.right - parameters.left, dy = parameters.lower - parameters.upper;
    if (dx > 0 && dy > 0)
        footprint = double(pictureWidth) * pictureHeight / (dx * dy);
    const bool mapping = m_applyShaders && has_mapping_shader();
    GRendererEvaluator* evaluator =
        m_applyShaders && get_shaders() ? renderer.getEvaluator() : nullptr;
    const bool cut = renderer.clipping_volume().getCount() > kViewPlanes;
    const GFieldRenderingInfo& field = renderer.get_field_info();
    const int W = renderer.raster_width(), H = renderer.raster_height();

    const FB_Pair longEdge{top, bottom};
    const FB_Pair edges[2] = {{top, middle}, {middle, bottom}};
    auto onEdge = [&](const FB_Pair& e, double y, FB_Point& out)
    {
        // The divisor is not zero: draw_picture lets only triangles at least a pixel high through,
        // and the row loop skips short edges without height.
        const double s = (y - e.p.y) / (e.q.y - e.p.y);
        out.x = e.p.x + s * (e.q.x - e.p.x);
        out.y = y;
        return interpolate(e, out, weight(e.p), weight(e.q));
    };

    // A row belongs to the triangle if its middle lies from top up to, but not including, bottom.
    // Top 2.3 and bottom 5.5 give rows 2 to 4, with middles 2.5 to 4.5. The half-open rule keeps
    // triangles that meet from sharing a row or leaving a gap.
    const int firstRow = std::max(int(std::ceil(top.y - 0.5)), 0);
    const int lastRow = std::min(int(std::ceil(bottom.y - 0.5)) - 1, H - 1);
    SurfaceLocalParameters sample;
    for (int y = firstRow; y <= lastRow; ++y)
    {
        if (!field.row_in_field(y))
            continue;
        const double cy = y + 0.5;
        const FB_Pair& shortEdge = cy < middle.y ? edges[0] : edges[1];
        if (shortEdge.q.y - shortEdge.p.y < kFlipBoardTiny)
            continue;
        FB_Point a, b;
        if (!onEdge(longEdge, cy, a) || !onEdge(shortEdge, cy, b))
            continue;
        // The middle corner may lie on either side of the long edge, so the ends are put in order
        // from left to right.
        if (a.x > b.x)
            std::swap(a, b);
        const FB_Pair span{a, b};
        const int firstX = std::max(int(std::ceil(a.x - 0.5)), 0);
        const int lastX = std::min(int(std::ceil(b.x - 0.5)) - 1, W - 1);
        for (int x = firstX; x <= lastX; ++x)
        {
            // Without transparency a pixel drawn twice does no harm, so no bit is looked up.
            const long bit = parameters.transparent ? parameters.bit(x, y) : -1;
            if (bit >= 0 && parameters.drawn.test(bit))
                continue;
            FB_Point p;
            p.x = x + 0.5;
            p.y = cy;
            // A span without width cannot be interpolated, so its one end stands for the pixel.
            if (span.q.x - span.p.x < kFlipBoardTiny)
                p = span.p;
            else if (!interpolate(span, p, weight(span.p), weight(span.q)))
                continue;
            const int tx = int(pictureWidth * p.u), ty = int(pictureHeight * p.v);
            // u and v are tested themselves because conversion to int rounds towards zero, so -0.5
            // would pass as column 0. A value of exactly 1 falls outside too, as tx then equals
            // the width.
            if (p.u < 0 || p.v < 0 || tx < 0 || ty < 0 || tx >= pictureWidth || ty >= pictureHeight)
                continue;
            float opacity = 1;
            GFColor color;
            if (filtering)
                color = get_filtered_color(tx, ty, opacity, picture, footprint);
            else
            {
                const RGB_Color c = compute_color(tx, ty, opacity, picture);
                color = GFColor(c.red / 255.0f, c.green / 255.0f, c.blue / 255.0f);
            }
            // Black is a hole and leaves the raster and the pixel's bit untouched, unless a
            // mapping shader may still colour it.
            if (color.red == 0 && color.green == 0 && color.blue == 0 && !mapping)
                continue;
            if (cut && !point_in_volume(renderer, x, y))
                continue;
            // The sample is reused for the whole triangle, so what the evaluator left in the
            // output is cleared first.
            sample.output = SurfaceOutputParameters();
            sample.output.x = x;
            sample.output.y = y;
            sample.output.depth = float(p.depth);
            sample.output.color = color;
            sample.output.opacity = opacity;
            sample.u = float(p.u);
            sample.v = float(p.v);
            // The position on the unturned board; the renderer's local system already contains the
            // turn.
            sample.position =
                m_origin + m_horizontalAxis * (p.u * m_width) + m_verticalAxis * (p.v * m_height);
            sample.normal = m_normalAxis;
            sample.geometric_normal = m_normalAxis;
            sample.dPdu = m_horizontalAxis * m_width;
            sample.dPdv = m_verticalAxis * m_height;
            sample.eye_direction = renderer.fromLocalPointToEye(sample.position);
            if (evaluator)
                evaluator->calculate_color(sample, renderer);
            renderer.putPoint(sample.output);
            // Set only once the pixel is really drawn, so a skipped one stays open to the other
            // triangle.
            if (bit >= 0)
                parameters.drawn.set(bit);
        }
    }
}

// ---------------------------------------------------------------- records

void FlipBoard::write(opstream& os)
{
    // The version leads, since read decides by it which fields follow. The order here must match
    // read.
    os.writeByte(version);
    os << m_height << m_width;
    // Three placeholders, which read takes in and discards.
    os << 1.0 << 1.0 << 1.0;
    os << int32_t(m_applyShaders) << int32_t(m_facingMode);
    os.writeStreamable(&m_picture);
    os << int32_t(m_useFiltering) << int32_t(m_useAlpha) << int32_t(m_invertAlpha);
    os << m_pictureTrack;
    RenderableObject::write(os);
}

void FlipBoard::read(ipstream& is)
{
    // A record newer than this code is refused before any member is changed.
    const uint8_t v = is.readByte();
    if (v > version)
        throw OldVersionOfClass_Exception(v, "FlipBoard");
    const double scale = GSUSInfo::InputScale();
    double height = 0, width = 0, skip[3];
    is >> height >> width >> skip[0] >> skip[1] >> skip[2];
    int32_t apply = 0, mode = 0;
    is >> apply >> mode;
    // Checked before use, so that an infinite or NaN size does not reach the members.
    is.checkFinite({height, width});
    is.readStreamable(&m_picture);
    m_height = height * scale;
    m_width = width * scale;
    // Records of version 0 have shaders applied whatever their field says.
    m_applyShaders = v == 0 ? 1 : apply;
    m_facingMode = mode;
    // Fields missing from older records leave the members as they were before reading.
    if (v >= kFilteringRecords)
    {
        int32_t filtering = 0;
        is >> filtering;
        m_useFiltering = filtering != 0;
    }
    if (v >= kAlphaRecords)
    {
        int32_t alpha = 0, invert = 0;
        is >> alpha >> invert;
        m_useAlpha = alpha != 0;
        m_invertAlpha = invert != 0;
    }
    if (v >= kTrackRecords)
        is >> m_pictureTrack;
    RenderableObject::read(is);
    is.check();
    // Picture size, origin and vertices are not in the record, so they are rebuilt here once mode
    // and size are known.
    get_PM_size();
    SetFBCenter();
    SetFBVertices();
    // Records of versions 0 and 1 get a new, empty shader root.
    if (v < kShaderRecords)
        new_shaders(new Shader(), true);
}
