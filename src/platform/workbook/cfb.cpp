// Compound document (OLE2 structured storage) writer for one stream, and a bounds-checked stream reader.
#include <algorithm>
#include <cctype>
#include <vector>

#include "platform/sys/codepage.h"
#include "platform/workbook/internal.h"

namespace workbook::detail {
namespace {

// Packs one byte stream into a compound file and gets a named stream back out of one. The writer
// derives everything around the stream from its size alone and lays out header, stream, directory,
// FAT and DIFAT in that order. The reader does not assume that layout: it gathers the FAT, loads
// the directory, searches the root's tree for the name and then follows the sector chain of the
// stream. Sector numbers found in the file are range-checked before use, and damage ends in an
// Error.
constexpr uint32_t kFreeSect = 0xFFFFFFFF;
constexpr uint32_t kEndOfChain = 0xFFFFFFFE;
constexpr uint32_t kFatSect = 0xFFFFFFFD;
constexpr uint32_t kDifSect = 0xFFFFFFFC;
constexpr uint32_t kNoStream = 0xFFFFFFFF;
constexpr size_t kSector = 512;
constexpr char kSignature[] = "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1";

void DirEntry(std::string& out, std::string_view name, uint8_t type, uint32_t child, uint32_t start,
              uint32_t size) {
  std::string entry;
  const std::string u16 = sys::Utf8ToUtf16Le(name, false);
  entry += u16;
  // The name field is 64 bytes wide, and the length after it counts the two-byte terminator:
  // "Workbook" gives 16 + 2 = 18, an unused entry 0. The resize would also cut a longer name, so
  // names must stay within 31 UTF-16 units.
  entry.resize(64, '\0');
  Put16(entry, name.empty() ? 0 : static_cast<uint32_t>(u16.size() + 2));
  entry += static_cast<char>(type);
  entry += '\1';  // black
  Put32(entry, kNoStream);
  Put32(entry, kNoStream);
  Put32(entry, child);
  entry.append(16 + 4 + 8 + 8, '\0');  // class id, state bits, times
  Put32(entry, start);
  Put32(entry, size);
  Put32(entry, 0);
  out += entry;
}

[[noreturn]] void Corrupt(const std::string& why) { throw Error("the file is damaged (" + why + ")"); }

}  // namespace

// The caller puts its stream_size bytes between head and tail. The size is rounded up to whole
// sectors with a floor of 4096: 5000 bytes become 5120 (10 sectors), 100 bytes become 4096 (8
// sectors).
CompoundFrame CompoundFileFrame(std::string_view stream_name, size_t stream_size) {
  // Streams under 4096 bytes would go to the mini stream; padding keeps the layout to one kind of chain.
  const size_t padded = std::max<size_t>(4096, (stream_size + kSector - 1) / kSector * kSector);
  const size_t n_stream = padded / kSector;
  size_t n_fat = 1, n_difat = 0;
  // The FAT also describes its own sectors and those of the DIFAT, so it is grown until it covers
  // itself. One FAT sector covers 128 sectors: 126 stream sectors, the directory and the FAT
  // sector just fit, while 127 stream sectors need a second one. The header lists 109 FAT sectors
  // and a DIFAT sector 127 more, so 110 FAT sectors take one DIFAT sector.
  for (;;) {
    n_difat = n_fat > 109 ? (n_fat - 109 + 126) / 127 : 0;
    const size_t needed = n_stream + 1 + n_fat + n_difat;
    if (needed <= n_fat * 128) break;
    ++n_fat;
  }
  const uint32_t dir_sector = static_cast<uint32_t>(n_stream);
  const uint32_t first_fat = dir_sector + 1;
  const uint32_t first_difat = first_fat + static_cast<uint32_t>(n_fat);

  std::vector<uint32_t> fat(n_fat * 128, kFreeSect);
  // The stream starts at sector 0 and is consecutive, so each entry names the next sector and the
  // last one ends the chain.
  for (size_t i = 0; i < n_stream; ++i)
    fat[i] = i + 1 < n_stream ? static_cast<uint32_t>(i + 1) : kEndOfChain;
  fat[dir_sector] = kEndOfChain;
  for (size_t i = 0; i < n_fat; ++i) fat[first_fat + i] = kFatSect;
  for (size_t i = 0; i < n_difat; ++i) fat[first_difat + i] = kDifSect;

  CompoundFrame frame;
  std::string& head = frame.head;
  head.reserve(kSector);
  head.append(kSignature, 8);
  head.append(16, '\0');
  // Header fields are placed by appending, so their order and widths fix their offsets.
  // ReadCompoundStream reads the same fields by offset, for example the sector shift at 30 and the
  // directory start at 48.
  Put16(head, 0x003E);
  Put16(head, 0x0003);
  Put16(head, 0xFFFE);
  Put16(head, 9);
  Put16(head, 6);
  head.append(6, '\0');
  Put32(head, 0);
  Put32(head, static_cast<uint32_t>(n_fat));
  Put32(head, dir_sector);
  Put32(head, 0);
  Put32(head, 4096);
  Put32(head, kEndOfChain);
  Put32(head, 0);
  Put32(head, n_difat ? first_difat : kEndOfChain);
  Put32(head, static_cast<uint32_t>(n_difat));
  for (size_t i = 0; i < 109; ++i) Put32(head, i < n_fat ? first_fat + static_cast<uint32_t>(i) : kFreeSect);

  std::string& tail = frame.tail;
  tail.reserve(padded - stream_size + (1 + n_fat + n_difat) * kSector);
  tail.append(padded - stream_size, '\0');
  // Four entries of 128 bytes fill the one directory sector. The root's child is entry 1, the
  // stream, whose recorded size is the padded one: a reader gets the zeros at the end as well.
  DirEntry(tail, "Root Entry", 5, 1, kEndOfChain, 0);
  DirEntry(tail, stream_name, 2, kNoStream, 0, static_cast<uint32_t>(padded));
  DirEntry(tail, "", 0, kNoStream, 0, 0);
  DirEntry(tail, "", 0, kNoStream, 0, 0);
  for (uint32_t v : fat) Put32(tail, v);
  // Goes on after the 109 FAT sectors listed in the header. Each DIFAT sector holds 127 numbers,
  // and its last slot links to the next DIFAT sector.
  size_t fat_index = 109;
  for (size_t d = 0; d < n_difat; ++d) {
    for (size_t i = 0; i < 127; ++i, ++fat_index) {
      Put32(tail, fat_index < n_fat ? first_fat + static_cast<uint32_t>(fat_index) : kFreeSect);
    }
    Put32(tail, d + 1 < n_difat ? first_difat + static_cast<uint32_t>(d + 1) : kEndOfChain);
  }
  return frame;
}

std::string WriteCompoundFile(std::string_view stream_name,
                              const std::vector<std::string_view>& stream_parts) {
  size_t stream_size = 0;
  for (std::string_view p : stream_parts) stream_size += p.size();
  const CompoundFrame frame = CompoundFileFrame(stream_name, stream_size);
  std::string out;
  out.reserve(frame.head.size() + stream_size + frame.tail.size());
  out += frame.head;
  for (std::string_view p : stream_parts) out += p;
  out += frame.tail;
  return out;
}

// The returned view points into file when the stream lies in one run and into storage otherwise,
// so both must outlive it and storage must stay unchanged meanwhile.
std::string_view ReadCompoundStream(std::string_view file, std::string_view stream_name,
                                    std::string& storage) {
  if (file.size() < 512 || file.substr(0, 8) != std::string_view(kSignature, 8)) {
    throw Error("it is not an Excel 97-2003 workbook");
  }
  const uint16_t shift = Get16(file, 30);
  if (shift != 9 && shift != 12) Corrupt("sector size");
  const size_t ss = size_t{1} << shift;
  const uint16_t mini_shift = Get16(file, 32);
  if (mini_shift != 6) Corrupt("mini sector size");
  // The header takes up one whole sector before sector 0. Rounding up counts a short last sector
  // too, which sector() returns at its real length.
  const size_t n_sectors = file.size() > ss ? (file.size() - ss + ss - 1) / ss : 0;
  const auto sector = [&](uint32_t s) -> std::string_view {
    if (s >= n_sectors) Corrupt("sector out of range");
    const size_t off = (size_t{s} + 1) * ss;
    return file.substr(off, std::min(ss, file.size() - off));
  };

  // FAT sector list from the header and the DIFAT chain.
  const uint32_t n_fat = Get32(file, 44);
  if (n_fat > n_sectors) Corrupt("FAT size");
  std::vector<uint32_t> fat_sectors;
  for (size_t i = 0; i < 109 && fat_sectors.size() < n_fat; ++i)
    fat_sectors.push_back(Get32(file, 76 + i * 4));
  uint32_t difat = Get32(file, 68);
  size_t guard = 0;
  while (fat_sectors.size() < n_fat && difat != kEndOfChain && difat != kFreeSect) {
    // More DIFAT sectors than the file has sectors means that a link leads back to an earlier one.
    if (++guard > n_sectors) Corrupt("DIFAT loop");
    const std::string_view d = sector(difat);
    if (d.size() < ss) Corrupt("truncated DIFAT");
    for (size_t i = 0; i + 4 < ss && fat_sectors.size() < n_fat; i += 4) fat_sectors.push_back(Get32(d, i));
    difat = Get32(d, ss - 4);
  }
  std::vector<uint32_t> fat;
  fat.reserve(fat_sectors.size() * (ss / 4));
  for (uint32_t fs : fat_sectors) {
    const std::string_view d = sector(fs);
    for (size_t i = 0; i + 4 <= d.size(); i += 4) fat.push_back(Get32(d, i));
  }

  const auto chain = [&](uint32_t start, const std::vector<uint32_t>& table, size_t limit) {
    std::vector<uint32_t> out;
    uint32_t s = start;
    while (s != kEndOfChain) {
      // A chain with more links than there are sectors must repeat one, so the limit ends a loop
      // in a damaged table.
      if (s >= table.size() || out.size() >= limit) Corrupt("broken sector chain");
      out.push_back(s);
      s = table[s];
    }
    return out;
  };

  // Directory.
  std::string dir;
  for (uint32_t s : chain(Get32(file, 48), fat, n_sectors)) dir += sector(s);
  struct Entry {
    std::string name;
    uint8_t type;
    uint32_t left, right, child;
    uint32_t start;
    uint32_t size;
  };
  std::vector<Entry> entries;
  for (size_t off = 0; off + 128 <= dir.size(); off += 128) {
    const size_t name_len = std::min<size_t>(Get16(dir, off + 64), 64);
    std::string name =
        sys::Utf16LeToUtf8(std::string_view(dir).substr(off, name_len >= 2 ? name_len - 2 : 0));
    entries.push_back({name, static_cast<uint8_t>(dir[off + 66]), Get32(dir, off + 68), Get32(dir, off + 72),
                       Get32(dir, off + 76), Get32(dir, off + 116), Get32(dir, off + 120)});
  }
  if (entries.empty() || entries[0].type != 5) Corrupt("no root entry");
  const auto lower = [](std::string s) {
    for (char& ch : s) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    return s;
  };
  // Only the streams of the root storage count: an embedded object (a workbook pasted into this one) is a
  // storage of its own with its own "Workbook" stream. The root's children are the tree under its child
  // entry, reached through the left and right links; each entry is visited once whatever the links say.
  const Entry* found = nullptr;
  bool older_version = false;
  std::vector<bool> seen(entries.size(), false);
  std::vector<uint32_t> pending = {entries[0].child};
  while (!pending.empty()) {
    const uint32_t id = pending.back();
    pending.pop_back();
    // An absent link holds kNoStream, which lies beyond the entry count, so the same test drops
    // absent links and bad ids.
    if (id >= entries.size() || seen[id]) continue;
    seen[id] = true;
    const Entry& e = entries[id];
    pending.push_back(e.left);
    pending.push_back(e.right);
    if (e.type != 2) continue;
    const std::string name = lower(e.name);
    if (name == lower(std::string(stream_name))) found = &e;
    if (name == "book") older_version = true;
  }
  if (!found) {
    if (older_version)
      throw Error("it is a workbook of an older Excel version (5.0/95), which cannot be read");
    throw Error("it is not an Excel 97-2003 workbook");
  }
  const size_t size = found->size;
  if (size > file.size()) Corrupt("stream size");
  std::string& out = storage;
  out.clear();
  // The cutoff in the header decides where the stream lies: from that size up it has sectors of
  // its own, below it 64-byte pieces of the root entry's stream, linked through the mini FAT.
  if (size >= Get32(file, 56)) {
    const std::vector<uint32_t> sectors = chain(found->start, fat, n_sectors);
    // A stream in one run of sectors (as writers lay out a file written at once) is read where it lies.
    const size_t needed = (size + ss - 1) / ss;
    bool one_run = needed > 0 && sectors.size() >= needed;
    // Only the sectors the size calls for must be consecutive: 1000 bytes in 512-byte sectors need
    // two, and later links do not matter.
    for (size_t i = 1; one_run && i < needed; ++i) one_run = sectors[i] == sectors[i - 1] + 1;
    if (one_run) {
      const size_t off = (size_t{sectors[0]} + 1) * ss;
      if (off + size > file.size()) Corrupt("stream shorter than its size");
      return file.substr(off, size);
    }
    out.reserve(std::min(size, sectors.size() * ss));
    for (uint32_t s : sectors) {
      if (out.size() >= size) break;
      out += sector(s);
    }
  } else {
    std::string ministream;
    for (uint32_t s : chain(entries[0].start, fat, n_sectors)) ministream += sector(s);
    std::vector<uint32_t> minifat;
    const uint32_t mf_start = Get32(file, 60);
    if (mf_start != kEndOfChain) {
      for (uint32_t s : chain(mf_start, fat, n_sectors)) {
        const std::string_view d = sector(s);
        for (size_t i = 0; i + 4 <= d.size(); i += 4) minifat.push_back(Get32(d, i));
      }
    }
    for (uint32_t s : chain(found->start, minifat, ministream.size() / 64 + 1)) {
      if (size_t{s} * 64 + 64 > ministream.size()) Corrupt("mini sector out of range");
      out.append(ministream, size_t{s} * 64, 64);
    }
  }
  // Whole sectors were copied, so out may be longer than the stream; the surplus is cut off, while
  // a shortfall is an error.
  if (out.size() < size) Corrupt("stream shorter than its size");
  out.resize(size);
  return out;
}

}  // namespace workbook::detail
