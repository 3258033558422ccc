/*
 * Gathers drawable elements at constant cost and sorts them only when order is needed.
 * insert_element appends and lowers m_ordered; reading through at, or inserting through v_insert,
 * calls order, which sorts and raises it again. Comparison is delegated to the elements' virtual
 * compare.
 */
#include "render/RenderingQueue.h"

#include <algorithm>

// --- RQueueElement -----------------------------------------------------------------------

RQueueElement::~RQueueElement() = default;

int RQueueElement::compare(RQueueElement* other)
{
    if (m_type != other->m_type)
        return m_type < other->m_type ? -1 : 1;
    // Kind decides first, so kind 1 at distance 90 precedes kind 2 at distance 5. Elements of kind
    // 3 always tie, and the stable sort leaves them as queued.
    if (m_type == 3 || m_distance == other->m_distance)
        return 0;
    return m_distance < other->m_distance ? -1 : 1;
}

void RQueueElement::calculate_params(GRenderer&)
{
    m_needCalculate = false;
}

// --- RenderingQueue ----------------------------------------------------------------------

RenderingQueue::RenderingQueue(GRenderer& renderer)
    : GSortedCollection(10, 0, true), m_renderer(renderer.weak_reference())
{
    setDuplicates(true);
}

RenderingQueue::~RenderingQueue()
{
    // Run here because in the base destructor the call would no longer reach this class's
    // freeItem.
    shut_down();
}

GRenderer* RenderingQueue::get_renderer() const
{
    const std::shared_ptr<GRenderer* const> renderer = m_renderer.lock();
    return renderer ? *renderer : nullptr;
}

void RenderingQueue::insert_element(RQueueElement* e)
{
    GRenderer* renderer = get_renderer();
    if (!e || !renderer)
        return;
    if (e->need_calculate())
        e->calculate_params(*renderer);
    if (e->get_type() == 0)
        return;
    GCollection::v_at_insert(getCount(), e);
    // One element is in order by itself; from two on, the next read must sort.
    m_ordered = getCount() < 2;
}

long RenderingQueue::v_insert(void* item)
{
    order();
    return GSortedCollection::v_insert(item);
}

void RenderingQueue::order()
{
    if (!m_ordered)
        std::stable_sort(items(), items() + getCount(),
                         [this](void* a, void* b) { return compare(a, b) < 0; });
    m_ordered = true;
}

int RenderingQueue::compare(const void* key1, const void* key2) const
{
    return static_cast<RQueueElement*>(const_cast<void*>(key1))
        ->compare(static_cast<RQueueElement*>(const_cast<void*>(key2)));
}

void RenderingQueue::freeItem(void* item)
{
    delete static_cast<RQueueElement*>(item);
}
