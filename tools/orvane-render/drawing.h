#pragma once
// What orvane-render draws metafiles and vector pages with: a module of its own (orvane-render-drawing.so),
// loaded the first time a file needs it, so that a bitmap's thumbnail maps none of the drawing libraries.
// What crosses between the two is in drawing_seam.h.

#include "pictures/result.h"
#include "tools/orvane-render/drawing_seam.h"

namespace orvane::render {

// The module, loaded once (thread-safe) from the program's own folder as the build placed it: beside the
// program (a build tree), else where it is installed. Never from the current folder or a path the
// environment gives. Its error reads "the drawing module PATH could not be loaded: REASON".
pictures::Result<const Drawing*> drawing();

} // namespace orvane::render
