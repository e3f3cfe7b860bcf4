/*
 * Holds a data set's rows in large aligned blocks, each row a run of cells at fixed offsets, with
 * a separate bitmap in which a cleared bit makes a cell null. Integer columns start with 4-byte
 * cells and widen to 8 bytes when a value needs more; all other cells take 8 bytes. A text cell
 * packs a reference into separate text blocks filled by a bump allocator, and a short text seen
 * recently in the same column reuses the earlier bytes through a small per-column hash table.
 * Layout computes offsets and rows per block, then copies the rows held into the new shape; Reset,
 * SetInt and Retype call it.
 */
#include "platform/db/RowStore.h"

#if defined(__unix__)
#include <sys/mman.h>
#endif

#include <QString>
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <new>

#include "platform/rtl/Currency.h"
#include "platform/rtl/Exceptions.h"

namespace db {

namespace {

// A text cell: block (23 bits), offset in the block (21 bits), length (20 bits). A text
// too long for the length field has a block of its own that starts with its length.
constexpr int kOffsetBits = 21;
constexpr int kLengthBits = 20;
constexpr uint64_t kLengthMask = (uint64_t(1) << kLengthBits) - 1;
constexpr uint64_t kOffsetMask = (uint64_t(1) << kOffsetBits) - 1;
// An all-ones length field marks a long text whose real length leads its own block; a text of
// exactly that many bytes takes this route too.
constexpr uint64_t kLongText = kLengthMask;
// Longer texts are seldom repeated and cost more to compare.
constexpr size_t kShareableBytes = 64;
// Bounds, in slots, on each column's sharing table, which grows with the row count between them.
constexpr size_t kMinRecent = 1024;
constexpr size_t kMaxRecent = 65536;
// Cap on one cell block, and so on the rows per block that Layout may choose.
constexpr size_t kMaxCellBlockBytes = size_t(16) << 20;

}  // namespace

// Currency (ftBCD) and yes/no columns fall to the default and are stored as integers, currency as
// its raw scaled amount.
Storage StorageOf(TFieldType type) {
  switch (type) {
    case ftFloat:
    case ftDateTime:
      return Storage::Float;
    case ftWideString:
    case ftUnknown:
      return Storage::Text;
    default:
      return Storage::Int;
  }
}

int64_t CurrencyRawFromDouble(double value) {
  // Most stored amounts have at most four decimals: take those without the slow path.
  const double scaled = value * static_cast<double>(Currency::Scale);
  // 9.0e15 is just under 2^53, below which every integer is exact in a double. A product within
  // 1e-6 of a whole number is taken as that number; anything else goes through
  // Currency::FromDouble.
  if (std::fabs(scaled) < 9.0e15) {
    const double rounded = std::nearbyint(scaled);
    if (std::fabs(scaled - rounded) < 1e-6) return static_cast<int64_t>(rounded);
  }
  return Currency::FromDouble(value).Raw();
}

namespace {

bool IsIntKind(TFieldType t) {
  return t == ftAutoInc || t == ftInteger || t == ftBoolean;
}

// The number a value stands for; false for text that is none.
bool AsDouble(const Value& v, TFieldType from, double& out) {
  if (IsIntKind(from)) {
    out = static_cast<double>(v.i);
  } else if (from == ftBCD) {
    out = static_cast<double>(v.i) / static_cast<double>(Currency::Scale);
  } else if (from == ftFloat || from == ftDateTime) {
    out = v.f;
  } else {
    // Text is trimmed before parsing, so " 12.5 " reads as 12.5; text that does not parse returns
    // false.
    bool ok = false;
    out = v.s.trimmed().toDouble(&ok);
    return ok;
  }
  return true;
}

}  // namespace

// Yes/no targets get -1 for any nonzero source and 0 for zero. Currency to integer truncates
// toward zero by integer division, so the raw amount of -2.7 gives -2. Text that is no number, and
// any non-finite number, become null.
Value ConvertValue(const Value& value, TFieldType from, TFieldType to) {
  if (value.isNull || from == to) return value;
  if (IsIntKind(from) && IsIntKind(to)) {
    if (to == ftBoolean) return Value::Int(value.i != 0 ? -1 : 0);
    return value;
  }
  if (to == ftWideString || to == ftUnknown) {
    if (IsIntKind(from)) return Value::Text(QString::number(value.i));
    // Currency becomes text through a double, with up to 19 significant digits.
    if (from == ftBCD) return Value::Text(QString::number(Currency::FromRaw(value.i).ToDouble(), 'g', 19));
    if (from == ftFloat || from == ftDateTime) return Value::Text(QString::number(value.f, 'g', 15));
    return Value::Text(value.s);
  }
  if (from == ftBCD && IsIntKind(to)) {
    const int64_t units = value.i / Currency::Scale;
    return to == ftBoolean ? Value::Int(value.i != 0 ? -1 : 0) : Value::Int(units);
  }
  if (IsIntKind(from) && to == ftBCD) return Value::Int(value.i * Currency::Scale);
  double number = 0;
  if (!AsDouble(value, from, number) || !std::isfinite(number)) return Value::Null();
  switch (to) {
    case ftBCD:
      return Value::Int(CurrencyRawFromDouble(number));
    case ftFloat:
    case ftDateTime:
      return Value::Float(number);
    case ftBoolean:
      return Value::Int(number != 0 ? -1 : 0);
    default:
      // nearbyint, under the default rounding mode, takes halves to the even neighbour: 2.5
      // becomes 2 and 3.5 becomes 4.
      return Value::Int(static_cast<int64_t>(std::nearbyint(number)));
  }
}

bool Value::SameAs(const Value& other, Storage storage) const {
  // A null equals only another null. Floats compare with ==, so a NaN never matches itself.
  if (isNull || other.isNull) return isNull == other.isNull;
  switch (storage) {
    case Storage::Int:
      return i == other.i;
    case Storage::Float:
      return f == other.f;
    case Storage::Text:
      return s == other.s;
  }
  return false;
}

void RowStore::Unmapper::operator()(char* block) const {
#if defined(__unix__)
  // bytes is the length NewBlock kept after trimming, so the unmap covers exactly that span.
  munmap(block, bytes);
#else
  delete[] block;
#endif
}

RowStore::BlockPtr RowStore::NewBlock(size_t bytes, bool huge) {
  // Rounded up to a whole number of kBlockBytes.
  const size_t length = (bytes + kBlockBytes - 1) / kBlockBytes * kBlockBytes;
#if defined(__unix__)
  // Map one block more than needed and cut it down to an aligned span.
  void* mapped =
      mmap(nullptr, length + kBlockBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (mapped == MAP_FAILED) throw std::bad_alloc();
  const uintptr_t start = reinterpret_cast<uintptr_t>(mapped);
  // The mask assumes kBlockBytes is a power of two. The spare block guarantees an aligned start
  // with length bytes after it; the head before that start and the tail after the span are
  // unmapped. When start is already aligned, only the tail goes, one whole block.
  const uintptr_t aligned = (start + kBlockBytes - 1) & ~(uintptr_t(kBlockBytes) - 1);
  if (aligned > start) munmap(mapped, aligned - start);
  const uintptr_t end = start + length + kBlockBytes;
  if (end > aligned + length) munmap(reinterpret_cast<void*>(aligned + length), end - aligned - length);
  // Huge pages are only advised. The first cell block and the first small text block are created
  // without the advice, and long-text blocks never get it, so a store holding little claims no
  // huge page.
  if (huge) madvise(reinterpret_cast<void*>(aligned), length, MADV_HUGEPAGE);
  return BlockPtr(reinterpret_cast<char*>(aligned), Unmapper{length});
#else
  (void)huge;
  // This branch gives no alignment beyond what new[] gives.
  return BlockPtr(new char[length], Unmapper{length});
#endif
}

void RowStore::Reset(std::vector<Storage> columns) {
  // Integer columns start narrow and widen one by one as wider values arrive; Clear leaves no
  // rows, so Layout copies nothing here.
  Clear();
  storage_ = std::move(columns);
  std::vector<bool> narrow(storage_.size());
  for (size_t c = 0; c < storage_.size(); ++c) narrow[c] = storage_[c] == Storage::Int;
  Layout(std::move(narrow));
}

void RowStore::Layout(std::vector<bool> narrow) {
  std::vector<size_t> offset(narrow.size());
  size_t rowBytes = 0;
  for (size_t c = 0; c < narrow.size(); ++c) {
    offset[c] = rowBytes;
    rowBytes += narrow[c] ? sizeof(int32_t) : sizeof(uint64_t);
  }
  // At least one byte, so a store without columns still lays out.
  rowBytes = std::max<size_t>(rowBytes, 1);
  // Rows per block: a power of two whose cells fill whole 2 MB spans best, since a huge
  // page is resident whole however little of it the cells use.
  int rowShift = 0;
  double leastWaste = 1;
  for (int shift = 0; shift <= 18 && (size_t(1) << shift) * rowBytes <= kMaxCellBlockBytes; ++shift) {
    const size_t bytes = (size_t(1) << shift) * rowBytes;
    const size_t spans = (bytes + kBlockBytes - 1) / kBlockBytes * kBlockBytes;
    const double waste = static_cast<double>(spans - bytes) / static_cast<double>(spans);
    // Waste is the unused share of the whole spans the block rounds up to. A larger shift wins
    // only by a margin of 0.01, so among near-equal choices the fewer rows per block is kept.
    if (waste < leastWaste - 0.01) {
      leastWaste = waste;
      rowShift = shift;
    }
  }

  // The rows held, if any, copied cell by cell into blocks of the new shape.
  RowStore moved;
  moved.storage_ = storage_;
  moved.narrow_ = std::move(narrow);
  moved.offset_ = std::move(offset);
  moved.rowBytes_ = rowBytes;
  moved.rowShift_ = rowShift;
  moved.rowMask_ = (size_t(1) << rowShift) - 1;
  moved.cellBlockBytes_ = (size_t(1) << rowShift) * rowBytes;
  // Rows go into a separate store, so the old blocks stay readable until every cell has moved; new
  // block boundaries follow the new row mask.
  for (int row = 0; row < rows_; ++row) {
    if ((static_cast<size_t>(row) & moved.rowMask_) == 0)
      moved.cells_.push_back(NewBlock(moved.cellBlockBytes_, !moved.cells_.empty()));
    for (size_t c = 0; c < storage_.size(); ++c) {
      // A narrow cell widens with its sign; a cell that narrows is rewritten by its caller.
      const int column = static_cast<int>(c);
      uint64_t word;
      if (narrow_[c]) {
        int32_t value;
        std::memcpy(&value, At(row, column), sizeof value);
        // Sign extension: -1 stored in 4 bytes widens with all 64 bits set.
        word = static_cast<uint64_t>(static_cast<int64_t>(value));
      } else {
        word = Word(row, column);
      }
      if (moved.narrow_[c]) {
        const int32_t value = static_cast<int32_t>(word);
        std::memcpy(moved.At(row, column), &value, sizeof value);
      } else {
        moved.SetWord(row, column, word);
      }
    }
  }
  // Move-assigning cells_ releases the old blocks.
  cells_ = std::move(moved.cells_);
  narrow_ = std::move(moved.narrow_);
  offset_ = std::move(moved.offset_);
  rowBytes_ = rowBytes;
  rowShift_ = rowShift;
  rowMask_ = moved.rowMask_;
  cellBlockBytes_ = moved.cellBlockBytes_;
}

void RowStore::Clear() {
  // The swaps and shrink_to_fit return memory instead of keeping capacity. Layout values such as
  // rowMask_ stay until the next Reset lays out again.
  storage_.clear();
  narrow_.clear();
  offset_.clear();
  cells_.clear();
  cells_.shrink_to_fit();
  std::vector<uint64_t>().swap(present_);
  texts_.clear();
  texts_.shrink_to_fit();
  currentText_ = kNoBlock;
  textUsed_ = 0;
  textBytes_ = 0;
  std::vector<std::vector<uint64_t>>().swap(recent_);
  rows_ = 0;
}

int RowStore::AppendRow() {
  // A new cell block is needed whenever the row index is a multiple of the rows per block.
  if ((static_cast<size_t>(rows_) & rowMask_) == 0)
    cells_.push_back(NewBlock(cellBlockBytes_, !cells_.empty()));
  // One presence bit per cell. Growing to 1.5 times the words needed keeps appends amortized, and
  // new words are zero, so every cell of a new row starts null: with 3 columns, row 21 needs
  // (22*3+63)/64 = 2 words and the vector grows to 3.
  const size_t words = (static_cast<size_t>(rows_ + 1) * storage_.size() + 63) / 64;
  if (present_.size() < words) present_.resize(words + words / 2, 0);
  return rows_++;
}

void RowStore::Shrink() {
  // Trims the bitmap to exactly the words the rows held need.
  const size_t words = (static_cast<size_t>(rows_) * storage_.size() + 63) / 64;
  present_.resize(words);
  present_.shrink_to_fit();
  // The sharing table serves a load; rows added later build a small one again.
  std::vector<std::vector<uint64_t>>().swap(recent_);
}

double RowStore::Float(int row, int column) const {
  double value;
  // memcpy, because an 8-byte cell placed after narrow cells may sit at an offset that is only a
  // multiple of 4.
  std::memcpy(&value, At(row, column), sizeof value);
  return value;
}

void RowStore::SetIntCell(int row, int column, int64_t value) {
  if (narrow_[static_cast<size_t>(column)]) {
    const int32_t narrow = static_cast<int32_t>(value);
    std::memcpy(At(row, column), &narrow, sizeof narrow);
  } else {
    std::memcpy(At(row, column), &value, sizeof value);
  }
}

void RowStore::SetInt(int row, int column, int64_t value) {
  // A value outside the int32 range, such as 3000000000, widens the whole column once, copying
  // every row through Layout; the column never narrows again.
  if (narrow_[static_cast<size_t>(column)] &&
      (value < std::numeric_limits<int32_t>::min() || value > std::numeric_limits<int32_t>::max())) {
    std::vector<bool> narrow = narrow_;
    narrow[static_cast<size_t>(column)] = false;  // once, for good: the column's cells widen
    Layout(std::move(narrow));
  }
  SetIntCell(row, column, value);
  MarkPresent(row, column);
}

std::string_view RowStore::Utf8(int row, int column) const {
  return TextOf(Word(row, column));
}

std::string_view RowStore::TextOf(uint64_t cell) const {
  // Length 0 is the empty text, which SetUtf8 stores as cell 0, so no block is touched.
  const uint64_t length = cell & kLengthMask;
  if (length == 0) return {};
  // The top 23 bits pick the block; below them lie 21 bits of offset and 20 of length.
  const char* block = texts_[cell >> (kOffsetBits + kLengthBits)].get();
  if (length == kLongText) {
    uint64_t longLength;
    std::memcpy(&longLength, block, sizeof longLength);
    return std::string_view(block + sizeof longLength, longLength);
  }
  // A cell for block 2, offset 100 and length 5 is (2 << 41) | (100 << 20) | 5.
  return std::string_view(block + ((cell >> kLengthBits) & kOffsetMask), length);
}

QString RowStore::Text(int row, int column) const {
  const std::string_view utf8 = Utf8(row, column);
  return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

Value RowStore::Get(int row, int column) const {
  // The presence bit decides null before the cell is read, so a null cell's bytes are never
  // interpreted.
  if (IsNull(row, column)) return Value::Null();
  switch (ColumnStorage(column)) {
    case Storage::Int:
      return Value::Int(Int(row, column));
    case Storage::Float:
      return Value::Float(Float(row, column));
    case Storage::Text:
      return Value::Text(Text(row, column));
  }
  return Value::Null();
}

void RowStore::SetNull(int row, int column) {
  const size_t bit = Index(row, column);
  // Only the presence bit is cleared; the cell bytes, and any text they point at, stay.
  present_[bit >> 6] &= ~(uint64_t(1) << (bit & 63));
}

void RowStore::SetFloat(int row, int column, double value) {
  std::memcpy(At(row, column), &value, sizeof value);
  MarkPresent(row, column);
}

char* RowStore::AllocateText(size_t bytes, uint64_t& block, uint64_t& offset) {
  if (bytes >= kLongText) {  // a block of its own, led by the length
    texts_.push_back(NewBlock(bytes + sizeof(uint64_t), false));
    const uint64_t length = bytes;
    std::memcpy(texts_.back().get(), &length, sizeof length);
    block = texts_.size() - 1;
    offset = 0;
    return texts_.back().get() + sizeof(uint64_t);
  }
  // Texts are bump-allocated. When one does not fit, a fresh block starts and the rest of the old
  // one stays unused, which keeps every offset below kBlockBytes.
  if (currentText_ == kNoBlock || textUsed_ + bytes > kBlockBytes) {
    texts_.push_back(NewBlock(kBlockBytes, currentText_ != kNoBlock));
    currentText_ = texts_.size() - 1;
    textUsed_ = 0;
  }
  block = currentText_;
  offset = textUsed_;
  textUsed_ += bytes;
  return texts_[currentText_].get() + offset;
}

uint64_t RowStore::TextCell(int column, std::string_view utf8) {
  uint64_t* set = nullptr;  // two slots, the newer first
  if (utf8.size() <= kShareableBytes) {
    if (recent_.size() < storage_.size()) recent_.resize(storage_.size());
    std::vector<uint64_t>& recent = recent_[static_cast<size_t>(column)];
    // About one slot per 8 rows, rounded up to a power of two and clamped: 100000 rows gives
    // 12500, rounded up to 16384.
    const size_t wanted =
        std::clamp<size_t>(std::bit_ceil(static_cast<size_t>(rows_) / 8), kMinRecent, kMaxRecent);
    // Growing wipes every slot, so sharing starts over after each growth.
    if (recent.size() < wanted) recent.assign(wanted, 0);  // 0 is no text cell: its length is 0
    // Shifting the hash left by one makes the index even, so set[0] and set[1] are an adjacent
    // pair inside the table; the mask works because the size is a power of two.
    set = &recent[(std::hash<std::string_view>{}(utf8) << 1) & (recent.size() - 1)];
    for (int way = 0; way < 2; ++way)
      if (set[way] != 0 && TextOf(set[way]) == utf8) return set[way];
  }
  uint64_t block = 0, offset = 0;
  char* at = AllocateText(utf8.size(), block, offset);
  std::memcpy(at, utf8.data(), utf8.size());
  // Counts only bytes actually written, not shared hits.
  textBytes_ += utf8.size();
  const uint64_t length = utf8.size() >= kLengthMask ? kLongText : utf8.size();
  const uint64_t cell = (block << (kOffsetBits + kLengthBits)) | (offset << kLengthBits) | length;
  if (set != nullptr) {
    // The new cell goes first and the older member of the pair is dropped.
    set[1] = set[0];
    set[0] = cell;
  }
  return cell;
}

void RowStore::SetUtf8(int row, int column, std::string_view utf8) {
  if (utf8.size() > (size_t(1) << 31))
    throw EDatabaseError(
        QStringLiteral("Texto grande demais para o conjunto de dados (%1 bytes).").arg(utf8.size()));
  // An empty text gets cell 0 but is still marked present, so it stays distinct from null.
  SetWord(row, column, utf8.empty() ? 0 : TextCell(column, utf8));
  MarkPresent(row, column);
}

void RowStore::SetText(int row, int column, const QString& text) {
  const QByteArray utf8 = text.toUtf8();
  SetUtf8(row, column, std::string_view(utf8.constData(), static_cast<size_t>(utf8.size())));
}

void RowStore::Set(int row, int column, const Value& value) {
  if (value.isNull) return SetNull(row, column);
  switch (ColumnStorage(column)) {
    case Storage::Int:
      return SetInt(row, column, value.i);
    case Storage::Float:
      return SetFloat(row, column, value.f);
    case Storage::Text:
      return SetText(row, column, value.s);
  }
}

// Converted values are gathered first, because Layout then rewrites the column's cells in the new
// width. Set overwrites each one under the new storage, and a null result clears the presence bit.
void RowStore::Retype(int column, Storage to, const std::function<Value(const Value&)>& convert) {
  std::vector<Value> values;
  values.reserve(static_cast<size_t>(rows_));
  for (int row = 0; row < rows_; ++row) values.push_back(convert(Get(row, column)));
  std::vector<bool> narrow = narrow_;
  narrow[static_cast<size_t>(column)] = to == Storage::Int;
  storage_[static_cast<size_t>(column)] = to;
  // Cells of the old kind, copied as they are, and overwritten below.
  Layout(std::move(narrow));
  for (int row = 0; row < rows_; ++row) Set(row, column, values[static_cast<size_t>(row)]);
}

size_t RowStore::MemoryBytes() const {
  // Block sizes come from each deleter's recorded length, so they count whole spans rather than
  // bytes in use.
  size_t bytes = cells_.capacity() * sizeof(BlockPtr) + present_.capacity() * sizeof(uint64_t);
  for (const BlockPtr& block : cells_) bytes += block.get_deleter().bytes;
  for (const BlockPtr& block : texts_) bytes += block.get_deleter().bytes;
  for (const std::vector<uint64_t>& recent : recent_) bytes += recent.capacity() * sizeof(uint64_t);
  return bytes + texts_.capacity() * sizeof(BlockPtr);
}

}  // namespace db
