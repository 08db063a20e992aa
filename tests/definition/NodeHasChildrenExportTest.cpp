// The library's one native export, reached the way a native caller reaches it: through the
// dynamic symbol table of the built shared object.
#include <cxxabi.h>
#include <dlfcn.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "definition/Node.h"

namespace {

using kal::definition::Item;
using kal::definition::Node;

// An Itanium-ABI member function taking no arguments is called with `this` alone.
using HasChildren = bool (*)(const Node*);

// A mangled symbol together with the declaration it must name, so a mistyped name cannot
// make a test pass.
struct Symbol {
  const char* sMangled;
  const char* sDeclaration;
};

const Symbol kExport{"_ZNK3kal10definition4Node13boHasChildrenEv",
                     "kal::definition::Node::boHasChildren() const"};

std::string sDemangled(const char* sMangled) {
  int status = 0;
  std::unique_ptr<char, decltype(&std::free)> pName(
      abi::__cxa_demangle(sMangled, nullptr, nullptr, &status), &std::free);
  return status == 0 ? std::string(pName.get()) : std::string();
}

class NodeHasChildrenExportTest : public testing::Test {
 protected:
  void SetUp() override {
    m_pLibrary = dlopen(KAL_BRIDGE_LIBRARY_PATH, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(m_pLibrary, nullptr) << dlerror();
  }
  void TearDown() override {
    if (m_pLibrary != nullptr) {
      dlclose(m_pLibrary);
    }
  }

  void* m_pLibrary = nullptr;
};

TEST_F(NodeHasChildrenExportTest, ExportIsDefinedByTheLibrary) {
  ASSERT_EQ(sDemangled(kExport.sMangled), kExport.sDeclaration);
  void* pSymbol = dlsym(m_pLibrary, kExport.sMangled);
  ASSERT_NE(pSymbol, nullptr) << dlerror();
  Dl_info info{};
  ASSERT_NE(dladdr(pSymbol, &info), 0);
  EXPECT_TRUE(std::filesystem::equivalent(info.dli_fname, KAL_BRIDGE_LIBRARY_PATH))
      << "defined in " << info.dli_fname;
}

TEST_F(NodeHasChildrenExportTest, ExportAnswersForNodesWithAndWithoutChildren) {
  const auto boHasChildren = reinterpret_cast<HasChildren>(dlsym(m_pLibrary, kExport.sMangled));
  ASSERT_NE(boHasChildren, nullptr) << dlerror();
  Node root;
  EXPECT_FALSE(boHasChildren(&root));
  Node& child = root.nodeAdd(Item("child", "", ""));
  EXPECT_TRUE(boHasChildren(&root));
  EXPECT_FALSE(boHasChildren(&child));
  child.nodeAdd(Item("grandchild", "", ""));
  root.nodeAdd(Item("sibling", "", ""));
  EXPECT_TRUE(boHasChildren(&root));
  EXPECT_TRUE(boHasChildren(&child));
  // A call linked against the library takes the same export.
  EXPECT_TRUE(root.boHasChildren());
  EXPECT_FALSE(Node().boHasChildren());
}

}  // namespace
