// The example application as its developer builds it: copied out of this tree, configured against
// an Arvel installed into a prefix of its own with `cmake --install`, built, started, and its
// plugin called from its page. And Arvel added to another project's tree with add_subdirectory.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

#include "tests/support/command.h"
#include "tests/support/page_session.h"
#include "tests/support/scratch_dir.h"

namespace arvel::testing {
namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;

std::string read_file(const fs::path& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

class NotesExample : public PageSuite<> {
 protected:
  static void SetUpTestSuite() {
    s_scratch = std::make_unique<ScratchDir>("arvel-notes");
    const fs::path root = s_scratch->path();
    ASSERT_FALSE(root.empty());
    const fs::path prefix = root / "prefix";
    const fs::path source = root / "notes";
    const fs::path build = root / "build";
    s_steps.push_back(run_command({ARVEL_CMAKE, "--install", ARVEL_BUILD_DIR, "--prefix",
                                   prefix.string(), "--component", "Arvel"}));
    fs::copy(fs::path(ARVEL_SOURCE_DIR) / "examples/notes", source, fs::copy_options::recursive);
    s_steps.push_back(run_command({ARVEL_CMAKE, "-S", source.string(), "-B", build.string(), "-G",
                                   "Ninja", "-DCMAKE_PREFIX_PATH=" + prefix.string()}));
    s_steps.push_back(run_command({ARVEL_CMAKE, "--build", build.string()}));
    s_program = (build / "notes").string();
    s_cache = read_file(build / "CMakeCache.txt");
    if (built()) start(s_program.c_str());
  }
  static void TearDownTestSuite() {
    PageSuite::TearDownTestSuite();
    s_scratch.reset();
  }
  void SetUp() override {
    for (const auto& step : s_steps) ASSERT_EQ(step.status, 0) << describe(step);
    PageSuite::SetUp();
  }

  static bool built() {
    for (const auto& step : s_steps) {
      if (step.status != 0) return false;
    }
    return true;
  }

  static inline std::unique_ptr<ScratchDir> s_scratch;
  static inline std::vector<CommandResult> s_steps;
  static inline std::string s_program;
  static inline std::string s_cache;
};

TEST_F(NotesExample, BuildsAgainstTheInstalledPackageAlone) {
  // The package configuration the example found is the installed one, not this tree's.
  const fs::path prefix = s_scratch->path() / "prefix";
  EXPECT_NE(s_cache.find("Arvel_DIR:PATH=" + (prefix / "lib/cmake/Arvel").string()),
            std::string::npos);
  EXPECT_EQ(s_cache.find(ARVEL_SOURCE_DIR), std::string::npos);
  // The installed archives carry their objects: nothing of this build directory is named.
  const auto members = run_command({"ar", "t", (prefix / "lib/libarvel_core.a").string()});
  ASSERT_EQ(members.status, 0) << describe(members);
  EXPECT_EQ(members.output.find(ARVEL_BUILD_DIR), std::string::npos);
}

TEST_F(NotesExample, ItsPageCallsThePluginsCommands) {
  EXPECT_EQ(page().invoke("plugin:notes|add", {{"title", "Ideas"}, {"body", "more tests"}}),
            Json::parse(R"(["ok", 1])"));
  EXPECT_EQ(page().invoke("plugin:notes|list"),
            Json::parse(R"(["ok", [{"id": 1, "title": "Ideas", "body": "more tests"}]])"));
  EXPECT_EQ(page().invoke("plugin:notes|remove", {{"id", 7}}),
            Json::parse(R"(["error", "no note with id 7"])"));
  // A command the capability does not grant is refused by the access list.
  EXPECT_EQ(page().invoke("plugin:window|set_title", {{"value", "x"}})[0], "error");

  // The page's own form adds a note through the same command and lists it.
  const auto listed = run(R"(
    document.getElementById('title').value = 'Shopping';
    document.getElementById('body').value = 'bread';
    document.getElementById('new-note').requestSubmit();
    return new Promise((resolve) => {
      const started = Date.now();
      const poll = () => {
        const items = [...document.querySelectorAll('#notes li')].map((li) => li.firstChild.textContent);
        if (items.length === 2 || Date.now() - started > 5000) resolve(items);
        else setTimeout(poll, 20);
      };
      poll();
    });)");
  EXPECT_EQ(listed, Json::parse(R"(["Ideas: more tests", "Shopping: bread"])"));
}

// One case, since each case of this program builds the example anew: the bindings the build
// generated, then the same after a declaration changes.
TEST_F(NotesExample, ItsPageRunsOnBindingsGeneratedFromTheDeclarations) {
  // The module the build generated from the plugin's declarations, served from the page's own
  // origin beside the page API, which the page uses too.
  EXPECT_EQ(run("return import('/arvel/bindings/notes.js').then((m) => Object.keys(m).sort());"),
            Json::parse(R"(["add", "list", "remove"])"));
  EXPECT_EQ(run(R"(
    return new Promise((resolve) => {
      const started = Date.now();
      const poll = () => {
        const text = document.getElementById('about').textContent;
        if (text || Date.now() - started > 5000) resolve(text);
        else setTimeout(poll, 20);
      };
      poll();
    });)"),
            "Notes 0.1.0");
  // Its declarations carry the argument keys and the C++ types of the declarations, the
  // application's own type (a note) by the name it gave it.
  const auto dts =
      read_file(s_scratch->path() / "build/arvel_application/notes/page/arvel/bindings/notes.d.ts");
  for (const char* line :
       {"export function add(args: { title: string; body: string }): Promise<number>;",
        "export function list(): Promise<({ id: number; title: string; body: string })[]>;",
        "export function remove(args: { id: number }): Promise<null>;"}) {
    EXPECT_NE(dts.find(line), std::string::npos) << line << "\n" << dts;
  }

  // The developer renames an argument in C++ and builds again: the module follows.
  const fs::path plugin = s_scratch->path() / "notes/notes_plugin.cpp";
  std::string source = read_file(plugin);
  const std::string from = R"(param::value<std::uint32_t>("id"))";
  const auto at = source.find(from);
  ASSERT_NE(at, std::string::npos);
  source.replace(at, from.size(), R"(param::value<std::uint32_t>("noteId"))");
  std::ofstream(plugin) << source;
  const fs::path build = s_scratch->path() / "build";
  const auto rebuilt = run_command({ARVEL_CMAKE, "--build", build.string()});
  ASSERT_EQ(rebuilt.status, 0) << describe(rebuilt);
  const auto regenerated =
      read_file(build / "arvel_application/notes/page/arvel/bindings/notes.d.ts");
  EXPECT_NE(regenerated.find("export function remove(args: { noteId: number }): Promise<null>;"),
            std::string::npos)
      << regenerated;
}

// A project of its own that adds the Arvel source tree and the example beside it, once with
// add_subdirectory and once with FetchContent: configured and generated, with the framework's
// tests, benchmarks and Mendrix left out and the example's program among the targets. (Building it
// would compile the whole framework again.)
TEST(ArvelSubproject, ConfiguresInsideAnotherProject) {
  const std::string source = ARVEL_SOURCE_DIR;
  const struct {
    const char* how;
    std::string adds_arvel;
  } cases[] = {
      {"add_subdirectory", "add_subdirectory(\"" + source + "\" arvel)\n"},
      {"FetchContent",
       "include(FetchContent)\n"
       "FetchContent_Declare(arvel SOURCE_DIR \"" +
           source +
           "\")\n"
           "FetchContent_MakeAvailable(arvel)\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.how);
    const ScratchDir scratch("arvel-subproject");
    ASSERT_FALSE(scratch.path().empty());
    fs::copy(fs::path(source) / "examples/notes", scratch.path() / "notes",
             fs::copy_options::recursive);
    std::ofstream(scratch.path() / "CMakeLists.txt") << "cmake_minimum_required(VERSION 3.25)\n"
                                                     << "project(outer LANGUAGES C CXX ASM)\n"
                                                     << c.adds_arvel << "add_subdirectory(notes)\n";
    const fs::path build = scratch.path() / "build";
    const auto configured = run_command(
        {ARVEL_CMAKE, "-S", scratch.path().string(), "-B", build.string(), "-G", "Ninja"});
    ASSERT_EQ(configured.status, 0) << describe(configured);
    const auto targets = run_command({"ninja", "-C", build.string(), "-t", "targets", "all"});
    ASSERT_EQ(targets.status, 0) << describe(targets);
    EXPECT_NE(targets.output.find("notes/notes:"), std::string::npos) << targets.output;
    EXPECT_NE(targets.output.find("libarvel_core.a:"), std::string::npos);
    EXPECT_EQ(targets.output.find("test_core"), std::string::npos);
    EXPECT_EQ(targets.output.find("mendrix:"), std::string::npos);
  }
}

}  // namespace
}  // namespace arvel::testing
