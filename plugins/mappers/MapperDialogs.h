// The dialogs of the two mesh commands: "Setting Parametric Coordinates"
// (the projection's type, direction and shift, the direction optionally
// taken from the first view port) and "Setting Smoothing Groups" (none,
// one group, or groups by the angle between faces).
#pragma once

#include "plugins/mappers/MapperCommands.h"

#include "gui/dialogs/GDialog.h"

class ParametricCoordinatesDialog : public GDialog
{
    DECLARE_MESSAGE_MAP()
public:
    /// Shows and takes back `p`.
    explicit ParametricCoordinatesDialog(MappingModifierCommand::Parameters& p,
                                         CWnd* parent = nullptr);

protected:
    void DoDataExchange(CDataExchange* dx) override;
    /// The first view port's view direction in the selected object's frame.
    void OnDirectionFromViewport();

private:
    MappingModifierCommand::Parameters& m_p;
};

class SmoothingGroupsDialog : public GDialog
{
    DECLARE_MESSAGE_MAP()
public:
    SmoothingGroupsDialog(int& type, double& degrees, CWnd* parent = nullptr);

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;
    /// The angle and its label are enabled exactly with "By Angle".
    void follow_type();

private:
    int& m_type;
    double& m_degrees;
};
