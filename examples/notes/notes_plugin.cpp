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

// The notes, shared by the commands, which run on the task runtime's threads.
class NoteBook {
 public:
  std::uint32_t add(std::string title, std::string body) {
    const std::lock_guard lock(m_mutex);
    m_notes.push_back({++m_last_id, std::move(title), std::move(body)});
    return m_last_id;
  }

  [[nodiscard]] nlohmann::ordered_json list() const {
    const std::lock_guard lock(m_mutex);
    auto out = nlohmann::ordered_json::array();
    for (const Note& note : m_notes) {
      out.push_back({{"id", note.id}, {"title", note.title}, {"body", note.body}});
    }
    return out;
  }

  bool remove(std::uint32_t id) {
    const std::lock_guard lock(m_mutex);
    return std::erase_if(m_notes, [id](const Note& note) { return note.id == id; }) > 0;
  }

 private:
  mutable std::mutex m_mutex;
  std::vector<Note> m_notes;
  std::uint32_t m_last_id = 0;
};

}  // namespace

std::shared_ptr<arvel::Plugin> make_notes_plugin() {
  using namespace arvel;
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
                  return std::unexpected(error::Anyhow{"no note with id " + std::to_string(id)});
                }
                return {};
              })
          .build();
  if (!plugin) fatal(plugin.error().message());
  return *plugin;
}

}  // namespace notes
