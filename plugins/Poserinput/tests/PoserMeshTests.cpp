// A Poser mesh shows a frame in place: its arrays point at the record
// (nothing copied), a record of other counts is refused with the mesh back
// on its own arrays, a key reached by the animation is shown, and a project
// saved while a frame shows keeps the mesh's own shape, which the mesh read
// back shows until the animation moves.
#include "base/pstream.h"
#include "math/GBox.h"
#include "plugins/Poserinput/PoserMesh.h"

#include <gtest/gtest.h>

#include <memory>

using Poser::PoserAnimatableData;
using Poser::PoserMesh;

namespace
{
/// One triangle with two normal slots; vertex 0 at (x, 0, 0).
void Shape(PoserMesh& mesh, double x)
{
    mesh.set_vertex_count(3);
    mesh.set_face_count(1);
    mesh.set_normals_count(2);
    const Vector3D corners[3] = {{x, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    for (short k = 0; k < 3; ++k)
    {
        mesh.ivector(k) = corners[k];
        mesh.ivertex(0, k, k);
        mesh.set_inormal(0, k, 1);
    }
    mesh.set_vnormal(1, Vector3D(0, 0, 1));
}

/// The box's largest x.
double Right(PoserMesh& mesh)
{
    const GBox box = mesh.bounding_box();
    return box.getOrigin().x + box.getX().x;
}

PoserAnimatableData Record(size_t vertices, double x)
{
    PoserAnimatableData r;
    r.resize(vertices, 2);
    for (Vector3D& v : r.vertices)
        v = Vector3D(x, x, x);
    r.normals[1] = Vector3D(0, 1, 0);
    return r;
}
} // namespace

TEST(PoserMesh, AFrameIsShownInPlaceAndOneOfOtherCountsIsRefused)
{
    PoserMesh mesh;
    Shape(mesh, 0.5);
    PoserAnimatableData frame = Record(3, 4), wide = Record(4, 9);
    ASSERT_TRUE(mesh.SetAnimatableData(frame));
    EXPECT_TRUE(mesh.displays_record());
    EXPECT_EQ(&mesh.ivector(0), frame.vertices.data());
    EXPECT_EQ(&mesh.get_vnormal(1), &frame.normals[1]);
    EXPECT_NEAR(Right(mesh), 4, 1e-3);

    EXPECT_FALSE(mesh.SetAnimatableData(wide));
    EXPECT_FALSE(mesh.displays_record());
    EXPECT_NE(&mesh.ivector(0), wide.vertices.data());
    EXPECT_DOUBLE_EQ(mesh.ivector(0).x, 0.5);
    EXPECT_DOUBLE_EQ(mesh.get_vnormal(1).z, 1);
    EXPECT_NEAR(Right(mesh), 1, 1e-3);

    // A new shape while a frame shows replaces the mesh's own arrays.
    ASSERT_TRUE(mesh.SetAnimatableData(frame));
    Shape(mesh, 2);
    EXPECT_FALSE(mesh.displays_record());
    EXPECT_DOUBLE_EQ(frame.vertices[0].x, 4);
    EXPECT_DOUBLE_EQ(mesh.ivector(0).x, 2);
}

TEST(PoserMesh, AProjectKeepsTheOwnShapeWhileAFrameShows)
{
    PoserMesh mesh;
    Shape(mesh, 0);
    for (long frame : {0L, 10L})
    {
        mesh.ivector(0).x = double(frame);
        ASSERT_NE(mesh.track().set_key_from_object(frame), nullptr);
    }
    mesh.ivector(0).x = -3;
    mesh.go_to_frame(10, GAnimationTrack::first_field);
    ASSERT_TRUE(mesh.displays_record());
    EXPECT_DOUBLE_EQ(mesh.ivector(0).x, 10);

    ompstream os;
    mesh.write(os);
    EXPECT_TRUE(mesh.displays_record());
    EXPECT_DOUBLE_EQ(mesh.ivector(0).x, 10);

    impstream is(os.buffer(), os.length());
    PoserMesh read;
    read.read(is);
    ASSERT_FALSE(is.fail());
    EXPECT_FALSE(read.displays_record());
    EXPECT_DOUBLE_EQ(read.ivector(0).x, -3);
    ASSERT_EQ(read.track().getCount(), 2);
    read.go_to_frame(0, GAnimationTrack::first_field);
    EXPECT_TRUE(read.displays_record());
    EXPECT_DOUBLE_EQ(read.ivector(0).x, 0);
    EXPECT_DOUBLE_EQ(read.get_vnormal(1).z, 1);
}
