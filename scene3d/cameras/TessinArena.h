// Arenas: discs on the ground under a vista point, with a ring of view
// positions around them and an image that the vista-point database lists.
// An arena builds a fan-shaped skeleton line over its disc and moves itself
// onto the scene's meshes.
//
// A `TessinArena` is a disc under a vista point with a ring of view positions and an image name; it
// makes a fan-shaped skeleton line of 36 wedges (`make_skeleton_lines`, replacing the one before
// and condemning it when the arena goes; a copy starts without one), moves onto the meshes below it
// and keeps a record of version 0 (the skeleton a weak pointer).
#pragma once

#include "base/GFile.h"
#include "scene3d/G3D_Object.h"
#include "scene3d/module/Forward.h"

#include <cstdint>
#include <iosfwd>

class GRenderer;

/// A name as the vista-point database writes it: the characters that would
/// break its line (CR, LF) become spaces; null is empty.
GString TessinDatabaseText(const char* text);

class TessinArena : public G3D_Object
{
public:
    static constexpr uint8_t kVersion = 0;
    /// The commands an arena answers (event type evCommand).
    enum Command : unsigned long
    {
        MakeSkeletonCommand = 19950,
        PutOnGroundCommand = 19951,
        EditParametersCommand = 19952,
        // Answered and cleared, doing nothing.
        ReservedCommand1 = 19953,
        ReservedCommand2 = 19956,
        ReservedCommand3 = 19980,
    };
    /// The fan of the skeleton: so many wedges round the disc.
    static constexpr int kSkeletonWedges = 36;

    TessinArena();
    /// Copies every field but the skeleton line, which stays the original's:
    /// destroying either arena never condemns the other's line.
    TessinArena(const TessinArena& other);
    TessinArena& operator=(const TessinArena&) = delete;
    /// Condemns the skeleton line when it still exists.
    ~TessinArena() override;

    void default_init();

    double get_diameter() const { return m_diameter; }
    void set_diameter(double d) { m_diameter = d; }
    int32_t get_view_count() const { return m_view_count; }
    const GFile& get_image_file() const { return m_image_file; }
    void set_image_file(const GFile& f) { m_image_file = f; }
    double get_camera_angle() const { return m_camera_angle; }
    double get_camera_distance() const { return m_camera_distance; }
    double get_target_height() const { return m_target_height; }
    double get_focus_height() const { return m_focus_height; }
    double get_focus_radius() const { return m_focus_radius; }
    double get_view_angle() const { return m_view_angle; }
    /// The skeleton line, null when there is none (or it was destroyed).
    BrokenLine3D* get_skeleton() const { return m_skeleton.get(); }

    // --- the ring of views --------------------------------------------------------------
    /// The azimuth of view i: the ring spans the view angle, centred on x.
    double get_angle_at(long i) const;
    /// The focus point of view i, in the world.
    Vector3D get_focus(long i) const;
    /// From the focus point towards the point above the origin at the target
    /// height.
    Vector3D get_camera_dir(long i) const;
    Vector3D get_center(long i) const;
    Vector3D get_camera_up(long i) const;
    double get_camera_height() const;
    /// Arenas make no view ports of their own: null.
    void* open_viewport(long, unsigned char) { return nullptr; }

    // --- operations ---------------------------------------------------------------------
    /// Replaces the skeleton line by a fan of wedges over the disc, inserted
    /// into the scene and labelled "Skeleton_" + the arena's label.
    void make_skeleton_lines();
    /// Moves the arena onto the meshes below it.
    void put_on_ground();
    virtual void edit_parameters() {}
    /// "  /Arena=" + the image file's name, and a line end.
    void write_tessin_db(std::ostream& os) const;

    // --- the scene object ---------------------------------------------------------------
    void handle_event(GEvent& e) override;
    void draw(GRenderer& renderer, RendererType type) override;
    GBox bounding_box() override;
    void write(opstream& os) override;
    void read(ipstream& is) override;

    /// The number of live arenas.
    static long instances;

    G_DECLARE_META()

private:
    double m_diameter = 7.0;
    TGPointer<BrokenLine3D> m_skeleton;
    int32_t m_view_count = 10;
    int32_t m_option_1 = 0;
    int32_t m_option_2 = 5;
    GFile m_image_file;
    uint8_t m_option_3 = 1;
    int32_t m_option_4 = 5;
    uint8_t m_option_5 = 1;
    uint16_t m_option_6 = 2;
    uint8_t m_option_7 = 1;
    double m_camera_angle = 0;
    double m_camera_distance = 10.0;
    uint16_t m_option_8 = 520, m_option_9 = 300;
    uint8_t m_option_10 = 1;
    double m_target_height = 0.7;
    double m_focus_height = 5.0;
    double m_focus_radius = 15.0;
    double m_view_angle = 0;
};
