#pragma once

#include <QFont>
#include <QString>

namespace kavelt {

// The face every text of the window uses: Tahoma where fontconfig knows it, otherwise the
// closest sans-serif face installed.
QString TahomaFamily();

// Tahoma (or its stand-in) with a character height in pixels, as the controls' fonts are given.
QFont TahomaFont(int pixelHeight, bool italic = false);

}  // namespace kavelt
