/*
 * Checks the context generated for the Mendrix application: its compiled-in configuration and
 * package info, its two icons, its empty asset store and its authority counts. It also checks the
 * thread that generate_context_on_thread runs a generator on. The last test starts the
 * context-failure child program through the shell, reads only its standard error, and checks the
 * exit status and messages for a fatal call and for a thrown exception. The generator is called
 * directly except in the first test and the thread test.
 */
#include "mendrix_context.h"

#include <gtest/gtest.h>
#include <pthread.h>
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <regex>

#include "utils/image/rgba_icon.h"
#include "utils/thread_name.h"

namespace {

using namespace arvel;

TEST(MendrixContext, HoldsTheCompiledInValues) {
  const Context context = generate_context_on_thread(mendrix::generate_context);
  const auto& config = context.config;

  EXPECT_EQ(config.product_name, "Mendrix");
  EXPECT_EQ(config.version, "0.1.0");
  EXPECT_EQ(config.main_binary_name, std::nullopt);
  // Three lower-case labels, 16 characters in all, the last one the product name.
  EXPECT_EQ(config.identifier.size(), 16u);
  // Only the characters of the first two labels are fixed; together with the size check above,
  // this also fixes their combined length.
  EXPECT_TRUE(std::regex_match(config.identifier, std::regex("[a-z0-9]+\\.[a-z0-9]+\\.mendrix")))
      << config.identifier;

  ASSERT_EQ(config.app.windows.size(), 1u);
  const auto& window = config.app.windows[0];
  EXPECT_EQ(window.label, "main");
  EXPECT_EQ(window.title, "Mendrix");
  EXPECT_EQ(window.url, config::default_webview_url());
  EXPECT_EQ(window.width, 1200.0);
  EXPECT_EQ(window.height, 800.0);
  EXPECT_EQ(window.min_width, 400.0);
  EXPECT_EQ(window.min_height, 600.0);
  EXPECT_EQ(window.max_width, std::nullopt);
  EXPECT_TRUE(window.center);
  EXPECT_TRUE(window.create);
  // Every other key keeps its default.
  config::WindowConfig expected;
  expected.title = "Mendrix";
  expected.width = 1200.0;
  expected.height = 800.0;
  expected.min_width = 400.0;
  expected.min_height = 600.0;
  expected.center = true;
  EXPECT_EQ(window, expected);

  ASSERT_TRUE(config.app.tray_icon);
  const auto& tray = *config.app.tray_icon;
  EXPECT_EQ(tray.icon_path, "icons/icon.png");
  EXPECT_EQ(tray.id, std::nullopt);
  EXPECT_EQ(tray.title, std::nullopt);
  EXPECT_EQ(tray.tooltip, std::nullopt);
  EXPECT_TRUE(tray.icon_as_template);
  EXPECT_TRUE(tray.menu_on_left_click);
  EXPECT_TRUE(tray.show_menu_on_left_click);

  EXPECT_FALSE(config.app.macos_private_api);
  EXPECT_FALSE(config.app.with_global_arvel);
  EXPECT_FALSE(config.app.enable_gtk_app_id);
  // Equal to a default-constructed SecurityConfig, so no security key differs from its default.
  EXPECT_EQ(config.app.security, config::SecurityConfig{});
  ASSERT_TRUE(config.build.dev_url);
  EXPECT_EQ(config.build.dev_url->as_str(), "http://localhost:3000/");
  EXPECT_EQ(config.build.frontend_dist, std::nullopt);
  EXPECT_EQ(config.bundle.icon, (std::vector<std::string>{"icons/32x32.png", "icons/128x128.png",
                                                          "icons/128x128@2x.png", "icons/icon.icns",
                                                          "icons/icon.ico"}));
  EXPECT_TRUE(config.plugins.empty());

  EXPECT_EQ(context.package_info.name, "Mendrix");
  EXPECT_EQ(context.package_info.version.to_string(), "0.1.0");
  EXPECT_EQ(context.package_info.authors, "you");
  EXPECT_EQ(context.package_info.description, "A Arvel App");
  EXPECT_EQ(context.package_info.internal_name, "app");

  EXPECT_EQ(context.app_icon, std::nullopt);
  EXPECT_EQ(context.plugin_global_api_scripts, std::nullopt);
  EXPECT_EQ(context.pattern, Pattern::Brownfield);
  EXPECT_EQ(context.runtime_authority.allowed_commands().size(), 88u);
  EXPECT_TRUE(context.runtime_authority.denied_commands().empty());
  EXPECT_FALSE(context.runtime_authority.has_app_acl());
  EXPECT_EQ(context.runtime_authority.manifests().size(), 11u);
}

TEST(MendrixContext, CarriesBothIconsInPlace) {
  const Context a = mendrix::generate_context();
  const Context b = mendrix::generate_context();
  ASSERT_TRUE(a.default_window_icon);
  ASSERT_TRUE(a.tray_icon);
  EXPECT_EQ(a.default_window_icon->width(), 32u);
  EXPECT_EQ(a.default_window_icon->height(), 32u);
  // 32 × 32 pixels × 4 bytes per RGBA pixel = 4096 bytes.
  EXPECT_EQ(a.default_window_icon->rgba().size(), 4096u);
  EXPECT_EQ(a.tray_icon->width(), 512u);
  EXPECT_EQ(a.tray_icon->height(), 512u);
  // 512 × 512 × 4 = 1048576 bytes.
  EXPECT_EQ(a.tray_icon->rgba().size(), 1048576u);
  // Borrowed views of the same compiled-in bytes, never copies.
  EXPECT_TRUE(a.tray_icon->is_borrowed());
  // Equal pixel values alone would not prove sharing; the same data pointer from two separate
  // generator calls shows both contexts point at one buffer.
  EXPECT_EQ(a.tray_icon->rgba().data(), b.tray_icon->rgba().data());
  EXPECT_TRUE(to_rgba_icon(*a.default_window_icon));
  EXPECT_TRUE(to_rgba_icon(*a.tray_icon));
}

TEST(MendrixContext, AssetStoreIsEmpty) {
  const Context context = mendrix::generate_context();
  // Covers paths with and without a leading slash, the empty path and the root, so that no form of
  // key reaches an asset.
  for (const char* path : {"index.html", "/index.html", "", "/", "main.js"}) {
    EXPECT_FALSE(context.assets->get(AssetKey(path))) << path;
    EXPECT_TRUE(context.assets->csp_hashes(AssetKey(path)).empty()) << path;
  }
  EXPECT_TRUE(context.assets->iter().empty());
}

TEST(ContextThread, RunsTheGeneratorOnANamedThreadWithAnEightMebibyteStack) {
  std::string name;
  std::size_t stack_size = 0;
  // Sixteen bytes: the Linux limit of 15 name characters plus the terminator; pthread_getname_np
  // fails with a smaller buffer.
  std::array<char, 16> os_name{};
  bool on_caller_thread = true;
  const pthread_t caller = pthread_self();
  // Captures by reference from another thread; the call returns the generator's result, so the
  // locals are read only after the generator has written them.
  Context context = generate_context_on_thread([&] {
    name = current_thread_name();
    // pthread_t is opaque, so threads are compared with pthread_equal rather than ==.
    on_caller_thread = pthread_equal(caller, pthread_self()) != 0;
    pthread_getname_np(pthread_self(), os_name.data(), os_name.size());
    pthread_attr_t attr;
    // Fills attr with the running thread's actual attributes, including the stack size it was
    // created with; attr must be destroyed afterwards.
    pthread_getattr_np(pthread_self(), &attr);
    pthread_attr_getstacksize(&attr, &stack_size);
    pthread_attr_destroy(&attr);
    return mendrix::generate_context();
  });
  EXPECT_EQ(name, "generated arvel context creation");
  EXPECT_STREQ(os_name.data(), "generated arvel");  // the kernel keeps 15 bytes of it
  EXPECT_FALSE(on_caller_thread);
  // 8 × 1024 × 1024 = 8388608 bytes.
  EXPECT_EQ(stack_size, 8u * 1024 * 1024);
  EXPECT_EQ(context.package_info.name, "Mendrix");
}

struct ChildResult {
  int status;
  std::string err;
};

ChildResult run_child(const std::string& mode) {
  std::string command = ARVEL_CONTEXT_FAILURE_CHILD;
  // Same redirection order as in the tool test: only the child's standard error reaches the pipe,
  // so its standard output is not checked.
  command.append(" ").append(mode).append(" 2>&1 >/dev/null");
  FILE* pipe = popen(command.c_str(), "r");
  std::string out;
  std::array<char, 512> buffer;
  while (std::size_t n = std::fread(buffer.data(), 1, buffer.size(), pipe))
    out.append(buffer.data(), n);
  const int status = pclose(pipe);
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, out};
}

TEST(ContextThread, AFailingGeneratorEndsTheProgramWithStatus101) {
  // In fatal mode, the child's own message comes first and is followed by the generic
  // creation-failure line.
  const ChildResult fatal = run_child("fatal");
  EXPECT_EQ(fatal.status, 101);
  EXPECT_EQ(fatal.err,
            "invalid package version: unexpected end of input while parsing version number\n"
            "the generated Arvel `Context` panicked during creation\n");

  // A thrown exception's own text is not printed; only the generic line appears, with the same
  // status 101.
  const ChildResult thrown = run_child("throw");
  EXPECT_EQ(thrown.status, 101);
  EXPECT_EQ(thrown.err, "the generated Arvel `Context` panicked during creation\n");
}

}  // namespace
