// Vista points: places the scene is looked at all around from. The horizon
// is cut into sectors of equal angle, each a view window at the focal
// distance; the sectors are rendered in turn and joined into one round view
// (sector 0 at the right end), saved under the output file name. A vista
// point makes cameras that look along a sector, keys cameras to the sector
// nearest their view, snaps points to sector rays and starts road template
// lines towards another vista point.
//
// A `TessinVistaPoint` cuts the horizon into 3 to 20 sectors (a stored count is kept to that
// range), each a window at the focal distance 2·tan(π/n)·f wide; it makes a camera along its active
// sector, snaps points to the nearest sector ray and starts road template lines
// (`make_road_template`, asking first when the two differ). `render_sector` renders one sector
// through a frame over the main window (a view port of its own without one); `generate_round_view`
// joins them right to left (sector 0 at the right end), asks to keep a partial view when a later
// sector is cancelled and resumes at that sector, and saves through the codecs. `open_viewport`
// opens the active sector's view port in a frame over the main window
// (`build/screenshots/vista-sector.png`, from `scene3d_vista_app` on Xvfb). Its record is version 3
// (0 to 2 read as stored), its ports an owned `PortCollection`. Template lines reach it through
// `terrain/VistaPointEnds.h`, defined beside it.
#pragma once

#include "base/CallBack.h"
#include "base/GCollection.h"
#include "base/GFile.h"
#include "scene3d/G3D_Object.h"
#include "scene3d/module/Forward.h"

#include <cstdint>
#include <iosfwd>
#include <vector>

class PixelMap;

/// The ports of a vista point; owns them.
class PortCollection : public GCollection
{
public:
    PortCollection() : GCollection(10, 10, true) {}
    explicit PortCollection(StreamableInit init) : GCollection(init) {}
    ~PortCollection() override;

    VistaPointPort* port(long i) const { return static_cast<VistaPointPort*>(at(i)); }
    /// A port, or null; anything else in the record is refused.
    void* read_item(ipstream& is) override;

    G_DECLARE_META()
};

class TessinVistaPoint : public G3D_Object
{
public:
    static constexpr uint8_t kVersion = 3;
    /// The sector counts the editor offers; a stored count is kept to them.
    static constexpr uint16_t kMinSectors = 3, kMaxSectors = 20;
    /// The renderer type of shaded sector renderings, and the antialiasing
    /// settings it is used with.
    static constexpr int32_t kShadedRenderer = 5;
    enum Antialiasing : int32_t
    {
        Draft = 0,      ///< neither A-buffer nor antialiasing
        Preview = 1,    ///< A-buffer without antialiasing
        Production = 2, ///< A-buffer with antialiasing
    };
    /// Reasons of the class call-backs; the info is the vista point.
    enum Reason
    {
        constructed = 0,
        destroyed = 1,
    };

    TessinVistaPoint();
    ~TessinVistaPoint() override;

    /// Derives the sector angle, aspect, window size and view angle from
    /// the sector count, picture size and focal distance.
    void update_parameters();

    // --- parameters ---------------------------------------------------------------------
    uint16_t get_sector_count() const { return m_sector_count; }
    /// Kept to 3 to 20; the active sector is kept below it (or none).
    void set_sector_count(uint16_t n);
    uint16_t get_active_sector() const { return m_active_sector; }
    /// Any value from the sector count on means none.
    void set_active_sector(uint16_t i);
    double get_focal_distance() const { return m_focal_distance; }
    void set_focal_distance(double f) { m_focal_distance = f; }
    uint16_t get_picture_height() const { return m_picture_height; }
    void set_picture_height(uint16_t h) { m_picture_height = h; }
    uint16_t get_sector_width() const { return m_sector_width; }
    void set_sector_width(uint16_t w) { m_sector_width = w; }
    double get_window_width() const { return m_window_width; }
    double get_window_height() const { return m_window_height; }
    double get_aspect() const { return m_aspect; }
    float get_view_angle() const { return m_view_angle; }
    float get_sector_angle() const { return m_sector_angle; }
    const GFile& get_output_file() const { return m_output_file; }
    void set_output_file(const GFile& f) { m_output_file = f; }
    bool get_cylinder_correction() const { return m_cylinder_correction; }
    void set_cylinder_correction(bool on) { m_cylinder_correction = on; }
    int32_t get_renderer_type() const { return m_renderer_type; }
    void set_renderer_type(int32_t t) { m_renderer_type = t; }
    int32_t get_antialiasing() const { return m_antialiasing; }
    void set_antialiasing(int32_t a) { m_antialiasing = a; }
    bool get_supersampling() const { return m_supersampling; }
    void set_supersampling(bool on) { m_supersampling = on; }
    uint16_t get_supersampling_factor() const { return m_supersampling_factor; }
    void set_supersampling_factor(uint16_t f) { m_supersampling_factor = f ? f : 1; }
    bool get_replace_if_exists() const { return m_replace_if_exists; }
    void set_replace_if_exists(bool on) { m_replace_if_exists = on; }
    bool get_display_output() const { return m_display_output; }
    void set_display_output(bool on) { m_display_output = on; }
    void get_camera_resolution(uint16_t& w, uint16_t& h) const
    {
        w = m_camera_width;
        h = m_camera_height;
    }
    void set_camera_resolution(uint16_t w, uint16_t h)
    {
        m_camera_width = w;
        m_camera_height = h;
    }
    PortCollection& get_ports() { return *m_ports; }
    /// The round view kept from an interrupted rendering, or null.
    const PixelMap* get_round_view() const { return m_round_view; }
    int32_t get_next_sector() const { return m_next_sector; }

    // --- geometry -----------------------------------------------------------------------
    /// The origin of the object's frame in the world.
    Vector3D origin() const;
    /// In the object's frame: (cos, sin, 0) of i sector angles.
    Vector3D direction(long i) const;
    Vector3D center(long i) const { return direction(i) * m_focal_distance; }
    Vector3D global_direction(long i) const;
    Vector3D global_up() const;
    Vector3D global_center(long i) const;
    bool compatible_with(const TessinVistaPoint& other) const;
    /// The sector whose global direction is nearest d (the lower on a tie).
    uint16_t best_sector_for_direction(const Vector3D& d) const;
    /// p projected onto the ray of the sector nearest it.
    Vector3D snap_to_best_direction(const Vector3D& p) const;
    /// The visible vista point of the scene nearest p, the first on a tie.
    static TessinVistaPoint* get_closest_to(const Vector3D& p);
    /// Every vista point of the scene in traversal order.
    static std::vector<TessinVistaPoint*>& GetAllVistaPoints();

    // --- cameras and lines --------------------------------------------------------------
    /// A template line from this vista point to other (asking first when
    /// their parameters differ); null when other is null or the user says no.
    RoadTemplateLine* make_road_template(TessinVistaPoint* other);
    /// A camera looking along the active sector; null without one.
    Camera* create_camera();
    /// Keys the camera at frame to the sector nearest its view.
    void set_keyframe_for(Camera* camera, long frame);

    // --- rendering ----------------------------------------------------------------------
    /// The view port of the active sector, nothing rendered; null when no
    /// window can be made or there is no active sector.
    WorldViewPort* open_viewport();
    /// The picture of one sector (owned by the caller), null when its
    /// rendering was cancelled or no view port could be made.
    PixelMap* render_sector(short i);
    /// Renders every sector into the round view and saves it.
    void generate_round_view();
    /// The image re-projected onto a cylinder, n sectors wide (owned by the
    /// caller).
    static PixelMap* CylinderCorrection(const PixelMap& image, int n);

    // --- the vista-point database --------------------------------------------------------
    /// The vista point's lines of the database: "/VistaPoint=", its ports
    /// and the arenas among its sub-objects; every line ends with CR LF.
    void write_tessin_db(std::ostream& os);
    /// Asks for a "*.tsn" file (and before replacing one) and writes the
    /// database of the scene's vista points into it.
    static void write_tessin_db(const char* project_name);
    /// Writes the database into file, asking first when it exists; the file
    /// is written whole to a temporary file that then replaces it. False
    /// when nothing was written.
    static bool write_tessin_db_to(const GFile& file, const char* project_name);
    /// The project line and the lines of every vista point of the scene.
    static void write_tessin_db_lines(std::ostream& os, const char* project_name);

    // --- the scene object ---------------------------------------------------------------
    void draw(GRenderer& renderer, RendererType type) override;
    GBox bounding_box() override;
    void write(opstream& os) override;
    void read(ipstream& is) override;

    G_DECLARE_CLASS_CALLBACKS()
    G_DECLARE_META()

    /// Numbers the labels and file names of new vista points.
    static long s_vista_point_counter;

private:
    void default_fields();
    /// The picture height of sector renderings (with supersampling).
    int rendered_height() const;
    int rendered_sector_width() const;
    void drop_round_view();

    uint16_t m_sector_count = 8;
    uint16_t m_active_sector = 0;
    GFile m_output_file;
    bool m_replace_if_exists = true;
    bool m_display_output = true;
    bool m_cylinder_correction = false;
    int32_t m_renderer_type = kShadedRenderer;
    int32_t m_antialiasing = Production;
    bool m_supersampling = false;
    uint16_t m_supersampling_factor = 2;
    uint16_t m_picture_height = 120;
    uint16_t m_sector_width = 120;
    double m_window_height = 0;
    double m_aspect = 1;
    PortCollection* m_ports = nullptr;
    double m_window_width = 0;
    float m_view_angle = 0;
    float m_sector_angle = 0;
    double m_focal_distance = 0.5;
    uint16_t m_camera_width = 480, m_camera_height = 240;
    int32_t m_next_sector = 0;
    PixelMap* m_round_view = nullptr;
};

/// The first vista point in scene order nearer p than its focal distance,
/// measured by the difference in x and y and the vista point's own height.
TessinVistaPoint* find_vista_point_near(Vector3D p);
