/*
 * Turns what a user typed to name a node into a NodeLocation, and key lists into paths. nodeLocate
 * chooses by the first character: a path is parsed into keys and followed child by child, while an
 * identifier is looked up by scanning the whole SearchOrder. Both routes end in locationOf, which
 * walks the keys again from the root to find the node and its parent. Failures append their
 * message to the caller's text and return nothing.
 */
#include "kaldef/KeyPath.h"

#include <algorithm>

#include "kaldef/Diagnostic.h"
#include "kaldef/LineEscape.h"
#include "kaldef/SearchOrder.h"

namespace kal::tools {

namespace {

// Where an identifier of many nodes stops listing them: find --all lists them all.
constexpr std::size_t kPathsListedAtMost = 10;

// The value of one hexadecimal digit, or -1. Setting bit 0x20 folds 'A' to 'a', so one range test
// covers both cases.
int hexDigit(char c) {
  if (c >= '0' && c <= '9') {
    return c - '0';
  }
  const char lower = static_cast<char>(c | 0x20);
  return lower >= 'a' && lower <= 'f' ? lower - 'a' + 10 : -1;
}

// Appends to `key`, which must therefore come in empty; on failure it may hold the part decoded so
// far.
bool boSegmentDecode(std::string_view segment, std::string& key, std::string& sError) {
  if (segment == "%") {
    return true;
  }
  if (segment.empty()) {
    sError = "an empty segment (the empty key is written as %)";
    return false;
  }
  for (std::size_t i = 0; i < segment.size(); ++i) {
    if (segment[i] != '%') {
      key += segment[i];
      continue;
    }
    // Both digits must lie inside the segment: for "%4" the test is 2 < 2, so it is refused
    // without reading past the end.
    const int high = i + 2 < segment.size() ? hexDigit(segment[i + 1]) : -1;
    const int low = high >= 0 ? hexDigit(segment[i + 2]) : -1;
    if (low < 0) {
      sError = "'%' not followed by two hexadecimal digits";
      return false;
    }
    // "%2F" gives 2 << 4 | 15 = 47, the byte '/'.
    key += static_cast<char>(high << 4 | low);
    i += 2;
  }
  return true;
}

// The location at the end of `keys`. The tree is the caller's to change; the walk along
// the children only reads it, so the found nodes are given back changeable.
NodeLocation locationOf(definition::Node& root, std::vector<const std::string*> keys) {
  NodeLocation location{&root, nullptr, std::move(keys)};
  // The parent trails the node by one step; with no keys the node stays the root and the parent
  // null. Each key must exist in this tree, as at() throws otherwise.
  for (const std::string* pKey : location.m_keys) {
    location.m_pParent = location.m_pNode;
    location.m_pNode = const_cast<definition::Node*>(&location.m_pNode->children().at(*pKey));
  }
  return location;
}

std::optional<NodeLocation> pathLocate(definition::Node& root, std::string_view sPath,
                                       std::string_view sName, std::string& sErr) {
  std::vector<std::string> keys;
  std::string sError;
  if (!boKeyPathParse(sPath, keys, sError)) {
    vErrorAppend(sErr, sName, 0, 0, "the key path " + sQuoted(sPath) + " is malformed: " + sError);
    return std::nullopt;
  }
  std::vector<const std::string*> found;
  const definition::Node* pNode = &root;
  for (const std::string& key : keys) {
    const auto entry = pNode->children().find(key);
    if (entry == pNode->children().end()) {
      // `found` holds the part that matched, so the message names the deepest node reached: if
      // "/blues/navy" fails at its second key, it is "/blues" that lacks "navy".
      vErrorAppend(sErr, sName, 0, 0,
                   "no node has the key path " + sQuoted(sPath) + ": " + sQuoted(sKeyPath(found)) +
                       " has no child with the key " + sQuoted(key));
      return std::nullopt;
    }
    // Points at the key stored in the tree, not at the parsed copy in `keys`, which is gone when
    // this function returns.
    found.push_back(&entry->first);
    pNode = &entry->second;
  }
  return locationOf(root, std::move(found));
}

std::optional<NodeLocation> idLocate(definition::Node& root, std::string_view sId, bool boFirst,
                                     std::string_view sName, std::string& sErr) {
  const SearchOrder order(root);
  std::vector<std::size_t> matches;
  for (std::size_t index = 0; index < order.size(); ++index) {
    if (order.node(index).item().sIdGet() == sId) {
      matches.push_back(index);
      // Stopping here leaves a single match, so the check for a shared identifier below lets it
      // through.
      if (boFirst) {
        break;
      }
    }
  }
  if (matches.empty()) {
    vIdMissingAppend(sErr, sName, sId);
    return std::nullopt;
  }
  if (matches.size() > 1) {
    vSharedIdAppend(sErr, sName, sId, order, matches);
    return std::nullopt;
  }
  return locationOf(root, order.keys(matches.front()));
}

}  // namespace

void vSharedIdAppend(std::string& sErr, std::string_view sName, std::string_view sId,
                     const SearchOrder& order, const std::vector<std::size_t>& matches) {
  vErrorAppend(sErr, sName, 0, 0,
               std::to_string(matches.size()) + " nodes have the identifier " + sQuoted(sId) +
                   "; name one by its key path, or give --first for the first");
  for (std::size_t i = 0; i < std::min(matches.size(), kPathsListedAtMost); ++i) {
    sErr += std::string(sName) + ": note: " + order.sPath(matches[i]) + '\n';
  }
  if (matches.size() > kPathsListedAtMost) {
    sErr += std::string(sName) + ": note: and " +
            std::to_string(matches.size() - kPathsListedAtMost) + " more, which find --all lists\n";
  }
}

std::string sKeyPath(const std::vector<const std::string*>& keys) {
  // Without this case the root would come out as empty text, which boKeyPathParse refuses.
  if (keys.empty()) {
    return "/";
  }
  std::string path;
  for (const std::string* pKey : keys) {
    path += '/';
    vKeySegmentAppend(path, *pKey);
  }
  return path;
}

bool boKeyPathParse(std::string_view sPath, std::vector<std::string>& keys, std::string& sError) {
  keys.clear();
  if (!sPath.starts_with('/')) {
    sError = "a key path starts with /";
    return false;
  }
  // Handled ahead of the loop, which would see an empty segment after the slash and refuse it.
  if (sPath == "/") {
    return true;
  }
  // Splits at '/' before decoding, so a "%2F" stays inside its key. "/blues/navy" yields "blues",
  // then "navy" when no slash is left; "/a/" leaves an empty last segment and fails.
  for (sPath.remove_prefix(1);;) {
    const std::size_t slash = sPath.find('/');
    if (!boSegmentDecode(sPath.substr(0, slash), keys.emplace_back(), sError)) {
      return false;
    }
    if (slash == std::string_view::npos) {
      return true;
    }
    sPath.remove_prefix(slash + 1);
  }
}

std::optional<NodeLocation> nodeLocate(definition::Node& root, std::string_view sNode, bool boFirst,
                                       std::string_view sName, std::string& sErr) {
  // An identifier that itself starts with '/' is taken as a path, so such a node can be named only
  // by its key path.
  return sNode.starts_with('/') ? pathLocate(root, sNode, sName, sErr)
                                : idLocate(root, sNode, boFirst, sName, sErr);
}

}  // namespace kal::tools
