// A plug-in of the tests: the build target "TEST::Builder", which parses the
// source into a plain grammar and, when it parses, builds a box; its
// sources' windows take drops through the base manager.
#include "plugins/Grammarcore/Parser.h"
#include "plugins/lsystem/LSystemTarget.h"
#include "plugins/lsystem/LSystemViewManager.h"

#include "base/ModuleRegistry.h"
#include "scene3d/SimpleObjects.h"

#include <memory>

MRV_DEFINE_LIBRARY_MODULE(g_hLsystemTestBuilder)

class LsTestBuilder : public LSystemTarget
{
public:
    bool build_from(const CString& text, Symbol*, GStringSuite* strings) override
    {
        LParser parser(GString(text.str()), nullptr);
        std::unique_ptr<Grammar> grammar(parser.grammar);
        GStringSuite own;
        parser.setGStringTable(strings ? strings : &own);
        if (!parser.parse())
        {
            error_position = parser.error_position;
            error_line = parser.error_line;
            error_token = parser.error_token;
            error_message = parser.get_error_message().c_str();
            error_place = parser.place;
            return false;
        }
        output = new Box3D(Vector3D(0, 0, 0), Vector3D(1, 0, 0), Vector3D(0, 1, 0),
                           Vector3D(0, 0, 1), RGB_Color(1, 0, 0));
        return true;
    }
    /// The windows of its sources take drops as plain sources do.
    CLSystemViewManager* make_view_manager() override { return new CLSystemViewManager; }
    G_DECLARE_RTTI()
    static const ::GMetaClass gMetaClass_;
    const ::GMetaClass* getMetaClass() const override { return &gMetaClass_; }
};

G_IMPLEMENT_RTTI(LsTestBuilder, LSystemTarget)
const GMetaClass LsTestBuilder::gMetaClass_(&g_hLsystemTestBuilder, LsTestBuilder::gTypeInfo_,
                                            "TEST::Builder", &GDefaultBuilder<LsTestBuilder>,
                                            &GDefaultDestroyer<LsTestBuilder>,
                                            &LSystemTarget::gMetaClass_);

/// A class registered under a target's name that is no target.
class LsNotATarget : public GRTTIObject
{
public:
    G_DECLARE_RTTI()
    static const ::GMetaClass gMetaClass_;
    const ::GMetaClass* getMetaClass() const override { return &gMetaClass_; }
};

G_IMPLEMENT_RTTI(LsNotATarget, GRTTIObject)
const GMetaClass LsNotATarget::gMetaClass_(&g_hLsystemTestBuilder, LsNotATarget::gTypeInfo_,
                                           "NOTARGET::Builder", &GDefaultBuilder<LsNotATarget>,
                                           &GDefaultDestroyer<LsNotATarget>,
                                           &GRTTIObject::gMetaClass_);
