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
  enum class Event { kEnter, kLeave };

  struct Step {
    Event m_event = Event::kEnter;
    const std::string* m_pKey = nullptr;  // the node's key in its parent; null for the top
    const Node* m_pNode = nullptr;
    std::size_t m_depth = 0;  // levels below the top
  };

  explicit TreeWalk(const Node& top) : m_step{Event::kEnter, nullptr, &top, 0} {}

  // Moves to the next step: the first call enters the top, the last true one leaves it.
  bool boNext() {
    switch (m_next) {
      case Next::kTopEnter:
        m_next = Next::kWalk;
        vEntered(top());
        return true;
      case Next::kLeafLeave:
        // A node without children is left straight after it was entered; it has no frame.
        m_next = Next::kWalk;
        m_step.m_event = Event::kLeave;
        return true;
      case Next::kWalk:
        break;
    }
    if (m_frames.empty()) {
      return false;
    }
    Frame& frame = m_frames.back();
    if (frame.m_next != frame.m_end) {
      const auto& [sKey, child] = *frame.m_next++;
      m_step = {Event::kEnter, &sKey, &child, m_frames.size()};
      vEntered(child);
      return true;
    }
    m_step = {Event::kLeave, frame.m_pKey, frame.m_pNode, m_frames.size() - 1};
    m_frames.pop_back();
    return true;
  }

  const Step& step() const { return m_step; }

  // The node whose children map holds the step's node; null for the top. The frames hold
  // the way down, one node a level, so the parent is the frame above the step's level.
  const Node* pParentGet() const {
    return m_step.m_depth == 0 ? nullptr : m_frames[m_step.m_depth - 1].m_pNode;
  }

  // After an Enter: the entered node's children are passed over, the next step leaves it.
  // After a Leave it does nothing.
  void vChildrenSkip() {
    if (m_step.m_event == Event::kEnter && m_next == Next::kWalk) {
      Frame& entered = m_frames.back();
      entered.m_next = entered.m_end;
    }
  }

 private:
  struct Frame {
    const std::string* m_pKey;
    const Node* m_pNode;
    Node::Children::const_iterator m_next;
    Node::Children::const_iterator m_end;
  };

  enum class Next { kTopEnter, kLeafLeave, kWalk };

  const Node& top() const { return *m_step.m_pNode; }

  // After the Enter step of `node`: a frame for its children, unless it has none.
  void vEntered(const Node& node) {
    const Node::Children& children = node.children();
    if (children.empty()) {
      m_next = Next::kLeafLeave;
    } else {
      m_frames.push_back({m_step.m_pKey, &node, children.begin(), children.end()});
    }
  }

  Step m_step;
  std::vector<Frame> m_frames;
  Next m_next = Next::kTopEnter;
};

}  // namespace kal::definition
