// LandscapeModificator: a behaviour that makes the scene object it is
// attached to shape the terrains under it. The object's segments (or
// triangles) are rasterised into a terrain's grid, whose nodes they cover
// are frozen at the object's heights; the diffusion solution fills the rest.
#pragma once

#include "base/CallBack.h"
#include "gui/responders/GBehaviour.h"
#include "scene3d/module/Forward.h"

class BitMatrix;
class FMatrix;
class Matrix3D;
class Vector2D;
class Vector3D;

enum LandscapeModificatorTypes : int32_t
{
    lmSegments = 0,
    lmTriangles = 1,
};

class LandscapeModificator : public GBehaviour
{
public:
    /// The scene's request for its skeleton lines: the event's data is a
    /// std::vector<PLine> that every modificator in force joins.
    enum : unsigned long
    {
        kCollectLinesKind = 2048,
        kCollectLinesCode = 8165,
    };

    LandscapeModificator();
    LandscapeModificator(const LandscapeModificator& other);
    LandscapeModificator& operator=(const LandscapeModificator& other);
    ~LandscapeModificator() override;

    void influenceOnLandscape(int on) { m_influence = on; }
    int influenceOnLandscape() const { return m_influence; }
    void set_type(LandscapeModificatorTypes t) { m_type = t; }
    LandscapeModificatorTypes get_type() const { return m_type; }
    /// Set the changed flag only when the value differs.
    void overwrite_initial_values(bool on);
    bool overwrite_initial_values() const { return m_overwrite; }
    void select_maximal_height(bool on);
    bool select_maximal_height() const { return m_maximal; }
    bool get_changed() const { return m_changed != 0; }
    void set_changed(bool on) { m_changed = on ? 1 : 0; }
    /// The creation order: skeleton lines of a terrain are applied in it.
    unsigned long get_serial() const { return m_serial; }

    virtual G3D_Object* get3Downer() const;
    /// The first modificator among the object's behaviours, else null.
    static LandscapeModificator* has_me(G3D_Object* object);

    void handle_event(GEvent& event) override;

    virtual int getSegmentsCount() { return 0; }
    virtual int getTrianglesCount() { return 0; }
    virtual void getSegment(int, Vector3D&, Vector3D&) {}
    virtual void getTriangle(int, Vector3D&, Vector3D&, Vector3D&) {}
    /// Rasterises the owner into the grid with corners min and max and the
    /// given steps, lying in the frame of terrainGlobal.
    virtual void projected(const Matrix3D& terrainGlobal, const Vector2D& min, const Vector2D& max,
                           const Vector2D& step, BitMatrix* bits, FMatrix* heights);
    virtual void projected(Solution* solution);
    virtual bool land_is_excluded(ZMatrix*) { return false; }

    /// Version 3: influence, type, overwrite and maximal height.
    void write(opstream& os) override;
    void read(ipstream& is) override;

    G_DECLARE_META()

private:
    static void LineChanged(GCallBackReason reason, void* info, void* data);

    int32_t m_changed = 0;
    int32_t m_influence = 1;
    LandscapeModificatorTypes m_type = lmSegments;
    bool m_overwrite = false;
    bool m_maximal = true;
    unsigned long m_serial = 0;
};

/// The modificator of a broken line: its segments, the closing one of a
/// closed line included.
class BrokLineLandModificator : public LandscapeModificator
{
public:
    BrokLineLandModificator() = default;
    BrokLineLandModificator(const BrokLineLandModificator&) = default;
    BrokLineLandModificator& operator=(const BrokLineLandModificator&) = default;
    ~BrokLineLandModificator() override;

    Abstract_BrokenLine3D* getLine() const;
    int getSegmentsCount() override;
    void getSegment(int k, Vector3D& a, Vector3D& b) override;
    bool land_is_excluded(ZMatrix* land) override;

    /// Byte 1, then the modificator's record.
    void write(opstream& os) override;
    void read(ipstream& is) override;

    G_DECLARE_META()
};
