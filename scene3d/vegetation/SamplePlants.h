// The sample plants of the material previews: a plant named "Sample" of
// one stump, one leaf or one needle cell, kept as resources of the library
// and read from them wearing the material to be shown.
//
// The sample plants of the material previews (`SamplePlants.h`: `sample_plant` (index, shader)) are
// three resources "IDR_MV_3OO1" to "3" of type `MV_3OO` (`vegetation/samples/`), each a plant
// "Sample" of one stump, leaf or needle cell written by the program `scene3d_sample_plants_writer`
// from the cell classes (a test compares them byte for byte), read wearing only the shader given.
#pragma once

#include "scene3d/module/Forward.h"

#include <string>

/// A new sample plant for index 0 (stump), 1 (leaf) or 2 (needle cell)
/// whose only material is `shader`, which it takes over; null for another
/// index or a resource that cannot be read. The caller owns the plant.
Plant* sample_plant(int index, Shader* shader);

namespace SamplePlants
{
constexpr int Count = 3;
/// The resource's name for an index: "IDR_MV_3OO1" for 0.
std::string ResourceName(int index);
/// The plant the resource holds, as built: empty materials table, both
/// densities 1, one cell in the root branch. Null for another index.
Plant* Build(int index);
/// The resource's bytes: the built plant as one persistent pointer.
std::string Bytes(int index);
} // namespace SamplePlants
