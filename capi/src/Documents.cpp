// Loading a document into a node by file name.
#include "Failure.h"
#include "Records.h"
#include "Texts.h"
#include "Trees.h"
#include "definition/XmlDocument.h"

using namespace kal::native;

extern "C" {

kal_status kal_node_read_file(kal_tree* tree, kal_node* node, const char* path, int32_t pathLength,
                              int32_t* boResult) {
  return statusGuard([&] {
    const ChangeUse change(&treeOf(tree));
    kal::definition::XmlDocument document(nodeOf(node));
    *boResult = document.boRead(utf8Text(path, pathLength)) ? 1 : 0;
    return KAL_STATUS_OK;
  });
}

}  // extern "C"
