/*
 * Swaps in a log callback that formats each report and appends it to the newest live capture.
 * Captures may nest, since each one remembers the callback and capture it replaced, but they must
 * end in reverse order for that to work.
 */
#include "tests/support/report_capture.h"

#include <cstdarg>
#include <cstdio>

static ReportCapture* spCurrentCapture = nullptr;

static int report_capture_callback(const char* format, ...)
{
    char text[4096];
    va_list args;
    va_start(args, format);
    // Longer reports are cut to 4095 characters.
    vsnprintf(text, sizeof text, format, args);
    va_end(args);
    if (spCurrentCapture != nullptr) spCurrentCapture->mTexts.push_back(text);
    return 0;
}

ReportCapture::ReportCapture()
    : mpPrevious(lib_debug_get_callback()), mpPreviousCapture(spCurrentCapture)
{
    spCurrentCapture = this;
    lib_debug_set_callback(report_capture_callback);
}

ReportCapture::~ReportCapture()
{
    spCurrentCapture = mpPreviousCapture;
    lib_debug_set_callback(mpPrevious);
}

bool ReportCapture::contains(const std::string& text) const { return count(text) > 0; }

int ReportCapture::count(const std::string& text) const
{
    int n = 0;
    for (const std::string& t : mTexts) {
        // A text counts once, however often the phrase occurs in it.
        if (t.find(text) != std::string::npos) n++;
    }
    return n;
}
