// What a rewrite of a document drops that a reader of the file may miss: its comments
// and processing instructions. The writer writes the tree alone, so these go; the tool
// says so, with where the first one was, unless told to be quiet.
//
// A document the reader took has no DOCTYPE, no CDATA section and no text: outside
// comments and processing instructions every '<' starts a tag, and no tag holds one, so
// a scan for '<' finds every comment and instruction without parsing the tags.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace kal::tools {

struct DroppedMarkup {
  std::size_t m_comments = 0;
  std::size_t m_instructions = 0;  // processing instructions; the XML declaration is none
  std::size_t m_line = 0;          // where the first of them starts, as the reader counts
  std::size_t m_column = 0;
};

// REQUIRES: `input` holds a document that the reader took, in any encoding it reads.
DroppedMarkup droppedMarkupCount(std::string_view input);

// Appends "NAME: note: 3 comments and 1 processing instruction are not kept (first at
// 12:3)" when anything is dropped.
void vDroppedNoteAppend(std::string& sErr, std::string_view sName, const DroppedMarkup& dropped);

}  // namespace kal::tools
