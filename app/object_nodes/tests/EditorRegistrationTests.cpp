// What the registry finds for the area editors' object classes, and the
// small objects of their drags: the drop's current area read through a
// copy after the area went, dragged contents and picture locations copied
// with what they carry.
#include "app/editor/GEditorHandler.h"
#include "app/nature/ContentsDragDrop.h"
#include "app/object_nodes/terrain/AreaHandlers.h"
#include "app/object_nodes/terrain/ContentsDraggedObject.h"
#include "app/object_nodes/terrain/MeshModifierHandlers.h"
#include "app/object_nodes/terrain/MeshShaderHandlers.h"
#include "app/pages/ImageLocationPage.h"

#include "image/PixelMapLocation.h"
#include "scene3d/areas/Area.h"
#include "scene3d/areas/FloraContents.h"
#include "scene3d/lines/GPolyline.h"
#include "scene3d/meshes/shader/MeshShader.h"
#include "scene3d/terrain/MeshModifierBehaviour.h"

#include <gtest/gtest.h>

#include <memory>

// Checks which editor handler the registry picks for terrain object classes, and how the small
// objects of a drag behave when copied. The lookups start from static meta-class objects; just one
// scene object, a modifier on the stack, is built for them. The other two tests copy each drag
// object both by constructor and by assignment, since C++ treats these as separate functions. The
// sources are declared ahead of the objects that refer to them, so they outlive them unless a test
// destroys one on purpose.
TEST(AreaEditorRegistry, AreasAndMeshShadersFindTheirHandlersAndModifiersNone)
{
    const struct
    {
        const GMetaClass* object;
        const GMetaClass* handler;
    } bound[] = {
        {&Area::gMetaClass_, &AreaEditorHandler::gMetaClass_},
        {&MeshShader::gMetaClass_, &MeshShaderEditorHandler::gMetaClass_},
    };
    for (const auto& b : bound)
        EXPECT_EQ(GEditorHandler::SelectEditorClassFor(b.object), b.handler) << b.object->getName();

    MeshModifierBehaviour modifier;
    // The handler may be null here: a dynamic_cast of null gives null, so both checks hold whether
    // the registry returns nothing or some other handler.
    std::unique_ptr<GEditorHandler> found(GEditorHandler::CreateEditorHandlerFor(&modifier));
    EXPECT_EQ(dynamic_cast<MeshModifierHandler*>(found.get()), nullptr);
    EXPECT_EQ(dynamic_cast<MeshModifierInAreaHandler*>(found.get()), nullptr);
    EXPECT_NE(GEditorHandler::SelectEditorClassFor(&MeshModifierBehaviour::gMetaClass_),
              &MeshModifierInAreaHandler::gMetaClass_);
}

TEST(AreaEditorRegistry, ADropAndItsCopyForgetAnAreaOnceItIsGone)
{
    // The area lives on the heap because it is destroyed halfway through, while three drops still
    // refer to it.
    auto* area = new Area(new Polyangle(RGB_Color(0, 0, 0), 0));
    ContentsDragDrop drop;
    drop.set_current_area(area);
    ContentsDragDrop copy(drop);
    ContentsDragDrop assigned;
    assigned = drop;
    EXPECT_EQ(copy.get_current_area(), area);
    EXPECT_EQ(assigned.get_current_area(), area);
    GStreamable::destroy(area);
    // Each drop has to notice the destruction by itself; a copy that took over the bare pointer
    // would still return the old address here.
    EXPECT_EQ(drop.get_current_area(), nullptr);
    EXPECT_EQ(copy.get_current_area(), nullptr);
    EXPECT_EQ(assigned.get_current_area(), nullptr);
    // Clearing a drop whose area has already gone must work too, and leaves it null.
    drop.set_current_area(nullptr);
    EXPECT_EQ(drop.get_current_area(), nullptr);
}

TEST(AreaEditorRegistry, DraggedContentsAndLocationsCopyWhatTheyCarry)
{
    FloraContents grass("Grass");
    grass.set_name("Grass");
    ContentsDraggedObject dragged(&grass);
    EXPECT_EQ(dragged.get_object_class_id(), &FloraContents::gMetaClass_);
    EXPECT_STREQ(dragged.get_object_name().c_str(), "Grass");
    ContentsDraggedObject copy(dragged);
    ContentsDraggedObject assigned;
    // A dragged object built without contents reports a null class, so what it holds after the
    // assignment can only come from the copy.
    EXPECT_EQ(assigned.get_object_class_id(), nullptr);
    assigned = copy;
    // The address is compared, not the name: the copies refer to the same contents and do not
    // clone them.
    EXPECT_EQ(copy.get_contents(), &grass);
    EXPECT_EQ(assigned.get_contents(), &grass);
    EXPECT_EQ(assigned.get_object(false), &grass);

    const PixelMapLocation where;
    PixelMapLocationDraggedObject picture(where);
    picture.set_text("Stone");
    PixelMapLocationDraggedObject pictureCopy(picture);
    // Starts from an empty location and no text set, so "Stone" below proves that assignment
    // carries the text.
    PixelMapLocationDraggedObject pictureAssigned(PixelMapLocation{});
    pictureAssigned = pictureCopy;
    for (const PixelMapLocationDraggedObject* p : {&pictureCopy, &pictureAssigned})
    {
        EXPECT_STREQ(p->get_text().c_str(), "Stone");
        EXPECT_TRUE(p->get_location() == where);
        // Compared with the source's own name and not with a literal, so the test does not fix how
        // that name is formed.
        EXPECT_STREQ(p->get_object_name().c_str(), picture.get_object_name().c_str());
    }
}
