#include "DocumentWriter.h"

#include <algorithm>
#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "Utf8.h"
#include "kal/definition/xml/Base64.h"

namespace kal::definition::xml::details {

namespace {

using definition::details::NodeAccess;

// Indentation stops growing below this many levels: a document nested 100,000 deep
// would otherwise be mostly spaces (quadratic in its depth).
constexpr std::size_t kIndentLevels = 32;
constexpr std::string_view kIndent =
    "                                                                ";
static_assert(kIndent.size() == 2 * kIndentLevels);

// The reference an attribute value needs for a byte, or an empty view when the byte
// stands for itself. TAB, LF and CR are references so attribute-value normalisation
// leaves them as they are.
constexpr std::string_view escapeGet(unsigned char c) {
  switch (c) {
    case '&':
      return "&amp;";
    case '<':
      return "&lt;";
    case '>':
      return "&gt;";
    case '"':
      return "&quot;";
    case '\t':
      return "&#9;";
    case '\n':
      return "&#10;";
    case '\r':
      return "&#13;";
    default:
      return {};
  }
}

constexpr std::array<bool, 256> kEscapedBytes = [] {
  std::array<bool, 256> escaped{};
  for (int c = 0; c < 256; ++c) {
    escaped[c] = !escapeGet(static_cast<unsigned char>(c)).empty();
  }
  return escaped;
}();

class DocumentWriter {
 public:
  explicit DocumentWriter(OutputSink& sink) : m_sink(sink) { m_buffer.reserve(kCapacity); }

  bool boDocumentWrite(Node& root) {
    vAppend("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<definition format=\"1\"");
    vItemAppend(root.item());
    Node::Children& children = NodeAccess::children(root);
    if (children.empty()) {
      vAppend("/>\n");
      return boFlushed();
    }
    vAppend(">\n");
    struct Level {
      Node::Children::iterator m_position;
      Node::Children::iterator m_end;
    };
    std::vector<Level> levels{{children.begin(), children.end()}};
    while (!levels.empty() && !m_boFailed) {
      Level& level = levels.back();
      if (level.m_position == level.m_end) {
        levels.pop_back();
        vIndentAppend(levels.size());
        vAppend(levels.empty() ? "</definition>\n" : "</node>\n");
        continue;
      }
      auto& [sKey, child] = *level.m_position++;
      vIndentAppend(levels.size());
      vAppend("<node");
      if (sKey != child.item().sIdGet()) {
        vTextAppend("key", sKey);
      }
      vItemAppend(child.item());
      Node::Children& grandchildren = NodeAccess::children(child);
      if (grandchildren.empty()) {
        vAppend("/>\n");
      } else {
        vAppend(">\n");
        levels.push_back({grandchildren.begin(), grandchildren.end()});
      }
    }
    return boFlushed();
  }

 private:
  static constexpr std::size_t kCapacity = 64 * 1024;

  void vItemAppend(const Item& item) {
    vTextAppend("id", item.sIdGet());
    vTextAppend("name", item.sNameGet());
    vTextAppend("description", item.sDescriptionGet());
  }

  void vIndentAppend(std::size_t depth) {
    vAppend(kIndent.substr(0, 2 * std::min(depth, kIndentLevels)));
  }

  // ` name="text"`, or ` name-base64="…"` for a text XML cannot carry.
  void vTextAppend(std::string_view sName, std::string_view text) {
    vAppend(" ");
    vAppend(sName);
    if (boXmlText(text)) {
      vAppend("=\"");
      vEscapedAppend(text);
    } else {
      vAppend("-base64=\"");
      // In pieces of whole three-byte groups, so the buffer stays bounded.
      constexpr std::size_t kPiece = 3 * 4096;
      for (std::size_t start = 0; start < text.size(); start += kPiece) {
        vBase64Append(m_buffer, text.substr(start, kPiece));
        if (m_buffer.size() >= kCapacity) {
          vFlush();
        }
      }
    }
    vAppend("\"");
  }

  // Copies runs of bytes that stand for themselves at once, with a reference between.
  void vEscapedAppend(std::string_view text) {
    std::size_t run = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
      const auto c = static_cast<unsigned char>(text[i]);
      if (kEscapedBytes[c]) {
        vAppend(text.substr(run, i - run));
        vAppend(escapeGet(c));
        run = i + 1;
      }
    }
    vAppend(text.substr(run));
  }

  void vAppend(std::string_view bytes) {
    if (m_buffer.size() + bytes.size() > kCapacity) {
      vFlush();
      if (bytes.size() >= kCapacity) {
        m_boFailed = m_boFailed || !m_sink.boWrite(bytes.data(), bytes.size());
        return;
      }
    }
    m_buffer.append(bytes);
  }

  void vFlush() {
    if (!m_buffer.empty()) {
      m_boFailed = m_boFailed || !m_sink.boWrite(m_buffer.data(), m_buffer.size());
      m_buffer.clear();
    }
  }

  bool boFlushed() {
    vFlush();
    return !m_boFailed;
  }

  OutputSink& m_sink;
  std::string m_buffer;
  bool m_boFailed = false;
};

}  // namespace

bool boDocumentWrite(Node& root, OutputSink& sink) {
  return DocumentWriter(sink).boDocumentWrite(root);
}

}  // namespace kal::definition::xml::details
