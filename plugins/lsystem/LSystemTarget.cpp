/*
 * Turns the target name in a source's text into a registered meta-class and builds the target
 * object from it. The base class builds, stores and manages nothing itself: its virtual methods
 * report failure or null until a derived target overrides them. A counter per thread, raised and
 * lowered by `NestingLevel` objects, lets a target refuse builds that nest too deeply.
 */
#include "plugins/lsystem/LSystemTarget.h"

#include "plugins/lsystem/LSystemModule.h"

#include "gui/dialogs/MsgBox.h"

G_IMPLEMENT_RTTI(LSystemTarget, GRTTIObject)
const GMetaClass LSystemTarget::gMetaClass_(&g_hLsystemModule, LSystemTarget::gTypeInfo_,
                                            "lsystem::LSystemTarget",
                                            &GDefaultBuilder<LSystemTarget>,
                                            &GDefaultDestroyer<LSystemTarget>,
                                            &GRTTIObject::gMetaClass_);
const GMetaClass* LSystemTarget::getMetaClass() const
{
    return &gMetaClass_;
}

namespace
{
const char kTargetLine[] = "//TARGET=";
const char kDefaultTarget[] = "PLANT";
const char kBuilderSuffix[] = "::Builder";
const char kUnknownTarget[] = " - unknown l-system target.";
/// A warning with an OK button.
const unsigned long kWarningOk = 0x400;
const char kBuildsTooDeep[] = "Scripts nested too deeply: a script was not run.";

/// The builds open on this thread, over every target.
thread_local int tTargetNesting = 0;
} // namespace

int LSystemTarget::Nesting()
{
    return tTargetNesting;
}

LSystemTarget::NestingLevel::NestingLevel()
{
    ++tTargetNesting;
}

LSystemTarget::NestingLevel::~NestingLevel()
{
    --tTargetNesting;
}

bool LSystemTarget::refused_as_too_deep()
{
    // With 31 builds open the next may go on; with 32 it is refused. The count is just read here,
    // and builds on other threads do not enter into it.
    if (tTargetNesting < kMaxNesting)
        return false;
    error_message = kBuildsTooDeep;
    MsgBox::message_box(kBuildsTooDeep, MsgBox::ErrorFlags);
    return true;
}

LSystemTarget::~LSystemTarget() = default;

std::string LSystemTarget::error_text() const
{
    const std::string message = error_message.str();
    if (error_line <= 0)
        return message;
    return "line " + std::to_string(error_line) + " position " + std::to_string(error_position) +
           " token " + error_token.str() + "\n" + message;
}

bool LSystemTarget::build_from(const CString&, Symbol*, GStringSuite*)
{
    return false;
}

GStreamable* LSystemTarget::make_object_to_store(const CString&)
{
    return nullptr;
}

CLSystemViewManager* LSystemTarget::make_view_manager()
{
    return nullptr;
}

GString LSystemTarget::TargetClassName(const GString& text)
{
    const std::string& all = text.str();
    const size_t at = all.find(kTargetLine);
    if (at == std::string::npos)
        return GString(kDefaultTarget) + kBuilderSuffix;
    // `sizeof` counts the closing zero, hence the minus one. For "//TARGET=TEST" at the start of
    // the text, followed by CR, `from` is 9 and `end` is 13, which gives "TEST::Builder".
    const size_t from = at + sizeof kTargetLine - 1;
    const size_t end = all.find_first_of("\r\n", from);
    const std::string name =
        all.substr(from, end == std::string::npos ? std::string::npos : end - from);
    return GString(name) + kBuilderSuffix;
}

LSystemTarget* LSystemTarget::build_target(const GString& text)
{
    const GString className = TargetClassName(text);
    if (const GMetaClass* meta = GMetaClass::FindByName(className.c_str()))
    {
        GRTTIObject* built = meta->buildObject();
        if (auto* target = g_cast<LSystemTarget>(built))
            return target;
        // The name can belong to a registered class that is no target; its object goes back to the
        // meta-class that built it before the warning is shown.
        if (built)
            meta->destroyObject(built);
    }
    MsgBox::message_box((className + kUnknownTarget).c_str(), kWarningOk);
    return nullptr;
}
