// The programs installed on the desktop that open pictures: the application entries (".desktop"
// files) of the XDG data folders whose MimeType names an image type, and the command line that
// runs one of them with a file.
#pragma once

#include <QString>
#include <QStringList>
#include <vector>

struct SImageProgram {
    QString name;  // the entry's Name
    QString id;    // the desktop file id, e.g. "org.example.Paint.desktop"
    QString exec;  // the entry's Exec line, field codes included
};

// The XDG data folders in their order of precedence: $XDG_DATA_HOME (else ~/.local/share), then
// $XDG_DATA_DIRS (else /usr/local/share and /usr/share).
QStringList XdgDataFolders();

// The applications of `dataFolders` (each searched in its "applications" folder and below) that
// open an image type, sorted by name. An entry of an earlier folder hides an entry of the same id
// in a later one; hidden entries, entries without Exec and entries of other types are left out.
std::vector<SImageProgram> FindImagePrograms(const QStringList& dataFolders);

// The program and arguments of an Exec line for `file`: quoting and escapes are undone, the file
// field codes (%f %F %u %U) become the file, %c the entry's name, %% a percent sign, and the
// other field codes go. The file is added at the end when the line has no file field code.
// Empty when the line is malformed.
QStringList ExecCommand(const QString& exec, const QString& name, const QString& file);
