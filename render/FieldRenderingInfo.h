// The rows a picture draws: both video fields, or one of the two of an
// interlaced frame, with the rows a scan line spans in a supersampled
// picture. A small value that renderers, their sinks and the requests of a
// view carry.
#pragma once

#include <atomic>

/// The rows drawn in interlaced (field) rendering.
class GFieldRenderingInfo
{
public:
    /// Two-bit mask: 1 the rows of the first field, 2 those of the second.
    enum Field
    {
        FirstField = 1,
        SecondField = 2,
        BothFields = 3,
    };
    /// Which rows form the first field: 0 the even line groups, 1 the odd.
    enum Order
    {
        EvenFirst = 0,
        OddFirst = 1,
    };

    /// Both fields, one row per scan line.
    GFieldRenderingInfo() = default;
    GFieldRenderingInfo(Field field, unsigned rows_per_scan_line)
        : m_rows(rows_per_scan_line ? rows_per_scan_line : 1), m_field(field)
    {
    }

    Field field() const { return m_field; }
    void field(Field f) { m_field = f; }
    unsigned rows_per_scan_line() const { return m_rows; }
    /// 0 is taken as 1.
    void rows_per_scan_line(unsigned rows) { m_rows = rows ? rows : 1; }
    bool all_rows() const { return (m_field & BothFields) == BothFields; }

    /// field & (((row / rows per scan line + order) & 1) + 1) is not 0.
    bool row_in_field(long row) const
    {
        if (all_rows())
            return true;
        const long group = row / long(m_rows) + long(SFieldOrder.load(std::memory_order_relaxed));
        return (int(m_field) & int((group & 1) + 1)) != 0;
    }

    static Order getFieldOrder() { return SFieldOrder.load(std::memory_order_relaxed); }
    static void setFieldOrder(Order order) { SFieldOrder.store(order, std::memory_order_relaxed); }

    bool operator==(const GFieldRenderingInfo& o) const
    {
        return m_rows == o.m_rows && m_field == o.m_field;
    }
    bool operator!=(const GFieldRenderingInfo& o) const { return !(*this == o); }

private:
    unsigned m_rows = 1;
    Field m_field = BothFields;
    static std::atomic<Order> SFieldOrder;
};
