// The panorama's camera rig: six eyes on one point looking along the axes,
// square faces that follow camera 0, labels and file names marked by face,
// the longitude-latitude picture assembled from the face pictures, and its
// records.
#include "plugins/Dereroze/Dereroze.h"

#include "base/GException.h"
#include "base/pstream.h"
#include "image/BMPReaderWriter.h"
#include "image/PixelMap.h"
#include "math/Matrix3D.h"
#include "scene3d/cameras/CameraOutputFormat.h"
#include "scene3d/tests/SceneTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace
{
using PanoramaPtr = std::unique_ptr<Dereroze, void (*)(Dereroze*)>;
// The panorama stays out of any scene, so the pointer owns it, and its deleter goes through
// GStreamable::destroy instead of a plain delete.
PanoramaPtr NewPanorama()
{
    return PanoramaPtr(new Dereroze, [](Dereroze* d) { GStreamable::destroy(d); });
}

/// The colour of face i in the solid-face pictures.
RGBA_Color FaceColour(int face)
{
    // Red climbs by 40 a face, so no two faces share a colour, and faces 0 to 5 stay within a
    // byte: face 0 is (10, 200, 0), face 5 is (210, 50, 85).
    RGBA_Color c;
    c.red = uint8_t(40 * face + 10);
    c.green = uint8_t(200 - 30 * face);
    c.blue = uint8_t(face * 17);
    c.alpha = 255;
    return c;
}

// Returns a bare new picture. A test either wraps it in a unique_ptr or hands it to
// set_face_picture and leaves it alone from then on.
PixelMap* SolidFace(int side, int face)
{
    auto* p = new PixelMap(side, side, AbstractImage::RGBAlpha);
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x)
            p->set_rgba_direct(x, y, FaceColour(face));
    return p;
}

/// The face whose colour the pixel holds; -1 for none.
int FaceOf(const RGBA_Color& c)
{
    // The match is exact in red, green and blue and ignores alpha. A pixel blended from two faces,
    // or a background pixel, therefore gives -1 instead of the nearest face.
    for (int face = 0; face < Dereroze::kFaces; ++face)
    {
        const RGBA_Color f = FaceColour(face);
        if (f.red == c.red && f.green == c.green && f.blue == c.blue)
            return face;
    }
    return -1;
}

CameraOutputFormatList FormatsNamed(const char* name)
{
    CameraOutputFormatList list;
    // The writer is a BMP one even where the name ends in .tif. Only the names are checked, and no
    // picture is written through these formats.
    auto* f = new CameraOutputFormat(new BMPReaderWriter);
    f->set_filename(GFile(name), false);
    list.insert(f);
    return list;
}

// Reads the name through get_output_formats, which gives the camera's own marked names, unlike
// output_formats(), which shows the unmarked ones. An empty list gives an empty string, so item 0
// is never asked for when there is none.
std::string FirstName(const Camera& camera)
{
    CameraOutputFormatList list;
    camera.get_output_formats(list);
    return list.getCount() ? list.item(0)->get_filename().get_name().c_str() : "";
}
} // namespace

TEST(DererozeRig, ANewPanoramaLooksAlongTheSixAxesFromItsPoint)
{
    const PanoramaPtr p = NewPanorama();
    // The index is the face number: 0 up, 1 down, then +y, -y, +x, -x. The marks in the label test
    // below follow the same order.
    const Vector3D directions[Dereroze::kFaces] = {{0, 0, 1},  {0, 0, -1}, {0, 1, 0},
                                                   {0, -1, 0}, {1, 0, 0},  {-1, 0, 0}};
    for (int face = 0; face < Dereroze::kFaces; ++face)
    {
        SCOPED_TRACE(face);
        Camera_for_Panorama* c = p->camera(face);
        ASSERT_NE(c, nullptr);
        EXPECT_EQ(p->face_index_of(c), face);
        EXPECT_LT(c->get_eye().length(), 1e-6);
        const Vector3D d = c->get_dir().normalized();
        EXPECT_LT((d - directions[face]).length(), 1e-6);
        unsigned long w = 0, h = 0;
        c->get_viewport_resolution(&w, &h);
        EXPECT_EQ(w, 200u);
        EXPECT_EQ(h, 200u);
        // A focus distance of half the picture height makes half the view angle atan(1) = 45
        // degrees. Each square face thus spans 90 degrees, and six of them close around the point
        // without gaps.
        EXPECT_NEAR(c->get_focus_distance(), c->get_height() / 2, 1e-6);
        // A new panorama starts with small pictures 2 pixels wide. Later tests use that width to
        // tell an untouched picture from a stored one.
        EXPECT_EQ(p->face_picture(face).get_width(), 2);
    }
    EXPECT_EQ(p->type(), Dereroze::Cubic);
    EXPECT_FALSE(p->needs_fixup());
    EXPECT_EQ(p->face_index_of(nullptr), -1);

    // Moved, its faces follow at the next update.
    p->set_loc_matr(Matrix3D::shift(Vector3D(5, -3, 2)));
    p->update_face(4);
    EXPECT_LT((p->camera(4)->get_eye() - Vector3D(5, -3, 2)).length(), 1e-5);
}

TEST(DererozeRig, FacesStaySquareAndFollowCameraZero)
{
    const PanoramaPtr p = NewPanorama();
    unsigned long w = 0, h = 0;
    // The width decides and the height is ignored: 640 x 480 becomes 640 x 640. An aspect ratio
    // other than 1 has no effect either.
    p->camera(3)->set_viewport_resolution(640, 480);
    p->camera(3)->get_viewport_resolution(&w, &h);
    EXPECT_EQ(w, 640u);
    EXPECT_EQ(h, 640u);
    p->camera(3)->set_aspect_ratio(0.5f);
    EXPECT_EQ(p->camera(3)->get_aspect_ratio(), 1.0f);
    // Camera 0 rules the size of every face.
    p->update_face(3);
    // update_face has taken camera 0's 200 again, so the 640 set directly on camera 3 is gone. A
    // size meant to last has to be set on camera 0.
    p->camera(3)->get_viewport_resolution(&w, &h);
    EXPECT_EQ(w, 200u);
    p->camera(0)->set_viewport_resolution(512, 100);
    p->update_face(5);
    p->camera(5)->get_viewport_resolution(&w, &h);
    EXPECT_EQ(w, 512u);
    EXPECT_EQ(h, 512u);
}

TEST(DererozeRig, LabelsAndFileNamesCarryTheFaceMark)
{
    const PanoramaPtr p = NewPanorama();
    p->set_label("Hall");
    const char* marks[Dereroze::kFaces] = {"_UP", "_DN", "_FT", "_BK", "_RT", "_LF"};
    for (int face = 0; face < Dereroze::kFaces; ++face)
        EXPECT_EQ(std::string(p->camera(face)->get_label()), std::string("Hall") + marks[face]);

    // Formats given to one face reach all six without a mark.
    p->camera(3)->set_output_formats(FormatsNamed("/tmp/pano_BK.tif"));
    // The name came in through camera 3 with that face's mark. The mark is taken off, "pano.tif"
    // is shared, and each camera puts its own mark before the extension: pano_BK.tif, then
    // pano.tif, then pano_FT.tif for face 2.
    EXPECT_EQ(FirstName(*p->camera(2)), "pano_FT.tif");
    EXPECT_EQ(FirstName(*p->camera(5)), "pano_LF.tif");
    EXPECT_EQ(
        std::string(p->camera(0)->output_formats().item(0)->get_filename().get_name().c_str()),
        "pano.tif");
    // The overwrite flag is shared as well: set through camera 1, it reads back through camera 4.
    // The input path below follows the same rule as the output names, from back_FT.bmp to
    // back_LF.bmp.
    p->camera(1)->set_output_overwrite(true);
    EXPECT_TRUE(p->camera(4)->get_output_overwrite());
    p->camera(2)->set_input_bitmap_path("/tmp/back_FT.bmp");
    EXPECT_EQ(std::string(p->camera(5)->get_input_bitmap_path().get_name().c_str()), "back_LF.bmp");
}

// Solid faces 256 high: a picture of 1024 x 512 whose rows and columns
// take the faces the directions point to.
TEST(DererozeRig, SolidFacesAssembleIntoTheLongitudeLatitudePicture)
{
    const PanoramaPtr p = NewPanorama();
    constexpr int kSide = 256;
    for (int face = 0; face < Dereroze::kFaces; ++face)
        p->set_face_picture(face, SolidFace(kSide, face));
    p->assemble_spherical();
    const PixelMap s = p->spherical_picture();
    ASSERT_EQ(s.get_width(), 4 * kSide);
    ASSERT_EQ(s.get_height(), 2 * kSide);
    // Sets collect every face met along a row, so comparing with a set of one element checks all
    // 1024 columns at once. A pixel of no face would add -1 and fail the comparison.
    std::set<int> top, bottom;
    for (int x = 0; x < s.get_width(); ++x)
    {
        top.insert(FaceOf(s.get_rgba(x, 0)));
        bottom.insert(FaceOf(s.get_rgba(x, s.get_height() - 1)));
    }
    EXPECT_EQ(top, std::set<int>{0});
    EXPECT_EQ(bottom, std::set<int>{1});
    // On the horizon: column 0 looks along +x, then (turning clockwise
    // seen from above) -y, -x, +y; the middle row is the horizon.
    const int y = kSide;
    // Face 4 appears at both ends because +x lies on the seam: one half of that face fills the
    // first columns of the row and the other half the last.
    struct Case
    {
        double turn; // of the circle, from column 0
        int face;
    } cases[] = {{0.0, 4}, {0.25, 3}, {0.5, 5}, {0.75, 2}, {0.999, 4}};
    for (const Case& c : cases)
    {
        // Truncation gives columns 0, 255, 511, 767 and 1021 of 0 to 1023. Column 255 is a quarter
        // turn from +x, so it looks along -y, which is face 3. The samples lie near the middles of
        // the faces, away from their edges.
        const int x = int(c.turn * (s.get_width() - 1));
        EXPECT_EQ(FaceOf(s.get_rgba(x, y)), c.face) << c.turn;
    }
}

TEST(DererozeRig, OnlySphericalPanoramasKeepTheRenderedFaces)
{
    const PanoramaPtr p = NewPanorama();
    const std::unique_ptr<PixelMap> face(SolidFace(8, 2));
    const CameraOutputFormatList none;
    // A cubic panorama reports success but stores nothing. Both pictures keep their width of 2;
    // even an assembly from the 2 pixel faces would have made the spherical one 8 wide.
    EXPECT_TRUE(p->camera(2)->save_bitmaps(*face, none, 0, 0));
    EXPECT_EQ(p->face_picture(2).get_width(), 2);
    EXPECT_EQ(p->spherical_picture().get_width(), 2);
    p->set_type(Dereroze::Spherical);
    EXPECT_TRUE(p->camera(2)->save_bitmaps(*face, none, 0, 0));
    EXPECT_EQ(p->face_picture(2).get_width(), 8);
    // Face 0 sets the size; its old 2 x 2 picture gives 8 x 4.
    EXPECT_EQ(p->spherical_picture().get_width(), 8);
}

TEST(DererozeRig, RecordsRoundTrip)
{
    const PanoramaPtr p = NewPanorama();
    p->set_label("Dome");
    p->set_type(Dereroze::Spherical);
    // A side of 3 differs from the starting width of 2, so reading 3 back shows that the picture
    // came from the record and not from the constructor.
    p->set_face_picture(4, SolidFace(3, 4));
    p->camera(0)->set_viewport_resolution(64, 64);
    std::unique_ptr<Dereroze, void (*)(Dereroze*)> q(
        scenetest::ReadRecord<Dereroze>(scenetest::WriteRecord(*p)),
        [](Dereroze* d) { GStreamable::destroy(d); });
    ASSERT_NE(q, nullptr);
    EXPECT_EQ(q->type(), Dereroze::Spherical);
    EXPECT_STREQ(q->get_label(), "Dome");
    EXPECT_EQ(q->face_picture(4).get_width(), 3);
    EXPECT_EQ(FaceOf(q->face_picture(4).get_rgba(1, 1)), 4);
    EXPECT_FALSE(q->needs_fixup());
    for (int face = 0; face < Dereroze::kFaces; ++face)
    {
        // The cameras read back must belong to the new panorama, with their face numbers restored.
        // Labels are compared with those of the source, marks included.
        EXPECT_EQ(q->camera(face)->owner(), q.get());
        EXPECT_EQ(q->camera(face)->face(), face);
        EXPECT_STREQ(q->camera(face)->get_label(), p->camera(face)->get_label());
    }
    unsigned long w = 0, h = 0;
    q->camera(0)->get_viewport_resolution(&w, &h);
    EXPECT_EQ(w, 64u);
}

namespace
{
/// A panorama record of the version with null camera references, the
/// type and, from version 3, null pictures.
scenetest::FixtureRecord OldPanorama(uint8_t version, uint32_t type)
{
    return scenetest::FixtureRecord("Dereroze",
                                    [version, type](opstream& os)
                                    {
                                        // The order of writing is the record's layout: version
                                        // byte, object part, camera references, type, pictures. A
                                        // field moved or left out would shift everything read
                                        // after it.
                                        os.writeByte(version);
                                        G3D_Object part;
                                        // The qualified call writes just the G3D_Object part,
                                        // which comes before the panorama's own fields.
                                        part.G3D_Object::write(os);
                                        for (int i = 0; i < Dereroze::kFaces; ++i)
                                            os.writeStreamablePointer(nullptr, false);
                                        if (version > 1)
                                            os.writeDWord(type);
                                        // The bound is <=, so seven null pictures are written, one
                                        // more than there are faces.
                                        if (version > 2)
                                            for (int i = 0; i <= Dereroze::kFaces; ++i)
                                                os.writeStreamablePointer(nullptr, false);
                                    });
}
} // namespace

TEST(DererozeRig, OldRecordsAreRepairedOnceAndBadOnesRefused)
{
    struct Case
    {
        uint8_t version;
        bool fixup;
        // Version 1 holds no pictures, so face 0 keeps the 2 pixels of a new panorama. From
        // version 3 on the null reference is read in its place and the width is 0.
        int pictureWidth; // of face 0 after reading
    } cases[] = {{1, true, 2}, {3, true, 0}, {5, false, 0}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(int(c.version));
        auto record = OldPanorama(c.version, 0);
        std::unique_ptr<Dereroze, void (*)(Dereroze*)> q(
            scenetest::ReadRecord<Dereroze>(scenetest::WriteRecord(record)),
            [](Dereroze* d) { GStreamable::destroy(d); });
        ASSERT_NE(q, nullptr);
        EXPECT_EQ(q->type(), Dereroze::Cubic);
        EXPECT_EQ(q->face_picture(0).get_width(), c.pictureWidth);
        // All six camera references in the record are null, yet the panorama read back still has
        // its cameras.
        ASSERT_NE(q->camera(2), nullptr);
        EXPECT_EQ(q->needs_fixup(), c.fixup);
        // The idle option is on while a repair is pending. The call to idle() makes the repair and
        // clears both the flag and the option; for version 5 it finds nothing to repair.
        if (c.fixup)
            EXPECT_NE(q->get_options() & Dereroze::kIdleOption, 0u);
        q->idle();
        EXPECT_FALSE(q->needs_fixup());
        if (c.fixup)
            EXPECT_EQ(q->get_options() & Dereroze::kIdleOption, 0u);
    }
    // Each bad record has one fault: here the version 5 is accepted above and only the type 7 is
    // out of range. The next has the good type 0 and only the version 6 is too new.
    auto badType = OldPanorama(5, 7);
    EXPECT_THROW(scenetest::ReadRecord<Dereroze>(scenetest::WriteRecord(badType)),
                 InvalidPStream_Exception);
    auto future = OldPanorama(6, 0);
    EXPECT_THROW(scenetest::ReadRecord<Dereroze>(scenetest::WriteRecord(future)),
                 InvalidPStream_Exception);
}

// A face camera stands only inside its panorama's record: alone it is
// refused with the stream error, and nothing it met is left behind.
TEST(DererozeRig, AFaceCameraRecordAloneIsRefused)
{
    const PanoramaPtr p = NewPanorama();
    // Writing a face camera by itself succeeds; the refusal comes on reading.
    const std::string bytes = scenetest::WriteRecord(*p->camera(2));
    EXPECT_THROW(scenetest::ReadRecord<Camera_for_Panorama>(bytes), InvalidPStream_Exception);
}
