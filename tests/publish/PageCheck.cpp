#include "tests/publish/PageCheck.h"

#include <sys/wait.h>

#include <QJsonDocument>
#include <cstdlib>
#include <fstream>
#include <iterator>

namespace {

std::string Quote(const std::string& s) {
    std::string out = "'";
    for (char c : s) {
        out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    return out + "'";
}

}  // namespace

SPageRun CheckPage(const std::string& url, const std::filesystem::path& shot,
                   const std::string& extra) {
    const std::filesystem::path report = shot.parent_path() / (shot.stem().string() + ".json");
    const std::string command =
        "node " + Quote(std::string(QUILLO_SOURCE_DIR) + "/tests/publish/PageCheck.mjs") + " " +
        Quote(url) + " " + Quote(shot.string()) + " " + extra + " > " + Quote(report.string()) +
        " 2>/dev/null";
    SPageRun run;
    const int status = std::system(command.c_str());
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::ifstream in(report);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    run.json = QJsonDocument::fromJson(QByteArray::fromStdString(text)).object();
    return run;
}
