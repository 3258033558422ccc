// Geometry contents: contents of an area that reshape the heights of the
// mesh under it instead of covering it. Every kind rewrites the nodes in
// the area's bounding rectangle with a value of its own, eased in over a
// transition band along the area's outline: GeometricMethod2 a fractal
// relief, GeometricMethod3 random disturbance.
//
// `GeometryContents` are contents of an area that reshape a height field: `reshape` eases each
// node's value V in over a transition band along the outline (the smoothing polynomial of the
// inside neighbours' distances) and meets the height by adding, taking the larger, or blending by
// the neighbours' mean weight (so it never passes V). `GeometricMethod2` reads a `Fractal` sized
// twice the largest power of two (2 to 512) below the rectangle's larger count, reads held to its
// grid; `GeometricMethod3` draws `Math::Rand` per inside neighbour; `GeometricMethod1` (the
// profile) raises the picture of its `TexShader` sampled by `PicGeometry`'s shader form, once per
// node. Every kind reports its progress by rows (`ProgressStep` of `gui/GLongTask.h`, at least
// every row, so short areas never divide by zero); the profile and the disturbance show the wait
// cursor (`GWaitCursor`, shown only on the application's thread; status texts go through `MsgBox`,
// which any thread may call).
#pragma once

#include "scene3d/areas/Contents.h"
#include "scene3d/module/Forward.h"
#include "scene3d/terrain/Fractal.h"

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
    /// The progress text (a format of one double, the percentage done)
    /// and the fraction of the rows between its reports.
    virtual const char* progress_text() const { return nullptr; }
    virtual double report_fraction() const { return 0.05; }

    void write_reshaping(opstream& os, const Reshaping& how) const;
    void read_reshaping(ipstream& is, Reshaping& how);
};

class GeometricMethod1 : public GeometryContents
{
public:
    /// Inactive, named "Profiler", over the picture "gmet1.bmp".
    GeometricMethod1();
    /// A deep copy: the settings, the mapping and the picture shader.
    GeometricMethod1(const GeometricMethod1& other);
    GeometricMethod1& operator=(const GeometricMethod1&) = delete;
    ~GeometricMethod1() override;

    void set_parameters() override {}
    /// Inactive, it only says that profiling is done.
    void make_surface(ParametricMesh* mesh, Area* area) override;

    /// The profile's own name (stored as a file name, apart from the
    /// contents' name).
    const char* get_profile_name() const { return m_name; }
    /// Cut to the 31 characters the name holds.
    void set_profile_name(const char* name);
    MappingParameters* get_mapping() const { return m_mapping; }
    TexShader* get_picture() const { return m_picture; }
    /// Owned from then on; null keeps the present one.
    void set_picture(TexShader* picture);
    short get_channel() const { return m_channel; }
    void set_channel(short c) { m_channel = c; }
    short get_node_radius() const { return m_node_radius; }
    void set_node_radius(short r) { m_node_radius = r; }
    short get_sampling_radius() const { return m_sampling_radius; }
    void set_sampling_radius(short r) { m_sampling_radius = r; }
    float get_height_scale() const { return m_height_scale; }
    void set_height_scale(float s) { m_height_scale = s; }
    Reshaping& reshaping() { return m_how; }

    /// Byte 0, the base record, channel, node and picture radii, height
    /// scale, mode, blend, active, transition, the mapping, the name as a
    /// file, the picture shader.
    void write(opstream& os) override;
    /// The name becomes the file part of the path read.
    void read(ipstream& is) override;

    static constexpr size_t kNameSize = 32;

    G_DECLARE_META()

protected:
    void prepare(int rows, int columns) override;
    /// The picture's height at the node, computed once per node.
    float source_value(int i, int j) override;
    const char* progress_text() const override;

private:
    char m_name[kNameSize] = {};
    MappingParameters* m_mapping;
    TexShader* m_picture;
    short m_channel = 0;
    short m_node_radius = 1;
    short m_sampling_radius = 1;
    float m_height_scale = 1.0f;
    Reshaping m_how;
    // Of one make_surface.
    short m_rows = 0, m_columns = 0, m_smallest = 255, m_largest = 0;
    int m_lastI = -1, m_lastJ = -1;
    float m_lastValue = 0;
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
    const char* progress_text() const override;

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
    const char* progress_text() const override;
    double report_fraction() const override { return 0.1; }

private:
    float m_amplitude = 1.0f;
    Reshaping m_how;
};
