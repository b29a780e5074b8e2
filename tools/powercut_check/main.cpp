// powercut_check: checks a game directory after the game was killed and
// started again (scripts/powercut). It copies the directory's var/ to a
// scratch folder and loads every record there with the game's own loaders,
// so the game's files are never touched, then checks that the accounting,
// the meters and the credit balance account for every coin:
//   - every record loads without a report, and no booking is left to
//     complete (the restarted game completed it);
//   - the lifetime money, the credit record's coin count and the CASH IN
//     meter agree;
//   - every coin the game acknowledged (its 'M' and 'N' lines in the event
//     logs) is booked, nothing beyond the coins sent is booked, and each cut
//     lost at most the acknowledgement of one coin;
//   - TOTAL PLAYS equals the starts and continues booked;
//   - the balance is the money less the starts charged, where each cut may
//     leave at most one more start booked but not yet charged;
//   - the meter pulses still owed are whole steps and no more than the money.
// Exit status 0 when all hold, 1 otherwise (each failure on its own line).
#include <cerrno>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

#include "devices/credits.h"
#include "foundation/debug.h"
#include "operator/accounting.h"
#include "operator/nonvol.h"
#include "game/play/game_records.h"
#include "records/high_score.h"
#include "records/shot_record.h"
#include "sim/shot_simulator.h"

static const char* kHelp =
    "usage: powercut_check --game-dir DIR --sent-cents N --cuts N --price CENTS --state FILE\n"
    "\n"
    "  --game-dir DIR    the game directory (its var/ is checked, never changed)\n"
    "  --sent-cents N    the coin money sent to the board so far, cents\n"
    "  --cuts N          the kills so far\n"
    "  --price CENTS     the price of a start\n"
    "  --state FILE      the checker's own state between two checks (created)\n";

static std::vector<std::string> sReports;

static int powercut_check_report(const char* p_format, ...)
{
    char text[1024];
    va_list args;
    va_start(args, p_format);
    vsnprintf(text, sizeof text, p_format, args);
    va_end(args);
    sReports.push_back(text);
    return 0;
}

static int sFailures = 0;

static void powercut_check_fail(const char* p_format, ...) __attribute__((format(printf, 1, 2)));
static void powercut_check_fail(const char* p_format, ...)
{
    va_list args;
    va_start(args, p_format);
    fprintf(stdout, "powercut_check: FAIL: ");
    vfprintf(stdout, p_format, args);
    fprintf(stdout, "\n");
    va_end(args);
    sFailures++;
}

// The money of the event logs' 'M' (25 cents) and 'N' (1 cent) lines.
static uint64_t powercut_check_event_cents(const char* p_dir)
{
    uint64_t cents = 0;
    DIR* p_dir_handle = opendir(p_dir);
    if (p_dir_handle == NULL) return 0;
    while (struct dirent* p_entry = readdir(p_dir_handle)) {
        if (strncmp(p_entry->d_name, "ev_", 3) != 0) continue;
        std::string name = std::string(p_dir) + "/" + p_entry->d_name;
        FILE* p_file = fopen(name.c_str(), "r");
        if (p_file == NULL) continue;
        char line[64];
        while (fgets(line, sizeof line, p_file) != NULL) {
            const size_t len = strlen(line);
            if (len == 8 && line[7] == '\n') {
                if (line[6] == 'M') cents += 25;
                if (line[6] == 'N') cents += 1;
            } else {
                powercut_check_fail("%s holds a broken line \"%.*s\"", name.c_str(), (int)strcspn(line, "\n"), line);
            }
        }
        fclose(p_file);
    }
    closedir(p_dir_handle);
    return cents;
}

int main(int argc, char** argv)
{
    std::string game_dir, state_file;
    long long sent_cents = -1, cuts = -1, price = -1;
    for (int ii = 1; ii < argc; ii++) {
        const std::string arg = argv[ii];
        const char* p_value = ii + 1 < argc ? argv[ii + 1] : NULL;
        if (arg == "--help") {
            fputs(kHelp, stdout);
            return 0;
        }
        if (p_value == NULL) {
            fprintf(stderr, "powercut_check: %s needs a value\n%s", arg.c_str(), kHelp);
            return 2;
        }
        if (arg == "--game-dir") game_dir = p_value;
        else if (arg == "--state") state_file = p_value;
        else if (arg == "--sent-cents") sent_cents = atoll(p_value);
        else if (arg == "--cuts") cuts = atoll(p_value);
        else if (arg == "--price") price = atoll(p_value);
        else {
            fprintf(stderr, "powercut_check: unknown option %s\n%s", arg.c_str(), kHelp);
            return 2;
        }
        ii++;
    }
    if (game_dir.empty() || state_file.empty() || sent_cents < 0 || cuts < 0 || price <= 0) {
        fputs(kHelp, stderr);
        return 2;
    }
    namespace fs = std::filesystem;
    std::error_code error;
    const fs::path state_path = fs::absolute(state_file, error);
    char scratch_template[] = "/tmp/powercut_check.XXXXXX";
    if (mkdtemp(scratch_template) == NULL) {
        fprintf(stderr, "powercut_check: no scratch folder: %s\n", strerror(errno));
        return 2;
    }
    const fs::path scratch = scratch_template;
    // File by file: a "~" file the running game removes meanwhile is no record.
    const fs::path var_dir = fs::path(game_dir) / "var";
    fs::create_directories(scratch / "var", error);
    for (fs::recursive_directory_iterator it(var_dir, error), end; !error && it != end; it.increment(error)) {
        const fs::path relative = fs::relative(it->path(), var_dir, error);
        if (error) break;
        const std::string name = it->path().filename().string();
        if (it->is_directory(error)) {
            fs::create_directories(scratch / "var" / relative, error);
        } else if (name.find(".damaged") != std::string::npos) {
            powercut_check_fail("a record was found damaged and kept aside: %s", it->path().c_str());
        } else if (!name.empty() && name.back() != '~') {
            std::error_code file_error;
            fs::copy_file(it->path(), scratch / "var" / relative, file_error);
        }
    }
    if (error) {
        fprintf(stderr, "powercut_check: %s could not be copied: %s\n", var_dir.c_str(), error.message().c_str());
        fs::remove_all(scratch, error);
        return 2;
    }
    if (chdir(scratch.c_str()) != 0) return 2;

    // The game's own loaders, with every report collected.
    lib_debug_set_callback(powercut_check_report);
    init_nonvol();
    acct_load();
    meters_load();
    const bool b_credits = credits_restore();
    const uint32_t recovered = acct_recover_coins();
    // The high-score lists and the shot files the games wrote.
    for (fs::recursive_directory_iterator it("var", error), end; !error && it != end; it.increment(error)) {
        const std::string path = it->path().string();
        if (it->path().extension() != ".og") continue;
        if (path.rfind("var/hs/", 0) == 0) {
            HIGH_SCORE_LIST list = {nullptr, 0};
            if (!high_score_list_load(&list, path.c_str())) powercut_check_fail("%s does not load", path.c_str());
            high_score_list_free(&list);
        } else if (path == GAME_BEST_SHOTS_FILE || path == GAME_WORST_SHOTS_FILE) {
            // The best and worst shot lists: an empty list is a list too, so
            // only what the loader reports counts.
            static SHOT_RECORD_LIST sList;
            shot_record_list_load(&sList, path.c_str());
        } else if (path.rfind("var/shots/", 0) == 0) {
            SHOT shot;
            static SHOT_SIMULATOR sSim;
            shot_simulator_init(RULES_LUCKY13, &sSim);
            if (!shot_simulator_load_shot(&shot, path.c_str()) && !shot_simulator_load_state(&sSim, path.c_str()))
                powercut_check_fail("%s does not load", path.c_str());
        }
    }
    lib_debug_set_callback(NULL);
    for (const std::string& report : sReports) powercut_check_fail("a record loads with a report: %s", report.c_str());
    if (!b_credits) powercut_check_fail("%s is missing or damaged", CREDITS_FILE);
    if (recovered != 0) powercut_check_fail("%u cents were left to book after the restart", recovered);

    AcctStruct record;
    acct_get(&record);
    const uint64_t money = record.mWords[ACCT_MONEY + 1];
    uint64_t plays = 0;
    for (int ww = ACCT_PRACTICE_STARTS + 1; ww < ACCT_NUM_WORDS; ww += 2) plays += record.mWords[ww];
    const uint64_t starts = record.mWords[ACCT_PRACTICE_STARTS + 1];
    const uint64_t event_cents = powercut_check_event_cents(ACCT_LOG_DIR);
    const uint64_t coin_total = credits_coin_cents_total();
    const long long balance = llround((double)credits_get() * 100.0);
    const long long pending = llround((double)credits_meter_pending() * 100.0);

    if (coin_total != money) powercut_check_fail("credit record counts %llu cents, accounting %llu",
                                                 (unsigned long long)coin_total, (unsigned long long)money);
    if (meters_read(METER_CASH_IN) != money) powercut_check_fail("CASH IN %u, accounting %llu",
                                                                 meters_read(METER_CASH_IN), (unsigned long long)money);
    if (event_cents > money) powercut_check_fail("the event logs acknowledge %llu cents, only %llu booked",
                                                 (unsigned long long)event_cents, (unsigned long long)money);
    if ((long long)money > sent_cents) powercut_check_fail("%llu cents booked of %lld sent: a coin counted twice",
                                                           (unsigned long long)money, sent_cents);
    if ((long long)(money - (event_cents < money ? event_cents : money)) > 25 * cuts)
        powercut_check_fail("%llu cents booked without their event lines after %lld cuts",
                            (unsigned long long)(money - event_cents), cuts);
    if (meters_read(METER_TOTAL_PLAYS) != plays) powercut_check_fail("TOTAL PLAYS %u, starts and continues %llu",
                                                                     meters_read(METER_TOTAL_PLAYS), (unsigned long long)plays);
    if (plays != starts) powercut_check_fail("%llu plays booked, %llu of them practice starts",
                                             (unsigned long long)plays, (unsigned long long)starts);
    if (pending < 0 || pending > (long long)money || pending % 25 != 0)
        powercut_check_fail("%lld cents of meter pulses owed for %llu cents taken", pending, (unsigned long long)money);

    // Starts booked but not charged: whole starts, at most one more per cut.
    const long long slack = balance - ((long long)money - price * (long long)starts);
    long long previous_slack_starts = 0, previous_cuts = 0;
    if (FILE* p_state = fopen(state_path.c_str(), "r")) {
        if (fscanf(p_state, "%lld %lld", &previous_slack_starts, &previous_cuts) != 2) previous_slack_starts = 0;
        fclose(p_state);
    }
    if (slack < 0 || slack % price != 0) {
        powercut_check_fail("balance %lld cents for %llu taken and %llu starts of %lld", balance,
                            (unsigned long long)money, (unsigned long long)starts, price);
    } else if (slack / price > previous_slack_starts + (cuts - previous_cuts)) {
        powercut_check_fail("%lld starts were never charged, %lld before and %lld cuts since", slack / price,
                            previous_slack_starts, cuts - previous_cuts);
    }
    if (FILE* p_state = fopen(state_path.c_str(), "w")) {
        fprintf(p_state, "%lld %lld\n", slack >= 0 ? slack / price : 0, cuts);
        fclose(p_state);
    }

    printf("powercut_check: %llu cents booked (%llu acknowledged, %lld sent), %llu starts, balance %lld, "
           "meter owed %lld, cuts %lld: %s\n",
           (unsigned long long)money, (unsigned long long)event_cents, sent_cents, (unsigned long long)starts,
           balance, pending, cuts, sFailures == 0 ? "ok" : "FAILED");
    if (chdir("/") != 0) return 2;
    fs::remove_all(scratch, error);
    return sFailures == 0 ? 0 : 1;
}
