// Raised by Node::nodeAdd when the new child's key is present in the node already.
#pragma once

#include <stdexcept>
#include <string>

namespace kal::definition {

class DuplicateKeyError : public std::invalid_argument {
 public:
  // The message is "duplicate key '<key>'", the key shown as kal::str::vMessageTextAppend
  // shows a text (control characters and bytes that are not UTF-8 as \xHH), so that it
  // stays one readable line; sKeyGet() has the key exactly.
  explicit DuplicateKeyError(const std::string& sKey);
  ~DuplicateKeyError() override;

  const std::string& sKeyGet() const { return m_sKey; }

 private:
  std::string m_sKey;
};

}  // namespace kal::definition
