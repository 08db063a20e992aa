#include "ReferenceLoader.h"

#include <expat.h>
#include <libxml/parser.h>

#include <cstring>
#include <map>
#include <optional>
#include <regex>
#include <string>
#include <vector>

namespace kal::definition::test {

namespace {

std::optional<std::string> base64Decode(const std::string& encoded) {
  static const std::string kAlphabet =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  static const std::regex kCanonical(
      "([A-Za-z0-9+/]{4})*([A-Za-z0-9+/][AQgw]==|[A-Za-z0-9+/]{2}[AEIMQUYcgkosw048]=)?");
  if (!std::regex_match(encoded, kCanonical)) {
    return std::nullopt;
  }
  std::string bytes;
  unsigned bits = 0;
  int count = 0;
  for (const char c : encoded) {
    if (c == '=') {
      break;
    }
    bits = bits << 6 | static_cast<unsigned>(kAlphabet.find(c));
    count += 6;
    if (count >= 8) {
      count -= 8;
      bytes += static_cast<char>((bits >> count) & 0xFF);
    }
  }
  return bytes;
}

// libexpat 2.5 pairs a high surrogate with whatever unit follows it; XML needs a low
// surrogate there, so the reference checks the pairs itself.
bool boUtf16SurrogatesPaired(std::string_view document) {
  const bool boLittleEndian = document.starts_with("\xFF\xFE");
  if (!boLittleEndian && !document.starts_with("\xFE\xFF")) {
    return true;
  }
  bool boHighPending = false;
  for (std::size_t i = 2; i + 1 < document.size(); i += 2) {
    const auto low = static_cast<unsigned char>(document[boLittleEndian ? i : i + 1]);
    const auto high = static_cast<unsigned char>(document[boLittleEndian ? i + 1 : i]);
    const unsigned unit = high << 8 | low;
    const bool boLowSurrogate = unit >= 0xDC00 && unit <= 0xDFFF;
    if (boHighPending != boLowSurrogate) {
      return false;
    }
    boHighPending = unit >= 0xD800 && unit <= 0xDBFF;
  }
  return !boHighPending;
}

bool boCaseInsensitiveEqual(std::string_view a, std::string_view b) {
  return a.size() == b.size() && strncasecmp(a.data(), b.data(), a.size()) == 0;
}

class ExpatLoader {
 public:
  explicit ExpatLoader(std::string_view document) : m_document(document) {}

  std::unique_ptr<Node> load() {
    // UTF-16 only with a byte-order mark (a format rule), and well-formed.
    if (m_document.starts_with(std::string_view("<\0", 2)) ||
        m_document.starts_with(std::string_view("\0<", 2)) ||
        !boUtf16SurrogatesPaired(m_document)) {
      return nullptr;
    }
    XML_Parser parser = XML_ParserCreate(nullptr);
    m_parser = parser;
    XML_SetUserData(parser, this);
    XML_SetXmlDeclHandler(
        parser, [](void* pUser, const XML_Char* sVersion, const XML_Char* sEncoding, int) {
          static_cast<ExpatLoader*>(pUser)->vDeclarationCheck(sVersion, sEncoding);
        });
    XML_SetStartDoctypeDeclHandler(
        parser, [](void* pUser, const XML_Char*, const XML_Char*, const XML_Char*, int) {
          static_cast<ExpatLoader*>(pUser)->vRefuse();
        });
    XML_SetStartCdataSectionHandler(
        parser, [](void* pUser) { static_cast<ExpatLoader*>(pUser)->vRefuse(); });
    XML_SetCharacterDataHandler(parser, [](void* pUser, const XML_Char* pText, int length) {
      for (int i = 0; i < length; ++i) {
        if (std::strchr(" \t\r\n", pText[i]) == nullptr || pText[i] == '\0') {
          static_cast<ExpatLoader*>(pUser)->vRefuse();
        }
      }
    });
    XML_SetElementHandler(
        parser,
        [](void* pUser, const XML_Char* sName, const XML_Char** attributes) {
          static_cast<ExpatLoader*>(pUser)->vElementStart(sName, attributes);
        },
        [](void* pUser, const XML_Char*) { static_cast<ExpatLoader*>(pUser)->vElementEnd(); });
    const bool boParsed = XML_Parse(parser, m_document.data(), static_cast<int>(m_document.size()),
                                    XML_TRUE) == XML_STATUS_OK;
    if (!boParsed && XML_GetErrorCode(parser) == XML_ERROR_INVALID_TOKEN) {
      m_invalidTokenAt = static_cast<std::size_t>(XML_GetCurrentByteIndex(parser));
    }
    XML_ParserFree(parser);
    return boParsed && !m_boRefused ? std::move(m_pRoot) : nullptr;
  }

  // Where expat found an invalid token, when that is why it refused the document.
  std::optional<std::size_t> invalidTokenAtGet() const { return m_invalidTokenAt; }

 private:
  void vRefuse() {
    if (!m_boRefused) {
      m_boRefused = true;
      XML_StopParser(m_parser, XML_FALSE);
    }
  }

  void vDeclarationCheck(const XML_Char* sVersion, const XML_Char* sEncoding) {
    static const std::regex kVersion("1\\.[0-9]+");
    if (sVersion == nullptr || !std::regex_match(sVersion, kVersion)) {
      vRefuse();
    }
    // With a UTF-8 byte-order mark, only UTF-8 may be declared.
    if (sEncoding != nullptr && m_document.starts_with("\xEF\xBB\xBF") &&
        !boCaseInsensitiveEqual(sEncoding, "UTF-8")) {
      vRefuse();
    }
  }

  void vElementEnd() {
    if (!m_boRefused) {
      m_open.pop_back();
    }
  }

  void vElementStart(const XML_Char* sName, const XML_Char** attributes) {
    if (m_boRefused) {
      return;
    }
    const bool boRoot = m_open.empty();
    if (std::strcmp(sName, boRoot ? "definition" : "node") != 0) {
      return vRefuse();
    }
    std::map<std::string, std::string> texts;
    for (const XML_Char** p = attributes; *p != nullptr; p += 2) {
      std::string sAttribute = p[0];
      std::optional<std::string> value = p[1];
      if (boRoot && sAttribute == "format") {
        if (*value != "1") {
          return vRefuse();
        }
        continue;
      }
      if (sAttribute.ends_with("-base64")) {
        sAttribute.resize(sAttribute.size() - 7);
        value = base64Decode(*value);
      }
      const bool boKnown = sAttribute == "id" || sAttribute == "name" ||
                           sAttribute == "description" || (!boRoot && sAttribute == "key");
      if (!boKnown || !value || !texts.emplace(sAttribute, *value).second) {
        return vRefuse();
      }
    }
    Node* pNode = nullptr;
    if (boRoot) {
      m_pRoot = std::make_unique<Node>();
      pNode = m_pRoot.get();
    } else {
      const std::string sKey = texts.count("key") != 0 ? texts["key"] : texts["id"];
      if (m_open.back()->children().contains(sKey)) {
        return vRefuse();
      }
      // Added under its key, then given its item below: the key stays.
      pNode = &m_open.back()->nodeAdd(Item(sKey, "", ""));
    }
    pNode->item() = Item(texts["id"], texts["name"], texts["description"]);
    m_open.push_back(pNode);
  }

  std::string_view m_document;
  std::optional<std::size_t> m_invalidTokenAt;
  XML_Parser m_parser = nullptr;
  std::unique_ptr<Node> m_pRoot;
  std::vector<Node*> m_open;
  bool m_boRefused = false;
};

// The one known difference: libexpat 2.5 judges names by XML 1.0 before its fifth
// edition, which refuses characters above U+FFFF and many others in names; the reader,
// as libxml2, follows the fifth edition. A processing instruction's target is the only
// name of free choice in a document of the format, and the only one that can show it.
// When expat refuses a non-ASCII character of a target in a document libxml2 finds
// well-formed, the character is replaced by as many bytes of "z" (so no target turns into "xml"),
// which changes neither the tree nor anything else about the document, and expat judges
// that. Returns the document so changed, or none.
std::optional<std::string> fifthEditionNameReplaced(std::string_view document, std::size_t at) {
  const bool boLittle = document.starts_with("\xFF\xFE");
  const bool boBig = document.starts_with("\xFE\xFF");
  const std::size_t unit = boLittle || boBig ? 2 : 1;
  // The ASCII character of the code unit at `i`, or -1 for another.
  const auto ascii = [&](std::size_t i) {
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(document[k]); };
    if (unit == 1) {
      return byte(i) < 0x80 ? int{byte(i)} : -1;
    }
    const unsigned char low = byte(boLittle ? i : i + 1);
    const unsigned char high = byte(boLittle ? i + 1 : i);
    return high == 0 && low < 0x80 ? int{low} : -1;
  };
  if (at + unit > document.size() || ascii(at) >= 0) {
    return std::nullopt;
  }
  std::size_t start = at;
  while (start >= unit &&
         (ascii(start - unit) < 0 || std::strchr(" \t\r\n?<>", ascii(start - unit)) == nullptr)) {
    start -= unit;
  }
  if (start < 2 * unit || ascii(start - 2 * unit) != '<' || ascii(start - unit) != '?' ||
      !boLibxml2WellFormed(document)) {
    return std::nullopt;
  }
  std::size_t end = at + unit;
  if (unit == 1) {
    while (end < document.size() && (static_cast<unsigned char>(document[end]) & 0xC0) == 0x80) {
      ++end;
    }
  } else {
    const auto highByte = static_cast<unsigned char>(document[boLittle ? at + 1 : at]);
    end += highByte >= 0xD8 && highByte <= 0xDB ? 2 : 0;
  }
  std::string replaced(document);
  for (std::size_t i = at; i < end; i += unit) {
    if (unit == 1) {
      replaced[i] = 'z';
    } else {
      replaced[boLittle ? i : i + 1] = 'z';
      replaced[boLittle ? i + 1 : i] = '\0';
    }
  }
  return replaced;
}

}  // namespace

std::unique_ptr<Node> referenceLoad(std::string_view document) {
  std::string adjusted(document);
  for (;;) {
    ExpatLoader loader(adjusted);
    std::unique_ptr<Node> pRoot = loader.load();
    const std::optional<std::size_t> at = loader.invalidTokenAtGet();
    std::optional<std::string> replaced =
        pRoot == nullptr && at ? fifthEditionNameReplaced(adjusted, *at) : std::nullopt;
    if (!replaced) {
      return pRoot;
    }
    adjusted = std::move(*replaced);
  }
}

bool boLibxml2WellFormed(std::string_view document) {
  xmlDocPtr pDocument =
      xmlReadMemory(document.data(), static_cast<int>(document.size()), "document.xml", nullptr,
                    XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
  xmlFreeDoc(pDocument);
  return pDocument != nullptr;
}

}  // namespace kal::definition::test
