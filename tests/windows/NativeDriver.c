/* A C host of KalDefinitionNative.dll as a Windows program sees it: the DLL is loaded with
 * LoadLibraryW and its functions are found by name. Builds a tree with texts outside the
 * system code page, saves it to a file whose name has such characters too, loads it back,
 * saves it through a writer and loads it through a reader, renames, walks and removes a subtree,
 * and checks that every record is released. Exits non-zero on the first difference. */
#include <windows.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "KalDefinitionNative.h"

/* Gives each library function a static pointer with the type the header declares, such as
   p_kal_tree_root for kal_tree_root. The operand of __typeof__ is not evaluated, so naming the
   function there needs no import library. The pointers are null until KAL_LOAD sets them. */
#define KAL_FUNCTION(name) static __typeof__(&name) p_##name
KAL_FUNCTION(kal_last_error_message);
KAL_FUNCTION(kal_records_live_count);
KAL_FUNCTION(kal_tree_create);
KAL_FUNCTION(kal_tree_destroy);
KAL_FUNCTION(kal_tree_root);
KAL_FUNCTION(kal_node_item);
KAL_FUNCTION(kal_node_add_texts);
KAL_FUNCTION(kal_node_find);
KAL_FUNCTION(kal_node_children_visit);
KAL_FUNCTION(kal_item_text_get);
KAL_FUNCTION(kal_node_read_file);
KAL_FUNCTION(kal_node_save_file);
KAL_FUNCTION(kal_writer_create);
KAL_FUNCTION(kal_writer_next);
KAL_FUNCTION(kal_writer_destroy);
KAL_FUNCTION(kal_reader_create);
KAL_FUNCTION(kal_reader_feed);
KAL_FUNCTION(kal_reader_finish);
KAL_FUNCTION(kal_reader_destroy);
KAL_FUNCTION(kal_node_child_move);
KAL_FUNCTION(kal_node_child_remove);
KAL_FUNCTION(kal_tree_node_removed);
KAL_FUNCTION(kal_walk_create);
KAL_FUNCTION(kal_walk_next);
KAL_FUNCTION(kal_walk_destroy);

/* Counts the conditions tested; since the first failure ends the process, the count printed at the
   end is also the number passed. */
static int s_checks = 0;

/* Does not return, and callers rely on that: vAppend copies right after its size test. While the
   message function is not loaded, the length stays 0 and an empty text is printed. The precision
   in the format bounds the message by its length. */
static void vFail(const char* what) {
  int32_t length = 0;
  const char* message = p_kal_last_error_message ? p_kal_last_error_message(&length) : "";
  fprintf(stderr, "FAILED: %s (last native message: %.*s)\n", what, (int)length, message);
  exit(1);
}

/* A function rather than an assert, so the condition is evaluated in every build; most callers put
   the library call itself inside it. */
static void vCheck(int condition, const char* what) {
  ++s_checks;
  if (!condition) {
    vFail(what);
  }
}

static void* pLoad(HMODULE library, const char* name) {
  void* function = (void*)GetProcAddress(library, name);
  if (function == NULL) {
    fprintf(stderr, "FAILED: KalDefinitionNative.dll exports no %s\n", name);
    exit(1);
  }
  return function;
}
/* The export is looked up by the spelling of the C name, so it must be exported undecorated. The
   cast restores the header's type, which the void pointer lost. */
#define KAL_LOAD(library, name) p_##name = (__typeof__(&name))pLoad(library, #name)

/* "é😀" and "défs 😀.xml" in UTF-16. */
static const uint16_t kKey[] = {0x00E9, 0xD83D, 0xDE00};
/* The zero unit in the middle makes the length, 4, the only correct end of this text; code that
   stopped at a terminator would keep just 'n'. */
static const uint16_t kName[] = {'n', 0x0000, 'a', 0x00E9};
/* XML turns a raw tab or line feed in an attribute value into a space, so these units come back
   unchanged only if the save protects them. The last two are one surrogate pair. */
static const uint16_t kDescription[] = {'T', '\t', 'L', '\n', 0xD83D, 0xDE00};

/* Counts UTF-16 code units, not characters: kKey is two characters but 3 units. Works on arrays
   only; a pointer would give the size of the pointer divided by that of a unit. */
#define KAL_UNITS(text) ((int32_t)(sizeof(text) / sizeof((text)[0])))

/* A tree described as text: every child's key and its three texts, in the walk's order. */
struct Picture {
  kal_tree* tree;
  /* Each of the 201 nodes below the root takes 20 units: key 3, id 3, name 4, description 6 and
     four separators. That is 4020 of the 4096, so more nodes or longer texts need a larger array. */
  uint16_t units[4096];
  int32_t size;
};

/* The test counts one unit more than the text, for the separator. Without separators "ab", "c" and
   "a", "bc" would give the same picture. */
static void vAppend(struct Picture* picture, const uint16_t* units, int32_t count) {
  if (picture->size + count + 1 > (int32_t)(sizeof picture->units / sizeof picture->units[0])) {
    vFail("picture too large");
  }
  memcpy(picture->units + picture->size, units, (size_t)count * sizeof(uint16_t));
  picture->size += count;
  picture->units[picture->size++] = '|';
}

/* Appends a child before visiting its own children with this same callback, so the picture is
   depth first with parents ahead of their subtrees. A failure at any depth becomes a return of 1
   to the visit above it. */
static int32_t childPicture(void* context, const uint16_t* key, int32_t keyLength,
                            kal_node* child) {
  struct Picture* picture = context;
  vAppend(picture, key, keyLength);
  for (kal_field field = KAL_FIELD_ID; field <= KAL_FIELD_DESCRIPTION; ++field) {
    uint16_t text[256];
    int32_t length = 0;
    if (p_kal_item_text_get(picture->tree, p_kal_node_item(child), field, text, 256, &length) !=
        KAL_STATUS_OK) {
      return 1;
    }
    vAppend(picture, text, length);
  }
  return p_kal_node_children_visit(picture->tree, child, childPicture, picture) == KAL_STATUS_OK
             ? 0
             : 1;
}

/* Resetting the size lets one Picture be filled again, as main does with `actual`. The root's own
   texts are not part of the picture, only its descendants. */
static void vPicture(kal_tree* tree, struct Picture* picture) {
  picture->tree = tree;
  picture->size = 0;
  vCheck(p_kal_node_children_visit(tree, p_kal_tree_root(tree), childPicture, picture) ==
             KAL_STATUS_OK,
         "children walk");
}

/* Compares only the units in use, so leftovers of an earlier, longer picture do not matter. The
   order of children counts as a difference. */
static int boSamePicture(const struct Picture* a, const struct Picture* b) {
  return a->size == b->size && memcmp(a->units, b->units, (size_t)a->size * sizeof(uint16_t)) == 0;
}

/* A byte buffer the document is written to and read back from. */
struct Buffer {
  uint8_t bytes[1 << 16];
  int32_t size;
  int blocks;
};

/* Builds a root, one child and 200 grandchildren; the caller owns the tree and must destroy it. */
static kal_tree* pTreeMake(void) {
  kal_tree* tree = NULL;
  kal_node* child = NULL;
  kal_node* grandchild = NULL;
  vCheck(p_kal_tree_create(&tree) == KAL_STATUS_OK, "tree create");
  kal_node* root = p_kal_tree_root(tree);
  vCheck(p_kal_node_add_texts(tree, root, kKey, KAL_UNITS(kKey), kName, KAL_UNITS(kName),
                              kDescription, KAL_UNITS(kDescription), &child) == KAL_STATUS_OK,
         "child add");
  for (int i = 0; i < 200; ++i) {
    /* Three units unique for every i below 200: 0 gives "a00", 99 gives "a99", 100 gives "b00" and
       199 gives "b99". */
    const uint16_t id[3] = {(uint16_t)('a' + i / 100), (uint16_t)('0' + i / 10 % 10),
                            (uint16_t)('0' + i % 10)};
    vCheck(
        p_kal_node_add_texts(tree, child, id, KAL_UNITS(id), kName, KAL_UNITS(kName), kDescription,
                             KAL_UNITS(kDescription), &grandchild) == KAL_STATUS_OK,
        "grandchild add");
  }
  vCheck(
      p_kal_node_add_texts(tree, root, kKey, KAL_UNITS(kKey), kName, KAL_UNITS(kName), kDescription,
                           KAL_UNITS(kDescription), &grandchild) == KAL_STATUS_DUPLICATE_KEY,
      "a duplicate key is refused");
  kal_node* found = NULL;
  const uint16_t wanted[] = {'b', '9', '9'};
  /* "b99" is a grandchild, so starting at the root shows that the search goes below direct
     children. */
  vCheck(p_kal_node_find(tree, root, wanted, KAL_UNITS(wanted), &found) == KAL_STATUS_OK &&
             found != NULL,
         "find");
  return tree;
}

int main(void) {
  HMODULE library = LoadLibraryW(L"KalDefinitionNative.dll");
  if (library == NULL) {
    fprintf(stderr, "FAILED: LoadLibraryW(KalDefinitionNative.dll): error %lu\n", GetLastError());
    return 1;
  }
  /* Loaded first, so that any later vFail can show the library's own message. */
  KAL_LOAD(library, kal_last_error_message);
  KAL_LOAD(library, kal_records_live_count);
  KAL_LOAD(library, kal_tree_create);
  KAL_LOAD(library, kal_tree_destroy);
  KAL_LOAD(library, kal_tree_root);
  KAL_LOAD(library, kal_node_item);
  KAL_LOAD(library, kal_node_add_texts);
  KAL_LOAD(library, kal_node_find);
  KAL_LOAD(library, kal_node_children_visit);
  KAL_LOAD(library, kal_item_text_get);
  KAL_LOAD(library, kal_node_read_file);
  KAL_LOAD(library, kal_node_save_file);
  KAL_LOAD(library, kal_writer_create);
  KAL_LOAD(library, kal_writer_next);
  KAL_LOAD(library, kal_writer_destroy);
  KAL_LOAD(library, kal_reader_create);
  KAL_LOAD(library, kal_reader_feed);
  KAL_LOAD(library, kal_reader_finish);
  KAL_LOAD(library, kal_reader_destroy);
  KAL_LOAD(library, kal_node_child_move);
  KAL_LOAD(library, kal_node_child_remove);
  KAL_LOAD(library, kal_tree_node_removed);
  KAL_LOAD(library, kal_walk_create);
  KAL_LOAD(library, kal_walk_next);
  KAL_LOAD(library, kal_walk_destroy);

  kal_tree* tree = pTreeMake();
  static struct Picture expected, actual;
  vPicture(tree, &expected);

  /* The file: its name in UTF-8, as a host passes it, in the temporary folder. */
  wchar_t wideName[MAX_PATH + 32];
  DWORD directoryLength = GetTempPathW(MAX_PATH, wideName);
  vCheck(directoryLength != 0, "temporary folder");
  wcscat(wideName, L"d\u00E9fs \U0001F600.xml");
  char name[4 * (MAX_PATH + 32)];
  /* The length -1 converts the terminating null too and counts it in the result, which is why the
     calls below pass nameLength - 1. */
  int nameLength = WideCharToMultiByte(CP_UTF8, 0, wideName, -1, name, sizeof name, NULL, NULL);
  vCheck(nameLength > 1, "file name to UTF-8");
  int32_t boResult = 0;
  vCheck(p_kal_node_save_file(tree, p_kal_tree_root(tree), name, nameLength - 1) == KAL_STATUS_OK,
         "save to the file");
  /* Looking the file up by its wide name shows that the library read the name as UTF-8, not in the
     system code page. */
  vCheck(GetFileAttributesW(wideName) != INVALID_FILE_ATTRIBUTES, "the file has its wide name");
  kal_tree* fromFile = NULL;
  vCheck(p_kal_tree_create(&fromFile) == KAL_STATUS_OK, "tree create");
  vCheck(p_kal_node_read_file(fromFile, p_kal_tree_root(fromFile), name, nameLength - 1,
                              &boResult) == KAL_STATUS_OK &&
             boResult,
         "load from the file");
  vPicture(fromFile, &actual);
  vCheck(boSamePicture(&expected, &actual), "the file's tree equals the saved one");

  /* Memory: saved a block at a time through a writer, loaded through a reader. */
  static struct Buffer buffer;
  kal_writer* writer = NULL;
  vCheck(p_kal_writer_create(tree, p_kal_tree_root(tree), &writer) == KAL_STATUS_OK,
         "writer create");
  for (;;) {
    const uint8_t* block = NULL;
    int32_t blockSize = 0;
    vCheck(p_kal_writer_next(writer, &block, &blockSize) == KAL_STATUS_OK, "writer next");
    /* An empty block with an OK status marks the end of the document. */
    if (blockSize == 0) {
      break;
    }
    vCheck(buffer.size + blockSize <= (int32_t)sizeof buffer.bytes, "the document fits");
    memcpy(buffer.bytes + buffer.size, block, (size_t)blockSize);
    buffer.size += blockSize;
    ++buffer.blocks;
  }
  p_kal_writer_destroy(writer);
  vCheck(buffer.blocks >= 1, "the save gave blocks");
  kal_tree* fromStream = NULL;
  vCheck(p_kal_tree_create(&fromStream) == KAL_STATUS_OK, "tree create");
  kal_reader* reader = NULL;
  vCheck(
      p_kal_reader_create(fromStream, p_kal_tree_root(fromStream), NULL, &reader) == KAL_STATUS_OK,
      "reader create");
  int32_t boMore = 0;
  /* Cuts at fixed byte counts, wherever they fall in the markup: 2500 bytes would go in as 1024,
     1024 and 452. The reader must still accept more after the last piece, as only the finish call
     tells it that the input has ended. */
  for (int32_t at = 0; at < buffer.size; at += 1024) {
    const int32_t piece = buffer.size - at < 1024 ? buffer.size - at : 1024;
    vCheck(p_kal_reader_feed(reader, buffer.bytes + at, piece, &boMore) == KAL_STATUS_OK && boMore,
           "reader feed");
  }
  kal_read_result result;
  vCheck(p_kal_reader_finish(reader, &result) == KAL_STATUS_OK && result.status == 0,
         "load from memory");
  p_kal_reader_destroy(reader);
  vPicture(fromStream, &actual);
  vCheck(boSamePicture(&expected, &actual), "the loaded tree equals the saved one");

  /* The child renamed, its subtree walked in batches, then removed. */
  static const uint16_t kNewKey[] = {'n', 0x00E9, 'w'};
  kal_node* root = p_kal_tree_root(tree);
  /* A rename is a move with the same parent on both sides. */
  vCheck(p_kal_node_child_move(tree, root, kKey, KAL_UNITS(kKey), root, kNewKey,
                               KAL_UNITS(kNewKey)) == KAL_STATUS_OK,
         "rename");
  kal_walk* walk = NULL;
  vCheck(p_kal_walk_create(tree, root, 1, &walk) == KAL_STATUS_OK, "walk create");
  kal_node* nodes[16];
  uint16_t texts[1024];
  int32_t lengths[32];
  int32_t count = 0;
  int32_t walked = 0;
  kal_node* last = NULL;
  do {
    vCheck(p_kal_walk_next(walk, nodes, 16, texts, 1024, lengths, &count) == KAL_STATUS_OK, "walk");
    walked += count;
    /* The closing batch is empty, so `last` keeps the final node of the batch before it. The 202
       nodes need at least 13 batches of up to 16. */
    last = count > 0 ? nodes[count - 1] : last;
  } while (count > 0);
  p_kal_walk_destroy(walk);
  /* The total also shows that the refused duplicate added nothing and that the rename kept the
     subtree. */
  vCheck(walked == 202, "the walk meets the root, the child and its 200 children");
  int32_t boRemoved = 0;
  vCheck(p_kal_node_child_remove(tree, root, kNewKey, KAL_UNITS(kNewKey), &boRemoved) ==
                 KAL_STATUS_OK &&
             boRemoved,
         "remove");
  int32_t boGone = 0;
  /* `last` now names a removed node, so it is only handed to this query, while its tree still
     exists. */
  vCheck(p_kal_tree_node_removed(tree, last, 0, &boGone) == KAL_STATUS_OK && boGone == 1,
         "the last grandchild went with it");

  p_kal_tree_destroy(tree);
  p_kal_tree_destroy(fromFile);
  p_kal_tree_destroy(fromStream);
  /* Must follow the destruction of all three trees; the writer, reader and walk were destroyed
     earlier. */
  vCheck(p_kal_records_live_count() == 0, "every record released");
  vCheck(DeleteFileW(wideName) != 0, "the file removed");
  /* Comes after the last library call, since the loaded pointers are invalid once the DLL is
     unloaded. */
  FreeLibrary(library);
  printf("%d passed, 0 failed\n", s_checks);
  return 0;
}
