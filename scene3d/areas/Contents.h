// Area contents: what grows or stands in an area of a surface. What the
// scene objects need of them; the contents kinds, their parameters,
// seeding and streams join these classes later.
#pragma once

#include "base/GCollection.h"
#include "base/GObject.h"
#include "base/GString.h"

class Area;
class GRenderer;
class RenderableMesh;
class Solution;
class Vector2D;

class Contents : public GStreamable
{
public:
    Contents() = default;
    Contents(const Contents& other)
        : GStreamable(other), m_name(other.m_name), m_enabled(other.m_enabled)
    {
    }
    Contents& operator=(const Contents&) = delete;
    ~Contents() override;

    const GString& get_name() const { return m_name; }
    void set_name(const char* name) { m_name = name; }
    bool is_enabled() const { return m_enabled != 0; }
    void enable(bool on) { m_enabled = on ? 1 : 0; }

    /// A new default contents; kinds that can be copied return a copy.
    virtual Contents* Clone();
    // The terrain's solution inside an area: nothing in the base.
    virtual void fill_koefficient(Solution*, Area*) {}
    virtual void putKoefficient(Solution*, int, int, Vector2D&) {}
    virtual float makeKoefficient() { return 0.0f; }

    /// The base has no record of its own: each kind streams what it keeps.
    void write(opstream&) override {}
    void read(ipstream&) override {}

    G_DECLARE_META()

private:
    GString m_name;
    unsigned char m_enabled = 1;
};

/// Contents that fill an area with many scattered instances (a garden).
class GardenerContents : public Contents
{
public:
    GardenerContents() = default;
    ~GardenerContents() override;

    /// True when the garden lets light through (drawn with the translucent).
    virtual bool isTranslucent() { return false; }
    /// Draws the garden that grows in the area of the mesh.
    virtual void draw_garden(GRenderer& renderer, int type, RenderableMesh* mesh, Area* area) {}
    virtual void gl_draw_garden(GRenderer& renderer, RenderableMesh* mesh, Area* area) {}

    G_DECLARE_RTTI()
};

/// The contents of one area, in order; owns them.
class ContentsList : public TGCollection<Contents>
{
public:
    ContentsList() : TGCollection<Contents>(0, 4, true) {}
    ~ContentsList() override;
};
