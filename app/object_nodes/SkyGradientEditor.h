// The sky-gradient page: the colour gradient from the horizon to the
// zenith, its depth (0 to 90) and the horizon's angle (-50 to 50). Its
// handler moves the three to and from the sky.
//
// The sky-gradient page (`CSkyGradientEditor`, exported): the colour-gradient page with the
// gradient's depth and the horizon's angle; its sky handler belongs to the nature editors.
#pragma once

#include "app/controls/PageControls.h"
#include "app/nature/CGradientEditor.h"

class CSkyGradientEditor : public CGradientEditor
{
public:
    static constexpr int kMinDepth = 0;
    static constexpr int kMaxDepth = 90;
    static constexpr int kMinHorizonAngle = -50;
    static constexpr int kMaxHorizonAngle = 50;
    /// The stops its creator allows the gradient.
    static constexpr int kSkyGradientStops = 50;

    /// The creator calls Create with the sky-gradient dialog.
    explicit CSkyGradientEditor(CWnd* parent);
    ~CSkyGradientEditor() override;

    int m_gradientDepth = 0;
    int m_horizonAngle = 0;

protected:
    void DoDataExchange(CDataExchange* dx) override;

private:
    GNumEditCtrl m_horizonEdit;
    GNumEditCtrl m_depthEdit;
};
