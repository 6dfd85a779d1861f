#include "TestEnvironment.h"

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace sonivex::test {
namespace {
std::string g_home;

void removeHome() {
    if (!g_home.empty()) {
        std::error_code ec;
        fs::remove_all(g_home, ec);
    }
}
}  // namespace

void isolateEnvironment() {
    if (!g_home.empty()) return;
    std::string tmpl = (fs::temp_directory_path() / "sonivex-test-XXXXXX").string();
    if (!mkdtemp(tmpl.data())) throw std::runtime_error("cannot create a temporary home folder");
    g_home = tmpl;
    const std::string runtime = g_home + "/run";
    fs::create_directories(runtime);
    ::chmod(runtime.c_str(), 0700);
    setenv("HOME", g_home.c_str(), 1);
    setenv("XDG_CONFIG_HOME", (g_home + "/.config").c_str(), 1);
    setenv("XDG_DATA_HOME", (g_home + "/.local/share").c_str(), 1);
    setenv("XDG_CACHE_HOME", (g_home + "/.cache").c_str(), 1);
    setenv("XDG_STATE_HOME", (g_home + "/.local/state").c_str(), 1);
    setenv("XDG_MUSIC_DIR", (g_home + "/Music").c_str(), 1);
    setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    unsetenv("SONIVEX_CD_IMAGES");
    std::atexit(removeHome);
}

const std::string& testHome() { return g_home; }

std::string vectorsDir() {
    if (const char* env = std::getenv("SONIVEX_VECTORS"); env && *env) return env;
    return SONIVEX_VECTORS_DEFAULT;
}

bool oraclesRequired() {
    const char* env = std::getenv("SONIVEX_REQUIRE_ORACLES");
    return env && std::string(env) == "1";
}

bool fileExists(const std::string& path) {
    std::error_code ec;
    return fs::is_regular_file(path, ec);
}

bool haveProgram(const std::string& name) {
    const char* path = std::getenv("PATH");
    if (!path) return false;
    std::string all = path;
    size_t start = 0;
    while (start <= all.size()) {
        size_t end = all.find(':', start);
        if (end == std::string::npos) end = all.size();
        const std::string candidate = all.substr(start, end - start) + "/" + name;
        if (::access(candidate.c_str(), X_OK) == 0) return true;
        start = end + 1;
    }
    return false;
}

}  // namespace sonivex::test
