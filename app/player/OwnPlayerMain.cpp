// The own player of a published executable: plays the movie that follows it in its own file (or
// the one at its play-from address) in a window of its own or full screen. A file whose payload
// or movie is damaged gets a clear message and exit code 1.
#include <curl/curl.h>

#include <QApplication>
#include <QMessageBox>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "app/player/OwnPlayerPackage.h"
#include "app/player/OwnPlayerWindow.h"

namespace fs = std::filesystem;

namespace {

// The reason goes both to stderr and to a message box. The returned 1 becomes the exit code
// through main.
int Fail(const std::string& message) {
    std::fprintf(stderr, "quillo-player: %s\n", message.c_str());
    QMessageBox::critical(
        nullptr, "Quillo Flash Player",
        "This demonstration cannot be played.\n\n" + QString::fromStdString(message));
    return 1;
}

// libcurl write callback. Returning fewer bytes than given makes libcurl stop the transfer with an
// error, so a download that would pass kLargestMovie fails before appending.
size_t Collect(char* data, size_t size, size_t count, void* user) {
    auto& out = *static_cast<std::vector<uint8_t>*>(user);
    if (out.size() + size * count > kLargestMovie) {
        return 0;
    }
    out.insert(out.end(), data, data + size * count);
    return size * count;
}

// The movie at a play-from address: a web or FTP address, a file address or a path.
bool Fetch(const std::string& address, std::vector<uint8_t>& movie, std::string& why) {
    if (address.find("://") == std::string::npos || address.rfind("file://", 0) == 0) {
        const fs::path path = address.rfind("file://", 0) == 0 ? address.substr(7) : address;
        std::error_code ec;
        const auto size = fs::file_size(path, ec);
        std::ifstream in(path, std::ios::binary);
        // The size is checked before the whole file is read into memory.
        if (ec || !in || size > kLargestMovie) {
            why = "cannot read the movie " + address;
            return false;
        }
        movie.assign(std::istreambuf_iterator<char>(in), {});
        return true;
    }
    CURL* pCurl = curl_easy_init();
    if (pCurl == nullptr) {
        why = "cannot fetch " + address;
        return false;
    }
    char error[CURL_ERROR_SIZE] = {};
    curl_easy_setopt(pCurl, CURLOPT_URL, address.c_str());
    // Redirects are followed, and FAILONERROR makes an HTTP error status fail the fetch. The
    // 30-second limit covers only connecting.
    curl_easy_setopt(pCurl, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(pCurl, CURLOPT_FAILONERROR, 1L);
    curl_easy_setopt(pCurl, CURLOPT_CONNECTTIMEOUT, 30L);
    curl_easy_setopt(pCurl, CURLOPT_ERRORBUFFER, error);
    curl_easy_setopt(pCurl, CURLOPT_WRITEFUNCTION, &Collect);
    curl_easy_setopt(pCurl, CURLOPT_WRITEDATA, &movie);
    const CURLcode code = curl_easy_perform(pCurl);
    curl_easy_cleanup(pCurl);
    if (code != CURLE_OK) {
        // libcurl's own message is used when it filled the buffer, otherwise the generic text for
        // the code.
        why = "cannot fetch " + address + ": " + (error[0] != 0 ? error : curl_easy_strerror(code));
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    app.setApplicationName("Quillo Flash Player");
    std::error_code ec;
    // The package is read from this program's own file, found through the Linux /proc link.
    const fs::path self = fs::read_symlink("/proc/self/exe", ec);
    if (ec) {
        return Fail("cannot find this program's own file: " + ec.message());
    }
    SOwnPlayerPackage package;
    std::string why;
    if (!ReadOwnPlayerPackage(self, package, why)) {
        return Fail(why);
    }
    std::vector<uint8_t> movie;
    std::string title, name;
    const std::string& address = package.settings.strPlayUrl;
    // An empty play-from address means the movie is carried in this file, named after the
    // executable plus ".swf".
    if (address.empty()) {
        name = self.filename().string() + ".swf";
        title = name;
        if (!ReadCarriedMovie(package, movie, why)) {
            return Fail(why);
        }
    } else {
        const size_t slash = address.find_last_of('/');
        name = slash == std::string::npos ? address : address.substr(slash + 1);
        title = address;
        // libcurl's global state is set up and torn down around this one fetch only.
        curl_global_init(CURL_GLOBAL_DEFAULT);
        const bool fetched = Fetch(address, movie, why);
        curl_global_cleanup();
        if (!fetched) {
            return Fail(why);
        }
    }
    COwnPlayerWindow window(package, title);
    if (!window.Play(std::move(movie), name, why)) {
        return Fail("the movie cannot be played: " + why);
    }
    // Full screen is used instead of show().
    if (package.settings.bFullScreen) {
        window.SetFullScreen(true);
    } else {
        window.show();
    }
    return QApplication::exec();
}
