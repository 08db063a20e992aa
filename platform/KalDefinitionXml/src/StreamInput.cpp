#include "StreamInput.h"

#include <algorithm>

#include "DocumentEndScanner.h"

namespace kal::definition::xml::details {

void vDocumentGather(std::streambuf& buffer, std::string& bytes) {
  using Traits = std::streambuf::traits_type;
  // At most this much is taken at once, which bounds what has to be given back.
  constexpr std::streamsize kPiece = 64 * 1024;
  DocumentEndScanner scanner;
  for (;;) {
    std::streamsize available = buffer.in_avail();
    if (available <= 0) {
      if (available < 0 || Traits::eq_int_type(buffer.sgetc(), Traits::eof())) {
        return;
      }
      // A buffer without a get area hands out one character at a time.
      available = std::max<std::streamsize>(buffer.in_avail(), 1);
    }
    const std::size_t start = bytes.size();
    bytes.resize(start + static_cast<std::size_t>(std::min(available, kPiece)));
    const std::streamsize received =
        buffer.sgetn(bytes.data() + start, std::min(available, kPiece));
    bytes.resize(start + static_cast<std::size_t>(received));
    if (received == 0) {
      return;
    }
    const std::optional<std::size_t> end = scanner.endFind(bytes);
    if (end) {
      for (std::size_t excess = bytes.size() - *end; excess != 0; --excess) {
        if (Traits::eq_int_type(buffer.sungetc(), Traits::eof())) {
          break;
        }
      }
      bytes.resize(*end);
      return;
    }
  }
}

}  // namespace kal::definition::xml::details
