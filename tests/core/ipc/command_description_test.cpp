// Commands describe themselves for the page bindings: argument keys and kinds, the TypeScript
// types of the one table (core/ipc/ts_type.h), results, and the manifest the describing program
// writes when the builder is asked to describe instead of build.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/app/app.h"
#include "core/app/command_manifest.h"
#include "core/app/plugin_builder.h"
#include "core/ipc/ts_type.h"
#include "utils/fatal.h"
#include "utils/json/decode.h"

namespace {

// A user type that gets its TypeScript name and decoding only from the specialisations below.
struct DescribedPoint {
  int x = 0;
};

// The JSON writer for the point type.
void to_json(nlohmann::ordered_json& out, const DescribedPoint& point) {
  out = {{"x", point.x}};
}

}  // namespace

template <>
struct arvel::TsType<DescribedPoint> {
  // The manifest uses this name as is, wherever the type appears, even inside containers.
  static std::string name() { return "{ x: number }"; }
};

template <>
struct arvel::json::Decode<DescribedPoint> {
  // Ignores the value and returns a default point; only the type's description matters here.
  static Result<DescribedPoint> decode(const Value&) { return DescribedPoint{}; }
};

namespace arvel {
namespace {

TEST(TsTypeTable, MapsEachKindOfCppType) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {ts_type<bool>(), "boolean"},
      {ts_type<std::uint32_t>(), "number"},
      {ts_type<double>(), "number"},
      {ts_type<std::string>(), "string"},
      {ts_type<std::filesystem::path>(), "string"},
      {ts_type<std::optional<std::string>>(), "string | null"},
      {ts_type<std::vector<std::uint8_t>>(), "number[]"},
      {ts_type<std::vector<std::optional<int>>>(), "(number | null)[]"},
      {ts_type<std::map<std::string, bool>>(), "Record<string, boolean>"},
      {ts_type<std::tuple<int, std::string>>(), "[number, string]"},
      {ts_type<std::pair<std::uint32_t, std::string>>(), "[number, string]"},
      {ts_type<nlohmann::ordered_json>(), "unknown"},
      {ts_type<DescribedPoint>(), "{ x: number }"},
      {ts_type<std::vector<DescribedPoint>>(), "({ x: number })[]"},
      {ts_type<void>(), "null"},
  };
  // The index in the failure message shows which row of the table failed.
  for (std::size_t i = 0; i < cases.size(); ++i) EXPECT_EQ(cases[i].first, cases[i].second) << i;
}

std::shared_ptr<Plugin> described_plugin() {
  // Declared out of name order, as "move", "watch", "upload", "later", "count", while the manifest
  // is compared in name order.
  auto plugin =
      PluginBuilder("shapes")
          .command("move", Execution::Task,
                   params(param::window(), param::value<DescribedPoint>("to"),
                          param::value<std::optional<double>>("speed")),
                   [](const Window&, DescribedPoint, std::optional<double>) -> Result<void> {
                     // Result<void> is described as "null", the same as void.
                     return {};
                   })
          .command("watch", Execution::Inline, params(param::channel("onEvent"), param::app()),
                   [](const Channel&, const AppHandle&) { return std::vector<DescribedPoint>{}; })
          .command("upload", Execution::Task, params(param::request()),
                   [](const InvokeMessage&) { return RawResponse{}; })
          .command("later", Execution::Inline, params(param::resolver()),
                   [](InvokeResolver) { return Deferred{}; })
          // Declared twice: the later declaration is the one described.
          .command("count", Execution::Inline, params(), [] { return std::string(); })
          .command("count", Execution::Inline, params(),
                   []() -> Result<std::uint64_t> { return 1u; })
          .build();
  // A failed build stops the process, so tests never receive a partly built plugin.
  if (!plugin) fatal(plugin.error().message());
  return *plugin;
}

TEST(CommandManifest, DescribesWhatAPageSendsAndGetsBack) {
  const auto manifest = nlohmann::json::parse(command_manifest({described_plugin()}));
  // Window, app and resolver parameters are left out of "args". A raw request has the key "" and
  // kind "raw", RawResponse is "ArrayBuffer", and Deferred is "unknown".
  const auto expected = nlohmann::json::parse(R"({"plugins": [{"name": "shapes", "commands": [
    {"name": "count", "execution": "inline", "args": [], "result": "number"},
    {"name": "later", "execution": "inline", "args": [], "result": "unknown"},
    {"name": "move", "execution": "task", "args": [
      {"key": "to", "kind": "value", "type": "{ x: number }", "optional": false},
      {"key": "speed", "kind": "value", "type": "number", "optional": true}], "result": "null"},
    {"name": "upload", "execution": "task", "args": [
      {"key": "", "kind": "raw", "optional": false}], "result": "ArrayBuffer"},
    {"name": "watch", "execution": "inline", "args": [
      {"key": "onEvent", "kind": "channel", "optional": false}], "result": "({ x: number })[]"}
  ]}]})");
  EXPECT_EQ(manifest, expected);
}

TEST(CommandManifestDeathTest, ADescribingBuilderWritesTheManifestAndEnds) {
  // The process id in the file name keeps parallel runs from sharing one path.
  const auto path = std::filesystem::temp_directory_path() /
                    ("arvel-manifest-" + std::to_string(::getpid()) + ".json");
  // The block runs in a child process that has to exit with code 0; the child writes the manifest
  // and exits while building.
  EXPECT_EXIT(
      {
        describe_commands_to(path.string());
        Builder builder;
        builder.plugin(described_plugin());
        // No shell: building for real would stop fatally; describing ends before.
        (void)builder.build(describing_context());
      },
      ::testing::ExitedWithCode(0), "");
  // The file is read in the parent, after the child has exited.
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  std::filesystem::remove(path);
  // The written file has to match what `command_manifest` returns for the same plugin.
  EXPECT_EQ(nlohmann::json::parse(text.str()),
            nlohmann::json::parse(command_manifest({described_plugin()})));
}

}  // namespace
}  // namespace arvel
