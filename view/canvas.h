#pragma once

#include <cstdint>
#include <string>

namespace kavelt {

// A colour as 0x00BBGGRR: red in the lowest byte.
using Color = std::uint32_t;

// A new canvas has a solid brush in the first colour, and font and pen in the second.
inline constexpr Color kNewCanvasBrushColor = 0x00FFFFFF;  // white
inline constexpr Color kNewCanvasInkColor = 0x00000000;    // black

// The right and bottom edges are the first pixel column and row after the rectangle.
struct Rect {
  std::int32_t left = 0;
  std::int32_t top = 0;
  std::int32_t right = 0;
  std::int32_t bottom = 0;
  friend bool operator==(const Rect&, const Rect&) = default;
};

// The drawing surface of the board view. Its settings persist from one call to the next.
class Canvas {
 public:
  virtual ~Canvas() = default;
  // Sets the brush colour; a clear brush becomes solid.
  virtual void setBrushColor(Color c) = 0;
  // Later text gets a transparent background.
  virtual void setBrushClear() = 0;
  // Fills r with the brush: left and top edges included, right and bottom excluded.
  virtual void fillRect(const Rect& r) = 0;
  // Character height = points * logical DPI / 72, to the nearest pixel.
  virtual void setFontSize(int points) = 0;
  virtual void setFontColor(Color c) = 0;
  // Draws the first count UTF-16 code units of text as one line, centred both ways in r and
  // clipped to r; a solid brush fills behind the glyphs. A count of 0 draws nothing.
  virtual void drawText(const std::u16string& text, int count, const Rect& r) = 0;
  virtual void setPenColor(Color c) = 0;
  virtual void setPenWidth(int width) = 0;
  virtual void moveTo(int x, int y) = 0;
  // A solid line from the current position, pen-wide and centred on the segment.
  virtual void lineTo(int x, int y) = 0;
};

}  // namespace kavelt
