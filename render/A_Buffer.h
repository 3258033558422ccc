// A_Buffer: the coverage buffer of final renderings. A depth buffer that
// also keeps, for every pixel, a list of volume samples (ABE.h) sorted by
// their near depth: partly transparent or partly covering fragments,
// volumes and opaque surfaces. Insertion glues fragments of one surface,
// drops what lies behind opaque samples and packs lists that grow too
// long (long lists keep an index that spares walks over them); the
// resolve composites a list front to back over the 32 coverage subsamples
// into a colour and an opacity.
//
// Threads: rendering threads share one buffer, each writing its own
// columns. Each thread takes element blocks from its own cache of the
// pools (the pools lock only to refill it), the counters are atomic, the
// class-wide tuning values change only between renderings, and the pools
// are not released while a strip may allocate.
//
// `A_Buffer` (`render/A_Buffer.h`) is a depth buffer whose pixels also hold lists of volume samples
// (`ABV_C` and kin, `render/ABE.h`, `render/ABE_Stock.h`) sorted by near depth. Samples come from
// the buffer's `FixedAlloc` registry (one pool per sample size, registered in the template registry
// while MRV_REND loads) and are released all at once. `insert` glues touching fragments of one
// surface, drops what an opaque covering sample hides, and packs a list that would reach `Limit`
// entries (mask occlusion, surface runs, opaque cut); a list never exceeds 32767 entries, beyond
// that the last two are merged.
//
// `Look` composites a list front to back over the 32 coverage subsamples, blending interpenetrating
// neighbours in both orders down to `getPairBlendDepth` nested pairs (the dominant order beyond).
// Every element class has a class id and a static prototype in `ABE_Fabric`, both from its base
// `ABE_Kind<Class, Family>` (samples: `ABV_Kind<Class>`, which also makes them in their own size
// from the pools and copies them whole unless the class says otherwise); packed records (class id,
// size, bytes) are rebuilt through it, with every size checked and unknown classes skipped.
//
// Bodies that samples refer to are listed process-wide by `A_Buffer::PutABS`, which lists a body
// once (registering it again answers its index), so one `RemoveABS` leaves no entry behind. The
// atmosphere is the one `ABS_F` prototype: rendering filters put their elements into it through the
// hooks `GRenderingFilter::SetShadikOperations`, and anti-aliased lines reach A-buffers through
// `GRenderer::SetABufferLineSampleWriter`; both are installed when MRV_REND loads. Rendering
// threads share one buffer, each in its own columns.
//
// A list's first array lies in a block shared by a run of 1024 pixels in picture order (made by the
// first thread that needs it), so that neighbours in a row share cache lines; insertion compares a
// short list's depths all at once, lays out a working list only when something is glued, grows a
// list straight into its larger array, and releases (straight to their pool) and tests plain
// samples without virtual calls.
//
// A list of at least `getIndexedLength` elements (64) inserts through an index kept in front of its
// heap array: how many elements each surface has there (the walk back to the last element of the
// new one's surface is skipped when it has none) and a depth in front of which no opaque element
// ends (the walk over the list for an opaque element hiding a new last one is skipped in front of
// it). Inserts, cuts, glues and packing keep it up to date; the other writers of a list leave it
// short or in a fresh array without one, made again at the next insertion. So thousands of surfaces
// on one pixel insert in time linear in their number, into the same lists. The depth benchmark
// measures inserts beside a naive sorted vector per pixel holding the same fields, the two taking
// turns at going first.
//
// The depth-buffer pixel operations of an `A_Buffer` (`PutPixel`, `PutGFPixel`, `PutAAPixel`,
// `SetPixel`, `SetDepth`, lines and rows) build elements: an opaque one in front of a list replaces
// it, others are inserted, and the changed pixel is redrawn (`invalidatePixel`). `GetDepth` answers
// in the class-wide mode ('I' none, 'O' the first opaque or the depth where the opaque masks close,
// 'A' also the first volume).
//
// Renderers write into an A-buffer through `GRendererABufferInputOutput`
// (`render/GRendererABufferInputOutput.h`), which turns every shaded sample into a plain, cover or
// grass-root element, or stores the ready-made element it is handed; a sink always takes over such
// an element (stored, or given back to its pool), and a sample on a row outside the field being
// drawn gives its element back to its pool (`GRenderer::putPoint`). A sample the rasteriser makes
// starts without an element, so that a shader that makes one (the water's volume) makes one for
// each pixel and never finds the element of the pixel before.
//
// Each sink, one per renderer, keeps its own depth mode (`getTellDepthMode` / `setTellDepthMode`,
// started from the class-wide default), and its depth queries pass that mode to `GetDepth`: a
// renderer that switches modes for a while (the rasteriser's nearest-depth test, the clouds'
// in-cloud pass with mode 70) changes only its own queries, never those of renderers drawing other
// strips of the same buffer, and the class-wide default is never rewritten while rendering; the
// view port's sink hands its mode on to the A-buffer sink it wraps.
//
// Backgrounds (`ABG_C`: fill, picture, depth buffer) live in the buffer's `ABG_Context`, ordered by
// nearest depth, and are merged into a copy of a pixel's list whenever the pixel is read
// (`ABG_Applier`: drawing and depth queries), up to the first opaque element; `mergeABGs` and
// `applyHLine` make them part of the pixels. Changes (`putABG`, one per owner; `updateABGs`) take
// the write side of the context's `GSWMRGuard`; readers of a buffer that has backgrounds take its
// read side, so no strip reads a list another thread changes. `initCaches` makes one insertion ring
// and one draw ring per column (sizes `getInsertCacheSize`, `getDrawCacheSize`; 0 inserts and draws
// at once): fragments of one surface overlapping in a pixel merge in the ring, and a pixel is
// resolved once for a run of changes. Each strip calls `flushCaches` over its columns when it ends;
// that also draws the empty pixels (fill and backgrounds).
//
// `A_Buffer` is persistent (version 3: the depth buffer, the scene-globals block, then each row as
// a packed line). The scene-globals block holds the bodies, the atmosphere's filters as asked
// (`GlobalsStaff`), the camera in 152 bytes (plane, window, eye, perspective, raster origin and
// resolution), the anti-aliasing scheme, the backgrounds and the fill; a packed line holds per
// pixel an int16 count and element records. Writing never changes the buffer: bodies are numbered
// by their place in the block, and the lines map each element's body to it. Reading checks every
// count and size against the bytes there, skips records of unknown classes by their size, marks the
// picture invalid for a body number it does not have, and refuses a damaged block or line (-1, and
// `InvalidPStream_Exception` from `read`).
#pragma once

#include "render/ABE.h"
#include "render/Z_Buffer.h"

#include "math/Projector.h"

#include "base/Locks.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

class GClippingVolume;
class ProjectorInfo;

struct pixelInfo
{
    int16_t count;
    int16_t allocated;
    ABV_C** elements;
};

class A_Buffer : public Z_Buffer
{
public:
    /// The backgrounds of a buffer: not stored in the pixels but merged into
    /// a pixel's list, at their depth, whenever the pixel is read. Changes
    /// take the guard's write side; readers of a buffer with backgrounds
    /// take its read side.
    class ABG_Context
    {
    public:
        explicit ABG_Context(A_Buffer* owner);
        /// Clones every background of `other`.
        ABG_Context(A_Buffer* owner, const ABG_Context& other);
        ABG_Context& operator=(const ABG_Context& other);
        ~ABG_Context();

        /// Takes the background over and updates the table.
        void put(ABG_C* background);
        ABG_C* get(long i) const { return m_list[size_t(i)]; }
        long getCount() const { return long(m_list.size()); }
        GSWMRGuard& getGuard() const { return *m_guard; }
        /// Destroys every background.
        void empty();
        /// Rebuilds the depth table (re-sorting first when asked).
        void update(bool resort);
        /// `out` (a copy of `in`) gets in's elements with the backgrounds
        /// that show at (x, y) merged in; unchanged when none does.
        void apply(long x, long y, pixelInfo& out, const pixelInfo& in) const;
        /// Releases what apply added to `out`.
        void unapply(pixelInfo& out, const pixelInfo& in) const;
        /// The background block: count, then a global record each.
        long SizeOf() const;
        long Pack(char* out) const;
        /// Reads a block from at most `available` bytes and puts its
        /// backgrounds; -1 when the block is damaged (nothing is put then).
        long Unpack(const char* in, long available);
        /// Backgrounds in use by apply (0: none applies anywhere).
        long getUsed() const { return m_used.load(std::memory_order_acquire); }

    private:
        friend class A_Buffer;
        ABG_Context(const ABG_Context&);
        struct Entry
        {
            float depth;
            int32_t nextRanged;
            int32_t previous;
            int32_t next;
        };
        void clear();
        void copy(const ABG_Context& other);

        A_Buffer* m_buffer;
        std::vector<ABG_C*> m_list; // by minimum depth, equal ones in order of putting
        std::unique_ptr<GSWMRGuard> m_guard;
        std::vector<Entry> m_table;
        std::atomic<long> m_used{0};
        int32_t m_rangedHead = -1;
    };

    /// A pixel's list with the backgrounds applied, for a scope: `p` points
    /// at the applied copy until the applier ends.
    class ABG_Applier
    {
    public:
        ABG_Applier(const A_Buffer* buffer, long x, long y, const pixelInfo*& p);
        ~ABG_Applier();
        ABG_Applier(const ABG_Applier&) = delete;
        ABG_Applier& operator=(const ABG_Applier&) = delete;

    private:
        pixelInfo m_copy;
        const pixelInfo* m_original;
        const A_Buffer* m_buffer;
        bool m_reading = false;
    };

    /// Which globals a scene-globals block carries: 1 the buffer's own;
    /// 0 also the atmosphere's filters (read into the atmosphere); 2 the
    /// filters are there but reading skips them.
    enum GlobalsStaff
    {
        GlobalsAndFilters = 0,
        GlobalsOnly = 1,
        GlobalsSkipFilters = 2,
    };

    /// How depth queries answer: 'I' none, 'O' the first opaque, 'A' also
    /// the first volume, 'F' the first element's near depth.
    enum DepthMode
    {
        DepthNone = 'I',
        DepthOpaque = 'O',
        DepthVolume = 'A',
        DepthFirst = 'F',
    };

    /// The depth queries of the calling thread answer in `mode` while the
    /// scope lives; the thread's former mode comes back when it ends, on
    /// every path. Other threads keep the class-wide mode.
    class ThreadDepthMode
    {
    public:
        explicit ThreadDepthMode(DepthMode mode);
        ~ThreadDepthMode();
        ThreadDepthMode(const ThreadDepthMode&) = delete;
        ThreadDepthMode& operator=(const ThreadDepthMode&) = delete;
        /// Changes the mode for the rest of the scope.
        void set(DepthMode mode);

    private:
        int m_former;
    };

    /// While it lives, the calling thread's resolves in `buffer` of a pixel
    /// whose list is one plain sample (drawPixel, ResolveAlone) take the
    /// colour of the last such sample with the same fields, when the
    /// atmosphere looks at a sample's colour, opacity and distance alone
    /// (no filter, or only enabled `FogShadik`s) and no background applies:
    /// the resolve then does not depend on the pixel, so the same bits, one
    /// resolve for a run of equal samples. Opened while the atmosphere's
    /// filters, the buffer's fill and anti-aliasing do not change; scopes
    /// nest, the innermost one serves.
    class LoneResolves
    {
    public:
        explicit LoneResolves(A_Buffer* buffer);
        ~LoneResolves();
        LoneResolves(const LoneResolves&) = delete;
        LoneResolves& operator=(const LoneResolves&) = delete;
        /// Whether the resolves are shared (the atmosphere allows it).
        bool shared() const { return m_buffer != nullptr; }
        /// Resolves the scope answered from the last sample's.
        long reused() const { return m_reused; }

    private:
        friend class A_Buffer;
        /// The sample's fields, as bits.
        struct Key
        {
            uint32_t bits[10];
            bool operator==(const Key& other) const;
        };
        static Key KeyOf(const ABV_C& e);
        const RGBA_Color& pixel(A_Buffer& b, const pixelInfo* p, long x, long y);

        A_Buffer* m_buffer = nullptr;
        LoneResolves* m_outer;
        bool m_held = false;
        Key m_key{};
        RGBA_Color m_pixel;
        long m_reused = 0;
    };

    /// Changes the light over a depth stretch (the host's atmosphere);
    /// the base leaves it unchanged.
    class A_ExternalAtmosphere
    {
    public:
        virtual ~A_ExternalAtmosphere();
        virtual GFColor apply(const GFColor& color, float& opacity, float zNear, float zFar) const;
        static const A_ExternalAtmosphere& none();
    };

    /// Format 2 becomes 3.
    explicit A_Buffer(long width = 0, long height = 0,
                      AbstractImage::MapFormat format = AbstractImage::RGBAlpha);
    A_Buffer(const A_Buffer& other);
    A_Buffer& operator=(const A_Buffer& other);
    /// Takes the picture and depths; the lists are emptied.
    A_Buffer& operator=(const Z_Buffer& other);
    ~A_Buffer() override;

    /// 5, the A-buffer in the buffer-format numbering.
    int get_buffer_format() const override;
    /// Empties every list and drops the pools.
    void resize(long width, long height) override;
    // The fills record what an empty pixel resolves to and empty every list.
    void FillBuffer(const RGB_Color& c, float depth) override;
    void ClearBuffer(const RGB_Color& c) override;
    void FillColor(const RGB_Color& c) override;
    void FillDepth(float depth) override;

    /// Empties the backgrounds and every list, makes the pool registry of
    /// the buffer's samples (when pooling is on) and the caches.
    void initCaches();
    /// Drops the caches: waiting elements are released, waiting redraws
    /// forgotten (flushCaches first keeps them).
    void deleteCaches();
    /// Inserts and redraws what waits in the caches of columns first to
    /// last, then redraws their empty pixels (fill and backgrounds).
    void flushCaches(long first, long last);
    /// What the caches saved since initCaches: elements put into the
    /// insertion rings and those merged there; redraws asked and those
    /// that joined a waiting one.
    struct CacheCounts
    {
        long inserts = 0;
        long merged = 0;
        long redraws = 0;
        long redrawsSaved = 0;
    };
    CacheCounts getCacheCounts() const;

    // Backgrounds.
    /// False (and the background destroyed) when `owner` has one already.
    bool putABG(void* owner, ABG_C* background);
    long getABGsCount() const { return abgContext.getCount(); }
    ABG_C* getABG(long i) const { return abgContext.get(i); }
    GSWMRGuard& getABGsGuard() const { return abgContext.getGuard(); }
    ABG_Context& getABGContext() { return abgContext; }
    void updateABGs();
    /// Makes the backgrounds part of every pixel and empties the context.
    void mergeABGs();
    /// Merges the backgrounds into one row (the context stays).
    void applyHLine(long y);

    // The stream and line transfer (little-endian, no padding).
    long sizeOfSceneGlobals(GlobalsStaff staff, bool with_backgrounds, bool with_fill) const;
    /// Writes the scene globals; the packed globals are renumbered in the
    /// block only, never in the buffer.
    long packSceneGlobals(char* out, GlobalsStaff staff, bool with_backgrounds,
                          bool with_fill) const;
    /// Reads a block from at most `available` bytes: the bytes read, or -1
    /// when it is damaged (unknown classes cannot be skipped there).
    long unpackSceneGlobals(const char* in, long available, GlobalsStaff staff,
                            bool with_backgrounds, bool with_fill);
    long sizeOfHLine(long y) const;
    long packHLine(long y, char* out) const;
    /// Reads row y from at most `available` bytes: the bytes read, or -1
    /// when the line is damaged (the row is then left empty). Unknown
    /// classes are skipped by their size; a body number outside the
    /// globals marks the picture invalid.
    long unpackHLine(long y, const char* in, long available);
    /// Version 3: the depth buffer, the scene globals (with backgrounds and
    /// fill), then every row as a packed line.
    void write(opstream& os) override;
    /// Versions 0 to 3; a damaged stream is refused
    /// (InvalidPStream_Exception).
    void read(ipstream& is) override;
    GStreamable* clone() const override;
    GStreamable* clone(bool deep) const override;

    // Pixel lists.
    pixelInfo* getPixelInfo(long x, long y) { return m_pixels + x + y * long(get_width()); }
    const pixelInfo* getPixelInfo(long x, long y) const
    {
        return m_pixels + x + y * long(get_width());
    }
    static short getCount(const pixelInfo* p) { return p->count; }
    static short getAllocated(const pixelInfo* p) { return p->allocated; }
    FixedAlloc::PoolManagerRegistry* getPMR() const { return m_pmr; }
    /// A zero-filled array of n element pointers (short ones from the
    /// pools).
    ABV_C** allocABV_C(long n);
    void freeABV_C(long n, ABV_C** elements);
    /// Releases one pixel's list.
    void freeABV_C(pixelInfo* p);

    /// Where depth z goes: before the first element whose zmin >= z.
    static short search(const pixelInfo* p, float z);
    static short search(const pixelInfo* p, const ABV_C* e) { return search(p, e->zmin); }
    short search(long x, long y, float z) const;
    /// Puts the element into the list (gluing, cutting, packing); false
    /// when it was dropped (and released).
    bool insert(pixelInfo* p, ABV_C* e);
    /// Puts an element at a pixel: it replaces the list when it is opaque
    /// and in front of it, else it is inserted. Released outside.
    virtual void PutABV(long x, long y, ABV_C* e);

    // Pixel operations of a depth buffer, as element-list operations. All
    // ignore coordinates outside the image.
    void PutPixel(long x, long y, float z, const RGB_Color& c) override;
    /// The fourth byte is a transparency (0 opaque).
    void PutRGBAPixel(long x, long y, float z, const RGBA_Color& c) override;
    void PutGFPixel(long x, long y, float z, const GFColor& c, float opacity) override;
    /// zmin > zmax makes a point sample at z over the whole mask, surface 0.
    void PutAAPixel(long x, long y, float z, const GFColor& c, float opacity, float zmin,
                    float zmax, float area, unsigned long mask, long surf_id);
    /// Immediately visible: a single plain sample is recoloured in place,
    /// else an opaque one at the stored depth replaces the list.
    void SetPixel(long x, long y, const RGB_Color& c) override;
    void SetRGBAPixel(long x, long y, const RGBA_Color& c) override;
    void SetDepth(long x, long y, float z) override;
    /// Every pixel of the row through PutPixel (XOR as the depth buffer).
    void HLine(long x1, long y, float z1, long x2, float z2, const RGB_Color& c,
               bool xor_mode) override;

    // Depth queries; -3.4028235e38 outside the image, 3.4028235e38 when no
    // depth is told.
    /// The depth of element `index` (0 for -1).
    float GetDepth(long x, long y, short index) const;
    /// In the class-wide mode.
    float GetDepth(long x, long y) const override;
    virtual float GetDepth(long x, long y, DepthMode mode) const;
    /// The first fully opaque sample covering the subsample of (x, y);
    /// `index` gets its place (the count when none).
    float GetDepthAA(float x, float y, int& index) const;

    /// Puts the element into the pixel through the column's insertion
    /// cache (at once when the cache size is 0); accepted elements put
    /// their pixel up for redrawing.
    void insertElement(long x, long y, ABV_C* e);
    /// Redraws the pixel through the column's draw cache (at once when
    /// its size is 0).
    void invalidatePixel(long x, long y);
    /// Resolves the pixel, backgrounds applied, into the picture and its
    /// near depth.
    void drawPixel(long x, long y);
    /// Into `out` (when not null), the colour drawPixel would give the
    /// pixel if it held an opaque sample of `c` at depth z alone, as the
    /// picture then reads it back; false (nothing told, nothing changed)
    /// unless the pixel holds nothing and no element waits in its column.
    bool ResolveAlone(long x, long y, float z, const RGB_Color& c, RGB_Color* out);

    // The resolve.
    /// The colour of a pixel's list and, in `opacity`, how much it covers.
    GFColor Look(const pixelInfo* p, long x, long y, float& opacity);
    /// The light reaching the front of element `index` on the subsamples of
    /// `mask` (0: without masks), seen through `filter` (may be null).
    GFColor partLook(const pixelInfo* p, ABV_C* filter, uint32_t mask, long x, long y, short index,
                     float& opacity);
    /// The elements between two depths composited over `background`;
    /// `transparency` in and out.
    GFColor lookAt(long x, long y, GFColor background, float& transparency, const float& zFrom,
                   const float& zTo, const A_ExternalAtmosphere* atmosphere);
    /// The transparency at a point seen from depth z through the samples
    /// that cover its subsample; `depth` gets the last one's depth.
    float transparencyAA(double x, double y, float transparency, double z, double& depth);

    // Scene bodies.
    /// Lists a body and answers its index; a body already listed keeps
    /// its index.
    static long PutABS(ABS_C* body);
    static void RemoveABS(ABS_C* body);
    static ABS_C* GetABS(long i);
    static long GetABSCount();
    /// This buffer's own copy of body `id`, made on first use from
    /// `source` (or the registered body); null when there is none.
    ABS_C* getGlobal(long id, ABS_C* source);

    // Anti-aliasing: 0 one sample a pixel, 1 the 32-subsample masks.
    void set_antialiasing_scheme(int scheme);
    int get_antialiasing_scheme() const { return m_fullMask == 0xFFFFFFFFu ? 1 : 0; }
    uint32_t getFullMask() const { return m_fullMask; }

    Projector& getProjector() { return m_projector; }
    void set_projector_info(const ProjectorInfo& info, const GClippingVolume* clipping);
    void set_y_shift(long shift) { m_yShift = shift; }
    long get_original_y(long y) const { return y + m_yShift; }

    void set_fill(const GFColor& color, float opacity, float depth)
    {
        m_fillColor = color;
        m_fillOpacity = opacity;
        m_fillDepth = depth;
    }
    const GFColor& getFillColor() const { return m_fillColor; }
    float getFillOpacity() const { return m_fillOpacity; }
    float getFillDepth() const { return m_fillDepth; }

    // Diagnostics.
    // The element counts are summed over the pixels when asked, so that
    // inserting threads share no counter.
    long getTotUsed() const;
    long getTotAllocated() const;
    long getMaxUsed() const;
    long getMaxAllocated() const;
    long getWorstPackResult() const { return m_worstPack.load(std::memory_order_relaxed); }
    long getTimesPacked() const { return m_timesPacked.load(std::memory_order_relaxed); }
    long getSumPackResult() const { return m_sumPack.load(std::memory_order_relaxed); }

    // Class-wide tuning; each setter ignores a value that breaks its rule.
    static short getLimit() { return Limit; }
    static void setLimit(short v);
    static short getReserved() { return Reserved; }
    static void setReserved(short v);
    static short getGrowUpDelta() { return short(MDeltaUp); }
    static void setGrowUpDelta(short v);
    static short getGrowDownDelta() { return short(MDeltaDown); }
    static void setGrowDownDelta(short v);
    static short getInsertCacheSize() { return m_insertCacheSize; }
    static void setInsertCacheSize(short v) { m_insertCacheSize = v; }
    static short getDrawCacheSize() { return m_drawCacheSize; }
    static void setDrawCacheSize(short v) { m_drawCacheSize = v; }
    /// The calling thread's mode (ThreadDepthMode), else the class-wide one.
    static DepthMode getTellDepthMode();
    static void setTellDepthMode(DepthMode m) { tellDepthMode = m; }
    /// How many nested pairs of interpenetrating elements the resolve
    /// blends in both orders; deeper ones take the dominant order alone.
    static short getPairBlendDepth() { return m_pairBlendDepth; }
    static void setPairBlendDepth(short v) { m_pairBlendDepth = v < 0 ? 0 : v; }
    /// Lists of at least this many elements insert through an index of
    /// their surfaces and opaque depths: the same lists, found without a
    /// walk over the list per insertion.
    static short getIndexedLength() { return m_indexedLength; }
    static void setIndexedLength(short v) { m_indexedLength = v < 1 ? 1 : v; }
    /// The atmosphere sample of the resolve.
    static void set_filters(ABV_C* filters) { m_filters = filters; }
    static ABV_C* get_filters() { return m_filters; }
    static A_Buffer* getLastABuffer() { return lastABuffer.load(); }

    /// The largest count a list may reach.
    static constexpr int MaxCount = 32767;
    /// The depth beyond every element (the largest float).
    static constexpr float FarDepth = 3.4028235e38f;

    G_DECLARE_META()

private:
    struct Resolve;
    struct Caches;
    /// What a long list's insertions ask of the whole list, kept beside it.
    struct ListIndex;
    struct CachesDeleter
    {
        void operator()(Caches* c) const;
    };
    /// Empties the cache rings: waiting elements are released.
    void dropWaiting();

    void makePixels();
    void makeRegistry(long width, long height);
    /// The array a pixel's list starts with: its entry in the block of its
    /// run of pixels (made by whichever thread first needs it), so that
    /// neighbours in a row share cache lines.
    ABV_C** firstArray(pixelInfo* p);
    /// Frees the pixel's array unless it is its run entry.
    void freeArray(pixelInfo* p);
    bool isRunEntry(const pixelInfo* p) const;
    /// Whether the pixel's array is a heap array, which can hold an index.
    bool hasIndexSlot(const pixelInfo* p) const;
    /// The index slot in front of a heap array (arrays past the pools').
    static ListIndex*& indexSlot(ABV_C** heapArray);
    void dropRunArrays();
    void dropRegistry();
    void releaseAll();
    /// A pixel is about to hold an array: releaseAll has pixels to empty.
    void markHeld()
    {
        if (!m_pixelsHeld.load(std::memory_order_relaxed))
            m_pixelsHeld.store(true, std::memory_order_relaxed);
    }
    void copyFrom(const A_Buffer& other);
    /// Gives an element back: plain samples straight to their pool.
    void release(ABV_C* e)
    {
        if (m_samplePool && e->isPlain())
        {
            e->ABV_C::~ABV_C();
            m_samplePool->free(e);
        }
        else
            e->destroy(m_pmr);
    }
    /// Lays out `n` elements as the pixel's list (capacity `capacity`).
    void store(pixelInfo* p, ABV_C* const* list, long n, long capacity);
    // The stages of insert.
    /// The list of an empty pixel: the one element.
    [[gnu::always_inline]] inline void startList(pixelInfo* p, ABV_C* e);
    /// e glued into the element of its surface before arr[pos] it touches:
    /// that element (e released), else e.
    ABV_C* glueBackwards(ABV_C* const* arr, long pos, ABV_C* e);
    /// The elements from arr[pos] on that `cur` reaches, of its surface,
    /// glued into it. The working list (in `local` when it fits) with its
    /// length m once one is glued, else null; `stop`, the first element
    /// not reached.
    ABV_C** glueForwards(ABV_C* const* arr, long n, long pos, ABV_C* cur, bool fresh, ABV_C** local,
                         long& m, long& stop, ListIndex* index);
    /// The pixel's list with `added` (when not null) at pos, cut at `kept`,
    /// in its array or a larger one; false when it needs a working list.
    [[gnu::always_inline]] inline bool storeInPlace(pixelInfo* p, long pos, ABV_C* added,
                                                    long kept);
    /// The working list of m elements as the pixel's list, packed when it
    /// outgrows the limit.
    void storeList(pixelInfo* p, ABV_C** list, long m, ListIndex* index);
    bool packPixel(pixelInfo* p, ABV_C** list, long n, ABV_C* pending, ListIndex* index);
    /// The insertion itself; `index` (null for short lists) is kept up to
    /// date with the list.
    [[gnu::always_inline]] inline bool insertInto(pixelInfo* p, ABV_C* e, ListIndex* index);
    /// A long list's index, taken out of its array (made when it has none).
    ListIndex* takeIndex(pixelInfo* p);
    GFColor look(const pixelInfo* p, long x, long y, float& opacity);
    /// The picture's pixel for list p: resolved by Look, or the thread's
    /// LoneResolves' when it serves p, the list `own` as it lies (no
    /// background applied).
    RGBA_Color resolvedPixel(const pixelInfo* p, const pixelInfo* own, long x, long y);
    bool inImage(long x, long y) const
    {
        return x >= 0 && y >= 0 && x < get_width() && y < get_height();
    }
    /// The put rule: inserted when transparent or not in front of the
    /// list, else it replaces the list.
    void putElement(long x, long y, ABV_C* e, bool transparent, float front);
    void insertFirst(long x, long y, pixelInfo* p, ABV_C* e);
    void replaceBySingle(pixelInfo* p, ABV_C* e);
    void replaceFirst(pixelInfo* p, ABV_C* e);
    /// Makes e the pixel's only element, without redrawing.
    void setSingle(long x, long y, ABV_C* e);
    /// The pixel's only element when it is a plain sample.
    ABV_C* singlePlain(long x, long y);

    pixelInfo* m_pixels = nullptr;
    long m_pixelCount = 0;
    std::atomic<long> m_worstPack{0};
    std::atomic<long> m_timesPacked{0};
    std::atomic<long> m_sumPack{0};
    std::vector<ABS_C*> m_globals;
    std::mutex m_globalsLock;
    uint32_t m_fullMask = 0xFFFFFFFFu;
    int32_t m_subsamples = 32;
    Projector m_projector;
    long m_yShift = 0;
    FixedAlloc::PoolManagerRegistry* m_pmr = nullptr;
    FixedAlloc::PoolManager* m_arrayPools[7] = {};
    FixedAlloc::PoolManager* m_samplePool = nullptr; // of plain samples
    std::unique_ptr<std::atomic<ABV_C**>[]> m_runArrays;
    /// Whether any pixel may hold an array since the last releaseAll.
    std::atomic<bool> m_pixelsHeld{false};
    long m_runCount = 0;
    long m_runStride = 3; // entries a pixel has in its run's block
    GFColor m_fillColor;
    float m_fillOpacity = 0.0f;
    float m_fillDepth = 3.4028235e38f;
    ABG_Context abgContext{this};
    std::unique_ptr<Caches, CachesDeleter> m_caches;

    static short Limit;
    static short Reserved;
    static int32_t MDeltaUp;
    static int32_t MDeltaDown;
    static short m_insertCacheSize;
    static short m_drawCacheSize;
    static DepthMode tellDepthMode;
    static short m_pairBlendDepth;
    static short m_indexedLength;
    static ABV_C* m_filters;
    static std::atomic<A_Buffer*> lastABuffer;
};

/// The depth-buffer part of `a` into `z`.
Z_Buffer& toZfromA(Z_Buffer& z, A_Buffer& a);
