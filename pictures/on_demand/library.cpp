// The stand-ins of one picture library, compiled once per library with ORVANE_ON_DEMAND_LIBRARY (its name),
// ORVANE_ON_DEMAND_SONAME (the name the dynamic loader knows it by) and ORVANE_ON_DEMAND_FUNCTIONS (its list,
// functions/NAME.h). A program links the object of each library it loads on first use, and the library
// itself for the others.

#include "pictures/on_demand/library.h"

#include <iterator>

#define ORVANE_ON_DEMAND_JOIN2(a, b) a##b
#define ORVANE_ON_DEMAND_JOIN(a, b) ORVANE_ON_DEMAND_JOIN2(a, b)
#define ORVANE_ON_DEMAND_TEXT2(a) #a
#define ORVANE_ON_DEMAND_TEXT(a) ORVANE_ON_DEMAND_TEXT2(a)
// This library's descriptor, one per library in a program.
#define ORVANE_ON_DEMAND_DESCRIPTOR ORVANE_ON_DEMAND_JOIN(orvane_on_demand_library_, ORVANE_ON_DEMAND_LIBRARY)

extern "C" __attribute__((visibility("hidden")))
orvane::pictures::on_demand::Library ORVANE_ON_DEMAND_DESCRIPTOR;

// The stand-in NAME, its binder and its slot. The binder hands the common binder the library in %r10 and
// the slot in %r11, which no call passes arguments in.
#define ORVANE_ON_DEMAND_FUNCTION(name)                                                                      \
    extern "C" __attribute__((visibility("hidden"))) void* orvane_slot_##name;                               \
    asm(".pushsection .text\n"                                                                               \
        ".globl " #name "\n"                                                                                 \
        ".type " #name ", @function\n"                                                                       \
        ".p2align 4\n" #name ":\n"                                                                           \
        "    jmp *orvane_slot_" #name "(%rip)\n"                                                             \
        ".size " #name ", . - " #name "\n"                                                                   \
        "orvane_bind_" #name ":\n"                                                                           \
        "    leaq " ORVANE_ON_DEMAND_TEXT(                                                                   \
            ORVANE_ON_DEMAND_DESCRIPTOR) "(%rip), %r10\n"                                                    \
                                         "    leaq orvane_slot_" #name "(%rip), %r11\n"                      \
                                         "    jmp orvane_on_demand_bind\n"                                   \
                                         ".popsection\n"                                                     \
                                         ".pushsection .data.rel.local, \"aw\"\n"                            \
                                         ".p2align 3\n"                                                      \
                                         ".globl orvane_slot_" #name "\n"                                    \
                                         ".hidden orvane_slot_" #name "\n"                                   \
                                         "orvane_slot_" #name ":\n"                                          \
                                         "    .quad orvane_bind_" #name "\n"                                 \
                                         ".popsection\n");
#include ORVANE_ON_DEMAND_FUNCTIONS
#undef ORVANE_ON_DEMAND_FUNCTION

namespace {

constexpr orvane::pictures::on_demand::Function kFunctions[] = {
#define ORVANE_ON_DEMAND_FUNCTION(name) {&orvane_slot_##name, #name},
#include ORVANE_ON_DEMAND_FUNCTIONS
#undef ORVANE_ON_DEMAND_FUNCTION
};

} // namespace

orvane::pictures::on_demand::Library ORVANE_ON_DEMAND_DESCRIPTOR{ORVANE_ON_DEMAND_SONAME, kFunctions,
                                                                 unsigned(std::size(kFunctions))};
