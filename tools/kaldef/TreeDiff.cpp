/*
 * Compares two trees in up to two parallel walks and writes a line for each difference. With moves
 * wanted, a first walk collects the one-sided subtrees and pairs them, since whether a removed
 * subtree was moved is known only once the whole second tree has been seen. The next walk then
 * asks for that pairing at each one-sided node and lets DiffWriter write the lines, which also
 * notes whether there were any.
 */
#include "kaldef/TreeDiff.h"

#include <vector>

#include "definition/TreeWalk.h"
#include "kaldef/JsonMember.h"
#include "kaldef/KeyPath.h"
#include "kaldef/LineEscape.h"
#include "kaldef/PairWalk.h"
#include "kaldef/SubtreeMoves.h"

namespace kal::tools {

namespace {

// Writes the lines of the diff, as text or as JSON (one object a line).
class DiffWriter {
 public:
  DiffWriter(std::string& out, bool boJson) : m_out(out), m_boJson(boJson) {}

  bool boChanged() const { return m_boChanged; }

  // One node that a single tree has, with all its texts. A mark other than '+' counts as removed
  // in the JSON form.
  void vWholeLineAppend(char mark, const KeyTrail& keys, const definition::Node& node) {
    const definition::Item& item = node.item();
    if (m_boJson) {
      vJsonStart(mark == '+' ? "added" : "removed", keys);
      vJsonItemAppend(m_out, mark == '+' ? "new" : "old", item,
                      [](std::string_view) { return true; });
      vJsonEnd();
      return;
    }
    vLineStart(mark, keys);
    for (const std::string* pText : {&item.sIdGet(), &item.sNameGet(), &item.sDescriptionGet()}) {
      m_out += ' ';
      vQuotedAppend(m_out, *pText);
    }
    m_out += '\n';
  }

  void vChangeLineAppend(const KeyTrail& keys, const definition::Item& before,
                         const definition::Item& after) {
    // Called for every node that both trees have, so equal texts must leave neither a line nor the
    // changed flag.
    if (before == after) {
      return;
    }
    const auto boDiffers = [&](std::string_view sField) {
      return sField == "id"     ? before.sIdGet() != after.sIdGet()
             : sField == "name" ? before.sNameGet() != after.sNameGet()
                                : before.sDescriptionGet() != after.sDescriptionGet();
    };
    if (m_boJson) {
      vJsonStart("changed", keys);
      vJsonItemAppend(m_out, "old", before, boDiffers);
      vJsonItemAppend(m_out, "new", after, boDiffers);
      vJsonEnd();
      return;
    }
    vLineStart('~', keys);
    // A space before the first changed text, a comma before later ones: with a new id and name the
    // line ends in id "1" -> "2", name "Rot" -> "Red".
    const char* sSeparator = " ";
    const auto vTextAppend = [&](const char* sName, const std::string& old,
                                 const std::string& now) {
      if (old == now) {
        return;
      }
      m_out += sSeparator;
      m_out += sName;
      m_out += ' ';
      vQuotedAppend(m_out, old);
      m_out += " -> ";
      vQuotedAppend(m_out, now);
      sSeparator = ", ";
    };
    vTextAppend("id", before.sIdGet(), after.sIdGet());
    vTextAppend("name", before.sNameGet(), after.sNameGet());
    vTextAppend("description", before.sDescriptionGet(), after.sDescriptionGet());
    m_out += '\n';
  }

  void vMoveLineAppend(const SubtreeMoves::Move& move) {
    const char* const sChange = move.boRename() ? "renamed" : "moved";
    if (m_boJson) {
      vJsonStart(sChange, *move.m_pFrom);
      m_out += "\"to\": ";
      vJsonStringAppend(m_out, sKeyPath(*move.m_pTo));  // %XX makes key paths UTF-8
      m_out += ", ";
      vJsonEnd();
      return;
    }
    // Set here because the text form of a move does not go through vLineStart; the JSON form gets
    // it from vJsonStart.
    m_boChanged = true;
    m_out += sChange;
    m_out += ' ' + sKeyPath(*move.m_pFrom) + " -> " + sKeyPath(*move.m_pTo) + '\n';
  }

 private:
  void vLineStart(char mark, const KeyTrail& keys) {
    m_boChanged = true;
    m_out += mark;
    m_out += ' ';
    m_out += sKeyPath(keys);
  }

  void vJsonStart(const char* sChange, const KeyTrail& keys) {
    m_boChanged = true;
    m_out += '{';
    vJsonFormatAppend(m_out);
    m_out += "\"change\": \"";
    m_out += sChange;
    m_out += "\", \"path\": ";
    vJsonStringAppend(m_out, sKeyPath(keys));
    m_out += ", ";
  }

  void vJsonEnd() {
    // Cuts two characters unseen, so whatever was written last, be it a member or the start of the
    // object, has to end in a comma and a space.
    m_out.resize(m_out.size() - 2);  // the last member's ", "
    m_out += "}\n";
  }

  std::string& m_out;
  bool m_boJson;
  // Kept apart from m_out, whose length would not tell: the caller's string may hold text from
  // before.
  bool m_boChanged = false;
};

}  // namespace

bool boTreeDiffAppend(std::string& out, const definition::Node& before,
                      const definition::Node& after, bool boMoves, bool boJson) {
  // Stays empty without `boMoves`; pMoveOf then gives null for every node and each one-sided node
  // gets its own line.
  SubtreeMoves moves;
  if (boMoves) {
    // The subtrees that only one side has, each taken whole at its top.
    vPairWalk(
        before, after,
        [&](const definition::Node* pBefore, const definition::Node* pAfter, const KeyTrail& keys) {
          if (pAfter == nullptr) {
            moves.vRemovedAdd(*pBefore, keys);
          } else if (pBefore == nullptr) {
            moves.vAddedAdd(*pAfter, keys);
          }
          // Going on below a one-sided top would hand in its descendants as subtrees of their own,
          // and they could pair separately from it.
          return pBefore != nullptr && pAfter != nullptr;
        });
    moves.vPair();
  }
  DiffWriter writer(out, boJson);
  vPairWalk(
      before, after,
      [&](const definition::Node* pBefore, const definition::Node* pAfter, const KeyTrail& keys) {
        if (pBefore != nullptr && pAfter != nullptr) {
          writer.vChangeLineAppend(keys, pBefore->item(), pAfter->item());
          return true;
        }
        // Exactly one of the two pointers is set here, so the other can be dereferenced when the
        // first is null.
        if (const SubtreeMoves::Move* pMove = moves.pMoveOf(pBefore ? *pBefore : *pAfter)) {
          // One line, where the subtree was; nothing where it went.
          if (pBefore != nullptr) {
            writer.vMoveLineAppend(*pMove);
          }
          // The nodes below moved along unchanged, so the walk skips them on both sides of the
          // move.
          return false;
        }
        writer.vWholeLineAppend(pBefore != nullptr ? '-' : '+', keys,
                                pBefore != nullptr ? *pBefore : *pAfter);
        // Descends, so that every node of an unpaired subtree gets a line.
        return true;
      });
  return writer.boChanged();
}

}  // namespace kal::tools
