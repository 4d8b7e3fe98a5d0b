#pragma once
// The program's pictures, embedded in the program: the bytes of the files under assets/, exactly as
// tools/make-assets wrote them.

#include <QByteArray>

namespace orvane::assets {

QByteArray eyeIcon();  // the program's icon: 32 x 32, 16 colours, an eye
QByteArray tickIcon(); // the support window's icon: 32 x 32, 16 colours, a tick
QByteArray portrait(); // the About portrait: 166 x 264, 8 bits per pixel

} // namespace orvane::assets
