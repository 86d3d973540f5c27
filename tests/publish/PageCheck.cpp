/*
 * Runs node scripts from the source tree's tests/publish folder against a published page and reads
 * back the JSON line they print. CheckPage and DrivePage each build the script's argument string
 * from shell-quoted parts, and RunScript sends the script's standard output to a report file,
 * discards its standard error, and parses the report into an SPageRun. exitCode is -1 when node
 * did not exit normally, and json is empty when the report is not a JSON object.
 */
#include "tests/publish/PageCheck.h"

#include <sys/wait.h>

#include <QJsonDocument>
#include <cstdlib>
#include <fstream>
#include <iterator>

namespace {

// Single-quotes s for the shell. Each embedded quote becomes '\'' (close, escaped quote, reopen),
// so it's gives 'it'\''s'.
std::string Quote(const std::string& s) {
    std::string out = "'";
    for (char c : s) {
        out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    return out + "'";
}

// Runs the script with `arguments`, its JSON line going to `report`.
SPageRun RunScript(const std::string& script, const std::string& arguments,
                   const std::filesystem::path& report) {
    const std::string command = "node " +
                                Quote(std::string(QUILLO_SOURCE_DIR) + "/tests/publish/" + script) +
                                " " + arguments + " > " + Quote(report.string()) + " 2>/dev/null";
    SPageRun run;
    const int status = std::system(command.c_str());
    // WEXITSTATUS is meaningful only after a normal exit, so a signal or a failed shell gives -1.
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::ifstream in(report);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // A missing, invalid or non-object report gives an empty object, so callers must check
    // exitCode as well as keys.
    run.json = QJsonDocument::fromJson(QByteArray::fromStdString(text)).object();
    return run;
}

}  // namespace

SPageRun CheckPage(const std::string& url, const std::filesystem::path& shot,
                   const std::string& extra) {
    // `extra` is appended unquoted so it can carry several options. The report goes beside the
    // shot under the shot's stem with .json.
    return RunScript("PageCheck.mjs", Quote(url) + " " + Quote(shot.string()) + " " + extra,
                     shot.parent_path() / (shot.stem().string() + ".json"));
}

SPageRun DrivePage(const std::string& url, const std::filesystem::path& dir,
                   const std::vector<std::string>& steps) {
    std::string arguments = Quote(url) + " " + Quote(dir.string());
    for (const std::string& step : steps) {
        arguments += " " + Quote(step);
    }
    // The folder must exist before the script writes its pictures and drive.json into it.
    std::filesystem::create_directories(dir);
    return RunScript("BarDrive.mjs", arguments, dir / "drive.json");
}
