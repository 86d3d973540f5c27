// The files a publish writes around its movie, in this order: the HTML page with the web player
// and the hotspot movies beside it, the executable, the SCORM package and, once all of them are
// written, the build report.
#pragma once

class CDemoProject;
class COutputSet;
struct CPublishSettings;
struct SPublishResults;

// Called once the movie has been written into `set` (or the build was cancelled). A file that
// cannot be written is named, with the reason, in the results' error text, and false is
// returned: the set must then not replace the previous one.
bool WriteSideFiles(const CDemoProject& project, const CPublishSettings& settings,
                    SPublishResults& results, COutputSet& set);
