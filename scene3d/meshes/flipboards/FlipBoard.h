// FlipBoard: a flat rectangle that carries a picture and turns towards the
// viewer as it is drawn, the cheap stand-in of an object. The software
// renderer gets the picture as shaded points under a perspective-correct
// rasteriser, sampled through a star filter whose reach follows the board's
// size on the screen; black pixels or the picture's alpha are transparent.
// The picture comes from a snapshot of the first view port or from a
// rendering of an object seen from the side, which also sizes the board.
//
// `FlipBoard` (a `RenderableObject`, record version 5; versions 0 to 4 read: version 0 always
// applies shaders, 0 and 1 get a default shader, filtering from 3, alpha from 5; lengths by the
// input scale) is a picture on a rectangle that turns about its vertical axis (mode 0), fully (mode
// 1) or not at all towards the viewer (`getAddMatrix`).
//
// Its software drawing is a perspective-correct rasteriser of its two triangles (the weights 1 +
// depth / focus; when the first triangle is under a pixel high the second is not drawn either, as
// it always was), each pixel under the texel of its centre, black or alpha as transparency, a star
// filter over the row, column and both diagonals whose reach follows the board's size on the
// screen, and one bit per pixel of the rectangle's part on the raster on a transparent board, so
// the shared diagonal is drawn once; the picture's size is the drawing's own, so threads may draw
// one board.
//
// `CreateMapOn3dObject` sizes the board to an object's box seen without its turn and place and,
// from type 3, renders the side of the box into a 32-bit picture of about 65,536 pixels (256 x 256
// for the preview) through a software renderer with the lights' shadows off, moved down to its
// lowest drawn row (`ShiftImageToBottom`); an object without width, height or box, or with the
// inside-out box of nothing to draw, makes no board; a picture whose drawing throws is not kept,
// and the object gets its placement back however the picture ends.
//
// `SnapshotFromViewport` takes the first view port's last picture where its depth buffer says
// something was drawn (the view ports answer through `ViewPortSettings::FirstViewPortPicture`),
// black elsewhere, moved down likewise (`SnapshotFrom` does the work on a picture and depths). The
// OpenGL preview draws one turned polygon with a texture whose black texels have alpha 0, left out
// by the alpha test; a copied board makes its own texture. New boards are named after the class
// with the first free number (string 12211).
#pragma once

#include "animation/OwnerBoundTrack.h"
#include "animation/PixelMapLocationAnimation.h"
#include "base/BitSet.h"
#include "base/GString.h"
#include "image/Colors.h"
#include "image/PixelMapLocation.h"
#include "math/Vector3D.h"
#include "platform/windef.h"
#include "scene3d/RenderableObject.h"

#include <cstdint>
#include <functional>

class PixelMap;
class Projector;

/// A projected corner or a point on an edge: the screen position, the
/// depth and the picture coordinates.
struct FB_Point
{
    double x = 0, y = 0, depth = 0, u = 0, v = 0;
};

/// An edge between two projected points.
struct FB_Pair
{
    FB_Point p, q;
};

/// The working state of one drawing of the picture.
struct FB_InnerParameters
{
    FB_InnerParameters(const Projector& projector, const Vector3D (&corners)[4], bool transparent,
                       int rasterWidth, int rasterHeight);

    FB_Point corner[4];
    /// The corners of the triangle being drawn, by projected y.
    int top = 0, middle = 0, bottom = 0;
    /// The pixel rectangle of the projected corners (inclusive).
    int left = 0, upper = 0, right = 0, lower = 0;
    /// The projector's focus distance; very far for a parallel view.
    double focus = 0;
    /// One bit per pixel of the rectangle's part on the raster; sized and
    /// cleared only for a transparent board.
    BitSet drawn;
    int bitsLeft = 0, bitsUpper = 0, bitsWidth = 0;
    bool transparent = false;
    /// The picture of this drawing and its size (0 without one).
    const PixelMap* picture = nullptr;
    int pictureWidth = 0, pictureHeight = 0;

    /// The pixel's bit index, -1 outside the bits.
    long bit(int x, int y) const;
};

class Z_Buffer;

class FlipBoard : public RenderableObject
{
public:
    /// The version of the record; from 6 on it holds the picture track.
    static constexpr uint8_t version = 6;
    /// The pixel count of a picture made from an object.
    static constexpr int kObjectPicturePixels = 65536;
    /// The side of an object's picture for the OpenGL preview.
    static constexpr int kPreviewPictureSide = 256;
    /// The focus distance taken for a parallel view.
    static constexpr double kParallelFocus = 1e10;

    FlipBoard();
    explicit FlipBoard(StreamableInit init) : RenderableObject(init) {}
    ~FlipBoard() override;

    /// The class's user name, numbered from 0 to the first name that no
    /// object of the scene bears; without a scene the name itself. A board
    /// of a derived class names itself by its own class.
    static GString GetNextName(const GMetaClass* meta = &gMetaClass_);

    Vector3D GetFBVertices(int k) const { return m_vertices[k & 3]; }
    /// The transparent flag, or an opacity shader among the object's.
    bool getTransparent() const;
    void setTransparent(bool on) { m_transparent = on; }
    bool GetUseFiltering() const { return m_useFiltering; }
    void SetUseFiltering(bool on) { m_useFiltering = on; }
    bool GetUseAlpha() const { return m_useAlpha; }
    void SetUseAlpha(bool on) { m_useAlpha = on; }
    bool GetInvertAlpha() const { return m_invertAlpha; }
    void SetInvertAlpha(bool on) { m_invertAlpha = on; }
    int get_facing_mode() const { return m_facingMode; }
    /// Sets the mode and places the board again.
    void set_facing_mode(int mode);
    double get_height() const { return m_height; }
    double get_width() const { return m_width; }
    /// A new size; the board is placed again.
    void set_size(double width, double height);
    bool get_apply_shaders() const { return m_applyShaders != 0; }
    void set_apply_shaders(bool on) { m_applyShaders = on ? 1 : 0; }
    int get_picture_width() const { return m_pictureWidth; }
    int get_picture_height() const { return m_pictureHeight; }
    const PixelMapLocation& get_picture() const { return m_picture; }
    /// The image becomes the board's picture, owned by a sequence of one
    /// picture in memory; the OpenGL list is rebuilt at the next drawing.
    void set_picture(PixelMap* image);
    /// The picture of the location, its sequence shared.
    void set_picture_location(const PixelMapLocation& location);
    /// The picture over the animation ("FlipBoard_m_PML_track"); its
    /// interpolator says whether a sequence loops.
    PixelMapLocationAnimationTrack& picture_track() { return m_pictureTrack; }
    unsigned gl_get_external_texture_uid() const { return m_externalTexture; }
    void gl_set_external_texture_uid(unsigned name) { m_externalTexture = name; }

    /// The turning centre and the lower corner of the board.
    void SetFBCenter();
    /// The four corners from the origin and the axes.
    void SetFBVertices();

    /// The last picture of the first view port where something was drawn,
    /// moved down to its lowest drawn row; nothing changes without a view
    /// port, its picture or its depth buffer.
    void SnapshotFromViewport();
    /// The board's picture: black but where the depths say something was
    /// drawn, there the picture's pixels; moved down to its lowest drawn
    /// row. The depths decide over the part of the picture they cover.
    void SnapshotFrom(const PixelMap& picture, const Z_Buffer& depths);
    /// Sizes the board to the object (or the one last visited by the mouse)
    /// and, from type 3 on, renders its picture from the side. False when
    /// there is no object.
    bool CreateMapOn3dObject(G3D_Object* object, RendererType type, bool own_light,
                             bool keep_shadows);
    /// The same for a sample that rendering threads share, left as it is:
    /// `draw` draws it under the matrix of its scale alone.
    bool CreateMapOnSample(G3D_Object* sample, RendererType type,
                           const std::function<void(GRenderer&, const Matrix3D&)>& draw);

    // Drawing.
    GBox bounding_box() override;
    Vector3D v_get_center() override;
    /// Nothing out of sight; the outline for line types, the picture from
    /// the software types on.
    void draw(GRenderer& renderer, RendererType type) override;
    PixelMap* get_2D_representation(const GRect& rect) override;
    virtual void standard_draw(GRenderer& renderer, const RGB_Color& color);
    /// Perspective-correct point between the edge's ends at the point's
    /// screen position; false when the weights cancel.
    virtual bool interpolate(const FB_Pair& edge, FB_Point& point, double a, double b);
    /// The view's up direction made square to its normal.
    virtual Vector3D getViewPortUp(GRenderer& renderer);
    /// Draws the triangle chosen in the parameters.
    virtual void draw_image(GRenderer& renderer, FB_InnerParameters& parameters);
    virtual int has_mapping_shader() const;
    virtual int has_opacity_shader() const;
    /// Moves the picture down by its black bottom rows.
    virtual void ShiftImageToBottom(PixelMap& picture);
    /// The turn that makes the board face the renderer's viewer.
    virtual Matrix3D getAddMatrix(GRenderer& renderer);
    /// The picture's texel (x from the left, y from the bottom); opacity 1.
    virtual RGB_Color compute_color(int x, int y, float& alpha, const PixelMap* picture);
    /// The picture's size into the size fields.
    virtual void get_PM_size();
    /// Scales the board about its centre so that its global box takes the
    /// box's size.
    virtual void SetLocalMatrix(const GBox& box);

    /// The star filter over the texel (x from the left, y from the bottom):
    /// the mean colour (channels over 255) and the opacity; `samples`
    /// receives the number of picture pixels the star took.
    GFColor get_filtered_color(int x, int y, float& opacity, const PixelMap* picture,
                               double footprint, int* samples = nullptr) const;
    /// The radius of the star filter for a footprint.
    static int FilterRadius(double footprint);
    /// Chooses triangle k (0: V0 V1 V2, 1: V0 V2 V3) and orders its corners.
    static void getMaxMinVertex(FB_InnerParameters& parameters, int k);

    /// A texture of the picture in which black is clear.
    void gl_init_material(GRenderer& renderer) override;
    /// The board turned to the viewer as one textured polygon, alpha-tested.
    void gl_draw_list(GRenderer& renderer) override;
    unsigned gl_get_texture() const { return m_texture.name; }

    void write(opstream& os) override;
    void read(ipstream& is) override;

    G_DECLARE_META()

protected:
    /// The size of a picture that `compute_color` computes: without a
    /// picture of its own the board asks it over this range.
    void set_computed_picture_size(int width, int height)
    {
        m_pictureWidth = width;
        m_pictureHeight = height;
        m_computedPicture = true;
    }

private:
    /// Sizes the board to the box and, from type 3 on, renders the picture
    /// of the box's side that `draw` draws.
    bool picture_of(const GBox& box, RendererType type, bool shadows,
                    const std::function<void(GRenderer&)>& draw);
    /// Deletes the texture when its context is current.
    void release_gl_texture();
    struct Span;
    void draw_picture(GRenderer& renderer);
    void draw_outline(GRenderer& renderer, const RGB_Color* color);
    bool point_in_volume(GRenderer& renderer, int x, int y);

    int32_t m_facingMode = 0;
    double m_height = 1;
    double m_width = 1;
    int32_t m_applyShaders = 1;
    int m_pictureWidth = 10000;
    int m_pictureHeight = 10000;
    PixelMapLocation m_picture;
    OwnerBoundTrack<PixelMapLocationAnimationTrack, FlipBoard> m_pictureTrack{
        *this, "FlipBoard_m_PML_track",
        TrackAccessors<&FlipBoard::m_picture, &FlipBoard::set_picture_location>{}};
    Vector3D m_origin;
    Vector3D m_normalAxis{1, 0, 0};
    Vector3D m_verticalAxis{0, 0, 1};
    Vector3D m_horizontalAxis{0, 1, 0};
    Vector3D m_vertices[4];
    bool m_transparent = false;
    bool m_useFiltering = true;
    bool m_useAlpha = false;
    bool m_invertAlpha = false;
    unsigned m_externalTexture = 0;
    bool m_computedPicture = false;
    /// The preview's texture and its context; a copy of the board makes
    /// its own.
    struct OwnTexture
    {
        OwnTexture() = default;
        OwnTexture(const OwnTexture&) {}
        OwnTexture& operator=(const OwnTexture&) { return *this; }
        unsigned name = 0;
        HGLRC context = nullptr;
    } m_texture;
};
