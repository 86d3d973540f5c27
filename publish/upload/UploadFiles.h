// The files of the last publish that an upload sends, found from the publish's output base.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

struct SUploadFile {
    std::filesystem::path local;
    std::string strRemote;  // relative to the remote folder, "/" between folders
    std::uint64_t nSize = 0;
};

// The published set a browser is shown (page, movie, web player and the hotspot movies the movie
// loads, from the page's folder: beside the movie, or in the SCORM package's folder), and, as
// `files` (EUploadFiles) chooses, the executable, the SCORM ZIP and exported videos beside the
// output base. Empty with `why` when no page was published or a chosen file is missing.
std::vector<SUploadFile> PublishedUploadFiles(const std::string& outBase, std::uint32_t files,
                                              std::string& why);
