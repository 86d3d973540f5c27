/*
 * Builds the report shown at the end of a publish. WrittenFiles collects names and sizes from the
 * output folder, and SizeText formats the sizes. The constructor turns these into an HTML summary
 * or a failure text, picks an icon for the outcome and adds the buttons. The window only emits
 * ShowDemoRequested and OpenFolderRequested, and whatever receives them does the work.
 */
#include "app/PublishResultWindow.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>
#include <algorithm>
#include <filesystem>
#include <map>
#include <set>

#include "publish/PublishResults.h"
#include "publish/package/PublishedPage.h"

namespace fs = std::filesystem;

namespace {

QString Html(const std::string& text) {
    // Every name, folder and error is escaped before it enters the rich-text label, so that a file
    // named a<b>.swf shows as typed.
    return QString::fromStdString(text).toHtmlEscaped();
}

}  // namespace

std::vector<SWrittenFile> WrittenFiles(const std::string& outBase) {
    const fs::path out(outBase);
    // A bare name such as "demo" has an empty parent, so the current folder "." is read instead.
    const fs::path folder = out.parent_path().empty() ? fs::path(".") : out.parent_path();
    const std::string base = out.filename().string();
    // The set keeps the names sorted and drops a file that is both in the published set and
    // matched by the prefix test below.
    std::set<std::string> names;
    for (const std::string& name : PublishedSetFiles(folder, base)) {
        names.insert(name);
    }
    std::error_code ec;
    // These error_code overloads make an unreadable folder give no entries instead of throwing.
    for (const fs::directory_entry& entry : fs::directory_iterator(folder, ec)) {
        const std::string name = entry.path().filename().string();
        // rfind(x, 0) is a prefix test. With base "demo", "demo.swf" and "demo.exe" match but
        // "demos.swf" does not, and any name containing ".lumo" is skipped.
        if (entry.is_regular_file(ec) && name.rfind(base + ".", 0) == 0 &&
            name.find(".lumo") == std::string::npos) {
            names.insert(name);
        }
    }
    std::vector<SWrittenFile> files;
    for (const std::string& name : names) {
        // A file that is missing or unreadable by now is left out rather than listed with size 0.
        const std::uintmax_t bytes = fs::file_size(folder / name, ec);
        if (!ec) {
            files.push_back({name, bytes});
        }
    }
    return files;
}

QString SizeText(std::uintmax_t nBytes) {
    // Sizes under 1024 show in bytes, larger ones in rounded KB up to 9999 KB, and anything above
    // that in MB. For example, 1023 gives "1023 bytes" and 1536 gives (1536+512)/1024 = "2 KB".
    // 10240000 bytes rounds to 10000 KB, which is over the limit, so it shows as "9.8 MB".
    if (nBytes < 1024) {
        return QString("%1 bytes").arg(nBytes);
    }
    const std::uintmax_t kb = (nBytes + 512) / 1024;
    if (kb <= 9999) {
        return QString("%1 KB").arg(kb);
    }
    return QString("%1 MB").arg(double(nBytes) / (1024.0 * 1024.0), 0, 'f', 1);
}

CPublishResultWindow::CPublishResultWindow(const SPublishResults& results,
                                           const std::string& outBase, QWidget* pParent)
    : QDialog(pParent) {
    setObjectName("publishResult");
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    // Only a run that neither failed nor was cancelled counts as written. Failure and cancellation
    // share the "not created" text.
    const bool bWritten = !results.bFailed && !results.bCancelled;
    setWindowTitle(bWritten ? "Demo created" : "Demo not created");
    const fs::path out(outBase);
    // absolute() resolves a relative outBase against the current folder, so the message shows a
    // full path.
    const std::string folder = fs::absolute(out).parent_path().string();

    QString text;
    if (bWritten) {
        text = QString("<p>Build %1 of <b>%2</b> was written to<br>%3</p>")
                   .arg(results.nBuildNumber)
                   .arg(Html(out.filename().string()), Html(folder));
        text += "<table cellspacing=\"2\">";
        std::uintmax_t total = 0;
        // A folder of the set (the web player's) is one line: its files are the same each time.
        std::map<std::string, std::pair<int, std::uintmax_t>> folders;
        for (const SWrittenFile& file : WrittenFiles(outBase)) {
            total += file.nBytes;
            // A name with a slash lies in a subfolder, and each subfolder is summed into one row
            // keyed by "name/", while total still counts every file. For example, "player/a.js"
            // (3072 bytes) and "player/b.css" (1024 bytes) give one row "player/ (2 files)" with 4
            // KB.
            const size_t slash = file.name.find('/');
            if (slash != std::string::npos) {
                auto& [count, bytes] = folders[file.name.substr(0, slash + 1)];
                ++count;
                bytes += file.nBytes;
                continue;
            }
            text += QString("<tr><td>%1</td><td align=\"right\">%2</td></tr>")
                        .arg(Html(file.name), SizeText(file.nBytes));
        }
        for (const auto& [folderName, content] : folders) {
            text += QString("<tr><td>%1 (%2 files)</td><td align=\"right\">%3</td></tr>")
                        .arg(Html(folderName))
                        .arg(content.first)
                        .arg(SizeText(content.second));
        }
        text += "</table>";
        text += QString("<p>Together %1; the movie plays %2 s.</p>")
                    .arg(SizeText(total))
                    .arg(results.nPlayingSeconds);
    } else {
        text = QString("<p>The demo was not written. The files in %1 are as they were.</p>")
                   .arg(Html(folder));
    }
    // The error text appears after a successful write as well. Newlines become breaks only after
    // escaping, so the inserted <br> tags are not escaped.
    if (!results.strError.empty()) {
        text += "<p>" + Html(results.strError).replace("\n", "<br>") + "</p>";
    }

    auto* pLayout = new QVBoxLayout(this);
    auto* pRow = new QHBoxLayout;
    auto* pIcon = new QLabel(this);
    // The icon is critical when nothing was written, a warning when the movie was written but an
    // error text exists, and information otherwise.
    const QStyle::StandardPixmap icon =
        !bWritten ? QStyle::SP_MessageBoxCritical
                  : (results.strError.empty() ? QStyle::SP_MessageBoxInformation
                                              : QStyle::SP_MessageBoxWarning);
    pIcon->setPixmap(style()->standardIcon(icon).pixmap(32, 32));
    pRow->addWidget(pIcon, 0, Qt::AlignTop);
    auto* pText = new QLabel(text, this);
    pText->setObjectName("publishResultText");
    pText->setTextFormat(Qt::RichText);
    pText->setTextInteractionFlags(Qt::TextSelectableByMouse);
    pText->setWordWrap(true);
    pText->setMinimumWidth(380);
    pRow->addWidget(pText, 1);
    pLayout->addLayout(pRow);

    auto* pButtons = new QDialogButtonBox(this);
    // Only this publish's page is offered: after a failure the page in place is the previous one.
    if (bWritten && FindPublishedPage(outBase).has_value()) {
        auto* pShow = pButtons->addButton("&Show Demo", QDialogButtonBox::ActionRole);
        pShow->setObjectName("resultShowDemo");
        connect(pShow, &QPushButton::clicked, this, &CPublishResultWindow::ShowDemoRequested);
    }
    auto* pFolder = pButtons->addButton("Open &Folder", QDialogButtonBox::ActionRole);
    pFolder->setObjectName("resultOpenFolder");
    QPushButton* pClose = pButtons->addButton(QDialogButtonBox::Close);
    pClose->setDefault(true);
    pLayout->addWidget(pButtons);
    connect(pFolder, &QPushButton::clicked, this, &CPublishResultWindow::OpenFolderRequested);
    // Only Close emits rejected and ends the dialog. The two action buttons leave it open.
    connect(pButtons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}
