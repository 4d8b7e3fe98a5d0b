#pragma once
// The windows' icons, decoded from the program's own assets once, by the program's own icon decoder.

#include <QIcon>

namespace orvane::windows {

const QIcon& programIcon(); // the eye: orvane_1, orvane_2, orvane_3
const QIcon& supportIcon(); // the tick: orvane_4

} // namespace orvane::windows
