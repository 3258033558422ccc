// Two kinds of checks, one for each kind of fault.
//
// Invariants the code relies on, checked in debug and sanitizer builds:
//
//   MRV_CHECK(depth > 0);
//   MRV_CHECK_EQ(a, b);          // also _NE, _LT, _LE, _GT, _GE
//   MRV_CHECK_IN(x, first, end); // first <= x < end
//
// A broken one prints the place, what was checked and the operands, then
// aborts. In an optimised build without sanitizers (NDEBUG) the operands
// are not evaluated. A source may define MRV_CHECKS to 1 or 0 before
// including this header to decide for itself. These are header-only
// (platform/standalone/InvariantCheck.h), for the link's library too.
//
// Preconditions at a boundary where a failure must not end the program (a
// window's command, a page's control, a reader's entry), checked in every
// build: check, say, return.
//
//   MRV_ENSURE(scene != nullptr);           // returns
//   MRV_ENSURE(frame != nullptr, FALSE);    // returns FALSE
//   MRV_ENSURE_LT(index, count, nullptr);   // also _EQ, _NE, _LE, _GT, _GE
//
// A failed one writes "file:line: refused: what (operands)" to the
// standard error and to the program's log (CLog), and returns what follows
// the condition (nothing for a void function).
#pragma once

#include "platform/standalone/InvariantCheck.h"

#include <string>

namespace mrvcheck
{
/// Writes "file:line: refused: what (operands)" to the standard error and
/// the program's log; the caller returns.
void Refused(const char* file, int line, const char* what, const std::string& operands);

template <class A, class B>
void RefusedComparison(const char* file, int line, const char* what, const A& a, const B& b)
{
    Refused(file, line, what, Shown(a) + " vs " + Shown(b));
}

/// How many preconditions were refused since the program started.
long RefusedCount();
} // namespace mrvcheck

#define MRV_ENSURE(condition, ...)                                                                 \
    do                                                                                             \
    {                                                                                              \
        if (!(condition))                                                                          \
        {                                                                                          \
            ::mrvcheck::Refused(__FILE__, __LINE__, #condition, std::string());                    \
            return __VA_ARGS__;                                                                    \
        }                                                                                          \
    } while (false)
#define MRV_ENSURE_OP_(op, a, b, ...)                                                              \
    do                                                                                             \
    {                                                                                              \
        const auto& mrv_ensure_a_ = (a);                                                           \
        const auto& mrv_ensure_b_ = (b);                                                           \
        if (!(mrv_ensure_a_ op mrv_ensure_b_))                                                     \
        {                                                                                          \
            ::mrvcheck::RefusedComparison(__FILE__, __LINE__, #a " " #op " " #b, mrv_ensure_a_,    \
                                          mrv_ensure_b_);                                          \
            return __VA_ARGS__;                                                                    \
        }                                                                                          \
    } while (false)
#define MRV_ENSURE_EQ(a, b, ...) MRV_ENSURE_OP_(==, a, b, __VA_ARGS__)
#define MRV_ENSURE_NE(a, b, ...) MRV_ENSURE_OP_(!=, a, b, __VA_ARGS__)
#define MRV_ENSURE_LT(a, b, ...) MRV_ENSURE_OP_(<, a, b, __VA_ARGS__)
#define MRV_ENSURE_LE(a, b, ...) MRV_ENSURE_OP_(<=, a, b, __VA_ARGS__)
#define MRV_ENSURE_GT(a, b, ...) MRV_ENSURE_OP_(>, a, b, __VA_ARGS__)
#define MRV_ENSURE_GE(a, b, ...) MRV_ENSURE_OP_(>=, a, b, __VA_ARGS__)
