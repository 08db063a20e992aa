// Raised by Node::nodeAdd when the new child's key is present in the node already.
#pragma once

#include <stdexcept>
#include <string>

namespace kal::definition {

class DuplicateKeyError : public std::invalid_argument {
 public:
  // The message is "duplicate key '<key>'", with control bytes of the key shown as \xHH so
  // that it stays one readable line; sKeyGet() has the key exactly.
  explicit DuplicateKeyError(const std::string& sKey);
  ~DuplicateKeyError() override;

  const std::string& sKeyGet() const { return m_sKey; }

 private:
  std::string m_sKey;
};

}  // namespace kal::definition
