// Build targets: what a source builds is chosen by its "//TARGET=" line,
// which names a class registered as that name followed by "::Builder".
//
// `LSystemTarget` (meta-class "lsystem::LSystemTarget"; `build_target` reads the first "//TARGET="
// line, the rest of it untrimmed + "::Builder", "PLANT::Builder" without one, and warns "<name> -
// unknown l-system target." when no target class is registered under it); its tests' plug-in
// registers "TEST::Builder", which builds a box.
#pragma once

#include "base/GObject.h"
#include "base/GObjectPlace.h"
#include "base/GRTTIObject.h"
#include "base/GString.h"
#include "platform/mfc/afxstring.h"

#include <string>

class CLSystemViewManager;
class GStreamable;
class GStringSuite;
class Symbol;

/// The base of every build target; the one place where a source's target
/// name is read and its class looked up.
class LSystemTarget : public GRTTIObject
{
public:
    LSystemTarget() = default;
    LSystemTarget(const LSystemTarget& other) = default;
    LSystemTarget& operator=(const LSystemTarget& other) = default;
    ~LSystemTarget() override;

    /// Parses the text and builds what it describes: true with the built
    /// object (if any) in `output`; false with the error fields filled.
    /// `start` passes same-named values in and out, `strings` is a string
    /// table to share (null: the build makes its own).
    virtual bool build_from(const CString& text, Symbol* start, GStringSuite* strings);
    /// A new object that stands for the source in the object library.
    virtual GStreamable* make_object_to_store(const CString& text);
    /// A new manager of the source's view, owned by the caller.
    virtual CLSystemViewManager* make_view_manager();

    /// Builds nested through RUN deeper than this fail with a message.
    static constexpr int kMaxNesting = 32;
    /// The builds open on this thread, over every target.
    static int Nesting();
    /// One build open on this thread while it lives.
    class NestingLevel
    {
    public:
        NestingLevel();
        ~NestingLevel();
        NestingLevel(const NestingLevel&) = delete;
        NestingLevel& operator=(const NestingLevel&) = delete;
    };
    /// When the builds open on this thread are at the limit: the message in
    /// the error record and in a box, and true.
    bool refused_as_too_deep();

    /// The class name a source names: the text behind the first
    /// "//TARGET=" up to CR, LF or the end, nothing trimmed, and
    /// "::Builder" ("PLANT::Builder" without such a line).
    static GString TargetClassName(const GString& text);
    /// A new target for the source, owned by the caller; null (after a
    /// warning box) when its class is unknown or no target.
    static LSystemTarget* build_target(const GString& text);

    /// The error record as a person reads it: "line L position P token T"
    /// and the message on a line of its own when the error has a place in
    /// the source, else the message alone (a derivation stopped at its
    /// budget, say).
    std::string error_text() const;

    int error_position = -1;
    int error_line = -1;
    GString error_token;
    CString error_message;
    GObjectPlace error_place;
    /// The object the last successful build produced (not owned).
    GPointer output;

    G_DECLARE_META()
};
