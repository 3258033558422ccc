// Dragging objects between windows of the program. What travels through
// the drag is only the id of the sending process and a number standing for
// the sending GMover during its drag; the drop side finds the mover again
// with GMover::GetMover and walks its objects with DraggedObjectsIterator.
//
// A `GMover` is a `COleDataSource` holding the dragged objects (`DraggedObject`: a place to load
// from, a name, an icon; `StreamableDraggedObject`: an object of the program itself). `do_dragdrop`
// caches an 8-byte payload under "MRV2" (the process id and a number given to the mover for this
// drag, since an address does not fit) and runs the drag loop; `GMover::GetMover` finds the mover
// only for this process and only while that drag runs, so a payload kept afterwards yields null.
// `DraggedObjectsIterator` walks the objects: looking gives the object itself (or one copy loaded
// from the place and kept), taking gives a new one each time. `GWndDropTarget` makes any window a
// drop target through a bound `GOleDropTarget`, scrolling it near the border through
// `OnScrollByDrag` (its own bars, or the controls of `CWnd::GetScrollBarCtrl`).
#pragma once

#include "base/GCollection.h"
#include "base/GString.h"
#include "platform/mfc/afxole.h"

class GObject;
class GObjectPlace;
class GStreamable;
class GMetaClass;
class PixelMap;

/// One dragged object: the object itself once taken or copied, the place
/// it can be loaded from, its name and its icon.
class DraggedObject
{
public:
    DraggedObject();
    /// A copy refers to nothing of its source: object, place and icon are
    /// copied (the object through clone when it is persistent, else left
    /// out), so that each frees only its own.
    DraggedObject(const DraggedObject& other);
    DraggedObject& operator=(const DraggedObject& other);
    virtual ~DraggedObject();

    /// Frees the old place and takes the new one.
    void set_object_place(GObjectPlace* place);
    GObjectPlace* get_object_place() const { return m_place; }
    void set_object_name(const GString& name) { m_name = name; }
    const GString& get_object_name() const { return m_name; }
    /// Frees the old icon when it was owned.
    void set_icon(PixelMap* icon, bool owned);

    /// The class of the place's object; null without a place.
    virtual const GMetaClass* get_object_class_id();
    /// A new copy of the icon (the caller owns it), or null.
    virtual PixelMap* get_icon();

    /// take: the held object handed over, else a fresh copy (the caller owns
    /// either). Not take: the held object, else the object itself when
    /// there is one, else a copy kept here.
    GObject* get_object(bool take);

    static const type_info gTypeInfo_;
    virtual const type_info& getTypeInfo_() const { return gTypeInfo_; }
    virtual void* cast_to_(const type_info& type) const;

protected:
    /// The dragged object itself when the drag has one; null here.
    virtual GObject* get_pointer();
    /// A new object loaded from the place; null without a place.
    virtual GObject* copy_object();

private:
    void free_object();
    void copy_from(const DraggedObject& other);

    GObject* m_object = nullptr;
    GObjectPlace* m_place = nullptr;
    GString m_name;
    PixelMap* m_icon = nullptr;
    bool m_iconOwned = false;
};

/// A persistent object of the program dragged as it is (not owned).
class StreamableDraggedObject : public DraggedObject
{
public:
    /// Named by the label of a labelled responder, else by the user name of
    /// the object's class.
    explicit StreamableDraggedObject(GStreamable* object);
    StreamableDraggedObject(const StreamableDraggedObject& other) = default;
    StreamableDraggedObject& operator=(const StreamableDraggedObject& other) = default;
    ~StreamableDraggedObject() override;

    /// The object's class.
    const GMetaClass* get_object_class_id() override;

    static const type_info gTypeInfo_;
    const type_info& getTypeInfo_() const override { return gTypeInfo_; }
    void* cast_to_(const type_info& type) const override;

protected:
    /// The object itself.
    GObject* get_pointer() override;
    /// A deep clone of the object.
    GObject* copy_object() override;

private:
    GStreamable* m_streamable;
};

/// The sending side of a drag: the dragged objects (owned) and two values
/// free for the caller. It must live until do_dragdrop returns.
class GMover : public COleDataSource
{
public:
    explicit GMover(CWnd* sender = nullptr, unsigned long dataType = 0, unsigned long data = 0);
    ~GMover() override;

    CWnd* get_sender() const { return m_sender; }
    unsigned long get_data_type() const { return m_dataType; }
    void set_data_type(unsigned long type) { m_dataType = type; }
    unsigned long get_data() const { return m_data; }
    void set_data(unsigned long data) { m_data = data; }

    /// Appended; the mover owns it.
    void add_dragged_object(DraggedObject* object);
    int get_dragged_object_count() const;
    /// Null when i is out of range.
    DraggedObject* dragged_object(int i) const;

    /// Puts the payload (process id, number of this drag) under the format (0:
    /// "MRV2") and runs the drag; the drop effect. The mover can be found by
    /// GetMover only during this call.
    DROPEFFECT do_dragdrop(unsigned long allowedEffects, unsigned short format = 0);

    /// The mover whose payload the data holds (format 0: "MRV2"): null
    /// without data, format or payload, when the payload comes from another
    /// process, or when that mover is not inside its do_dragdrop.
    static GMover* GetMover(COleDataObject* data, unsigned short format = 0);

    /// The "MRV2" clipboard format.
    static unsigned short DragFormat();

private:
    TGCollection<DraggedObject> m_objects;
    CWnd* m_sender;
    unsigned long m_dataType;
    unsigned long m_data;
};

/// Walks the objects of the mover found in a data object.
class DraggedObjectsIterator
{
public:
    explicit DraggedObjectsIterator(COleDataObject* data);
    DraggedObjectsIterator(const DraggedObjectsIterator& other) = default;
    DraggedObjectsIterator& operator=(const DraggedObjectsIterator& other) = default;

    void restart() { m_index = 0; }
    DraggedObjectsIterator& operator++()
    {
        ++m_index;
        return *this;
    }
    DraggedObjectsIterator operator++(int)
    {
        DraggedObjectsIterator before(*this);
        ++m_index;
        return before;
    }
    /// A mover, and objects left.
    explicit operator bool() const;

    DraggedObject* current() const;
    const GMover* mover() const { return m_mover; }
    GObjectPlace* place() const;
    const GMetaClass* get_class_id() const;
    GObject* get(bool take) const;
    /// Null, without loading anything, unless the class is a kind of `kind`.
    GObject* get(const GMetaClass* kind, bool take) const;
    GString name() const;
    /// A new copy of the icon, or null.
    PixelMap* icon() const;
    /// The class is exactly `meta`.
    bool hasTheSameClassAs(const GMetaClass* meta) const;
    /// The class is `meta` or derives from it; false without a class.
    bool isKindOf(const GMetaClass* meta) const;

private:
    const GMover* m_mover;
    int m_index = 0;
};
