// Stub of the connection queue: no server name is known.
#include "net/dns_handler.h"

void ConnectIOQ::initDNSCache(void) {}
uint32_t ConnectIOQ::getServerIP(int row)
{
    (void)row;
    return 0;
}
