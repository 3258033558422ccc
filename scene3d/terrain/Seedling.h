// Seedlings: the instances a seeding pass scatters over an area of a mesh,
// each a point of the area settled on the mesh surface; generators hand
// them out one after another for one pass. A garden keeps the seedlings of
// the last pass of its gardener contents, in the order they were taken.
#pragma once

#include "base/GObject.h"
#include "math/Vector2D.h"
#include "math/Vector3D.h"
#include "scene3d/module/Forward.h"
#include "scene3d/viewbase/RendererType.h"

#include <memory>
#include <vector>

class GBox;
class GRenderer;
class Matrix3D;

class Seedling
{
public:
    Seedling() = default;
    explicit Seedling(GardenerContents* contents) : m_contents(contents) {}
    Seedling(const Seedling&) = delete;
    Seedling& operator=(const Seedling&) = delete;
    virtual ~Seedling();

    /// Keeps the mesh; on a mesh, keeps the point and puts the root on the
    /// surface there. A null mesh leaves root and point as they were.
    virtual void settle(RenderableMesh* mesh, const Vector2D& point);
    virtual Vector2D getPoint() { return m_point; }
    virtual Vector3D getRoot() { return m_root; }
    /// Moves the root (placers that stand an object above it).
    void set_root(const Vector3D& root) { m_root = root; }
    /// The contents' wireframe height.
    virtual double getHeight();
    /// Boxes and wire frames: a line from the root up by the height.
    virtual void draw(GRenderer& renderer, RendererType type);
    virtual void gl_draw(GRenderer&) {}
    /// A thin box from the root up by the height.
    virtual GBox bounding_box(G3D_Object* object, const Matrix3D& matrix);
    virtual unsigned char check_conditions() { return 1; }
    virtual const char* type_name() const { return "Seedling"; }

    int get_index() const { return m_index; }
    void set_index(int index) { m_index = index; }
    GardenerContents* get_contents() const { return m_contents; }
    RenderableMesh* get_mesh() const { return m_mesh; }

protected:
    Vector3D m_root;
    int m_index = 0;
    GardenerContents* m_contents = nullptr;
    RenderableMesh* m_mesh = nullptr;
    Vector2D m_point;
};

/// Hands out the seedlings of one pass; the base makes plain ones.
class SeedlingGenerator
{
public:
    SeedlingGenerator() = default;
    explicit SeedlingGenerator(GardenerContents* contents) : m_contents(contents) {}
    SeedlingGenerator(const SeedlingGenerator&) = delete;
    SeedlingGenerator& operator=(const SeedlingGenerator&) = delete;
    virtual ~SeedlingGenerator();

    virtual void reset() {}
    /// A new seedling (the caller owns it) made at the present state.
    virtual Seedling* current();
    virtual void do_next() {}

    void setContents(GardenerContents* contents) { m_contents = contents; }
    GardenerContents* getContents() const { return m_contents; }
    Seedling* get_next()
    {
        do_next();
        return current();
    }

protected:
    GardenerContents* m_contents = nullptr;
};

/// The seedlings of one seeding pass on one mesh, owned, in the order the
/// pass took them. Not changed once the pass that made it has ended, so
/// that any number of threads may draw it.
class Garden
{
public:
    Garden(RenderableMesh* mesh, GardenerContents* contents);
    Garden(const Garden&) = delete;
    Garden& operator=(const Garden&) = delete;
    /// "Destroy garden ..." on the information line while the seedlings go.
    ~Garden();

    void set_mesh(RenderableMesh* mesh);
    /// Null once the mesh is destroyed.
    RenderableMesh* get_mesh() const;
    int get_seedlings_count() const { return int(m_seedlings.size()); }
    Seedling& get_seedling(int i) const { return *m_seedlings[size_t(i)]; }
    /// Takes the seedling; its index becomes the count before it.
    void insertSeedling(Seedling* seedling);
    /// The seedlings from the last to the first, with progress.
    void gl_draw(GRenderer& renderer);
    /// The seedlings from the last to the first; nothing in a shadow pass
    /// without cast shadow or in reflections without them.
    void draw(GRenderer& renderer, RendererType type);

private:
    /// False (and the seedlings dropped) once the contents is gone.
    bool contents_alive();

    GPointer m_mesh;
    GPointer m_contents;
    std::vector<std::unique_ptr<Seedling>> m_seedlings;
};
