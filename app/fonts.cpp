/*
 * Picks one installed font family by preference and builds pixel-sized fonts from it.
 */
#include "app/fonts.h"

#include <QFontDatabase>
#include <QStringList>

namespace kavelt {

QString TahomaFamily() {
  // Resolved once, on the first call, which needs the application object to exist; fonts installed
  // later go unnoticed.
  static const QString family = [] {
    const QStringList installed = QFontDatabase::families();
    for (const QString& candidate : {QStringLiteral("Tahoma"), QStringLiteral("DejaVu Sans"),
                                     QStringLiteral("Liberation Sans")}) {
      if (installed.contains(candidate, Qt::CaseInsensitive)) {
        return candidate;
      }
    }
    // With none of the three installed, the system's general font serves.
    return QFontDatabase::systemFont(QFontDatabase::GeneralFont).family();
  }();
  return family;
}

QFont TahomaFont(int pixelHeight, bool italic) {
  QFont font(TahomaFamily());
  font.setPixelSize(pixelHeight);
  font.setItalic(italic);
  return font;
}

}  // namespace kavelt
