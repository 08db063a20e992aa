#include "DocumentReader.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "Declaration.h"
#include "EncodingChoice.h"
#include "MessageText.h"

namespace kal::definition::xml::details {

namespace {

// The parser waits for at least this much more text before it tries again, so that small
// pieces of input are parsed in blocks; and parsed text is let go of in pieces at least
// this large, so that moving what is kept costs little.
constexpr std::size_t kParseBlock = 256 * 1024;

// True when what `bytes` are encoded in is still untold: they could grow into a
// byte-order mark, or a NUL could be the first half of a UTF-16 '<' without one (refused
// as an encoding) as well as a NUL of UTF-8 (refused as not well-formed).
bool boEncodingUntold(std::string_view bytes) {
  const auto boPrefixOf = [bytes](std::string_view mark) {
    return bytes.size() < mark.size() && mark.starts_with(bytes);
  };
  return !bytes.empty() && (boPrefixOf("\xEF\xBB\xBF") || boPrefixOf("\xFF\xFE") ||
                            boPrefixOf("\xFE\xFF") || boPrefixOf(std::string_view("\0<", 2)));
}

}  // namespace

// Grows by the larger of what is asked and what it holds, so that a long piece costs at
// most twice its size and linear time; and by at least half of what is asked beyond what
// it had, so that a buffer emptied and refilled a block at a time settles at one size.
char* GrowingBuffer::pRoomGet(std::size_t count) {
  if (m_capacity - m_size < count) {
    const std::size_t capacity = std::max(m_size + std::max(count, m_size), m_capacity + count / 2);
    std::unique_ptr<char[]> pBytes(new char[capacity]);
    if (m_size != 0) {
      std::memcpy(pBytes.get(), m_pBytes.get(), m_size);
    }
    m_pBytes = std::move(pBytes);
    m_capacity = capacity;
  }
  return m_pBytes.get() + m_size;
}

void GrowingBuffer::vAppend(std::string_view bytes) {
  if (!bytes.empty()) {
    std::memcpy(pRoomGet(bytes.size()), bytes.data(), bytes.size());
    m_size += bytes.size();
  }
}

void GrowingBuffer::vFrontDrop(std::size_t count) {
  if (count != 0 && count != m_size) {
    std::memmove(m_pBytes.get(), m_pBytes.get() + count, m_size - count);
  }
  m_size -= count;
}

std::span<char> DocumentReader::roomGet(std::size_t count) {
  const bool boDirect = m_decoding == Decoding::kUtf8 || m_decoding == Decoding::kUsAscii;
  if (!boDirect) {
    return {m_raw.pRoomGet(count), count};
  }
  char* const pRoom = m_text.pRoomGet(count);
  m_view = m_text.viewGet().substr(0, m_view.size());  // the text may have moved
  return {pRoom, count};
}

// Of `count` bytes more of input, those within the limit.
std::size_t DocumentReader::limitedCount(std::size_t count) {
  const std::size_t left = m_options.m_inputBytesMax - m_inputTaken;
  if (count > left) {
    m_boInputCut = true;
    count = left;
  }
  m_inputTaken += count;
  return count;
}

bool DocumentReader::boAdded(std::size_t count) {
  if (m_boRefused) {
    return false;
  }
  count = limitedCount(count);
  try {
    switch (m_decoding) {
      case Decoding::kUtf8:
      case Decoding::kUsAscii: {
        m_text.vGrown(count);
        if (!m_fault) {
          const std::size_t from = m_view.size();
          m_view = m_text.viewGet();
          if (m_decoding == Decoding::kUsAscii) {
            vAsciiCheck(from);
          }
        }
        break;
      }
      case Decoding::kUndecided:
        m_raw.vGrown(count);
        if (m_raw.sizeGet() < 3 && !m_boInputCut) {
          return true;  // not enough to tell the byte-order mark yet
        }
        vMarkDecide(m_raw.viewGet(), false);
        break;
      case Decoding::kLatin1:
      case Decoding::kUtf16Le:
      case Decoding::kUtf16Be:
        m_raw.vGrown(count);
        vRawDecode();
        break;
    }
    // A fault of the decoding, or the input's limit, is met at once: nothing after it can
    // make the text go on.
    if (m_fault || m_boInputCut || m_view.size() >= m_parseAt) {
      vAdvance(false);
    }
  } catch (const ParseError& error) {
    return boRefuse(error);
  }
  return true;
}

bool DocumentReader::boEnd() {
  if (m_boRefused) {
    return false;
  }
  try {
    if (m_decoding == Decoding::kUndecided) {
      vMarkDecide(m_raw.viewGet(), false);
    }
    vRestParse();
  } catch (const ParseError& error) {
    return boRefuse(error);
  }
  m_result = ReadResult();
  return true;
}

bool DocumentReader::boWholeRead(std::string_view input) {
  input = input.substr(0, limitedCount(input.size()));
  try {
    vMarkDecide(input, true);
    vRestParse();
  } catch (const ParseError& error) {
    return boRefuse(error);
  }
  m_result = ReadResult();
  return true;
}

// Decodes and parses whatever is left once no more input will come.
void DocumentReader::vRestParse() {
  if (m_decoding == Decoding::kUtf16Le || m_decoding == Decoding::kUtf16Be) {
    vUtf16Decode(!m_boInputCut);  // a unit cut off at the limit is no fault of the input
  }
  vAdvance(true);
}

// Finds the encoding the byte-order mark fixes, and starts the text with `bytes`.
void DocumentReader::vMarkDecide(std::string_view bytes, bool boInPlace) {
  if (m_boInputCut && boEncodingUntold(bytes)) {
    throw inputLimitError(0);  // the limit leaves the encoding untold
  }
  m_mark = byteOrderMarkFind(bytes);
  if (m_mark == ByteOrderMark::kUtf16Le || m_mark == ByteOrderMark::kUtf16Be) {
    m_decoding = m_mark == ByteOrderMark::kUtf16Le ? Decoding::kUtf16Le : Decoding::kUtf16Be;
    m_source = TextSource::kUtf16;
    m_dropped = InputPosition(2);
    if (boInPlace) {
      m_raw.vAppend(bytes.substr(2));
    } else {
      m_raw.vFrontDrop(2);
    }
    vUtf16Decode(false);
    return;
  }
  if (bytes.starts_with(std::string_view("\0<", 2)) ||
      bytes.starts_with(std::string_view("<\0", 2))) {
    throw ParseError("UTF-16 input needs a byte-order mark", 0, ReadStatus::kUnsupportedEncoding);
  }
  m_decoding = Decoding::kUtf8;
  m_start = byteOrderMarkLength(m_mark);
  m_dropped = InputPosition(m_start);
  m_uncounted = m_start;
  if (boInPlace) {
    m_view = bytes;
  } else {
    m_text = std::exchange(m_raw, GrowingBuffer());  // the bytes are the text
    m_view = m_text.viewGet();
  }
}

// Decodes what the raw buffer holds into the text.
void DocumentReader::vRawDecode() {
  if (m_decoding == Decoding::kLatin1) {
    std::string decoded;
    vLatin1Transcode(m_raw.viewGet(), decoded);
    m_raw.vCut(0);
    m_text.vAppend(decoded);
    m_view = m_text.viewGet();
  } else {
    vUtf16Decode(false);
  }
}

void DocumentReader::vUtf16Decode(bool boFinal) {
  if (m_fault) {
    return;
  }
  std::string decoded;
  const Utf16Transcoded transcoded =
      utf16Transcode(m_raw.viewGet(), m_decoding == Decoding::kUtf16Be, boFinal, decoded);
  m_raw.vFrontDrop(transcoded.m_taken);
  m_text.vAppend(decoded);
  m_view = m_text.viewGet();
  if (transcoded.m_sFault != nullptr) {
    m_fault.emplace(transcoded.m_sFault, m_view.size());
  }
}

// Holds the text to the declared encoding once the declaration has been read.
void DocumentReader::vEncodingApply(std::string_view sDeclared, std::size_t declaredAt,
                                    std::size_t bodyStart) {
  switch (encodingChoose(m_mark, sDeclared, declaredAt)) {
    case TextEncoding::kLatin1: {
      std::string decoded;
      vLatin1Transcode(m_view.substr(bodyStart), decoded);
      const std::string_view declaration = m_view.substr(0, bodyStart);
      GrowingBuffer text;
      text.vAppend(declaration);
      text.vAppend(decoded);
      m_text = std::move(text);
      m_view = m_text.viewGet();
      m_decoding = Decoding::kLatin1;
      m_source = TextSource::kLatin1;
      break;
    }
    case TextEncoding::kUsAscii:
      m_decoding = Decoding::kUsAscii;
      vAsciiCheck(bodyStart);
      break;
    case TextEncoding::kUtf8:
    case TextEncoding::kUtf16:
      break;
  }
}

// Ends the text at its first byte above 0x7F from `from` on, if there is one.
void DocumentReader::vAsciiCheck(std::size_t from) {
  const auto pFound = std::find_if(m_view.begin() + static_cast<std::ptrdiff_t>(from), m_view.end(),
                                   [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
  if (pFound != m_view.end()) {
    const auto at = static_cast<std::size_t>(pFound - m_view.begin());
    m_view = m_view.substr(0, at);
    m_fault.emplace("a byte above 0x7F in a document declared as US-ASCII", at);
  }
}

// Reads the declaration once it is all there, then parses what there is of the body.
void DocumentReader::vAdvance(bool boFinal) {
  // A fault or the limit ends the text early: the parser waits for more there, and then
  // meets it. The declaration may bring a fault to light.
  const auto boEnded = [this, boFinal] { return boFinal && !m_fault && !m_boInputCut; };
  if (!m_parser) {
    Declaration declaration;
    try {
      declaration =
          declarationRead(m_view, m_start, boEnded(), markupBytesAllowed(m_options.m_textBytesMax));
    } catch (const MoreInputNeeded& wait) {
      vWait(m_start, wait.m_runStart);
      return;
    }
    vEncodingApply(declaration.m_sEncoding, declaration.m_encodingOffset, declaration.m_end);
    m_parser.emplace(declaration.m_end, m_options, m_paths);
  }
  if (!m_parser->boParse(m_view, boEnded())) {
    vWait(m_parser->resumeOffsetGet(), m_parser->runStartGet());
    vParsedDrop(m_parser->resumeOffsetGet());
  }
}

// The position in the input of `offset` of the text kept.
InputPosition DocumentReader::positionAt(std::size_t offset) const {
  return positionFrom(m_dropped, m_uncounted, offset);
}

// The position of `offset`, from the `position` of the offset `from` before it.
InputPosition DocumentReader::positionFrom(InputPosition position, std::size_t from,
                                           std::size_t offset) const {
  for (const RunCut& cut : m_cuts) {
    if (cut.m_at > offset) {
      break;
    }
    if (cut.m_at >= from) {
      position = cut.m_position;
      from = cut.m_at;
    }
  }
  if (offset > from) {
    position.vAdvance(m_view.substr(from, offset - from), m_source);
  }
  return position;
}

// Lets go of the text before `parsed`, counting its lines and columns.
void DocumentReader::vParsedDrop(std::size_t parsed) {
  if (parsed < kParseBlock) {
    return;
  }
  // The parser counted the lines of what it read in the canonical form: that stretch is
  // passed over, unless a run was cut inside it (the text there is not all of the input).
  const CountedLines& lines = m_parser->countedLinesGet();
  const bool boCounted = lines.m_from != lines.m_to &&
                         std::none_of(m_cuts.begin(), m_cuts.end(), [&lines](const RunCut& cut) {
                           return cut.m_at > lines.m_from && cut.m_at <= lines.m_to;
                         });
  if (boCounted) {
    InputPosition position = positionAt(lines.m_from);
    position.vLinesPass(m_view.substr(lines.m_from, lines.m_to - lines.m_from), lines.m_lines,
                        m_source);
    m_dropped = positionFrom(position, lines.m_to, parsed);
  } else {
    m_dropped = positionAt(parsed);
  }
  m_uncounted = 0;
  std::erase_if(m_cuts, [parsed](const RunCut& cut) { return cut.m_at <= parsed; });
  for (RunCut& cut : m_cuts) {
    cut.m_at -= parsed;
  }
  const std::size_t kept = m_view.size() - parsed;
  m_text.vFrontDrop(parsed);
  m_view = m_text.viewGet().substr(0, kept);
  m_parser->vTextDropped(parsed);
  m_parseAt -= parsed;
}

// The text read so far ends in the middle of a piece of markup that starts at `resume`,
// perhaps in a run from `runStart` on.
void DocumentReader::vWait(std::size_t resume, std::size_t runStart) {
  if (m_fault) {
    throw *m_fault;
  }
  if (m_boInputCut) {
    throw inputLimitError(m_view.size());
  }
  if (runStart != MoreInputNeeded::kNoRun) {
    vRunCut(runStart);
  }
  m_parseAt = std::max(m_view.size() + kParseBlock, resume + 2 * (m_view.size() - resume));
}

// Lets go of the run at the end of the text but its first byte, which the piece of markup
// reads just as it would the whole run.
void DocumentReader::vRunCut(std::size_t runStart) {
  const std::size_t at = runStart + 1;
  if (at >= m_view.size()) {
    return;
  }
  InputPosition position = positionAt(at);
  position.vAdvance(m_view.substr(at), m_source);
  if (!m_cuts.empty() && m_cuts.back().m_at == at) {
    m_cuts.back().m_position = position;
  } else {
    m_cuts.push_back({at, position});
  }
  m_text.vCut(at);
  m_view = m_text.viewGet();
}

ParseError DocumentReader::inputLimitError(std::size_t offset) const {
  return ParseError(
      "the input is longer than the limit of " + sCounted(m_options.m_inputBytesMax, "byte"),
      offset, ReadStatus::kInputLimit);
}

bool DocumentReader::boRefuse(const ParseError& error) {
  m_boRefused = true;
  m_result = ReadResult();
  positionAt(std::min(error.offsetGet(), m_view.size())).vResultSet(m_result);
  m_result.m_status = error.statusGet();
  m_result.m_sMessage = error.sMessageGet();
  return false;
}

}  // namespace kal::definition::xml::details
