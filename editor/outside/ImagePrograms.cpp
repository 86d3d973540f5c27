/*
 * Finds the desktop's programs that open images, following the XDG desktop entry layout, and
 * builds the command to open a file with one. XdgDataFolders lists the data folders in lookup
 * order. FindImagePrograms scans each folder's applications tree for desktop entries and keeps the
 * first entry of each id. ExecCommand turns a chosen entry's Exec line into the program and its
 * arguments, with the file filled in.
 */
#include "editor/outside/ImagePrograms.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QTextStream>
#include <algorithm>

namespace {

// Splits a colon-separated list and drops empty parts; an unset or all-empty value gives the
// fallback.
QStringList SplitPaths(const QByteArray& value, const QStringList& fallback) {
    QStringList folders;
    for (const QString& part : QString::fromLocal8Bit(value).split(u':', Qt::SkipEmptyParts)) {
        folders << part;
    }
    return folders.isEmpty() ? fallback : folders;
}

// The keys of the "[Desktop Entry]" group; localised keys ("Name[de]") are not needed.
QHash<QString, QString> ReadDesktopEntry(const QString& path) {
    QHash<QString, QString> keys;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        return keys;
    }
    QTextStream in(&file);
    bool bInGroup = false;
    while (!in.atEnd()) {
        const QString line = in.readLine().trimmed();
        // Blank and comment lines are skipped; any group header turns reading on only for the
        // "[Desktop Entry]" group.
        if (line.isEmpty() || line.startsWith(u'#')) {
            continue;
        }
        if (line.startsWith(u'[')) {
            bInGroup = line == u"[Desktop Entry]";
            continue;
        }
        const qsizetype nEqual = line.indexOf(u'=');
        if (bInGroup && nEqual > 0) {
            const QString key = line.left(nEqual).trimmed();
            // When a key repeats, the first value wins.
            if (!keys.contains(key)) {
                keys.insert(key, line.mid(nEqual + 1).trimmed());
            }
        }
    }
    return keys;
}

bool OpensImages(const QString& mimeTypes) {
    const QStringList types = mimeTypes.split(u';', Qt::SkipEmptyParts);
    // True when any listed MIME type starts with "image/", such as "image/png".
    return std::any_of(types.begin(), types.end(),
                       [](const QString& t) { return t.trimmed().startsWith(u"image/"); });
}

// Splits an Exec line into words: double quotes group, a backslash inside quotes escapes the
// next character. False for an unterminated quote.
bool SplitExec(const QString& exec, QStringList& words) {
    QString word;
    bool bInWord = false;
    bool bQuoted = false;
    for (qsizetype i = 0; i < exec.size(); ++i) {
        const QChar c = exec[i];
        if (bQuoted) {
            if (c == u'"') {
                bQuoted = false;
            } else if (c == u'\\' && i + 1 < exec.size()) {
                word += exec[++i];
            } else {
                word += c;
            }
        } else if (c == u'"') {
            bQuoted = true;
            bInWord = true;
        } else if (c == u' ' || c == u'\t') {
            if (bInWord) {
                words << word;
                word.clear();
                bInWord = false;
            }
        } else {
            word += c;
            bInWord = true;
        }
    }
    if (bQuoted) {
        return false;
    }
    if (bInWord) {
        words << word;
    }
    return true;
}

}  // namespace

QStringList XdgDataFolders() {
    const QByteArray dataHome = qgetenv("XDG_DATA_HOME");
    // The user's data folder, by default ~/.local/share, comes first, so the user's entries hide
    // system ones with the same id.
    QStringList folders{dataHome.isEmpty() ? QDir::homePath() + "/.local/share"
                                           : QString::fromLocal8Bit(dataHome)};
    folders << SplitPaths(qgetenv("XDG_DATA_DIRS"), {"/usr/local/share", "/usr/share"});
    return folders;
}

std::vector<SImageProgram> FindImagePrograms(const QStringList& dataFolders) {
    // Ids are recorded across all folders before an entry is checked, so an id met in an earlier
    // folder hides later ones even when the earlier entry is rejected.
    QHash<QString, bool> seen;
    std::vector<SImageProgram> programs;
    for (const QString& folder : dataFolders) {
        const QString applications = QDir(folder).filePath("applications");
        QDirIterator it(applications, {"*.desktop"}, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            // The id of "applications/kde/paint.desktop" is "kde-paint.desktop".
            QString id = QDir(applications).relativeFilePath(path);
            id.replace(u'/', u'-');
            if (seen.contains(id)) {
                continue;
            }
            seen.insert(id, true);
            const QHash<QString, QString> keys = ReadDesktopEntry(path);
            if (keys.value("Type") != u"Application" || keys.value("Hidden") == u"true" ||
                keys.value("NoDisplay") == u"true" || keys.value("Exec").isEmpty() ||
                keys.value("Name").isEmpty() || !OpensImages(keys.value("MimeType"))) {
                continue;
            }
            programs.push_back({keys.value("Name"), id, keys.value("Exec")});
        }
    }
    // Programs are ordered by display name as the current locale sorts it.
    std::sort(programs.begin(), programs.end(), [](const SImageProgram& a, const SImageProgram& b) {
        return QString::localeAwareCompare(a.name, b.name) < 0;
    });
    return programs;
}

QStringList ExecCommand(const QString& exec, const QString& name, const QString& file) {
    QStringList words;
    // The program itself is never a field code.
    if (!SplitExec(exec, words) || words.isEmpty() || words.first().startsWith(u'%')) {
        return {};
    }
    QStringList command;
    bool bFileGiven = false;
    for (const QString& word : words) {
        // A field code standing alone becomes one whole argument holding the file, even when the
        // path has spaces.
        if (word == u"%f" || word == u"%F" || word == u"%u" || word == u"%U") {
            command << file;
            bFileGiven = true;
            continue;
        }
        if (word == u"%i" || word == u"%k") {
            continue;
        }
        QString out;
        for (qsizetype i = 0; i < word.size(); ++i) {
            // A lone % at the end of a word is kept. Inside a word, %% gives %, %c gives the name
            // and a file code gives the file; any other code, such as %d, is dropped.
            if (word[i] != u'%' || i + 1 >= word.size()) {
                out += word[i];
                continue;
            }
            const QChar code = word[++i];
            if (code == u'%') {
                out += u'%';
            } else if (code == u'c') {
                out += name;
            } else if (code == u'f' || code == u'F' || code == u'u' || code == u'U') {
                out += file;
                bFileGiven = true;
            }
        }
        command << out;
    }
    // When the Exec line has no place for a file, the file is appended as the last argument.
    if (!bFileGiven) {
        command << file;
    }
    return command;
}
