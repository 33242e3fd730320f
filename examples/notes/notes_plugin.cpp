/*
 * Keeps a list of notes behind a mutex and offers it as the "add", "list" and "remove" task
 * commands of the plugin "notes". One NoteBook, made with the plugin and captured by each command,
 * holds the notes. add hands out increasing ids, list returns a copy, and remove reports whether
 * an id matched, which the command turns into an error. A plugin that fails to build stops the
 * program.
 */
#include "notes_plugin.h"

#include <algorithm>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/app/plugin_builder.h"
#include "utils/fatal.h"

namespace notes {
namespace {

struct Note {
  std::uint32_t id;
  std::string title;
  std::string body;
};

void to_json(nlohmann::ordered_json& out, const Note& note) {
  out = {{"id", note.id}, {"title", note.title}, {"body", note.body}};
}

// The notes, shared by the commands, which run on the task runtime's threads.
class NoteBook {
 public:
  std::uint32_t add(std::string title, std::string body) {
    const std::lock_guard lock(m_mutex);
    // The counter only grows, so ids are never reused after a remove. The first note gets 1.
    m_notes.push_back({++m_last_id, std::move(title), std::move(body)});
    return m_last_id;
  }

  [[nodiscard]] std::vector<Note> list() const {
    const std::lock_guard lock(m_mutex);
    // The copy is made under the lock, so the caller can read it while other commands change the
    // book.
    return m_notes;
  }

  bool remove(std::uint32_t id) {
    const std::lock_guard lock(m_mutex);
    // Ids are unique, so erase_if removes at most one note.
    return std::erase_if(m_notes, [id](const Note& note) { return note.id == id; }) > 0;
  }

 private:
  mutable std::mutex m_mutex;
  std::vector<Note> m_notes;
  std::uint32_t m_last_id = 0;
};

}  // namespace
}  // namespace notes

// A note as the page sees it, for the generated page bindings: `list` answers `Note[]` there.
template <>
struct arvel::TsType<notes::Note> {
  // This type must name the same keys that to_json writes.
  static std::string name() { return "{ id: number; title: string; body: string }"; }
};

namespace notes {

std::shared_ptr<arvel::Plugin> make_notes_plugin() {
  using namespace arvel;
  // Each command lambda holds a copy of this pointer, so the book lives as long as any command
  // does.
  auto book = std::make_shared<NoteBook>();
  auto plugin =
      PluginBuilder("notes")
          .command("add", Execution::Task,
                   params(param::value<std::string>("title"), param::value<std::string>("body")),
                   [book](std::string title, std::string body) {
                     return book->add(std::move(title), std::move(body));
                   })
          .command("list", Execution::Task, params(), [book] { return book->list(); })
          .command(
              "remove", Execution::Task, params(param::value<std::uint32_t>("id")),
              [book](std::uint32_t id) -> Result<void> {
                if (!book->remove(id)) {
                  // For example, removing id 7 when there is no such note answers "no note with id
                  // 7".
                  return std::unexpected(error::Anyhow{"no note with id " + std::to_string(id)});
                }
                return {};
              })
          .build();
  if (!plugin) fatal(plugin.error().message());
  return *plugin;
}

}  // namespace notes
