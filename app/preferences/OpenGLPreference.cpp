#include "app/preferences/OpenGLPreference.h"

#include "app/AppModule.h"
#include "app/AppResource.h"
#include "gui/RegistryManager.h"
#include "render/OpenGLRenderer.h"
#include "scene3d/actions/AbstractCommand.h"

#include <iterator>

namespace
{
const char* const kOpenGLSection = "OpenGLOptions";
const char* const kHWDoubleBuffer = "UseHWDoubleBuffer";
const char* const kBackFacesAsPoints = "DrawBackFacesAsPoints";
const char* const kPlantsAsFlipboards = "DrawPlantAsFlipboard";
const char* const kSaveZBuffer = "SaveZBuffer";
const char* const kTextureFilter = "TextureFilter";
const char* const kRefreshAll = "RefreshAllViewportsCommand";

/// The filters of the page's rows: GL_NEAREST_MIPMAP_NEAREST,
/// GL_LINEAR_MIPMAP_NEAREST, GL_NEAREST_MIPMAP_LINEAR, GL_LINEAR_MIPMAP_LINEAR.
constexpr int kOpenGLFilterRows[] = {9984, 9985, 9986, 9987};
} // namespace

COpenGLOptionsPage::COpenGLOptionsPage() : CPropertyPage(IDD_PREF_OPENGL) {}

void COpenGLOptionsPage::DoDataExchange(CDataExchange* dx)
{
    CPropertyPage::DoDataExchange(dx);
    DDX_Check(dx, IDC_OPENGL_LIGHTING, m_lighting);
    DDX_Check(dx, IDC_OPENGL_SMOOTH, m_smooth);
    DDX_Check(dx, IDC_OPENGL_HW_DOUBLE_BUFFER, m_hwDoubleBuffer);
    DDX_Check(dx, IDC_OPENGL_BACK_FACES, m_backFacesAsPoints);
    DDX_Check(dx, IDC_OPENGL_FLIPBOARDS, m_plantsAsFlipboards);
    DDX_Check(dx, IDC_OPENGL_SAVE_ZBUFFER, m_saveZBuffer);
    DDX_CBIndex(dx, IDC_OPENGL_TEXTURE_FILTER, m_filterRow);
}

int OpenGLPreference::FilterRow(int filter)
{
    for (int row = 0; row < int(std::size(kOpenGLFilterRows)); ++row)
        if (kOpenGLFilterRows[row] == filter)
            return row;
    return -1;
}

void OpenGLPreference::data_to_page(CPropertyPage& base)
{
    auto& page = static_cast<COpenGLOptionsPage&>(base);
    const SOpenGLProperties& prop = OpenGLRenderer::gl_prop;
    page.m_lighting = prop.lighting;
    page.m_smooth = !prop.flat_shading;
    page.m_hwDoubleBuffer = prop.use_hw_double_buffer != 0;
    page.m_backFacesAsPoints = prop.draw_back_faces_as_points != 0;
    page.m_plantsAsFlipboards = prop.draw_plant_as_flipboard;
    page.m_saveZBuffer = prop.save_zbuffer;
    page.m_filterRow = FilterRow(prop.texture_filter);
}

void OpenGLPreference::data_from_page(CPropertyPage& base)
{
    const auto& page = static_cast<COpenGLOptionsPage&>(base);
    SOpenGLProperties& prop = OpenGLRenderer::gl_prop;
    prop.lighting = page.m_lighting != 0;
    prop.flat_shading = page.m_smooth == 0;
    prop.use_hw_double_buffer = page.m_hwDoubleBuffer != 0;
    prop.draw_back_faces_as_points = page.m_backFacesAsPoints != 0;
    prop.draw_plant_as_flipboard = page.m_plantsAsFlipboards != 0;
    prop.save_zbuffer = page.m_saveZBuffer != 0;
    AbstractCommand::Execute(kRefreshAll, false);
    if (page.m_filterRow >= 0 && page.m_filterRow < int(std::size(kOpenGLFilterRows)))
        prop.texture_filter = kOpenGLFilterRows[page.m_filterRow];
}

void OpenGLPreference::save()
{
    RegistryManager& registry = RegistryManager::get();
    const SOpenGLProperties& prop = OpenGLRenderer::gl_prop;
    registry.WriteProfileInt(kOpenGLSection, kHWDoubleBuffer, prop.use_hw_double_buffer != 0);
    registry.WriteProfileInt(kOpenGLSection, kBackFacesAsPoints,
                             prop.draw_back_faces_as_points != 0);
    registry.WriteProfileInt(kOpenGLSection, kPlantsAsFlipboards, prop.draw_plant_as_flipboard);
    registry.WriteProfileInt(kOpenGLSection, kSaveZBuffer, prop.save_zbuffer);
    registry.WriteProfileInt(kOpenGLSection, kTextureFilter, prop.texture_filter);
}

void OpenGLPreference::load()
{
    RegistryManager& registry = RegistryManager::get();
    SOpenGLProperties& prop = OpenGLRenderer::gl_prop;
    auto flag = [&](const char* key, int current)
    { return registry.GetProfileInt(kOpenGLSection, key, current != 0) != 0; };
    prop.use_hw_double_buffer = flag(kHWDoubleBuffer, prop.use_hw_double_buffer);
    prop.draw_back_faces_as_points = flag(kBackFacesAsPoints, prop.draw_back_faces_as_points);
    prop.draw_plant_as_flipboard = flag(kPlantsAsFlipboards, prop.draw_plant_as_flipboard);
    prop.save_zbuffer = flag(kSaveZBuffer, prop.save_zbuffer);
    prop.texture_filter =
        int(registry.GetProfileInt(kOpenGLSection, kTextureFilter, prop.texture_filter));
}

G_IMPLEMENT_META(OpenGLPreference, GPreference, &g_hAppModule)
