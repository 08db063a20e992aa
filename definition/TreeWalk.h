// A depth-first walk of a tree in pre-order: each node is entered, its children are
// walked in key order, and then it is left. The way down is kept on an explicit stack,
// one frame a level, so trees of any depth are walked without recursion.
//
// The walk only reads. The tree must not change while it is walked; to stop early, stop
// calling boNext().
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "definition/Node.h"

namespace kal::definition {

class TreeWalk {
 public:
  enum class Event { Enter, Leave };

  struct Step {
    Event m_event = Event::Enter;
    const std::string* m_pKey = nullptr;  // the node's key in its parent; null for the top
    const Node* m_pNode = nullptr;
    std::size_t m_depth = 0;  // levels below the top
  };

  explicit TreeWalk(const Node& top) : m_step{Event::Enter, nullptr, &top, 0} {}

  // Moves to the next step: the first call enters the top, the last true one leaves it.
  bool boNext() {
    if (!m_boStarted) {
      m_boStarted = true;
      vFramePush(nullptr, *m_step.m_pNode);
      return true;
    }
    if (m_frames.empty()) {
      return false;
    }
    Frame& frame = m_frames.back();
    if (m_boSkip) {
      m_boSkip = false;
      frame.m_next = frame.m_end;
    }
    if (frame.m_next != frame.m_end) {
      const auto& [sKey, child] = *frame.m_next++;
      m_step = {Event::Enter, &sKey, &child, m_frames.size()};
      vFramePush(&sKey, child);
      return true;
    }
    m_step = {Event::Leave, frame.m_pKey, frame.m_pNode, m_frames.size() - 1};
    m_frames.pop_back();
    return true;
  }

  const Step& step() const { return m_step; }

  // After an Enter: the entered node's children are passed over, the next step leaves it.
  // After a Leave it does nothing.
  void vChildrenSkip() { m_boSkip = m_step.m_event == Event::Enter; }

 private:
  struct Frame {
    const std::string* m_pKey;
    const Node* m_pNode;
    Node::Children::const_iterator m_next;
    Node::Children::const_iterator m_end;
  };

  void vFramePush(const std::string* pKey, const Node& node) {
    m_frames.push_back({pKey, &node, node.children().begin(), node.children().end()});
  }

  Step m_step;
  std::vector<Frame> m_frames;
  bool m_boStarted = false;
  bool m_boSkip = false;
};

}  // namespace kal::definition
