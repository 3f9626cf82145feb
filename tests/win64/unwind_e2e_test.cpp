// Stack walks through the input detour, the way a crash handler, a sampling profiler or the
// game's own exception dispatch walks them: RtlLookupFunctionEntry and RtlVirtualUnwind from
// inside a host service that the module calls during a tick, and from inside the game's
// routine that the detour jumps to.
#include "e2e_fixture.h"

#include "host/registers.h"

#include <windows.h>

#include <cstddef>
#include <cstring>
#include <sstream>
#include <vector>

namespace e2e {
namespace {

// One call of the detour, made by the probe caller below.
struct alignas(16) ProbeCall {
    sim::ArgumentRegisters args;
    std::uint64_t nonvolatile[8]; // rbx, rbp, rsi, rdi, r12, r13, r14, r15 during the call
    std::uint64_t rsp_at_call;    // filled by the caller: rsp right before its call
};
static_assert(offsetof(ProbeCall, nonvolatile) == 96 && offsetof(ProbeCall, rsp_at_call) == 160);

extern "C" std::uint64_t unwind_probe_call(void* target, ProbeCall* call);
extern "C" const char unwind_probe_return[];

// A caller with exact unwind data of its own: it loads the argument registers and the
// nonvolatile registers from `call`, notes its rsp and calls `target`. The walk must arrive
// at `unwind_probe_return` with that rsp and those registers.
asm(R"(
    .text
    .globl unwind_probe_call
    .globl unwind_probe_return
    .def unwind_probe_call; .scl 2; .type 32; .endef
    .p2align 4
    .seh_proc unwind_probe_call
unwind_probe_call:
    pushq %rbx
    .seh_pushreg %rbx
    pushq %rbp
    .seh_pushreg %rbp
    pushq %rsi
    .seh_pushreg %rsi
    pushq %rdi
    .seh_pushreg %rdi
    pushq %r12
    .seh_pushreg %r12
    pushq %r13
    .seh_pushreg %r13
    pushq %r14
    .seh_pushreg %r14
    pushq %r15
    .seh_pushreg %r15
    subq $0x28, %rsp
    .seh_stackalloc 0x28
    .seh_endprologue
    movq %rcx, %rax
    movq %rdx, %r11
    movq 96(%r11), %rbx
    movq 104(%r11), %rbp
    movq 112(%r11), %rsi
    movq 120(%r11), %rdi
    movq 128(%r11), %r12
    movq 136(%r11), %r13
    movq 144(%r11), %r14
    movq 152(%r11), %r15
    movq 0(%r11), %rcx
    movq 8(%r11), %rdx
    movq 16(%r11), %r8
    movq 24(%r11), %r9
    movdqa 32(%r11), %xmm0
    movdqa 48(%r11), %xmm1
    movdqa 64(%r11), %xmm2
    movdqa 80(%r11), %xmm3
    movq %rsp, 160(%r11)
    callq *%rax
unwind_probe_return:
    addq $0x28, %rsp
    popq %r15
    popq %r14
    popq %r13
    popq %r12
    popq %rdi
    popq %rsi
    popq %rbp
    popq %rbx
    ret
    .seh_endproc
)");

using Walk = std::vector<CONTEXT>;

// Every frame from the caller of this function outwards, up to the probe caller's frame.
// A frame without unwind data ends the walk: only a leaf function may lack it, and a leaf
// calls nobody, so such a frame above the first one means the walk has gone astray.
__attribute__((noinline)) Walk walk_from_here() {
    Walk frames;
    CONTEXT context;
    RtlCaptureContext(&context);
    const auto probe_return = reinterpret_cast<DWORD64>(unwind_probe_return);
    for (int depth = 0; depth < 64 && context.Rip != 0; ++depth) {
        frames.push_back(context);
        if (context.Rip == probe_return) break;
        DWORD64 image_base = 0;
        PRUNTIME_FUNCTION function = RtlLookupFunctionEntry(context.Rip, &image_base, nullptr);
        if (!function) break;
        void* handler_data = nullptr;
        DWORD64 establisher = 0;
        DWORD64 rsp = context.Rsp;
        RtlVirtualUnwind(UNW_FLAG_NHANDLER, image_base, context.Rip, function, &context,
                         &handler_data, &establisher, nullptr);
        if (context.Rsp <= rsp) break; // a frame that does not move outwards is garbage
    }
    return frames;
}

// The test's stand-ins for the clock service and the game routine: each walks the stack
// every time it runs, then does its job.
std::vector<Walk> g_walks;
using ClockRead = BOOL(WINAPI*)(LARGE_INTEGER*);
ClockRead g_real_clock = nullptr;
void* g_walking_clock_cell = nullptr;

BOOL WINAPI walking_clock(LARGE_INTEGER* count) {
    g_walks.push_back(walk_from_here());
    return g_real_clock(count);
}

__attribute__((noinline)) std::uint64_t walking_game_routine() {
    g_walks.push_back(walk_from_here());
    return 0;
}

std::uint64_t read64(const unsigned char* at) {
    std::uint64_t v;
    std::memcpy(&v, at, 8);
    return v;
}

// The address range of the function around `code`, from its unwind data.
struct Range {
    DWORD64 begin = 0, end = 0;
    bool holds(DWORD64 rip) const { return rip >= begin && rip < end; }
};
Range function_range(const void* code) {
    DWORD64 image_base = 0;
    PRUNTIME_FUNCTION f =
        RtlLookupFunctionEntry(reinterpret_cast<DWORD64>(code), &image_base, nullptr);
    if (!f) return {};
    return {image_base + f->BeginAddress, image_base + f->EndAddress};
}

std::string describe(const Walk& walk) {
    std::ostringstream out;
    for (const CONTEXT& frame : walk)
        out << std::hex << " rip=" << frame.Rip << " rsp=" << frame.Rsp;
    return out.str();
}

ProbeCall distinct_registers() {
    ProbeCall call{};
    call.args.rcx = 0x0123456789ABCDEF;
    call.args.rdx = 0xFEDCBA9876543210;
    call.args.r8 = 0x1111222233334444;
    call.args.r9 = 0x5555666677778888;
    for (int i = 0; i < 4; ++i) {
        call.args.xmm[i][0] = 0x3FF0000000000000ull + i;
        call.args.xmm[i][1] = 0xC000000000000000ull + i;
    }
    for (int i = 0; i < 8; ++i) call.nonvolatile[i] = 0xA5A5000000000000ull + i;
    return call;
}

class Unwind : public DllTest {
  protected:
    void SetUp() override {
        DllTest::SetUp();
        g_walks.clear();
        hook = function_range(mod->image().input_hook);
        ASSERT_TRUE(hook.holds(reinterpret_cast<DWORD64>(mod->image().input_hook)))
            << "no unwind data covers the input hook";
    }
    void TearDown() override { g_walks.clear(); }

    // From now on the module's clock reads go through walking_clock.
    void walk_at_every_clock_read() {
        unsigned char* slot = mod->link() + sim::slot::qpc;
        g_real_clock = *reinterpret_cast<ClockRead*>(read64(slot));
        g_walking_clock_cell = reinterpret_cast<void*>(&walking_clock);
        std::uint64_t cell = reinterpret_cast<std::uint64_t>(&g_walking_clock_cell);
        std::memcpy(slot, &cell, 8);
    }

    // The walk's last frame is the probe caller's, as it was during its call.
    void expect_reaches_the_caller(const Walk& walk, const ProbeCall& call) {
        ASSERT_FALSE(walk.empty());
        const CONTEXT& caller = walk.back();
        ASSERT_EQ(caller.Rip, reinterpret_cast<DWORD64>(unwind_probe_return)) << describe(walk);
        EXPECT_EQ(caller.Rsp, call.rsp_at_call) << describe(walk);
        const DWORD64 nonvolatile[8] = {caller.Rbx, caller.Rbp, caller.Rsi, caller.Rdi,
                                        caller.R12, caller.R13, caller.R14, caller.R15};
        for (int i = 0; i < 8; ++i) EXPECT_EQ(nonvolatile[i], call.nonvolatile[i]) << i;
    }

    std::size_t frames_in_hook(const Walk& walk) const {
        std::size_t n = 0;
        for (const CONTEXT& frame : walk) n += hook.holds(frame.Rip);
        return n;
    }

    Range hook;
};

// The detour's frame is passed exactly once, and unwinding it also brings back the argument
// registers the caller passed (a debugger shows the caller's arguments from them).
TEST_P(Unwind, ClockReadsDuringATickWalkBackThroughTheHookToItsCaller) {
    mod->input_call(); // start-up; the next call ticks
    walk_at_every_clock_read();
    ProbeCall call = distinct_registers();
    EXPECT_EQ(unwind_probe_call(mod->image().input_hook, &call),
              call.args.rcx ^ sim::game_input_result_key);
    ASSERT_FALSE(g_walks.empty());
    for (const Walk& walk : g_walks) {
        expect_reaches_the_caller(walk, call);
        EXPECT_EQ(frames_in_hook(walk), 1u) << describe(walk);
        const CONTEXT& caller = walk.back();
        EXPECT_EQ(caller.Rcx, call.args.rcx);
        EXPECT_EQ(caller.Rdx, call.args.rdx);
        EXPECT_EQ(caller.R8, call.args.r8);
        EXPECT_EQ(caller.R9, call.args.r9);
        const M128A* xmm = &caller.Xmm0;
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(xmm[i].Low, call.args.xmm[i][0]) << "xmm" << i;
            EXPECT_EQ(std::uint64_t(xmm[i].High), call.args.xmm[i][1]) << "xmm" << i;
        }
    }
}

// The detour jumps: once the game's routine runs, the detour's frame is gone and the
// routine returns straight to the hook's caller.
TEST_P(Unwind, TheGameRoutineRunsInTheCallersFrame) {
    sim::Host::set_game_input(mod->link(), reinterpret_cast<void*>(&walking_game_routine));
    ProbeCall call = distinct_registers();
    for (int tick = 0; tick < 2; ++tick) unwind_probe_call(mod->image().input_hook, &call);
    ASSERT_EQ(g_walks.size(), 2u);
    for (const Walk& walk : g_walks) {
        expect_reaches_the_caller(walk, call);
        EXPECT_EQ(frames_in_hook(walk), 0u) << describe(walk);
    }
}

INSTANTIATE_TEST_SUITE_P(Dll, Unwind,
                         ::testing::Values(LoadMethod::WindowsLoader, LoadMethod::HandMapped),
                         method_name);

} // namespace
} // namespace e2e
