// `quillo upload OUTBASE --to URL`: sends the files of the publish OUTBASE to a server over FTP,
// FTPS (explicit TLS) or SFTP, with the progress on stderr. The password comes from standard
// input (--password-stdin) or the desktop's secret store, never from the command line or a file.
#include <chrono>
#include <cstdio>
#include <iostream>
#include <sstream>

#include "cli/Command.h"
#include "cli/Subcommands.h"
#include "platform/DesktopSecretStore.h"
#include "platform/ProgramData.h"
#include "publish/upload/TrustedServers.h"
#include "publish/upload/UploadFiles.h"
#include "publish/upload/Uploader.h"
#include "settings/RegistryValues.h"
#include "settings/SettingsFolder.h"

namespace {

// Decimal megabytes with one decimal place: 2,340,000 bytes print "2.3 MB".
std::string Megabytes(std::uint64_t bytes) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f MB", double(bytes) / 1e6);
    return text;
}

// The page is always included. Each comma-separated item adds a flag, and "page" adds nothing. An
// unknown or empty item such as "exe,,video" fails, while an empty list leaves only the page.
bool ParseFiles(const std::string& list, std::uint32_t& files) {
    files = kUploadPage;
    std::istringstream in(list);
    std::string item;
    while (std::getline(in, item, ',')) {
        if (item == "page") {
        } else if (item == "exe") {
            files |= kUploadExecutable;
        } else if (item == "scorm") {
            files |= kUploadScorm;
        } else if (item == "video") {
            files |= kUploadVideo;
        } else {
            return false;
        }
    }
    return true;
}

}  // namespace

// The first argument not starting with '-' is OUTBASE; any later one is an error. --trust
// fingerprints serve this run and are saved after a successful upload, while --trust-once
// fingerprints serve this run only.
int RunUpload(std::span<const std::string> args) {
    std::string outBase;
    std::string to;
    bool passwordFromStdin = false;
    bool active = false;
    std::uint32_t files = kUploadPage;
    SUploadTrust trust;
    std::string trustAlways;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        const bool hasValue = i + 1 < args.size();
        if (a == "--to" && hasValue) {
            to = args[++i];
        } else if (a == "--password-stdin") {
            passwordFromStdin = true;
        } else if (a == "--active") {
            active = true;
        } else if (a == "--files" && hasValue) {
            if (!ParseFiles(args[++i], files)) {
                return UsageError("upload", "--files takes page, exe, scorm and video");
            }
        } else if (a == "--trust-once" && hasValue) {
            trust.fingerprints.push_back(args[++i]);
        } else if (a == "--trust" && hasValue) {
            trustAlways = args[++i];
            trust.fingerprints.push_back(trustAlways);
        } else if (!a.empty() && a[0] != '-' && outBase.empty()) {
            outBase = a;
        } else {
            return UsageError("upload", "unknown or incomplete option " + a);
        }
    }
    if (outBase.empty() || to.empty()) {
        return UsageError("upload", "OUTBASE and --to URL are needed");
    }
    CUploadTarget target;
    std::string why;
    if (!ParseUploadUrl(to, target, why)) {
        return UsageError("upload", why);
    }
    // Passive mode is used unless --active is given.
    target.m_bPassive = !active;
    target.m_nFiles = files;

    // An empty list means nothing publishable was found, and why says what is missing.
    const std::vector<SUploadFile> list = PublishedUploadFiles(outBase, files, why);
    if (list.empty()) {
        return Failure("upload", why);
    }

    std::string password;
    // Only the first line of stdin is read, and a trailing CR is dropped. Without --password-stdin
    // a stored password is looked up, and an empty one is used if none is stored.
    if (passwordFromStdin) {
        std::getline(std::cin, password);
        if (!password.empty() && password.back() == '\r') {
            password.pop_back();
        }
    } else if (const auto stored = PasswordStore().Lookup(UploadAccount(target))) {
        password = *stored;
    }

    const CRegistryValues registry;
    const CSettingsFolder folder(RunningProgramFolder(), &registry);
    const CTrustedServers trusted(folder.File(CTrustedServers::kFileName));
    // Remembered fingerprints are merged only when a settings folder exists.
    if (!folder.Path().empty()) {
        for (const std::string& f : trusted.For(target)) {
            trust.fingerprints.push_back(f);
        }
    }

    CUploader uploader(target, password, trust);
    // Starts one second in the past, so the first report always prints.
    auto lastPrint = std::chrono::steady_clock::now() - std::chrono::seconds(1);
    std::string lastFile;
    uploader.SetProgress([&](const SUploadProgress& p) {
        const auto now = std::chrono::steady_clock::now();
        // Reports for the same unfinished file are skipped within 500 ms of the last print. A new
        // file or a finished file always prints.
        const bool fileDone = p.nFileDone == p.nFileSize;
        if (!fileDone && p.strFile == lastFile &&
            now - lastPrint < std::chrono::milliseconds(500)) {
            return;
        }
        lastPrint = now;
        lastFile = p.strFile;
        std::fprintf(stderr, "quillo upload: %s %s of %s, %s of %s in all", p.strFile.c_str(),
                     Megabytes(p.nFileDone).c_str(), Megabytes(p.nFileSize).c_str(),
                     Megabytes(p.nTotalDone).c_str(), Megabytes(p.nTotalSize).c_str());
        if (p.fBytesPerSecond > 0) {
            std::fprintf(stderr, ", %s/s", Megabytes(std::uint64_t(p.fBytesPerSecond)).c_str());
        }
        // The time left is left out once the file is finished.
        if (p.fSecondsLeft >= 0 && !fileDone) {
            std::fprintf(stderr, ", %.0f s left", p.fSecondsLeft);
        }
        std::fprintf(stderr, "\n");
    });

    const SUploadResult result = uploader.Upload(list);
    if (result.nError != EUploadError::None) {
        std::string message = result.strMessage;
        // An untrusted server's fingerprint is turned into the two options that would accept it.
        if (result.nError == EUploadError::NotTrusted && !result.strFingerprint.empty()) {
            message += "\nTo trust it for this upload: --trust-once " + result.strFingerprint +
                       "\nTo trust it always: --trust " + result.strFingerprint;
        }
        return Failure("upload", message);
    }
    // Saved only after a successful upload; a failed save only warns, and the exit code stays
    // zero.
    if (!trustAlways.empty() && !folder.Path().empty() && !trusted.Add(target, trustAlways)) {
        std::fprintf(stderr, "quillo upload: could not remember the trusted server in %s\n",
                     folder.File(CTrustedServers::kFileName).c_str());
    }
    // Sent and skipped counts come from the uploader, where skipped files were already on the
    // server.
    std::printf("uploaded %zu files to %s (%zu already there)\n", result.sent.size(),
                UploadDisplayUrl(target).c_str(), result.skipped.size());
    return kExitOk;
}
