/*
 * Checks CString extraction, searching, editing, comparison, formatting and resource loading, then
 * the arithmetic of CRect, CPoint and CSize, against written-out results. The tests share no state
 * and can run in any order. Within a test the steps often work on one object in turn, so changing
 * or moving a call alters the values expected after it. The rectangle set operations run from
 * tables, where a new case is one more row.
 */
#include "platform/mfc/afx.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

namespace
{
std::string S(const CString& s)
{
    // Copies by length, not up to a terminator, so embedded zero bytes and a wrong length both
    // show in a comparison.
    return std::string(LPCSTR(s), size_t(s.GetLength()));
}

TEST(CStringTest, ExtractsAndSearches)
{
    const CString s("Rendering Parameters");
    EXPECT_EQ(S(s.Left(9)), "Rendering");
    EXPECT_EQ(S(s.Right(10)), "Parameters");
    EXPECT_EQ(S(s.Mid(10)), "Parameters");
    EXPECT_EQ(S(s.Mid(10, 4)), "Para");
    // Out-of-range positions and counts are clamped, never read past the end.
    EXPECT_EQ(S(s.Mid(-5, 3)), "Ren");
    // Only five characters remain from position 15, so the count of 100 shrinks to 5.
    EXPECT_EQ(S(s.Mid(15, 100)), "eters");
    EXPECT_EQ(S(s.Mid(40)), "");
    EXPECT_EQ(S(s.Left(-1)), "");
    EXPECT_EQ(S(s.Right(99)), "Rendering Parameters");

    EXPECT_EQ(s.Find('e'), 1);
    // The search starts at index 2, but the result still counts from the start of the string.
    EXPECT_EQ(s.Find('e', 2), 4);
    EXPECT_EQ(s.Find("Para"), 10);
    EXPECT_EQ(s.Find("para"), -1);
    EXPECT_EQ(s.Find("e", 100), -1);
    EXPECT_EQ(s.ReverseFind('e'), 17);
    EXPECT_EQ(s.FindOneOf("xyzP"), 10);
    EXPECT_EQ(s.FindOneOf(""), -1);
    // The argument is a set of characters, matched by case: the span stops at the lower-case r at
    // index 5.
    EXPECT_EQ(S(s.SpanIncluding("RednI")), "Rende");
    EXPECT_EQ(S(s.SpanExcluding(" ")), "Rendering");
}

TEST(CStringTest, Changes)
{
    CString s("  \tSelect;Move;Scale \r\n");
    s.TrimLeft();
    s.TrimRight();
    EXPECT_EQ(S(s), "Select;Move;Scale");
    EXPECT_EQ(s.Replace(";", " | "), 2);
    EXPECT_EQ(S(s), "Select | Move | Scale");
    EXPECT_EQ(s.Replace("Move", ""), 1);
    EXPECT_EQ(S(s), "Select |  | Scale");
    // An empty search text matches nothing and leaves the string alone.
    EXPECT_EQ(s.Replace("", "x"), 0);
    EXPECT_EQ(s.Remove(' '), 4);
    EXPECT_EQ(S(s), "Select||Scale");
    EXPECT_EQ(s.Replace('|', '/'), 2);
    // Insert returns the new length: 13 characters plus 4 make 17.
    EXPECT_EQ(s.Insert(6, " and"), 17);
    EXPECT_EQ(S(s), "Select and//Scale");
    // A position past the end appends.
    EXPECT_EQ(s.Insert(100, '!'), 18);
    EXPECT_EQ(s.Delete(10, 2), 16);
    EXPECT_EQ(S(s), "Select andScale!");
    // Only two characters follow index 14, so "e!" goes and 14 remain.
    EXPECT_EQ(s.Delete(14, 50), 14);
    s.MakeUpper();
    EXPECT_EQ(S(s), "SELECT ANDSCAL");
    s.MakeLower();
    s.MakeReverse();
    EXPECT_EQ(S(s), "lacsdna tceles");

    CString t("xxabcxx");
    t.TrimLeft('x');
    EXPECT_EQ(S(t), "abcxx");
    // The text is a set, not a suffix: x, x and c are stripped in turn until b stops it.
    t.TrimRight("xc");
    EXPECT_EQ(S(t), "ab");

    // Case changes leave multi-byte text alone.
    CString u("Gr\xC3\xB6\xC3\x9F"
              "e");
    u.MakeUpper();
    // The literal is split because a hex escape swallows every hex digit after it, and E is one.
    EXPECT_EQ(S(u), "GR\xC3\xB6\xC3\x9F"
                    "E");
}

TEST(CStringTest, ConcatenatesAndCompares)
{
    CString a("Plant");
    CString b = a + " " + CString("Editor") + '!';
    EXPECT_EQ(S(b), "Plant Editor!");
    EXPECT_EQ(S('>' + a), ">Plant");
    // Appending a string to itself (and a part of itself).
    a += a;
    // The source is the string's own buffer, which growing may replace, so the old text must
    // survive until it is copied.
    EXPECT_EQ(S(a), "PlantPlant");
    a += LPCSTR(a) + 5;
    EXPECT_EQ(S(a), "PlantPlantPlant");
    a = LPCSTR(a) + 10;
    EXPECT_EQ(S(a), "Plant");

    EXPECT_TRUE(a == "Plant");
    EXPECT_TRUE("Plant" == a);
    EXPECT_TRUE(a != "plant");
    EXPECT_EQ(a.CompareNoCase("PLANT"), 0);
    EXPECT_LT(a.Compare("Plants"), 0);
    EXPECT_LT(a, CString("Tree"));
    EXPECT_GT(a, "Leaf");
    // Null compares as an empty string, so any text is greater.
    EXPECT_GT(a.Compare(nullptr), 0);
    EXPECT_TRUE(CString() == "");
    EXPECT_TRUE(CString(static_cast<LPCSTR>(nullptr)).IsEmpty());
    EXPECT_EQ(S(CString('-', 3)), "---");
    EXPECT_EQ(S(CString("abcdef", 3)), "abc");
    // Strings may hold zero bytes; equality looks at every byte.
    CString z("a\0b", 3);
    EXPECT_EQ(z.GetLength(), 3);
    EXPECT_FALSE(z == CString("a\0c", 3));
    // The bytes after the zero decide the order; on the next line the shorter prefix sorts first.
    EXPECT_LT(z, CString("a\0c", 3));
    EXPECT_LT(CString("a"), z);
}

TEST(CStringTest, FormatsAndBuffers)
{
    CString s;
    s.Format("%s %d %.2f %c", "Step", -42, 0.125, 'x');
    // 0.125 is exact in binary, so two decimals is a true tie, and the even digit is expected:
    // 0.12.
    EXPECT_EQ(S(s), "Step -42 0.12 x");
    s.Format("%s|%s", LPCSTR(s), "tail"); // the string formats itself
    EXPECT_EQ(S(s), "Step -42 0.12 x|tail");
    std::string big(5000, 'w');
    s.Format("<%s>", big.c_str());
    EXPECT_EQ(s.GetLength(), 5002);

    CString b;
    char* p = b.GetBuffer(10);
    strcpy(p, "abc");
    // Without an argument the length is measured again from the terminator that strcpy wrote.
    b.ReleaseBuffer();
    EXPECT_EQ(S(b), "abc");
    // A larger request may move the buffer, so the pointer is taken afresh; the contents are kept.
    p = b.GetBuffer(100);
    EXPECT_STREQ(p, "abc");
    p[1] = 0;
    b.ReleaseBuffer(-1);
    EXPECT_EQ(S(b), "a");
    // This sets the length itself, so no ReleaseBuffer follows; index 0 keeps its a.
    b.GetBufferSetLength(2)[1] = 'z';
    EXPECT_EQ(S(b), "az");
    EXPECT_GE(b.GetAllocLength(), 2);
    b.FreeExtra();
    EXPECT_EQ(S(b), "az");

    EXPECT_THROW(
        {
            try
            {
                // The length is 2, so index 2 is one past the last character. The exception
                // arrives as a pointer: the handler checks its class, deletes it and throws an int
                // for EXPECT_THROW to see.
                b.GetAt(2);
            }
            catch (CException* e)
            {
                EXPECT_TRUE(e->IsKindOf(RUNTIME_CLASS(CInvalidArgException)));
                e->Delete();
                throw 1;
            }
        },
        int);
}

TEST(CStringTest, LoadsFrameworkStrings)
{
    CString s;
    EXPECT_TRUE(s.LoadString(AFX_IDP_PARSE_REAL));
    EXPECT_EQ(S(s), "Please enter a number.");
    // The constructor takes a resource id disguised as a pointer and loads that string.
    EXPECT_EQ(S(CString(MAKEINTRESOURCE(AFX_IDS_ALLFILTER))), "All Files (*.*)");
    EXPECT_FALSE(s.LoadString(4711));
    // A failed load also clears the text left by the earlier one.
    EXPECT_TRUE(s.IsEmpty());

    CString range;
    AfxFormatString2(range, AFX_IDP_PARSE_REAL_RANGE, "0", "255");
    EXPECT_EQ(S(range), "Please enter a number between 0 and 255.");
    AfxFormatString1(range, AFX_IDP_PARSE_STRING_SIZE, "12");
    EXPECT_EQ(S(range), "Please enter no more than 12 characters.");
    // A %n without a text stays empty; other percent signs stay.
    LPCSTR texts[] = {"one"};
    AfxFormatStrings(range, "%1 %2 100%", texts, 1);
    EXPECT_EQ(S(range), "one  100%");

    char buffer[8];
    // Eight bytes hold seven characters and the terminator; the count returned leaves the
    // terminator out.
    EXPECT_EQ(AfxLoadString(AFX_IDP_PARSE_INT, buffer, sizeof buffer), 7);
    EXPECT_STREQ(buffer, "Please ");
    EXPECT_EQ(AfxLoadString(4711, buffer, sizeof buffer), 0);
    EXPECT_STREQ(buffer, "");
}

// ---- geometry ----

TEST(CRectTest, SetOperations)
{
    struct Case
    {
        RECT a, b;
        RECT intersect;
        BOOL intersects;
        RECT unite;
    };
    const Case cases[] = {
        {{0, 0, 10, 10}, {5, 5, 15, 15}, {5, 5, 10, 10}, TRUE, {0, 0, 15, 15}},
        // Touching edges do not overlap (right and bottom are outside).
        {{0, 0, 10, 10}, {10, 0, 20, 10}, {0, 0, 0, 0}, FALSE, {0, 0, 20, 10}},
        {{0, 0, 10, 10}, {2, 3, 4, 5}, {2, 3, 4, 5}, TRUE, {0, 0, 10, 10}},
        // Empty rectangles do not take part in a union.
        {{0, 0, 0, 0}, {2, 3, 4, 5}, {0, 0, 0, 0}, FALSE, {2, 3, 4, 5}},
        {{5, 5, 5, 9}, {-1, -1, 1, 1}, {0, 0, 0, 0}, FALSE, {-1, -1, 1, 1}},
    };
    for (const Case& c : cases)
    {
        CRect r;
        EXPECT_EQ(r.IntersectRect(&c.a, &c.b), c.intersects);
        EXPECT_TRUE(r == c.intersect)
            << r.left << "," << r.top << "," << r.right << "," << r.bottom;
        // The operators must agree with the table as well; the union is checked through its
        // operator alone.
        EXPECT_TRUE((CRect(c.a) & c.b) == c.intersect);
        EXPECT_TRUE((CRect(c.a) | c.b) == c.unite);
    }

    const RECT whole = {0, 0, 10, 10};
    struct Sub
    {
        RECT b;
        RECT result;
    };
    // The result has to be one rectangle, so something comes off only where b spans the full width
    // or height. The second row covers every column from y 6 down, leaving 0 to 6.
    const Sub subs[] = {
        {{0, 0, 10, 4}, {0, 4, 10, 10}},    // top band
        {{-5, 6, 20, 30}, {0, 0, 10, 6}},   // bottom band, wider than the rectangle
        {{0, 0, 3, 10}, {3, 0, 10, 10}},    // left band
        {{2, 2, 5, 5}, {0, 0, 10, 10}},     // a hole: nothing can be taken off
        {{0, 0, 10, 10}, {0, 0, 0, 0}},     // everything
        {{20, 20, 30, 30}, {0, 0, 10, 10}}, // outside
    };
    for (const Sub& s : subs)
    {
        CRect r;
        r.SubtractRect(&whole, &s.b);
        EXPECT_TRUE(r == s.result) << r.left << "," << r.top << "," << r.right << "," << r.bottom;
    }
}

TEST(CRectTest, MembersAndOperators)
{
    CRect r(10, 20, 110, 70);
    EXPECT_EQ(r.Width(), 100);
    EXPECT_EQ(r.Height(), 50);
    EXPECT_EQ(r.CenterPoint(), CPoint(60, 45));
    EXPECT_TRUE(r.PtInRect(CPoint(10, 20)));
    EXPECT_FALSE(r.PtInRect(CPoint(110, 20)));
    EXPECT_FALSE(r.PtInRect(CPoint(10, 70)));
    // TopLeft gives a reference into the rectangle, so this moves one corner and shrinks it.
    r.TopLeft() += CSize(5, 5);
    EXPECT_TRUE(r == CRect(15, 25, 110, 70));
    r.InflateRect(5, 5);
    EXPECT_TRUE(r == CRect(10, 20, 115, 75));
    // The four amounts are left, top, right and bottom: 10+1, 20+2, 115-3, 75-4.
    r.DeflateRect(1, 2, 3, 4);
    EXPECT_TRUE(r == CRect(11, 22, 112, 71));
    r -= CPoint(11, 22);
    EXPECT_TRUE(r == CRect(0, 0, 101, 49));
    EXPECT_TRUE(r + CSize(1, 1) == CRect(1, 1, 102, 50));

    CRect flipped(10, 10, 0, 0);
    EXPECT_TRUE(flipped.IsRectEmpty());
    // Null means all four sides are zero; a negative width or height is merely empty.
    EXPECT_FALSE(flipped.IsRectNull());
    flipped.NormalizeRect();
    EXPECT_TRUE(flipped == CRect(0, 0, 10, 10));
    EXPECT_TRUE(CRect().IsRectNull());

    // Rounding half away from zero: 7*3/2 = 10.5 -> 11, -7*3/2 -> -11.
    EXPECT_TRUE(CRect(7, -7, 1, 0).MulDiv(3, 2) == CRect(11, -11, 2, 0));

    CPoint p(3, 4);
    EXPECT_EQ(p - CPoint(1, 1), CSize(2, 3));
    EXPECT_EQ(-p, CPoint(-3, -4));
    // The low word is x and the high word y, both signed: 0xFFFE becomes -2.
    EXPECT_EQ(CPoint(DWORD(0xFFFE0005)), CPoint(5, -2));
    // Adding a rectangle's address offsets a copy of it by the point; r is (0, 0, 101, 49) here.
    EXPECT_TRUE(p + &r == CRect(3, 4, 104, 53));
    EXPECT_EQ(CSize(2, 2) + CPoint(1, 1), CPoint(3, 3));
    EXPECT_TRUE(CRect(CPoint(1, 2), CSize(3, 4)) == CRect(1, 2, 4, 6));
}
} // namespace
