// The item record: three UTF-8 texts (identifier, name, description) owned by value.
//
// Getters return the stored text itself, so a reference stays valid and shows later
// replacements until the record is destroyed. Setters copy their argument; a copy that
// fails for lack of memory leaves the old text in place. No locks: callers serialise.
#pragma once

#include <string>

namespace kal::definition {

namespace details {
struct ItemAccess;
}

class Item {
 public:
  Item() = default;
  Item(const std::string& sId, const std::string& sName, const std::string& sDescription)
      : m_sId(sId), m_sName(sName), m_sDescription(sDescription) {}
  Item(const Item&) = default;
  Item& operator=(const Item&) = default;
  Item(Item&&) noexcept = default;
  Item& operator=(Item&&) noexcept = default;

  const std::string& sIdGet() const { return m_sId; }
  void vIdSet(const std::string& sId) { m_sId = sId; }
  const std::string& sNameGet() const { return m_sName; }
  void vNameSet(const std::string& sName) { m_sName = sName; }
  const std::string& sDescriptionGet() const { return m_sDescription; }
  void vDescriptionSet(const std::string& sDescription) { m_sDescription = sDescription; }

  friend bool operator==(const Item&, const Item&) = default;

 private:
  friend struct details::ItemAccess;

  std::string m_sId;
  std::string m_sName;
  std::string m_sDescription;
};

namespace details {

// Writable access to an item's texts for the C interface, which converts a host text
// straight into the stored string instead of through a copy, and for the reader, which
// copies a text straight from the document. Nothing else uses it.
struct ItemAccess {
  static std::string& sId(Item& item) { return item.m_sId; }
  static std::string& sName(Item& item) { return item.m_sName; }
  static std::string& sDescription(Item& item) { return item.m_sDescription; }
};

}  // namespace details

}  // namespace kal::definition
