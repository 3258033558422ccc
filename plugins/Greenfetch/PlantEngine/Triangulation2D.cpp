#include "plugins/Greenfetch/PlantEngine/Triangulation2D.h"

#include <algorithm>
#include <cmath>

namespace
{
/// Cross products below this count as zero: the point lies on the line.
constexpr double kOnLine = 1e-9;
/// The grid is refined when the triangles outnumber its cells this much.
constexpr size_t kTrianglesPerCell = 5;
/// The first grid's point distance beyond which a search starts from it.
constexpr float kFirstJump = 0.25f;
constexpr double kThird = 0.33333334f;

double cross2(double ax, double ay, double bx, double by)
{
    return ax * by - ay * bx;
}

bool opposite(double a, double b)
{
    return (a < 0 && b > 0) || (a > 0 && b < 0);
}

/// P lies between A and B on their line: the offsets of A and B from P do not
/// share a strict sign in x, nor in y.
bool between(const Vec2f& P, const Vec2f& A, const Vec2f& B)
{
    const double ax = double(A.x) - P.x, bx = double(B.x) - P.x;
    const double ay = double(A.y) - P.y, by = double(B.y) - P.y;
    const bool sameX = (ax > 0 && bx > 0) || (ax < 0 && bx < 0);
    const bool sameY = (ay > 0 && by > 0) || (ay < 0 && by < 0);
    return !sameX && !sameY;
}

/// Whether P is inside or on (A, B, C); `edge` the index of the corner
/// opposite the edge P lies on, else -1.
bool inside(const Vec2f& P, const Vec2f& A, const Vec2f& B, const Vec2f& C, int& edge)
{
    edge = -1;
    const double ax = double(A.x) - P.x, ay = double(A.y) - P.y;
    const double bx = double(B.x) - P.x, by = double(B.y) - P.y;
    const double cx = double(C.x) - P.x, cy = double(C.y) - P.y;
    const double e = cross2(ax, ay, bx, by);
    if (std::fabs(e) < kOnLine && between(P, A, B))
    {
        edge = 2;
        return true;
    }
    const double g = cross2(bx, by, cx, cy);
    if (std::fabs(g) < kOnLine && between(P, B, C))
    {
        edge = 0;
        return true;
    }
    if (opposite(g, e))
        return false;
    const double h = cross2(cx, cy, ax, ay);
    if (std::fabs(h) < kOnLine && between(P, C, A))
    {
        edge = 1;
        return true;
    }
    return !opposite(g, h) && !opposite(e, h);
}

/// The slot of R that holds `old` now holds `now`; nothing when R is null or
/// does not border `old`.
void relink(TriangleRec* R, TriangleRec* old, TriangleRec* now)
{
    if (!R)
        return;
    for (TriangleRec*& n : R->neighbours)
        if (n == old)
        {
            n = now;
            return;
        }
}

int slotOf(const TriangleRec* U, const TriangleRec* T)
{
    for (int j = 0; j < 3; ++j)
        if (U->neighbours[j] == T)
            return j;
    return -1;
}
} // namespace

Triangulation2D::Triangulation2D()
{
    points = {Vec2f(0, 0), Vec2f(1, 0), Vec2f(0, 1), Vec2f(1, 1)};
    TriangleRec* first = newTriangle(0, 1, 2, nullptr, nullptr, nullptr);
    TriangleRec* second = newTriangle(3, 2, 1, first, nullptr, nullptr);
    first->neighbours[0] = second;
    grid = {first, first, second, second};
    m_lastTriangle = first;
    m_jumpDistance = kFirstJump;
}

TriangleRec* Triangulation2D::newTriangle(int32_t a, int32_t b, int32_t c, TriangleRec* n0,
                                          TriangleRec* n1, TriangleRec* n2)
{
    TriangleRec& t = m_pool.emplace_back();
    t.corners[0] = a;
    t.corners[1] = b;
    t.corners[2] = c;
    t.neighbours[0] = n0;
    t.neighbours[1] = n1;
    t.neighbours[2] = n2;
    triangles.push_back(&t);
    return &t;
}

int Triangulation2D::cellOf(float x) const
{
    // Compared before the conversion, so NaN and huge values stay in range.
    const float scaled = float(gridSize) * x;
    if (!(scaled >= 1))
        return 0;
    if (scaled >= float(gridSize - 1))
        return gridSize - 1;
    return int(scaled);
}

void Triangulation2D::insertAll()
{
    for (size_t i = 4; i < points.size(); ++i)
    {
        insertPoint(int(i));
        if (triangles.size() > kTrianglesPerCell * size_t(gridSize) * size_t(gridSize))
            growGrid();
    }
}

TriangleRec* Triangulation2D::locate(const Vec2f& P, int& edge) const
{
    TriangleRec* T = m_lastTriangle;
    const float dx = P.x - m_last.x, dy = P.y - m_last.y;
    if (std::sqrt(dx * dx + dy * dy) > m_jumpDistance)
    {
        TriangleRec* cell = grid[size_t(cellOf(P.x) + gridSize * cellOf(P.y))];
        if (cell)
            T = cell;
    }
    for (size_t step = 0; T && step < triangles.size(); ++step)
    {
        const Vec2f& A = points[size_t(T->corners[0])];
        const Vec2f& B = points[size_t(T->corners[1])];
        const Vec2f& C = points[size_t(T->corners[2])];
        if (inside(P, A, B, C, edge))
            return T;
        TriangleRec* next = nullptr;
        for (int k = 0; k < 3 && !next; ++k)
        {
            const Vec2f& O = points[size_t(T->corners[k])];
            const Vec2f& E0 = points[size_t(T->corners[(k + 1) % 3])];
            const Vec2f& E1 = points[size_t(T->corners[(k + 2) % 3])];
            const double ex = double(E1.x) - E0.x, ey = double(E1.y) - E0.y;
            const double sideP = cross2(ex, ey, double(P.x) - E0.x, double(P.y) - E0.y);
            const double sideO = cross2(ex, ey, double(O.x) - E0.x, double(O.y) - E0.y);
            if (opposite(sideP, sideO))
            {
                next = T->neighbours[k];
                if (!next)
                    return nullptr;
            }
        }
        T = next;
    }
    return nullptr;
}

bool Triangulation2D::insertPoint(int i)
{
    if (i < 4 || size_t(i) >= points.size())
        return false;
    const Vec2f P = points[size_t(i)];
    if (!(P.x >= 0 && P.x <= 1 && P.y >= 0 && P.y <= 1))
        return false;
    int e = -1;
    TriangleRec* T = locate(P, e);
    if (!T)
        return false;
    for (int32_t c : T->corners)
        if (points[size_t(c)] == P)
            return false;

    if (e < 0)
    {
        const int32_t a = T->corners[0], b = T->corners[1], c = T->corners[2];
        TriangleRec* Ta = T->neighbours[0];
        TriangleRec* Tb = T->neighbours[1];
        TriangleRec* Tc = T->neighbours[2];
        TriangleRec* A = newTriangle(i, b, c, Ta, nullptr, T);
        TriangleRec* B = newTriangle(i, c, a, Tb, T, A);
        A->neighbours[1] = B;
        T->corners[0] = a;
        T->corners[1] = b;
        T->corners[2] = i;
        T->neighbours[0] = A;
        T->neighbours[1] = B;
        T->neighbours[2] = Tc;
        relink(Ta, T, A);
        relink(Tb, T, B);
        store(A);
        store(B);
        legalise(A, 0);
        legalise(B, 0);
        legalise(T, 2);
    }
    else
    {
        const int k1 = (e + 1) % 3, k2 = (e + 2) % 3;
        TriangleRec* U = T->neighbours[e];
        if (U)
        {
            const int j = slotOf(U, T);
            if (j < 0)
                return false;
            const int j1 = (j + 1) % 3, j2 = (j + 2) % 3;
            TriangleRec* outerT = T->neighbours[k2];
            TriangleRec* outerU = U->neighbours[j1];
            TriangleRec* C = newTriangle(i, T->corners[e], T->corners[k1], outerT, nullptr, T);
            TriangleRec* D = newTriangle(i, U->corners[j2], U->corners[j], outerU, U, C);
            C->neighbours[1] = D;
            T->corners[k1] = i;
            T->neighbours[k2] = C;
            U->corners[j2] = i;
            U->neighbours[j1] = D;
            relink(outerT, T, C);
            relink(outerU, U, D);
            store(C);
            store(D);
            legalise(C, 0);
            legalise(D, 0);
            legalise(T, k1);
            legalise(U, j2);
        }
        else
        {
            TriangleRec* outerT = T->neighbours[k2];
            TriangleRec* C = newTriangle(i, T->corners[e], T->corners[k1], outerT, nullptr, T);
            T->corners[k1] = i;
            T->neighbours[k2] = C;
            relink(outerT, T, C);
            store(C);
            legalise(C, 0);
            legalise(T, k1);
        }
    }
    m_last = P;
    m_lastTriangle = T;
    return true;
}

void Triangulation2D::store(TriangleRec* T)
{
    const Vec2f& a = points[size_t(T->corners[0])];
    const Vec2f& b = points[size_t(T->corners[1])];
    const Vec2f& c = points[size_t(T->corners[2])];
    const int col = cellOf(float((a.x + b.x + c.x) * kThird));
    const int row = cellOf(float((a.y + b.y + c.y) * kThird));
    grid[size_t(col + gridSize * row)] = T;
}

void Triangulation2D::legalise(TriangleRec* T, int k)
{
    TriangleRec* U = T->neighbours[k];
    if (!U)
        return;
    const int j = slotOf(U, T);
    if (j < 0)
        return;
    const Vec2f& C = points[size_t(T->corners[k])];
    const Vec2f& A = points[size_t(T->corners[(k + 1) % 3])];
    const Vec2f& B = points[size_t(T->corners[(k + 2) % 3])];
    const Vec2f& D = points[size_t(U->corners[j])];
    const double adx = double(A.x) - D.x, ady = double(A.y) - D.y;
    const double bdx = double(B.x) - D.x, bdy = double(B.y) - D.y;
    const double acx = double(A.x) - C.x, acy = double(A.y) - C.y;
    const double bcx = double(B.x) - C.x, bcy = double(B.y) - C.y;
    const double cosD = adx * bdx + ady * bdy;
    const double cosC = acx * bcx + acy * bcy;
    const double sinC = std::fabs(cross2(acx, acy, bcx, bcy));
    const double sinD = std::fabs(cross2(adx, ady, bdx, bdy));
    if ((cosD >= 0 || cosC >= 0) && sinC * cosD + cosC * sinD >= 0)
        return;

    // Flip the shared edge: T keeps C and gains D, U keeps D and gains C.
    T->corners[(k + 2) % 3] = U->corners[j];
    U->corners[(j + 2) % 3] = T->corners[k];
    TriangleRec* X = T->neighbours[(k + 1) % 3];
    TriangleRec* Y = U->neighbours[(j + 1) % 3];
    relink(X, T, U);
    relink(Y, U, T);
    T->neighbours[k] = Y;
    T->neighbours[(k + 1) % 3] = U;
    U->neighbours[j] = X;
    U->neighbours[(j + 1) % 3] = T;
    legalise(T, k);
    legalise(T, (k + 2) % 3);
    legalise(U, j);
    legalise(U, (j + 2) % 3);
}

void Triangulation2D::growGrid()
{
    const int size = 2 * gridSize;
    std::vector<TriangleRec*> finer(size_t(size) * size_t(size));
    for (int row = 0; row < gridSize; ++row)
        for (int col = 0; col < gridSize; ++col)
        {
            TriangleRec* t = grid[size_t(col + gridSize * row)];
            for (int dy = 0; dy < 2; ++dy)
                for (int dx = 0; dx < 2; ++dx)
                    finer[size_t(2 * col + dx + size * (2 * row + dy))] = t;
        }
    grid = std::move(finer);
    gridSize = size;
    m_jumpDistance = 1.0f / float(2 * size);
}
