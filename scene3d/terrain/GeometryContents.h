// Geometry contents: contents of an area that reshape the heights of the
// mesh under it instead of covering it. Every kind rewrites the nodes in
// the area's bounding rectangle with a value of its own, eased in over a
// transition band along the area's outline: GeometricMethod2 a fractal
// relief, GeometricMethod3 random disturbance.
#pragma once

#include "scene3d/areas/Contents.h"
#include "scene3d/terrain/Fractal.h"

class ParametricMesh;
class ProjectableMesh;

class GeometryContents : public Contents
{
public:
    /// How a node's height h meets the eased value L of the source value V.
    enum Combination : short
    {
        Add = 0,     ///< h + L
        Highest = 1, ///< the larger of h and L
        Blend = 2,   ///< h moves towards V by the inside weight and the blend factor
    };

    GeometryContents() = default;
    GeometryContents(const GeometryContents& other) = default;
    ~GeometryContents() override;

    /// A deep copy through the stream.
    Contents* Clone() override;
    /// Rewrites the heights of a height field (a projectable mesh) inside
    /// the area; nothing here.
    virtual void make_surface(ParametricMesh* mesh, Area* area);

    /// Byte 0.
    void write(opstream& os) override;
    void read(ipstream& is) override;

    G_DECLARE_META()

protected:
    /// The settings every kind has.
    struct Reshaping
    {
        short active = 0;
        float blend = 1.0f;
        short mode = Add;
        float transition = 0.1f;
    };
    /// The shared frame: the area's rectangle of nodes, the eased value of
    /// each node from its 3 × 3 neighbours, combined by the mode.
    void reshape(ProjectableMesh& mesh, Area& area, const Reshaping& how);
    /// Before the nodes: the rectangle's node rows and columns.
    virtual void prepare(int rows, int columns) {}
    /// V at node (i, j) of the rectangle, asked for each inside neighbour.
    virtual float source_value(int i, int j) { return 0; }
    virtual void finish() {}

    void write_reshaping(opstream& os, const Reshaping& how) const;
    void read_reshaping(ipstream& is, Reshaping& how);
};

class GeometricMethod2 : public GeometryContents
{
public:
    /// Inactive, with the process-wide fractal settings.
    GeometricMethod2();
    /// The settings; never the fractal of a running make_surface.
    GeometricMethod2(const GeometricMethod2& other);
    ~GeometricMethod2() override;

    void set_parameters() override {}
    void make_surface(ParametricMesh* mesh, Area* area) override;

    FractData& fractal_data() { return m_fractal; }
    Reshaping& reshaping() { return m_how; }
    /// The side of the fractal over a rectangle: twice the largest power of
    /// two from 2 to 512 below the larger count, 0 when there is none.
    static int FractalSide(int rows, int columns);

    /// Byte 0, the base record, mode, blend, active, transition, then the
    /// fractal settings (the border flags are not stored).
    void write(opstream& os) override;
    void read(ipstream& is) override;

    G_DECLARE_META()

protected:
    void prepare(int rows, int columns) override;
    /// The fractal's height, reads held to its grid, scaled by levels.
    float source_value(int i, int j) override;
    void finish() override;

private:
    FractData m_fractal;
    Reshaping m_how;
    // Made for one make_surface only.
    Fractal* m_relief = nullptr;
};

class GeometricMethod3 : public GeometryContents
{
public:
    GeometricMethod3() = default;
    GeometricMethod3(const GeometricMethod3& other) = default;
    ~GeometricMethod3() override;

    void set_parameters() override {}
    void make_surface(ParametricMesh* mesh, Area* area) override;

    float get_amplitude() const { return m_amplitude; }
    void set_amplitude(float a) { m_amplitude = a; }
    Reshaping& reshaping() { return m_how; }

    /// Byte 0, the base record, amplitude, mode, blend, active, transition.
    void write(opstream& os) override;
    void read(ipstream& is) override;

    G_DECLARE_META()

protected:
    /// A new random number times the amplitude.
    float source_value(int i, int j) override;

private:
    float m_amplitude = 1.0f;
    Reshaping m_how;
};
