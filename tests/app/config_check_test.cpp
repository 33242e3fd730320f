// arvel_config_check, the build step that stops the build of an application whose configuration
// file the program could not read.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;

// Exit status of the tool, or -1 when it did not exit normally (for example, when killed by a
// signal), together with everything it wrote to standard error.
struct ToolRun {
  int status;
  std::string err;
};

// Each test gets a scratch folder named after the process id, so test processes running at the
// same time do not share files; TearDown removes the folder and everything in it.
class ConfigCheck : public ::testing::Test {
 protected:
  void SetUp() override {
    m_dir = fs::temp_directory_path() / ("arvel_config_check_" + std::to_string(getpid()));
    fs::create_directories(m_dir);
  }
  void TearDown() override { fs::remove_all(m_dir); }

  // Writes `text` byte for byte, replacing any earlier file of that name; the temporary stream is
  // destroyed, and so flushed and closed, before the path is returned, so the tool reads the whole
  // text.
  fs::path write(const std::string& name, const std::string& text) {
    const fs::path path = m_dir / name;
    std::ofstream(path, std::ios::binary) << text;
    return path;
  }

  // Runs the tool with `args`; returns its exit status and what it wrote to standard error.
  static ToolRun run(const std::string& args) {
    std::string command = ARVEL_CONFIG_CHECK;
    // Redirections apply left to right: standard error first goes where standard output points
    // (the pipe), then standard output goes to /dev/null, so the pipe carries only standard error.
    command.append(" ").append(args).append(" 2>&1 >/dev/null");
    FILE* pipe = popen(command.c_str(), "r");
    std::string out;
    std::array<char, 512> buffer;
    // fread returns 0 only at end of file or on error, so the loop ends once the tool has exited
    // and closed its end of the pipe.
    while (std::size_t n = std::fread(buffer.data(), 1, buffer.size(), pipe)) {
      out.append(buffer.data(), n);
    }
    const int status = pclose(pipe);
    // pclose yields a wait status rather than an exit code, so it is decoded here.
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, out};
  }

  fs::path m_dir;
};

TEST_F(ConfigCheck, RejectsWhatTheProgramCouldNotReadWithTheReadersText) {
  struct Case {
    std::string config;
    std::string args;   // after --config
    std::string error;  // after "<file>: "; empty when the file is accepted
  };
  const Case cases[] = {
      {R"({"identifier": "a.b.c", "version": "1.0.0"})", "", ""},
      {R"({"identifier": "a.b.c"})", "--package-version 1.2.3", ""},
      {R"({"version": "1.0.0"})", "", "missing field `identifier`"},
      {R"({"identifier": "a.b.c", "version": "1.0.0", "app": {"windows": [{"width": "9"}]}})", "",
       "invalid type: string \"9\", expected f64"},
      {R"({"identifier": "a.b.c", "version": "1.0.0", "build": {"devUrl": "nowhere"}})", "",
       "invalid value: string \"nowhere\", expected relative URL without a base"},
      {R"({"identifier": "a.b.c", "version": "1.0.0",)", "",
       "parse error at line 1, column 44: syntax error while parsing object key - unexpected "
       "end of input; expected string literal"},
      {R"({"identifier": "a.b.c"})", "", "no `version`, and no package version was given"},
      // The configuration's version wins over the package version, so it must parse.
      {R"({"identifier": "a.b.c", "version": "1.0"})", "--package-version 1.2.3",
       "invalid version 1.0: unexpected end of input while parsing version number"},
      {R"({"identifier": "a.b.c"})", "--package-version 1.2.x",
       "invalid version 1.2.x: unexpected character in patch version number"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.config + " " + c.args);
    // Every case rewrites the same file name, so the path in the expected message is the same for
    // each case.
    const fs::path config = write("arvel.conf.json", c.config);
    const ToolRun result = run("--config " + config.string() + " " + c.args);
    // An accepted file must produce exit status 0 and no error text at all; a rejected one must
    // produce status 1 and exactly one line, which names the file.
    if (c.error.empty()) {
      EXPECT_EQ(result.status, 0);
      EXPECT_EQ(result.err, "");
    } else {
      EXPECT_EQ(result.status, 1);
      EXPECT_EQ(result.err,
                "arvel_config_check: error: " + config.string() + ": " + c.error + "\n");
    }
  }
}

TEST_F(ConfigCheck, WritesTheSourceOnlyForAnAcceptedFile) {
  const fs::path output = m_dir / "config.cpp";
  const fs::path good = write("good.json", R"({"identifier": "a.b.c", "version": "1.0.0"})");
  // The accepted and the rejected run share this same output path and function name.
  const std::string args = " --output " + output.string() + " --function app::detail::config_json";
  ASSERT_EQ(run("--config " + good.string() + args).status, 0);
  EXPECT_TRUE(fs::exists(output));

  // A rejected file leaves no source behind, not even the one of an earlier run.
  const fs::path bad = write("bad.json", R"({"version": "1.0.0"})");
  // This writes to the output path left by the accepted run, so the check below shows that a
  // rejection removes an existing file.
  EXPECT_EQ(run("--config " + bad.string() + args).status, 1);
  EXPECT_FALSE(fs::exists(output));
  EXPECT_FALSE(fs::exists(output.string() + ".partial"));
}

}  // namespace
