// gameserver: the game server alone and headless, as the online service's
// game host runs it, for tests and for a lobby without a cabinet. It runs
// in a game directory (the current one, or --game-dir): the port is 1600
// plus the offset of "var/debug_port.txt" unless --port is given, and every
// report goes to the cabinet's daily error log in "var/toserver/logs".
// SIGTERM and SIGINT end it cleanly: every connection is closed, the
// threads are joined, the exit status is 0.
#include <arpa/inet.h>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

#include "foundation/debug.h"
#include "game/app/main_error_log.h"
#include "net/game_protocol.h"
#include "net/server.h"

static void gameserver_usage(FILE* p_out)
{
    fprintf(p_out,
            "usage: gameserver [--game-dir DIR] [--port N] [--bind ADDRESS]\n"
            "Runs the game server (%d player slots, protocol version %d) until SIGTERM or SIGINT.\n"
            "  --game-dir DIR   game directory to run in (default: the current directory)\n"
            "  --port N         listen on port N (0: any free port); default 1600 plus the\n"
            "                   offset in var/debug_port.txt\n"
            "  --bind ADDRESS   listen on this IPv4 address only (default: every local address)\n"
            "  --help           this text\n"
            "The port listened on is printed as \"gameserver: listening on ADDRESS:PORT\".\n",
            SERVER_NUM_SLOTS, GAME_PROTOCOL_VERSION);
}

// The folders the daily error log needs.
static void gameserver_make_log_folders(void)
{
    const char* folders[] = { "var", "var/toserver", "var/toserver/logs" };
    for (const char* p_folder : folders) {
        if (mkdir(p_folder, 0755) != 0 && errno != EEXIST)
            fprintf(stderr, "gameserver: cannot make %s: %s\n", p_folder, strerror(errno));
    }
}

static bool gameserver_parse_port(const char* p_text, int* p_port)
{
    char* p_end = nullptr;
    long value = strtol(p_text, &p_end, 10);
    if (p_end == p_text || *p_end != '\0' || value < 0 || value > 65535) return false;
    *p_port = (int)value;
    return true;
}

int main(int argc, char** argv)
{
    const char* p_game_dir = nullptr;
    int port = -1;
    uint32_t bind_address = INADDR_ANY;
    const char* p_bind_text = "0.0.0.0";
    for (int ii = 1; ii < argc; ii++) {
        const char* p_arg = argv[ii];
        bool b_has_value = ii + 1 < argc;
        if (strcmp(p_arg, "--help") == 0 || strcmp(p_arg, "-h") == 0) {
            gameserver_usage(stdout);
            return 0;
        } else if (strcmp(p_arg, "--game-dir") == 0 && b_has_value) {
            p_game_dir = argv[++ii];
        } else if (strcmp(p_arg, "--port") == 0 && b_has_value) {
            if (!gameserver_parse_port(argv[++ii], &port)) {
                fprintf(stderr, "gameserver: --port takes a number from 0 to 65535, not '%s'\n", argv[ii]);
                return 2;
            }
        } else if (strcmp(p_arg, "--bind") == 0 && b_has_value) {
            struct in_addr address;
            p_bind_text = argv[++ii];
            if (inet_pton(AF_INET, p_bind_text, &address) != 1) {
                fprintf(stderr, "gameserver: --bind takes an IPv4 address, not '%s'\n", p_bind_text);
                return 2;
            }
            bind_address = ntohl(address.s_addr);
        } else {
            fprintf(stderr, "gameserver: unknown or incomplete option '%s'\n", p_arg);
            gameserver_usage(stderr);
            return 2;
        }
    }
    if (p_game_dir != nullptr && chdir(p_game_dir) != 0) {
        fprintf(stderr, "gameserver: cannot enter %s: %s\n", p_game_dir, strerror(errno));
        return 1;
    }
    gameserver_make_log_folders();
    lib_debug_startup("var/console.log", main_log_callback);

    // The stop signals are taken by this thread alone, so every server
    // thread (created after this) blocks them.
    sigset_t stop_signals;
    sigemptyset(&stop_signals);
    sigaddset(&stop_signals, SIGTERM);
    sigaddset(&stop_signals, SIGINT);
    pthread_sigmask(SIG_BLOCK, &stop_signals, nullptr);
    signal(SIGPIPE, SIG_IGN);

    if (port < 0) {
        server_read_port_offset();
        port = server_get_port();
    }
    static GAME_SERVER sServer;
    if (!server_start(&sServer, SERVER_NUM_SLOTS, bind_address, port)) {
        fprintf(stderr, "gameserver: the server could not start\n");
        return 1;
    }
    if (server_wait_listening(&sServer, 3000)) {
        printf("gameserver: listening on %s:%d\n", p_bind_text, (int)sServer.mPort);
    } else {
        printf("gameserver: port %d is not free yet, trying again every second\n", port);
    }
    fflush(stdout);
    debug_logf("gameserver: game server version %d on port %d (pid %d)", GAME_PROTOCOL_VERSION, (int)sServer.mPort,
               (int)getpid());

    int signal_number = 0;
    while (sigwait(&stop_signals, &signal_number) != 0) {
    }
    debug_logf("gameserver: signal %d, stopping", signal_number);
    server_stop(&sServer);
    printf("gameserver: stopped\n");
    fflush(stdout);
    lib_debug_shutdown();
    return 0;
}
