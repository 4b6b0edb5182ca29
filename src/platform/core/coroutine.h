#pragma once
// One place that picks the coroutine header: libc++ 13 still ships it as experimental.
#if __has_include(<coroutine>) && (!defined(_LIBCPP_VERSION) || _LIBCPP_VERSION >= 14000)
#include <coroutine>
namespace platform::coro {
using std::coroutine_handle;
using std::suspend_always;
using std::suspend_never;
}  // namespace platform::coro
#else
#include <experimental/coroutine>
namespace platform::coro {
using std::experimental::coroutine_handle;
using std::experimental::suspend_always;
using std::experimental::suspend_never;
}  // namespace platform::coro
#endif
