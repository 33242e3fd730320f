#pragma once

#include <memory>
#include <string>
#include <vector>

#include "utils/log.h"

namespace arvel::test {

// Captures log records while alive.
class CapturedLogs {
 public:
  CapturedLogs() : m_sink(log::CapturingSink::install()) {}
  ~CapturedLogs() { m_sink->uninstall(); }
  CapturedLogs(const CapturedLogs&) = delete;
  CapturedLogs& operator=(const CapturedLogs&) = delete;

  // The messages of the records at `level` under the asset manager's target.
  [[nodiscard]] std::vector<std::string> messages(log::Level level) const {
    std::vector<std::string> out;
    for (const auto& record : m_sink->records()) {
      if (record.level == level && record.target == "arvel::manager") out.push_back(record.message);
    }
    return out;
  }

 private:
  std::shared_ptr<log::CapturingSink> m_sink;
};

}  // namespace arvel::test
