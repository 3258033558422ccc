// The pages of 3DS material records and their maps: the record's colours,
// shininess, transparency, self-illumination, shading and locks (14099);
// a map's placement and tiling (14101); a map's filtering and tints
// (14102); a mask's source, shown only (14103); and the list of an
// emulated material's entries (14097). The handlers fill them and read
// them back (app/object_nodes/materials/Material3DSHandlers.h).
#pragma once

#include "app/controls/TablePages.h"
#include "app/editor/PEPage.h"
#include "app/module/Forward.h"

#include "platform/mfc/afxctrl.h"

/// Dialog 14099. The self-illumination edit and its colour button take
/// turns by "Color"; the falloff edit follows "Falloff:", the ambient and
/// specular colours their locks.
class MatEntryPEPage : public TablePEPage
{
    DECLARE_DYNAMIC(MatEntryPEPage)
    DECLARE_MESSAGE_MAP()
public:
    /// The shading list's entries.
    enum Shading
    {
        Phong3DS = 0,
        Phong = 1
    };
    MatEntryPEPage(MatEntryHandler* handler, CWnd* parent);
    static PageTable& Table();
    static PEPage* Make(MatEntryHandler* handler, CWnd* parent);

    MatEntryHandler* handler() const { return m_handler; }
    void DoDataExchange(CDataExchange* dx) override;
    /// The page's own initialisation; the focus stays where it was.
    BOOL OnInitDialog() override;

private:
    /// Shows the self-illumination control "Color" asks for; the page is
    /// repainted when that changed.
    void show_self_illumination();

    MatEntryHandler* m_handler;
};

/// Dialog 14101: offsets, scales, rotation in degrees, blur and tiling.
class MapPar3DSPEPage : public TablePEPage
{
    DECLARE_DYNAMIC(MapPar3DSPEPage)
    DECLARE_MESSAGE_MAP()
public:
    explicit MapPar3DSPEPage(CWnd* parent);
    static PageTable& Table();
    static PEPage* Make(CWnd* parent);
};

/// Dialog 14102. What can be changed follows the kind of map shown.
class MapSrc3DSPEPage : public TablePEPage
{
    DECLARE_DYNAMIC(MapSrc3DSPEPage)
    DECLARE_MESSAGE_MAP()
public:
    enum MapKind
    {
        PlainMap = 0,
        MaskMap = 1,
        TextureMap = 2
    };
    /// The filtering radios' indices.
    enum Filtering
    {
        Pyramidal = 0,
        NoFilter = 1,
        SummedArea = 2
    };
    explicit MapSrc3DSPEPage(CWnd* parent);
    static PageTable& Table();
    static PEPage* Make(CWnd* parent);

    /// Set by the handler before the page is filled.
    int map_kind = PlainMap;

    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

private:
    void enable_by_kind();
};

/// Dialog 14103: shown, nothing exchanged.
class MaskSrc3DSPEPage : public PEPage
{
    DECLARE_DYNAMIC(MaskSrc3DSPEPage)
    DECLARE_MESSAGE_MAP()
public:
    explicit MaskSrc3DSPEPage(CWnd* parent);
};

/// Dialog 14097: one list of labels.
class MaterialsListPage : public PEPage
{
public:
    explicit MaterialsListPage(CWnd* parent);
    void DoDataExchange(CDataExchange* dx) override;
    CListBox m_list;
};
