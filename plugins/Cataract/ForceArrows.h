// ForceArrows: the gravity and the wind arrow of a particle object (the
// waterfall, the rain), owned by it. The pair makes, colours and binds both
// arrows, shows or hides each, writes and reads them in the owner's record,
// takes them to a frame and turns their directions into the engine's forces
// in the owner's frame. The arrows it holds are deleted with it.
//
// `ForceArrows`, the gravity and wind arrow pair that the waterfall and the rain own (made, shown,
// stored in and read from the owner's record, taken to a frame and turned into the engine's
// forces), `MakeArrowedCreation` (`WaterfallCreation.h`), the one creation step of either with its
// arrows, and `ParticleSceneWatch` (a template their sources include), the scene call-backs that
// mark either for rebuilding, and `ParticleComputation.h` (included the same way), the step from
// the kept run-in to a frame and the progress shown while the engine computes.
#pragma once

#include "plugins/Cataract/psys/PSys.h"

#include "animation/GAnimationTrack.h"
#include "base/GObject.h"

class DirArrow;
class G3D_Object;
class Matrix3D;
class ipstream;
class opstream;

class ForceArrows
{
public:
    ForceArrows() = default;
    ForceArrows(const ForceArrows&) = delete;
    ForceArrows& operator=(const ForceArrows&) = delete;
    ~ForceArrows();

    /// Makes both arrows `length` long, gravity down and wind towards -y,
    /// named prefix + "GravArrow" and prefix + "WindArrow", and binds them
    /// to the owner.
    void make(G3D_Object& owner, const char* prefix, double length);
    /// Deletes the live arrows.
    void destroy();

    DirArrow* gravity() const { return m_grav.get(); }
    DirArrow* wind() const { return m_wind.get(); }
    /// 1 when the arrow is live and shown, else 0.
    static int Shown(const DirArrow* a);
    /// Shows (on) or hides a live arrow.
    static void Show(DirArrow* a, int on);

    /// Both arrows, a default one in place of one that is gone.
    void write(opstream& os) const;
    /// For gravity, then wind: the strength, the shown flag and the arrow's
    /// position (0, 0, 0 for one that is gone).
    void write_forces(opstream& os, float gravity, float wind) const;
    /// With `stored` both arrows are read (made first where gone); then the
    /// live ones are bound to the owner.
    void read(ipstream& is, bool stored, G3D_Object& owner);

    /// Takes the live arrows to the frame.
    void go_to_frame(long frame, GAnimationTrack::Field field);
    /// The force of an arrow of the given strength in the frame that `back`
    /// (the owner's inverse global rotation) leads to; zero for none.
    static vec3f Force(const DirArrow* a, const Matrix3D& back, float strength);

private:
    TGPointer<DirArrow> m_grav;
    TGPointer<DirArrow> m_wind;
};
