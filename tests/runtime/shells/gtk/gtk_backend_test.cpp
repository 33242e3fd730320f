// The shell on a desktop that also offers Wayland (a headless compositor of the test's beside the
// X server): it still talks X11, where positions, stacking and the X window id work. A program of
// its own, since GDK chooses its backend once per process.
#include <gtk/gtk.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>

#include "runtime/shells/gtk/gtk_native_window.h"
#include "shell_fixture.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/x11_windows.h"

// Last: Xlib's macros clash with names in the headers above.
#include <gdk/gdkx.h>

extern char** environ;

namespace arvel::runtime::gtk::testing {
namespace {

class GtkBackendTest : public ShellFixture {
 protected:
  void SetUp() override {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no DISPLAY: the GTK shell needs an X server";
    const std::filesystem::path runtime_dir = m_scratch.path() / "runtime";
    std::filesystem::create_directory(runtime_dir);
    std::filesystem::permissions(runtime_dir, std::filesystem::perms::owner_all);
    setenv("XDG_RUNTIME_DIR", runtime_dir.c_str(), 1);
    const std::string log = (m_scratch.path() / "weston.log").string();
    const char* argv[] = {"weston",
                          "--backend=headless-backend.so",
                          "--socket=arvel-wayland",
                          "--no-config",
                          "--log",
                          log.c_str(),
                          nullptr};
    if (posix_spawnp(&m_compositor, "weston", nullptr, nullptr, const_cast<char**>(argv),
                     environ) != 0) {
      GTEST_SKIP() << "weston is not installed (scripts/setup.sh installs it)";
    }
    const auto socket = runtime_dir / "arvel-wayland";
    for (int i = 0; i < 200 && !std::filesystem::exists(socket); ++i) {
      std::this_thread::sleep_for(25ms);
    }
    ASSERT_TRUE(std::filesystem::exists(socket)) << "the compositor did not start; see " << log;
    setenv("WAYLAND_DISPLAY", "arvel-wayland", 1);
    unsetenv("GDK_BACKEND");
    ShellFixture::SetUp();
  }

  void TearDown() override {
    if (m_compositor > 0) {
      kill(m_compositor, SIGTERM);
      waitpid(m_compositor, nullptr, 0);
    }
  }

 private:
  arvel::testing::ScratchDir m_scratch{"arvel-backend"};
  pid_t m_compositor = 0;
};

TEST_F(GtkBackendTest, AWaylandSessionStillGetsAnX11Window) {
  EXPECT_TRUE(GDK_IS_X11_DISPLAY(gdk_display_get_default()));
  platform::WindowAttributes attributes;
  attributes.title = "beside wayland";
  auto window = *shell->window_system().create_window(attributes);
  ASSERT_TRUE(pump_until(
      [&] { return arvel::testing::wait_for_window("beside wayland", 0ms).has_value(); }, 10s));
  EXPECT_NE(window->raw_handle(), 0u);
}

}  // namespace
}  // namespace arvel::runtime::gtk::testing
