// The window that ends a publish: what was written, where and how large, or the error that
// stopped it, with "Show Demo" and "Open Folder".
#pragma once

#include <QDialog>
#include <cstdint>
#include <string>
#include <vector>

struct SPublishResults;

struct SWrittenFile {
    std::string name;  // relative to the output folder, "/" between folders
    std::uintmax_t nBytes = 0;
};

// The files of the publish to `outBase` now in its folder: the published set (page, movie, web
// player, hotspot movies) and the other outputs beside the movie under its name (report,
// executable, package, video). Project files are not among them.
std::vector<SWrittenFile> WrittenFiles(const std::string& outBase);

// "21 KB" (the movie's size as the window title gives it), "512 bytes", "12.5 MB".
QString SizeText(std::uintmax_t nBytes);

class CPublishResultWindow : public QDialog {
    Q_OBJECT
public:
    CPublishResultWindow(const SPublishResults& results, const std::string& outBase,
                         QWidget* pParent);

signals:
    void ShowDemoRequested();
    void OpenFolderRequested();
};
