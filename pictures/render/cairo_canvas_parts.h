#pragma once
// What the Cairo canvas's units share: how geometry reaches a Cairo path, and a font as the canvas resolved
// it. Only the canvas's own files include this.

#include "pictures/render/cairo_canvas.h"

#include <cairo.h>

#include <string>

namespace orvane::pictures::render {

void setRgb(cairo_t* c, wmf::Rgb rgb);
// A fill's outline as a Cairo path, cut to box.
void fillGeometry(cairo_t* c, const wmf::Path& path, const wmf::BoxF& box);

struct CairoCanvas::Resolved {
    const LoadedFace* faces[2] = {nullptr, nullptr};
    bool triedFallback = false;
    std::string face; // what the fallback is chosen by
    uint8_t charset = 0, pitchAndFamily = 0;
    int weight = 400;
    bool italic = false;
    double emX = 12, emY = 12;          // pixels per em across and along... across the baseline and up it
    double ascent = 0.8, descent = 0.2; // per em: the Windows face's own where known, else the stand-in's
    // FreeType takes sizes up to 65535 pixels per em: larger faces are made this many times smaller and drawn
    // scaled up.
    double unit = 1;
    cairo_scaled_font_t* measure[2] = {nullptr, nullptr};

    Resolved() = default;
    Resolved(const Resolved&) = delete;
    Resolved& operator=(const Resolved&) = delete;
    ~Resolved() {
        for (cairo_scaled_font_t* sf : measure)
            if (sf) cairo_scaled_font_destroy(sf);
    }
};

} // namespace orvane::pictures::render
