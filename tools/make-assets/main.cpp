// make-assets OUTDIR: writes eye.ico, tick.ico and portrait.dib into OUTDIR (which must exist).
// The checked-in files under assets/ are its output; a test makes them again and compares the bytes.

#include "formats.h"
#include "icons.h"
#include "portrait.h"

#include <cstdio>
#include <exception>
#include <fstream>
#include <string>
#include <vector>

namespace {

bool writeFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    out.close();
    if (!out) {
        std::fprintf(stderr, "make-assets: cannot write %s\n", path.c_str());
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make-assets OUTDIR\n");
        return 2;
    }
    using namespace orvane::make_assets;
    try {
        const std::string dir = argv[1];
        const bool ok = writeFile(dir + "/eye.ico", eyeIcon()) && writeFile(dir + "/tick.ico", tickIcon()) &&
                        writeFile(dir + "/portrait.dib", portraitBitmap());
        return ok ? 0 : 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "make-assets: %s\n", e.what());
        return 1;
    }
}
