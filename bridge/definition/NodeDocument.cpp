// The node handle's load and save members: a document bound to the handle's record, given
// the file name in UTF-8 or a standard stream over the host stream.
#include <istream>
#include <ostream>
#include <string>
#include <string_view>

#include "HostStreamCall.h"
#include "System/GC.h"
#include "bridge/StringConvert.h"
#include "bridge/definition/Node.h"
#include "bridge/stream/StreamBuf.h"
#include "definition/XmlDocument.h"

namespace kal::bridge::definition {

namespace {

// `call(document, path)` with the file name converted once and passed as a view.
template <class DocumentCall>
bool fileNameCall(kal::definition::Node& record, const System::Ref<System::String>& fileName,
                  DocumentCall call) {
  kal::definition::XmlDocument document(record);
  const std::string sFileName = to_utf8String(fileName);
  return call(document, std::string_view(sFileName.data(), sFileName.size()));
}

// `call(document, standardStream)` over a buffer on the host stream. The buffer is made
// before the standard stream (default state, no exception mask) and outlives it. While it
// runs, the host stream's calls cannot change a tree.
template <class TStandardStream, class DocumentCall>
bool hostStreamCall(kal::definition::Node& record, const System::Ref<System::IO::Stream>& stream,
                    DocumentCall call) {
  const details::HostStreamCall running;
  kal::definition::XmlDocument document(record);
  stream::StreamBuf buffer(stream);
  TStandardStream standardStream(&buffer);
  return call(document, standardStream);
}

}  // namespace

bool Node::boRead(const System::Ref<System::String>& fileName) {
  kal::definition::Node& record = node();
  details::HostStreamCall::vChangeCheck();
  const bool boResult = fileNameCall(record, fileName, [](auto& document, std::string_view path) {
    return document.boRead(path);
  });
  System::GC::KeepAlive(this);
  return boResult;
}

bool Node::boRead(const System::Ref<System::IO::Stream>& stream) {
  kal::definition::Node& record = node();
  details::HostStreamCall::vChangeCheck();
  const bool boResult = hostStreamCall<std::istream>(
      record, stream, [](auto& document, std::istream& input) { return document.boRead(input); });
  System::GC::KeepAlive(this);
  return boResult;
}

bool Node::boWrite(const System::Ref<System::String>& fileName) {
  const bool boResult = fileNameCall(
      node(), fileName,
      [](const auto& document, std::string_view path) { return document.boWrite(path); });
  System::GC::KeepAlive(this);
  return boResult;
}

bool Node::boWrite(const System::Ref<System::IO::Stream>& stream) {
  const bool boResult = hostStreamCall<std::ostream>(
      node(), stream,
      [](const auto& document, std::ostream& output) { return document.boWrite(output); });
  System::GC::KeepAlive(this);
  return boResult;
}

}  // namespace kal::bridge::definition
