// FRAME, ANIMATE, SET_KEY, CLEAR_KEYS and STAY_RESIDENT: the animation
// clock, the key-recording mode, the keys of objects' tracks and the
// resident flag of the running script object.
#include "plugins/Growscript/ScriptCommands.h"

#include "animation/GAnimatableObject.h"
#include "animation/MovieController.h"
#include "gui/responders/GResponder.h"

#include <functional>

namespace
{
/// The translator of a command that may change the animation: a script
/// translator (with a string table when `strings`) that is not resident
/// and serves no drawing.
ScriptTranslator* AnimatingRun(LSystemTranslator* translator, bool strings, const char* command)
{
    auto* run = g_cast<ScriptTranslator>(translator);
    // The cast is tested first, so the later tests never run on a null pointer. SET_KEY and
    // CLEAR_KEYS pass strings as true, FRAME and ANIMATE as false. Once STAY_RESIDENT has set the
    // flag, these four commands do nothing on that translator for as long as it stays set.
    if (!run || run->resident || (strings && !run->strings) ||
        run->refused_while_drawing(command) || run->rendering_running())
        return nullptr;
    return run;
}

/// Visits the tracks a key command chooses: all of the object's for
/// t <= -1, those of its descendants too for t <= -2 (an object that is not
/// animatable is passed over with its own children), track t only for
/// 0 <= t < count.
void VisitScriptTracks(GObject* object, int t, const std::function<void(GAnimationTrack&)>& visit)
{
    // The cast is made again for each object the recursion reaches, since KeyedScriptObject has
    // tested only the first one.
    auto* animatable = g_cast<GAnimatableObject>(object);
    if (!animatable)
        return;
    GAnimationTrackList& tracks = animatable->track_list();
    if (t >= 0)
    {
        // An index past the end is passed over in silence: with 3 tracks, t = 2 visits the last
        // one and t = 3 visits nothing. A chosen index stays with this object and never reaches
        // its descendants.
        if (t < tracks.getCount())
            visit(*tracks.at(t));
        return;
    }
    for (long i = 0; i < tracks.getCount(); ++i)
        visit(*tracks.at(i));
    if (t > -2)
        return;
    // t is handed down unchanged, so -2 covers the whole subtree, each parent's tracks before
    // those of its children. Handing down -1 instead would stop at the direct children.
    if (auto* responder = g_cast<GResponder>(object))
        for (int i = 0; i < responder->getCount(); ++i)
            VisitScriptTracks(responder->at(i), t, visit);
}

/// The object of a key command's "id", when it is animatable.
GObject* KeyedScriptObject(ScriptTranslator* run, Symbol* symbol, long idSlot)
{
    // The cast serves only as a test. The plain GObject is returned because VisitScriptTracks
    // makes its own casts, one for the tracks and one for the children.
    GObject* object = run->object_at(ScriptTranslator::Whole(symbol->valueAt(idSlot)));
    return g_cast<GAnimatableObject>(object) ? object : nullptr;
}
} // namespace

// ---- FRAME ---------------------------------------------------------------------------------

class SetFrameTerminal : public Terminal
{
public:
    void initialize(Grammar* g) override
    {
        Terminal::initialize(g);
        newSlot("n", 0);
    }
    /// As a value: the current frame.
    float valueAt(long) override
    {
        // The slot index is ignored, so this is not the way to the command's argument; pumpThrough
        // reads that from the symbol. A float holds whole numbers exactly up to 16777216, and
        // frames beyond that may be rounded.
        MovieController* controller = MovieController::Get();
        return controller ? float(controller->getCurrentFrame()) : 0;
    }
    void pumpThrough(Symbol* symbol, LSystemTranslator* translator) override;
    G_DECLARE_META()
};
SCRIPT_IMPLEMENT_TERMINAL(SetFrameTerminal, "SetFrame")
const GTerminalRegistrator gScriptFrame("FRAME", &SetFrameTerminal::gMetaClass_,
                                        &ScriptGrammar::gMetaClass_);

void SetFrameTerminal::pumpThrough(Symbol* symbol, LSystemTranslator* translator)
{
    MovieController* controller = MovieController::Get();
    if (!AnimatingRun(translator, false, "FRAME") || !controller)
        return;
    const long frame = ScriptTranslator::Whole(symbol->valueAt(0));
    // A frame before the animation's first is refused.
    if (frame < controller->getFirstFrame())
        return;
    // No upper bound is tested here: with a first frame of 10, frame 9 has been refused above,
    // while 10 and 5000 are both passed on.
    controller->setCurrentFrame(frame, GAnimationTrack::Field(0), true);
}

// ---- ANIMATE -------------------------------------------------------------------------------

class SetAnimateTerminal : public Terminal
{
public:
    void initialize(Grammar* g) override
    {
        Terminal::initialize(g);
        newSlot("flag", 0);
    }
    /// As a value: 1 while keys are recorded, else 0.
    float valueAt(long) override
    {
        MovieController* controller = MovieController::Get();
        return controller && controller->isAnimate() ? 1.0f : 0.0f;
    }
    void pumpThrough(Symbol* symbol, LSystemTranslator* translator) override
    {
        MovieController* controller = MovieController::Get();
        // Any value but 0 switches recording on, 0.5 and -1 included, because the float is
        // compared as it stands and not made whole first.
        if (AnimatingRun(translator, false, "ANIMATE") && controller)
            controller->setAnimate(symbol->valueAt(0) != 0);
    }
    G_DECLARE_META()
};
SCRIPT_IMPLEMENT_TERMINAL(SetAnimateTerminal, "SetAnimate")
const GTerminalRegistrator gScriptAnimate("ANIMATE", &SetAnimateTerminal::gMetaClass_,
                                          &ScriptGrammar::gMetaClass_);

// ---- SET_KEY -------------------------------------------------------------------------------

class SetKeysTerminal : public Terminal
{
public:
    void initialize(Grammar* g) override
    {
        Terminal::initialize(g);
        // The order of the newSlot calls fixes the numbers pumpThrough reads by: track is slot 0,
        // id is slot 1. The default of -1 chooses all tracks of the object itself, without its
        // descendants.
        newSlot("track", -1);
        newSlot("id", -1);
    }
    void pumpThrough(Symbol* symbol, LSystemTranslator* translator) override
    {
        ScriptTranslator* run = AnimatingRun(translator, true, "SET_KEY");
        MovieController* controller = MovieController::Get();
        // A missing controller ends the command here, because the visitor below uses the pointer
        // without testing it.
        GObject* object = run && controller ? KeyedScriptObject(run, symbol, 1) : nullptr;
        if (!object)
            return;
        VisitScriptTracks(object, ScriptTranslator::Whole(symbol->valueAt(0)),
                          [&](GAnimationTrack& track)
                          { controller->applyTrackModification(track); });
    }
    G_DECLARE_META()
};
SCRIPT_IMPLEMENT_TERMINAL(SetKeysTerminal, "SetKeys")
const GTerminalRegistrator gScriptSetKey("SET_KEY", &SetKeysTerminal::gMetaClass_,
                                         &ScriptGrammar::gMetaClass_);

// ---- CLEAR_KEYS ----------------------------------------------------------------------------

class ClearKeysTerminal : public Terminal
{
public:
    void initialize(Grammar* g) override
    {
        Terminal::initialize(g);
        newSlot("track", -1);
        newSlot("id", -1);
        // Both ends default to 0, so a command that gives no range touches only keys on frame 0.
        newSlot("from", 0);
        newSlot("to", 0);
    }
    void pumpThrough(Symbol* symbol, LSystemTranslator* translator) override;
    G_DECLARE_META()
};
SCRIPT_IMPLEMENT_TERMINAL(ClearKeysTerminal, "ClearKeys")
const GTerminalRegistrator gScriptClearKeys("CLEAR_KEYS", &ClearKeysTerminal::gMetaClass_,
                                            &ScriptGrammar::gMetaClass_);

void ClearKeysTerminal::pumpThrough(Symbol* symbol, LSystemTranslator* translator)
{
    ScriptTranslator* run = AnimatingRun(translator, true, "CLEAR_KEYS");
    GObject* object = run ? KeyedScriptObject(run, symbol, 1) : nullptr;
    if (!object)
        return;
    const long from = ScriptTranslator::Whole(symbol->valueAt(2));
    const long to = ScriptTranslator::Whole(symbol->valueAt(3));
    VisitScriptTracks(object, ScriptTranslator::Whole(symbol->valueAt(0)),
                      [&](GAnimationTrack& track)
                      {
                          bool deleted = false;
                          // Goes from the last key down, because a removal shifts only the keys
                          // behind it, and those have been looked at already. With keys on frames
                          // 0, 5 and 10 and the range 5 to 10, indexes 2 and 1 are removed and
                          // index 0 stays.
                          for (long i = track.getCount() - 1; i >= 0; --i)
                          {
                              GAnimatableParameter* key = track.key_at(i);
                              // An empty entry gets a frame just below the range, so the next test
                              // skips it and it is neither removed nor freed. Both ends belong to
                              // the range; when from is greater than to, no key matches.
                              const long frame = key ? long(key->frame) : from - 1;
                              if (frame < from || frame > to)
                                  continue;
                              // One notice per track, after all its keys.
                              track.at_remove(i);
                              // The key leaves the track before it is freed, so the track holds no
                              // pointer to a freed key. It must not be used after this.
                              track.freeItem(key);
                              deleted = true;
                          }
                          if (!deleted)
                              return;
                          // The info is a local that points at the track, so a receiver may use it
                          // only during the call. A track that lost no key has returned above and
                          // sends no notice.
                          GAnimationTrack::Reason_BaseInfo info{&track, nullptr};
                          GAnimationTrack::EvokeCallback(
                              GCallBackReason(GAnimationTrack::track_changed), &info);
                      });
}

// ---- STAY_RESIDENT -------------------------------------------------------------------------

class SetResidentTerminal : public Terminal
{
public:
    void pumpThrough(Symbol*, LSystemTranslator* translator) override
    {
        // Needs no slot and asks none of the questions of AnimatingRun, so a run that is already
        // resident may repeat it without effect.
        if (auto* run = g_cast<ScriptTranslator>(translator))
            run->resident = 1;
    }
    G_DECLARE_META()
};
SCRIPT_IMPLEMENT_TERMINAL(SetResidentTerminal, "SetResidentTerminal")
const GTerminalRegistrator gScriptStayResident("STAY_RESIDENT", &SetResidentTerminal::gMetaClass_,
                                               &ScriptGrammar::gMetaClass_);
