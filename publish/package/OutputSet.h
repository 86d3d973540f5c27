// The files of one publish (movie, report, page, web player, hotspot movies, executable, SCORM
// package) replace those of the previous publish to the same output as a whole.
//
// Every new file is first written into a staging folder ".<base>.publish.XXXXXX" beside the
// output, on the same file system. When all of them are written and on the disk, the staging
// folder is renamed to ".<base>.publish": from that moment the new set is the output, and its
// files are moved into place one rename at a time, the build report last. A publish killed
// before that rename leaves the previous set untouched; one killed after it is finished by the
// next publish, or by FinishPendingOutput, so that the folder always comes to hold one build.
// Staging folders of dead publishes and the temporary files of older programs are removed by the
// next publish to the same output.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

class COutputSet {
public:
    COutputSet(std::filesystem::path folder, std::string baseName);
    // Removes the staging folder when the set was not committed.
    ~COutputSet();
    COutputSet(const COutputSet&) = delete;
    COutputSet& operator=(const COutputSet&) = delete;

    // Finishes or clears what earlier publishes to this output left, then makes the staging
    // folder. False, with Error() set, when it cannot be made.
    bool Begin();

    const std::filesystem::path& Folder() const { return m_folder; }
    // Where the file of the set with this name relative to the output folder is written now,
    // and where it will be once the set is committed.
    std::filesystem::path Staged(const std::string& relative) const;
    std::filesystem::path Final(const std::string& relative) const;
    // A file of the previous set that the new one leaves out; removed when the set is committed.
    void Drop(const std::string& relative);
    // Writes `bytes` as the file `relative` of the set. False with Error() naming the file.
    bool WriteText(const std::string& relative, const std::string& bytes);
    // Copies `source` as the file `relative` of the set. A file already in place with the same
    // bytes is kept as it is, not written again. False with Error() naming the file.
    bool CopyIn(const std::filesystem::path& source, const std::string& relative);

    // Puts every staged file on the disk and in place. False, with Error() set, when the set
    // could not be committed; the previous set is then untouched.
    bool Commit();
    // Removes the staging folder; the previous set stays as it is.
    void Discard();

    // `text` with the staging folder's paths written as the output folder's.
    std::string AsFinal(std::string text) const;
    const std::string& Error() const { return m_strError; }

private:
    std::filesystem::path m_folder;
    std::string m_strBase;
    std::filesystem::path m_staging;
    int m_nStagingLock = -1;
    std::vector<std::string> m_dropped;
    std::string m_strError;
};

// Completes a publish to `folder`/`baseName` that was stopped while its files were moved into
// place. Does nothing when none is pending; false when one is and cannot be finished.
bool FinishPendingOutput(const std::filesystem::path& folder, const std::string& baseName);

// The two files hold the same bytes.
bool SameFileContent(const std::filesystem::path& a, const std::filesystem::path& b);
