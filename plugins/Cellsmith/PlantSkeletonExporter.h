// The plant skeleton exporter of File > Export: for every plant handed
// over, a block of text lines ("*.pls") with each cell's base, the
// directions and lengths of its cross axes, its class and its material,
// the side branches nested in brackets.
#pragma once

#include "app/external/MenuBasedClasses.h"

#include <string>

class Plant;

namespace Cellsmith
{
/// The plant's block, lines ending in CR LF, numbers with "." whatever the
/// locale.
std::string plant_skeleton(const Plant& plant);
} // namespace Cellsmith

class PSXPlantsExporter : public G3D_Exporter
{
public:
    PSXPlantsExporter();
    ~PSXPlantsExporter() override;

    void file_filter(GString& filter) const override;
    /// The plants of the list, one block each, in list order; a file that
    /// cannot be written is reported in a message box.
    void export_objects_list(const char* file, const G3D_Object_List& objects) override;

    G_DECLARE_META()
};
