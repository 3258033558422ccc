// The dialog "Select new material": the labels of a plant's materials in
// table order; "OK" gives the chosen line.
#pragma once

#include "gui/dialogs/GDialog.h"

class MaterialsTable;

class MaterialChoiceDialog : public GDialog
{
public:
    explicit MaterialChoiceDialog(const MaterialsTable* table, CWnd* parent = nullptr);

    /// The chosen line; -1 when none was chosen or the dialog was
    /// cancelled.
    int chosen = -1;

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;

private:
    const MaterialsTable* table;
    CListBox list;
};
