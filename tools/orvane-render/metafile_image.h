#pragma once
// The one place orvane-render draws a metafile into pixels.

#include "pictures/picture.h"
#include "pictures/result.h"
#include "pictures/wmf/metafile.h"
#include "pictures/wmf/player.h"

namespace orvane::render {

// Called once on the main thread before any drawing (what drawing needs that must start there).
void prepareMetafileDrawing();

// The metafile drawn onto a transparent picture of width x height; the report says what stopped it short.
pictures::Result<pictures::Image> drawMetafileImage(const pictures::wmf::Metafile& metafile, int width,
                                                    int height, pictures::wmf::PlayReport* report);

} // namespace orvane::render
