/* KalDefinitionNative: a C interface over the definition model, its document reader and
 * writer and its UTF-16/UTF-8 converter, for hosts that call native code through plain
 * types (the .NET assembly KalDefinitionBridge calls it through P/Invoke).
 *
 * The conventions below hold for every function; a function's own comment says only where
 * it differs from them.
 *
 * Results. A function returns a kal_status: KAL_STATUS_OK, or the kind of its failure. No
 * C++ exception leaves a function. A failure keeps its message for the calling thread
 * (kal_last_error_message) and leaves behind nothing the call made: no record, no change to a
 * record, and its output parameters as they were, except where its function says otherwise.
 * KAL_STATUS_BUFFER_TOO_SMALL is no failure: it keeps no message and sets what its function
 * says.
 *
 * Pointers. Every pointer parameter must be non-null, except where a function says it may be
 * null; a null one elsewhere is undefined behaviour. Texts travel as a pointer and a length in
 * code units, never zero-terminated; host texts are UTF-16, file names and the model's texts
 * UTF-8. A text with a length of 0 may have a null pointer. A text pointer may be null with a
 * negative length to stand for a host's null text, which every function taking a text refuses
 * with KAL_STATUS_NULL_TEXT, in the order it converts its texts. A result buffer may be null
 * when its capacity is 0.
 *
 * Ownership. The caller keeps what it passes: a function reads texts and buffers only during
 * the call, and calls a callback (kal_node_children_visit's, the only one), with its context
 * unchanged, only before it returns and on the calling thread. A tree (kal_tree_create,
 * kal_tree_destroy) is owned by the caller; every node and item pointer a function hands out inside
 * it stays valid until the tree is destroyed or the node (for an item pointer, the node that holds
 * the item) is removed with its subtree (kal_node_child_remove; kal_tree_node_removed tells), and
 * is never destroyed by itself. A free-standing item (kal_item_create, kal_item_copy) is owned by
 * the caller until kal_item_destroy. A walk (kal_walk_create) is owned by the caller until
 * kal_walk_destroy.
 *
 * Trees. Every function that reads or changes the records of a tree takes the tree beside the
 * node or item it works on (null for a free-standing item where a function allows one).
 * REQUIRES: that node or item belongs to that tree. Only kal_tree_root and kal_node_item,
 * which compute an address and read nothing, do without it.
 *
 * A tree has one state, which every such function checks before it touches a record: idle,
 * loading (a reader lives on it, kal_reader_create to kal_reader_destroy) or saving (one or
 * more writers live on it, kal_writer_create to kal_writer_destroy), and besides the calls
 * that read it or change it right now. A change (a text set, an add, a remove, a move, a load
 * by file name, a reader's merge in kal_reader_finish) is admitted only while no other call
 * runs on the tree and it is idle (for the merge: loading by that reader); a writer is not
 * made while a load or a change runs, a reader not while a writer, another reader or a change
 * runs; a read is not admitted while a change runs. What is not admitted is refused with
 * KAL_STATUS_TREE_BUSY and touches nothing. So a change made while a reader or writer lives,
 * or from the callback of kal_node_children_visit, is refused, and reading a tree while it is
 * being loaded sees it as it was before the load began. Every change counts once it is
 * admitted, whether it changes anything or not, before it changes anything, the merge
 * included: no walk (kal_walk_next) goes on after it, and kal_node_find sees what it made.
 *
 * Threads. Any number of threads may read one tree at once: finds (the identifier index is
 * built under a lock and then read without one), parents and keys (the parent table is built
 * and read under a lock), walks, children, texts, copies, comparisons, writers (one writer
 * is used by one thread at a time) and saves to files. A call that would change a tree while
 * any other call runs on it, on whatever thread, is refused with KAL_STATUS_TREE_BUSY, and a
 * call made while a change runs is refused alike: nothing waits and nothing is corrupted, and
 * the caller decides whether to try again. A free-standing item, a reader and a walk are used
 * by one thread at a time. kal_tree_destroy, kal_item_destroy and the other destroy functions
 * need every call on what they destroy to have returned. */
#ifndef KAL_DEFINITION_NATIVE_H
#define KAL_DEFINITION_NATIVE_H

#include <stdint.h>

#if defined(_WIN32) && defined(KAL_NATIVE_BUILD)
#define KAL_NATIVE_API __declspec(dllexport)
#elif defined(_WIN32)
#define KAL_NATIVE_API __declspec(dllimport)
#elif defined(__GNUC__)
#define KAL_NATIVE_API __attribute__((visibility("default")))
#else
#define KAL_NATIVE_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

typedef int32_t kal_status;
enum {
  KAL_STATUS_OK = 0,
  /* A text was null (pointer null, length negative). */
  KAL_STATUS_NULL_TEXT = 1,
  /* A text is not well-formed UTF-16 or UTF-8; kal_last_error_index tells where. */
  KAL_STATUS_ILL_FORMED_TEXT = 2,
  /* An add or a move met a key that is present already; the message names it. */
  KAL_STATUS_DUPLICATE_KEY = 3,
  KAL_STATUS_OUT_OF_MEMORY = 4,
  /* The callback of kal_node_children_visit asked to stop. */
  KAL_STATUS_CALLBACK_FAILED = 5,
  /* A text's UTF-16 form would be longer than INT32_MAX code units. */
  KAL_STATUS_TEXT_TOO_LONG = 6,
  /* The caller's buffer is too small; *length holds the size needed. Nothing changed. */
  KAL_STATUS_BUFFER_TOO_SMALL = 7,
  /* Any other failure; the message says what. */
  KAL_STATUS_OTHER = 8,
  /* The tree's state does not admit the call (see Trees above); nothing changed. */
  KAL_STATUS_TREE_BUSY = 9,
  /* A walk was to go on after its tree changed; the walk has ended. */
  KAL_STATUS_TREE_CHANGED = 10,
  /* A move named a key that the node has no child under; the message names it. */
  KAL_STATUS_NO_SUCH_KEY = 11,
  /* A move of a node into itself or into its own subtree; nothing changed. */
  KAL_STATUS_INTO_OWN_SUBTREE = 12
};

/* Why a file could not be saved (kal_node_save_file); the message names the file and gives
 * the system's own text for its error (errno, or on Windows the last error). */
enum {
  /* Permission denied, a read-only file, or a target that is a directory. */
  KAL_STATUS_FILE_ACCESS_DENIED = 13,
  /* A directory of the path does not exist, or is no directory. */
  KAL_STATUS_FILE_DIRECTORY_NOT_FOUND = 14,
  /* The path, or one of its names, is too long for the system. */
  KAL_STATUS_FILE_PATH_TOO_LONG = 15,
  /* Any other error of the system: no space left, a read-only file system, an I/O error. */
  KAL_STATUS_FILE_FAILED = 16
};

/* Opaque: a tree (its root node and what the interface keeps about the tree),
 * kal::definition::Node, kal::definition::Item, and a walk over a tree in pre-order. */
typedef struct kal_tree kal_tree;
typedef struct kal_node kal_node;
typedef struct kal_item kal_item;
typedef struct kal_walk kal_walk;

/* The three texts of an item. */
typedef int32_t kal_field;
enum { KAL_FIELD_ID = 0, KAL_FIELD_NAME = 1, KAL_FIELD_DESCRIPTION = 2 };

/* The library's version, the product's (version.txt of the source tree it was built from, as
 * "0.1.0"), UTF-8, with its length in *length (`length` may be null). A host checks it against
 * the version it was built for before it calls anything else. Never fails. The text belongs to
 * the library, stays valid while it is loaded, and is followed by a zero byte. */
KAL_NATIVE_API const char* kal_version(int32_t* length);

/* The message of the calling thread's last failure, UTF-8, with its length in *length
 * (`length` may be null); empty before any failure. Never fails. The text belongs to the
 * library and stays valid until the thread's next failing call. */
KAL_NATIVE_API const char* kal_last_error_message(int32_t* length);
/* Where the calling thread's last ill-formed text went wrong (a UTF-16 index or a UTF-8 byte
 * offset), or -1 when its last failure was of another kind. Never fails. */
KAL_NATIVE_API int64_t kal_last_error_index(void);

/* How many trees, free-standing items, readers and writers are alive, in the whole process:
 * made and not yet destroyed. Never fails. */
KAL_NATIVE_API int64_t kal_records_live_count(void);

/* Text conversion through the product's converter (strict: ill-formed input is refused with
 * KAL_STATUS_ILL_FORMED_TEXT, whose index kal_last_error_index gives). The result goes to
 * `buffer` when `capacity` (in units of the result) suffices; *length is set to the result's
 * size either way, so a caller can retry with a buffer that fits: with too small a capacity
 * the result is KAL_STATUS_BUFFER_TOO_SMALL and nothing is written to `buffer`. A null
 * `length` is refused with KAL_STATUS_OTHER. After a failure the buffer's content is
 * unspecified. A result longer than INT32_MAX units gives KAL_STATUS_TEXT_TOO_LONG. */
KAL_NATIVE_API kal_status kal_utf16_to_utf8(const uint16_t* text, int32_t textLength, char* buffer,
                                            int32_t capacity, int32_t* length);
KAL_NATIVE_API kal_status kal_utf8_to_utf16(const char* text, int32_t textLength, uint16_t* buffer,
                                            int32_t capacity, int32_t* length);

/* Free-standing items. kal_item_create converts the three texts in the order description,
 * name, identifier; kal_item_copy copies the texts of any item, free or inside a tree. On
 * success *item is a new item the caller owns. */
KAL_NATIVE_API kal_status kal_item_create(const uint16_t* id, int32_t idLength,
                                          const uint16_t* name, int32_t nameLength,
                                          const uint16_t* description, int32_t descriptionLength,
                                          kal_item** item);
KAL_NATIVE_API kal_status kal_item_copy(const kal_tree* tree, const kal_item* source,
                                        kal_item** item);
/* Releases a free-standing item; does nothing for null.
 * REQUIRES: `item` came from kal_item_create or kal_item_copy and was not destroyed yet. */
KAL_NATIVE_API void kal_item_destroy(kal_item* item);

/* One text of an item in UTF-16, with the retry protocol of the conversions above. A field
 * other than the three is refused with KAL_STATUS_OTHER, and a stored text that is not UTF-8
 * with KAL_STATUS_ILL_FORMED_TEXT. `tree` holds the item, or is null for a free-standing one. */
KAL_NATIVE_API kal_status kal_item_text_get(const kal_tree* tree, const kal_item* item,
                                            kal_field field, uint16_t* buffer, int32_t capacity,
                                            int32_t* length);
/* Replaces one text; on any failure the item keeps the old one. `tree` is the tree that holds
 * the item, or null for a free-standing item. */
KAL_NATIVE_API kal_status kal_item_text_set(kal_tree* tree, kal_item* item, kal_field field,
                                            const uint16_t* text, int32_t textLength);

/* Trees and nodes. On success *tree is a new tree with an empty root, which the caller owns. */
KAL_NATIVE_API kal_status kal_tree_create(kal_tree** tree);
/* Destroys the whole tree, and with it every node and item pointer inside it; does nothing
 * for null. REQUIRES: `tree` came from kal_tree_create and was not destroyed yet, and no
 * call on it is running. */
KAL_NATIVE_API void kal_tree_destroy(kal_tree* tree);
/* The tree's root node. Never fails. */
KAL_NATIVE_API kal_node* kal_tree_root(kal_tree* tree);
/* The node's own item, inside the tree. Never fails. */
KAL_NATIVE_API kal_item* kal_node_item(kal_node* node);

/* Inserts a child carrying a copy of `item`, keyed by its identifier; *child is the new node.
 * `itemTree` holds the item (it may be `tree` itself), or is null for a free-standing item. A
 * key present already gives KAL_STATUS_DUPLICATE_KEY, whose message names it. */
KAL_NATIVE_API kal_status kal_node_add_item(kal_tree* tree, kal_node* node,
                                            const kal_tree* itemTree, const kal_item* item,
                                            kal_node** child);
/* As kal_node_add_item with an item made from the three texts (converted description,
 * name, identifier), which is released before the call returns. */
KAL_NATIVE_API kal_status kal_node_add_texts(kal_tree* tree, kal_node* node, const uint16_t* id,
                                             int32_t idLength, const uint16_t* name,
                                             int32_t nameLength, const uint16_t* description,
                                             int32_t descriptionLength, kal_node** child);
/* The first node, `node` itself or below it breadth-first (each level in key order), whose
 * identifier equals `id`; *found is set to it, or to null when none does. `node` is a node of
 * `tree`. The tree keeps an index of its identifiers for this, built as finds need it and
 * dropped by any change: a find visits no more nodes than a plain breadth-first search, and
 * once a find from the root has taken in the whole tree, finds are lookups until the next
 * change. */
KAL_NATIVE_API kal_status kal_node_find(kal_tree* tree, kal_node* node, const uint16_t* id,
                                        int32_t idLength, kal_node** found);

/* Called once per direct child in ascending key order with the key in UTF-16, valid only
 * during the call. Returns 0 to go on; anything else stops the walk, and the walk returns
 * KAL_STATUS_CALLBACK_FAILED. A key that is not UTF-8 stops the walk with
 * KAL_STATUS_ILL_FORMED_TEXT. `context` may be null.
 * REQUIRES: the callback leaves the node's children as they are. */
typedef int32_t (*kal_child_fn)(void* context, const uint16_t* key, int32_t keyLength,
                                kal_node* child);
KAL_NATIVE_API kal_status kal_node_children_visit(const kal_tree* tree, kal_node* node,
                                                  kal_child_fn visit, void* context);

/* The direct children in two calls, for hosts that build their own collection at its final
 * size. kal_node_children_count sets *count to the number of direct children and
 * *keyUnitsMost to a number of UTF-16 units that all their keys fit in together.
 * kal_node_children_get then fills, in ascending key order, `keys` with every key in UTF-16,
 * back to back, `keyLengths` with each key's length and `children` with each child: with
 * `capacity` entries in `keyLengths` and `children` or `keyCapacity` units in `keys` too
 * few for the children the node has, it gives KAL_STATUS_BUFFER_TOO_SMALL, and after any
 * failure the buffers' content is unspecified. A key that is not UTF-8 gives
 * KAL_STATUS_ILL_FORMED_TEXT. */
KAL_NATIVE_API kal_status kal_node_children_count(const kal_tree* tree, kal_node* node,
                                                  int32_t* count, int64_t* keyUnitsMost);
KAL_NATIVE_API kal_status kal_node_children_get(const kal_tree* tree, kal_node* node,
                                                uint16_t* keys, int64_t keyCapacity,
                                                int32_t* keyLengths, kal_node** children,
                                                int32_t capacity);

/* Loading into a node by a UTF-8 file name; *boResult is the document's result (1 done, 0
 * refused or the file could not be read), and a refused document is no failure. A load that
 * is refused leaves the node as it was. */
KAL_NATIVE_API kal_status kal_node_read_file(kal_tree* tree, kal_node* node, const char* path,
                                             int32_t pathLength, int32_t* boResult);

/* Loading and saving through memory, for hosts that move the bytes themselves (from a stream
 * of their own, synchronous or not): a reader the host feeds with the input, a writer that
 * hands out the document a block at a time, and a save to a file that says why it failed. A
 * reader counts as a load on its tree, a writer as a save, from creation to destruction (see
 * Trees above): the tree refuses changes all that time, between the calls too, except the
 * reader's own merge. REQUIRES: a reader or writer is destroyed before its tree. */

/* Why a read refused its input (kal_read_result.status, 0 for a document that was read). */
typedef int32_t kal_read_status;
enum {
  /* The input is not well-formed XML. */
  KAL_READ_NOT_WELL_FORMED = 1,
  /* Well-formed, but not a definition document of format 1. */
  KAL_READ_NOT_THIS_FORMAT = 2,
  /* An encoding the reader does not read, or one at odds with the byte-order mark. */
  KAL_READ_UNSUPPORTED_ENCODING = 3,
  /* Two children of one node have the same key. */
  KAL_READ_DUPLICATE_KEY = 4,
  /* The input goes past one of the read's limits (kal_read_limits). */
  KAL_READ_INPUT_LIMIT = 5
};

/* The outcome of a read. For a refused input: where the piece of input the message is about
 * starts, by line and column (from 1, columns in UTF-16 code units, as host texts count: a
 * character above U+FFFF counts two) and by offset (bytes from the
 * start of the input), and the reader's message in UTF-8, which belongs to the reader and
 * stays valid until it is destroyed. For a document that was read: status 0, the rest 0. */
typedef struct kal_read_result {
  kal_read_status status;
  int64_t line;
  int64_t column;
  int64_t offset;
  const char* message;
  int32_t messageLength;
} kal_read_result;

/* Limits on what one read may take, for input from sources that are not trusted; a
 * negative limit is none. Input that goes past one is refused with KAL_READ_INPUT_LIMIT at
 * the first byte past it. */
typedef struct kal_read_limits {
  /* Bytes of input, before any decoding (a byte-order mark included). */
  int64_t inputBytesMax;
  /* Bytes of one attribute value once its references are decoded (for a -base64 value, its
   * base64 form); what is held whole while it is read is held to it too (ReadOptions). */
  int64_t textBytesMax;
  /* Levels of nodes below the document element: 0 allows the document element alone. */
  int64_t depthMax;
  /* Nodes, the document element among them. */
  int64_t nodesMax;
} kal_read_limits;

typedef struct kal_reader kal_reader;
typedef struct kal_writer kal_writer;

/* A reader of a document into `node` of `tree`, which merges the document into the node
 * when its input has ended; a refused input, or a reader destroyed before kal_reader_finish,
 * leaves the node as it was. Refused with KAL_STATUS_TREE_BUSY while a writer, another
 * reader or a change lives on the tree. `limits` may be null for
 * none. On success *reader is a new reader the caller owns. */
KAL_NATIVE_API kal_status kal_reader_create(kal_tree* tree, kal_node* node,
                                            const kal_read_limits* limits, kal_reader** reader);
/* Takes the next `count` bytes of input (count >= 0). *boMore is 1 while more input can be
 * taken and 0 once the input is refused: then there is no need to read further, and
 * kal_reader_finish tells why. */
KAL_NATIVE_API kal_status kal_reader_feed(kal_reader* reader, const uint8_t* bytes, int32_t count,
                                          int32_t* boMore);
/* The input has ended: reads what is left, merges a document into the node and fills
 * *result. The merge is a change of the tree, counted as it begins: while another call runs
 * on the tree it is refused with KAL_STATUS_TREE_BUSY, and kal_reader_finish may be called
 * again. REQUIRES: called once with another result; nothing fed after it. */
KAL_NATIVE_API kal_status kal_reader_finish(kal_reader* reader, kal_read_result* result);
/* Releases a reader; does nothing for null. */
KAL_NATIVE_API void kal_reader_destroy(kal_reader* reader);

/* A writer of the canonical document of `node`'s tree. Refused with KAL_STATUS_TREE_BUSY while
 * a reader or a change lives on the tree. On success *writer is a new writer the caller owns. */
KAL_NATIVE_API kal_status kal_writer_create(kal_tree* tree, kal_node* node, kal_writer** writer);
/* The next block of the document, at most 64 KiB, in *bytes and *count; *count is 0 once
 * the document is complete. The block belongs to the writer and stays valid until its next
 * call or its destruction. */
KAL_NATIVE_API kal_status kal_writer_next(kal_writer* writer, const uint8_t** bytes,
                                          int32_t* count);
/* Releases a writer; does nothing for null. */
KAL_NATIVE_API void kal_writer_destroy(kal_writer* writer);

/* Saves `node`'s tree to the file named by the UTF-8 `path` by an atomic replace (the document
 * goes to a new file beside it, which is flushed and renamed over the target: after a failure
 * the old file is as it was), and says why it failed with one of the KAL_STATUS_FILE_
 * statuses. */
KAL_NATIVE_API kal_status kal_node_save_file(const kal_tree* tree, kal_node* node, const char* path,
                                             int32_t pathLength);

/* Editing a tree beyond adding by identifier. Keys are host texts, converted in the order of
 * the parameters. */

/* Inserts a child carrying a copy of `item` (held by `itemTree`, as for kal_node_add_item)
 * under `key`, whatever the item's identifier; *child is the new node. A key present already gives
 * KAL_STATUS_DUPLICATE_KEY, whose message names it. */
KAL_NATIVE_API kal_status kal_node_child_add(kal_tree* tree, kal_node* node, const uint16_t* key,
                                             int32_t keyLength, const kal_tree* itemTree,
                                             const kal_item* item, kal_node** child);
/* Removes the child of `node` under `key` with its whole subtree: *boRemoved is 1, and every
 * node and item pointer into that subtree is invalid from then on; or 0 when `node` has no
 * child under `key`, and nothing changed. */
KAL_NATIVE_API kal_status kal_node_child_remove(kal_tree* tree, kal_node* node, const uint16_t* key,
                                                int32_t keyLength, int32_t* boRemoved);
/* Moves the child of `node` under `key`, with its subtree, to `newParent` (a node of the same
 * tree) under `newKey`, without copying: every node and item pointer into it stays valid.
 * Refused, changing nothing, with KAL_STATUS_NO_SUCH_KEY when `node` has no child under
 * `key`, KAL_STATUS_DUPLICATE_KEY when `newParent` has another child under `newKey`, and
 * KAL_STATUS_INTO_OWN_SUBTREE when `newParent` is the moved node or below it. A move to the
 * same parent under the same key changes nothing; under another key it renames the child. */
KAL_NATIVE_API kal_status kal_node_child_move(kal_tree* tree, kal_node* node, const uint16_t* key,
                                              int32_t keyLength, kal_node* newParent,
                                              const uint16_t* newKey, int32_t newKeyLength);

/* How many removals (kal_node_child_remove that removed a child) were made on the tree. Never
 * fails; read while a removal runs on another thread, it is the count before or after it. */
KAL_NATIVE_API int64_t kal_tree_removal_count(const kal_tree* tree);
/* *boRemoved is 1 when `node`, a node pointer handed out by a call made while the tree's
 * removal count was `removalsSeen` (or known to be valid then), has been removed since, so
 * that it must not be used; 0 when it still has its record. A record made later at the
 * address of a removed one does not make an old pointer valid again. `node` is not
 * dereferenced. */
KAL_NATIVE_API kal_status kal_tree_node_removed(const kal_tree* tree, const kal_node* node,
                                                int64_t removalsSeen, int32_t* boRemoved);

/* A walk over a node and its descendants in pre-order, the document's order: each node, then
 * its children's subtrees in key order. It hands out nodes in batches, each node with its
 * identifier and name in UTF-16, and ends when the tree changes. */

/* On success *walk is a new walk over `node`, a node of `tree`, which the caller owns;
 * `boSelf` 0 leaves `node` itself out. */
KAL_NATIVE_API kal_status kal_walk_create(kal_tree* tree, kal_node* node, int32_t boSelf,
                                          kal_walk** walk);
/* The next nodes of the walk, in order: up to `capacity` (at least 1) of them in `nodes`,
 * *count set to how many (0 once the walk has ended), and the identifier and name of each,
 * converted to UTF-16 as kal_item_text_get converts them, back to back in `texts`, with their
 * lengths in textLengths[2 k] and textLengths[2 k + 1] (room for 2 `capacity` lengths). The
 * batch ends before a node whose two texts do not fit the room left of `textCapacity` units;
 * a text of the batch's first node that does not fit, and any text that is not UTF-8, has the
 * length -1 and nothing in `texts` (read it with kal_item_text_get). After a change to the
 * tree since kal_walk_create, the result is KAL_STATUS_TREE_CHANGED and the walk has ended.
 * REQUIRES: the tree was not destroyed. */
KAL_NATIVE_API kal_status kal_walk_next(kal_walk* walk, kal_node** nodes, int32_t capacity,
                                        uint16_t* texts, int32_t textCapacity, int32_t* textLengths,
                                        int32_t* count);
/* Releases a walk; does nothing for null. The walk's tree may be destroyed already.
 * REQUIRES: `walk` came from kal_walk_create and was not destroyed yet. */
KAL_NATIVE_API void kal_walk_destroy(kal_walk* walk);

/* Navigation: a node's parent and key, its children one at a time, and the removal of a node
 * itself. Nodes do not know their parents: the tree keeps a table of them beside it, built by
 * one walk when first needed and kept by the adds, removals, moves and text sets made
 * through this interface; a load leaves it to be built anew. */

/* *parent is the node whose children hold `node`, a node of `tree`; null for the root. */
KAL_NATIVE_API kal_status kal_node_parent(kal_tree* tree, const kal_node* node, kal_node** parent);
/* The key of `node`, a node of `tree`, in its parent, in UTF-16 with the retry protocol of
 * the conversions; for the root *length is -1 and nothing is written. */
KAL_NATIVE_API kal_status kal_node_key(kal_tree* tree, const kal_node* node, uint16_t* buffer,
                                       int32_t capacity, int32_t* length);
/* *count is the number of direct children of `node`, a node of `tree`. */
KAL_NATIVE_API kal_status kal_node_child_count(const kal_tree* tree, const kal_node* node,
                                               int32_t* count);
/* *child is the child of `node`, a node of `tree`, under `key`, or null when there is none. */
KAL_NATIVE_API kal_status kal_node_child_get(const kal_tree* tree, kal_node* node,
                                             const uint16_t* key, int32_t keyLength,
                                             kal_node** child);
/* The direct children of `node`, a node of `tree`, in ascending key order into `children`, and
 * *count set to how many there are; with fewer than that many entries of `capacity` the result
 * is KAL_STATUS_BUFFER_TOO_SMALL and nothing is written. */
KAL_NATIVE_API kal_status kal_node_children_list(const kal_tree* tree, kal_node* node,
                                                 kal_node** children, int32_t capacity,
                                                 int32_t* count);
/* Removes `node`, a node of `tree`, with its whole subtree from its parent, as
 * kal_node_child_remove does: *boRemoved is 1; or 0 for the root, which stays, and nothing
 * changed but the tree's change count. */
KAL_NATIVE_API kal_status kal_node_remove(kal_tree* tree, kal_node* node, int32_t* boRemoved);

/* Whole trees. */

/* On success *copyTree is a new tree, which the caller owns, whose root carries a copy of the
 * item of `node` (a node of `tree`) and below it a copy of `node`'s subtree, keys and texts. */
KAL_NATIVE_API kal_status kal_node_clone(const kal_tree* tree, const kal_node* node,
                                         kal_tree** copyTree);
/* *boEqual is 1 when the subtrees below `a` (a node of `treeA`) and `b` (of `treeB`, which may
 * be `treeA`) have the same shape, the same keys and the same texts, `a`'s and `b`'s own items
 * included (their own keys are not compared); 0 otherwise. */
KAL_NATIVE_API kal_status kal_node_equal(const kal_tree* treeA, const kal_node* a,
                                         const kal_tree* treeB, const kal_node* b,
                                         int32_t* boEqual);

#ifdef __cplusplus
}
#endif

#endif
