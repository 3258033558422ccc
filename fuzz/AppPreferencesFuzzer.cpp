// The application preferences' part of a project: the bytes are read as the
// records a project carries. Whatever they hold, the settings they reach
// stay within the ranges the Preferences pages allow, and a part that is
// accepted is written out and read back to the same settings.
#include "app/preferences/CompatibilityPreferences.h"
#include "base/Check.h"
#include "base/pstream.h"
#include "gui/dialogs/GPreference.h"
#include "render/GRenderer.h"
#include "scene3d/actions/UndoBuffer.h"
#include "scene3d/viewbase/GForkRendering.h"
#include "scene3d/viewbase/ViewPortSettings.h"

#include <cstdlib>
#include <exception>
#include <string>

namespace
{
std::string Settings()
{
    return std::to_string(GForkRendering::m_CPUNumber) + " " +
           std::to_string(ViewPortSettings::GetUsePutPixel()) + " " +
           std::to_string(ViewPortSettings::UsePyramidalDepthBuffer()) + " " +
           std::to_string(int(GFieldRenderingInfo::getFieldOrder()));
}

std::string Saved()
{
    ompstream os;
    GPreferencesList(true).save_project_data(os);
    return std::string(os.buffer(), size_t(os.length()));
}

bool Loaded(const std::string& bytes)
{
    try
    {
        impstream is(bytes.data(), long(bytes.size()));
        GPreferencesList::load_project_data(is);
        return true;
    }
    catch (const std::exception&)
    {
        return false;
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The application library registers the preferences.
    static const GMetaClass* const linked = &CompatibilityPreference::gMetaClass_;
    MRV_CHECK(linked);
    const bool accepted = Loaded(std::string(reinterpret_cast<const char*>(data), size));
    MRV_CHECK_GE(GForkRendering::m_CPUNumber, 0);
    MRV_CHECK_LE(GForkRendering::m_CPUNumber, 64);
    MRV_CHECK_LE(int(GFieldRenderingInfo::getFieldOrder()), 1);
    if (accepted)
    {
        const std::string settings = Settings();
        MRV_CHECK(Loaded(Saved()));
        MRV_CHECK_EQ(Settings(), settings);
    }
    return 0;
}
