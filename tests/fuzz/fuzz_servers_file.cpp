// libFuzzer target for the servers file: any text is read over the
// defaults; the settings that come out must be usable (positive periods,
// host names printable and without white space).
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "net/dns_handler.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* p_data, size_t size)
{
    std::string text((const char*)p_data, size);
    ConnectIOQ::readServerConfigText(text.c_str(), "servers");
    if (ConnectIOQ::getRefreshTimeout() < 1 || ConnectIOQ::getRetryTimeout() < 1) abort();
    for (int row = 0; row < DNS_NUM_SERVERS; row++) {
        for (int host = 0; host < ConnectIOQ::getNumHosts(row); host++) {
            const char* p_name = ConnectIOQ::getHostName(row, host);
            if (p_name[0] == '\0') abort();
            for (const char* p = p_name; *p; p++)
                if (!isprint((unsigned char)*p) || *p == ' ') abort();
        }
        if (ConnectIOQ::getServerIP(row) != 0) abort();  // nothing resolves without the queue
    }
    return 0;
}
