// Area editing of meshes: the area map and its markers, one area-edit
// behaviour per object, the behaviour's records of every version, making a
// mesh area-editable, and the lines on meshes that own and outline areas.
#include "scene3d/areas/AreaEditBehaviour.h"

#include "base/GException.h"
#include "base/pstream.h"
#include "gui/pickers/GStandardDialog.h"
#include "image/PixelMap.h"
#include "platform/program/MessageBoxAnswer.h"
#include "platform/program/TestSupport.h"
#include "render/GRenderer.h"
#include "scene3d/areas/AE_MapMarker.h"
#include "scene3d/areas/Area.h"
#include "scene3d/areas/FloraContents.h"
#include "scene3d/lines/GPolyline.h"
#include "scene3d/meshes/BilinearMesh.h"
#include "scene3d/meshes/RenderableTriangle.h"
#include "scene3d/meshes/forests/Forester.h"
#include "scene3d/meshes/shader/AbstractLineOnMesh.h"
#include "scene3d/meshes/shader/MeshAreaBehaviour.h"
#include "scene3d/meshes/shader/MeshShader.h"
#include "scene3d/tests/SceneTestSupport.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

using scenetest::Tree;

namespace
{
/// A renderable object that is not a mesh.
struct Triangle : Tree<RenderableTriangle>
{
    // The corners serve as both points and normals. They are static because the base constructor
    // reads them before any ordinary member of this struct would exist.
    Triangle()
        : Tree<RenderableTriangle>(kCorners, kCorners, nullptr, RGB_Color(0, 0, 0), false, false)
    {
    }
    static inline const Vector3D kCorners[3] = {Vector3D(0, 0, 0), Vector3D(1, 0, 0),
                                                Vector3D(0, 1, 0)};
};

// Calls write directly, so the result holds the object's fields as its own write puts them out.
// Such bytes go back through read on an object that is already built, unlike the records from
// WriteRecord, which are read through a pointer.
std::string AreaEditingBytes(GStreamable& object)
{
    ompstream os;
    object.write(os);
    return std::string(os.buffer(), size_t(os.length()));
}

// Copies the picture row by row, so pixel (x, y) lands at y * width + x. In a map 257 wide, index
// 517 is pixel (3, 2), which helps when a failure message gives just the index.
std::vector<RGB_Color> Pixels(const PixelMap& map)
{
    std::vector<RGB_Color> pixels;
    for (int y = 0; y < map.get_height(); ++y)
        for (int x = 0; x < map.get_width(); ++x)
            pixels.push_back(map.get_pixel(x, y));
    return pixels;
}

bool Same(const RGB_Color& a, const RGB_Color& b)
{
    return a.red == b.red && a.green == b.green && a.blue == b.blue;
}

// Builds an area with a small triangular region and no contents added. Nothing here frees it: the
// callers hand it to a collection or to a line.
Area* NamedArea(const char* name)
{
    auto* region = new Polyangle(RGB_Color(0, 0, 0), 0);
    for (const Vector2D& p : {Vector2D(0.1, 0.1), Vector2D(0.4, 0.1), Vector2D(0.4, 0.4)})
        region->add_point_data(p);
    auto* area = new Area(region);
    area->set_name(name);
    return area;
}

// Walks the owner's behaviour chain. The cast also accepts derived classes, so a MeshAreaBehaviour
// counts as well as a plain AreaEditBehaviour.
int AreaEditBehaviours(GResponder& owner)
{
    int n = 0;
    for (GBehaviour* b = owner.get_behaviours(); b; b = b->get_next())
        n += g_cast<AreaEditBehaviour>(b) != nullptr;
    return n;
}

// Looks at direct children and not at their descendants, and keeps the order of the view list.
// Objects of classes derived from T are included.
template <class T> std::vector<T*> ChildrenOf(G3D_Object& parent)
{
    std::vector<T*> found;
    for (GResponder* c = parent.first(); c; c = c->next_view())
        if (auto* t = g_cast<T>(c))
            found.push_back(t);
    return found;
}
} // namespace

// A red pixel painted at (3, 3) tells a kept map from a rebuilt one: it survives while the map is
// reused and turns back to the ground colour (20, 20, 40) when the map is drawn afresh.
TEST(AreaEditBehaviour, MapIsKeptUntilRebuiltOrRetyped)
{
    Tree<BilinearMesh> mesh(2, 2);
    auto* behaviour = new MeshAreaBehaviour;
    mesh.attach_behaviour(behaviour);
    PixelMap* map = behaviour->get_map(false);
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(map->get_width(), 257);
    EXPECT_TRUE(Same(map->get_pixel(128, 7), RGB_Color(20, 20, 40)));
    map->set_pixel(3, 3, RGB_Color(255, 0, 0));
    EXPECT_EQ(behaviour->get_map(false), map);
    PixelMap* rebuilt = behaviour->get_map(true);
    // Checked through the returned pointer, since a rebuild may hand back another object than the
    // one held in map.
    EXPECT_TRUE(Same(rebuilt->get_pixel(3, 3), RGB_Color(20, 20, 40)));
    rebuilt->set_pixel(3, 3, RGB_Color(255, 0, 0));

    // The same type keeps the map; a new one over a parametric mesh drops it.
    behaviour->set_map_type(AreaEditBehaviour::HeightMap);
    EXPECT_TRUE(Same(behaviour->get_map(false)->get_pixel(3, 3), RGB_Color(255, 0, 0)));
    behaviour->set_map_type(AreaEditBehaviour::GreyMap);
    EXPECT_EQ(behaviour->get_map_type(), AreaEditBehaviour::GreyMap);
    EXPECT_TRUE(Same(behaviour->get_map(false)->get_pixel(3, 3), RGB_Color(20, 20, 40)));

    // Over anything else the type stays.
    Triangle triangle;
    // The triangle is no mesh, so the request for GreyMap is ignored and the type the behaviour
    // was constructed with remains.
    auto* other = new AreaEditBehaviour;
    triangle.attach_behaviour(other);
    other->set_map_type(AreaEditBehaviour::GreyMap);
    EXPECT_EQ(other->get_map_type(), AreaEditBehaviour::HeightMap);
}

TEST(AreaEditBehaviour, MapSavesAndLoadsThroughThePictureDialogs)
{
    // The file chooser answers with the path set here (empty: Cancel) and
    // keeps the titles it was asked with.
    static GFile answer;
    // Static storage lets the replacement function use the answer and the titles without capturing
    // anything.
    static std::vector<std::string> titles;
    struct Chooser
    {
        // Holds the real chooser for the destructor to put back, which also happens when a failed
        // ASSERT leaves the test early.
        decltype(GStandardDialog::ChooseFile) saved = GStandardDialog::ChooseFile;
        Chooser()
        {
            GStandardDialog::ChooseFile = [](const char* title, const char*, bool, GFile& file)
            {
                titles.push_back(title);
                if (answer.is_empty())
                    return false;
                file = answer;
                return true;
            };
        }
        ~Chooser() { GStandardDialog::ChooseFile = saved; }
    } chooser;
    mrvtest::ScratchFolder folder;
    const std::string path = folder.path() + "/map.bmp";

    Tree<BilinearMesh> mesh(2, 2);
    auto* behaviour = new MeshAreaBehaviour;
    mesh.attach_behaviour(behaviour);
    answer = GFile(path.c_str());
    // The chooser would accept a path at this point, so the refusal comes from the missing map and
    // not from a cancelled dialog. No map exists until get_map is first called below.
    EXPECT_FALSE(behaviour->save_area_map()) << "no map, no dialog";
    EXPECT_TRUE(titles.empty());

    behaviour->get_map(false)->set_pixel(5, 6, RGB_Color(250, 10, 20));
    ASSERT_TRUE(behaviour->save_area_map());
    EXPECT_STREQ(behaviour->get_map_file().c_str(), path.c_str());
    // Read from disk into a separate picture, so the check covers the file itself and not the map
    // in memory.
    PixelMap written(path.c_str(), AbstractImage::RGB);
    EXPECT_TRUE(Same(written.get_pixel(5, 6), RGB_Color(250, 10, 20)));

    // Cancel changes nothing; a picture chosen becomes the map.
    PixelMap* before = behaviour->get_map(false);
    // An empty file makes the chooser return false, which stands for Cancel.
    answer = GFile();
    EXPECT_FALSE(behaviour->load_area_map());
    EXPECT_EQ(behaviour->get_map(false), before);
    EXPECT_FALSE(behaviour->save_area_map());
    EXPECT_STREQ(behaviour->get_map_file().c_str(), path.c_str()) << "a cancelled save";

    // The size of 9 x 7 differs from that of a generated map, 257 wide, so the width alone shows
    // that the loaded picture took the map's place and that get_map(false) did not draw a new one
    // over it.
    PixelMap other(9, 7, AbstractImage::RGB);
    other.set_pixel(2, 3, RGB_Color(1, 200, 3));
    const std::string otherPath = folder.path() + "/other.bmp";
    ASSERT_TRUE(other.save(otherPath.c_str()));
    answer = GFile(otherPath.c_str());
    ASSERT_TRUE(behaviour->load_area_map());
    PixelMap* loaded = behaviour->get_map(false);
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->get_width(), 9);
    EXPECT_TRUE(Same(loaded->get_pixel(2, 3), RGB_Color(1, 200, 3)));
    EXPECT_STREQ(behaviour->get_map_file().c_str(), otherPath.c_str());

    // A file no reader takes is refused (the failure is shown) and keeps
    // the map.
    const std::string junk = folder.path() + "/junk.bmp";
    mrvtest::WriteText(junk, "not a picture");
    answer = GFile(junk.c_str());
    {
        // Answers the message box that reports the failure; the scope ends right after the load so
        // that the answer applies to nothing else.
        mrvtest::MessageBoxAnswer boxes(IDOK);
        EXPECT_FALSE(behaviour->load_area_map());
    }
    EXPECT_EQ(behaviour->get_map(false), loaded);
    // Five dialogs in call order: the save, the cancelled load, the cancelled save, the accepted
    // load and the junk file. The very first save is absent because it had no map and so did not
    // ask.
    const std::vector<std::string> expected = {"Save area map", "Load area map", "Save area map",
                                               "Load area map", "Load area map"};
    EXPECT_EQ(titles, expected);
}

// Marking flips bits in the map's own pixels, so drawing the same crosses again takes them away.
// The copy made beforehand is needed because the map changes in place.
TEST(AE_MapMarker, MarkersDrawnTwiceLeaveTheMapAsItWas)
{
    AreaEditBehaviour behaviour;
    PixelMap* map = behaviour.get_map(false);
    const std::vector<RGB_Color> before = Pixels(*map);
    // The first point lies well inside the map and shows a whole cross. The second is one pixel
    // from the left edge, so its left arm would run to x = -3.
    behaviour.get_marker()->mark_map({GPoint(100, 50), GPoint(1, 255)});

    // The cross at (100, 50), written out: the point, the diagonal
    // neighbours and four pixels each way.
    std::set<std::pair<int, int>> cross = {{100, 50}, {99, 49}, {101, 49}, {99, 51}, {101, 51}};
    for (int k = 1; k <= 4; ++k)
        for (auto p : {std::make_pair(100 - k, 50), std::make_pair(100 + k, 50),
                       std::make_pair(100, 50 - k), std::make_pair(100, 50 + k)})
            cross.insert(p);
    // Five pixels for the centre and its diagonal neighbours, plus four arms of four pixels: 5 +
    // 16 = 21.
    ASSERT_EQ(cross.size(), 21u);
    // Red is untouched, while green and blue have bit 128 flipped: (20, 20, 40) becomes (20, 148,
    // 168). Flipping the same bit again gives the old values back.
    const RGB_Color marked(20, 20 ^ 128, 40 ^ 128);
    int changedNearFirst = 0;
    // The window covers x from 90 to 109 and y from 40 to 59. The cross reaches from 96 to 104 and
    // from 46 to 54, so a margin of unmarked pixels is checked around it too.
    for (int y = 40; y < 60; ++y)
        for (int x = 90; x < 110; ++x)
        {
            const bool in = cross.count({x, y}) > 0;
            EXPECT_TRUE(Same(map->get_pixel(x, y), in ? marked : RGB_Color(20, 20, 40)))
                << x << ", " << y;
            changedNearFirst += in;
        }
    EXPECT_EQ(changedNearFirst, 21);
    // The second cross is cut at the map's edges.
    EXPECT_TRUE(Same(map->get_pixel(0, 254), marked));

    // Takes no points, so the marker has to remember those given to mark_map.
    behaviour.get_marker()->restore_map();
    const std::vector<RGB_Color> after = Pixels(*map);
    ASSERT_EQ(after.size(), before.size());
    for (size_t i = 0; i < after.size(); ++i)
        ASSERT_TRUE(Same(after[i], before[i])) << "pixel " << i;
}

// The two behaviours differ in class, which shows that the replacement goes by the shared base
// class and not by an exact match of type.
TEST(AreaEditBehaviour, ASecondBehaviourReplacesTheFirst)
{
    Tree<BilinearMesh> mesh(2, 2);
    mesh.attach_behaviour(new AreaEditBehaviour);
    auto* second = new MeshAreaBehaviour;
    mesh.attach_behaviour(second);
    EXPECT_EQ(AreaEditBehaviours(mesh), 1);
    EXPECT_EQ(AreaEditBehaviour::Of(&mesh), second);
}

// Covers a round trip of the current format and then hand-written older ones. The older layouts
// are spelled out here on purpose: they must stay as they are when write changes, since stored
// records do not change with it.
TEST(AreaEditBehaviour, RecordsOfEveryVersion)
{
    Tree<BilinearMesh> mesh(2, 2);
    // The flag 0 differs from the 1 a default MeshAreaBehaviour starts with, so finding 0 after
    // the read proves that it came from the record.
    auto* behaviour = new MeshAreaBehaviour(new AreaCollection, 0);
    mesh.attach_behaviour(behaviour);
    behaviour->get_areas()->insert_area(NamedArea("ridge"));
    behaviour->set_mesh_invisible(true);
    const std::string bytes = AreaEditingBytes(*behaviour);
    {
        MeshAreaBehaviour back;
        impstream in(bytes.data(), long(bytes.size()));
        back.read(in);
        EXPECT_EQ(back.get_construct_flag(), 0);
        EXPECT_TRUE(back.get_mesh_invisible());
        ASSERT_EQ(back.get_areas()->getCount(), 1);
        EXPECT_STREQ(back.get_areas()->area_at(0)->get_name().c_str(), "ridge");
        // Writing the copy again and comparing bytes also covers the fields that have no
        // expectation of their own.
        EXPECT_EQ(AreaEditingBytes(back), bytes);
    }

    // Older records, written field by field.
    auto older = [](uint8_t version, unsigned char mapType)
    {
        ompstream os;
        os.writeByte(version);
        // The qualified call writes just the base class part, without the fields and version byte
        // that the derived write would add.
        AreaEditBehaviour().GBehaviour::write(os);
        AreaCollection areas;
        areas.insert_area(NamedArea("first"));
        areas.insert_area(NamedArea("second"));
        os.writeStreamablePointer(&areas, false);
        AreaCollection obsolete;
        if (version <= 7)
            os.writeStreamablePointer(&obsolete, false);
        os.writeStreamablePointer(nullptr, false); // the previewer
        // A value other than the default, so that the checks can tell a flag that was read from
        // one left alone.
        os.writeByte(5);                           // the construct flag
        if (version == 4)
            os.writeStreamablePointer(&obsolete, false);
        else
        {
            os.writeByte(mapType);
            os << GFile("");
        }
        return std::string(os.buffer(), size_t(os.length()));
    };
    {
        SCOPED_TRACE("version 4 drops an object and has no map");
        AreaEditBehaviour back;
        const std::string v4 = older(4, 0);
        impstream in(v4.data(), long(v4.size()));
        back.read(in);
        EXPECT_EQ(back.get_construct_flag(), 5);
        EXPECT_EQ(back.get_map_type(), AreaEditBehaviour::HeightMap);
        EXPECT_TRUE(back.get_map_file().isEmpty());
        EXPECT_EQ(back.get_areas()->getCount(), 2);
        // The stream must stand exactly at the end. A dropped object that was not consumed would
        // leave bytes over and shift whatever follows in a larger record.
        EXPECT_EQ(in.tellg(), long(v4.size()));
    }
    {
        SCOPED_TRACE("version 9 numbers the areas");
        AreaEditBehaviour back;
        const std::string v9 = older(9, 0);
        impstream in(v9.data(), long(v9.size()));
        back.read(in);
        ASSERT_EQ(back.get_areas()->getCount(), 2);
        // The prefix is the area's index in the collection, so "first" at index 0 becomes
        // "0)first". The current format, checked above with "ridge", adds no such prefix.
        EXPECT_STREQ(back.get_areas()->area_at(0)->get_own_name().c_str(), "0)first");
        EXPECT_STREQ(back.get_areas()->area_at(1)->get_own_name().c_str(), "1)second");
    }
    {
        SCOPED_TRACE("an unknown map type is refused and changes nothing");
        MeshAreaBehaviour back;
        // The bad type 7 comes after the areas and the flag in the stream. For the object to keep
        // 0 areas and flag 1, read must hold back what it has already taken until the type has
        // been checked.
        const std::string bad = older(9, 7);
        impstream in(bad.data(), long(bad.size()));
        EXPECT_THROW(back.read(in), InvalidPStream_Exception);
        EXPECT_EQ(back.get_areas()->getCount(), 0);
        EXPECT_EQ(back.get_construct_flag(), 1);
    }
}

// Checks the whole structure one conversion builds: the area shader, the behaviour, one full area
// with its material, a forester and the boundary line, together with the links between them.
TEST(MeshAreaHooks, ConvertingAMeshBuildsItsAreaTree)
{
    Tree<BilinearMesh> mesh(2, 2);
    // The mesh gets a shader of its own first, so that the test can follow it: after the
    // conversion the same object must be the material of the new area's contents.
    auto* ground = new Shader(Shader::MaterialShader, "ground");
    mesh.new_shaders(ground, true);
    AreaEditBehaviour::convert_into_areaeditable(&mesh);

    MeshShader* shader = MeshShader::Of(&mesh);
    ASSERT_NE(shader, nullptr);
    EXPECT_STREQ(shader->get_label().c_str(), "Area Editor");
    auto* behaviour = g_cast<MeshAreaBehaviour>(AreaEditBehaviour::Of(&mesh));
    ASSERT_NE(behaviour, nullptr);
    EXPECT_EQ(shader->get_area_edit_behaviour(), behaviour);
    ASSERT_EQ(behaviour->get_areas()->getCount(), 1);
    Area* area = behaviour->get_areas()->area_at(0);
    EXPECT_STREQ(area->get_own_name().c_str(), "Area1");
    ASSERT_NE(area->get_region(), nullptr);
    EXPECT_TRUE(area->get_region()->is_full());
    ASSERT_EQ(area->get_contents_count(), 1);
    auto* contents = g_cast<FloraContents>(area->get_contents(0));
    ASSERT_NE(contents, nullptr);
    EXPECT_STREQ(contents->get_name().c_str(), "Material");
    EXPECT_EQ(contents->get_material(), ground);
    EXPECT_EQ(ChildrenOf<Forester>(mesh).size(), 1u);
    const std::vector<AbstractLineOnMesh*> lines = ChildrenOf<AbstractLineOnMesh>(mesh);
    ASSERT_EQ(lines.size(), 1u);
    // The link between area and line has to hold from both ends, since the line finds its area
    // through one and the area its outline through the other.
    EXPECT_EQ(lines[0]->get_area(), area);
    EXPECT_EQ(area->get_area_boundary(), lines[0]);
    EXPECT_EQ(lines[0]->get_mesh(), &mesh);
    EXPECT_EQ(lines[0]->get_behaviour(), behaviour);
    EXPECT_STREQ(lines[0]->get_label(), area->get_name().c_str());

    // Again, or on an object that is not a mesh: nothing changes.
    AreaEditBehaviour::convert_into_areaeditable(&mesh);
    // A second conversion must find the existing behaviour and stop. Otherwise the area shader
    // would itself be wrapped as a material and a second area and line would appear.
    EXPECT_EQ(behaviour->get_areas()->getCount(), 1);
    EXPECT_EQ(ChildrenOf<AbstractLineOnMesh>(mesh).size(), 1u);
    EXPECT_EQ(MeshShader::Of(&mesh), shader);
    Triangle triangle;
    AreaEditBehaviour::convert_into_areaeditable(&triangle);
    EXPECT_EQ(AreaEditBehaviour::Of(&triangle), nullptr);
    EXPECT_EQ(triangle.get_shaders(), nullptr);
}

// Makes an old record out of a new one by changing its version byte, then checks that reading it
// runs the same conversion as the test above.
TEST(MeshAreaHooks, AnOldBilinearMeshRecordConvertsOnReading)
{
    Tree<BilinearMesh> mesh(2, 3);
    std::string bytes = AreaEditingBytes(mesh);
    // The version byte stands before the counts and the 2 x 3 points.
    bytes[bytes.size() - (9 + 6 * 24)] = 0;
    // Built through the streaming constructor, leaving its contents to the read that follows.
    Tree<BilinearMesh> old(G3D_Object::streamableInit);
    impstream in(bytes.data(), long(bytes.size()));
    old.read(in);
    EXPECT_NE(MeshShader::Of(&old), nullptr);
    ASSERT_NE(AreaEditBehaviour::Of(&old), nullptr);
    EXPECT_EQ(AreaEditBehaviour::Of(&old)->get_areas()->getCount(), 1);
    EXPECT_EQ(ChildrenOf<AbstractLineOnMesh>(old).size(), 1u);
}

// The line stands for its area: hiding either one carries over to the other, and deleting the line
// deletes the area.
TEST(AbstractLineOnMesh, TheLineHidesAndDeletesItsArea)
{
    Tree<G3D_Object> scene;
    auto* mesh = new BilinearMesh(2, 2);
    scene.insert(mesh);
    AreaEditBehaviour::convert_into_areaeditable(mesh);
    AreaCollection* areas = AreaEditBehaviour::Of(mesh)->get_areas();
    Area* area = areas->area_at(0);
    AbstractLineOnMesh* line = ChildrenOf<AbstractLineOnMesh>(*mesh)[0];

    line->hide();
    EXPECT_TRUE(area->get_hidden_state());
    // This goes the other way round: showing the area must bring back the line.
    area->set_hidden(false);
    EXPECT_TRUE(line->is_shown());

    // Deleting the line takes its area out of the collection and deletes it.
    GPointer watch(area);
    // The line leaves its parent first, then shuts down and is freed last, so the mesh keeps no
    // child that no longer exists.
    mesh->remove(line);
    line->shut_down();
    delete line;
    EXPECT_EQ(areas->getCount(), 0);
    EXPECT_FALSE(watch);
}

namespace
{
/// An area-edit behaviour whose record never reads: the record of a line
/// that points at one breaks off after the line's area, as a damaged
/// record does.
class UnreadableAreaBehaviour : public MeshAreaBehaviour
{
public:
    // Throws before taking a byte. Writing is inherited unchanged, so a mesh that refers to this
    // class can be saved normally and breaks off just on reading.
    void read(ipstream&) override { throw InvalidPStream_Exception(); }
    G_DECLARE_META()
};
} // namespace
G_IMPLEMENT_META(UnreadableAreaBehaviour, MeshAreaBehaviour, nullptr)

TEST(AbstractLineOnMesh, AMeshWhoseLineCannotGiveItsAreaBackIsRefused)
{
    // The mesh's collection holds the area; its line points at a behaviour
    // whose record breaks off, at none, or at one that does not hold it.
    enum Pointee
    {
        BreaksOff,
        Nothing,
        AnotherBehaviour,
    };
    for (Pointee pointee : {BreaksOff, Nothing, AnotherBehaviour})
    {
        SCOPED_TRACE(pointee);
        // Lives outside the block so that the record can be read after the mesh that wrote it is
        // gone.
        std::string bytes;
        {
            Tree<BilinearMesh> mesh(2, 2);
            AreaEditBehaviour::convert_into_areaeditable(&mesh);
            AbstractLineOnMesh* line = ChildrenOf<AbstractLineOnMesh>(mesh)[0];
            Tree<UnreadableAreaBehaviour> unreadable;
            Tree<MeshAreaBehaviour> another;
            // The other behaviour is a valid one, but its collection is empty and so does not hold
            // the line's area.
            const std::map<Pointee, AreaEditBehaviour*> behaviours = {
                {BreaksOff, &unreadable}, {Nothing, nullptr}, {AnotherBehaviour, &another}};
            line->set_behaviour(behaviours.at(pointee));
            bytes = scenetest::WriteRecord(mesh);
            // Puts the right behaviour back before the block ends. Locals are destroyed in reverse
            // order, so the two substitutes go before the mesh, and its line would be left
            // pointing at a destroyed object.
            line->set_behaviour(AreaEditBehaviour::Of(&mesh));
        }
        impstream is(bytes.data(), long(bytes.size()));
        // The exception has to come out of reading the mesh as a whole: one line without its area
        // refuses the entire record instead of giving a mesh with a broken line.
        EXPECT_THROW(is.readPointer(), InvalidPStream_Exception);
    }
}

// Here the line has a usable behaviour but its area is in no collection. Reading mends this by
// adding the area to the collection of that behaviour, in contrast to the refusals in the test
// before.
TEST(AbstractLineOnMesh, AnAreaNoCollectionHoldsGoesToTheLinesBehaviour)
{
    std::string bytes;
    {
        Tree<BilinearMesh> mesh(2, 2);
        auto* behaviour = new MeshAreaBehaviour;
        mesh.attach_behaviour(behaviour);
        auto* line = new AbstractLineOnMesh;
        line->set_mesh(&mesh);
        line->set_behaviour(behaviour);
        // The area goes to the line alone and is not inserted into the behaviour's collection,
        // which stays empty when the record is written.
        line->set_area(NamedArea("alone"));
        mesh.insert(line);
        bytes = scenetest::WriteRecord(mesh);
    }
    auto* mesh = scenetest::ReadRecord<BilinearMesh>(bytes);
    ASSERT_NE(mesh, nullptr);
    AreaCollection* areas = AreaEditBehaviour::Of(mesh)->get_areas();
    // The single entry must be the very object the line holds, not a copy, which the next two
    // checks confirm in both directions.
    ASSERT_EQ(areas->getCount(), 1);
    AbstractLineOnMesh* line = ChildrenOf<AbstractLineOnMesh>(*mesh)[0];
    EXPECT_EQ(line->get_area(), areas->area_at(0));
    EXPECT_EQ(areas->area_at(0)->get_area_boundary(), line);
    EXPECT_EQ(line->get_behaviour(), AreaEditBehaviour::Of(mesh));
    // The mesh came out of the stream and belongs to no parent, so the test has to dispose of it.
    GStreamable::destroy(mesh);
}

TEST(AbstractLineOnMesh, ALineOffItsMeshDrawsNothing)
{
    struct CountingGarden : GardenerContents
    {
        // Counts through a reference to the test's variable, so the number can be read without
        // touching the contents. The variable must outlive them, hence its declaration ahead of
        // the scene and the mesh.
        explicit CountingGarden(int& n) : drawn(n) {}
        void draw_garden(GRenderer&, RendererType, RenderableMesh*, Area*) override { ++drawn; }
        int& drawn;
    };
    int drawn = 0;
    Tree<G3D_Object> scene;
    auto* mesh = new BilinearMesh(2, 2);
    scene.insert(mesh);
    AreaEditBehaviour::convert_into_areaeditable(mesh);
    Area* area = AreaEditBehaviour::Of(mesh)->get_areas()->area_at(0);
    area->add_contents(new CountingGarden(drawn));
    AbstractLineOnMesh* line = ChildrenOf<AbstractLineOnMesh>(*mesh)[0];
    GRenderer renderer;
    line->draw(renderer, RendererType::SoftwareVertex);
    // Drawing the line is what draws the garden contents of its area, so one call gives one count.
    EXPECT_EQ(drawn, 1);
    // The line is still a child of the mesh, but the mesh has left the scene. The second draw must
    // therefore add nothing and the count stays at 1.
    scene.remove(mesh);
    line->draw(renderer, RendererType::SoftwareVertex);
    EXPECT_EQ(drawn, 1);
    // Once removed, the mesh is no longer the scene's to free, so it is shut down and deleted by
    // hand, in that order.
    mesh->shut_down();
    delete mesh;
}
