#pragma once
// The windows' icons and the About window's pictures, decoded from the program's own assets once, by the
// program's own decoders.

#include "pictures/picture.h"

#include <QIcon>

#include <memory>

namespace orvane::windows {

const QIcon& programIcon(); // the eye: orvane_1, orvane_2, orvane_3
const QIcon& supportIcon(); // the tick: orvane_4

// The pictures of the About window's two picture boxes; null only if an asset failed to decode.
std::shared_ptr<const pictures::Picture> portraitPicture(); // Picture1
std::shared_ptr<const pictures::Picture> eyePicture();      // Picture2

} // namespace orvane::windows
