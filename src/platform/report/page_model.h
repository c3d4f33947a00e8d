// The headless page model a report renders to: pages of positioned texts, lines and boxes, in mm.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace report {

enum class Align { kLeft, kCenter, kRight };
enum class Paper { kA4, kLetter };
enum class Orientation { kPortrait, kLandscape };

struct Font {
  std::string name = "Liberation Sans";
  double size = 10;  // points
  bool bold = false;
  bool operator==(const Font&) const = default;
};

using Color = uint32_t;  // 0xRRGGBB
inline constexpr Color kBlack = 0x000000;
inline constexpr Color kRed = 0xFF0000;

struct Rect {
  double left = 0, top = 0, width = 0, height = 0;  // mm
  bool operator==(const Rect&) const = default;
};

struct TextItem {
  Rect rect;  // on the page
  std::string text;
  Font font;
  Color color = kBlack;
  Align align = Align::kLeft;
  std::string component;  // name of the component that produced it
};

struct LineItem {
  double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  double width = 0.2;  // mm
  Color color = kBlack;
};

struct BoxItem {
  Rect rect;
  Color color = kBlack;
};

struct Page {
  std::vector<TextItem> texts;
  std::vector<LineItem> lines;
  std::vector<BoxItem> boxes;
  // The texts of the page, in the order they were placed.
  std::vector<std::string> Texts() const;
};

class PageStore;

// A laid-out report. Its pages are kept encoded, and past a few megabytes in a temporary file, so a
// report of tens of thousands of pages costs little memory; PageAt decodes one page when it is drawn.
// Copies share the pages.
struct Document {
  std::string title;
  double width = 0, height = 0;  // mm, orientation applied
  Paper paper = Paper::kA4;
  Orientation orientation = Orientation::kPortrait;

  int PageCount() const;
  // One page, 0-based; ReportError when the page cannot be read back.
  Page PageAt(int index) const;
  void AddPage(const Page& page);
  // Every text of one component, page by page, in order.
  std::vector<std::string> TextsOf(const std::string& component) const;
  // Every text of the document, page by page.
  std::vector<std::string> AllTexts() const;

 private:
  std::shared_ptr<PageStore> store_;
};

// Paper size in mm for an orientation.
void PaperSize(Paper paper, Orientation orientation, double* width, double* height);

}  // namespace report
