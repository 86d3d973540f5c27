// Where the page of a publish is: beside the movie, or in its SCORM package's folder.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

struct SPublishedPage {
    std::filesystem::path folder;  // the folder to serve
    std::string strPage;           // the page's file name in it
};

// A publish writes beside the project, under the project's name, unless told otherwise.
std::string DefaultOutputBase(const std::string& projectFile);

// `outBase` is the output path of the publish, with or without ".htm" or ".swf". A publish to it
// that was stopped while its files were put in place is completed first.
std::optional<SPublishedPage> FindPublishedPage(std::string outBase);
