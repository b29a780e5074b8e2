// Test helper: collects every text the reporters hand to the log callback
// while an instance lives, and restores the previous callback afterwards.
#pragma once

#include <string>
#include <vector>

#include "foundation/debug.h"

class ReportCapture {
public:
    ReportCapture();
    ~ReportCapture();
    ReportCapture(const ReportCapture&) = delete;
    ReportCapture& operator=(const ReportCapture&) = delete;

    // True when some collected text contains `text`.
    bool contains(const std::string& text) const;
    // Number of collected texts that contain `text`.
    int count(const std::string& text) const;
    void clear() { mTexts.clear(); }

    std::vector<std::string> mTexts;

private:
    DebugCallback mpPrevious;
    ReportCapture* mpPreviousCapture;
};
