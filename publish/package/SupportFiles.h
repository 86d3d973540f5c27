// The files a published page needs beside it: the web player in a folder of its own, and the
// movies of "Flash Movie" hotspots, which the movie loads by their file names.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

class CDemoProject;

// The web player's folder as the program carries it: $QUILLO_RUFFLE_DIR, else "ruffle" in the
// program's data folder. Empty when it cannot be found.
std::filesystem::path WebPlayerSource();

// The files of the web player that a page loads (scripts and WebAssembly modules) and their
// licences; source maps and package notes stay behind.
std::vector<std::filesystem::path> WebPlayerFiles(const std::filesystem::path& source);

// The movie files of "Flash Movie" hotspots in the frames the movie shows, in frame order, each
// once.
std::vector<std::string> HotspotMovieFiles(const CDemoProject& project);
