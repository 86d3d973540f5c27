/*
 * Builds published executables by copying a launcher program and appending a payload to the copy.
 * WriteExecutable handles the temporary .part file, the permissions and the final rename, while
 * the two public writers only supply the records. The browser writer adds a name record and then
 * the page's files. The player writer adds a settings record from PlayerSettingsText, then the
 * movie unless it plays from an address, then the support files.
 */
#include "publish/package/ExecutablePackage.h"

#include <functional>

#include "publish/package/ExecutablePayload.h"

namespace fs = std::filesystem;

namespace {

bool WriteExecutable(const fs::path& launcher, const fs::path& target,
                     const std::function<bool(CPayloadWriter&)>& fill, std::string& why) {
    std::error_code ec;
    // Checked first so that a missing launcher leaves no temporary file.
    if (launcher.empty() || !fs::is_regular_file(launcher, ec)) {
        why = "the launcher program is missing" +
              (launcher.empty() ? std::string() : ": " + launcher.string());
        return false;
    }
    fs::path temp = target;
    temp += ".part";
    // Writing to target.part and renaming at the end means target is replaced only by a complete
    // file.
    fs::copy_file(launcher, temp, fs::copy_options::overwrite_existing, ec);
    if (ec) {
        why = "cannot write " + target.string() + ": " + ec.message();
        return false;
    }
    bool ok = false;
    {
        // The writer names target in its messages; the block closes its stream before the file is
        // chmodded, renamed or removed.
        CPayloadWriter writer(temp, target);
        ok = fill(writer) && writer.Finish();
        if (!ok) {
            why = writer.Error();
        }
    }
    if (ok) {
        fs::permissions(temp, fs::perms(0755), fs::perm_options::replace, ec);
        // A file cannot be renamed over a folder, so this case is reported with its own message
        // before trying.
        if (fs::is_directory(target, ec)) {
            why = target.string() + " is a folder";
            ok = false;
        } else {
            fs::rename(temp, target, ec);
            if (ec) {
                why = "cannot rename " + temp.string() + ": " + ec.message();
                ok = false;
            }
        }
    }
    if (!ok) {
        // Any failure after the copy deletes the partial file; errors from the removal are
        // ignored.
        fs::remove(temp, ec);
    }
    return ok;
}

}  // namespace

namespace {

// A line of the settings: a line break inside would shift every line after it.
std::string OneLine(std::string text) {
    for (char& c : text) {
        if (c == '\n' || c == '\r') {
            c = ' ';
        }
    }
    return text + "\n";
}

}  // namespace

std::string PlayerSettingsText(const SPlayerSettings& settings,
                               const std::vector<std::string>& supportFiles) {
    std::string text;
    for (int32_t n :
         {settings.nWidth, settings.nHeight, settings.nScaleDivisor, int32_t(settings.bFullScreen),
          int32_t(settings.bRightClickHotspots), int32_t(supportFiles.size())}) {
        text += std::to_string(n) + "\n";
    }
    text += OneLine(settings.strAboutText);
    text += OneLine(settings.strPlayUrl);
    for (const std::string& file : supportFiles) {
        text += OneLine(file);
    }
    return text;
}

bool WriteBrowserExecutable(const fs::path& launcher, const fs::path& target,
                            const std::string& baseName, const std::vector<SPackagedFile>& files,
                            std::string& why) {
    // Every name is checked before anything is written, so a bad name leaves no file behind.
    for (const SPackagedFile& file : files) {
        if (!IsSafeRelativeName(file.strName)) {
            why = "not a relative file name: " + file.strName;
            return false;
        }
    }
    return WriteExecutable(
        launcher, target,
        [&](CPayloadWriter& out) {
            // This first record carries only the base name, from which the launcher finds the page
            // base.htm.
            if (!out.Add(EPayloadKind::Name, baseName, {})) {
                return false;
            }
            for (const SPackagedFile& file : files) {
                // A file given by its bytes is written from memory, otherwise it is copied from
                // its source path.
                const bool ok = file.data
                                    ? out.Add(EPayloadKind::File, file.strName, *file.data)
                                    : out.AddFile(EPayloadKind::File, file.strName, file.source);
                if (!ok) {
                    return false;
                }
            }
            return true;
        },
        why);
}

bool WritePlayerExecutable(const fs::path& player, const fs::path& target,
                           const SPlayerSettings& settings, const fs::path& movie,
                           const std::vector<std::string>& supportFiles, std::string& why) {
    return WriteExecutable(
        player, target,
        [&](CPayloadWriter& out) {
            if (!out.Add(EPayloadKind::Settings, {}, PlayerSettingsText(settings, supportFiles))) {
                return false;
            }
            // With a play address the movie is not carried.
            if (settings.strPlayUrl.empty() && !out.AddFile(EPayloadKind::Movie, {}, movie)) {
                return false;
            }
            for (size_t i = 0; i < supportFiles.size(); ++i) {
                std::error_code ec;
                // Support files that are not regular files are skipped; each record keeps the
                // index i in its name, so it still matches the i-th path line of the settings when
                // an earlier file is skipped.
                if (!fs::is_regular_file(supportFiles[i], ec)) {
                    continue;
                }
                if (!out.AddFile(EPayloadKind::SupportFile, "supportfile" + std::to_string(i),
                                 supportFiles[i])) {
                    return false;
                }
            }
            return true;
        },
        why);
}
