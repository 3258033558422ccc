// Calls made when a scope ends, in place of clean-up written twice (once
// before the return and once in a catch block that throws again):
//
//   GScopeExit restore([&] { SetCursor(old); });  // however the scope ends
//   GScopeFail undo([&] { end_of_recording(); }); // only when it throws
//
// A call that throws while an exception is already on its way ends the
// program, as any destructor that throws then: clean-up must not throw.
#pragma once

#include <exception>
#include <utility>

template <class F> class GScopeExit
{
public:
    explicit GScopeExit(F call) : m_call(std::move(call)) {}
    /// A call that throws on a plain exit passes its exception on.
    ~GScopeExit() noexcept(false) { m_call(); }
    GScopeExit(const GScopeExit&) = delete;
    GScopeExit& operator=(const GScopeExit&) = delete;

private:
    F m_call;
};

template <class F> class GScopeFail
{
public:
    explicit GScopeFail(F call) : m_call(std::move(call)) {}
    ~GScopeFail()
    {
        if (std::uncaught_exceptions() > m_pending)
            m_call();
    }
    GScopeFail(const GScopeFail&) = delete;
    GScopeFail& operator=(const GScopeFail&) = delete;

private:
    F m_call;
    int m_pending = std::uncaught_exceptions();
};
