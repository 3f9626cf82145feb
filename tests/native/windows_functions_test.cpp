// The window and keyboard group: where each function is taken from, all-or-nothing, resolved
// once per copy, and the foreground test built on it.
#include "fake_process.h"
#include "module_fixture.h"
#include "runtime/module_state.h"

#include "win32/windows_functions.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <set>
#include <thread>
#include <vector>

namespace mirel::testing {
namespace {

// The order here, followed by that of user_names, must match the order in fields(), because the
// first test compares the two position by position.
const std::vector<std::string> kernel_names = {
    "VirtualAlloc",      "VirtualFree",         "VirtualProtect",         "FlushInstructionCache",
    "GetCurrentProcess", "GetCurrentProcessId", "GetEnvironmentVariableW"};
const std::vector<std::string> user_names = {"GetAsyncKeyState",         "GetForegroundWindow",
                                             "GetWindowThreadProcessId", "GetWindowLongPtrW",
                                             "SetWindowLongPtrW",        "CallWindowProcW"};

// Makes the export list of a fake module from the given names, minus those in without, so that a
// test can take single functions away.
std::vector<FakeImage::Export> functions(const std::vector<std::string>& names,
                                         const std::set<std::string>& without = {}) {
    std::vector<FakeImage::Export> out;
    for (const auto& name : names)
        if (!without.count(name)) out.push_back({name, ""});
    out.push_back({"Unrelated", ""});
    return out;
}

// The group's fields in table order, to compare with where they should come from.
std::vector<void*> fields(const win32::WindowsFunctions& g) {
    return {g.virtual_alloc,
            g.virtual_free,
            g.virtual_protect,
            g.flush_instruction_cache,
            g.get_current_process,
            reinterpret_cast<void*>(g.get_current_process_id),
            g.get_environment_variable_w,
            reinterpret_cast<void*>(g.get_async_key_state),
            reinterpret_cast<void*>(g.get_foreground_window),
            reinterpret_cast<void*>(g.get_window_thread_process_id),
            g.get_window_long_ptr_w,
            g.set_window_long_ptr_w,
            g.call_window_proc_w};
}

// Gives each test fake modules and fresh module state. The resolved group is kept in that state,
// so without the reset one test would see the result of another.
class WindowsFunctionsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        use_host_services();
        module::recreate_state_for_tests();
    }
    // Drops the group before the fake images go, so that no later test gets pointers into them.
    void TearDown() override { module::recreate_state_for_tests(); }

    // The image is owned by images_, and the process is told only its base. The returned reference
    // stays valid when the vector grows, since the images themselves don't move.
    FakeImage& load(const std::string& name, std::vector<FakeImage::Export> exports) {
        images_.push_back(std::make_unique<FakeImage>(std::move(exports)));
        process_->add(name, images_.back()->base());
        return *images_.back();
    }

    std::vector<std::unique_ptr<FakeImage>> images_;
    // Declared after images_ and so destroyed before them: the process never outlives the images
    // whose bases it was given.
    std::unique_ptr<FakeProcess> process_ = std::make_unique<FakeProcess>();
};

// The module names are in mixed case here and in lower case in other tests, so finding them must
// not depend on case.
TEST_F(WindowsFunctionsTest, KernelFunctionsFromKernelbaseFirstThenKernel32) {
    FakeImage& kernel32 = load("KERNEL32.DLL", functions(kernel_names));
    // Lacks three of the seven names, so these must come from kernel32 while the other four come
    // from kernelbase, although kernel32 was loaded first and has them too.
    FakeImage& kernelbase =
        load("KERNELBASE.dll", functions(kernel_names, {"VirtualProtect", "FlushInstructionCache",
                                                        "GetEnvironmentVariableW"}));
    FakeImage& user32 = load("USER32.dll", functions(user_names));
    const win32::WindowsFunctions* group = win32::windows_functions();
    ASSERT_NE(group, nullptr);
    std::vector<void*> expected;
    for (const auto& name : kernel_names)
        expected.push_back(kernelbase.function(name) ? kernelbase.function(name)
                                                     : kernel32.function(name));
    for (const auto& name : user_names) expected.push_back(user32.function(name));
    EXPECT_EQ(fields(*group), expected);
    // One function from each source is named outright, so the order of preference is pinned apart
    // from the list computed above.
    EXPECT_EQ(group->virtual_protect, kernel32.function("VirtualProtect"));
    EXPECT_EQ(group->virtual_alloc, kernelbase.function("VirtualAlloc"));
}

TEST_F(WindowsFunctionsTest, Kernel32AloneIsEnough) {
    FakeImage& kernel32 = load("kernel32.dll", functions(kernel_names));
    load("user32.dll", functions(user_names));
    const win32::WindowsFunctions* group = win32::windows_functions();
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->get_current_process_id,
              reinterpret_cast<decltype(group->get_current_process_id)>(
                  kernel32.function("GetCurrentProcessId")));
}

// One absent function or module must make the whole result null; callers never get a group with
// holes.
TEST_F(WindowsFunctionsTest, AnyMissingFunctionMakesTheGroupUnavailable) {
    struct Case {
        const char* what;
        bool kernelbase, kernel32, user32;
        std::set<std::string> missing_in_kernel32, missing_in_user32;
    };
    const Case cases[] = {
        {"user32 not loaded", true, true, false, {}, {}},
        {"user32 without CallWindowProcW", true, true, true, {}, {"CallWindowProcW"}},
        {"no kernel module has GetEnvironmentVariableW",
         true,
         true,
         true,
         {"GetEnvironmentVariableW"},
         {}},
        {"no kernel module", false, false, true, {}, {}},
    };
    for (const Case& c : cases) {
        // An earlier null result is remembered, so without this the later cases would pass without
        // resolving anything.
        module::recreate_state_for_tests();
        images_.clear();
        process_ = std::make_unique<FakeProcess>();
        // With these two gone from kernelbase, the case that also takes GetEnvironmentVariableW
        // from kernel32 leaves it nowhere. VirtualFree is still found in kernel32, so it doesn't
        // cause the failure.
        std::set<std::string> kernelbase_lacks = {"GetEnvironmentVariableW", "VirtualFree"};
        if (c.kernelbase) load("kernelbase.dll", functions(kernel_names, kernelbase_lacks));
        if (c.kernel32) load("kernel32.dll", functions(kernel_names, c.missing_in_kernel32));
        if (c.user32) load("user32.dll", functions(user_names, c.missing_in_user32));
        EXPECT_EQ(win32::windows_functions(), nullptr) << c.what;
    }
}

TEST_F(WindowsFunctionsTest, ResolvedOncePerCopy) {
    load("kernel32.dll", functions(kernel_names));
    FakeImage& user32 = load("user32.dll", functions(user_names));
    const win32::WindowsFunctions* group = win32::windows_functions();
    ASSERT_NE(group, nullptr);
    process_.reset(); // nothing to walk any more
    // The same pointer with no process left to search shows that the first result was kept.
    EXPECT_EQ(win32::windows_functions(), group);
    EXPECT_EQ(group->call_window_proc_w, user32.function("CallWindowProcW"));

    // An unavailable group stays unavailable when user32 shows up later.
    module::recreate_state_for_tests();
    process_ = std::make_unique<FakeProcess>();
    // Reuses the kernel32 image, the first one loaded. user32 is held back so that the first
    // attempt fails.
    process_->add("kernel32.dll", images_[0]->base());
    EXPECT_EQ(win32::windows_functions(), nullptr);
    process_->add("user32.dll", user32.base());
    EXPECT_EQ(win32::windows_functions(), nullptr);
}

// Unlike a missing function, a call made while the link isn't ready must not be remembered: the
// same state resolves normally once ready is set again.
TEST_F(WindowsFunctionsTest, FailedLinkCheckFindsNothingAndKeepsNothing) {
    load("kernel32.dll", functions(kernel_names));
    load("user32.dll", functions(user_names));
    MIREL_LINK.ready = 0;
    EXPECT_EQ(win32::windows_functions(), nullptr);
    // An EXPECT doesn't leave the test, so this line runs even when the check before it fails, and
    // the flag isn't left cleared for later tests.
    MIREL_LINK.ready = 1;
    EXPECT_NE(win32::windows_functions(), nullptr);
}

TEST_F(WindowsFunctionsTest, ConcurrentCallersAllGetTheOneResolution) {
    load("kernel32.dll", functions(kernel_names));
    load("user32.dll", functions(user_names));
    constexpr int callers = 8;
    // A starting gate: each thread counts itself down and spins until the count is 0, so the calls
    // happen as close together as possible.
    std::atomic<int> waiting{callers};
    std::vector<const win32::WindowsFunctions*> seen(callers, nullptr);
    std::vector<std::thread> threads;
    for (int i = 0; i < callers; ++i)
        threads.emplace_back([&, i] {
            waiting.fetch_sub(1);
            while (waiting.load() > 0) std::this_thread::yield();
            // Each thread writes only its own slot of a vector sized beforehand, and the slots are
            // read after the joins, so no lock is needed.
            seen[i] = win32::windows_functions();
        });
    for (auto& t : threads) t.join();
    ASSERT_NE(seen[0], nullptr);
    for (const auto* g : seen) {
        ASSERT_EQ(g, seen[0]);
        // A non-null field in the shared group shows that the callers were given one already
        // filled in.
        EXPECT_NE(g->get_async_key_state, nullptr);
    }
}

// What the fake functions below answer with and record. They are plain functions called through
// pointers and can't capture anything, so the state is global and the test sets it anew for each
// case.
struct ForegroundFake {
    void* window = nullptr;
    std::uint32_t owner = 0;
    void* asked_about = nullptr;
};
ForegroundFake g_foreground;
constexpr std::uint32_t own_process = 4242;

MIREL_MSABI void* fake_get_foreground_window() {
    return g_foreground.window;
}
MIREL_MSABI std::uint32_t fake_get_window_thread_process_id(void* window, std::uint32_t* owner) {
    g_foreground.asked_about = window;
    if (owner) *owner = g_foreground.owner;
    // Stands for the thread id. It differs from the process ids used here, so taking the return
    // value for the owner would fail the test.
    return 77;
}
MIREL_MSABI std::uint32_t fake_get_current_process_id() {
    return own_process;
}
// Planted in kernel32 while kernelbase gets the real answer. If kernel32's function were called,
// the window owned by 4242 would be compared with 4243 and the first case would fail.
MIREL_MSABI std::uint32_t other_process_id() {
    return own_process + 1;
}

TEST_F(WindowsFunctionsTest, ForegroundWindowMustBelongToThisProcess) {
    FakeImage& kernel32 = load("kernel32.dll", functions(kernel_names));
    FakeImage& kernelbase = load("kernelbase.dll", functions(kernel_names));
    FakeImage& user32 = load("user32.dll", functions(user_names));
    kernel32.set_jump("GetCurrentProcessId", reinterpret_cast<void*>(&other_process_id));
    kernelbase.set_jump("GetCurrentProcessId",
                        reinterpret_cast<void*>(&fake_get_current_process_id));
    user32.set_jump("GetForegroundWindow", reinterpret_cast<void*>(&fake_get_foreground_window));
    user32.set_jump("GetWindowThreadProcessId",
                    reinterpret_cast<void*>(&fake_get_window_thread_process_id));
    // Only its address is used, as a window handle that isn't null.
    int window = 0;
    struct Case {
        void* window;
        std::uint32_t owner;
        bool foreground;
    };
    // The last case has a matching owner but no window, so the missing window alone must give
    // false.
    const Case cases[] = {
        {&window, own_process, true},
        {&window, own_process + 1, false},
        {nullptr, own_process, false},
    };
    for (const Case& c : cases) {
        // Also clears asked_about, so the check below can't pass on a window recorded by the case
        // before.
        g_foreground = {c.window, c.owner, nullptr};
        EXPECT_EQ(win32::game_window_is_foreground(), c.foreground) << c.owner;
        EXPECT_EQ(g_foreground.asked_about, c.window);
    }
}

// Without user32 the group is null, and the foreground test must then answer false instead of
// calling through it.
TEST_F(WindowsFunctionsTest, NoForegroundWithoutTheGroup) {
    load("kernel32.dll", functions(kernel_names));
    EXPECT_FALSE(win32::game_window_is_foreground());
}

} // namespace
} // namespace mirel::testing
