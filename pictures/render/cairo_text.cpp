// The Cairo canvas's text: a font resolved to the faces that stand in for it, glyphs shaped and measured
// as GDI lays them, and drawn through Cairo's glyph cache or, when large, as outlines.

#include "pictures/render/cairo_canvas.h"

#include "pictures/limits.h"
#include "pictures/render/cairo_canvas_parts.h"
#include "pictures/render/embedded.h"
#include "pictures/render/font_substitution.h"
#include "pictures/render/fonts.h"
#include "pictures/render/geometry.h"
#include "pictures/wmf/charset.h"

#include <cairo-ft.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

namespace orvane::pictures::render {

using namespace orvane::pictures::wmf;

namespace {

// FreeType sizes a face up to 65535 pixels per em; larger glyphs are drawn from their outlines in font units.
constexpr double kGlyphSizeLimit = 30000;

// A glyph's outline as a path: font units (y up) scaled to the em, rotated and laid at its origin.
void outlinePath(cairo_t* c, FT_Face face, const cairo_glyph_t& glyph, double rad, double emX, double emY) {
    // FT_LOAD_NO_SCALE gives points in font units, so the size at which the caller's scaled font
    // was made does not matter. A glyph that fails to load, or is a bitmap rather than an outline,
    // adds nothing to the path.
    if (FT_Load_Glyph(face, FT_UInt(glyph.index),
                      FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) != 0 ||
        face->glyph->format != FT_GLYPH_FORMAT_OUTLINE)
        return;
    const double upem = face->units_per_EM > 0 ? face->units_per_EM : 1000;
    // FreeType hands each callback only the new points, so the sink carries the matrix and the
    // last point, which conic_to needs as the start of its curve.
    struct Sink {
        cairo_t* c;
        cairo_matrix_t m;
        double x = 0, y = 0; // the last point, in font units
        void to(const FT_Vector* v, double& ox, double& oy) const {
            ox = double(v->x), oy = double(v->y);
            cairo_matrix_transform_point(&m, &ox, &oy);
        }
    } sink{c, {}};
    // Cairo applies the last call first: a point is scaled to pixels and flipped to y down, then
    // rotated, then moved to the glyph's origin. The rotation is negated because a positive Cairo
    // angle turns clockwise on a canvas whose y runs down.
    cairo_matrix_init_translate(&sink.m, glyph.x, glyph.y);
    cairo_matrix_rotate(&sink.m, -rad);
    cairo_matrix_scale(&sink.m, emX / upem, -emY / upem);
    FT_Outline_Funcs funcs{};
    funcs.move_to = [](const FT_Vector* to, void* user) {
        auto* s = static_cast<Sink*>(user);
        double x, y;
        s->to(to, x, y);
        // FreeType announces no end of a contour, so each new one closes the one before it. For
        // the first contour of an empty path there is no current point and the close does nothing.
        // The last contour is closed after the decomposition.
        cairo_close_path(s->c);
        cairo_move_to(s->c, x, y);
        s->x = double(to->x), s->y = double(to->y);
        // Zero tells FreeType to go on; any other value would stop the decomposition.
        return 0;
    };
    funcs.line_to = [](const FT_Vector* to, void* user) {
        auto* s = static_cast<Sink*>(user);
        double x, y;
        s->to(to, x, y);
        cairo_line_to(s->c, x, y);
        s->x = double(to->x), s->y = double(to->y);
        return 0;
    };
    funcs.conic_to = [](const FT_Vector* control, const FT_Vector* to, void* user) {
        auto* s = static_cast<Sink*>(user);
        // A quadratic as the cubic that traces it.
        const FT_Vector c1{FT_Pos(s->x + 2.0 / 3 * (double(control->x) - s->x)),
                           FT_Pos(s->y + 2.0 / 3 * (double(control->y) - s->y))};
        // Both cubic controls lie two thirds of the way from an end to the quadratic's control.
        // With start 0, control 300 and end 600 they are 200 and 400. The cast to FT_Pos drops
        // fractions of a font unit.
        const FT_Vector c2{FT_Pos(double(to->x) + 2.0 / 3 * (double(control->x) - double(to->x))),
                           FT_Pos(double(to->y) + 2.0 / 3 * (double(control->y) - double(to->y)))};
        double x1, y1, x2, y2, x3, y3;
        s->to(&c1, x1, y1), s->to(&c2, x2, y2), s->to(to, x3, y3);
        cairo_curve_to(s->c, x1, y1, x2, y2, x3, y3);
        s->x = double(to->x), s->y = double(to->y);
        return 0;
    };
    funcs.cubic_to = [](const FT_Vector* a, const FT_Vector* b, const FT_Vector* to, void* user) {
        auto* s = static_cast<Sink*>(user);
        double x1, y1, x2, y2, x3, y3;
        s->to(a, x1, y1), s->to(b, x2, y2), s->to(to, x3, y3);
        cairo_curve_to(s->c, x1, y1, x2, y2, x3, y3);
        s->x = double(to->x), s->y = double(to->y);
        return 0;
    };
    FT_Outline_Decompose(&face->glyph->outline, &funcs, &sink);
    cairo_close_path(c);
}

// A face file as the font asks for it: what the file lacks of bold and italic is synthesised.
const LoadedFace* loadFaceFile(const FaceFile& file, int weight, bool italic) {
    // An empty path means that no file was chosen; callers take nullptr as "no such face".
    if (file.path.empty()) return nullptr;
    return loadFace(file.path, file.index, wantsBold(weight) && !file.bold, italic && !file.italic);
}

} // namespace

// The reference returned belongs to the cache and is good until a later call empties it, so don't
// hold it across the resolving of another font.
CairoCanvas::Resolved& CairoCanvas::resolve(const Font& font) {
    // The key must hold every font field that the result depends on, or two different fonts would
    // share one entry. Underline and strike-out are left out because drawText reads them from the
    // run.
    const std::string key = font.face + '/' + std::to_string(font.weight) + (font.italic ? "i/" : "/") +
                            std::to_string(font.pitchAndFamily) + '/' + std::to_string(font.height) +
                            (font.cellHeight ? "c/" : "/") + std::to_string(font.width) + '/' +
                            std::to_string(font.charset);
    if (auto it = fonts_.find(key); it != fonts_.end()) return *it->second;
    // The whole cache is dropped at once, and each entry's destructor releases its measuring
    // fonts.
    if (fonts_.size() > kMaxCachedFonts) fonts_.clear();
    auto r = std::make_unique<Resolved>();
    r->face = font.face;
    r->charset = font.charset;
    r->pitchAndFamily = font.pitchAndFamily;
    r->weight = font.weight;
    r->italic = font.italic;
    r->faces[0] = loadFaceFile(standInFace(font.face, font.weight, font.italic, font.pitchAndFamily),
                               font.weight, font.italic);
    if (!r->faces[0]) {
        r->faces[0] = fallback(*r);
        r->faces[1] = nullptr;
    }
    double em = font.height;
    if (const LoadedFace* f = r->faces[0]) {
        // A cell height, and the reference point of top- and bottom-aligned text, are the Windows face's own
        // (its OS/2 win ascent and descent), which the stand-in faces do not share.
        const auto windows = windowsCell(font.face);
        r->ascent = windows ? windows->ascent : f->ascent;
        r->descent = windows ? windows->descent : f->descent;
        const double cell = r->ascent + r->descent;
        // A cell height covers ascent plus descent, so the em is smaller than the height when they
        // add up to more than 1. A cell of 23 with ascent 0.9 and descent 0.25 gives an em of 23 /
        // 1.15 = 20.
        if (font.cellHeight && cell > 0) em = font.height / cell;
        r->emX = r->emY = em;
        // A width asks for the average character width; "x" stands for it, as GDI's xAvgCharWidth is close.
        const double natural = f->xAdvance * em;
        // Only the horizontal scale changes. With an "x" advance of 0.5 and an em of 20 the
        // natural width is 10, so a requested width of 8 gives emX = 20 * 0.8 = 16. The clamp
        // keeps an extreme width from flattening the glyphs or stretching them without bound.
        if (font.width > 0 && natural > 0) r->emX = em * std::clamp(font.width / natural, 0.05, 20.0);
    } else {
        r->emX = r->emY = em;
    }
    // Fonts up to 1024 pixels per em are measured at their own size. One of 4096 gets unit 4 and
    // is measured at 1024, and advances() multiplies the result by 4 again.
    r->unit = std::max(1.0, std::max(r->emX, r->emY) / 1024);
    return *(fonts_[key] = std::move(r));
}

// The fallback is looked up on first need, and a failure is remembered too, so a font without one
// does not repeat the search for every run.
const LoadedFace* CairoCanvas::fallback(Resolved& r) {
    if (!r.triedFallback) {
        r.triedFallback = true;
        r.faces[1] = loadFaceFile(fallbackFace(r.face, r.charset, r.weight, r.italic, r.pitchAndFamily),
                                  r.weight, r.italic);
    }
    return r.faces[1];
}

// The font returned stays owned by r, whose destructor releases it, so callers must not destroy
// it. A nullptr means that there is no face or that Cairo refused it; that failure is not stored,
// and the next call tries again.
cairo_scaled_font_t* CairoCanvas::measuring(Resolved& r, int face) {
    if (r.measure[face]) return r.measure[face];
    const LoadedFace* f = face == 0 ? r.faces[0] : fallback(r);
    if (!f) return nullptr;
    // One set of options serves every font of this canvas, and drawText uses it as well. With
    // hinting and metric rounding off, advances stay fractional and scale in proportion to the
    // size, which the division by unit relies on.
    if (!fontOptions_) {
        fontOptions_ = cairo_font_options_create();
        cairo_font_options_set_antialias(fontOptions_, CAIRO_ANTIALIAS_GRAY);
        cairo_font_options_set_hint_style(fontOptions_, CAIRO_HINT_STYLE_NONE);
        cairo_font_options_set_hint_metrics(fontOptions_, CAIRO_HINT_METRICS_OFF);
    }
    cairo_matrix_t fm, ctm;
    cairo_matrix_init_scale(&fm, r.emX / r.unit, r.emY / r.unit);
    cairo_matrix_init_identity(&ctm);
    cairo_scaled_font_t* sf = cairo_scaled_font_create(f->face, &fm, &ctm, fontOptions_);
    // Cairo reports failure through an error object rather than a null pointer, so the status has
    // to be checked before the font is kept.
    if (cairo_scaled_font_status(sf) != CAIRO_STATUS_SUCCESS) {
        cairo_scaled_font_destroy(sf);
        return nullptr;
    }
    return r.measure[face] = sf;
}

// Which glyph of which face draws each character: by the text's characters, or by the file's own codes where
// the face is indexed by them; a character the stand-in lacks comes from the fallback face, and one neither
// has is left out.
void CairoCanvas::shape(const TextRun& run, Resolved& r, std::vector<Glyph>& out) {
    out.clear();
    const size_t n = run.text.size();
    TextRun::Lookup lookup = run.lookup;
    // The loop below indexes codes by character, so codes that do not match the text one to one
    // can't be used, and the lookup goes by the text instead.
    if (lookup != TextRun::Lookup::Text && run.codes.size() != n) lookup = TextRun::Lookup::Text;
    cairo_scaled_font_t* primary = measuring(r, 0);
    if (!primary || n == 0) return;
    std::vector<size_t> missing;
    {
        // The lock must be released on every way out after it succeeds. The fallback's font is
        // locked only after this one is unlocked, so the two are not held together.
        FT_Face face = cairo_ft_scaled_font_lock_face(primary);
        if (!face) return;
        const LoadedFace& f = *r.faces[0];
        const bool byCodes = lookup == TextRun::Lookup::ByteCodes && (f.symbolCmap || f.bytesAsCodePoints);
        if (byCodes && f.symbolCmap) FT_Select_Charmap(face, FT_ENCODING_MS_SYMBOL);
        for (size_t k = 0; k < n; ++k) {
            unsigned long glyph = 0;
            if (lookup == TextRun::Lookup::GlyphIndices) {
                // An index beyond the face's glyphs becomes 0, the missing glyph, and is skipped.
                // It does not go to the missing list, because the number would mean another glyph
                // in the fallback face.
                glyph = run.codes[k] < face->num_glyphs ? run.codes[k] : 0;
                if (glyph) out.push_back({0, glyph, k});
                continue; // glyph indices name the selected face's glyphs only
            }
            if (byCodes) {
                const unsigned code = run.codes[k] & 0xFF;
                // Symbol fonts map their byte codes into the private-use range at 0xF000, so code
                // 0x41 is looked up as 0xF041 first and as plain 0x41 if that finds nothing.
                glyph = f.symbolCmap ? FT_Get_Char_Index(face, 0xF000 | code) : 0;
                // URW's face holds glyphs where the Windows face has none (the Apple logo at 0x80): a byte
                // the text could not read (it holds the private-use code) is left blank there.
                const bool unread = run.text[k] == char32_t(0xF000 + code);
                if (!glyph && !(f.bytesAsCodePoints && unread)) glyph = FT_Get_Char_Index(face, code);
            } else {
                glyph = FT_Get_Char_Index(face, FT_ULong(run.text[k]));
            }
            if (glyph)
                out.push_back({0, glyph, k});
            else
                missing.push_back(k);
        }
        // The selected charmap is a setting of the FT_Face itself and outlives the lock, so
        // Unicode is put back for the next lookup that goes by the text.
        if (byCodes && f.symbolCmap) FT_Select_Charmap(face, FT_ENCODING_UNICODE);
        cairo_ft_scaled_font_unlock_face(primary);
    }
    if (missing.empty()) return;
    cairo_scaled_font_t* second = measuring(r, 1);
    // If both slots hold the same face, a second search would miss the same characters, so it is
    // skipped.
    if (!second || r.faces[1] == r.faces[0]) return;
    FT_Face face = cairo_ft_scaled_font_lock_face(second);
    if (!face) return;
    for (size_t k : missing)
        if (const FT_UInt glyph = FT_Get_Char_Index(face, FT_ULong(run.text[k])))
            out.push_back({1, glyph, k});
    cairo_ft_scaled_font_unlock_face(second);
    std::stable_sort(out.begin(), out.end(),
                     [](const Glyph& a, const Glyph& b) { return a.character < b.character; });
}

FontMetrics CairoCanvas::metrics(const Font& font) {
    const Resolved& r = resolve(font);
    // With no face at all the height is split 80 to 20 between ascent and descent, so text can
    // still be laid out.
    if (!r.faces[0]) return {font.height * 0.8, font.height * 0.2};
    return {r.ascent * r.emY, r.descent * r.emY};
}

void CairoCanvas::advances(const TextRun& run, std::vector<double>& out) {
    const size_t n = run.text.size();
    out.assign(n, 0);
    Resolved& r = resolve(run.font);
    std::vector<Glyph> glyphs;
    shape(run, r, glyphs);
    // A character no face has keeps the width of the stand-in's missing-glyph box.
    if (cairo_scaled_font_t* primary = measuring(r, 0)) {
        // Glyph index 0 is the missing-glyph box. Its advance fills every slot first, and the loop
        // below overwrites those of the characters that got a glyph.
        cairo_glyph_t none{0, 0, 0};
        cairo_text_extents_t e;
        cairo_scaled_font_glyph_extents(primary, &none, 1, &e);
        out.assign(n, e.x_advance * r.unit);
    }
    for (const Glyph& g : glyphs) {
        cairo_scaled_font_t* sf = measuring(r, g.face);
        if (!sf) continue;
        cairo_glyph_t one{g.index, 0, 0};
        cairo_text_extents_t e;
        cairo_scaled_font_glyph_extents(sf, &one, 1, &e);
        out[g.character] = e.x_advance * r.unit;
    }
}

void CairoCanvas::drawText(const TextRun& run) {
    const size_t n = run.text.size();
    // Each character needs its own origin, since glyphs are placed by origins[character]; a run
    // without them draws nothing.
    if (n == 0 || run.origins.size() != n) return;
    charge(n * kVectorGlyphWork);
    Resolved& r = resolve(run.font);
    std::vector<Glyph> glyphs;
    shape(run, r, glyphs);
    const double rad = run.angle * std::numbers::pi / 180;
    // The unit vector along the baseline, for an angle counted counterclockwise in degrees. Canvas
    // y runs down, so 90 degrees gives (0, -1), which is straight up.
    const double dx = std::cos(rad), dy = -std::sin(rad);
    const double em = std::max(r.emX, r.emY);
    // Glyphs whose origin is farther off the canvas than any glyph reaches are left out before their
    // positions can overflow Cairo's fixed point.
    const double reach = 4 * em + 16;
    auto near = [&](const PointF& p) {
        return p.x > -reach && p.x < width_ + reach && p.y > -reach && p.y < height_ + reach;
    };

    double x0 = 1e300, y0 = 1e300, x1 = -1e300, y1 = -1e300;
    // The bounds span every origin and the end of the baseline, widened by reach for the glyphs'
    // own extent and the bars. A target that draws in a layer sizes the layer by them, so ink
    // outside would be cut off.
    for (const PointF& p : run.origins)
        x0 = std::min(x0, p.x), y0 = std::min(y0, p.y), x1 = std::max(x1, p.x), y1 = std::max(y1, p.y);
    const PointF o = run.origins[0];
    const PointF end{o.x + dx * run.extent, o.y + dy * run.extent};
    x0 = std::min(x0, end.x) - reach, y0 = std::min(y0, end.y) - reach;
    x1 = std::max(x1, end.x) + reach, y1 = std::max(y1, end.y) + reach;

    // The drawing may run on the canvas's own context or on a layer's, so everything inside must
    // go through c and not cr_. It runs before draw() returns, which is why capturing locals by
    // reference works.
    draw(Rop2::CopyPen, x0, y0, x1, y1, [&](cairo_t* c) {
        // The colour is set before the save so that it survives the restore below and also paints
        // the underline and strike-out bars.
        setRgb(c, run.color);
        cairo_save(c);
        cairo_matrix_t fm, ctm;
        cairo_matrix_init_rotate(&fm, -rad);
        cairo_matrix_scale(&fm, r.emX, r.emY);
        cairo_set_font_matrix(c, &fm);
        if (fontOptions_) cairo_set_font_options(c, fontOptions_);
        cairo_get_matrix(c, &ctm);
        // The root of the matrix's determinant is its mean scale, so this is the em in device
        // pixels. A 20000-pixel em under a scale of 2 is 40000, over the limit, and is drawn from
        // outlines even if outlineEm() alone would allow glyphs.
        const double deviceEm = em * std::sqrt(std::abs(ctm.xx * ctm.yy - ctm.xy * ctm.yx));
        const bool outlines = em > outlineEm() || deviceEm > kGlyphSizeLimit;
        std::vector<cairo_glyph_t> list;
        std::vector<cairo_text_cluster_t> clusters;
        std::string utf8;
        // Cairo shows glyphs of one face at a time, so each turn takes the longest stretch with
        // the same face: faces 0, 0, 1, 0 make three batches. The inner loop advances k, so the
        // later continue statements skip a batch without looping forever.
        for (size_t k = 0; k < glyphs.size();) {
            const int face = glyphs[k].face;
            const LoadedFace* f = r.faces[face];
            list.clear(), clusters.clear(), utf8.clear();
            for (; k < glyphs.size() && glyphs[k].face == face; ++k) {
                const PointF& p = run.origins[glyphs[k].character];
                if (!near(p)) continue;
                list.push_back({glyphs[k].index, p.x, p.y});
                // The text and clusters grow in step with the glyph list: each cluster ties one
                // glyph to the bytes its character added. A glyph that is left out must be left
                // out of all three, or the text would shift against the glyphs.
                const size_t before = utf8.size();
                appendUtf8(utf8, run.text[glyphs[k].character]);
                clusters.push_back({int(utf8.size() - before), 1});
            }
            if (!f || list.empty()) continue;
            cairo_set_font_face(c, f->face);
            if (outlines) {
                cairo_new_path(c);
                cairo_scaled_font_t* sf = measuring(r, face);
                FT_Face ft = sf ? cairo_ft_scaled_font_lock_face(sf) : nullptr;
                if (!ft) continue;
                // The whole batch goes into one path and is filled once, after the face is
                // unlocked. The winding rule keeps overlapping glyphs or contours that run the
                // same way solid, where even-odd would punch holes.
                for (const cairo_glyph_t& g : list)
                    outlinePath(c, ft, g, rad, r.emX, r.emY);
                cairo_ft_scaled_font_unlock_face(sf);
                cairo_set_antialias(c, CAIRO_ANTIALIAS_DEFAULT);
                cairo_set_fill_rule(c, CAIRO_FILL_RULE_WINDING);
                cairo_fill(c);
            } else {
                showGlyphs(c, list, utf8, clusters);
            }
        }
        cairo_restore(c);
        if ((run.font.underline || run.font.strikeOut) && r.faces[0]) {
            const LoadedFace& f = *r.faces[0];
            // Never thinner than one pixel, so that the bars of small text stay visible.
            const double thick = std::max(f.lineThickness * r.emY, 1.0);
            auto bar = [&](double top) {
                // A bar along the baseline from the first origin, as a path so that its ends are bounded.
                Path path;
                // The direction across the baseline, towards the underside of the text: (0, 1) for
                // level text. A positive top therefore lies below the baseline and a negative one
                // above it, at any angle.
                const PointF down{-dy, dx};
                const double ends[2] = {0, run.extent};
                path.points.push_back({o.x + dx * ends[0] + down.x * top, o.y + dy * ends[0] + down.y * top});
                path.points.push_back({o.x + dx * ends[1] + down.x * top, o.y + dy * ends[1] + down.y * top});
                path.points.push_back({o.x + dx * ends[1] + down.x * (top + thick),
                                       o.y + dy * ends[1] + down.y * (top + thick)});
                path.points.push_back({o.x + dx * ends[0] + down.x * (top + thick),
                                       o.y + dy * ends[0] + down.y * (top + thick)});
                path.close(true);
                cairo_new_path(c);
                cairo_set_antialias(c, CAIRO_ANTIALIAS_DEFAULT);
                fillGeometry(c, path, marginBox(width_, height_));
                cairo_fill(c);
            };
            if (run.font.underline) bar(f.underlineTop * r.emY);
            // Centred on half the x-height. With an x-height of 0.5, emY 20 and thickness 2, the
            // top is -5 - 1 = -6, and the bar runs from 6 to 4 pixels above the baseline.
            if (run.font.strikeOut) bar(-f.xHeight * r.emY / 2 - thick / 2);
        }
    });
}

TextLook CairoCanvas::look(const Font& font) {
    Resolved& r = resolve(font);
    TextLook out;
    out.emX = r.emX, out.emY = r.emY;
    // The family bits of lfPitchAndFamily, then what the stand-in says of itself.
    static const char* const byFamily[] = {nullptr, "serif", "sans-serif", "monospace", "cursive", "fantasy"};
    // The family is in the high four bits: 0x31 gives 3, "monospace". Family 0 states no
    // preference and values from 6 up are outside the table; both leave generic null for the
    // checks below.
    const int family = font.pitchAndFamily >> 4;
    const char* generic = family < 6 ? byFamily[family] : nullptr;
    cairo_scaled_font_t* sf = measuring(r, 0);
    if (FT_Face face = sf ? cairo_ft_scaled_font_lock_face(sf) : nullptr) {
        if (face->family_name) out.standIn = face->family_name;
        const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
        if (!generic && FT_IS_FIXED_WIDTH(face)) generic = "monospace";
        // FreeType marks a missing OS/2 table with version 0xFFFF, whose PANOSE bytes would mean
        // nothing. In PANOSE, kind 2 is Latin text, where serif styles 2 to 10 have serifs and 11
        // to 13 have none; other values fall through to the name.
        if (!generic && os2 && os2->version != 0xFFFF) {
            const int kind = os2->panose[0], serif = os2->panose[1];
            if (kind == 3)
                generic = "cursive";
            else if (kind == 4 || kind == 5)
                generic = "fantasy";
            else if (kind == 2 && serif >= 11 && serif <= 13)
                generic = "sans-serif";
            else if (kind == 2 && serif >= 2 && serif <= 10)
                generic = "serif";
        }
        // Nothing kept points into the face: the family name was copied and generic points to a
        // string literal.
        cairo_ft_scaled_font_unlock_face(sf);
    }
    // The last resort is the face's name. "Sans" is ruled out first so that a name with "Sans
    // Serif" in it does not count as serif, and a name that gives no hint, or is empty, ends as
    // "sans-serif".
    if (!generic) {
        const std::string& name = out.standIn;
        const bool serif = name.find("Serif") != std::string::npos && name.find("Sans") == std::string::npos;
        generic = serif || name.find("Roman") != std::string::npos ? "serif"
                  : name.find("Mono") != std::string::npos         ? "monospace"
                                                                   : "sans-serif";
    }
    out.generic = generic;
    return out;
}

} // namespace orvane::pictures::render
