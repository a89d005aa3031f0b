#pragma once

#include <QColor>
#include <QFont>
#include <QPoint>

#include "view/canvas.h"

class QPainter;

namespace kavelt {

// The Qt colour of a 0x00BBGGRR value.
QColor ToQColor(Color c);

// The board view's canvas on a QPainter. Brush, font, pen and current position are kept here and
// persist from one call to the next, whatever the painter's own state; each drawing call sets up
// the painter from them.
class QtCanvas : public Canvas {
 public:
  // Draws on painter; font sizes in points become pixels at logicalDpi dots per inch.
  QtCanvas(QPainter& painter, int logicalDpi);

  // Goes on drawing on another painter (the next repaint) with the settings as they stand.
  void setPainter(QPainter& painter) { painter_ = &painter; }

  void setBrushColor(Color c) override;
  void setBrushClear() override;
  void fillRect(const Rect& r) override;
  void setFontSize(int points) override;
  void setFontColor(Color c) override;
  void drawText(const std::u16string& text, int count, const Rect& r) override;
  void setPenColor(Color c) override;
  void setPenWidth(int width) override;
  void moveTo(int x, int y) override;
  void lineTo(int x, int y) override;

  // The font later text is drawn with.
  const QFont& font() const { return font_; }

 private:
  QPainter* painter_;
  int logicalDpi_;
  bool brushSolid_ = true;
  Color brushColor_ = kNewCanvasBrushColor;
  QFont font_;
  int fontPixels_ = 0;  // 0 while no size is set, or the size rounds to nothing
  Color fontColor_ = kNewCanvasInkColor;
  Color penColor_ = kNewCanvasInkColor;
  int penWidth_ = 1;
  QPoint pos_;
};

}  // namespace kavelt
