// The connection queue and the server name cache.
#pragma once

#include <cstdint>

class ConnectIOQ {
public:
    static void initDNSCache(void);
    // The address of server row `row` of the servers file (0 when unknown).
    static uint32_t getServerIP(int row);
};
