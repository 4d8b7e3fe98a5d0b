#pragma once
// A picture library loaded on first use: what its stand-ins (library.cpp, one object per library) hand the
// common binder (binder.cpp) when the first of them is called.
//
// Each function of a library's list gets a stand-in of its own name, one indirect jump through its slot.
// A slot starts out pointing at its binder, which keeps the call's argument registers, loads the library
// (once, whichever thread comes first), points every slot of that library at the real function, and jumps
// on to it with the registers as the caller left them. From then on a call costs the one jump, as a call
// through the library's own PLT would.

#include <mutex>

namespace orvane::pictures::on_demand {

struct Function {
    void** slot;
    const char* name;
};

struct Library {
    const char* soname;
    const Function* functions;
    unsigned count;
    std::once_flag loaded;
};

} // namespace orvane::pictures::on_demand
