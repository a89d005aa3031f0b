#include "app/qt_canvas.h"

#include <QPainter>
#include <QPen>
#include <QRect>
#include <QString>
#include <algorithm>
#include <cmath>

#include "app/fonts.h"

namespace kavelt {

namespace {

// right and bottom are the first column and row outside, as in QRect's width and height.
QRect ToQRect(const Rect& r) {
  return QRect(r.left, r.top, r.right - r.left, r.bottom - r.top);
}

// One line, centred both ways; QPainter clips the text to the rectangle.
constexpr int kTextFlags = Qt::AlignCenter | Qt::TextSingleLine;

}  // namespace

QColor ToQColor(Color c) {
  return QColor(static_cast<int>(c & 0xFF), static_cast<int>((c >> 8) & 0xFF),
                static_cast<int>((c >> 16) & 0xFF));
}

QtCanvas::QtCanvas(QPainter& painter, int logicalDpi)
    : painter_(&painter), logicalDpi_(logicalDpi), font_(TahomaFamily()) {}

void QtCanvas::setBrushColor(Color c) {
  brushColor_ = c;
  brushSolid_ = true;
}

void QtCanvas::setBrushClear() {
  brushSolid_ = false;
}

void QtCanvas::fillRect(const Rect& r) {
  const QRect rect = ToQRect(r);
  if (brushSolid_ && !rect.isEmpty()) {
    painter_->fillRect(rect, ToQColor(brushColor_));
  }
}

void QtCanvas::setFontSize(int points) {
  fontPixels_ = static_cast<int>(std::lround(static_cast<double>(points) * logicalDpi_ / 72.0));
  if (fontPixels_ > 0) {
    font_.setPixelSize(fontPixels_);
  }
}

void QtCanvas::setFontColor(Color c) {
  fontColor_ = c;
}

void QtCanvas::drawText(const std::u16string& text, int count, const Rect& r) {
  count = std::min(count, static_cast<int>(text.size()));
  const QRect rect = ToQRect(r);
  if (count <= 0 || fontPixels_ <= 0 || rect.isEmpty()) {
    return;
  }
  const QString s = QString::fromUtf16(text.data(), count);
  painter_->setFont(font_);
  if (brushSolid_) {
    // An opaque background covers the text's own box, not the whole rectangle.
    const QRect behind = painter_->boundingRect(rect, kTextFlags, s) & rect;
    painter_->fillRect(behind, ToQColor(brushColor_));
  }
  painter_->setPen(ToQColor(fontColor_));
  painter_->drawText(rect, kTextFlags, s);
}

void QtCanvas::setPenColor(Color c) {
  penColor_ = c;
}

void QtCanvas::setPenWidth(int width) {
  penWidth_ = width;
}

void QtCanvas::moveTo(int x, int y) {
  pos_ = QPoint(x, y);
}

void QtCanvas::lineTo(int x, int y) {
  // Square caps run each line half its width past its ends, so that the box lines of
  // neighbouring cells meet without a gap and the outline's corners are closed.
  const QPen pen(ToQColor(penColor_), penWidth_, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin);
  painter_->setRenderHint(QPainter::Antialiasing, false);
  painter_->setPen(pen);
  painter_->drawLine(pos_, QPoint(x, y));
  pos_ = QPoint(x, y);
}

}  // namespace kavelt
