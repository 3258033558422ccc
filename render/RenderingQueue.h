// The rendering queue: every drawable piece of the scene (an object, a
// terrain, the sky, a cloud layer, a plant group) as an element with a kind
// and a distance from the eye, sorted so that kinds are drawn in a fixed
// order and, within a kind, near pieces before far ones.
#pragma once

#include "render/GRenderer.h"

#include "base/GCollection.h"

#include <memory>

class RQueueElement
{
public:
    /// The kind of element; 0 is never queued, and the elements of kind 3
    /// keep no order among themselves.
    typedef int Type;

    explicit RQueueElement(Type type) : m_type(type) {}
    RQueueElement(const RQueueElement&) = default;
    RQueueElement& operator=(const RQueueElement&) = default;
    virtual ~RQueueElement();

    virtual void perform_draw(GRenderer& renderer) = 0;
    /// Smaller kinds first; within a kind (other than 3) nearer first.
    virtual int compare(RQueueElement* other);
    /// Sets the sort parameters for the renderer (subclasses set the
    /// distance); the base only notes that they are set.
    virtual void calculate_params(GRenderer& renderer);

    Type get_type() const { return m_type; }
    float get_distance() const { return m_distance; }
    void set_distance(float distance) { m_distance = distance; }
    bool need_calculate() const { return m_needCalculate; }

protected:
    void need_calculate(bool need) { m_needCalculate = need; }

private:
    float m_distance = 0.0f;
    Type m_type;
    bool m_needCalculate = true;
};

/// The sorted, owning queue of one renderer. It holds the renderer weakly:
/// once the renderer is gone nothing more is queued.
class RenderingQueue : public GSortedCollection
{
public:
    explicit RenderingQueue(GRenderer& renderer);
    ~RenderingQueue() override;

    /// The element i in order: the first read after queueing puts them in
    /// order.
    RQueueElement* at(long i) const
    {
        if (!m_ordered)
            const_cast<RenderingQueue*>(this)->order();
        return static_cast<RQueueElement*>(GCollection::at(i));
    }

    /// Computes the element's parameters when needed, then queues it (the
    /// queue owns it). Elements of kind 0 are not queued and stay the
    /// caller's; nothing happens without a renderer. Queueing takes
    /// constant time, so that a scene of a million objects queues in
    /// linear time; the order is made once, when the queue is read.
    void insert_element(RQueueElement* e);
    /// In order with every element queued.
    long v_insert(void* item) override;
    /// Null once the renderer is destroyed.
    GRenderer* get_renderer() const;

    const void* keyOf(const void* item) const override { return item; }
    int compare(const void* key1, const void* key2) const override;
    void freeItem(void* item) override;

private:
    /// Sorts the elements, keeping equal ones in the order they came: the
    /// order putting each in place as it came would give.
    void order();

    std::weak_ptr<GRenderer* const> m_renderer;
    bool m_ordered = true;
};
