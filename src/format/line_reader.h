// Lines of a file's contents, one at a time, with their numbers: what every
// reader of the data files walks.
#pragma once

#include <cstddef>
#include <cstring>
#include <string_view>

namespace tavrin {

class LineReader {
 public:
  explicit LineReader(std::string_view text) : text_(text) {}

  // A line ends at LF; a CR just before it belongs to the line end.
  bool Next(std::string_view& line) {
    if (pos_ >= text_.size()) return false;
    const char* begin = text_.data() + pos_;
    const size_t left = text_.size() - pos_;
    const void* lf = std::memchr(begin, '\n', left);
    size_t end = lf ? static_cast<size_t>(static_cast<const char*>(lf) - begin) : left;
    pos_ += lf ? end + 1 : end;
    if (end > 0 && begin[end - 1] == '\r') --end;
    line = std::string_view(begin, end);
    ++number_;
    return true;
  }

  int number() const { return number_; }  // of the last line given
  size_t offset() const { return pos_; }  // where the next line begins

 private:
  std::string_view text_;
  size_t pos_ = 0;
  int number_ = 0;
};

}  // namespace tavrin
