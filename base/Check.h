// Invariants the code relies on, checked in debug and sanitizer builds:
//
//   MRV_CHECK(depth > 0);
//   MRV_CHECK_EQ(a, b);   // also _NE, _LT, _LE, _GT, _GE
//
// A broken one prints the place, what was checked and, for a comparison,
// both operands, then aborts. In an optimised build without sanitizers
// (`NDEBUG`) the operands are not evaluated. A source may define MRV_CHECKS
// to 1 or 0 before including this header to decide for itself.
#pragma once

#include <sstream>
#include <string>

#ifndef MRV_CHECKS
#if !defined(NDEBUG) || defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define MRV_CHECKS 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define MRV_CHECKS 1
#endif
#endif
#endif
#ifndef MRV_CHECKS
#define MRV_CHECKS 0
#endif

namespace mrvcheck
{
/// Prints "file:line: check failed: what" and the operands (when any) to
/// the standard error, then aborts.
[[noreturn]] void Failed(const char* file, int line, const char* what, const std::string& operands);

/// A value as the report shows it: its text form, or its size for a type
/// without one.
template <class T> std::string Shown(const T& value)
{
    std::ostringstream os;
    if constexpr (requires { os << value; })
        os << value;
    else
        os << "(" << sizeof(T) << " bytes)";
    return os.str();
}

template <class A, class B>
[[noreturn]] void FailedComparison(const char* file, int line, const char* what, const A& a,
                                   const B& b)
{
    Failed(file, line, what, Shown(a) + " vs " + Shown(b));
}
} // namespace mrvcheck

#if MRV_CHECKS
#define MRV_CHECK(condition)                                                                       \
    do                                                                                             \
    {                                                                                              \
        if (!(condition))                                                                          \
            ::mrvcheck::Failed(__FILE__, __LINE__, #condition, std::string());                     \
    } while (false)
#define MRV_CHECK_OP_(op, a, b)                                                                    \
    do                                                                                             \
    {                                                                                              \
        const auto& mrv_check_a_ = (a);                                                            \
        const auto& mrv_check_b_ = (b);                                                            \
        if (!(mrv_check_a_ op mrv_check_b_))                                                       \
            ::mrvcheck::FailedComparison(__FILE__, __LINE__, #a " " #op " " #b, mrv_check_a_,      \
                                         mrv_check_b_);                                            \
    } while (false)
#else
#define MRV_CHECK(condition)                                                                       \
    do                                                                                             \
    {                                                                                              \
        (void)sizeof(!(condition));                                                                \
    } while (false)
#define MRV_CHECK_OP_(op, a, b)                                                                    \
    do                                                                                             \
    {                                                                                              \
        (void)sizeof((a)op(b));                                                                    \
    } while (false)
#endif

#define MRV_CHECK_EQ(a, b) MRV_CHECK_OP_(==, a, b)
#define MRV_CHECK_NE(a, b) MRV_CHECK_OP_(!=, a, b)
#define MRV_CHECK_LT(a, b) MRV_CHECK_OP_(<, a, b)
#define MRV_CHECK_LE(a, b) MRV_CHECK_OP_(<=, a, b)
#define MRV_CHECK_GT(a, b) MRV_CHECK_OP_(>, a, b)
#define MRV_CHECK_GE(a, b) MRV_CHECK_OP_(>=, a, b)
