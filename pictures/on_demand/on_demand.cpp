// Stand-ins for the picture libraries' functions, so that a program linked with them loads each library
// when the first of its functions is called, not at start-up: the viewer's main window draws no picture,
// and mapping, relocating and searching five more libraries (with Cairo's own dependencies) is a tenth of
// its start. The picture code calls the libraries as ever; only the link changes.
//
// Each function of functions.h gets a stand-in of its own name, one indirect jump through its slot. A slot
// starts out pointing at its binder, which keeps the call's argument registers, loads the library (once,
// whichever thread comes first), points every slot of that library at the real function, and jumps on to
// it with the registers as the caller left them. From then on a call costs the one jump, as a call
// through the library's own PLT would.

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <unistd.h>

namespace {

enum class Library : unsigned {
#define ORVANE_ON_DEMAND_LIBRARY(library, soname) library,
#include "pictures/on_demand/functions.h"
#undef ORVANE_ON_DEMAND_LIBRARY
    count
};

constexpr const char* kSonames[] = {
#define ORVANE_ON_DEMAND_LIBRARY(library, soname) soname,
#include "pictures/on_demand/functions.h"
#undef ORVANE_ON_DEMAND_LIBRARY
};

} // namespace

// The stand-in NAME, its binder and its slot. The binder hands the slot's address to the common binder
// in %r11, which no call passes arguments in.
#define ORVANE_ON_DEMAND_FUNCTION(library, name)                                                             \
    extern "C" __attribute__((visibility("hidden"))) void* orvane_slot_##name;                               \
    asm(".pushsection .text\n"                                                                               \
        ".globl " #name "\n"                                                                                 \
        ".type " #name ", @function\n"                                                                       \
        ".p2align 4\n" #name ":\n"                                                                           \
        "    jmp *orvane_slot_" #name "(%rip)\n"                                                             \
        ".size " #name ", . - " #name "\n"                                                                   \
        "orvane_bind_" #name ":\n"                                                                           \
        "    leaq orvane_slot_" #name "(%rip), %r11\n"                                                       \
        "    jmp orvane_on_demand_bind\n"                                                                    \
        ".popsection\n"                                                                                      \
        ".pushsection .data.rel.local, \"aw\"\n"                                                             \
        ".p2align 3\n"                                                                                       \
        ".globl orvane_slot_" #name "\n"                                                                     \
        ".hidden orvane_slot_" #name "\n"                                                                    \
        "orvane_slot_" #name ":\n"                                                                           \
        "    .quad orvane_bind_" #name "\n"                                                                  \
        ".popsection\n");
#include "pictures/on_demand/functions.h"
#undef ORVANE_ON_DEMAND_FUNCTION

namespace {

struct Function {
    void** slot;
    const char* name;
    Library library;
};

constexpr Function kFunctions[] = {
#define ORVANE_ON_DEMAND_FUNCTION(library, name) {&orvane_slot_##name, #name, Library::library},
#include "pictures/on_demand/functions.h"
#undef ORVANE_ON_DEMAND_FUNCTION
};

[[noreturn]] void cannotLoad(const char* soname, const char* reason) {
    // As the dynamic loader would have said at start-up: the installation is incomplete.
    std::fprintf(stderr, "orvane: the picture library %s could not be loaded: %s\n", soname,
                 reason ? reason : "unknown error");
    std::fflush(stderr);
    _exit(127);
}

void bindLibrary(Library library) {
    static std::once_flag loaded[unsigned(Library::count)];
    std::call_once(loaded[unsigned(library)], [library] {
        const char* soname = kSonames[unsigned(library)];
        void* handle = dlopen(soname, RTLD_NOW | RTLD_LOCAL);
        if (!handle) cannotLoad(soname, dlerror());
        for (const Function& function : kFunctions) {
            if (function.library != library) continue;
            void* address = dlsym(handle, function.name);
            if (!address) cannotLoad(soname, dlerror());
            __atomic_store_n(function.slot, address, __ATOMIC_RELEASE);
        }
    });
}

} // namespace

// Called by the binder with the slot of the function called first: the function's address, its library
// loaded.
extern "C" __attribute__((visibility("hidden"))) void* orvane_on_demand_address(void** slot) {
    for (const Function& function : kFunctions) {
        if (function.slot != slot) continue;
        bindLibrary(function.library);
        return __atomic_load_n(slot, __ATOMIC_ACQUIRE);
    }
    std::abort(); // every binder passes a slot of the table
}

// The common binder. On entry %rsp is 8 past a multiple of 16, as at any function's entry; the seven
// argument registers (%rax counts a variadic call's vector registers) and the eight vector argument
// registers are kept, the call made at a multiple of 16, and everything put back before the jump.
asm(R"(
    .pushsection .text
    .p2align 4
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
    movq %r11, %rdi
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
