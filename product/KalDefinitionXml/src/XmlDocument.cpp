// The document operations. Every read feeds one DocumentReader and applies its tree to
// the bound node only when the whole input was a document.
#include "definition/XmlDocument.h"

#include <cerrno>
#include <cstring>
#include <istream>
#include <ostream>
#include <string>
#include <utility>

#include "AtomicFile.h"
#include "DocumentReader.h"
#include "DocumentWriter.h"
#include "FileInput.h"
#include "FileOpen.h"
#include "MessageText.h"
#include "TreeMerge.h"
#include "kal/definition/xml/FileDescriptor.h"
#include "kal/definition/xml/FileRead.h"

namespace kal::definition {

namespace {

using namespace xml::details;

// Merges the tree the reader read into `node`, with the result of a read, when `boRead`.
bool boTreeApply(bool boRead, Node& node, DocumentReader& reader, ReadResult& result) {
  // A false return leaves `result` alone, so each caller puts the outcome of its read there before
  // calling.
  if (!boReadTreeMerge(boRead, reader, node)) {
    return false;
  }
  // Success overwrites the whole result, so a message or status from an earlier read with the same
  // object does not survive.
  result = ReadResult();
  return true;
}

// The return value is false in every case, so a caller can report the failure and return in one
// statement.
bool boCannotOpen(ReadResult& result, std::string sMessage) {
  result = ReadResult();
  result.m_status = ReadStatus::kCannotOpen;
  result.m_sMessage = std::move(sMessage);
  return false;
}

}  // namespace

// `sInput` goes into the error message as it stands, so a caller that wants a path quoted passes
// it quoted.
bool xml::boDocumentRead(int descriptor, Node& node, std::string_view sInput, std::string* pBytes,
                         const ReadOptions& options, ReadResult& result) {
  DocumentReader reader(options);
  const bool boRead =
      boDescriptorRead(descriptor, reader, "cannot read " + std::string(sInput), pBytes, result);
  return boTreeApply(boRead, node, reader, result);
}

bool XmlDocument::boRead(std::string_view path, const ReadOptions& options, ReadResult& result) {
  // The message takes its reason from `errno` at the moment of the call, so this has to run before
  // other work can change it.
  const auto boFail = [&result, path](const char* sWhat) {
    return boCannotOpen(result,
                        std::string(sWhat) + " " + sQuoted(path) + ": " + std::strerror(errno));
  };
  // The descriptor is only lent to the read below, so its owner is a local that lives until that
  // read has returned.
  const xml::FileDescriptor file(fileOpenForRead(path));
  if (!file.boValid()) {
    return boFail("cannot open");
  }
  return xml::boDocumentRead(file.get(), m_definition, sQuoted(path), nullptr, options, result);
}

// Works on the stream's buffer directly: the stream's own members would catch the
// buffer's exceptions, which must reach the caller.
bool XmlDocument::boRead(std::istream& stream, const ReadOptions& options, ReadResult& result) {
  std::streambuf* const pBuffer = stream.rdbuf();
  if (pBuffer == nullptr) {
    return boCannotOpen(result, "the stream has no buffer");
  }
  DocumentReader reader(options);
  // An exception from the buffer leaves here, before the merge, so the bound node keeps its
  // content. The outcome is in `result` alone: the stream's state flags are neither tested nor
  // set.
  const bool boRead = boBufferRead(*pBuffer, reader, result);
  return boTreeApply(boRead, m_definition, reader, result);
}

bool XmlDocument::boRead(std::span<const std::byte> bytes, const ReadOptions& options,
                         ReadResult& result) {
  DocumentReader reader(options);
  const bool boRead =
      reader.boWholeRead({reinterpret_cast<const char*>(bytes.data()), bytes.size()});
  // Copied before the merge step, which replaces it on success only; a failed read thus keeps the
  // reader's own status and message.
  result = reader.resultGet();
  return boTreeApply(boRead, m_definition, reader, result);
}

bool XmlDocument::boRead(std::string_view path, ReadResult& result) {
  return boRead(path, ReadOptions(), result);
}

bool XmlDocument::boRead(std::istream& stream, ReadResult& result) {
  return boRead(stream, ReadOptions(), result);
}

bool XmlDocument::boRead(std::span<const std::byte> bytes, ReadResult& result) {
  return boRead(bytes, ReadOptions(), result);
}

// For callers that need only success or failure: the reason for a failed read is dropped with the
// local result.
bool XmlDocument::boRead(std::string_view path) {
  ReadResult result;
  return boRead(path, result);
}

bool XmlDocument::boRead(std::istream& stream) {
  ReadResult result;
  return boRead(stream, result);
}

bool XmlDocument::boRead(std::span<const std::byte> bytes) {
  ReadResult result;
  return boRead(bytes, result);
}

// The lambda's return value tells `boFileReplace` whether the whole document was written.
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
  // The sync stands first so that it runs even after a failed write; with the operands swapped,
  // `&&` would skip it. Both must succeed: a document written in full still gives false when
  // `pubsync` returns -1.
  return pBuffer->pubsync() == 0 && boWritten;
}

}  // namespace kal::definition
