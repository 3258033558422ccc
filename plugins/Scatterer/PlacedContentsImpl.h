// The members of the placed contents and their meta-classes, for the
// modules that place contents of their own by the scattering layouts.
#pragma once

#include "base/CLog.h"
#include "base/pstream.h"
#include "plugins/Scatterer/PlacedContents.h"
#include "scene3d/terrain/Seedling.h"

#include <memory>

namespace placedcontents
{
/// Builds a contents for reading, seen through its contents base (the
/// first of its two GRTTIObject parts).
template <class T, class Base> GRTTIObject* PlacedContentsBuilder()
{
    // T reaches GRTTIObject through both bases, so a direct conversion would be ambiguous and
    // would not compile.
    return static_cast<Base*>(new T(GStreamable::streamableInit));
}
} // namespace placedcontents

// Use it once per class, in one source file, since it defines the static meta-class and
// getMetaClass. The class must inherit the streamable constructor, which the builder calls.
#define MRV_IMPLEMENT_PLACED_META(module, Class, ContentsBase, Placement)                          \
    G_IMPLEMENT_RTTI2(Class, ContentsBase, Placement)                                              \
    const ::GMetaClass Class::gMetaClass_(                                                         \
        module, Class::gTypeInfo_, #Class,                                                         \
        &placedcontents::PlacedContentsBuilder<Class, ContentsBase>, &::GDefaultDestroyer<Class>,  \
        2, ::GTwoBases<ContentsBase, Placement>::list);                                            \
    const ::GMetaClass* Class::getMetaClass() const                                                \
    {                                                                                              \
        return &gMetaClass_;                                                                       \
    }

template <class ContentsBase, class Placement>
bool PlacedContents<ContentsBase, Placement>::build_garden(RenderableMesh* mesh)
{
    auto garden = std::make_shared<Garden>(mesh, this);
    // The generator is held here until it is known who has to delete it.
    std::unique_ptr<SeedlingGenerator> generator(this->makeSeedlingGenerator());
    // The qualified name picks the placement part's overload with four arguments instead of
    // calling this function again.
    const bool planted =
        Placement::build_garden(garden.get(), mesh, this->get_area(), generator.get());
    // Without the release a generator that the part has already deleted would be deleted a second
    // time.
    if (planted)
        (void)generator.release(); // the placement part deleted it
    // The swap happens before the result is looked at, so a pass that did not start also replaces
    // the old garden. It then skips clear_dirty, and the contents stays out of date.
    this->swap_in_garden(std::move(garden));
    if (!planted)
        return false;
    this->clear_dirty();
    return true;
}

template <class ContentsBase, class Placement>
void PlacedContents<ContentsBase, Placement>::write(opstream& os)
{
    // The placement part writes a version byte of its own after the base's record, and read must
    // take the parts in this same order.
    os.writeByte(version);
    ContentsBase::write(os);
    Placement::save(os);
}

template <class ContentsBase, class Placement>
void PlacedContents<ContentsBase, Placement>::read(ipstream& is)
{
    const uint8_t stored = is.readByte();
    is.check();
    if (stored > version)
        MRV_LOG("%s record of version %d read as version %d", ContentsBase::getClassName(),
                int(stored), int(version));
    ContentsBase::read(is);
    Placement::load(is);
}
