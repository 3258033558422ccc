#include "plugins/Rarazor/spraymaker/WaterSprayGenerator.h"

#include "base/GException.h"
#include "base/GSUSInfo.h"
#include "base/ModuleRegistry.h"
#include "base/pstream.h"
#include "platform/standalone/FieldError.h"

// The entry point reports the module to the base library on attach.
MRV_DEFINE_LIBRARY_MODULE(g_hSpraymakerModule)

G_IMPLEMENT_META(Spraymaker::WaterSprayGenerator, G3D_Object, &g_hSpraymakerModule)

namespace Spraymaker
{
WaterSprayGenerator::WaterSprayGenerator() = default;

WaterSprayGenerator::~WaterSprayGenerator() = default;

void WaterSprayGenerator::write(opstream& os)
{
    os.writeByte(kRecordVersion);
    G3D_Object::write(os);
    os << width << horizontal_speed << vertical_start_speed << gravity;
}

void WaterSprayGenerator::read(ipstream& is)
{
    const int v = is.readByte();
    if (v > kRecordVersion)
        throw InvalidPStream_Exception(
            mrv::FieldError("A spray generator", "version", v, "is unknown"));
    G3D_Object::read(is);
    is >> width >> horizontal_speed >> vertical_start_speed >> gravity;
    // Checked in the project's unit: a width the writer's unit takes beyond
    // a double would be written as one no reader takes.
    width *= GSUSInfo::InputScale();
    is.checkFinite({width, horizontal_speed, vertical_start_speed, gravity});
}
} // namespace Spraymaker
