// A cell deformer that scales chosen cells of a plant: every cell of one
// class, optionally of one material, has its frame multiplied by three
// animatable factors. It runs wherever the plant is evaluated, rendering
// threads included, and there only reads its own fields.
//
// `CellScaleDeformer` (on `CellOscillations`) and its node `CellScaleHandler` (on
// `CellOscillationsHandler`, page dialog 101, `CellScaleHandler.h`, bound by the module's one
// editor registration) first; the commands on `GeneralCommand`, through the frame `CellCommand` of
// `CellCommandFrame.h` (no meta-class of its own: a weak plant, the live selection context, mask
// 0x1000003D, the two returns to a context): `ToggleCellSelectionFilterCommand`,
// `GetPlantInfoCommand`, `InsertBranchesCommand` with `InsertFirNeedlesCommand`,
// `InsertPineNeedlesCommand` and `InsertLeavesCommand`, `DeleteCellsCommand`, `SelectCellsCommand`,
// `ShiftCellsCommand`, `BendCellsCommand`, `ScaleCellsCommand` and `RotateCellsCommand`
// (`CellTransformCommands.h`), `CopyCellsCommand`, `CutCellsCommand`, `PasteCellsCommand`,
// `ForkPasteCellsCommand`, `ChangeCellMaterialCommand` (`CellCommands.h`, `TreeCommands.h`).
#pragma once

#include "animation/GDoubleAnimation.h"
#include "animation/OwnerBoundTrack.h"
#include "scene3d/vegetation/OscillationsDeformer.h"

class CellScaleDeformer : public CellOscillations
{
public:
    CellScaleDeformer();
    ~CellScaleDeformer() override;

    /// The frame of a cell of the class and material scaled: x, y, z, or
    /// x, x, y when uniform; the rest frame and the points stay.
    void apply(CellData& data) override;
    using CellOscillations::apply;

    /// Version 0: the cell oscillations, the switch once more, uniform, the
    /// factors and their tracks.
    void write(opstream& os) override;
    void read(ipstream& is) override;

    GDoubleAnimationTrack& x_track() { return m_x_track; }
    GDoubleAnimationTrack& y_track() { return m_y_track; }
    GDoubleAnimationTrack& z_track() { return m_z_track; }

    bool m_uniform = false;
    double m_x = 1.0;
    double m_y = 1.0;
    double m_z = 1.0;

    G_DECLARE_META()

private:
    OwnerBoundTrack<GDoubleAnimationTrack, CellScaleDeformer> m_x_track{
        *this, "CellScaleDeformer_m_x_track",
        TrackAccessors<&CellScaleDeformer::m_x, &CellScaleDeformer::m_x>{}};
    OwnerBoundTrack<GDoubleAnimationTrack, CellScaleDeformer> m_y_track{
        *this, "CellScaleDeformer_m_y_track",
        TrackAccessors<&CellScaleDeformer::m_y, &CellScaleDeformer::m_y>{}};
    OwnerBoundTrack<GDoubleAnimationTrack, CellScaleDeformer> m_z_track{
        *this, "CellScaleDeformer_m_z_track",
        TrackAccessors<&CellScaleDeformer::m_z, &CellScaleDeformer::m_z>{}};
};
