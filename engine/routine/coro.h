#pragma once
// C++20 coroutines under one name: g++ offers <coroutine>; the browser
// toolchain's clang only has <experimental/coroutine>.
#if __has_include(<coroutine>)
#include <coroutine>
namespace engine::coro {
using std::coroutine_handle;
using std::suspend_always;
using std::suspend_never;
}  // namespace engine::coro
#else
#include <experimental/coroutine>
namespace engine::coro {
using std::experimental::coroutine_handle;
using std::experimental::suspend_always;
using std::experimental::suspend_never;
}  // namespace engine::coro
#endif
