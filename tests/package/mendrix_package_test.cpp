// Mendrix as a user installs it: the Debian package cpack builds from this build directory, its
// metadata and checks, and the program unpacked from it (dpkg -x) started on the display.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

#include "tests/support/command.h"
#include "tests/support/page_session.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/x11_windows.h"

namespace arvel::testing {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

std::string file_text(const fs::path& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The value of `key` in a desktop entry's text, empty without one.
std::string entry_value(const std::string& entry, const std::string& key) {
  std::istringstream lines(entry);
  for (std::string line; std::getline(lines, line);) {
    if (line.starts_with(key + "=")) return line.substr(key.size() + 1);
  }
  return {};
}

// The web-process extension the package ships for its program.
constexpr const char* k_extension = "usr/lib/mendrix/web-extensions/libarvel_page_extension.so";

// Whether a process of this user has `file` mapped.
bool mapped_by_a_process(const fs::path& file) {
  std::error_code error;
  for (const auto& entry : fs::directory_iterator("/proc", error)) {
    const std::string maps = file_text(entry.path() / "maps");
    if (maps.find(file.string()) != std::string::npos) return true;
  }
  return false;
}

class MendrixPackage : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    s_scratch = std::make_unique<ScratchDir>("mendrix-package");
    const fs::path out = s_scratch->path() / "out";
    s_packed =
        run_command({ARVEL_CPACK, "--config", std::string(ARVEL_BUILD_DIR) + "/CPackConfig.cmake",
                     "-G", "DEB", "-B", out.string()});
    if (s_packed.status != 0) return;
    for (const auto& entry : fs::directory_iterator(out)) {
      if (entry.path().extension() == ".deb") s_deb = entry.path();
    }
    s_root = s_scratch->path() / "root";
    s_unpacked = run_command({"dpkg", "-x", s_deb.string(), s_root.string()});
  }
  static void TearDownTestSuite() { s_scratch.reset(); }
  void SetUp() override {
    ASSERT_EQ(s_packed.status, 0) << describe(s_packed);
    ASSERT_FALSE(s_deb.empty()) << "cpack wrote no .deb:\n" << s_packed.output;
    ASSERT_EQ(s_unpacked.status, 0) << describe(s_unpacked);
  }

  static inline std::unique_ptr<ScratchDir> s_scratch;
  static inline CommandResult s_packed;
  static inline CommandResult s_unpacked;
  static inline fs::path s_deb;
  static inline fs::path s_root;
};

TEST_F(MendrixPackage, HoldsTheProgramItsEntryIconsAndMetadata) {
  EXPECT_EQ(s_deb.filename().string().rfind("mendrix_0.1.0_", 0), 0u) << s_deb;
  for (const char* file :
       {"usr/bin/mendrix", "usr/share/applications/io.arvel.mendrix.desktop",
        "usr/share/metainfo/io.arvel.mendrix.metainfo.xml",
        "usr/share/icons/hicolor/32x32/apps/io.arvel.mendrix.png",
        "usr/share/icons/hicolor/128x128/apps/io.arvel.mendrix.png",
        "usr/share/icons/hicolor/256x256/apps/io.arvel.mendrix.png",
        "usr/share/doc/mendrix/copyright", "usr/share/doc/mendrix/changelog.gz", k_extension}) {
    EXPECT_TRUE(fs::is_regular_file(s_root / file)) << file;
  }
  // Stripped: their debug information stays out of the package.
  for (const char* file : {"usr/bin/mendrix", k_extension}) {
    const auto sections = run_command({"readelf", "-S", (s_root / file).string()});
    EXPECT_EQ(sections.output.find(".debug_info"), std::string::npos) << file;
    EXPECT_NE(sections.output.find(".gnu_debuglink"), std::string::npos) << file;
  }

  // The dependencies come from the libraries the program links (dpkg-shlibdeps), with versions.
  const auto depends = run_command({"dpkg-deb", "--field", s_deb.string(), "Depends"});
  ASSERT_EQ(depends.status, 0) << describe(depends);
  for (const char* library :
       {"libc6 (>=", "libgtk-3-0 (>=", "libwebkit2gtk-4.1-0 (>=", "libstdc++6 (>="}) {
    EXPECT_NE(depends.output.find(library), std::string::npos) << depends.output;
  }
}

TEST_F(MendrixPackage, PassesTheDistributionsChecks) {
  const auto lintian = run_command({"lintian", "--fail-on", "error", s_deb.string()});
  EXPECT_EQ(lintian.status, 0) << describe(lintian);
  const auto entry =
      run_command({"desktop-file-validate",
                   (s_root / "usr/share/applications/io.arvel.mendrix.desktop").string()});
  EXPECT_EQ(entry.status, 0) << describe(entry);
  EXPECT_EQ(entry.output, "");
  const auto metainfo =
      run_command({"appstreamcli", "validate", "--no-net",
                   (s_root / "usr/share/metainfo/io.arvel.mendrix.metainfo.xml").string()});
  EXPECT_EQ(metainfo.status, 0) << describe(metainfo);
}

TEST_F(MendrixPackage, TheUnpackedProgramRunsAsADebianInstall) {
  const fs::path program = s_root / "usr/bin/mendrix";
  const auto marker = run_command({ARVEL_BUNDLE_TYPE_TOOL, program.string()});
  EXPECT_EQ(marker.output, "DEB\n") << describe(marker);

  PageSession session(program.c_str());
  ARVEL_REQUIRE_SESSION(session);
  EXPECT_EQ(session.run("return document.body.innerText.trim();"), "asset not found: index.html");
  EXPECT_EQ(session.invoke("plugin:app|bundle_type"), nlohmann::json::parse(R"(["ok", "deb"])"));
  // Its web process runs the extension the package holds, not one of the build tree.
  EXPECT_TRUE(mapped_by_a_process(s_root / k_extension));

  // The desktop entry names the window's class, so a desktop ties the window to the entry.
  const auto window = wait_for_window("Mendrix", 10s);
  ASSERT_TRUE(window);
  const std::string entry = file_text(s_root / "usr/share/applications/io.arvel.mendrix.desktop");
  EXPECT_EQ(entry_value(entry, "StartupWMClass"), wm_class(window->id));
  EXPECT_EQ(entry_value(entry, "Exec"), "mendrix");
  EXPECT_EQ(entry_value(entry, "Icon"), "io.arvel.mendrix");
  EXPECT_EQ(entry_value(entry, "Name"), "Mendrix");
}

}  // namespace
}  // namespace arvel::testing
