// Broken lines: vertices and segments, lengths and parameters, hit tests,
// drawing, call-backs and records.
#include "scene3d/lines/BrokenLine3D.h"

#include "base/CRC.h"
#include "base/GException.h"
#include "base/pstream.h"
#include "math/GBox.h"
#include "math/ViewportRecords.h"
#include "render/GRenderer.h"
#include "render/tests/fixtures/RenderFixtures.h"
#include "scene3d/G3D_Group.h"
#include "scene3d/SimpleObjects.h"
#include "scene3d/lines/LinePointCreator.h"
#include "scene3d/module/Scene3DMeta.h"
#include "scene3d/tests/SceneTestSupport.h"
#include "scene3d/tests/StoredFiles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

using namespace scenetest;

namespace
{
using Line = Tree<BrokenLine3D>;

void Fill(BrokenLine3D& line, std::initializer_list<Vector3D> points)
{
    for (const Vector3D& p : points)
        line.insert_last(p);
}

std::vector<Vector3D> Vertices(BrokenLine3D& line)
{
    std::vector<Vector3D> out;
    for (unsigned short i = 0; i < line.points_number(); ++i)
        out.push_back(line.get_vertex(i));
    return out;
}

struct LineLog
{
    LineLog()
    {
        Abstract_BrokenLine3D::RegisterCallback(Abstract_BrokenLine3D::line_changed, &Record, this);
    }
    ~LineLog()
    {
        Abstract_BrokenLine3D::UnRegisterCallback(Abstract_BrokenLine3D::line_changed, &Record,
                                                  this);
    }
    static void Record(GCallBackReason, void* info, void* data)
    {
        static_cast<LineLog*>(data)->lines.push_back(info);
    }
    std::vector<void*> lines;
};

class LineSegmentRecorder : public GRenderer
{
public:
    LineSegmentRecorder() { setProjectorInfo(rendertest::PixelAlignedView(200, 200)); }
    void putLine(const Vector3D& a, const Vector3D& b) override { lines.emplace_back(a, b); }
    std::vector<std::pair<Vector3D, Vector3D>> lines;
};

// A broken line whose record is in an older layout.
class OldLine : public BrokenLine3D
{
public:
    OldLine() = default;
    explicit OldLine(StreamableInit init) : BrokenLine3D(init) {}
    int version = 1;
    GStreamable* cursor = nullptr; // written in the cursor slot instead of a stray object
    void write(opstream& os) override
    {
        os.writeByte(0);
        os.writeByte(uint8_t(version));
        G3D_Object::write(os);
        os.writeByte(1); // collection
        os.writeDWord(2);
        os.writeDWord(4);
        os << Vector3D(1, 2, 3) << Vector3D(4, 5, 6);
        if (version < 4)
            os << RGB_Color(1, 2, 3) << RGB_Color(4, 5, 6);
        os.writeByte(1); // draw points
        os.writeByte(0); // draw line
        // A stray cursor object, which the reader drops.
        G3D_Object stray;
        os.writeStreamablePointer(version == 5 ? (cursor ? cursor : &stray) : nullptr, true);
        if (version >= 2)
        {
            os << Vector3D(7, 8, 9);
            os.writeByte(1);
            os.writeDWord(5024);
        }
        if (version >= 3)
            os.writeByte(1);
        // A creator that is the line itself: not taken.
        if (version >= 5)
            os.writeStreamablePointer(this, true);
    }
    G_DECLARE_META()
};
} // namespace

G3D_IMPLEMENT_ANIMATABLE_META(OldLine, BrokenLine3D, &::G3DStreamBuilder<OldLine>)

TEST(BrokenLine, LengthsAndParameters)
{
    Line line;
    Fill(line, {Vector3D(0, 0, 0), Vector3D(3, 0, 0), Vector3D(3, 4, 0)});
    EXPECT_EQ(line.segment_number(), 2);
    EXPECT_FLOAT_EQ(line.get_total_lenght(), 7);
    EXPECT_FLOAT_EQ(line.get_length_to_vertex(1), 3.0f / 7);
    EXPECT_FLOAT_EQ(line.get_length_to_vertex(9), 1);
    EXPECT_FLOAT_EQ(line.get_segment_length(2), 4.0f / 7);
    EXPECT_FLOAT_EQ(line.segment_parameter_to_line(2, 0.5f), 5.0f / 7);
    EXPECT_LT(Distance(line.Interpolation(0.5f), Vector3D(3, 0.5, 0)), 1e-6);
    EXPECT_EQ(line.Interpolation(-1), Vector3D(0, 0, 0));
    EXPECT_EQ(line.Interpolation(1), Vector3D(3, 4, 0));
    // By vertex parameter: x = k + 1 is vertex k.
    EXPECT_EQ(line.interpolation(0.5f), Vector3D(0, 0, 0));
    EXPECT_EQ(line.interpolation(2.0f), Vector3D(3, 0, 0));
    EXPECT_LT(Distance(line.interpolation(2.25f), Vector3D(3, 1, 0)), 1e-9);
    EXPECT_EQ(line.interpolation(7.0f), Vector3D(3, 4, 0));
    float t = -1;
    unsigned short segment = 99;
    line.line_parameter_to_segment(5.0f / 7, t, segment);
    EXPECT_EQ(segment, 2);
    EXPECT_NEAR(t, 0.5, 1e-6);
    line.line_parameter_to_segment(0, t, segment);
    EXPECT_EQ(segment, 1);
    EXPECT_EQ(t, 0);
    line.line_parameter_to_segment(1.5f, t, segment);
    EXPECT_EQ(segment, 1);

    // Closed: a third segment back to vertex 0, of length 5.
    line.set_closed(1);
    EXPECT_EQ(line.segment_number(), 3);
    EXPECT_FLOAT_EQ(line.get_total_lenght(), 12);
    EXPECT_FLOAT_EQ(line.get_length_to_vertex(3), 1);
    EXPECT_EQ(line.Interpolation(1), Vector3D(3, 4, 0));
    EXPECT_LT(Distance(line.Interpolation(9.5f / 12), Vector3D(1.5, 2, 0)), 1e-6);
    unsigned short first = 7, second = 7;
    line.number_points_segment(0, first, second);
    EXPECT_EQ(first, 7);
    line.number_points_segment(3, first, second);
    EXPECT_EQ(first, 2);
    EXPECT_EQ(second, 0);
}

TEST(BrokenLine, DegenerateLinesGiveDefinedAnswers)
{
    Line empty;
    EXPECT_EQ(empty.segment_number(), 65535);
    EXPECT_EQ(empty.get_total_lenght(), 0);
    EXPECT_EQ(empty.Interpolation(0.5f), Vector3D());
    EXPECT_EQ(empty.bounding_box().getCenter(), GBox().getCenter());

    Line single;
    Fill(single, {Vector3D(1, 2, 3)});
    EXPECT_EQ(single.Interpolation(0.7f), Vector3D(1, 2, 3));
    EXPECT_EQ(single.interpolation(3.0f), Vector3D(1, 2, 3));

    // Every vertex at one place: length 0, finite tables and answers.
    Line point;
    Fill(point, {Vector3D(1, 1, 1), Vector3D(1, 1, 1), Vector3D(1, 1, 1)});
    EXPECT_EQ(point.get_total_lenght(), 0);
    for (float x : {0.0f, 0.25f, 0.5f, 0.99f, 1.0f})
    {
        const Vector3D p = point.Interpolation(x);
        EXPECT_EQ(p, Vector3D(1, 1, 1)) << x;
        float t = -7;
        unsigned short segment = 0;
        point.line_parameter_to_segment(x, t, segment);
        EXPECT_TRUE(std::isfinite(t)) << x;
        EXPECT_GE(segment, 1) << x;
    }
    for (unsigned short i = 0; i < 3; ++i)
        EXPECT_TRUE(std::isfinite(point.get_length_to_vertex(i)));
}

TEST(BrokenLine, InsertingAndDeletingVertices)
{
    LineLog log;
    Line line;
    Fill(line, {Vector3D(0, 0, 0), Vector3D(4, 0, 0), Vector3D(4, 4, 0)});
    const std::vector<Vector3D> three = Vertices(line);
    // Refused: x outside [0, 1], segment 0 or beyond, t outside [0, 1].
    line.insert_vertex(1.5f);
    line.insert_vertex(-0.1f);
    line.insert_vertex(static_cast<unsigned short>(0), 0.5f);
    line.insert_vertex(static_cast<unsigned short>(3), 0.5f);
    line.insert_vertex(static_cast<unsigned short>(1), 1.5f);
    line.delete_vertex(3);
    EXPECT_EQ(Vertices(line), three);

    line.insert_vertex(0.25f); // half way along the first segment
    EXPECT_EQ(Vertices(line), (std::vector<Vector3D>{Vector3D(0, 0, 0), Vector3D(2, 0, 0),
                                                     Vector3D(4, 0, 0), Vector3D(4, 4, 0)}));
    line.delete_vertex(1);
    // On the closing segment of a closed line the vertex goes to the end.
    line.set_closed(1);
    line.insert_vertex(static_cast<unsigned short>(3), 0.5f);
    EXPECT_EQ(Vertices(line), (std::vector<Vector3D>{Vector3D(0, 0, 0), Vector3D(4, 0, 0),
                                                     Vector3D(4, 4, 0), Vector3D(2, 2, 0)}));
    line.set_vertex(Vector3D(1, 1, 0), 3);
    EXPECT_EQ(line.get_vertex(3), Vector3D(1, 1, 0));
    EXPECT_FLOAT_EQ(line.get_total_lenght(), float(8 + std::sqrt(18.0) + std::sqrt(2.0)));

    // Three appended, one inserted, one deleted, closing, one inserted and
    // one moved: a call-back each, with the line.
    EXPECT_EQ(log.lines.size(), 8u);
    for (void* l : log.lines)
        EXPECT_EQ(l, static_cast<void*>(&line));

    // Copying brings the other line's vertices into this line's frame.
    Line moved;
    moved.set_loc_matr(Matrix3D::shift(Vector3D(10, 0, 0)));
    moved = line;
    EXPECT_EQ(moved.get_vertex(0), Vector3D(-10, 0, 0));
    EXPECT_EQ(moved.points_number(), 4);
    EXPECT_LT(Distance(moved.make_global_vector(1), Vector3D(4, 0, 0)), 1e-12);
}

TEST(BrokenLine, HitTestsAndBox)
{
    Projector view;
    view.setProjectorInfo(rendertest::PixelAlignedView(200, 200));
    Line line;
    // A square whose closing segment (3 back to 0) crosses segment 1 near
    // its start.
    Fill(line, {Vector3D(10, 10, -1), Vector3D(100, 10, -1), Vector3D(100, 100, -1),
                Vector3D(10, 12, -1)});
    struct Case
    {
        GPoint mouse;
        int item;
        unsigned short segment;
        unsigned short closedSegment;
    } cases[] = {
        {GPoint(11, 11), 0, 1, 4},  {GPoint(55, 9), -1, 1, 1},    {GPoint(101, 55), -1, 2, 2},
        {GPoint(55, 40), -1, 0, 0}, {GPoint(150, 150), -1, 0, 0}, {GPoint(55, 57), -1, 3, 3},
    };
    for (const Case& c : cases)
    {
        line.set_closed(0);
        EXPECT_EQ(line.in_item(view, c.mouse), c.item) << c.mouse.x << "," << c.mouse.y;
        EXPECT_EQ(line.in_line(view, c.mouse), c.segment) << c.mouse.x << "," << c.mouse.y;
        EXPECT_EQ(line.in(view, c.mouse), c.segment != 0);
        line.set_closed(1);
        EXPECT_EQ(line.in_line(view, c.mouse), c.closedSegment) << c.mouse.x << "," << c.mouse.y;
    }
    // The point of segment 2 under a pixel.
    EXPECT_LT(Distance(line.set_vector(view, 2, GPoint(100, 40)), Vector3D(100, 40, -1)), 1e-6);

    // Flat in z: a unit slab about the plane.
    const GBox box = line.bounding_box();
    EXPECT_EQ(box.getOrigin(), Vector3D(10, 10, -1.5));
    EXPECT_EQ(box.getZ(), Vector3D(0, 0, 1));
    EXPECT_EQ(box.getX(), Vector3D(90, 0, 0));
}

TEST(BrokenLine, DrawsSegmentsAndMarkers)
{
    Line line;
    Fill(line, {Vector3D(10, 10, -1), Vector3D(50, 10, -1), Vector3D(50, 50, -1)});
    LineSegmentRecorder r;
    line.draw(r, RendererType::Wireframe);
    ASSERT_EQ(r.lines.size(), 2u);
    EXPECT_EQ(r.lines[0].first, Vector3D(50, 10, -1)); // segment 2 first
    line.set_closed(1);
    line.set_drawPoints(1);
    r.lines.clear();
    line.draw(r, RendererType::Wireframe);
    EXPECT_EQ(r.lines.size(), 3u + 3 * 4);
    r.lines.clear();
    line.draw(r, RendererType::SoftwareVertex); // not a line renderer type
    EXPECT_TRUE(r.lines.empty());
}

TEST(BrokenLine, RecordsOfEveryVersion)
{
    Line line;
    Fill(line, {Vector3D(0.5, 1, 2), Vector3D(3, 4, 5), Vector3D(-1, 0, 7)});
    line.set_closed(1);
    line.set_label("Ridge");
    const std::string bytes = WriteRecord(line);
    storedfiles::Keep("BrokenLine3D-current.rec", bytes);
    std::unique_ptr<BrokenLine3D> back(ReadRecord<BrokenLine3D>(bytes));
    ASSERT_TRUE(back);
    EXPECT_EQ(Vertices(*back), Vertices(line));
    EXPECT_EQ(back->get_closed(), 1);
    EXPECT_EQ(WriteRecord(*back), bytes);
    back->shut_down();

    struct Case
    {
        int version;
        unsigned char closed, creating;
        unsigned long regime;
        bool colours;
    } cases[] = {{0, 0, 0, 0, true},    {1, 0, 0, 0, true},     {2, 0, 1, 5024, true},
                 {3, 1, 1, 5024, true}, {4, 1, 1, 5024, false}, {5, 1, 1, 5024, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.version);
        Abstract_BrokenLine3D::LineRegime = 0;
        Abstract_BrokenLine3D::CreatingLine = 9;
        Tree<OldLine> old;
        old.version = c.version;
        // From version 5 on the line's point creator refers to the line
        // itself, which a record kept under another class cannot show.
        if (c.version < 5)
            storedfiles::KeepRecord("BrokenLine3D-v" + std::to_string(c.version), "BrokenLine3D",
                                    [&](opstream& os) { old.write(os); });
        std::unique_ptr<BrokenLine3D> read(ReadRecord<BrokenLine3D>(WriteRecord(old)));
        ASSERT_TRUE(read);
        EXPECT_EQ(Vertices(*read), (std::vector<Vector3D>{Vector3D(1, 2, 3), Vector3D(4, 5, 6)}));
        EXPECT_EQ(read->get_closed(), c.closed);
        EXPECT_EQ(Abstract_BrokenLine3D::CreatingLine, c.creating);
        EXPECT_EQ(Abstract_BrokenLine3D::LineRegime, c.regime);
        EXPECT_EQ(read->get_drawPoints(), 1);
        EXPECT_EQ(read->get_drawLine(), 0);
        if (c.colours)
        {
            EXPECT_EQ(read->get_Select_color(), RGB_Color(1, 2, 3));
            EXPECT_EQ(read->get_Normal_color(), RGB_Color(4, 5, 6));
        }
        ASSERT_NE(read->get_cursor_creator(), nullptr);
        EXPECT_EQ(read->get_cursor(), nullptr);
        read->shut_down();
    }
    Abstract_BrokenLine3D::LineRegime = 0;
    Abstract_BrokenLine3D::CreatingLine = 1;

    // Written first through a non-owning pointer, the line's pointer to
    // itself in the creator slot is a claim: a line that would own (and
    // drop) itself is refused, not destroyed while it is read.
    {
        Tree<OldLine> old;
        old.version = 5;
        ompstream os;
        os.writePointer(&old);
        impstream is(os.buffer(), os.length());
        EXPECT_THROW(is.readPointer(), InvalidPStream_Exception);
    }
    Abstract_BrokenLine3D::LineRegime = 0;
    Abstract_BrokenLine3D::CreatingLine = 1;

    // A count beyond the data is refused.
    std::string cut = bytes.substr(0, bytes.size() / 2);
    EXPECT_THROW(ReadRecord<BrokenLine3D>(cut), InvalidPStream_Exception);
}

TEST(BrokenLine, ACursorSlotClaimingAGroupsChildIsRefused)
{
    // The line's cursor slot, which drops what it takes, claims an object
    // the line's group owns already: the record is refused and the child
    // stays with the group (it was destroyed while the group held it).
    Tree<G3D_Group> group;
    auto* line = new OldLine;
    line->version = 5;
    auto* child = new Point3D(Vector3D(1, 2, 3), RGB_Color(1, 2, 3));
    line->cursor = child;
    ASSERT_TRUE(group.insert_before(line, nullptr));
    ASSERT_TRUE(group.insert_before(child, nullptr));
    std::string bytes = WriteRecord(group);
    // The slot's reference to the child, made a claim; the record's check
    // sum made right again.
    const size_t name = bytes.find("Point3D");
    const size_t lineName = bytes.find("OldLine");
    ASSERT_NE(name, std::string::npos);
    ASSERT_NE(lineName, std::string::npos);
    ASSERT_LT(name, lineName);
    const std::string reference = std::string(1, '\xB1') + bytes.substr(name + 7, 4);
    const size_t at = bytes.find(reference, lineName);
    ASSERT_NE(at, std::string::npos);
    bytes[at] = char(0xB5);
    const uint32_t crc = g_mem_CRC32(bytes.data(), bytes.size() - 4);
    for (int k = 0; k < 4; ++k)
        bytes[bytes.size() - 4 + size_t(k)] = char(uint8_t(crc >> (8 * k)));
    impstream is(bytes.data(), long(bytes.size()));
    EXPECT_THROW(is.readPointer(), InvalidPStream_Exception);
}

TEST(BrokenLine, PointCreatorHoldsMeshAndLineWeakly)
{
    auto* line = new BrokenLine3D;
    LinePointCreator creator(nullptr, line);
    EXPECT_EQ(creator.get_line(), line);
    // Inside a line's record it streams with it.
    auto* held = new LinePointCreator(nullptr, line);
    line->set_cursor_creator(held);
    line->insert_last(Vector3D(1, 0, 0));
    std::unique_ptr<BrokenLine3D> back(ReadRecord<BrokenLine3D>(WriteRecord(*line)));
    ASSERT_TRUE(back);
    ASSERT_NE(back->get_cursor_creator(), nullptr);
    EXPECT_EQ(back->get_cursor_creator()->get_line(), back.get());
    back->shut_down();
    line->shut_down();
    delete line;
    EXPECT_EQ(creator.get_line(), nullptr);
}
