// Windows faces by the metric-compatible faces Debian ships (fonts-urw-base35, fonts-dejavu-core; for Far
// East text fonts-ipafont, fonts-arphic-uming and fonts-unfonts-core; fonts-symbola for pictures). The files
// are opened by their Debian paths, which costs a stat; loading fontconfig's configuration costs 11-16 ms in
// a fresh process, so it is only the fallback: for names the table does not know, and for a stand-in whose
// file is missing.

#include "pictures/render/font_substitution.h"

#include "pictures/wmf/charset.h"

#include <fontconfig/fontconfig.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <mutex>

namespace orvane::pictures::render {

namespace {

// A family's four files: regular, bold, italic, bold italic (a family with fewer repeats one).
struct Family {
    const char* name; // fontconfig's name for it, for the fallback
    // Joined to the file name as it stands in fromFamily, so it must end in a slash.
    const char* dir;
    // fromFamily indexes this with 1 for bold plus 2 for italic, so the order of the four is
    // fixed.
    std::array<const char*, 4> files;
    int index = 0; // the face's index in a collection
};

constexpr const char* kUrw = "/usr/share/fonts/opentype/urw-base35/";
constexpr const char* kDejaVu = "/usr/share/fonts/truetype/dejavu/";

const Family kNimbusSans{
    "Nimbus Sans",
    kUrw,
    {"NimbusSans-Regular.otf", "NimbusSans-Bold.otf", "NimbusSans-Italic.otf", "NimbusSans-BoldItalic.otf"}};
const Family kNimbusSansNarrow{"Nimbus Sans Narrow",
                               kUrw,
                               {"NimbusSansNarrow-Regular.otf", "NimbusSansNarrow-Bold.otf",
                                "NimbusSansNarrow-Oblique.otf", "NimbusSansNarrow-BoldOblique.otf"}};
const Family kNimbusRoman{"Nimbus Roman",
                          kUrw,
                          {"NimbusRoman-Regular.otf", "NimbusRoman-Bold.otf", "NimbusRoman-Italic.otf",
                           "NimbusRoman-BoldItalic.otf"}};
const Family kNimbusMono{"Nimbus Mono PS",
                         kUrw,
                         {"NimbusMonoPS-Regular.otf", "NimbusMonoPS-Bold.otf", "NimbusMonoPS-Italic.otf",
                          "NimbusMonoPS-BoldItalic.otf"}};
const Family kSymbols{
    "Standard Symbols PS",
    kUrw,
    {"StandardSymbolsPS.otf", "StandardSymbolsPS.otf", "StandardSymbolsPS.otf", "StandardSymbolsPS.otf"}};
// The light and demi cuts fill the regular and bold slots: weight 400 opens URWBookman-Light.otf,
// 700 opens URWBookman-Demi.otf.
const Family kBookman{"URW Bookman",
                      kUrw,
                      {"URWBookman-Light.otf", "URWBookman-Demi.otf", "URWBookman-LightItalic.otf",
                       "URWBookman-DemiItalic.otf"}};
const Family kC059{"C059", kUrw, {"C059-Roman.otf", "C059-Bold.otf", "C059-Italic.otf", "C059-BdIta.otf"}};
const Family kP052{
    "P052", kUrw, {"P052-Roman.otf", "P052-Bold.otf", "P052-Italic.otf", "P052-BoldItalic.otf"}};
const Family kGothic{
    "URW Gothic",
    kUrw,
    {"URWGothic-Book.otf", "URWGothic-Demi.otf", "URWGothic-BookOblique.otf", "URWGothic-DemiOblique.otf"}};
const Family kZ003{
    "Z003",
    kUrw,
    {"Z003-MediumItalic.otf", "Z003-MediumItalic.otf", "Z003-MediumItalic.otf", "Z003-MediumItalic.otf"}};
const Family kDejaVuSans{
    "DejaVu Sans",
    kDejaVu,
    {"DejaVuSans.ttf", "DejaVuSans-Bold.ttf", "DejaVuSans-Oblique.ttf", "DejaVuSans-BoldOblique.ttf"}};

// One file for every style: bold and italic are synthesised.
constexpr std::array<const char*, 4> oneFile(const char* file) {
    // One pointer in all four slots: fromFamily compares the pointers, finds no separate bold or
    // italic file and reports both flags as false, whatever style was asked.
    return {file, file, file, file};
}
const Family kSymbola{"Symbola", "/usr/share/fonts/truetype/ancient-scripts/", oneFile("Symbola_hint.ttf")};
constexpr const char* kIpaGothicDir = "/usr/share/fonts/opentype/ipafont-gothic/";
constexpr const char* kIpaMinchoDir = "/usr/share/fonts/opentype/ipafont-mincho/";
const Family kIpaGothic{"IPAGothic", kIpaGothicDir, oneFile("ipag.ttf")};
const Family kIpaPGothic{"IPAPGothic", kIpaGothicDir, oneFile("ipagp.ttf")};
const Family kIpaMincho{"IPAMincho", kIpaMinchoDir, oneFile("ipam.ttf")};
const Family kIpaPMincho{"IPAPMincho", kIpaMinchoDir, oneFile("ipamp.ttf")};
constexpr const char* kArphic = "/usr/share/fonts/truetype/arphic/";
const Family kUMingCn{"AR PL UMing CN", kArphic, oneFile("uming.ttc"), 0};
// The same collection file as kUMingCn; only the face index, 2 instead of 0, tells the two apart.
const Family kUMingTw{"AR PL UMing TW", kArphic, oneFile("uming.ttc"), 2};
constexpr const char* kUnFonts = "/usr/share/fonts/truetype/unfonts-core/";
// There are no italic files, so the italic slots repeat the upright ones: 700 italic opens
// UnDotumBold.ttf.
const Family kUnDotum{
    "UnDotum", kUnFonts, {"UnDotum.ttf", "UnDotumBold.ttf", "UnDotum.ttf", "UnDotumBold.ttf"}};
const Family kUnBatang{
    "UnBatang", kUnFonts, {"UnBatang.ttf", "UnBatangBold.ttf", "UnBatang.ttf", "UnBatangBold.ttf"}};
const Family kUnGungseo{"UnGungseo", kUnFonts, oneFile("UnGungseo.ttf")};

// Names are compared whole and byte for byte with what lowerTrimmed returns, so an entry with
// ASCII capitals or outer spaces would never be found.
struct Known {
    const char* windows; // lower case
    const Family* family;
};

// Tahoma and Verdana are not in the URW set; DejaVu Sans, a descendant of Bitstream Vera, is close to both
// (and it is what fontconfig gives for them here).
const Known kKnown[] = {
    {"arial", &kNimbusSans},
    {"helvetica", &kNimbusSans},
    {"ms sans serif", &kNimbusSans},
    {"swiss", &kNimbusSans},
    {"arial narrow", &kNimbusSansNarrow},
    {"impact", &kNimbusSansNarrow},
    {"times new roman", &kNimbusRoman},
    {"times", &kNimbusRoman},
    {"ms serif", &kNimbusRoman},
    {"roman", &kNimbusRoman},
    {"courier new", &kNimbusMono},
    {"courier", &kNimbusMono},
    {"modern", &kNimbusMono},
    {"symbol", &kSymbols},
    {"bookman old style", &kBookman},
    {"garamond", &kC059},
    {"century schoolbook", &kC059},
    {"palatino", &kP052},
    {"book antiqua", &kP052},
    {"avant garde", &kGothic},
    {"century gothic", &kGothic},
    {"zapf chancery", &kZ003},
    {"comic sans ms", &kDejaVuSans},
    {"system", &kDejaVuSans},
    {"small fonts", &kDejaVuSans},
    {"mt extra", &kDejaVuSans},
    {"wingdings", &kDejaVuSans},
    {"wingdings 2", &kDejaVuSans},
    {"wingdings 3", &kDejaVuSans},
    {"webdings", &kDejaVuSans},
    {"tahoma", &kDejaVuSans},
    {"verdana", &kDejaVuSans},
    // The IPA faces have MS Gothic's and MS Mincho's widths; the Chinese and Korean faces are the nearest
    // in style (Song or Ming, Dotum, Batang, Gungsuh). Far East files often name them in their own script.
    {"ms gothic", &kIpaGothic},
    {"ＭＳ ゴシック", &kIpaGothic},
    {"ms pgothic", &kIpaPGothic},
    {"ＭＳ Ｐゴシック", &kIpaPGothic},
    {"ms ui gothic", &kIpaPGothic},
    {"ms mincho", &kIpaMincho},
    {"ＭＳ 明朝", &kIpaMincho},
    {"ms pmincho", &kIpaPMincho},
    {"ＭＳ Ｐ明朝", &kIpaPMincho},
    {"simsun", &kUMingCn},
    {"nsimsun", &kUMingCn},
    {"宋体", &kUMingCn},
    {"新宋体", &kUMingCn},
    {"simhei", &kUMingCn},
    {"黑体", &kUMingCn},
    {"mingliu", &kUMingTw},
    {"pmingliu", &kUMingTw},
    {"細明體", &kUMingTw},
    {"新細明體", &kUMingTw},
    {"gulim", &kUnDotum},
    {"gulimche", &kUnDotum},
    {"굴림", &kUnDotum},
    {"굴림체", &kUnDotum},
    {"dotum", &kUnDotum},
    {"dotumche", &kUnDotum},
    {"돋움", &kUnDotum},
    {"돋움체", &kUnDotum},
    {"batang", &kUnBatang},
    {"batangche", &kUnBatang},
    {"바탕", &kUnBatang},
    {"바탕체", &kUnBatang},
    {"gungsuh", &kUnGungseo},
    {"gungsuhche", &kUnGungseo},
    {"궁서", &kUnGungseo},
    {"궁서체", &kUnGungseo},
};

// Brings a face name to the form the tables are keyed by: " Arial " becomes "arial". It works on
// bytes, so in the C locale the bytes of UTF-8 names pass unchanged, which is why the full-width
// capitals in kKnown stay capitals. The casts to unsigned char are needed because isspace and
// tolower are undefined for negative values.
std::string lowerTrimmed(std::string_view s) {
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front())))
        s.remove_prefix(1);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back())))
        s.remove_suffix(1);
    std::string out(s);
    for (char& c : out)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// fontconfig's best match, as Qt asks it: the name, then the generic family for the pitch and family bits.
FaceFile fontconfigMatch(const std::string& family, const char* generic, int weight, bool italic) {
    static std::mutex mutex;
    static FcConfig* config = nullptr;
    // Held to the end of the function, so it covers both the one-time loading of the configuration
    // and each query made on it.
    std::lock_guard lock(mutex);
    if (!config) {
        config = FcInitLoadConfigAndFonts();
        // The pointer stays null after a failed load, so the next call tries again; this one
        // returns a face with an empty path.
        if (!config) return {};
    }
    FaceFile out;
    FcPattern* pattern = FcPatternCreate();
    if (!pattern) return out;
    if (!family.empty())
        FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    // Families count in the order they are added, so the generic one must come after the name: it
    // decides only where the name finds nothing better.
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(generic));
    // FcWeightFromOpenType takes the 1 to 1000 scale and the pattern holds fontconfig's own, so
    // the weight is clamped first: 0 becomes 1, 1200 becomes 1000.
    FcPatternAddInteger(pattern, FC_WEIGHT, FcWeightFromOpenType(std::clamp(weight, 1, 1000)));
    FcPatternAddInteger(pattern, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
    // FcFontMatch expects both substitutions to have been done: first the configuration's rules,
    // such as aliases, then defaults for whatever is still unset.
    FcConfigSubstitute(config, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    if (FcPattern* match = FcFontMatch(config, pattern, &result)) {
        FcChar8* file = nullptr;
        // These values stand where the match lacks the property, so a face without weight or slant
        // counts as regular and upright.
        int index = 0, matchedWeight = FC_WEIGHT_REGULAR, slant = FC_SLANT_ROMAN;
        if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch && file) {
            // The string belongs to the match, so it is copied here, before FcPatternDestroy
            // releases it.
            out.path = reinterpret_cast<const char*>(file);
            if (FcPatternGetInteger(match, FC_INDEX, 0, &index) == FcResultMatch) out.index = index;
            FcPatternGetInteger(match, FC_WEIGHT, 0, &matchedWeight);
            FcPatternGetInteger(match, FC_SLANT, 0, &slant);
            // The flags describe the face found, not the one asked for. Demibold is 600 on the
            // OpenType scale, the same limit as in wantsBold.
            out.bold = matchedWeight >= FC_WEIGHT_DEMIBOLD;
            // An oblique face counts as italic too.
            out.italic = slant != FC_SLANT_ROMAN;
        }
        FcPatternDestroy(match);
    }
    FcPatternDestroy(pattern);
    return out;
}

// The upper four bits hold the family and the lower ones the pitch, which is masked off: 0x12
// gives serif, 0x31 gives monospace. Any other family gives sans-serif.
const char* genericFor(uint8_t pitchAndFamily) {
    switch (pitchAndFamily & 0xF0) {
    case 0x10:
        return "serif"; // FF_ROMAN
    case 0x30:
        return "monospace"; // FF_MODERN
    default:
        return "sans-serif";
    }
}

// Turns a table family into a file that can be opened. The path is built from the directory and
// the style's slot and tested for reading on each call; if that fails, fontconfig is asked for the
// family by name, with generic behind it, and the result may then be a different face or have an
// empty path.
FaceFile fromFamily(const Family& family, int weight, bool italic, const char* generic) {
    const bool bold = wantsBold(weight);
    // Weight 700 with italic gives 1 + 2 = 3, the bold italic file; weight 400 upright gives 0.
    const int which = (bold ? 1 : 0) + (italic ? 2 : 0);
    FaceFile out;
    out.path = std::string(family.dir) + family.files[size_t(which)];
    out.index = family.index;
    if (access(out.path.c_str(), R_OK) == 0) {
        // A family with one file for every style (Symbol, Z003) is synthesised to the style asked.
        out.bold = bold && family.files[1] != family.files[0];
        out.italic = italic && family.files[2] != family.files[0];
        // The family's one file is itself italic, so the flag is set even when upright text was
        // asked for.
        if (&family == &kZ003) out.italic = true;
        return out;
    }
    return fontconfigMatch(family.name, generic, weight, italic);
}

} // namespace

bool wantsBold(int weight) {
    return weight >= 600;
}

// The first choice of face for a name. A name in kKnown is settled by the table, an empty one by
// the family bits, and the rest go to fontconfig. Only the whole name counts: "Arial Black" is not
// taken for "arial" and goes to fontconfig.
FaceFile standInFace(std::string_view face, int weight, bool italic, uint8_t pitchAndFamily) {
    const std::string name = lowerTrimmed(face);
    const char* generic = genericFor(pitchAndFamily);
    for (const Known& known : kKnown)
        if (name == known.windows) return fromFamily(*known.family, weight, italic, generic);
    // A name of nothing but spaces ends up here too, since it has been trimmed.
    if (name.empty()) {
        const Family& family = (pitchAndFamily & 0xF0) == 0x10   ? kNimbusRoman
                               : (pitchAndFamily & 0xF0) == 0x30 ? kNimbusMono
                                                                 : kNimbusSans;
        return fromFamily(family, weight, italic, generic);
    }
    FaceFile found = fontconfigMatch(std::string(face), generic, weight, italic);
    // An empty path means that fontconfig could not be loaded or gave no file, so DejaVu Sans is
    // tried by its fixed path. If that cannot be read either, the path returned may still be
    // empty.
    if (found.path.empty()) return fromFamily(kDejaVuSans, weight, italic, "sans-serif");
    return found;
}

// Chooses a face by what the text needs rather than by the look of the named font. The picture
// fonts are tested before the charset, so Wingdings gets Symbola even with a Far East charset; a
// charset without a branch of its own gets DejaVu Sans.
FaceFile fallbackFace(std::string_view face, uint8_t charset, int weight, bool italic,
                      uint8_t pitchAndFamily) {
    const std::string name = lowerTrimmed(face);
    // Matters only for the Japanese and Korean charsets; each Chinese one has a single face for
    // serif and sans-serif.
    const bool serif = (pitchAndFamily & 0xF0) == 0x10;
    const Family* family = &kDejaVuSans;
    if (name == "mt extra" || name.starts_with("wingdings") || name == "webdings")
        family = &kSymbola;
    else if (charset == wmf::kShiftJisCharset)
        family = serif ? &kIpaPMincho : &kIpaPGothic;
    else if (charset == wmf::kHangulCharset || charset == wmf::kJohabCharset)
        family = serif ? &kUnBatang : &kUnDotum;
    else if (charset == wmf::kGb2312Charset)
        family = &kUMingCn;
    else if (charset == wmf::kChineseBig5Charset)
        family = &kUMingTw;
    return fromFamily(*family, weight, italic, "sans-serif");
}

std::optional<WindowsCell> windowsCell(std::string_view face) {
    struct Cell {
        const char* windows;
        // Fractions of the em, from the font units below: for Arial 1854 / 2048 = 0.905 and 434 /
        // 2048 = 0.212, so at an em of 100 the cell is about 111.7 high.
        WindowsCell perEm;
    };
    // Arial 1854 + 434, Times New Roman 1825 + 443, Courier New 1705 + 615, Symbol 2059 + 430, of 2048.
    static const Cell kCells[] = {
        {"arial", {0.905, 0.212}},  {"helvetica", {0.905, 0.212}},   {"times new roman", {0.891, 0.216}},
        {"times", {0.891, 0.216}},  {"courier new", {0.833, 0.300}}, {"courier", {0.833, 0.300}},
        {"symbol", {1.005, 0.210}},
    };
    const std::string name = lowerTrimmed(face);
    for (const Cell& cell : kCells)
        if (name == cell.windows) return cell.perEm;
    return std::nullopt;
}

} // namespace orvane::pictures::render
