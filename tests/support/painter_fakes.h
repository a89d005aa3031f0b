#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "view/board_view.h"
#include "view/canvas.h"

namespace kavelt::testing {

// A board view that only answers what the painter asks.
class FakeBoardView : public BoardView {
 public:
  int selectedCol() const override { return 0; }
  int selectedRow() const override { return 0; }
  void selectRow(int) override {}
  void takeFocus() override {}
  int rowHeight() const override { return height; }

  int height = 58;
};

// What reached the surface, with the canvas settings in force at that moment.
struct FillOp {
  Rect r;
  bool brushSolid;
  Color brushColor;
  friend bool operator==(const FillOp&, const FillOp&) = default;
};

struct TextOp {
  std::u16string text;  // the characters drawn (the first count of them)
  Rect r;
  int fontSize;
  Color fontColor;
  bool brushSolid;
  Color brushColor;
  friend bool operator==(const TextOp&, const TextOp&) = default;
};

struct LineOp {
  int x0, y0, x1, y1;
  Color color;
  int width;
  friend bool operator==(const LineOp&, const LineOp&) = default;
};

// What a sequence of calls shows, in drawing order per kind.
struct Picture {
  std::vector<FillOp> fills;
  std::vector<TextOp> texts;  // only texts with at least one character
  std::vector<LineOp> lines;
  friend bool operator==(const Picture&, const Picture&) = default;
};

inline std::ostream& operator<<(std::ostream& os, const Rect& r) {
  return os << "(" << r.left << ", " << r.top << ", " << r.right << ", " << r.bottom << ")";
}

inline std::ostream& operator<<(std::ostream& os, const Picture& p) {
  for (const FillOp& f : p.fills) {
    os << "fill " << f.r << (f.brushSolid ? " solid " : " clear ") << std::hex << f.brushColor
       << std::dec << "\n";
  }
  for (const TextOp& t : p.texts) {
    os << "text '" << std::string(t.text.begin(), t.text.end()) << "' " << t.r << " size "
       << t.fontSize << " colour " << std::hex << t.fontColor
       << (t.brushSolid ? " solid " : " clear ") << t.brushColor << std::dec << "\n";
  }
  for (const LineOp& l : p.lines) {
    os << "line (" << l.x0 << ", " << l.y0 << ")-(" << l.x1 << ", " << l.y1 << ") colour "
       << std::hex << l.color << std::dec << " width " << l.width << "\n";
  }
  return os;
}

// A canvas that keeps its settings across calls, as the real one does, and records what each
// drawing call would show with the settings then in force, plus the raw call names.
class RecordingCanvas : public Canvas {
 public:
  void setBrushColor(Color c) override {
    calls.push_back("setBrushColor");
    brushColor = c;
    brushSolid = true;
  }
  void setBrushClear() override {
    calls.push_back("setBrushClear");
    brushSolid = false;
  }
  void fillRect(const Rect& r) override {
    calls.push_back("fillRect");
    picture.fills.push_back({r, brushSolid, brushColor});
  }
  void setFontSize(int points) override {
    calls.push_back("setFontSize");
    fontSize = points;
  }
  void setFontColor(Color c) override {
    calls.push_back("setFontColor");
    fontColor = c;
  }
  void drawText(const std::u16string& text, int count, const Rect& r) override {
    calls.push_back("drawText");
    lastTextColor = fontColor;
    if (count > 0) {
      picture.texts.push_back(
          {text.substr(0, count), r, fontSize, fontColor, brushSolid, brushColor});
    }
  }
  void setPenColor(Color c) override {
    calls.push_back("setPenColor");
    penColor = c;
  }
  void setPenWidth(int width) override {
    calls.push_back("setPenWidth");
    penWidth = width;
  }
  void moveTo(int x, int y) override {
    calls.push_back("moveTo");
    posX = x;
    posY = y;
  }
  void lineTo(int x, int y) override {
    calls.push_back("lineTo");
    picture.lines.push_back({posX, posY, x, y, penColor, penWidth});
    posX = x;
    posY = y;
  }

  // Forgets what was drawn; the settings stay.
  void clearRecord() {
    picture = {};
    calls.clear();
  }

  // Settings that no paint call would leave behind.
  void scramble() {
    brushSolid = false;
    brushColor = 0x00123456;
    fontSize = 99;
    fontColor = 0x0000FF00;
    penColor = 0x00FF00FF;
    penWidth = 7;
    posX = -17;
    posY = 1234;
  }

  Picture picture;
  std::vector<std::string> calls;
  Color lastTextColor = 0x00ABCDEF;  // font colour of the last drawText, even of an empty one

  bool brushSolid = true;
  Color brushColor = kNewCanvasBrushColor;
  int fontSize = 8;
  Color fontColor = kNewCanvasInkColor;
  Color penColor = kNewCanvasInkColor;
  int penWidth = 1;
  int posX = 0;
  int posY = 0;
};

}  // namespace kavelt::testing
