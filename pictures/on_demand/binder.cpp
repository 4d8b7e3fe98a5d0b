// The binder every stand-in's first call goes through (library.h): it loads the stand-in's library and
// returns the real function's address.
//
// The viewer's main window draws no picture, and mapping, relocating and searching the picture libraries
// (with Cairo's own dependencies) was a tenth of its start; orvane-render loads the decoders' libraries only
// for the files that need them.

#include "pictures/on_demand/library.h"

#include <dlfcn.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace {

using orvane::pictures::on_demand::Function;
using orvane::pictures::on_demand::Library;

[[noreturn]] void cannotLoad(const char* soname, const char* reason) {
    // As the dynamic loader would have said at start-up: the installation is incomplete.
    std::fprintf(stderr, "%s: the picture library %s could not be loaded: %s\n",
                 program_invocation_short_name, soname, reason ? reason : "unknown error");
    std::fflush(stderr);
    _exit(127);
}

} // namespace

// Called by the binder with the library and the slot of the function called first: the function's
// address, its library loaded.
extern "C" __attribute__((visibility("hidden"))) void* orvane_on_demand_address(Library* library,
                                                                                void** slot) {
    std::call_once(library->loaded, [library] {
        void* handle = dlopen(library->soname, RTLD_NOW | RTLD_LOCAL);
        if (!handle) cannotLoad(library->soname, dlerror());
        for (const Function* f = library->functions; f != library->functions + library->count; ++f) {
            void* address = dlsym(handle, f->name);
            if (!address) cannotLoad(library->soname, dlerror());
            __atomic_store_n(f->slot, address, __ATOMIC_RELEASE);
        }
    });
    return __atomic_load_n(slot, __ATOMIC_ACQUIRE);
}

// The common binder. On entry %rsp is 8 past a multiple of 16, as at any function's entry; the seven
// argument registers (%rax counts a variadic call's vector registers) and the eight vector argument
// registers are kept, the call made at a multiple of 16, and everything put back before the jump.
asm(R"(
    .pushsection .text
    .p2align 4
    .globl orvane_on_demand_bind
    .hidden orvane_on_demand_bind
    .type orvane_on_demand_bind, @function
orvane_on_demand_bind:
    .cfi_startproc
    pushq %rdi
    .cfi_adjust_cfa_offset 8
    pushq %rsi
    .cfi_adjust_cfa_offset 8
    pushq %rdx
    .cfi_adjust_cfa_offset 8
    pushq %rcx
    .cfi_adjust_cfa_offset 8
    pushq %r8
    .cfi_adjust_cfa_offset 8
    pushq %r9
    .cfi_adjust_cfa_offset 8
    pushq %rax
    .cfi_adjust_cfa_offset 8
    subq $128, %rsp
    .cfi_adjust_cfa_offset 128
    movdqu %xmm0, 0(%rsp)
    movdqu %xmm1, 16(%rsp)
    movdqu %xmm2, 32(%rsp)
    movdqu %xmm3, 48(%rsp)
    movdqu %xmm4, 64(%rsp)
    movdqu %xmm5, 80(%rsp)
    movdqu %xmm6, 96(%rsp)
    movdqu %xmm7, 112(%rsp)
    movq %r10, %rdi
    movq %r11, %rsi
    call orvane_on_demand_address
    movq %rax, %r11
    movdqu 0(%rsp), %xmm0
    movdqu 16(%rsp), %xmm1
    movdqu 32(%rsp), %xmm2
    movdqu 48(%rsp), %xmm3
    movdqu 64(%rsp), %xmm4
    movdqu 80(%rsp), %xmm5
    movdqu 96(%rsp), %xmm6
    movdqu 112(%rsp), %xmm7
    addq $128, %rsp
    .cfi_adjust_cfa_offset -128
    popq %rax
    .cfi_adjust_cfa_offset -8
    popq %r9
    .cfi_adjust_cfa_offset -8
    popq %r8
    .cfi_adjust_cfa_offset -8
    popq %rcx
    .cfi_adjust_cfa_offset -8
    popq %rdx
    .cfi_adjust_cfa_offset -8
    popq %rsi
    .cfi_adjust_cfa_offset -8
    popq %rdi
    .cfi_adjust_cfa_offset -8
    jmp *%r11
    .cfi_endproc
    .size orvane_on_demand_bind, . - orvane_on_demand_bind
    .popsection
)");
