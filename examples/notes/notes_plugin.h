#pragma once

#include <memory>

#include "core/app/plugin.h"

namespace notes {

// The plugin "notes": a list of notes kept while the application runs.
//   add    { title, body }  the new note's id
//   list   {}               every note, oldest first: [{ id, title, body }]
//   remove { id }           null; "no note with id <id>" when there is none
[[nodiscard]] std::shared_ptr<arvel::Plugin> make_notes_plugin();

}  // namespace notes
