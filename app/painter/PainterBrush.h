// The landscape painter's brush as far as the painter holds it: the
// fields the brush bar, the mouse tools and the dialogs read and set. Its
// shapes and stamps come with the brush tools.
#pragma once

#include <cstdint>

/// What a brush stroke does to the layer.
enum class BrushAction : int32_t
{
    Drawing = 0,   ///< towards the brush colour as a total height
    Elevation = 1, ///< adds the colour at full strength
    Digging = 2,   ///< removes it
};

class GPainterBrush
{
public:
    /// Hardness 0.5, roundness 1, unturned, colour 0, size 10, "Elevation".
    GPainterBrush() = default;

    /// Prepares the brush at start-up; no shapes are collected yet.
    void Init() {}

    double getHardness() const { return m_hardness; }
    void setHardness(double v) { m_hardness = v; }
    double getRoundness() const { return m_roundness; }
    void setRoundness(double v) { m_roundness = v; }
    /// A fraction of a turn offset by one half: 0.5 leaves the stamp unturned.
    double getRotation() const { return m_rotation; }
    void setRotation(double v) { m_rotation = v; }
    float getColor() const { return m_color; }
    void setColor(float v) { m_color = v; }
    int32_t getSize() const { return m_size; }
    void setSize(int32_t v) { m_size = v; }
    BrushAction getAction() const { return m_action; }
    void setAction(BrushAction a) { m_action = a; }

private:
    double m_hardness = 0.5;
    double m_roundness = 1.0;
    double m_rotation = 0.5;
    float m_color = 0;
    int32_t m_size = 10;
    BrushAction m_action = BrushAction::Elevation;
};
