// The brush library: a scrolling grid of thumbnails, one square cell per
// shape of the painter's brush, each drawn by its shape with its initial
// size below. A click on a cell makes that shape the brush's.
#pragma once

#include "app/module/Forward.h"
#include "platform/mfc/afxgdi.h"
#include "platform/mfc/afxwin.h"

#include <memory>
#include <vector>

class GBrushLibControl : public CWnd
{
    DECLARE_MESSAGE_MAP()
public:
    using Shapes = std::vector<std::unique_ptr<AbstractBrushShape>>;
    static constexpr int kDefaultCellSize = 40;

    explicit GBrushLibControl(int cellSize = kDefaultCellSize);
    ~GBrushLibControl() override;

    /// A visible child with a vertical scroll bar.
    BOOL Create(const RECT& rect, CWnd* parent, UINT id);
    /// Keeps the shapes (not owned) and draws their thumbnails.
    void setBrushCollection(const Shapes* shapes);
    /// The grid from the client width; the scroll bar over its rows, at 0.
    void updateControl();
    /// Columns (at least one) and rows of the grid.
    void calculateResolution();
    /// Frames the cell of `shape` when the collection holds it; the brush
    /// is left as it is.
    void selectShape(const AbstractBrushShape* shape);

    int getColumns() const { return m_columns; }
    int getRows() const { return m_rows; }
    int getCellSize() const { return m_cellSize; }
    int getSelectedIndex() const { return m_selected; }
    int getScrollOffset() const { return m_scroll; }

protected:
    void OnPaint();
    BOOL OnEraseBkgnd(CDC* dc);
    void OnSize(UINT type, int cx, int cy);
    void OnLButtonDown(UINT flags, CPoint point);
    void OnVScroll(UINT code, UINT position, CScrollBar* bar);

private:
    void drawThumbnails();
    /// The cell of `index` framed and repainted.
    void select(int index);
    int count() const;
    int lastRowStart() const;

    const Shapes* m_shapes = nullptr;
    int m_cellSize;
    int m_selected = 0;
    int m_selectedColumn = 0;
    int m_selectedRow = 0;
    int m_scroll = 0;
    int m_columns = 1;
    int m_rows = 0;
    CBitmap m_thumbnails;
    CSize m_thumbnailsSize;
};
