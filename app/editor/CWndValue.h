// What a property page keeps of its controls: comparable snapshots of the
// values they show (CWndValue, CWndValueList), ordered lists of controls
// (CWndList) and the table that binds controls to animation tracks
// (CWndTrackPairList of CWndTrackPair records).
#pragma once

#include "base/GCollection.h"
#include "base/GObject.h"
#include "base/TGVector.h"
#include "image/ColorCollections.h"
#include "image/Colors.h"
#include "platform/mfc/afxstring.h"

#include <cstdint>

class CWnd;
class GAnimationTrack;

/// A control that shows a colour gradient; the gradient views of the
/// nature editors answer it, so that a snapshot can take their gradient.
class GradientControl
{
public:
    virtual ~GradientControl() = default;
    virtual void getGradient(OrderedColorCollection& out) const = 0;
};

/// The value one control shows, in a form that compares.
struct CWndValue
{
    CWndValue() = default;
    CWndValue(const CWndValue& other);
    CWndValue& operator=(const CWndValue& other);
    ~CWndValue();

    /// Empty text, state 0, black, no gradient.
    void reset();
    /// Replaces the snapshot with what the control shows now: the text of
    /// an edit or combo box, the colour of a colour button, the check state
    /// of a button or the position of the checked button of the radio group
    /// that starts at it, the selection of a list box (-1 and no text when
    /// none), the gradient of a gradient control; anything else reads as
    /// the reset value.
    void get_value(CWnd* control);

    /// Text (exactly), state, colour and gradient all equal.
    bool operator==(const CWndValue& other) const;
    bool operator!=(const CWndValue& other) const { return !(*this == other); }

    CString text;
    int32_t state = 0;
    RGB_Color colour;
    OrderedColorCollection gradient;
};

/// Snapshots of several controls, one per control in a fixed order.
class CWndValueList : public TGVector<CWndValue>
{
public:
    CWndValueList() : TGVector<CWndValue>(4) {}

    /// One value per control of the list, in its order.
    void get_values(const class CWndList& controls);

    /// Same count, and equal values at every index.
    bool operator==(const CWndValueList& other) const;
    bool operator!=(const CWndValueList& other) const { return !(*this == other); }
};

/// An ordered list of controls; the windows are not owned.
class CWndList : public GCollection
{
public:
    CWndList() : GCollection(16, 16, false) {}
    CWndList(const CWndList& other);
    CWndList& operator=(const CWndList& other);
    ~CWndList() override;

    CWnd* at(long i) const { return static_cast<CWnd*>(GCollection::at(i)); }
    long insert(CWnd* control) { return GCollection::insert(control); }
};

/// A control and the track it edits, and a second track keyed with it
/// where one value lives in two tracks; a track reference reads null once
/// the track is destroyed.
struct CWndTrackPair
{
    CWndTrackPair(CWnd* c, GAnimationTrack* t, GAnimationTrack* also = nullptr);
    ~CWndTrackPair();
    CWndTrackPair(const CWndTrackPair&) = delete;
    CWndTrackPair& operator=(const CWndTrackPair&) = delete;

    GAnimationTrack* get_track() const;
    GAnimationTrack* get_second_track() const;

    CWnd* control;
    TGPointer<GAnimationTrack> track;
    TGPointer<GAnimationTrack> second;
};

/// The pairs of a page, ordered by control (one pair per control); owns
/// its records unless ownership is switched off (a list that lends them).
class CWndTrackPairList : public TGSortedCollection<CWndTrackPair>
{
public:
    CWndTrackPairList() : TGSortedCollection<CWndTrackPair>(4, 4, true) {}

    /// The pair of a control, or null.
    CWndTrackPair* find(const CWnd* control) const;

protected:
    const void* keyOf(const void* item) const override;
};
