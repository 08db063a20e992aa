// Hand-made documents for the reader: valid ones and one for every rule a document can
// break, each with the reason the reader gives for refusing it.
#pragma once

#include <string>
#include <vector>

namespace kal::definition::test {

struct CorpusDocument {
  std::string m_sName;
  std::string m_document;
  std::string m_sError;  // a part of the reader's message; empty for a valid document
};

const std::vector<CorpusDocument>& corpusGet();

}  // namespace kal::definition::test
