// Reading and writing the stand-in game's files from the test side.
#include "host/host.h"

#include <filesystem>
#include <fstream>
#include <sstream>

namespace sim {

std::string read_text_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

bool file_exists(const std::string& path) {
    return std::filesystem::exists(path);
}

void write_text_file(const std::string& path, std::string_view text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(text.data(), std::streamsize(text.size()));
}

void make_directory(const std::string& path) {
    std::filesystem::create_directories(path);
}

std::vector<std::string> read_log_messages(const std::string& path) {
    std::vector<std::string> lines;
    std::istringstream in(read_text_file(path));
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        std::size_t close = line.find("] ");
        lines.push_back(close == std::string::npos ? line : line.substr(close + 2));
    }
    return lines;
}

} // namespace sim
