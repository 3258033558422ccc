// The module's anchor and the companion of the line-drawing contexts,
// registered after the commands.
#include "plugins/Spinecraft/SkeletonCreator.h"

#include "plugins/Spinecraft/SpinecraftModule.h"

#include "platform/gdi.h"
#include "platform/windows_ui.h"

namespace Spinecraft
{
// The type record is named after the class alone, the meta-class after its
// full name.
const ::type_info InstanceHolder::gTypeInfo_("InstanceHolder");
const ::type_info& InstanceHolder::getTypeInfo_() const
{
    return gTypeInfo_;
}
void* InstanceHolder::cast_to_(const ::type_info& type) const
{
    if (type == gTypeInfo_)
        return const_cast<InstanceHolder*>(this);
    return GObject::cast_to_(type);
}
const ::GMetaClass InstanceHolder::gMetaClass_(&g_hSpinecraftModule, InstanceHolder::gTypeInfo_,
                                               "Spinecraft::InstanceHolder",
                                               &::GDefaultBuilder<InstanceHolder>,
                                               &::GDefaultDestroyer<InstanceHolder>,
                                               &GObject::gMetaClass_);
const ::GMetaClass* InstanceHolder::getMetaClass() const
{
    return &gMetaClass_;
}

HINSTANCE Module()
{
    return InstanceHolder::gMetaClass_.getModule();
}
} // namespace Spinecraft

namespace
{
/// The screen steps of adjust_mouse_pos by direction.
struct CursorNudge
{
    int dx, dy;
};
constexpr CursorNudge kCursorNudges[] = {{-1, 0}, {0, -1}, {1, 0}, {0, 1}};
constexpr int kCursorNudgeCount = int(sizeof kCursorNudges / sizeof kCursorNudges[0]);

constexpr unsigned kPlaneCursorId = 101;
constexpr unsigned kSurfaceCursorId = 102;
} // namespace

double SkeletonCreator::PenPressureIncrement = 100.0;

SkeletonCreator::SkeletonCreator()
    : plane_cursor(LoadCursorA(Spinecraft::Module(), MAKEINTRESOURCE(kPlaneCursorId))),
      surface_cursor(LoadCursorA(Spinecraft::Module(), MAKEINTRESOURCE(kSurfaceCursorId)))
{
}

bool SkeletonCreator::adjust_mouse_pos(int direction)
{
    // Only the table's four directions move the cursor.
    if (direction < 0 || direction >= kCursorNudgeCount)
        return false;
    POINT at{};
    if (!GetCursorPos(&at))
        return false;
    const CursorNudge& step = kCursorNudges[direction];
    return SetCursorPos(at.x + step.dx, at.y + step.dy) != FALSE;
}
