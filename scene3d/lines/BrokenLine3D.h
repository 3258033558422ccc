// BrokenLine3D: the line of straight segments; each vertex record is a
// Vector3D of its own.
#pragma once

#include "scene3d/lines/Abstract_BrokenLine3D.h"

class BrokenLine3D : public Abstract_BrokenLine3D
{
public:
    BrokenLine3D(unsigned char creating = 0, const RGB_Color& normal = RGB_Color(0, 255, 0),
                 const RGB_Color& select = RGB_Color(255, 255, 0),
                 unsigned char start_creation = 0);
    BrokenLine3D(const Vector3D& creation_point, unsigned char creating, const RGB_Color& normal,
                 const RGB_Color& select);
    explicit BrokenLine3D(StreamableInit init);
    ~BrokenLine3D() override;
    /// Takes the other line's vertices, brought into this line's frame.
    BrokenLine3D& operator=(const BrokenLine3D& other);

    using Abstract_BrokenLine3D::insert_vertex;
    using Abstract_BrokenLine3D::interpolation;
    Vector3D get_vertex(unsigned short i) override;
    void set_vertex(const Vector3D& v, unsigned short i) override;
    void* create_item(const Vector3D& v) override;
    /// Only for 1 <= segment <= segment_number() and t in [0, 1]; on the
    /// closing segment the vertex goes to the end.
    void insert_vertex(unsigned short segment, float t) override;
    /// The straight distance between the segment's ends.
    double calculate_segment_length(unsigned short segment) override;
    Vector3D interpolation(unsigned short segment, float t) override;
    /// Through the ends' pixels on the view plane; not clamped.
    Vector3D set_vector(const Projector& projector, unsigned short segment,
                        const GPoint& pixel) override;

    /// Byte 0, then the line's record.
    void write(opstream& os) override;
    void read(ipstream& is) override;

    G_DECLARE_META()

protected:
    void write_item(opstream& os, void* record) override;
    void* read_item(ipstream& is) override;
};
