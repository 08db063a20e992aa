// Hand-made documents for the reader: valid ones and one for every rule a document can
// break, each with the reason the reader gives for refusing it.
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace kal::definition::test {

struct CorpusDocument {
  std::string m_sName;
  std::string m_document;
  std::string m_sError;  // a part of the reader's message; empty for a valid document
};

// Names a case in test listings instead of dumping its bytes.
inline void PrintTo(const CorpusDocument& document, std::ostream* pStream) {
  *pStream << document.m_sName;
}

const std::vector<CorpusDocument>& corpusGet();

}  // namespace kal::definition::test
