/*
 * Keeps ten variant slots per channel and moves values between them and a duplicate of the edited
 * object. Mutating and crossbreeding write slots only; the duplicate changes when select_variant
 * copies a slot into a channel's target. Set-up runs in a fixed order, as get_variant_data_object
 * shows: collect_nodes, then collect_channels_with_subnodes on each node, then collect_channels,
 * which flattens the nodes' channels into the variator's list. That list shares its channel
 * pointers with the nodes, and its order is what pairs the channels of two variators. Random draws
 * go through one generator that mutations reseed.
 */
#include "app/materials/Variator.h"

#include "app/AppModule.h"
#include "app/AppResource.h"
#include "app/editor/GEditorHandler.h"
#include "gui/dialogs/MsgBox.h"
#include "image/ColorCollections.h"
#include "image/Colors.h"
#include "math/ViewportRecords.h"
#include "scene3d/G3D_Group.h"
#include "scene3d/cameras/Camera.h"

#include <algorithm>
#include <ctime>

G_IMPLEMENT_META(VariatorChannelInfo, GObject, &g_hAppModule)
G_IMPLEMENT_META(SeedVariatorChannelInfo, VariatorChannelInfo, &g_hAppModule)
G_IMPLEMENT_META(OrderedColorCollectionVariatorChannel, VariatorChannelInfo, &g_hAppModule)
G_IMPLEMENT_META(VariatorNode, GObject, &g_hAppModule)
G_IMPLEMENT_META(Variator, GObject, &g_hAppModule)

namespace
{

/// Whether a seed was given: reseeding then leaves the clock out.
bool g_variatorSeeded = false;

const char* const kConstChannelName = ": const";

/// The messages' flags of a warning with an OK button.
constexpr unsigned long kVariatorWarningOk = 0;

} // namespace

// ---- channels ------------------------------------------------------------------------------

VariatorChannelInfo::VariatorChannelInfo(VariatorNode* node, const GString& name)
    : node(node), name(name)
{
}

VariatorChannelInfo::~VariatorChannelInfo() = default;

// The base operations do nothing, so the placeholder channel of a node without channels can sit in
// the same lists and take every call without effect.
void VariatorChannelInfo::run_mutation(int, int) {}
void VariatorChannelInfo::run_mutation() {}
void VariatorChannelInfo::crossbreed(int*, int, int) {}
void VariatorChannelInfo::select_variant(int) {}
void VariatorChannelInfo::set_as_current(int) {}
void VariatorChannelInfo::copy_value(int, VariatorChannelInfo*, int) {}

void VariatorChannelInfo::Reseed()
{
    const long clockPart = g_variatorSeeded ? 0 : static_cast<long>(clock());
    // Both parts stay below 2^31 and the sum wraps like the generator.
    Math::SetRand(static_cast<long>(static_cast<unsigned long>(clockPart) +
                                    static_cast<unsigned long>(Math::LRand())));
}

// The flag is shared by all channels of all variators, so repeatable runs last until ClearSeed is
// called.
void VariatorChannelInfo::SetSeed(long seed)
{
    Math::SetRand(seed);
    g_variatorSeeded = true;
}

void VariatorChannelInfo::ClearSeed()
{
    g_variatorSeeded = false;
}

SeedVariatorChannelInfo::~SeedVariatorChannelInfo() = default;

void SeedVariatorChannelInfo::run_mutation(int from, int to)
{
    // Reseeding precedes the slot check, so even a call with a bad slot moves the generator on. In
    // a seeded run that shifts the draws that follow.
    Reseed();
    if (!IsSlot(from) || !IsSlot(to))
        return;
    // The level acts only as a switch here: 0.1 and 1 both give an entirely new number, while 0 or
    // a disabled channel copies the source slot. The inherited minimum and maximum are not
    // applied.
    values[to] = enabled && level > 0 ? static_cast<int>(Math::LRand()) : values[from];
}

void SeedVariatorChannelInfo::Add(TGCollection<VariatorChannelInfo>& list, VariatorNode* node,
                                  const GString& name, int* seed)
{
    auto* channel = new SeedVariatorChannelInfo(node, name);
    channel->target = seed;
    // A null seed leaves all slots at 0 and the target null, and select_variant then writes
    // nothing.
    if (seed)
        channel->values[kInitialSlot] = channel->values[kCurrentSlot] = *seed;
    list.insert(channel);
}

void AddFColorVariationChannels(TGCollection<VariatorChannelInfo>& list, VariatorNode* node,
                                const GString& name, GFColor* color, float exponent)
{
    struct ComponentOf
    {
        unsigned textId;
        float GFColor::*component;
    };
    static const ComponentOf kComponents[] = {
        {IDS_CURVE_RED, &GFColor::red},
        {IDS_CURVE_GREEN, &GFColor::green},
        {IDS_CURVE_BLUE, &GFColor::blue},
    };
    for (const ComponentOf& c : kComponents)
    {
        CString text;
        text.LoadString(c.textId);
        GString channelName(name);
        // A colour named "Fog" whose red text reads "Red" gives the channel "Fog:Red". copy_value
        // compares these full names, so both variators must build them from the same text.
        channelName += ":";
        channelName += static_cast<const char*>(text);
        auto* channel = new ValueVariatorChannelInfo<float>(node, channelName);
        if (color)
        {
            // The channel points into the caller's colour, which must therefore outlive any
            // select_variant call on the channel.
            channel->target = &(color->*c.component);
            channel->values[VariatorChannelInfo::kInitialSlot] =
                channel->values[VariatorChannelInfo::kCurrentSlot] = *channel->target;
        }
        channel->minimum = 0.0f;
        channel->maximum = 1.0f;
        // A mutation moves the value by up to level^exponent / sqrt(exponent) of the distance to a
        // bound. At level 0.5 an exponent of 1 gives 0.5, and 2 gives 0.25 / 1.41, about 0.18. It
        // must be above 0, as its root is a divisor.
        channel->exponent = exponent;
        list.insert(channel);
    }
}

// ---- gradient channel ----------------------------------------------------------------------

OrderedColorCollectionVariatorChannel::OrderedColorCollectionVariatorChannel()
{
    // No slot is ever left null: mutation and crossbreeding use the slot gradients without
    // checking them. copy keeps this rule by turning a null source into an empty gradient.
    for (OrderedColorCollection*& slot : m_slots)
        slot = new OrderedColorCollection;
}

OrderedColorCollectionVariatorChannel::OrderedColorCollectionVariatorChannel(VariatorNode* node,
                                                                             const GString& name)
    : VariatorChannelInfo(node, name)
{
    for (OrderedColorCollection*& slot : m_slots)
        slot = new OrderedColorCollection;
}

OrderedColorCollectionVariatorChannel::~OrderedColorCollectionVariatorChannel()
{
    // Only the ten slot gradients belong to the channel; the target stays with the object.
    for (OrderedColorCollection* slot : m_slots)
        GStreamable::destroy(slot);
}

void OrderedColorCollectionVariatorChannel::copy(OrderedColorCollection*& destination,
                                                 OrderedColorCollection* source)
{
    // Without this test a gradient copied onto itself would be destroyed before it is read.
    // set_as_current relies on it when the slot is already the current one.
    if (destination == source)
        return;
    if (destination)
        GStreamable::destroy(destination);
    destination = source ? new OrderedColorCollection(*source) : new OrderedColorCollection;
}

void OrderedColorCollectionVariatorChannel::set_ptr(OrderedColorCollection* gradient)
{
    m_target = gradient;
    copy(m_slots[kInitialSlot], gradient);
    copy(m_slots[kCurrentSlot], gradient);
}

void OrderedColorCollectionVariatorChannel::mutate(float& component)
{
    const float amount = std::pow(level, exponent);
    const float spread = std::sqrt(exponent);
    // The first draw picks the direction, the second the share of the way towards 1 or 0. At level
    // 0.5 and exponent 1, a component of 0.8 and a second draw of 0.5 give 0.8 + 0.5 * 0.5 * 0.2 =
    // 0.85 upwards, or 0.8 - 0.5 * 0.5 * 0.8 = 0.6 downwards.
    if (2 * Math::Rand() - 1 >= 0)
        component += static_cast<float>(amount * Math::Rand() * (1 - component) / spread);
    else
        component -= static_cast<float>(amount * Math::Rand() * component / spread);
}

void OrderedColorCollectionVariatorChannel::run_mutation(int from, int to)
{
    Reseed();
    // A gradient is left alone when both slots are the same, whereas a plain value channel would
    // mutate in place.
    if (!IsSlot(from) || !IsSlot(to) || from == to)
        return;
    if (!enabled || level <= 0)
    {
        copy(m_slots[to], m_slots[from]);
        return;
    }
    OrderedColorCollection* source = m_slots[from];
    OrderedColorCollection* mutated = new OrderedColorCollection;
    for (long i = 0; i < source->getCount(); ++i)
    {
        GFColor color(source->at(i)->color);
        mutate(color.red);
        mutate(color.green);
        mutate(color.blue);
        // Only the colours vary; each entry keeps its position and the number of entries stays the
        // same.
        mutated->insert(new OrderedColor(RGB_Color(color), source->at(i)->position));
    }
    GStreamable::destroy(m_slots[to]);
    m_slots[to] = mutated;
}

void OrderedColorCollectionVariatorChannel::crossbreed(int* slots, int count, int to)
{
    if (!enabled || !slots || count <= 0 || !IsSlot(to))
        return;
    // -1 means that no gradient has been counted yet. The shortest one sets the length of the
    // cross: with 5, 3 and 4 colours it has 3, and the later entries of the longer ones play no
    // part.
    long colors = -1;
    for (int i = 0; i < count; ++i)
    {
        // One bad slot gives up the whole cross, before anything has been written to the
        // destination.
        if (!IsSlot(slots[i]))
            return;
        const long n = m_slots[slots[i]]->getCount();
        colors = colors < 0 ? n : std::min(colors, n);
    }
    // The cross is built aside, so the destination may also be one of the parents and is still
    // read with its old colours.
    OrderedColorCollection cross;
    for (long c = 0; c < colors; ++c)
    {
        GFColor sum(0, 0, 0);
        double position = 0;
        for (int i = 0; i < count; ++i)
        {
            const OrderedColor* item = m_slots[slots[i]]->at(c);
            const GFColor color(item->color);
            sum.red += color.red;
            sum.green += color.green;
            sum.blue += color.blue;
            position += item->position;
        }
        const float n = static_cast<float>(count);
        const GFColor mean(sum.red / n, sum.green / n, sum.blue / n);
        // Colours and positions are plain means of the entries with the same index: positions 0.2
        // and 0.4 give 0.3.
        cross.insert(new OrderedColor(RGB_Color(mean), position / count));
    }
    copy(m_slots[to], &cross);
}

void OrderedColorCollectionVariatorChannel::select_variant(int slot)
{
    if (m_target && IsSlot(slot))
        m_target->copy(*m_slots[slot]);
}

void OrderedColorCollectionVariatorChannel::set_as_current(int slot)
{
    if (IsSlot(slot))
        copy(m_slots[kCurrentSlot], m_slots[slot]);
}

void OrderedColorCollectionVariatorChannel::copy_value(int slot, VariatorChannelInfo* other,
                                                       int otherSlot)
{
    auto* same = dynamic_cast<OrderedColorCollectionVariatorChannel*>(other);
    // Another channel object is required, so this does not move values between the slots of one
    // channel. A different kind or name leaves the slot unchanged.
    if (same && same != this && same->name == name && IsSlot(slot) && IsSlot(otherSlot))
        copy(m_slots[slot], same->m_slots[otherSlot]);
}

// ---- nodes ---------------------------------------------------------------------------------

VariatorNode::VariatorNode() = default;
VariatorNode::~VariatorNode() = default;

GEditorHandler* VariatorNode::get_handler()
{
    // The two classes are unrelated bases of a concrete node, so the cast goes sideways through
    // the complete object and needs the run-time type.
    return dynamic_cast<GEditorHandler*>(this);
}

VariatorNode* VariatorNode::NodeOf(GEditorHandler* handler)
{
    return dynamic_cast<VariatorNode*>(handler);
}

void VariatorNode::collect_channels(TGCollection<VariatorChannelInfo>&) {}

void VariatorNode::collect_channels_with_subnodes()
{
    // The list is not emptied first, so this should run once per node; a second run would collect
    // on top of the first.
    collect_channels(m_channels);
    GEditorHandler* handler = get_handler();
    if (!handler)
        return;
    // With the placeholder, every node that is an editor handler has at least one channel, and
    // get_last_htreeitem has a channel to take its item from.
    if (m_channels.isEmpty())
    {
        auto* placeholder = new VariatorChannelInfo(this, kConstChannelName);
        placeholder->group = true;
        m_channels.insert(placeholder);
    }
    for (long i = 0; i < m_channels.getCount(); ++i)
        m_channels.at(i)->node = this;
    if (GEditorHandlerCollection* children = handler->get_subnodes())
        for (long i = 0; i < children->getCount(); ++i)
            if (VariatorNode* child = NodeOf(children->at(i)))
                child->collect_channels_with_subnodes();
}

void VariatorNode::copy_channels_to(TGCollection<VariatorChannelInfo>& list)
{
    // The list receives the same channel objects, not copies, so a change of level or enabled
    // through either list is seen in both.
    for (long i = 0; i < m_channels.getCount(); ++i)
        list.insert(m_channels.at(i));
    GEditorHandler* handler = get_handler();
    if (!handler)
        return;
    if (GEditorHandlerCollection* children = handler->get_subnodes())
        for (long i = 0; i < children->getCount(); ++i)
            if (VariatorNode* child = NodeOf(children->at(i)))
                child->copy_channels_to(list);
}

void VariatorNode::run_mutation(int from, int to)
{
    // Only the node's own channels are mutated; nodes below it need their own call.
    for (long i = 0; i < m_channels.getCount(); ++i)
        m_channels.at(i)->run_mutation(from, to);
}

void VariatorNode::run_mutation()
{
    for (long i = 0; i < m_channels.getCount(); ++i)
        m_channels.at(i)->run_mutation();
}

void VariatorNode::select_variant(int slot)
{
    for (long i = 0; i < m_channels.getCount(); ++i)
        m_channels.at(i)->select_variant(slot);
}

HTREEITEM VariatorNode::get_last_htreeitem() const
{
    return m_channels.isEmpty() ? nullptr : m_channels.at(m_channels.getCount() - 1)->tree_item;
}

// ---- the variator --------------------------------------------------------------------------

Variator::Variator() = default;

// The handler passed in stays the caller's. m_handler is null when no duplicate could be made.
Variator::Variator(GEditorHandler* handler) : m_handler(duplicate(handler)) {}

Variator::~Variator()
{
    // Both lists refer to nodes and channels that live with the handler tree, so they are emptied
    // before the handler is deleted.
    m_channels.remove_all();
    m_nodes.remove_all();
    if (GEditorHandler* handler = take_handler())
    {
        // The duplicate must be fetched while its handler still exists. After an earlier
        // take_handler there is nothing to free here, and both belong to whoever took them.
        GObject* duplicate = handler->get_object();
        delete handler;
        if (auto* object = g_cast<GStreamable>(duplicate))
            GStreamable::destroy(object);
    }
}

GEditorHandler* Variator::take_handler()
{
    GEditorHandler* handler = m_handler;
    m_handler = nullptr;
    return handler;
}

GEditorHandler* Variator::duplicate(GEditorHandler* handler)
{
    if (!handler)
        return nullptr;
    auto* original = g_cast<GStreamable>(handler->get_object());
    if (!original)
        return nullptr;
    GStreamable* copy = original->clone(true);
    if (!copy)
        return nullptr;
    GEditorHandler* copyHandler = GEditorHandler::CreateEditorHandlerFor(copy);
    if (!copyHandler)
    {
        // Nobody else knows the copy yet, so it has to be freed here when no handler can be made
        // for it.
        GStreamable::destroy(copy);
        return nullptr;
    }
    copyHandler->set_object(copy);
    build_subnodes_tree(copyHandler);
    return copyHandler;
}

void Variator::build_subnodes_tree(GEditorHandler* handler)
{
    if (!handler)
        return;
    handler->fill_subnodes();
    if (GEditorHandlerCollection* children = handler->get_subnodes())
        for (long i = 0; i < children->getCount(); ++i)
            build_subnodes_tree(children->at(i));
}

Variator* Variator::make_new_for(GObject* object)
{
    GEditorHandler* handler = GEditorHandler::CreateEditorHandlerFor(object);
    if (!handler)
        return nullptr;
    auto* variator = new Variator(handler);
    // The variator works on its own duplicate, so this handler was needed only to construct it.
    delete handler;
    return variator;
}

void Variator::collect_channels(TGCollection<VariatorChannelInfo>& list)
{
    for (long i = 0; i < m_nodes.getCount(); ++i)
        m_nodes.at(i)->copy_channels_to(list);
}

// Subclasses fill m_nodes here; while it stays empty, collect_channels yields nothing.
void Variator::collect_nodes() {}

TGVector<GString>& Variator::get_view_names()
{
    // The caller gets a reference to the member itself, so the next call empties the list it is
    // holding.
    m_viewNames.clear();
    return m_viewNames;
}

TGVector<GString>& Variator::get_renderer_names()
{
    m_rendererNames.clear();
    return m_rendererNames;
}

PixelMap* Variator::get_picture(int, int, int, bool)
{
    return nullptr;
}

void Variator::run_mutation(int, int) {}
void Variator::crossbreed(int*, int, int) {}
void Variator::set_as_current(int) {}

void Variator::init_variants_storage(int count)
{
    m_slotCount = count;
}

void Variator::get_variant_data_object(GObject* object, int slot)
{
    Variator* other = make_new_for(object);
    if (!other)
        return;
    other->collect_nodes();
    for (long i = 0; i < other->m_nodes.getCount(); ++i)
        other->m_nodes.at(i)->collect_channels_with_subnodes();
    other->collect_channels(other->m_channels);
    // Channels are paired by index, and copy_value then checks kind and name. With 12 channels
    // here and 9 there, the first 9 pairs are tried and the last 3 keep their values.
    const long n = std::min(m_channels.getCount(), other->m_channels.getCount());
    for (long i = 0; i < n; ++i)
        m_channels.at(i)->copy_value(slot, other->m_channels.at(i),
                                     VariatorChannelInfo::kCurrentSlot);
    // Deleting this variator also frees its duplicate of the object, so the values must have been
    // copied by now.
    delete other;
}

bool Variator::can_fit_into_view()
{
    return false;
}

GStreamable* Variator::get_draggable(int)
{
    return nullptr;
}

DWORD Variator::OnDragOver(COleDataObject*, DWORD, int)
{
    return 0;
}

BOOL Variator::OnDrop(COleDataObject*, DWORD, int)
{
    return TRUE;
}

void Variator::custom_options_dialog()
{
    CString text;
    text.LoadString(IDS_VARIATOR_NO_OPTIONS);
    MsgBox::message_box(static_cast<const char*>(text), kVariatorWarningOk);
}

void Variator::set_picture_size(int width, int height)
{
    // Sizes below 1 are raised, so 0 by -5 becomes 1 by 1.
    m_pictureWidth = std::max(1, width);
    m_pictureHeight = std::max(1, height);
}

void Variator::collect_camera_views(TGVector<GString>& names)
{
    for (Scene_Iterator it(true); it(); ++it)
        if (auto* camera = g_cast<Camera>(it.object()))
            names.append(GString(camera->get_label() ? camera->get_label() : ""));
}

bool Variator::get_camera_info_by_name(CameraParameters_Info& info, const GString& name)
{
    for (Scene_Iterator it(true); it(); ++it)
    {
        G3D_Object* object = it.object();
        const char* label = object ? object->get_label() : nullptr;
        if (!label || !(name == label))
            continue;
        auto* camera = g_cast<Camera>(object);
        // Another kind of object may carry the same label, so the search goes on past it. The info
        // is written only once a camera matches and is otherwise left as it was.
        if (!camera)
            continue;
        info.position = camera->get_center();
        info.normal = camera->get_dir();
        info.up = camera->get_up();
        info.height = camera->get_focus_distance();
        info.angle = camera->get_raster_angle();
        return true;
    }
    return false;
}
