// Raised by Node::nodeAdd when the new child's key is present in the node already.
#pragma once

#include <stdexcept>
#include <string>

namespace kal::definition {

class DuplicateKeyError : public std::invalid_argument {
 public:
  explicit DuplicateKeyError(const std::string& sKey)
      : std::invalid_argument("duplicate key '" + sKey + "'"), m_sKey(sKey) {}

  const std::string& sKeyGet() const { return m_sKey; }

 private:
  std::string m_sKey;
};

}  // namespace kal::definition
