// The script page of a leaf shape: a page entry of the type `HERMITLEAF`
// holds a leaf statement as its default. Its twelve numbers are shown on a
// page with a sample leaf in the preview window, written back into the
// script text, and offered as channels to the variations wizard.
#pragma once

#include "plugins/Growscript/ParameterHandlers.h"

#include "app/controls/PageControls.h"
#include "gui/dialogs/GNumEdit.h"

class HermitLeaf;
class Plant;

/// A shape number of the leaf with its variation bounds.
struct LSysLeafChannel
{
    float value = 0;
    float lower = 0;
    float upper = 0;
};

/// Dialog 107: the leaf's twelve numbers, "Run L-System" and "Preview
/// entire plant".
class LeafParameterPage : public LSysParameterPage
{
    DECLARE_MESSAGE_MAP()
public:
    static constexpr int kFields = 12;
    enum : unsigned
    {
        IDD_LEAF_PARAMETER = 107,
        IDC_PREVIEW_PLANT = 1008,
    };
    LeafParameterPage(LSysParameterHandler* handler, CWnd* parent);

    /// The numbers in the order of the leaf's statement (Tz, Tx, Vox, ...).
    GDouble values[kFields];
    /// Raised while the handler loads the page.
    bool loading = false;

    /// The page into the script and the sample leaf, drawn in the preview.
    void preview();

protected:
    void DoDataExchange(CDataExchange* dx) override;
    void OnFieldChanged(UINT id);
    void OnPreviewPlant();

private:
    GNumEditCtrl m_edits[kFields];
};

class LSysLeafParametersHandler : public LSysParameterHandler
{
    DECLARE_MESSAGE_MAP()
public:
    static constexpr int kChannels = LeafParameterPage::kFields;
    LSysLeafParametersHandler();

    /// "PARENT=", "PARAMETER=" and "DEFAULT="; a default that builds a
    /// leaf gives the twelve values, any other keeps them.
    void parse(const CString& page, int& end, int& start) override;
    PEPage* get_editor(CWnd* parent) override;
    void set_data(PEPage& page) override;
    /// The page into the channels, the sample leaf and the script: the
    /// statement as the entry's default and ten of the numbers as their
    /// own parameters.
    int get_data(PEPage& page) override;
    /// The twelve channels, in the order of the statement.
    void collect_channels(TGCollection<VariatorChannelInfo>& list) override;
    /// The active page's preview.
    void OnPePreview();

    /// The sample leaf of the previews, made on first use, or null.
    static HermitLeaf* preview_leaf();
    /// The plant of the previews, or null before the first.
    static Plant* preview_plant();

    GString parameter;
    LSysLeafChannel channels_of_leaf[kChannels];

    G_DECLARE_META()
};
