/*
 * Puts the shader's brightness on a property page as a slider. The table sets the slider's range
 * and conversions, the bindings reach the shader's accessors and track through the same control
 * id, and the registrator pairs this node's meta-class with the shader's.
 */
#include "plugins/tests/examples/shader/BrightnessNode.h"

#include "plugins/tests/examples/shader/BrightnessShader.h"
#include "plugins/tests/examples/shader/ExampleShaderModule.h"

namespace
{
enum ExampleBrightnessPageId : unsigned
{
    IDD_EXAMPLE_BRIGHTNESS_PAGE = 101,
    IDC_EXAMPLE_BRIGHTNESS = 1000,
};

/// The slider runs in hundredths of the brightness.
constexpr double kSliderSteps = 100.0;

// Neutral brightness 1.0 sits at position 100, and position 150 comes back as 1.5.
double ToSlider(double brightness)
{
    return brightness * kSliderSteps;
}
double FromSlider(double position)
{
    return position / kSliderSteps;
}

// The upper end is 2.0 * 100 = 200. It is derived from the constant that the setter clamps to, so
// a change to kBrightest moves both limits together.
const PageTable kExampleBrightnessTable{
    "ExampleBrightnessPage",
    IDD_EXAMPLE_BRIGHTNESS_PAGE,
    {{PageField::Slider, IDC_EXAMPLE_BRIGHTNESS, 0.0,
      ExampleBrightnessShader::kBrightest* kSliderSteps, &ToSlider, &FromSlider}},
    {},
    nullptr,
    &g_hExampleShaderModule};

// Registration happens during static initialization, when this object is constructed.
const GEditorRegistrator gExampleBrightnessNode{&ExampleBrightnessNode::gMetaClass_,
                                                &ExampleBrightnessShader::gMetaClass_};
} // namespace

MRV_IMPLEMENT_TABLE_PAGE(ExampleBrightnessPage, kExampleBrightnessTable)

G_IMPLEMENT_META(ExampleBrightnessNode, ShaderEditorHandler, &g_hExampleShaderModule)

const PageTable& ExampleBrightnessNode::page_table() const
{
    return ExampleBrightnessPage::Table();
}

const std::vector<PageBinding>& ExampleBrightnessNode::bindings() const
{
    // Made once, on the first call, and shared by all later ones; each lambda receives the shader
    // to work on as its argument.
    static const std::vector<PageBinding> list = []
    {
        std::vector<PageBinding> b(1);
        b[0].controlId = IDC_EXAMPLE_BRIGHTNESS;
        // The binding works in double while the shader stores a float, hence the casts in both
        // directions.
        b[0].get = [](GObject& o) { return double(Edited(o).get_brightness()); };
        b[0].set = [](GObject& o, double v) { Edited(o).set_brightness(float(v)); };
        b[0].track = [](GObject& o) { return &Edited(o).brightness_track(); };
        return b;
    }();
    return list;
}
