#pragma once

#include <optional>
#include <sstream>
#include <string>

namespace tools {

// Reads a text source line by line and words its errors with the line number, for the
// sprite and score parsers alike.
class LineReader {
  public:
    explicit LineReader(const std::string& text) : _in(text) {}

    bool next(std::string& line) {
        if (!std::getline(_in, line)) {
            return false;
        }
        ++_line_number;
        return true;
    }
    // Sets `error` to `why` at the current line; returns nullopt for the parser to pass on.
    std::nullopt_t fail(std::string& error, const std::string& why) const {
        error = "line " + std::to_string(_line_number) + ": " + why;
        return std::nullopt;
    }

  private:
    std::istringstream _in;
    int _line_number = 0;
};

}  // namespace tools
