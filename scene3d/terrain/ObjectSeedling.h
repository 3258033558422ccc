// Seedlings of object sets: each shows one sample object of its set,
// scaled, lifted and turned by values drawn from the generator's streams.
//
// An `ObjectSeedling` draws the one shared sample of the object cache under its own matrix
// (`makeLocMatr`: the mesh's global matrix for the line types and OpenGL or a mesh with a parent,
// times the placement, the mesh's turn and scale undone about the seedling with the absolute-scale
// switch, lifted by the offset); nothing when the sample is missing or its box is out of sight;
// plants as boxes in skeletons; wire frames as skeletons unless the contents' wire mode is on;
// children of the sample first, last first (`DrawInstance`, `GlDrawInstance`).
//
// With flip boards (the set's switch, or its switches while reflections or shadow maps are
// rendered) the seedling draws a board of the sample instead: the set's flip-board cache
// (`flip_board_for`, `find_flip_board`, under the set's flip-board lock) keeps one board per sample
// place made by a software drawing (`CreateMapOnSample`, which pictures the shared sample without
// moving it) until the drawing ends (view-port reason 2); boards of the line types serve their one
// drawing; the OpenGL preview only draws boards a software drawing made. Rendering threads only
// read the sample and the boards.
//
// A baking pass (the set's persistent-objects request, served by the next seeding) turns each
// seedling into a clone of its sample labelled "(auto) " and its own label, with state bit 0x800,
// at the seedling's matrix, handed to the renderer when it is an `ObjectCollector`
// (`scene3d/ObjectCollector.h`, the scene model's interface that the document room's
// `UnloadObjectsRenderer` implements, so the terrain needs no higher room).
#pragma once

#include "base/GObjectPlace.h"
#include "math/Random.h"
#include "scene3d/module/Forward.h"
#include "scene3d/terrain/Seedling.h"

class Matrix3D;
class ipstream;
class opstream;

/// Which sample a seedling shows and how it varies it.
class ObjectSeedlingData
{
public:
    ObjectSeedlingData() = default;
    ObjectSeedlingData(const ObjectSeedlingData&) = delete;
    ObjectSeedlingData& operator=(const ObjectSeedlingData&) = delete;

    void setDefault();
    /// Copies the place (the contents is not used).
    void setLocation(const GObjectPlace& place, GardenerContents* contents);
    /// Version 1: the sample index, the place, the seven floats.
    void save(opstream& os);
    /// Versions 0 (a file path) and 1. The scales and the offset are
    /// multiplied by the input scale, the dimensionless scales too: stored
    /// files rely on it.
    void load(ipstream& is);

    int32_t sample = 0;
    GObjectPlace location;
    float scaleX = 1, scaleY = 1, scaleZ = 1;
    float offset = 0;
    float angleX = 0, angleY = 0, angleZ = 0;
    unsigned char makePersistent = 0;
};

class ObjectSeedling : public Seedling
{
public:
    /// Default data, not of an object set.
    ObjectSeedling();
    /// Takes the data.
    ObjectSeedling(GardenerContents* contents, ObjectSeedlingData* data);
    ~ObjectSeedling() override;

    /// 1 without an object set, else the sample's height times scale z.
    double getHeight() override;
    GBox bounding_box(G3D_Object* object, const Matrix3D& matrix) override;
    /// Off roads (unless roads are allowed), inside the placing
    /// conditions and the distribution conditions.
    unsigned char check_conditions() override;
    const char* type_name() const override { return "ObjectSeedling"; }

    /// Scale, then the x, y and z turns, then the move to the root.
    virtual Matrix3D placement_matrix();
    /// The matrix the sample is drawn under: the mesh's placement times
    /// the seedling's, upright and at its size with the absolute scale,
    /// lifted by the offset.
    virtual Matrix3D makeLocMatr(GRenderer& renderer, RendererType type);
    virtual void prepareObject(G3D_Object*) {}
    virtual void afterObjectDraw(G3D_Object*) {}

    /// The shared sample under the seedling's matrix: nothing when it is
    /// missing or out of sight; plants as boxes in skeletons; a flip board
    /// in its place when the set asks for one.
    void draw(GRenderer& renderer, RendererType type) override;
    /// The OpenGL preview of the shared sample, or of its flip board when
    /// one was made by a software drawing.
    void gl_draw(GRenderer& renderer) override;
    /// The set's switch, or its switches for reflections and shadow maps
    /// while those are rendered.
    bool use_flipboards(GRenderer& renderer, RendererType type);
    /// A board of the sample under the set's lock, kept in its cache from
    /// type 3 on.
    FlipBoard* makeFlipBoard(G3D_Object* sample, RendererType type);
    /// Stretches the matrix so that the board takes the sample's
    /// proportions about the seedling's position.
    void rescaleFlipBoard(G3D_Object* board, bool made, Matrix3D& matrix);

    /// A clone of the object labelled "(auto) " and its own label, with
    /// state bit 0x800 on; the caller owns it.
    virtual G3D_Object* insert_persistent_object(G3D_Object* object);

    /// The object's children (last first) under the matrix times theirs,
    /// then the object under the matrix.
    static void DrawInstance(GRenderer& renderer, G3D_Object* object, const Matrix3D& matrix,
                             RendererType type);
    static void GlDrawInstance(GRenderer& renderer, G3D_Object* object, const Matrix3D& matrix);

    const ObjectSeedlingData& data() const { return *m_data; }
    /// For placers that scale or lift the drawn object.
    ObjectSeedlingData& data() { return *m_data; }
    bool of_object_set() const { return m_ofObjectSet; }

    /// The process-wide cache of sample objects.
    static ObjectCache& Cache;

protected:
    /// Kinds of seedling tell whether their contents is of their kind.
    void set_of_object_set(bool on) { m_ofObjectSet = on; }

private:
    bool m_ofObjectSet;
    std::unique_ptr<ObjectSeedlingData> m_data;
};

/// Hands out the object seedlings of one pass over an object set.
class ObjectSeedlingGenerator : public SeedlingGenerator
{
public:
    /// Every stream seeded with the default seed; plain seedlings.
    ObjectSeedlingGenerator();
    /// Streams seeded with their multiples of the default seed. A contents
    /// that is no object set is reported and gets plain seedlings.
    explicit ObjectSeedlingGenerator(GardenerContents* contents);

    void reset() override;
    Seedling* current() override;
    /// Advances all eight streams.
    void do_next() override;
    /// The variation at the present state of the streams.
    virtual ObjectSeedlingData* makeObjectData();

    /// min + the stream's present value times (max - min).
    static double randomValue(double min, double max, const RangeRandom& stream);

protected:
    bool of_object_set() const { return m_ofObjectSet; }
    /// Sets with a sample of their own choose among n samples (1: always
    /// the first, whatever the set's registered places).
    void set_sample_count(int32_t n) { m_samples = n; }

private:
    bool m_ofObjectSet = false;
    int32_t m_samples = 0;
    LocationsList* m_locations = nullptr;
    Random_Long m_chooser;
    RangeRandom m_length, m_width, m_height, m_offset, m_angleX, m_angleY, m_angleZ;
    unsigned char m_makePersistent = 0;
};
