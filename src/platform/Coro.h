#pragma once
// The one place the coroutine library is included. Toolchains that only ship the
// experimental header (clang with an older libc++) get the same names mapped into bl::coro.
#if __has_include(<coroutine>)
#include <coroutine>
namespace bl::coro {
using std::coroutine_handle;
using std::noop_coroutine;
using std::suspend_always;
using std::suspend_never;
}  // namespace bl::coro
#elif __has_include(<experimental/coroutine>)
#include <experimental/coroutine>
// clang 14 warns at every coroutine that the experimental names go away in a later release;
// this toolchain has no others. Kept off for the rest of each file that includes this one.
#if defined(__clang__)
#pragma clang diagnostic ignored "-Wdeprecated-experimental-coroutine"
#endif
namespace bl::coro {
using std::experimental::coroutine_handle;
using std::experimental::noop_coroutine;
using std::experimental::suspend_always;
using std::experimental::suspend_never;
}  // namespace bl::coro
#else
#error "no coroutine support"
#endif
