// The four document operations, and the reads that report why they failed.
#include "definition/XmlDocument.h"

#include <istream>
#include <optional>
#include <ostream>
#include <string>
#include <utility>

#include "AtomicFile.h"
#include "DocumentParse.h"
#include "DocumentWriter.h"
#include "FileInput.h"
#include "StreamInput.h"
#include "TreeMerge.h"

namespace kal::definition {

namespace {

using namespace xml::details;

// Parses the whole input into a tree of its own first, and merges it into `node` only
// when that succeeded: a refused document leaves the node as it was.
bool boDocumentApply(Node& node, std::string_view input, ReadResult& result) {
  std::optional<ParsedTree> tree = documentParse(input, result);
  if (!tree) {
    return false;
  }
  vTreeMerge(node, std::move(tree->m_root), tree->m_depth);
  return true;
}

bool boRefused(ReadResult& result, std::string sMessage) {
  result = ReadResult();
  result.m_sMessage = std::move(sMessage);
  return false;
}

}  // namespace

bool XmlDocument::boRead(std::string_view path, ReadResult& result) {
  std::string bytes;
  std::string sError;
  if (!boFileRead(path, bytes, sError)) {
    return boRefused(result, std::move(sError));
  }
  return boDocumentApply(m_definition, bytes, result);
}

// Works on the stream's buffer directly: the stream's own members would catch the
// buffer's exceptions, which must reach the caller.
bool XmlDocument::boRead(std::istream& stream, ReadResult& result) {
  std::streambuf* const pBuffer = stream.rdbuf();
  if (pBuffer == nullptr) {
    return boRefused(result, "the stream has no buffer");
  }
  std::string bytes;
  vDocumentGather(*pBuffer, bytes);
  return boDocumentApply(m_definition, bytes, result);
}

bool XmlDocument::boRead(std::string_view path) {
  ReadResult result;
  return boRead(path, result);
}

bool XmlDocument::boRead(std::istream& stream) {
  ReadResult result;
  return boRead(stream, result);
}

bool XmlDocument::boWrite(std::string_view path) const {
  return boFileReplace(path,
                       [this](OutputSink& sink) { return boDocumentWrite(m_definition, sink); });
}

bool XmlDocument::boWrite(std::ostream& stream) const {
  std::streambuf* const pBuffer = stream.rdbuf();
  if (pBuffer == nullptr) {
    return false;
  }
  StreamBufferSink sink(*pBuffer);
  const bool boWritten = boDocumentWrite(m_definition, sink);
  return pBuffer->pubsync() == 0 && boWritten;
}

}  // namespace kal::definition
