// Where the page of a publish is: beside the movie, or in its SCORM package's folder; and which
// files of that folder belong to the published set, the only ones shown to a browser.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

struct SPublishedPage {
    std::filesystem::path folder;    // the folder to serve
    std::string strPage;             // the page's file name in it
    std::vector<std::string> files;  // the published set, relative to the folder
};

// A publish writes beside the project, under the project's name, unless told otherwise.
std::string DefaultOutputBase(const std::string& projectFile);

// `outBase` is the output path of the publish, with or without ".htm" or ".swf". A publish to it
// that was stopped while its files were put in place is completed first.
std::optional<SPublishedPage> FindPublishedPage(std::string outBase);

// The files of the set published as `base` in `folder`, relative to it with "/" between folders:
// the page, the movie, the web player's files and the hotspot movies the movie loads. Project
// files, reports and anything else in the folder are not part of it.
std::vector<std::string> PublishedSetFiles(const std::filesystem::path& folder,
                                           const std::string& base);
