// The shader and fog handlers: which handler each shader and filter class
// gets and what cast_to_ answers for it, the preview render-type boxes
// moving together, the colour page's numbers against colours worked out by
// hand, the opacity ramp driven by mouse messages with undo, the fog pages'
// conversions, ranges, switch and curves, and refused entries that reach
// no object and leave no undo step.
#include "app/AppModule.h"
#include "app/AppResource.h"
#include "app/animation/TrackDividers.h"
#include "app/animation/TrackService.h"
#include "app/editor/PreviewViewPort.h"
#include "app/editor/PropertiesEditor.h"
#include "app/object_nodes/materials/WaterShaderHandler.h"
#include "app/pages/MaterialPages.h"
#include "app/shader_nodes/ColorPages.h"
#include "app/shader_nodes/FogHandlers.h"
#include "app/shader_nodes/NoiseHandlers.h"
#include "app/shader_nodes/OpacityPage.h"
#include "app/shader_nodes/PhotometryHandlers.h"
#include "app/shader_nodes/TextureHandlers.h"

#include "animation/GDoubleAnimation.h"
#include "animation/GFColorAnimation.h"
#include "gui/NamesMapper.h"
#include "image/PixelMap.h"
#include "platform/mfc/afxwin.h"
#include "platform/program/MessageBoxAnswer.h"
#include "platform/windows_ui.h"
#include "scene3d/actions/UndoBuffer.h"
#include "scene3d/filters/SceneFilters.h"
#include "scene3d/shaders/AdvancedTextureShader.h"
#include "scene3d/shaders/BumpShaders.h"
#include "scene3d/shaders/EnvironMapShader.h"
#include "scene3d/shaders/FogShaders.h"
#include "scene3d/shaders/NoisyShaders.h"
#include "scene3d/shaders/PictureProfileShader.h"
#include "scene3d/shaders/RipplesShader.h"
#include "scene3d/shaders/StockShaders.h"
#include "scene3d/shaders/WaterShader.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace
{
// The host is itself visible because Windows reports a child as visible only if its parents are
// too, and the pages' tests ask IsWindowVisible of single controls.
struct ShaderPageHost : CWnd
{
    ShaderPageHost()
    {
        EXPECT_TRUE(CreateEx(0, nullptr, "host", WS_POPUP | WS_VISIBLE, 10, 10, 480, 420, nullptr,
                             nullptr));
    }
    ~ShaderPageHost() override { DestroyWindow(); }
};

/// A property editor on a host window with an undo buffer of its own, the
/// prompt counted.
class ShaderEditing : public ::testing::Test
{
protected:
    mrvtest::MessageBoxAnswer boxes;
    ShaderEditing()
    {
        // The buffer is made the program's current one before the editor exists, so commands given
        // on a page are recorded where Steps() looks.
        UndoBuffer::Set(&undo);
        EXPECT_TRUE(editor.CreateEditorWindow(&host));
        editor.ShowWindow(SW_SHOW);
    }
    ~ShaderEditing() override
    {
        // The reverse of the setup: the window closes while the buffer is still set, the steps are
        // dropped while the members are alive, and the global pointer is cleared before `undo`
        // goes away.
        editor.DestroyWindow();
        undo.flush();
        UndoBuffer::Set(nullptr);
    }
    template <class Page> Page* Show(GObject& object)
    {
        // The result is null when the editor opened a page of another class, so the tests assert
        // on it before use. Showing a second object replaces the first, and Text and Enter then
        // work on the new page.
        editor.set_new_object(&object, false, true);
        return dynamic_cast<Page*>(editor.get_current_page());
    }
    /// The commands on the undo buffer.
    int Steps() const { return undo.get_current() + 1; }
    /// The page filled from its object again, after a refused entry.
    void Refill() { editor.get_current_handler()->set_data(*editor.get_current_page()); }
    std::string Text(unsigned id)
    {
        CString text;
        // Reads from the page that is current now, so the text follows an undo or a newly shown
        // object.
        editor.get_current_page()->GetDlgItem(int(id))->GetWindowText(text);
        return std::string((const char*)text);
    }
    /// Types `text` into a numeric edit of the page and commits it as the
    /// user does (focus, text, commit); false when the entry is refused.
    bool Enter(unsigned id, const char* text)
    {
        CWnd* edit = editor.get_current_page()->GetDlgItem(int(id));
        // GetDlgItem may give a temporary wrapper that is a plain CWnd. The permanent handle map
        // holds the object the page created, and the cast to the numeric edit can succeed on that
        // one alone.
        auto* control = dynamic_cast<GNumEditCtrl*>(CWnd::FromHandlePermanent(edit->m_hWnd));
        EXPECT_NE(control, nullptr);
        if (!control)
            return false;
        ::SetFocus(edit->m_hWnd);
        edit->SetWindowText(text);
        // Setting the text does not commit it; this call does, and its result tells whether the
        // entry was accepted.
        return control->execute_command(false);
    }

    // Members are destroyed from the last to the first, so the editor goes before the undo buffer
    // and the host window.
    ShaderPageHost host;
    UndoBuffer undo;
    PropertiesEditor editor;
};

std::vector<std::string> Names(TrackServiceCollection& items)
{
    // Kept in list order, so one comparison checks the names, their order and their number.
    std::vector<std::string> names;
    for (long i = 0; i < items.getCount(); ++i)
        names.push_back((const char*)items.at(i)->get_name());
    return names;
}
} // namespace

// ---- registration and casts
// ----------------------------------------------------------------------

TEST(ShaderHandlers, EachClassGetsItsHandlerAndCastsFollowTheMetaClassParents)
{
    // The pairs hold meta classes, so no shader or filter has to be built to look up its handler.
    struct Case
    {
        const GMetaClass* object;
        const GMetaClass* handler;
    } cases[] = {
        {&ConstantColorShader::gMetaClass_, &ConstantColorEditorHandler::gMetaClass_},
        {&ConstantOpacityShader::gMetaClass_, &ConstantOpacityEditorHandler::gMetaClass_},
        {&TuneHSVShader::gMetaClass_, &TuneHSVEditorHandler::gMetaClass_},
        {&FogShader::gMetaClass_, &FogEditorHandler::gMetaClass_},
        {&TwoColorFog::gMetaClass_, &TwoColorFogEditorHandler::gMetaClass_},
        {&FogRFilter::gMetaClass_, &FogRFilterEditorHandler::gMetaClass_},
        {&TwoColorFogRFilter::gMetaClass_, &TwoColorFogRFilterEditorHandler::gMetaClass_},
        {&AdvancedTextureShader::gMetaClass_, &TextureEditorHandler::gMetaClass_},
        {&AdvancedMaskedTextureShader::gMetaClass_, &MaskedTextureEditorHandler::gMetaClass_},
        {&PictureOpacityShader::gMetaClass_, &PictureOpacityEditorHandler::gMetaClass_},
        {&PhongPhotometricShader::gMetaClass_, &PhotometryEditorHandler::gMetaClass_},
        {&AdvancedBumpingShader::gMetaClass_, &BumpingEditorHandler::gMetaClass_},
        {&PictureProfileShader::gMetaClass_, &PictureProfileHandler::gMetaClass_},
        {&NoisyTexture2D::gMetaClass_, &GNoisyTexture2DHandler::gMetaClass_},
        {&NoisyOpacity2D::gMetaClass_, &GNoisyOpacity2DHandler::gMetaClass_},
        {&NoisyTexture3D::gMetaClass_, &GNoisyTexture3DHandler::gMetaClass_},
        {&NoisyOpacity3D::gMetaClass_, &GNoisyOpacity3DHandler::gMetaClass_},
        {&NoisyBumping2D::gMetaClass_, &GNoisyBumping2DHandler::gMetaClass_},
        {&NoisyBumping3D::gMetaClass_, &GNoisyBumping3DHandler::gMetaClass_},
        {&LocationDisturber::gMetaClass_, &GLocationDisturberHandler::gMetaClass_},
        {&RipplesShader::gMetaClass_, &RipplesEditorHandler::gMetaClass_},
        {&WaterShader::gMetaClass_, &WaterShaderHandler::gMetaClass_},
        {&EnvironMapShader::gMetaClass_, &EnvironmentMapHandler::gMetaClass_},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GEditorHandler::SelectEditorClassFor(c.object), c.handler) << c.object->getName();

    TuneHSVEditorHandler hsv;
    ConstantColorEditorHandler colour;
    FogRFilterEditorHandler filter;
    // cast_to_ answers null for a type that is not among the handler's parents. The constant
    // colour handler is a GEditorHandler but no ShaderEditorHandler, while the HSV handler is one.
    EXPECT_NE(hsv.cast_to_(ShaderEditorHandler::gTypeInfo_), nullptr);
    EXPECT_EQ(colour.cast_to_(ShaderEditorHandler::gTypeInfo_), nullptr);
    EXPECT_NE(colour.cast_to_(GEditorHandler::gTypeInfo_), nullptr);
    EXPECT_NE(filter.cast_to_(GRenderingFilterEditorHandler::gTypeInfo_), nullptr);
    // A texture node is not a shader node; a masked one is a texture node.
    MaskedTextureEditorHandler masked;
    EXPECT_EQ(masked.cast_to_(ShaderEditorHandler::gTypeInfo_), nullptr);
    EXPECT_NE(masked.cast_to_(TextureEditorHandler::gTypeInfo_), nullptr);
    // The filter base is abstract: nothing builds one by name.
    EXPECT_EQ(GRenderingFilterEditorHandler::gMetaClass_.getBuilder(), nullptr);

    ConstantOpacityShader opacity;
    ConstantColorShader shader(RGB_Color(1, 2, 3));
    colour.set_object(&shader);
    EXPECT_EQ(colour.get_object(), &shader);
    // An object of the wrong class does not leave the earlier one in place: the handler ends up
    // with no object, and asking it for curves then adds nothing to the list.
    colour.set_object(&opacity);
    EXPECT_EQ(colour.get_object(), nullptr);
    TrackServiceCollection items;
    colour.map_tracks_to_dividers(&items);
    EXPECT_EQ(items.getCount(), 0);
}

// ---- the preview render-type box
// -----------------------------------------------------------------

TEST(PreviewRenderType, ChoosingInOneBoxSetsTheDefaultAndMovesTheOthers)
{
    // The default render type is shared by the whole program, so it is saved here and restored at
    // the end of the test.
    const int before = PreviewViewPort::GetDefaultRenderType();
    PreviewViewPort::SetDefaultRenderType(PreviewViewPort::DraftPreview);
    ShaderPageHost host;
    PreviewRenderTypeCtrlOwner owner;
    owner.set_ID(3100);
    auto* first = dynamic_cast<CComboBox*>(owner.CreateCtrl(&host, false, CPoint(0, 0), 0));
    auto* second = dynamic_cast<CComboBox*>(owner.CreateCtrl(&host, true, CPoint(0, 40), 0));
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    CString shown;
    first->GetLBText(first->GetCurSel(), shown);
    EXPECT_STREQ((const char*)shown, "Draft Preview");
    EXPECT_EQ(first->GetCount(), 6);

    // SetCurSel sends no notification to the parent, so the notice a user's choice would cause is
    // handed to ProcessCmdMsg by hand, with the control's id in the low word and the code in the
    // high word.
    first->SetCurSel(PreviewViewPort::Production);
    LRESULT result = 0;
    const int handled = AbstractCtrlOwner::ProcessCmdMsg(
        false, MAKEWPARAM(first->GetDlgCtrlID(), CBN_SELENDOK), LPARAM(first->m_hWnd), &result);
    EXPECT_NE(handled, 0);
    // The box has six entries, so index 5 is the last one.
    EXPECT_EQ(PreviewViewPort::GetDefaultRenderType(), 5);
    // The test did not touch the second box, so its text can have changed only through the owner.
    second->GetLBText(second->GetCurSel(), shown);
    EXPECT_STREQ((const char*)shown, "Production");
    // The tool bars' customisation lists the box by its display name.
    GString names;
    EXPECT_TRUE(names.loadString(g_hAppModule, IDS_NAMES_TABLE_RENDERING));
    NamesMapper::Initialize(CString(names.c_str()));
    EXPECT_STREQ((const char*)NamesMapper::user_name_for(owner.getMetaClass()),
                 "Preview Viewport Rendering Type");
    // Another notice of the box changes nothing.
    EXPECT_EQ(owner.OnCmdMsg(first, CBN_SELCHANGE, false, 0, 0, &result), 0);

    // Index 0 is removed each time and the count read again, as the list gets shorter with every
    // removal.
    while (owner.getCtrlCount())
        owner.RemoveCtrl(0);
    PreviewViewPort::SetDefaultRenderType(before);
}

// ---- the colour page
// -----------------------------------------------------------------------------

TEST_F(ShaderEditing, ColourPageShowsTheNumbersAndRefusesOneOutOfRange)
{
    ConstantColorShader shader(RGB_Color(200, 100, 50));
    auto* page = Show<ColorPEPage>(shader);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(Text(IDC_COLOR_RED), "200");
    EXPECT_EQ(Text(IDC_COLOR_GREEN), "100");
    EXPECT_EQ(Text(IDC_COLOR_BLUE), "50");
    EXPECT_EQ(page->pick_button().get_color(), RGB_Color(200, 100, 50));
    // A constant colour has no distances to show.
    EXPECT_FALSE(page->GetDlgItem(IDC_COLOR_DISTANCE)->IsWindowVisible());
    EXPECT_FALSE(page->GetDlgItem(IDC_COLOR_MAX_DISTANCE_LABEL)->IsWindowVisible());

    // The copy starts out black, so finding 200, 100, 50 in it shows that get_data took the
    // numbers from the page. A return of 1 means that they were accepted.
    ConstantColorShader copy(RGB_Color(0, 0, 0));
    ConstantColorEditorHandler reader;
    reader.set_object(&copy);
    ASSERT_EQ(reader.get_data(*page), 1);
    EXPECT_EQ(copy.get_color(), RGB_Color(200, 100, 50));

    // 300 in the red edit: the range check stops it, the button keeps its
    // colour and the shader its own, with no undo step.
    EXPECT_FALSE(Enter(IDC_COLOR_RED, "300"));
    EXPECT_GE(boxes.count(), 1u);
    EXPECT_EQ(page->pick_button().get_color(), RGB_Color(200, 100, 50));
    EXPECT_EQ(shader.get_color(), RGB_Color(200, 100, 50));
    EXPECT_EQ(Steps(), 0);
    // Brings the edits back in line with the shader, so the refused 300 does not get in the way of
    // the next change.
    Refill();

    // A colour picked on the button writes the numbers and the shader.
    page->pick_button().change_color(RGB_Color(10, 20, 30));
    EXPECT_EQ(shader.get_color(), RGB_Color(10, 20, 30));
    EXPECT_EQ(Text(IDC_COLOR_GREEN), "20");
    EXPECT_EQ(Steps(), 1);
}

TEST_F(ShaderEditing, HueSaturationAndValueGoBothWaysAndShowAsThreeCurves)
{
    TuneHSVShader shader(2.5f, 0.5f, 40.0f);
    auto* page = Show<TuneHSVPEPage>(shader);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(Text(IDC_HSV_HUE), "2.5");
    EXPECT_TRUE(Enter(IDC_HSV_VALUE, "7"));
    EXPECT_FLOAT_EQ(shader.get_value(), 7.0f);
    // 10001 lies outside the range of the saturation, so the shader keeps 0.5. The step count
    // below stays at 1, from the accepted value entry.
    EXPECT_FALSE(Enter(IDC_HSV_SATURATION, "10001"));
    EXPECT_FLOAT_EQ(shader.get_saturation(), 0.5f);
    EXPECT_EQ(Steps(), 1);
    Refill();

    // The curves are asked of a separate handler on the same shader, independent of the one the
    // editor shows.
    TuneHSVEditorHandler handler;
    handler.set_object(&shader);
    TrackServiceCollection items;
    handler.map_tracks_to_dividers(&items);
    EXPECT_EQ(Names(items), (std::vector<std::string>{"Hue", "Saturation", "Value"}));
}

// ---- the opacity ramp
// ----------------------------------------------------------------------------

namespace
{
/// The sample pixel over a black and a white cell at opacity o, as the
/// ramp colour (white) seen through the board: 255 (1 - o) and 255.
void ExpectSampleAt(double o)
{
    // The sample picture belongs to the one shared ramp object, so it shows the opacity it was
    // last drawn for. At 0.4 the black cell reads 255 * 0.6 = 153, at 0 it is as white as the ramp
    // colour, and at 1 it is plain black.
    PixelMap& sample = OpacityRamp::Get().sample();
    const RGB_Color black = sample.get_pixel(0, 0); // cell (0, 0): column + row even
    const RGB_Color white = sample.get_pixel(OpacityRamp::kCellWidth, 0);
    EXPECT_NEAR(black.red, 255.0 * (1.0 - o), 0.5) << o;
    EXPECT_EQ(white.red, 255) << o;
}
} // namespace

TEST_F(ShaderEditing, ClicksOnTheRampSetTheOpacityAsOneUndoStepEach)
{
    ConstantOpacityShader shader(0.4f);
    auto* page = Show<ConstantOpacityPEPage>(shader);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(Text(IDC_OPACITY_VALUE), "40");
    ExpectSampleAt(0.4);
    // The ramp fades from the board at the left to white at the right.
    PixelMap& ramp = OpacityRamp::Get().ramp();
    EXPECT_EQ(ramp.get_pixel(0, 0), RGB_Color(0, 0, 0));
    // This pixel lies in the second row of cells, where the last cell is a black one. It is
    // covered by 127/128 of white, about 253, one part short of full white; a white cell would
    // read 255 and miss the tolerance.
    EXPECT_NEAR(ramp.get_pixel(OpacityRamp::kWidth - 1, OpacityRamp::kCellHeight).red,
                255.0 * 127 / 128, 0.5);

    CRect rect;
    // GetWindowRect answers in screen coordinates, while the mouse messages below carry positions
    // within the page, so the rectangle has to be converted first.
    page->ramp_view().GetWindowRect(&rect);
    page->ScreenToClient(&rect);
    auto click = [&](int x)
    {
        // The messages go to the page and not to the ramp's own window. The height is fixed two
        // pixels below the ramp's top edge, so x alone decides the opacity.
        page->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, rect.top + 2));
        page->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(x, rect.top + 2));
    };
    click(rect.left);
    EXPECT_FLOAT_EQ(shader.get_opacity(), 1.0f);
    EXPECT_EQ(Steps(), 1);
    // Opacity falls from 1 at the left edge to 0 at the right one. rect.right is already one past
    // the last pixel and still counts as the end of the ramp.
    click(rect.right);
    EXPECT_FLOAT_EQ(shader.get_opacity(), 0.0f);
    EXPECT_EQ(Steps(), 2);
    ExpectSampleAt(0.0);
    click(rect.right); // the current value: no command
    EXPECT_EQ(Steps(), 2);
    // Off the ramp the page's own click handling, no opacity.
    page->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(rect.left, rect.bottom + 20));
    EXPECT_EQ(Steps(), 2);

    // The steps come back in reverse order, 0 to 1 and then 1 to 0.4, and the edit and the sample
    // picture have to follow the shader each time.
    undo.Undo();
    EXPECT_FLOAT_EQ(shader.get_opacity(), 1.0f);
    EXPECT_EQ(Text(IDC_OPACITY_VALUE), "100");
    ExpectSampleAt(1.0);
    undo.Undo();
    EXPECT_FLOAT_EQ(shader.get_opacity(), 0.4f);
    ExpectSampleAt(0.4);
    EXPECT_EQ(boxes.count(), 0u);
}

// A copy of a ramp command, made or assigned, is whole: it finds the page
// again and sets the opacity as the command it copies would.
TEST_F(ShaderEditing, ACopyOfARampCommandSetsTheOpacityOnTheSamePage)
{
    ConstantOpacityShader shader(0.4f);
    auto* page = Show<ConstantOpacityPEPage>(shader);
    ASSERT_NE(page, nullptr);
    ConstOpacityCtrlCommand original;
    // Ties the command to the page through one of its controls; the copies are checked below to
    // have the same editor. The original itself is not run.
    original.make_undo_data(page->GetDlgItem(IDC_OPACITY_VALUE));
    original.set_control_id(IDC_OPACITY_VALUE);
    // The command's values are percentages, as in the edit: 70 becomes an opacity of 0.7 in the
    // shader.
    original.set_curr_opacity(70);
    original.set_prev_opacity(40);
    // Made with new and not deleted here, since a command that has been done sits on the undo
    // buffer, where the Undo below finds it.
    auto* made = new ConstOpacityCtrlCommand(original);
    auto* assigned = new ConstOpacityCtrlCommand;
    *assigned = original;
    for (ConstOpacityCtrlCommand* copy : {made, assigned})
    {
        EXPECT_EQ(copy->get_control_id(), unsigned(IDC_OPACITY_VALUE));
        EXPECT_EQ(copy->get_editor(), original.get_editor());
        EXPECT_FLOAT_EQ(copy->get_prev_opacity(), 40);
        EXPECT_TRUE(copy->Do());
        EXPECT_FLOAT_EQ(shader.get_opacity(), 0.7f);
        EXPECT_EQ(Text(IDC_OPACITY_VALUE), "70");
        // Back to the previous 40 percent, so the assigned copy starts from the same 0.4 as the
        // constructed one.
        undo.Undo();
        EXPECT_FLOAT_EQ(shader.get_opacity(), 0.4f);
    }
    EXPECT_EQ(boxes.count(), 0u);
}

TEST(OpacityCurve, ShowsPercentAndStoresTheClampedUnitValue)
{
    ConstantOpacityShader shader(0.5f);
    // A single key at time 0 gives the divider a value to read and write.
    shader.opacity_track().insert_key(new GDoubleAnimatableParameter(0, 0.5));
    ConstantOpacityEditorHandler handler;
    handler.set_object(&shader);
    TrackServiceCollection items;
    handler.map_tracks_to_dividers(&items);
    ASSERT_EQ(items.getCount(), 1);
    EXPECT_EQ(Names(items), std::vector<std::string>{"Opacity"});
    TrackDivider* divider = items.at(0)->get_divider();
    ASSERT_NE(divider, nullptr);
    EXPECT_DOUBLE_EQ(divider->get_value(&shader.opacity_track(), 0), 50.0);
    // 150 percent would be 1.5 as a unit value and is clamped to 1.0. The key is then read
    // directly, past the divider, to see what was really stored.
    divider->set_value(&shader.opacity_track(), 0, 150.0);
    auto* key = static_cast<GDoubleAnimationTrack&>(shader.opacity_track()).get_typed_key(0);
    EXPECT_DOUBLE_EQ(key->value, 1.0);
}

// ---- fogs
// ----------------------------------------------------------------------------------------

TEST_F(ShaderEditing, FogColoursTruncateOnTheEditsAndRoundOnTheButtons)
{
    // In the edits 0.5 * 255 = 127.5 is cut to 127 and 0.25 * 255 = 63.75 to 63. The colour button
    // further down rounds the same 127.5 up to 128.
    FogShader fog(100.0, 5000.0, GFColor(0.5f, 0.25f, 1.0f));
    auto* page = Show<ColorPEPage>(fog);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(Text(IDC_COLOR_RED), "127");
    EXPECT_EQ(Text(IDC_COLOR_GREEN), "63");
    EXPECT_TRUE(page->GetDlgItem(IDC_COLOR_DISTANCE)->IsWindowVisible());
    EXPECT_TRUE(page->GetDlgItem(IDC_COLOR_MAX_DISTANCE_LABEL)->IsWindowVisible());
    EXPECT_EQ(Text(IDC_COLOR_DISTANCE), "100");
    // 0 is no fog distance.
    EXPECT_FALSE(Enter(IDC_COLOR_DISTANCE, "0"));
    EXPECT_DOUBLE_EQ(fog.get_distance(), 100.0);
    Refill();
    EXPECT_TRUE(Enter(IDC_COLOR_MAX_DISTANCE, "250"));
    EXPECT_DOUBLE_EQ(fog.get_maxdistance(), 250.0);
    // The accepted 250 is the one step; the refused 0 left none.
    EXPECT_EQ(Steps(), 1);

    TwoColorFog layered;
    layered.set_top_color(GFColor(0.5f, 0.5f, 0.5f));
    auto* two = Show<TwoColorFogPage>(layered);
    ASSERT_NE(two, nullptr);
    auto* top = dynamic_cast<GColorButtonCtrl*>(two->control_of(IDC_TWO_FOG_TOP_COLOR));
    ASSERT_NE(top, nullptr);
    EXPECT_EQ(top->get_color(), RGB_Color(128, 128, 128));
    // 0 is a start distance of the two-colour fog.
    EXPECT_TRUE(Enter(IDC_TWO_FOG_START, "0"));
    EXPECT_DOUBLE_EQ(layered.get_nearest(), 0.0);
    // The transparency distance edit writes the value read by get_farest, and it takes 0 just as
    // the start distance does.
    EXPECT_TRUE(Enter(IDC_TWO_FOG_TRANSPARENCY, "0"));
    EXPECT_DOUBLE_EQ(layered.get_farest(), 0.0);

    // The box works the other way round from the property: ticking it clears `volumetric`, and a
    // second click sets it again.
    CWnd* flat = two->GetDlgItem(IDC_TWO_FOG_NO_3D);
    ASSERT_TRUE(layered.get_volumetric());
    ::SetFocus(flat->m_hWnd);
    flat->SendMessage(BM_CLICK, 0, 0);
    EXPECT_FALSE(layered.get_volumetric());
    flat->SendMessage(BM_CLICK, 0, 0);
    EXPECT_TRUE(layered.get_volumetric());
}

TEST_F(ShaderEditing, TheTwoColourFogPageShowsItsLayersFromTheTopColourDownToTheBottomOne)
{
    TwoColorFog fog;
    // Show is asked for the two-colour page, so this pointer is null if any other page came up,
    // even though it is held as a plain PEPage.
    PEPage* page = Show<TwoColorFogPage>(fog);
    ASSERT_NE(page, nullptr);
    CWnd* picture = page->GetDlgItem(IDC_TWO_FOG_PICTURE);
    ASSERT_NE(picture, nullptr);
    // STM_GETIMAGE hands out the control's own bitmap, so the test selects it for reading and does
    // not delete it.
    auto bitmap = HBITMAP(picture->SendMessage(STM_GETIMAGE, IMAGE_BITMAP, 0));
    ASSERT_NE(bitmap, nullptr);
    // The real size is needed because the bitmap may not measure 234 x 244. The lambda below
    // scales each point: in a bitmap 468 wide, x 128 would be read at 256.
    BITMAP info{};
    ASSERT_NE(::GetObject(bitmap, sizeof info, &info), 0);
    HDC dc = ::CreateCompatibleDC(nullptr);
    HGDIOBJ old = ::SelectObject(dc, bitmap);
    // The picture is drawn 234 x 244: its column of air runs from y 40 to 200.
    const auto at = [&](int x, int y)
    { return ::GetPixel(dc, x * info.bmWidth / 234, y * info.bmHeight / 244); };
    // The first two points lie 4 units inside the top and the bottom of the column, the third
    // outside it on the paper. All are read before the bitmap is selected out of the device
    // context.
    const COLORREF high = at(128, 44), low = at(128, 196), paper = at(2, 230);
    ::SelectObject(dc, old);
    ::DeleteDC(dc);
    // Comparing channels against each other, not with exact colours, lets the picture's shades
    // vary as long as blue leads at the top and red at the bottom.
    EXPECT_GT(GetBValue(high), GetRValue(high)) << "the top colour, blue";
    EXPECT_GT(GetRValue(low), GetBValue(low)) << "the bottom colour, warm grey";
    EXPECT_EQ(paper, RGB(255, 255, 255));
}

TEST_F(ShaderEditing, TwoColourFogRangesRefuseWithThePromptAndNoUndoStep)
{
    TwoColorFog fog;
    ASSERT_NE(Show<TwoColorFogPage>(fog), nullptr);
    // 1.5 is above what the two heights accept, and 1e39 is more than a float can hold, which ends
    // near 3.4e38. Each value is a function so that it can be read from the fog both before and
    // after the entry.
    struct Case
    {
        unsigned id;
        const char* text;
        std::function<double()> value;
    } cases[] = {
        {IDC_TWO_FOG_TOP, "1.5", [&] { return fog.get_top(); }},
        {IDC_TWO_FOG_BOTTOM, "1.5", [&] { return fog.get_bottom(); }},
        {IDC_TWO_FOG_START, "1e39", [&] { return double(fog.get_nearest()); }},
        {IDC_TWO_FOG_TRANSPARENCY, "1e39", [&] { return double(fog.get_farest()); }},
        {IDC_TWO_FOG_MAX_DISTANCE, "1e39", [&] { return double(fog.get_maxdistance()); }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.id);
        const double before = c.value();
        // Cleared for each case, so the count of one below belongs to this entry alone.
        boxes.clear();
        EXPECT_FALSE(Enter(c.id, c.text));
        EXPECT_EQ(boxes.count(), 1u);
        // Exact equality is right even for floating point, because a refused entry must not write
        // the value at all.
        EXPECT_EQ(c.value(), before);
        EXPECT_EQ(Steps(), 0);
        // Puts valid text back, so a refused entry is not still in its edit when the next case is
        // typed.
        Refill();
    }
}

TEST(FogCurves, OneAndTwoColourFogsListTheirCurvesInThePagesOrder)
{
    FogShader fog;
    FogEditorHandler fogHandler;
    fogHandler.set_object(&fog);
    TrackServiceCollection one;
    fogHandler.map_tracks_to_dividers(&one);
    EXPECT_EQ(Names(one), (std::vector<std::string>{"Red", "Green", "Blue", "Max Distance",
                                                    "Transparency Distance"}));
    ASSERT_EQ(one.getCount(), 5);
    // Comparing the tracks themselves catches a curve listed under the wrong name, which the names
    // alone would not show. Max Distance comes before Transparency Distance, at 3 and 4.
    EXPECT_EQ(one.at(0)->get_track(), &fog.color_track());
    EXPECT_EQ(one.at(3)->get_track(), &fog.maxdistance_track());
    EXPECT_EQ(one.at(4)->get_track(), &fog.distance_track());

    // The blanks at the end of the two height names are part of the names and must match. Six
    // colour channels, two intensities, three distances and two heights make the 13 curves.
    const std::vector<std::string> layered{
        "Top Red",      "Top Green",     "Top Blue",         "Bottom Red", "Bottom Green",
        "Bottom Blue",  "Top Intensity", "Bottom Intensity", "Starts at",  "Transparency Distance",
        "Max Distance", "Top Height ",   "Bottom Height "};
    TwoColorFog shader;
    TwoColorFogEditorHandler shaderHandler;
    shaderHandler.set_object(&shader);
    TrackServiceCollection two;
    shaderHandler.map_tracks_to_dividers(&two);
    EXPECT_EQ(Names(two), layered);
    ASSERT_EQ(two.getCount(), 13);
    EXPECT_EQ(two.at(11)->get_color(), RGB_Color(155, 0, 155));
    EXPECT_EQ(two.at(12)->get_color(), RGB_Color(80, 0, 80));
    // Index 8 is "Starts at", the curve of the nearest distance.
    EXPECT_EQ(two.at(8)->get_track(), &shader.nearest_track());

    // The filter's lengths are scene-unit tracks: its curves read them.
    TwoColorFogRFilter filter(120.0);
    TwoColorFogRFilterEditorHandler filterHandler;
    filterHandler.set_object(&filter);
    TrackServiceCollection three;
    filterHandler.map_tracks_to_dividers(&three);
    EXPECT_EQ(Names(three), layered);
    ASSERT_EQ(three.getCount(), 13);
    // Key 0 of the transparency distance is first taken from the filter and then read through the
    // divider, so the 120 given to the constructor has to come back unchanged.
    three.at(9)->get_track()->set_key_from_object(0);
    EXPECT_DOUBLE_EQ(three.at(9)->get_divider()->get_value(three.at(9)->get_track(), 0), 120.0);
}

TEST(FogSwitch, DisablingTwiceGivesBackTheFirstStateAndAskingChangesNothing)
{
    FogShader fog;
    TwoColorFog layered;
    FogRFilter filter;
    TwoColorFogRFilter layeredFilter;
    FogEditorHandler a;
    TwoColorFogEditorHandler b;
    FogRFilterEditorHandler c;
    TwoColorFogRFilterEditorHandler d;
    a.set_object(&fog);
    b.set_object(&layered);
    c.set_object(&filter);
    d.set_object(&layeredFilter);
    for (GEditorHandler* handler : std::initializer_list<GEditorHandler*>{&a, &b, &c, &d})
    {
        SCOPED_TRACE(handler->getMetaClass()->getName());
        // The argument 1 asks for the state and 0 switches it and returns the new one. From 0 the
        // calls run 0, 0, 1, 1, 0, 0, so asking twice in a row shows that the question itself
        // switches nothing.
        const int first = handler->turn_off(1);
        EXPECT_EQ(first, 0);
        EXPECT_EQ(handler->turn_off(1), first);
        EXPECT_EQ(handler->turn_off(0), 1);
        EXPECT_EQ(handler->turn_off(1), 1);
        EXPECT_EQ(handler->turn_off(0), 0);
        EXPECT_EQ(handler->turn_off(1), first);
    }
    // Read from the objects and not through the handlers, to show that two switches left the fog
    // and the filter really on.
    EXPECT_EQ(fog.isDisabled(), 0);
    EXPECT_EQ(filter.is_turnoff(), 0);
}
