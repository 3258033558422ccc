// ProjectableBrokenLine3D: the skeleton line of terrains, a polyline over the
// land that carries a landscape modificator. Its vertices may be animated;
// it subdivides itself at random (fractal) and back, and leaves alone the
// lands it excludes (held weakly, stored by label).
//
// `ProjectableBrokenLine3D` (`scene3d/lines/`) is the skeleton line users draw: it carries such a
// modificator, animated `BrokenLineVertex` points, random midpoint subdivision and its undo, and
// excluded lands held weakly and stored by label (bound again when the scene document reports a
// finished load); it is left out of shadow masks.
#pragma once

#include "animation/GDoubleAnimation.h"
#include "animation/OwnerBoundTrack.h"
#include "base/GString.h"
#include "image/Colors.h"
#include "math/Vector3D.h"
#include "scene3d/lines/BrokenLine3D.h"
#include "scene3d/module/Forward.h"

#include <vector>

class ProjectableBrokenLine3D : public BrokenLine3D
{
public:
    explicit ProjectableBrokenLine3D(StreamableInit init);
    explicit ProjectableBrokenLine3D(unsigned char closed = 0);
    ProjectableBrokenLine3D(unsigned char closed, RGB_Color normal, RGB_Color selected,
                            unsigned char flag, unsigned char influence);
    ~ProjectableBrokenLine3D() override;

    BrokenLineVertex* at(unsigned short index) const;
    Vector3D get_vertex(unsigned short i) override;
    void set_vertex(const Vector3D& v, unsigned short i) override;
    void* create_item(const Vector3D& v) override;

    /// Handed to the attached modificator; 0 without one.
    void influenceOnLandscape(int on);
    int influenceOnLandscape() const;
    void animate_points(bool animate, bool reset);
    bool animate_points() const { return m_animatePoints; }
    bool is_animated() override;
    void go_to_frame(long frame, GAnimationTrack::Field field) override;
    void object_modified() override;
    void loc_matr_changed(G3D_Object* origin) override;
    void notify_about_changes();
    void handle_event(GEvent& event) override;
    bool type_renderer(RendererType kind) override;
    void draw(GRenderer& renderer, RendererType type) override;

    /// Inserts a random midpoint into every segment longer than 1e-12
    /// (asking first when the line would pass 128 vertices, unless the
    /// question was `answered` Yes already).
    virtual void fractal(bool answered = false);
    /// The next step of fractal asks its question first.
    virtual bool fractal_asks() const;
    /// Asks the question of fractal; true on Yes.
    bool fractal_question() const;
    /// Removes every second vertex from the end, keeping the first.
    virtual void unfractal();

    double get_shift_x() const { return m_shift.x; }
    double get_shift_y() const { return m_shift.y; }
    double get_shift_z() const { return m_shift.z; }
    void set_shift_x(double v) { m_shift.x = v; }
    void set_shift_y(double v) { m_shift.y = v; }
    void set_shift_z(double v) { m_shift.z = v; }
    bool get_enable_soft_manipulation() const { return m_softManipulation; }
    void set_enable_soft_manipulation(bool on) { m_softManipulation = on; }
    double get_effect_on_adjacent() const { return m_effectOnAdjacent; }
    void set_effect_on_adjacent(double v) { m_effectOnAdjacent = v; }

    // Excluded lands.
    bool land_is_excluded(G3D_Object* land) const;
    void get_excluded_lands(G3D_Object_List& list) const;
    void set_excluded_lands(const G3D_Object_List& list);
    /// Binds the stored labels to the terrains of the scene.
    void restore_land_ptrs();
    const std::vector<GString>& get_excluded_land_names() const { return m_landNames; }

    static void next_name(GString& name);
    static void enable_commands();
    static void disable_commands();
    static int get_countPBL();
    static void set_selectable(unsigned char on) { Selected = on; }
    static void set_normal_color(const RGB_Color& color, ProjectableBrokenLine3D* line);

    static Vector3D standart_shift;
    static RGB_Color normal_color;
    static unsigned short DrawHeights;
    static unsigned char DrawOnFlat;
    static unsigned char Selected;

    /// Version 9.
    void write(opstream& os) override;
    /// Versions 0 to 9.
    void read(ipstream& is) override;

    G_DECLARE_META()

protected:
    void write_item(opstream& os, void* record) override;
    void* read_item(ipstream& is) override;

private:
    void common_steps(bool attachInfluence, int influence);
    static void SceneLoaded(GCallBackReason reason, void* info, void* data);
    /// The object when it is a land (a height field), else null.
    static G3D_Object* AsLand(GObject* object);
    /// The influence switch as a key: its value v switches the influence
    /// on when floor(v + 0.5) is not 0.
    static void TakeInfluence(const ProjectableBrokenLine3D& line, GDoubleAnimatableParameter& key);
    static void ApplyInfluence(ProjectableBrokenLine3D& line,
                               const GDoubleAnimatableParameter& key);

    OwnerBoundTrack<GDoubleAnimationTrack, ProjectableBrokenLine3D> m_influenceTrack{
        *this, "ProjectableBrokenLine3D_m_influence_track", &TakeInfluence, &ApplyInfluence};
    Vector3D m_shift;
    int32_t m_influence = 1;
    bool m_animatePoints = false;
    bool m_softManipulation = false;
    double m_effectOnAdjacent = 0.5;
    unsigned char m_streamVersion = 9;
    bool m_counted = false;
    std::vector<GPointer> m_excluded;
    std::vector<GString> m_landNames;
};
