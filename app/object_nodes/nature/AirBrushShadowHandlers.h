// The density of a plant's air-brush or needle foliage and how solid its
// shadow is: a child node of every plant, and of tree contents while their
// air-brush flag is set. The nodes are made by class name.
#pragma once

#include "app/controls/TablePages.h"

/// Dialog 14117: foliage density 0 to 10 and foliage shadow 0 to 1.
MRV_DECLARE_TABLE_PAGE(AirBrushShadowPEPage)

/// The page on a plant's densities and their tracks.
class AirBrushShadowHandler : public TableEditorHandler
{
public:
    /// Copy, Paste (14029).
    unsigned get_menu_idr() override;
    /// Keeps plants only.
    void set_object(GObject* object) override;
    const PageTable& page_table() const override;
    const std::vector<PageBinding>& bindings() const override;
    /// "Foliage " on the density, "Foliage Shadow " on the shadow.
    std::vector<PageCurve> curves() const override;
    G_DECLARE_META()

protected:
    /// Whether the object is of the class the node edits.
    virtual bool edits(GObject& object) const;
};

/// The same page on tree contents.
class AirBrushShadowInAreaHandler : public AirBrushShadowHandler
{
public:
    const std::vector<PageBinding>& bindings() const override;
    G_DECLARE_META()

protected:
    bool edits(GObject& object) const override;
};
