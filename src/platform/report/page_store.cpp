// The pages of a document, kept encoded: texts share their position, font and component as one style
// entry, so a page of a long listing is a few kilobytes; past kHeldBytes the encoded pages go to an
// unlinked temporary file and are read back one page at a time.
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <unistd.h>
#include <unordered_map>

#include <QDir>

#include "platform/report/page_model.h"
#include "platform/report/source.h"

namespace report {

namespace {

// Encodes each page when it is added and decodes it when it is asked for. Page offsets count from
// the first byte of the first page, and a spill writes the held bytes at the start of the file, so
// an offset stays valid when the pages move there. Styles stay in memory, and encoded texts refer
// to them by number. The bytes carry no field tags, so Add and At must handle the fields in the
// same order and types.
constexpr size_t kHeldBytes = size_t{8} << 20;

// Writes seven bits per byte, lowest first, with the top bit set on every byte but the last: 300
// becomes AC 02, and values below 128 take a single byte.
void PutVarint(std::string& out, uint64_t v) {
  while (v >= 0x80) {
    out.push_back(static_cast<char>((v & 0x7F) | 0x80));
    v >>= 7;
  }
  out.push_back(static_cast<char>(v));
}

// Copies the bytes as they lie in memory, so T must be trivially copyable.
template <typename T>
void PutRaw(std::string& out, const T& v) {
  out.append(reinterpret_cast<const char*>(&v), sizeof v);
}

// Walks over bytes it does not own, which must outlive it. Every read goes through Take, so its
// bounds check covers them all.
class Reader {
 public:
  explicit Reader(std::string_view bytes) : bytes_(bytes) {}
  uint64_t Varint() {
    uint64_t v = 0;
    for (int shift = 0;; shift += 7) {
      const auto byte = static_cast<unsigned char>(Take(1)[0]);
      v |= static_cast<uint64_t>(byte & 0x7F) << shift;
      if ((byte & 0x80) == 0) return v;
    }
  }
  template <typename T>
  T Raw() {
    T v;
    std::memcpy(&v, Take(sizeof v).data(), sizeof v);
    return v;
  }
  std::string_view Take(size_t n) {
    // Compares with the bytes left because at_ + n could wrap around for a huge n.
    if (n > bytes_.size() - at_) throw ReportError("A page of the report could not be read back.");
    const std::string_view part = bytes_.substr(at_, n);
    at_ += n;
    return part;
  }

 private:
  std::string_view bytes_;
  size_t at_ = 0;
};

// What a text shares with the same component on every row: all but its top and its text.
struct Style {
  double left, width, height;
  Font font;
  Color color;
  Align align;
  std::string component;
};

// The font name is preceded by its length, so it cannot run into the component name: "Ab" with "c"
// and "A" with "bc" give different keys. Doubles enter by their bytes, so only identical positions
// share a style.
std::string StyleKey(const TextItem& t) {
  std::string key;
  PutRaw(key, t.rect.left);
  PutRaw(key, t.rect.width);
  PutRaw(key, t.rect.height);
  PutRaw(key, t.font.size);
  PutRaw(key, t.color);
  key.push_back(static_cast<char>(t.align));
  key.push_back(t.font.bold ? '1' : '0');
  PutVarint(key, t.font.name.size());
  key += t.font.name;
  key += t.component;
  return key;
}

}  // namespace

class PageStore {
 public:
  PageStore() = default;
  PageStore(const PageStore&) = delete;
  PageStore& operator=(const PageStore&) = delete;
  ~PageStore() {
    // The file has no name left, so closing it also gives back its disk space.
    if (fd_ >= 0) ::close(fd_);
  }

  int Count() const { return static_cast<int>(pages_.size()); }

  void Add(const Page& page) {
    std::string bytes;
    PutVarint(bytes, page.texts.size());
    for (const TextItem& t : page.texts) {
      PutVarint(bytes, StyleOf(t));
      PutRaw(bytes, t.rect.top);
      PutVarint(bytes, t.text.size());
      bytes += t.text;
    }
    PutVarint(bytes, page.lines.size());
    for (const LineItem& l : page.lines) {
      for (double v : {l.x1, l.y1, l.x2, l.y2, l.width}) PutRaw(bytes, v);
      PutRaw(bytes, l.color);
    }
    PutVarint(bytes, page.boxes.size());
    for (const BoxItem& b : page.boxes) {
      for (double v : {b.rect.left, b.rect.top, b.rect.width, b.rect.height}) PutRaw(bytes, v);
      PutRaw(bytes, b.color);
    }
    pages_.push_back({size_, bytes.size()});
    size_ += bytes.size();
    // Up to 8,388,608 bytes are held. The page that would pass this starts the spill, and from
    // then on pages go straight to the file.
    if (fd_ < 0 && held_.size() + bytes.size() <= kHeldBytes) {
      held_ += bytes;
      return;
    }
    if (fd_ < 0) {
      Spill();
    }
    WriteAll(bytes);
  }

  Page At(int index) const {
    if (index < 0 || index >= Count())
      throw ReportError("The report has no page " + std::to_string(index + 1) + ".");
    const Extent& e = pages_[static_cast<size_t>(index)];
    // Declared outside the branch because bytes may point into it until the page is decoded.
    std::string from_file;
    std::string_view bytes;
    if (fd_ < 0) {
      bytes = std::string_view(held_).substr(e.Offset, e.Size);
    } else {
      from_file.resize(e.Size);
      size_t done = 0;
      while (done < e.Size) {
        // pread leaves the file position alone, so later pages are still appended at the end. It
        // may return fewer bytes than asked for, hence the loop; an early end of file counts as an
        // error.
        const ssize_t n =
            ::pread(fd_, from_file.data() + done, e.Size - done, static_cast<off_t>(e.Offset + done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0)
          throw ReportError("A page of the report could not be read back from the temporary folder.");
        done += static_cast<size_t>(n);
      }
      bytes = from_file;
    }
    Reader in(bytes);
    Page page;
    page.texts.resize(in.Varint());
    for (TextItem& t : page.texts) {
      const uint64_t id = in.Varint();
      if (id >= styles_.size()) throw ReportError("A page of the report could not be read back.");
      const Style& s = styles_[id];
      const auto top = in.Raw<double>();
      t.rect = {s.left, top, s.width, s.height};
      t.text = std::string(in.Take(in.Varint()));
      t.font = s.font;
      t.color = s.color;
      t.align = s.align;
      t.component = s.component;
    }
    page.lines.resize(in.Varint());
    for (LineItem& l : page.lines) {
      for (double* v : {&l.x1, &l.y1, &l.x2, &l.y2, &l.width}) *v = in.Raw<double>();
      l.color = in.Raw<Color>();
    }
    page.boxes.resize(in.Varint());
    for (BoxItem& b : page.boxes) {
      for (double* v : {&b.rect.left, &b.rect.top, &b.rect.width, &b.rect.height}) *v = in.Raw<double>();
      b.color = in.Raw<Color>();
    }
    return page;
  }

 private:
  struct Extent {
    uint64_t Offset;
    size_t Size;
  };

  // Gives the number of the text's style, adding an entry on first sight. A column repeated over
  // many rows with the same look thus needs one entry.
  size_t StyleOf(const TextItem& t) {
    std::string key = StyleKey(t);
    if (const auto it = style_ids_.find(key); it != style_ids_.end()) return it->second;
    styles_.push_back({t.rect.left, t.rect.width, t.rect.height, t.font, t.color, t.align, t.component});
    style_ids_.emplace(std::move(key), styles_.size() - 1);
    return styles_.size() - 1;
  }

  // The held pages move to a temporary file that no one else can open and that goes with the process.
  void Spill() {
    const std::string folder = QDir::tempPath().toStdString();
    std::string name = folder + "/report-pages-XXXXXX";
    // mkstemp replaces the X's in name itself, and the unlink below needs the resulting path.
    const int fd = ::mkstemp(name.data());
    if (fd < 0)
      throw ReportError("The report's pages cannot be kept in the temporary folder " + folder + ": " +
                        std::strerror(errno));
    ::unlink(name.c_str());
    fd_ = fd;
    WriteAll(held_);
    // Swapping with an empty string releases the memory, which clear() need not do.
    std::string().swap(held_);
  }

  void WriteAll(std::string_view bytes) {
    while (!bytes.empty()) {
      // A write may take only part of the bytes, so the rest is tried again; one that takes none
      // is reported as a full disk.
      const ssize_t n = ::write(fd_, bytes.data(), bytes.size());
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0)
        throw ReportError("The report's pages cannot be kept in the temporary folder " +
                          QDir::tempPath().toStdString() + ": " + std::strerror(n < 0 ? errno : ENOSPC));
      bytes.remove_prefix(static_cast<size_t>(n));
    }
  }

  std::vector<Extent> pages_;
  // Bytes of all pages so far, held or written, which is the offset of the next page.
  uint64_t size_ = 0;
  std::string held_;
  // Stays -1 while the pages are in memory; Add and At choose between memory and file by it.
  int fd_ = -1;
  // Only appended to, since encoded pages refer to entries by index.
  std::vector<Style> styles_;
  std::unordered_map<std::string, size_t> style_ids_;
};

int Document::PageCount() const { return store_ ? store_->Count() : 0; }

Page Document::PageAt(int index) const {
  if (!store_) throw ReportError("The report has no page " + std::to_string(index + 1) + ".");
  return store_->At(index);
}

void Document::AddPage(const Page& page) {
  if (!store_) {
    store_ = std::make_shared<PageStore>();
  } else if (store_.use_count() > 1) {
    // A copy shares its pages; adding to one must not change the other.
    auto own = std::make_shared<PageStore>();
    // Pages are decoded and encoded again because their style numbers hold only within the store
    // that wrote them.
    for (int i = 0; i < store_->Count(); ++i) own->Add(store_->At(i));
    store_ = std::move(own);
  }
  store_->Add(page);
}

std::vector<std::string> Document::TextsOf(const std::string& component) const {
  std::vector<std::string> out;
  // One page is decoded at a time. The inner loop binds to a member of the page PageAt returns,
  // which keeps that page alive while its texts are moved out.
  for (int i = 0; i < PageCount(); ++i)
    for (auto& t : PageAt(i).texts)
      if (t.component == component) out.push_back(std::move(t.text));
  return out;
}

std::vector<std::string> Document::AllTexts() const {
  std::vector<std::string> out;
  for (int i = 0; i < PageCount(); ++i)
    for (auto& t : PageAt(i).texts) out.push_back(std::move(t.text));
  return out;
}

}  // namespace report
